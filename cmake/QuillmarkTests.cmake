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
  set_tests_properties(wine_prefix_setup wine_server_stop PROPERTIES LABELS windows)
  list(APPEND QUILLMARK_TEST_PROPERTIES FIXTURES_REQUIRED wine)
endif()

# The labels `ctest -L` selects by: unit, host, memcheck, fuzz or kit by what
# a test checks, and besides, on every test of the Windows build, windows.
# quillmark_test_labels(VAR label) sets VAR to the labels of a test of kind
# `label` in this build.
function(quillmark_test_labels var label)
  set(labels ${label})
  if(WIN32)
    list(APPEND labels windows)
  endif()
  set(${var} "${labels}" PARENT_SCOPE)
endfunction()

# quillmark_test(NAME SOURCES... [LABEL label] [LIBRARIES libs...]): a
# GoogleTest program whose cases CTest lists when it runs (so a Windows build
# lists them under Wine), labelled `unit` unless LABEL says otherwise.
function(quillmark_test name)
  cmake_parse_arguments(ARG "" "LABEL" "LIBRARIES" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  quillmark_test_labels(labels ${ARG_LABEL})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gmock GTest::gtest_main)
  quillmark_warnings(${name})
  pluginsdk_static_runtime(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}" ${QUILLMARK_TEST_PROPERTIES})
endfunction()
