# cpack -G DEB in a build folder makes three packages, each holding what
# cmake --install installs of its component, under /usr:
#   kit                    (component tools)   clockrun and crcfile, their
#                          manual pages
#   libkit-transforms1     (component runtime) the shared library
#                          libkit-transforms.so.1
#   libkit-transforms-dev  (component dev)     the headers, the static
#                          library, the link libkit-transforms.so, the CMake
#                          and pkg-config files, the manual pages of section 3
# Each has the copyright file and changelog Debian asks every package for.
# dpkg-shlibdeps (Debian package dpkg-dev) works out the dependencies from
# the programs' and the library's shared libraries.
set(kit_packages kit libkit-transforms1 libkit-transforms-dev)
set(kit_components tools runtime dev)
kit_gzip(${PROJECT_SOURCE_DIR}/package/changelog ${CMAKE_BINARY_DIR}/package/changelog.gz)
foreach(package component IN ZIP_LISTS kit_packages kit_components)
  set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package})
  install(FILES ${PROJECT_SOURCE_DIR}/package/copyright ${CMAKE_BINARY_DIR}/package/changelog.gz
    DESTINATION ${doc_dir} COMPONENT ${component})
  string(TOUPPER ${component} upper)
  set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${package})
  set(CPACK_DEBIAN_${upper}_FILE_NAME DEB-DEFAULT)
endforeach()

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The kit's maintainers <maintainers@users.noreply.c-seed-f92ded43.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${kit_components})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
set(CPACK_COMPONENT_TOOLS_DESCRIPTION "command timer and file checksum tool
clockrun runs a program, then reports its elapsed time, name, arguments and
return code on one line. crcfile prints, for each file named, a table-driven
32-bit checksum and the byte count, with list files and wildcards expanded.")

set(kit_transforms_about
"The real FFT of many sequences at once, forward and backward, and the sine,
cosine and quarter-wave transforms built on it. Every result has the same
bits on every processor, compiler, build flag, count of sequences and count
of threads.")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "reproducible real FFT and trigonometric transforms
${kit_transforms_about}
.
This package holds the shared library.")
# The shlibs file tells dpkg-shlibdeps which package a program linked with
# libkit-transforms.so.1 depends on (only a package with a shared library
# gets one); the ldconfig trigger is set after the build.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebLdconfigTrigger.cmake)

set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libkit-transforms1 (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_DEV_DESCRIPTION "reproducible real FFT and trigonometric transforms (development files)
${kit_transforms_about}
.
This package holds the C and C++ headers, the static library, the CMake
package KitTransforms, the pkg-config file kit-transforms.pc and the
manual pages of section 3.")
include(CPack)
