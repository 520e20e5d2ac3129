# cmake -DMAIN=<main> -DRUN=<folder> -DPLOT=<run_picture.gp> -P RunMain.cmake
# Runs main in RUN and shows its log, which it also keeps there as main.log
# beside fort.41, fort.42 and fort.43. Where gnuplot is installed, it then
# draws run.png in RUN from the log and fort.42; where it is not, it says so
# in one line and the run still succeeds.
file(MAKE_DIRECTORY ${RUN})
file(REMOVE ${RUN}/run.png)
execute_process(COMMAND ${MAIN} WORKING_DIRECTORY ${RUN}
  OUTPUT_FILE ${RUN}/main.log RESULT_VARIABLE rc)
execute_process(COMMAND ${CMAKE_COMMAND} -E cat ${RUN}/main.log)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "main ended with status ${rc}")
endif()

find_program(GNUPLOT gnuplot)
if(NOT GNUPLOT)
  message("gnuplot not found (Debian package gnuplot-nox): no picture of the run")
  return()
endif()

# One row per iteration line, "k=<k> , <r_hat,r> = <v>[, <r,r> = <v>]" (a
# convergence stop writes "go" before k): k, <r_hat,r>, <r,r> or NaN.
file(STRINGS ${RUN}/main.log lines)
set(rows "")
set(dx "")
foreach(line IN LISTS lines)
  if(line MATCHES "^(go )?k=([0-9]+) , <r_hat,r> = ([^,\r]+)(, <r,r> = ([^\r]+))?")
    set(rr NaN)
    if(CMAKE_MATCH_5)
      set(rr ${CMAKE_MATCH_5})
    endif()
    string(APPEND rows "${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${rr}\n")
  elseif(line MATCHES "dx = ([0-9.e+-]+)")
    set(dx ${CMAKE_MATCH_1})
  endif()
endforeach()
if(rows STREQUAL "" OR dx STREQUAL "")
  message(FATAL_ERROR "${RUN}/main.log has no iteration lines or no dx")
endif()
set(history ${RUN}/.history.dat)
file(WRITE ${history} "${rows}")
execute_process(
  COMMAND ${GNUPLOT}
          -e "history='${history}'; solution='${RUN}/fort.42'; dx=${dx}; picture='${RUN}/run.png'"
          ${PLOT}
  RESULT_VARIABLE rc ERROR_VARIABLE err)
file(REMOVE ${history})
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gnuplot failed (${rc}):\n${err}")
endif()
message("run.png, the picture of the run, is in ${RUN}")
