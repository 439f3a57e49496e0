# Compiles the click table (workflow/click_listeners.cpp) against a copy of
# workflow/element_ids.hpp that declares one id more in the list LIST, or against the header as
# it is when LIST is empty, and prints what the compiler said. Run by the click_ids.* tests:
# the header as it is must build, and each added id must stop the compile at the check that
# names its fault.
#   cmake -DCXX=... -DSRC=<labwright/src> -DWORK=<folder> -DINCLUDES=<dirs joined by |> [-DLIST=...] -P click_id_fault.cmake
file(READ ${SRC}/workflow/element_ids.hpp header)
if(LIST)
  string(FIND "${header}" "#define ${LIST}(X)" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "element_ids.hpp has no list ${LIST}")
  endif()
  string(SUBSTRING "${header}" ${at} -1 rest)
  string(FIND "${rest}" "\n" line_end)
  math(EXPR cut "${at} + ${line_end} + 1")
  string(SUBSTRING "${header}" 0 ${cut} before)
  string(SUBSTRING "${header}" ${cut} -1 after)
  set(header "${before}    X(no_listener_yet, \"no-listener-yet\") \\\n${after}")
endif()
file(WRITE ${WORK}/workflow/element_ids.hpp "${header}")
string(REPLACE "|" ";" includes "${INCLUDES}")
list(TRANSFORM includes PREPEND "-I")
execute_process(
  COMMAND ${CXX} -std=c++20 -Wall -Wextra -Werror -fsyntax-only -I${WORK} ${includes} ${SRC}/workflow/click_listeners.cpp
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the click table did not compile")
endif()
