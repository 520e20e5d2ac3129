# cmake -DLIBRARY=<shared library> -DHEADERS=<header;...> -P CheckExports.cmake
# The shared library exports exactly the functions the public headers
# declare, each under the library's symbol version, and nothing of the code
# inside (nm -D --defined-only).
find_program(NM nm REQUIRED)
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  RESULT_VARIABLE rc OUTPUT_VARIABLE listing ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm -D --defined-only ${LIBRARY} (status ${rc}):\n${err}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${listing}")
set(exported)
foreach(line ${lines})
  string(REGEX REPLACE "^[0-9a-f]+ [A-Za-z] " "" symbol "${line}")
  list(APPEND exported ${symbol})
endforeach()
list(SORT exported)

set(declared KIT_TRANSFORMS_1)
foreach(header ${HEADERS})
  file(READ ${header} text)
  string(REGEX MATCHALL "\n(void|double) [a-z_0-9]+\\(" prototypes "${text}")
  foreach(prototype ${prototypes})
    string(REGEX REPLACE "\n(void|double) ([a-z_0-9]+)\\(" "\\2@@KIT_TRANSFORMS_1" name "${prototype}")
    list(APPEND declared ${name})
  endforeach()
endforeach()
list(SORT declared)

if(NOT exported STREQUAL declared)
  list(JOIN exported "\n  " exported)
  list(JOIN declared "\n  " declared)
  message(FATAL_ERROR "${LIBRARY} exports:\n  ${exported}\nthe headers declare:\n  ${declared}")
endif()
list(LENGTH exported count)
math(EXPR count "${count} - 1")
message(STATUS "${LIBRARY}: the ${count} functions the headers declare, and nothing else")
