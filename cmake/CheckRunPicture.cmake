# cmake -DMAIN=<main> -DRUN=<scratch folder> -DPLOT=<run_picture.gp>
#       -P CheckRunPicture.cmake
# The run of the run workflow in a scratch folder: it must succeed and, where
# gnuplot is installed, leave a PNG picture there; without gnuplot it says
# so and the check is skipped.
file(REMOVE_RECURSE ${RUN})
execute_process(
  COMMAND ${CMAKE_COMMAND} -DMAIN=${MAIN} -DRUN=${RUN} -DPLOT=${PLOT}
          -P ${CMAKE_CURRENT_LIST_DIR}/RunMain.cmake
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the run failed (${rc}):\n${out}${err}")
endif()
if(err MATCHES "no picture of the run")
  file(REMOVE_RECURSE ${RUN})
  string(STRIP "${err}" err)
  message("${err}: skipped")
  return()
endif()
set(picture ${RUN}/run.png)
if(NOT EXISTS ${picture})
  message(FATAL_ERROR "no ${picture}:\n${err}")
endif()
file(READ ${picture} signature LIMIT 8 HEX)
file(SIZE ${picture} size)
file(REMOVE_RECURSE ${RUN})
if(NOT signature STREQUAL "89504e470d0a1a0a" OR size LESS 10000)
  message(FATAL_ERROR "${picture} is no PNG picture of the run (${size} bytes, ${signature})")
endif()
