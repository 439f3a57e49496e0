# Compiles one source file of labwright/src (COMPILE) with one other file (FILE, or the same)
# changed: the first FIND in it replaced by REPLACE, as a maintainer's slip would change it, and
# prints what the compiler said. Run by the controls.* tests, each of which must stop the
# compile at the check that names its fault. A FIND that the file no longer holds fails the
# test, so a test never passes on a change that was not made.
#   cmake -DCXX=... -DSRC=<labwright/src> -DWORK=<folder> -DINCLUDES=<dirs joined by |>
#         -DFILE=<path under SRC> -DCOMPILE=<path under SRC> -DFIND=... -DREPLACE=... -P source_fault.cmake
file(READ ${SRC}/${FILE} text)
string(FIND "${text}" "${FIND}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${FILE} no longer holds: ${FIND}")
endif()
string(LENGTH "${FIND}" length)
string(SUBSTRING "${text}" 0 ${at} before)
math(EXPR rest "${at} + ${length}")
string(SUBSTRING "${text}" ${rest} -1 after)
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/${FILE} "${before}${REPLACE}${after}")
set(source ${SRC}/${COMPILE})
if(COMPILE STREQUAL FILE)
  set(source ${WORK}/${FILE})
endif()
string(REPLACE "|" ";" includes "${INCLUDES}")
list(TRANSFORM includes PREPEND "-I")
execute_process(
  COMMAND ${CXX} -std=c++20 -Wall -Wextra -Werror -fsyntax-only -I${WORK} ${includes} ${source}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")
if(result EQUAL 0)
  message(FATAL_ERROR "the changed ${FILE} still compiles")
endif()
