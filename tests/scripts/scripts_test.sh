#!/usr/bin/env bash
# scripts/run without a display and scripts/setup as a user without root and
# without sudo: each must stop before it installs or builds anything and say
# what is needed. A stand-in folder of commands plays the machine.
#   scripts_test.sh <source folder>
set -uo pipefail
ROOT="$1"
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
passed=0
failed=0

check() { # check <name> <condition result 0/1> <details>
  if [ "$2" -eq 0 ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $1"
    echo "$3" | sed 's/^/    /'
  fi
}

# A machine: the commands the scripts call, each a stand-in that notes its call.
machine() { # machine <folder> <uid> <with sudo: yes/no>
  local bin="$1"
  mkdir -p "$bin"
  for c in dirname mkdir cat sed; do ln -sf "$(command -v "$c")" "$bin/$c"; done
  printf '#!/bin/bash\n[ "$1" = "-u" ] && echo %s\n' "$2" >"$bin/id"
  printf '#!/bin/bash\nexit 1\n' >"$bin/dpkg" # every package missing
  for c in apt-get cmake; do
    printf '#!/bin/bash\necho "%s $*" >>"%s/calls"\n' "$c" "$bin" >"$bin/$c"
  done
  if [ "$3" = yes ]; then
    printf '#!/bin/bash\necho "sudo $*" >>"%s/calls"\nexit 1\n' "$bin" >"$bin/sudo"
  fi
  chmod +x "$bin"/*
}

# scripts/run with no display: a hint, and nothing installed or built.
bin="$TMP/nodisplay"
machine "$bin" 0 yes
out="$(env -i PATH="$bin" HOME="$TMP" /bin/bash "$ROOT/scripts/run" 2>&1)"
rc=$?
check "run without a display fails" "$([ $rc -ne 0 ] && echo 0 || echo 1)" "exit $rc: $out"
check "run without a display names xvfb-run" "$(grep -q 'xvfb-run -a scripts/run' <<<"$out"; echo $?)" "$out"
check "run without a display says there is no display" "$(grep -q 'no display' <<<"$out"; echo $?)" "$out"
check "run without a display installs and builds nothing" "$([ ! -e "$bin/calls" ]; echo $?)" "$(cat "$bin/calls" 2>/dev/null)"

# scripts/setup as a user without sudo: a hint naming the packages.
bin="$TMP/nosudo"
machine "$bin" 1000 no
out="$(env -i PATH="$bin" HOME="$TMP" /bin/bash "$ROOT/scripts/setup" --programs 2>&1)"
rc=$?
check "setup without sudo fails" "$([ $rc -ne 0 ] && echo 0 || echo 1)" "exit $rc: $out"
check "setup without sudo says sudo is missing" "$(grep -q 'sudo is not installed' <<<"$out"; echo $?)" "$out"
check "setup without sudo gives the install command" \
  "$(grep -q 'apt-get install --no-install-recommends .*qt6-base-dev' <<<"$out"; echo $?)" "$out"
check "setup without sudo installs and builds nothing" "$([ ! -e "$bin/calls" ]; echo $?)" "$(cat "$bin/calls" 2>/dev/null)"

# scripts/setup as a user with sudo goes on to install through it.
bin="$TMP/withsudo"
machine "$bin" 1000 yes
out="$(env -i PATH="$bin" HOME="$TMP" /bin/bash "$ROOT/scripts/setup" --programs 2>&1)"
check "setup with sudo installs through it" "$(grep -q '^sudo apt-get update' "$bin/calls" 2>/dev/null; echo $?)" \
  "$out / $(cat "$bin/calls" 2>/dev/null)"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
