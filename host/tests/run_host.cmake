# Runs quillmark-host once and checks what it did: its exit status, and its
# standard output either byte for byte against an approved file or for
# texts it must contain. Both builds run it, so a Windows program under Wine is
# held to the very bytes the Linux one prints.
#
#   cmake -DPROGRAM=quillmark-host [-DEMULATOR=wine-run|PREFIX]
#         -DARGS=run|--scene|FILE   (arguments, separated by |)
#         [-DSTATUS=0]              (the exit status it must end with)
#         -DRECEIVED=FILE           (where the output is kept while checked)
#         [-DAPPROVED=FILE]
#         [-DEXPECT=TEXT|TEXT...]   (each must appear in the output as it is)
#         [-DEXPECT_ERRORS=TEXT|...] (each must appear in standard error)
#         -P run_host.cmake
#
# On a mismatch the output is kept in RECEIVED; approving it is a deliberate
# copy over APPROVED, never done by a test.

cmake_minimum_required(VERSION 3.25)

foreach(required PROGRAM ARGS RECEIVED)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "run_host.cmake: ${required} is not set")
  endif()
endforeach()
if(NOT DEFINED STATUS)
  set(STATUS 0)
endif()
string(REPLACE "|" ";" emulator "${EMULATOR}")
string(REPLACE "|" ";" arguments "${ARGS}")
string(REPLACE "|" ";" expected "${EXPECT}")
string(REPLACE "|" ";" expected_errors "${EXPECT_ERRORS}")

set(output ${RECEIVED})
execute_process(
  COMMAND ${emulator} ${PROGRAM} ${arguments}
  OUTPUT_FILE ${output}
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)
file(READ ${output} printed)
string(REPLACE ";" " " shown "${arguments}")

if(NOT status STREQUAL STATUS)
  message(FATAL_ERROR "quillmark-host ${shown}: exit status ${status}, expected ${STATUS}\n"
                      "standard output:\n${printed}\nstandard error:\n${errors}")
endif()

if(DEFINED APPROVED)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${APPROVED} ${output}
                  RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "quillmark-host ${shown}: the output differs from ${APPROVED}\n"
                        "received: ${output}\n"
                        "to approve it: cp '${output}' '${APPROVED}'")
  endif()
endif()

foreach(text IN LISTS expected)
  string(FIND "${printed}" "${text}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "quillmark-host ${shown}: the output does not contain\n  ${text}\n"
                        "standard output:\n${printed}\nstandard error:\n${errors}")
  endif()
endforeach()

foreach(text IN LISTS expected_errors)
  string(FIND "${errors}" "${text}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "quillmark-host ${shown}: standard error does not contain\n  ${text}\n"
                        "standard error:\n${errors}")
  endif()
endforeach()

file(REMOVE ${output})
