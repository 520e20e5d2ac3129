# cpack -G DEB in a build folder makes kit_<version>_<arch>.deb: clockrun and
# crcfile, their compressed manual pages, and the copyright file and
# changelog Debian asks every package for. It holds what cmake --install
# installs, under /usr. dpkg-shlibdeps (Debian package dpkg-dev) works out
# the package's dependencies from the programs' shared libraries.
set(kit_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${PROJECT_NAME})
install(FILES ${PROJECT_SOURCE_DIR}/package/copyright DESTINATION ${kit_doc_dir})
kit_gzip(${PROJECT_SOURCE_DIR}/package/changelog ${CMAKE_BINARY_DIR}/package/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/package/changelog.gz DESTINATION ${kit_doc_dir})

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The kit's maintainers <maintainers@users.noreply.c-seed-f92ded43.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "command timer and file checksum tool")
set(CPACK_PACKAGE_DESCRIPTION
  "clockrun runs a program, then reports its elapsed time, name, arguments and
return code on one line. crcfile prints, for each file named, a table-driven
32-bit checksum and the byte count, with list files and wildcards expanded.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
