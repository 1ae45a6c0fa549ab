# Ctrl-C or Ctrl-Break at the console while the Windows program runs: it
# ends with STATUS_CONTROL_C_EXIT, never 0, leaving the user's trace as it
# was and nothing beside it. Under Wine a process has a console only on a
# terminal, so the program runs on one of its own (script), and the module
# sends the event from its first frame, as the user's keys would.
#
#   cmake -DSCRIPT=script -DEMULATOR=wine-run|PREFIX -DHOST=quillmark-host.exe
#         -DMODULE=sends_console_event.dll -DEVENT=ctrl-c|ctrl-break -DWORK=dir
#         -P console_event_test.cmake

cmake_minimum_required(VERSION 3.25)

foreach(required SCRIPT EMULATOR HOST MODULE EVENT WORK)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "console_event_test.cmake: ${required} is not set")
  endif()
endforeach()
string(REPLACE "|" ";" emulator "${EMULATOR}")

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(trace "${WORK}/trace.jsonl")
file(WRITE "${trace}" "the user's trace\n")

# One command line for the terminal's shell, every word quoted.
set(words env "QUILLMARK_CONSOLE_EVENT=${EVENT}" ${emulator} "${HOST}" run --plugin "${MODULE}"
  --frames 2 --trace "${trace}")
set(command "")
foreach(word IN LISTS words)
  string(REPLACE "'" "'\\''" word "${word}")
  string(APPEND command " '${word}'")
endforeach()

execute_process(COMMAND "${SCRIPT}" -qec "${command}" /dev/null
  INPUT_FILE /dev/null
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
# Wine gives a Unix parent the exit code's low byte: 0xC000013A is 0x3A.
if(NOT status EQUAL 58)
  message(FATAL_ERROR "${EVENT}: status ${status}, not 58 (0xC000013A): ${out}${err}")
endif()
file(READ "${trace}" kept)
if(NOT kept STREQUAL "the user's trace\n")
  message(FATAL_ERROR "${EVENT}: the trace changed: ${kept}")
endif()
file(GLOB left RELATIVE "${WORK}" "${WORK}/*" "${WORK}/.*")
if(NOT left STREQUAL "trace.jsonl")
  message(FATAL_ERROR "${EVENT}: the folder holds ${left}, not the trace alone")
endif()
