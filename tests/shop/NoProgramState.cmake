# cmake -DSHOP_DIR=<src/shop> -P NoProgramState.cmake
# Fails, naming each line, when a file of the shop reads process-wide state:
# the program state, the shared connection or a platform service (settings,
# prompter, clock, launcher). What a store needs is handed to it. The DOS
# write context for the views (DosWriteContext) is the one file that reads
# the program state, on the views' behalf: a store that includes it or calls
# dosContext(...) reads the state through it, and is named too.
set(includes "#[ \t]*include[ \t]*\"(database/ProgramState|platform/Services|([A-Za-z0-9_]+/)*DosWriteContext)\\.h\"")
set(calls "(^|[^A-Za-z0-9_.>])(dk::)?(shop::)?((state|sharedDatabase|settings|prompter|clock|launcher)[ \t]*\\([ \t]*[),]|(withSharedDatabase|dosContext)[ \t]*\\()")
file(GLOB_RECURSE files ${SHOP_DIR}/*.h ${SHOP_DIR}/*.cpp)
list(FILTER files EXCLUDE REGEX "/DosWriteContext\\.(h|cpp)$")
set(reads "")
set(count 0)
foreach(f ${files})
  file(STRINGS ${f} lines)
  foreach(line ${lines})
    string(REGEX REPLACE "//.*$" "" code "${line}")
    if(code MATCHES "${includes}" OR code MATCHES "${calls}")
      string(APPEND reads "\n  ${f}: ${line}")
      math(EXPR count "${count} + 1")
    endif()
  endforeach()
endforeach()
if(count GREATER 0)
  message(FATAL_ERROR "Process-wide state read by the shop library (${count} lines):${reads}")
endif()
