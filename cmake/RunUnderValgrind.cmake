# cmake -DVALGRIND=<valgrind> -DPROGRAM=<program> -DSCRATCH=<folder>
#       -P RunUnderValgrind.cmake
# Runs PROGRAM without arguments under valgrind in the empty folder SCRATCH,
# which is removed afterwards. Fails on any invalid access and on any block
# left at exit, lost or still reachable: a program that frees what it
# allocates leaves none. The one block a C++ runtime linked in statically
# (-static-libstdc++) keeps to the end is not the program's: its emergency
# exception pool, allocated before main and never handed back (valgrind
# frees it only in a shared runtime). It alone is suppressed, by the static
# initialiser that allocates it. The program's standard output is dropped,
# valgrind's report is shown.
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
set(suppressions ${SCRATCH}.supp)
file(WRITE ${suppressions} [=[
{
   static C++ runtime: emergency exception pool
   Memcheck:Leak
   match-leak-kinds: reachable
   fun:malloc
   ...
   fun:_GLOBAL__sub_I_eh_alloc.cc
}
]=])
execute_process(
  COMMAND ${VALGRIND} --error-exitcode=1 --leak-check=full --show-leak-kinds=all
          --errors-for-leak-kinds=all --suppressions=${suppressions} -q ${PROGRAM}
  WORKING_DIRECTORY ${SCRATCH}
  RESULT_VARIABLE rc OUTPUT_QUIET)
file(REMOVE_RECURSE ${SCRATCH} ${suppressions})
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} under valgrind failed (${rc})")
endif()
