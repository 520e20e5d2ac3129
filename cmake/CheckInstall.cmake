# cmake -DBUILD=<build folder> -DPREFIX=<empty folder> -DFILES=<file;...>
#       -P CheckInstall.cmake
# Installs the build into PREFIX and checks that exactly FILES land there
# (the two tools, their manual pages and their documents): main is an
# experiment, not a command.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${err}")
endif()
file(GLOB_RECURSE installed RELATIVE ${PREFIX} ${PREFIX}/*)
list(SORT installed)
list(SORT FILES)
file(REMOVE_RECURSE ${PREFIX})
if(NOT installed STREQUAL FILES)
  message(FATAL_ERROR "installed:\n  ${installed}\nexpected:\n  ${FILES}")
endif()
