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
# run (so they do not race to make it), its Wine server and desktop kept up
# while they run (tests/wine/desktop_keeper.cpp says why), and both ended
# after them.
if(CMAKE_CROSSCOMPILING_EMULATOR AND QUILLMARK_WINE_PREFIX)
  add_executable(qm_wine_desktop ${PROJECT_SOURCE_DIR}/tests/wine/desktop_keeper.cpp)
  set_target_properties(qm_wine_desktop PROPERTIES OUTPUT_NAME qm-wine-desktop)
  target_link_options(qm_wine_desktop PRIVATE -static)
  quillmark_warnings(qm_wine_desktop)
  add_test(NAME wine_prefix_setup
    COMMAND ${PROJECT_SOURCE_DIR}/cmake/wine-start ${QUILLMARK_WINE_PREFIX}
            $<TARGET_FILE:qm_wine_desktop>)
  add_test(NAME wine_server_stop
    COMMAND ${PROJECT_SOURCE_DIR}/cmake/wine-stop ${QUILLMARK_WINE_PREFIX})
  set_tests_properties(wine_prefix_setup PROPERTIES FIXTURES_SETUP wine)
  set_tests_properties(wine_server_stop PROPERTIES FIXTURES_CLEANUP wine)
  list(APPEND QUILLMARK_TEST_PROPERTIES FIXTURES_REQUIRED wine)
endif()

# The labels `ctest -L` selects by: unit, host, memcheck, fuzz or kit by what
# a test checks, each set where the test is added, and besides, on every test
# of the Windows build, windows.
# The top folder's label reaches the tests of tests/ (GoogleTest's discovery
# takes one value per property), not those of host/tests, which name it
# themselves from QUILLMARK_PLATFORM_LABELS.
set(QUILLMARK_PLATFORM_LABELS "")
if(WIN32)
  set(QUILLMARK_PLATFORM_LABELS windows)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY LABELS windows)
endif()

# quillmark_test(NAME SOURCES... [LABEL label] [LIBRARIES libs...]): a
# GoogleTest program whose cases CTest lists when it runs (so a Windows build
# lists them under Wine), labelled `unit` unless LABEL says otherwise.
function(quillmark_test name)
  cmake_parse_arguments(ARG "" "LABEL" "LIBRARIES" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gmock GTest::gtest_main)
  quillmark_warnings(${name})
  pluginsdk_static_runtime(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${ARG_LABEL} ${QUILLMARK_TEST_PROPERTIES})
endfunction()
