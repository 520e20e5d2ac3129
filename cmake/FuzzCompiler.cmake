# Toolchain file of the fuzz preset: libFuzzer comes with clang, which Debian
# installs as clang++-<version> and, from the package clang, also as clang++.
# The plain name is taken when it is there, else the newest versioned one.
if(NOT CMAKE_CXX_COMPILER)
  set(names clang++)
  foreach(version RANGE 14 30)
    list(INSERT names 1 clang++-${version})
  endforeach()
  find_program(KIT_FUZZ_CXX NAMES ${names} NAMES_PER_DIR)
  if(NOT KIT_FUZZ_CXX)
    message(FATAL_ERROR "The fuzz targets need clang: no clang++ or clang++-<version> on PATH")
  endif()
  set(CMAKE_CXX_COMPILER ${KIT_FUZZ_CXX})
endif()
