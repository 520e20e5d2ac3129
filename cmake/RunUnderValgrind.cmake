# cmake -DVALGRIND=<valgrind> -DPROGRAM=<program> -DSCRATCH=<folder>
#       -P RunUnderValgrind.cmake
# Runs PROGRAM without arguments under valgrind in the empty folder SCRATCH,
# which is removed afterwards. Fails on any invalid access and on any block
# definitely, indirectly or possibly lost; the program's standard output is
# dropped, valgrind's report is shown.
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
execute_process(
  COMMAND ${VALGRIND} --error-exitcode=1 --leak-check=full
          --errors-for-leak-kinds=definite,indirect,possible -q ${PROGRAM}
  WORKING_DIRECTORY ${SCRATCH}
  RESULT_VARIABLE rc OUTPUT_QUIET)
file(REMOVE_RECURSE ${SCRATCH})
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} under valgrind failed (${rc})")
endif()
