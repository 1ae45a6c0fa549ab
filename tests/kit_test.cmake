# Builds a plugin the way its author would, from the installed kit alone:
# installs this build into a fresh folder and moves it (the kit must work
# wherever it lies), configures and builds the example project against it
# as a project of its own, then has the installed quillmark-host show its
# default module and validate the example's module.
#
#   cmake -DBUILD=dir -DWORK=dir -DEXAMPLE=dir -DMODULE=file-name -DGENERATOR=name
#         [-DCOMPILER=c++] [-DTOOLCHAIN=file-name] [-DEMULATOR=wine-run|PREFIX]
#         -P kit_test.cmake
#
# TOOLCHAIN names the toolchain file in the kit's share/pluginsdk/cmake/ for a
# cross build.

cmake_minimum_required(VERSION 3.25)

foreach(required BUILD WORK EXAMPLE MODULE GENERATOR)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "kit_test.cmake: ${required} is not set")
  endif()
endforeach()
string(REPLACE "|" ";" emulator "${EMULATOR}")

# run(WHAT command...): runs a command; a failure ends the test with its output.
function(run what)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " shown)
    message(FATAL_ERROR "${what} failed (${status}): ${shown}\n${out}\n${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

set(kit ${WORK}/kit)
set(example_build ${WORK}/example)
file(REMOVE_RECURSE ${WORK})
run("installing the kit" ${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/installed)
file(RENAME ${WORK}/installed ${kit})

set(configure ${CMAKE_COMMAND} -S ${EXAMPLE} -B ${example_build} -G ${GENERATOR}
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_PREFIX_PATH=${kit})
if(TOOLCHAIN)
  list(APPEND configure --toolchain ${kit}/share/pluginsdk/cmake/${TOOLCHAIN})
elseif(COMPILER)
  list(APPEND configure -DCMAKE_CXX_COMPILER=${COMPILER})
endif()
run("configuring the example" ${configure})
run("building the example" ${CMAKE_COMMAND} --build ${example_build})

file(GLOB host ${kit}/bin/quillmark-host ${kit}/bin/quillmark-host.exe)
if(NOT host)
  message(FATAL_ERROR "the kit at ${kit} has no bin/quillmark-host")
endif()

# The installed program's default module is the kit's own Quillmark module.
run("quillmark-host run --help" ${emulator} ${host} run --help)
if(NOT output MATCHES "kit[/\\\\]lib[/\\\\]quillmark[/\\\\]Quillmark\\.(so|dll)")
  message(FATAL_ERROR "the installed quillmark-host's default module is not the kit's:\n${output}")
endif()
run("quillmark-host info" ${emulator} ${host} info)
if(NOT output MATCHES "\"pluginClass\":\"Quillmark\"")
  message(FATAL_ERROR "quillmark-host info did not show Quillmark's descriptor:\n${output}")
endif()

set(module ${example_build}/${MODULE})
run("validating ${MODULE}" ${emulator} ${host} validate --plugin ${module})
message(STATUS "${output}")
if(NOT output MATCHES "quillmark-panel: skipped" OR NOT output MATCHES "[0-9]+ passed, 0 failed, 1 skipped")
  message(FATAL_ERROR "validate did not hold the example to every check that holds for it:\n"
                      "${output}")
endif()
