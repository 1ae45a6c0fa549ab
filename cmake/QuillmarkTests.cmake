# How tests are made: GoogleTest built from Debian's sources with this
# build's compiler and flags, so the same tests build natively, under
# sanitizers and for Windows; the Wine prefix the Windows tests share; and
# quillmark_test().
set(QUILLMARK_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source tree")
if(NOT EXISTS ${QUILLMARK_GTEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources not found at ${QUILLMARK_GTEST_SOURCE} "
                      "(Debian package googletest)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${QUILLMARK_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
include(GoogleTest)

# Under Wine, every test needs the build's prefix made once before the tests
# run (so they do not race to make it), its Wine server kept up while they
# run, and ended after them.
if(CMAKE_CROSSCOMPILING_EMULATOR AND QUILLMARK_WINE_PREFIX)
  add_test(NAME wine_prefix_setup
    COMMAND ${PROJECT_SOURCE_DIR}/cmake/wine-start ${QUILLMARK_WINE_PREFIX})
  add_test(NAME wine_server_stop
    COMMAND ${PROJECT_SOURCE_DIR}/cmake/wine-stop ${QUILLMARK_WINE_PREFIX})
  set_tests_properties(wine_prefix_setup PROPERTIES FIXTURES_SETUP wine)
  set_tests_properties(wine_server_stop PROPERTIES FIXTURES_CLEANUP wine)
  list(APPEND QUILLMARK_TEST_PROPERTIES FIXTURES_REQUIRED wine)
endif()

# quillmark_test(NAME SOURCES... [LIBRARIES libs...]): a GoogleTest program whose
# cases CTest lists when it runs (so a Windows build lists them under Wine).
function(quillmark_test name)
  cmake_parse_arguments(ARG "" "" "LIBRARIES" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gmock GTest::gtest_main)
  quillmark_warnings(${name})
  pluginsdk_static_runtime(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ${QUILLMARK_TEST_PROPERTIES})
endfunction()
