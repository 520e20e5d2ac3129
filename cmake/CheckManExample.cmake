# cmake -DPAGE=<page> -DCC=<C compiler> -DINCLUDE=<folder> -DLIBRARY=<static library>
#       -DSCRATCH=<folder> [-DFLAGS=<flags>] [-DEMULATOR=<command>]
#       -P CheckManExample.cmake
# The EXAMPLES section of a library's manual page shows a C program
# between its first .EX and .EE, then, in the next such block, a shell
# session: lines that start with "$ " are commands (a line ending in a
# backslash goes on to the next), the others what the program prints.
# The program, its roff escapes undone, is compiled as C99 with every
# warning an error, as a user of the installed library compiles it (the
# headers as <kit/...> from INCLUDE, the static library with the C++
# runtime and the maths library), then run (under EMULATOR, if given); it
# must print the session's lines exactly.
file(READ ${PAGE} page)

# The text of the first .EX block of text after position from, and the
# position after it.
function(example_block text from block_var next_var)
  string(SUBSTRING "${text}" ${from} -1 rest)
  string(FIND "${rest}" "\n.EX\n" start)
  string(FIND "${rest}" "\n.EE\n" end)
  if(start EQUAL -1 OR end LESS start)
    message(FATAL_ERROR "${PAGE}: the EXAMPLES section needs a program and a session, each in .EX/.EE")
  endif()
  math(EXPR start "${start} + 5")
  math(EXPR length "${end} + 1 - ${start}")
  string(SUBSTRING "${rest}" ${start} ${length} block)
  # \e is a backslash, \- a minus sign, \(aq an apostrophe, \& nothing; any
  # other escape would print as something else than the source says.
  string(ASCII 1 backslash)
  string(REPLACE "\\e" "${backslash}" block "${block}")
  string(REPLACE "\\-" "-" block "${block}")
  string(REPLACE "\\(aq" "'" block "${block}")
  string(REPLACE "\\&" "" block "${block}")
  string(FIND "${block}" "\\" escape)
  if(NOT escape EQUAL -1)
    string(SUBSTRING "${block}" ${escape} 8 what)
    message(FATAL_ERROR "${PAGE}: an example holds a roff escape this check cannot undo: ${what}")
  endif()
  string(REPLACE "${backslash}" "\\" block "${block}")
  math(EXPR next "${from} + ${end} + 4")
  set(${block_var} "${block}" PARENT_SCOPE)
  set(${next_var} ${next} PARENT_SCOPE)
endfunction()

string(FIND "${page}" "\n.SH EXAMPLES\n" examples)
if(examples EQUAL -1)
  message(FATAL_ERROR "${PAGE}: no EXAMPLES section")
endif()
example_block("${page}" ${examples} program next)
example_block("${page}" ${next} session next)
string(REPLACE "\\\n" "" session "${session}")
string(REGEX REPLACE "(^|\n)\\$ [^\n]*" "" expected "\n${session}")
string(REGEX REPLACE "^\n" "" expected "${expected}")

file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
get_filename_component(name ${PAGE} NAME_WLE)
file(WRITE ${SCRATCH}/${name}.c "${program}")
execute_process(
  COMMAND ${CC} -std=c99 -Wall -Wextra -pedantic -Werror ${FLAGS} -I${INCLUDE}
          ${name}.c ${LIBRARY} -lstdc++ -lm -o ${name}
  WORKING_DIRECTORY ${SCRATCH}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PAGE}: the example does not compile as C99 (${rc}):\n${out}")
endif()
execute_process(COMMAND ${EMULATOR} ${SCRATCH}/${name}
  WORKING_DIRECTORY ${SCRATCH}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
  message(FATAL_ERROR "${PAGE}: the example ended with status ${rc}:\n${err}")
endif()
if(NOT out STREQUAL expected)
  # Indented, the lines come out of message() as they are.
  string(REPLACE "\n" "\n  " out "  ${out}")
  string(REPLACE "\n" "\n  " expected "  ${expected}")
  message(FATAL_ERROR "${PAGE}: the example prints\n${out}\nbut the page shows\n${expected}")
endif()
file(REMOVE_RECURSE ${SCRATCH})
