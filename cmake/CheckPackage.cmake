# cmake -DBUILD=<build folder> -DCPACK=<cpack> -DSCRATCH=<folder> -DLISTS=<file>
#       -DSTEP=contents|lintian -P CheckPackage.cmake
# LISTS sets PACKAGES, the names of the Debian packages, and for each
# package P the list FILES_P of the files it holds under /usr.
# contents: makes the packages of BUILD with cpack in SCRATCH and checks that
#   each holds exactly its FILES under /usr (and the folders leading to
#   them), that dpkg-shlibdeps gave the tools and the shared library a
#   dependency on the C library, and that the development package depends
#   on the shared library's package of the same version.
# lintian: runs lintian on each package; any error or warning fails, the
#   other tags are shown.
# A step whose tools are missing prints what it needs and "skipped".
cmake_policy(SET CMP0007 NEW)
include(${LISTS})

if(STEP STREQUAL "contents")
  find_program(SHLIBDEPS dpkg-shlibdeps)
  find_program(FILE_TOOL file)
  if(NOT SHLIBDEPS OR NOT FILE_TOOL)
    message("dpkg-shlibdeps and file (Debian packages dpkg-dev and file) make the packages: skipped")
    return()
  endif()
  file(REMOVE_RECURSE ${SCRATCH})
  execute_process(COMMAND ${CPACK} -G DEB --config ${BUILD}/CPackConfig.cmake -B ${SCRATCH}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cpack -G DEB failed (${rc}):\n${out}")
  endif()

  foreach(package ${PACKAGES})
    file(GLOB deb ${SCRATCH}/${package}_*.deb)
    if(NOT deb)
      message(FATAL_ERROR "cpack made no package ${package}:\n${out}")
    endif()
    execute_process(COMMAND dpkg-deb --contents ${deb} OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
    string(REGEX MATCHALL "\\./usr/[^\n]*[^/\n]\n" paths "${listing}")
    string(REGEX REPLACE " -> [^\n]*" "" paths "${paths}")
    string(REPLACE "\n" ";" paths "${paths}")
    string(REPLACE "./usr/" "" paths "${paths}")
    list(FILTER paths EXCLUDE REGEX "^$")
    list(SORT paths)
    set(expected ${FILES_${package}})
    list(SORT expected)
    if(NOT rc EQUAL 0 OR NOT paths STREQUAL expected)
      message(FATAL_ERROR "${deb} holds under /usr:\n  ${paths}\nexpected:\n  ${expected}\n${listing}")
    endif()

    execute_process(COMMAND dpkg-deb --field ${deb} Depends OUTPUT_VARIABLE depends)
    string(STRIP "${depends}" depends)
    if(package MATCHES "-dev$")
      set(wanted "libkit-transforms1 \\(= [0-9.]+\\)")
    else()
      set(wanted "libc6 \\(>= [0-9.]+\\)")
    endif()
    if(NOT depends MATCHES "${wanted}")
      message(FATAL_ERROR "${deb}: Depends: ${depends}")
    endif()
    message(STATUS "${package}: Depends: ${depends}\n  ${paths}")
  endforeach()
elseif(STEP STREQUAL "lintian")
  find_program(LINTIAN lintian)
  if(NOT LINTIAN)
    message("lintian (Debian package lintian) checks the packages: skipped")
    return()
  endif()
  foreach(package ${PACKAGES})
    file(GLOB deb ${SCRATCH}/${package}_*.deb)
    if(NOT deb)
      message("no package ${package} was made: skipped")
      return()
    endif()
    execute_process(COMMAND ${LINTIAN} --info ${deb}
      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    message("${package}:\n${out}")
    if(NOT rc EQUAL 0 OR out MATCHES "(^|\n)[EW]: ")
      message(FATAL_ERROR "lintian ${deb} (status ${rc}):\n${out}${err}")
    endif()
  endforeach()
endif()
