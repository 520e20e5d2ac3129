# cmake -DSTEP=install -DBUILD=<build folder> -DPREFIX=<folder> -P CheckExamples.cmake
#   installs the build into PREFIX, as a user's cmake --install would.
# cmake -DSTEP=build -DROUTE=cmake|pkg-config -DLINK=shared|static
#       -DPREFIX=<folder> -DSCRATCH=<folder> -DEXAMPLES=<folder>
#       -DGENERATOR=<generator> -DCXX=<compiler> -P CheckExamples.cmake
#   builds the example programs in EXAMPLES against the library installed
#   in PREFIX, found through find_package(KitTransforms) or pkg-config and
#   linked shared or static, runs each and compares its output with the
#   file <name>.out beside it. A static link must leave no dependency on
#   libkit-transforms.so.1, a shared one must have it.
if(STEP STREQUAL "install")
  file(REMOVE_RECURSE ${PREFIX})
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${rc}):\n${err}")
  endif()
  return()
endif()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command} (status ${rc}):\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
file(GLOB libdir LIST_DIRECTORIES true ${PREFIX}/lib*/*/pkgconfig ${PREFIX}/lib*/pkgconfig)
get_filename_component(libdir "${libdir}" DIRECTORY)
set(c_flags -std=c99 -Wall -Wextra -pedantic -Werror)
set(cxx_flags -std=c++11 -Wall -Wextra -pedantic -Werror)

if(ROUTE STREQUAL "cmake")
  if(LINK STREQUAL "static")
    set(static ON)
  else()
    set(static OFF)
  endif()
  list(JOIN c_flags " " c_flags)
  list(JOIN cxx_flags " " cxx_flags)
  run(${CMAKE_COMMAND} -S ${EXAMPLES} -B ${SCRATCH} -G ${GENERATOR}
      -DCMAKE_PREFIX_PATH=${PREFIX} -DKitTransforms_STATIC=${static}
      -DCMAKE_CXX_COMPILER=${CXX} "-DCMAKE_C_FLAGS=${c_flags}" "-DCMAKE_CXX_FLAGS=${cxx_flags}")
  run(${CMAKE_COMMAND} --build ${SCRATCH})
elseif(ROUTE STREQUAL "pkg-config")
  find_program(PKG_CONFIG pkg-config)
  if(NOT PKG_CONFIG)
    message("pkg-config (Debian package pkgconf) reads kit-transforms.pc: skipped")
    return()
  endif()
  find_program(CC NAMES cc gcc REQUIRED)
  set(ENV{PKG_CONFIG_PATH} ${libdir}/pkgconfig)
  run(${PKG_CONFIG} --cflags kit-transforms)
  separate_arguments(cflags UNIX_COMMAND "${out}")
  if(LINK STREQUAL "static")
    # pkg-config names the library once for both kinds; -Bstatic makes the
    # linker take the archive, and --static adds what the archive needs.
    run(${PKG_CONFIG} --libs-only-L kit-transforms)
    separate_arguments(libs UNIX_COMMAND "${out}")
    run(${PKG_CONFIG} --static --libs-only-l kit-transforms)
    separate_arguments(private UNIX_COMMAND "${out}")
    list(REMOVE_ITEM private -lkit-transforms)
    list(APPEND libs -Wl,-Bstatic -lkit-transforms -Wl,-Bdynamic ${private})
  else()
    run(${PKG_CONFIG} --libs kit-transforms)
    separate_arguments(libs UNIX_COMMAND "${out}")
    list(APPEND libs -Wl,-rpath,${libdir})
  endif()
  run(${CC} ${c_flags} ${cflags} ${EXAMPLES}/fourier_derivative.c ${libs} -lm
      -o ${SCRATCH}/fourier_derivative)
  run(${CXX} ${cxx_flags} ${cflags} ${EXAMPLES}/poisson.cpp ${libs} -o ${SCRATCH}/poisson)
else()
  message(FATAL_ERROR "ROUTE is cmake or pkg-config, not '${ROUTE}'")
endif()

foreach(example fourier_derivative poisson)
  run(readelf -d ${SCRATCH}/${example})
  string(FIND "${out}" "[libkit-transforms.so.1]" needed)
  if(LINK STREQUAL "static" AND NOT needed EQUAL -1)
    message(FATAL_ERROR "${example}, linked static, needs libkit-transforms.so.1:\n${out}")
  elseif(LINK STREQUAL "shared" AND needed EQUAL -1)
    message(FATAL_ERROR "${example}, linked shared, does not need libkit-transforms.so.1:\n${out}")
  endif()
  run(${SCRATCH}/${example})
  file(READ ${EXAMPLES}/${example}.out expected)
  if(NOT out STREQUAL expected)
    message(FATAL_ERROR "${example} printed:\n${out}\nexpected:\n${expected}")
  endif()
  message(STATUS "${example} (${ROUTE}, ${LINK}): output as expected")
endforeach()
