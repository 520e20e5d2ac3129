# Small helpers shared by the CMake files of the kit's folders. It sets no
# compile flag: every one is set in the top-level CMakeLists.txt.

# kit_add_test(NAME SOURCES src... [LIBS lib...] [LABELS label...])
# A GoogleTest executable registered with CTest, one CTest test per case,
# each with the given CTest labels (ctest -L label runs them alone).
# Each part's tests are declared in <part>/tests/CMakeLists.txt, which the
# part's CMakeLists.txt adds when KIT_TESTS is on.
function(kit_add_test name)
  if(NOT KIT_TESTS)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBS;LABELS")
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} GTest::gtest GTest::gtest_main)
  set(properties)
  if(arg_LABELS)
    set(properties PROPERTIES LABELS "${arg_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 ${properties})
endfunction()

# kit_add_fuzzer(NAME SOURCES src... [LIBS lib...])
# A libFuzzer target, built only with KIT_FUZZ, and a CTest test fuzz.NAME
# (label fuzz) that runs it for KIT_FUZZ_SECONDS from a copy of its seed
# corpus, the folder fuzz/NAME beside the calling CMakeLists.txt. The copy
# and any crash input live in the build folder, never in the source tree.
function(kit_add_fuzzer name)
  if(NOT KIT_FUZZ)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBS")
  add_executable(${name} ${arg_SOURCES})
  # The coverage instrumentation comes with every object's flags; linking
  # with -fsanitize=fuzzer adds libFuzzer's main().
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${arg_LIBS})
  add_test(NAME fuzz.${name}
    COMMAND ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:${name}>
            -DSEEDS=${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${name}
            -DSCRATCH=${CMAKE_CURRENT_BINARY_DIR}/${name}.run
            -DSECONDS=${KIT_FUZZ_SECONDS}
            -P ${PROJECT_SOURCE_DIR}/cmake/RunFuzzer.cmake)
  # Loading the corpus and the final report come on top of the budget.
  math(EXPR timeout "${KIT_FUZZ_SECONDS} + 60")
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT ${timeout})
endfunction()

include(GNUInstallDirs)

# kit_left_out(TOOL PACKAGE WHAT)
# The one form in which the build says that an optional tool or library is
# missing: what it is, the Debian package that adds it, and what is left out
# without it. Nothing here is an error: the two commands still pass.
function(kit_left_out tool package what)
  message(STATUS "${tool} not found (Debian package ${package}): ${what}")
endfunction()

# kit_gzip(FILE OUTPUT)
# OUTPUT (in the build folder) is FILE compressed as Debian installs manual
# pages and changelogs: gzip -9, without the name and time stamp of FILE, so
# the same FILE always gives the same bytes. A target of the default build
# makes it.
find_program(KIT_GZIP gzip REQUIRED)
function(kit_gzip file output)
  # The shell redirection below creates the file but not its folder; Ninja
  # makes output folders itself, Make does not.
  get_filename_component(output_dir ${output} DIRECTORY)
  file(MAKE_DIRECTORY ${output_dir})
  add_custom_command(OUTPUT ${output}
    COMMAND ${KIT_GZIP} -9 -n -c ${file} > ${output}
    DEPENDS ${file}
    COMMENT "Compressing ${file}"
    VERBATIM)
  file(RELATIVE_PATH name ${CMAKE_BINARY_DIR} ${output})
  string(MAKE_C_IDENTIFIER "gzip_${name}" target)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()

# kit_add_man_page(PAGE [NO_INSTALL] [COMPONENT component])
# Adds a lint test for a manual page and, unless NO_INSTALL is given,
# installs it compressed into the manual folder of its section, the
# extension of PAGE (man1 for clockrun.1, man3 for real_fft.3), in the
# given install component or else the default one. Every name that the
# page's NAME section gives besides the page's own (the functions of a
# section-3 page) is installed beside it as a link, name.3.gz ->
# real_fft.3.gz, as Debian installs such aliases, so that man finds the
# page under each of them.
function(kit_add_man_page page)
  cmake_parse_arguments(PARSE_ARGV 1 arg "NO_INSTALL" "COMPONENT" "")
  get_filename_component(page_name ${page} NAME)
  get_filename_component(page_stem ${page} NAME_WLE)
  get_filename_component(section ${page} LAST_EXT)
  string(SUBSTRING ${section} 1 -1 section)
  if(NOT arg_NO_INSTALL)
    set(compressed ${CMAKE_CURRENT_BINARY_DIR}/${page_name}.gz)
    kit_gzip(${CMAKE_CURRENT_SOURCE_DIR}/${page} ${compressed})
    set(files ${compressed})
    kit_man_page_names(${CMAKE_CURRENT_SOURCE_DIR}/${page} names)
    list(REMOVE_ITEM names ${page_stem})
    foreach(name ${names})
      set(link ${CMAKE_CURRENT_BINARY_DIR}/${name}.${section}.gz)
      file(CREATE_LINK ${page_name}.gz ${link} SYMBOLIC)
      list(APPEND files ${link})
    endforeach()
    set(component)
    if(arg_COMPONENT)
      set(component COMPONENT ${arg_COMPONENT})
    endif()
    install(FILES ${files} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} ${component})
  endif()
  if(KIT_TESTS)
    add_test(NAME man_lint.${page_name}
      COMMAND ${CMAKE_COMMAND} -DPAGE=${CMAKE_CURRENT_SOURCE_DIR}/${page}
              -P ${PROJECT_SOURCE_DIR}/cmake/LintManPage.cmake)
  endif()
endfunction()

# kit_man_page_names(PAGE VARIABLE)
# The names before the dash of PAGE's NAME section ("real_fft_init,
# real_fft_tables, ... \- ..."), as a list in VARIABLE. A change of the page
# configures the build again, so the links follow its NAME section.
function(kit_man_page_names page variable)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${page})
  file(READ ${page} text)
  string(FIND "${text}" "\n.SH NAME\n" start)
  if(NOT start EQUAL -1)
    math(EXPR start "${start} + 10")
    string(SUBSTRING "${text}" ${start} -1 text)
    string(FIND "${text}" " \\-" dash)
  endif()
  if(start EQUAL -1 OR dash EQUAL -1)
    message(FATAL_ERROR "${page}: no NAME section of the form \"name, name \\- what\"")
  endif()
  string(SUBSTRING "${text}" 0 ${dash} names)
  string(REGEX REPLACE "[,\n ]+" ";" names "${names}")
  set(${variable} ${names} PARENT_SCOPE)
endfunction()
