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

# A script that must stop: it fails, says each of the hints (extended
# regular expressions), and neither installs nor builds anything.
#   refused <what> <bin> <script and arguments> -- <hint>...
refused() {
  local what="$1" bin="$2"
  shift 2
  local args=()
  while [ "$1" != "--" ]; do args+=("$1"); shift; done
  shift
  local out rc
  out="$(env -i PATH="$bin" HOME="$TMP" /bin/bash "${args[@]}" 2>&1)"
  rc=$?
  check "$what fails" "$([ $rc -ne 0 ] && echo 0 || echo 1)" "exit $rc: $out"
  for hint in "$@"; do
    check "$what says: $hint" "$(grep -Eq "$hint" <<<"$out"; echo $?)" "$out"
  done
  check "$what installs and builds nothing" "$([ ! -e "$bin/calls" ]; echo $?)" "$(cat "$bin/calls" 2>/dev/null)"
}

# scripts/run with no display.
machine "$TMP/nodisplay" 0 yes
refused "run without a display" "$TMP/nodisplay" "$ROOT/scripts/run" -- 'no display' 'xvfb-run -a scripts/run'

# scripts/setup as a user without sudo: the packages and the command to install them.
machine "$TMP/nosudo" 1000 no
refused "setup without sudo" "$TMP/nosudo" "$ROOT/scripts/setup" --programs -- \
  'sudo is not installed' 'apt-get install --no-install-recommends .*qt6-base-dev'

# scripts/setup as a user with sudo goes on to install through it.
bin="$TMP/withsudo"
machine "$bin" 1000 yes
out="$(env -i PATH="$bin" HOME="$TMP" /bin/bash "$ROOT/scripts/setup" --programs 2>&1)"
check "setup with sudo installs through it" "$(grep -q '^sudo apt-get update' "$bin/calls" 2>/dev/null; echo $?)" \
  "$out / $(cat "$bin/calls" 2>/dev/null)"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
