# Every name the toolchains give the written project, as `new` must refuse
# each: the macros each compiler predefines and its standard headers and the
# C library define (`-dM -E`), and every name Clang sees declared outside a
# namespace or class (`-ast-list`: the C library's functions and types, the
# namespaces std and the SDK's), over what the template includes. They are
# written to a file that ProjectNames.DISABLED_EveryNameOfTheToolchains reads.
#
#   cmake -DTEMPLATE=dir -DINCLUDES=dir|dir... -DCOMPILERS=c++|c++... [-DCLANG=clang++]
#         -DWORK=dir -DTESTS=host_tests -P project_names_toolchain.cmake

cmake_minimum_required(VERSION 3.25)

string(REPLACE "|" ";" includes "${INCLUDES}")
list(TRANSFORM includes PREPEND -I)
string(REPLACE "|" ";" compilers "${COMPILERS}")

# What the template's code includes, its own header aside.
file(GLOB_RECURSE code ${TEMPLATE}/*.cpp ${TEMPLATE}/*.h)
set(unit "")
foreach(file ${code})
  file(STRINGS ${file} lines REGEX "^#include ")
  foreach(line ${lines})
    if(NOT line MATCHES "^#include \"src/")
      string(APPEND unit "${line}\n")
    endif()
  endforeach()
endforeach()
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/template_includes.cpp "${unit}")

set(names "")
foreach(compiler ${compilers})
  execute_process(COMMAND ${compiler} -std=gnu++20 -dM -E ${includes} ${WORK}/template_includes.cpp
    OUTPUT_VARIABLE macros ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${compiler} could not preprocess the template's includes:\n${err}")
  endif()
  string(REGEX MATCHALL "#define [A-Za-z_][A-Za-z0-9_]*" defined "${macros}")
  list(TRANSFORM defined REPLACE "^#define " "")
  list(APPEND names ${defined})
endforeach()
if(CLANG)
  execute_process(COMMAND ${CLANG} -std=gnu++20 -fsyntax-only -Xclang -ast-list ${includes}
                          ${WORK}/template_includes.cpp
    OUTPUT_VARIABLE declared ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CLANG} could not list the template's includes:\n${err}")
  endif()
  string(REPLACE "\n" ";" declared "${declared}")
  list(FILTER declared INCLUDE REGEX "^[A-Za-z_][A-Za-z0-9_]*$")
  list(APPEND names ${declared})
endif()
list(REMOVE_DUPLICATES names)
list(LENGTH names count)
if(count LESS 100)
  message(FATAL_ERROR "only ${count} names from the toolchains: the lists were not read")
endif()
list(JOIN names "\n" text)
file(WRITE ${WORK}/toolchain_names.txt "${text}\n")

set(ENV{QUILLMARK_TOOLCHAIN_NAMES} ${WORK}/toolchain_names.txt)
execute_process(COMMAND ${TESTS} --gtest_also_run_disabled_tests
                        --gtest_filter=ProjectNames.DISABLED_EveryNameOfTheToolchains
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT out MATCHES "\\[  PASSED  \\] 1 test")
  message(FATAL_ERROR "a name of the toolchains is taken by `new`:\n${out}\n${err}")
endif()
message(STATUS "${count} names of the toolchains, every one refused")
