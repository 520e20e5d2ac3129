# cmake -DBUILD=<build folder> -DCPACK=<cpack> -DSCRATCH=<folder> -DFILES=<file;...>
#       -DSTEP=contents|lintian -P CheckPackage.cmake
# contents: makes the Debian package of BUILD with cpack in SCRATCH and checks
#   that it holds exactly FILES under /usr (and the folders leading to them),
#   and that dpkg-shlibdeps gave it a dependency on the C library.
# lintian: runs lintian on that package; any error fails, the other tags are
#   shown.
# A step whose tools are missing prints what it needs and "skipped".
file(GLOB deb ${SCRATCH}/kit_*.deb)

if(STEP STREQUAL "contents")
  find_program(SHLIBDEPS dpkg-shlibdeps)
  find_program(FILE_TOOL file)
  if(NOT SHLIBDEPS OR NOT FILE_TOOL)
    message("dpkg-shlibdeps and file (Debian packages dpkg-dev and file) make the package: skipped")
    return()
  endif()
  file(REMOVE_RECURSE ${SCRATCH})
  execute_process(COMMAND ${CPACK} -G DEB --config ${BUILD}/CPackConfig.cmake -B ${SCRATCH}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  file(GLOB deb ${SCRATCH}/kit_*.deb)
  if(NOT rc EQUAL 0 OR NOT deb)
    message(FATAL_ERROR "cpack -G DEB failed (${rc}):\n${out}")
  endif()

  execute_process(COMMAND dpkg-deb --contents ${deb} OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
  string(REGEX MATCHALL "\\./usr/[^\n]*[^/\n]\n" paths "${listing}")
  string(REPLACE "\n" "" paths "${paths}")
  string(REPLACE "./usr/" "" paths "${paths}")
  list(SORT paths)
  list(SORT FILES)
  if(NOT rc EQUAL 0 OR NOT paths STREQUAL FILES)
    message(FATAL_ERROR "${deb} holds under /usr:\n  ${paths}\nexpected:\n  ${FILES}\n${listing}")
  endif()

  execute_process(COMMAND dpkg-deb --field ${deb} Depends OUTPUT_VARIABLE depends)
  if(NOT depends MATCHES "libc6 \\(>= [0-9.]+\\)")
    message(FATAL_ERROR "${deb} does not depend on libc6: Depends: ${depends}")
  endif()
  message(STATUS "${deb}: ${paths}; Depends: ${depends}")
elseif(STEP STREQUAL "lintian")
  find_program(LINTIAN lintian)
  if(NOT LINTIAN)
    message("lintian (Debian package lintian) checks the package: skipped")
    return()
  endif()
  if(NOT deb)
    message("no package was made: skipped")
    return()
  endif()
  execute_process(COMMAND ${LINTIAN} --info ${deb}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message("${out}")
  if(NOT rc EQUAL 0 OR out MATCHES "(^|\n)E: ")
    message(FATAL_ERROR "lintian ${deb} (status ${rc}):\n${out}${err}")
  endif()
endif()
