# Small helpers shared by the CMake files of the kit's folders. It sets no
# compile flag: every one is set in the top-level CMakeLists.txt.

# kit_add_test(NAME SOURCES src... [LIBS lib...])
# A GoogleTest executable registered with CTest, one CTest test per case.
# Each part's tests are declared in <part>/tests/CMakeLists.txt, which the
# part's CMakeLists.txt adds when KIT_TESTS is on.
function(kit_add_test name)
  if(NOT KIT_TESTS)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBS")
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()

# kit_add_fuzzer(NAME SOURCES src... [LIBS lib...])
# A libFuzzer target, built only with KIT_FUZZ. Its seed corpus is the folder
# fuzz/NAME beside the calling CMakeLists.txt. Every fuzzer is listed in
# fuzzers.txt in the build folder (name, binary, corpus), which .ci/run reads.
function(kit_add_fuzzer name)
  if(NOT KIT_FUZZ)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBS")
  add_executable(${name} ${arg_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${arg_LIBS})
  set_property(GLOBAL APPEND PROPERTY KIT_FUZZERS
    "${name}\t$<TARGET_FILE:${name}>\t${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${name}")
endfunction()

if(KIT_FUZZ)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL kit_write_fuzzer_list)
endif()

function(kit_write_fuzzer_list)
  get_property(fuzzers GLOBAL PROPERTY KIT_FUZZERS)
  list(JOIN fuzzers "\n" text)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzzers.txt CONTENT "${text}\n")
endfunction()

include(GNUInstallDirs)

# kit_add_man_page(PAGE [NO_INSTALL])
# Adds a lint test for a manual page of section 1 and, unless NO_INSTALL is
# given, installs it into the manual folder.
function(kit_add_man_page page)
  cmake_parse_arguments(PARSE_ARGV 1 arg "NO_INSTALL" "" "")
  if(NOT arg_NO_INSTALL)
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
  if(KIT_TESTS)
    get_filename_component(page_name ${page} NAME)
    add_test(NAME man_lint.${page_name}
      COMMAND ${CMAKE_COMMAND} -DPAGE=${CMAKE_CURRENT_SOURCE_DIR}/${page}
              -P ${PROJECT_SOURCE_DIR}/cmake/LintManPage.cmake)
  endif()
endfunction()
