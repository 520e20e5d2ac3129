# cmake -DFUZZER=<fuzz target> -DSEEDS=<seed folder> -DSCRATCH=<folder>
#       -DSECONDS=<budget> -P RunFuzzer.cmake
# Runs a libFuzzer target for SECONDS seconds on a copy of its seed corpus in
# SCRATCH, so the inputs it adds and any crash input stay out of the source
# tree. On success SCRATCH is removed; on failure it is kept with the input
# that failed, and the end of the fuzzer's report is printed.
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
file(COPY ${SEEDS}/ DESTINATION ${SCRATCH}/corpus)
execute_process(COMMAND ${FUZZER} -max_total_time=${SECONDS} -print_final_stats=1 corpus
  WORKING_DIRECTORY ${SCRATCH}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  string(LENGTH "${out}" length)
  if(length GREATER 8000)
    math(EXPR start "${length} - 8000")
    string(SUBSTRING "${out}" ${start} -1 out)
  endif()
  message(FATAL_ERROR "${FUZZER} failed (${rc}); its inputs are in ${SCRATCH}\n${out}")
endif()
string(REGEX MATCHALL "stat::number_of_executed_units: [0-9]+" executed "${out}")
message(STATUS "${FUZZER}: ${executed}")
file(REMOVE_RECURSE ${SCRATCH})
