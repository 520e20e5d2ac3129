# cmake -DBUILD=<build folder> -DPREFIX=<empty folder> -P CheckInstall.cmake
# Installs the build into PREFIX and checks that exactly the two tools and
# their manual pages land there: main is an experiment, not a command.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${err}")
endif()
file(GLOB_RECURSE installed RELATIVE ${PREFIX} ${PREFIX}/*)
list(SORT installed)
set(expected bin/clockrun bin/crcfile share/man/man1/clockrun.1 share/man/man1/crcfile.1)
file(REMOVE_RECURSE ${PREFIX})
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed:\n  ${installed}\nexpected:\n  ${expected}")
endif()
