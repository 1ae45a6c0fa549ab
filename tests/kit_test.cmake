# The kit as a plugin author gets it: makes this build's packages (cpack),
# unpacks the archive (.tar.gz, or .zip for the Windows build) into a fresh
# folder and from that kit alone
#  - checks its programs and libraries, static ones too, are stripped, that no
#    file names the folder it was built from (SOURCE), and that it carries
#    the documents an author reads (share/doc/quillmark-kit/);
#  - builds the example project, has the kit's quillmark-host show its
#    default module and validate the example's module, and checks the module
#    carries no path of the machine it was built on;
#  - builds tests/kit/consumer as C++17 and runs its unit test with ctest,
#    then each of its mistakes, which must fail naming what is wrong;
#  - configures tests/kit/other_platform for the other platform, which the
#    kit must refuse saying which kit to use;
#  - has the kit's `quillmark-host new` write projects (NewOverlay, and one of
#    each kind of odd name it takes), each of which its own preset
#    configures against the kit, builds, and tests (its unit test, written
#    with pluginsdk::testing, and validate on its module).
# It checks the build folder holds no package config that cannot work there,
# and, for the Linux build, the Debian package: its dependencies and files,
# lintian's verdict (no error; where lintian is installed), and the example
# built and validated against its unpacked /usr.
#
#   cmake -DBUILD=dir -DSOURCE=dir -DWORK=dir -DEXAMPLE=dir -DMODULE=file-name
#         -DGENERATOR=name -DCONSUMERS=dir [-DCOMPILER=c++] [-DTOOLCHAIN=file-name]
#         [-DEMULATOR=wine-run|PREFIX] [-DOBJDUMP=objdump] -P kit_test.cmake
#
# TOOLCHAIN names the toolchain file in the kit's share/pluginsdk/cmake/ for a
# cross build; OBJDUMP reads its Windows files.

cmake_minimum_required(VERSION 3.25)

foreach(required BUILD SOURCE WORK EXAMPLE MODULE GENERATOR CONSUMERS)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "kit_test.cmake: ${required} is not set")
  endif()
endforeach()
string(REPLACE "|" ";" emulator "${EMULATOR}")

# run(WHAT [IN folder] command...): runs a command (in the folder); a
# failure ends the test with its output.
function(run what)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "IN" "")
  if(NOT ARG_IN)
    set(ARG_IN ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  execute_process(COMMAND ${ARG_UNPARSED_ARGUMENTS} WORKING_DIRECTORY ${ARG_IN}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    list(JOIN ARG_UNPARSED_ARGUMENTS " " shown)
    message(FATAL_ERROR "${what} failed (${status}): ${shown}\n${out}\n${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

# fails(WHAT PATTERN command...): runs a command that must fail, and whose
# output, with each run of spaces and line breaks as one space (CMake wraps
# its messages), must match PATTERN.
function(fails what pattern)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  if(status EQUAL 0)
    message(FATAL_ERROR "${what} succeeded, but must fail:\n${out}\n${err}")
  endif()
  string(REGEX REPLACE "[ \n]+" " " said "${out}${err}")
  if(NOT said MATCHES "${pattern}")
    message(FATAL_ERROR "${what} failed without saying \"${pattern}\":\n${out}\n${err}")
  endif()
  set(output "${out}${err}" PARENT_SCOPE)
endfunction()

function(tool variable)
  find_program(${variable} NAMES ${ARGN})
  if(NOT ${variable})
    message(FATAL_ERROR "kit_test.cmake: ${ARGN} not found")
  endif()
endfunction()

# stripped(FILE...): each file holds no debug information or symbol table;
# a static library (.a), no debug information (its symbols are what links).
function(stripped)
  foreach(file IN LISTS ARGN)
    if(OBJDUMP OR file MATCHES "\\.a$")
      if(OBJDUMP)
        set(objdump ${OBJDUMP})
      else()
        tool(objdump objdump)
      endif()
      run("reading ${file}" ${objdump} -h ${file})
      if(output MATCHES "\\.debug_")
        message(FATAL_ERROR "${file} is not stripped:\n${output}")
      endif()
    else()
      tool(FILE_PROGRAM file)
      run("reading ${file}" ${FILE_PROGRAM} -L ${file})
      if(NOT output MATCHES ", stripped")
        message(FATAL_ERROR "${file} is not stripped: ${output}")
      endif()
    endif()
  endforeach()
endfunction()

# kit_files_hold(ROOT): the kit installed under ROOT is stripped, names no
# folder of the machine it was built on (the source tree, which holds the
# build folders), and carries the documents an author reads.
function(kit_files_hold root)
  file(GLOB_RECURSE binaries ${root}/bin/* ${root}/lib/*.so* ${root}/lib/*.dll ${root}/lib/*.a)
  stripped(${binaries})
  tool(GREP_PROGRAM grep)
  execute_process(COMMAND ${GREP_PROGRAM} -rlF ${SOURCE} ${root} OUTPUT_VARIABLE named)
  if(named)
    message(FATAL_ERROR "files of the kit name ${SOURCE}, where it was built:\n${named}")
  endif()
  foreach(document copyright README.md authoring.md sdk-reference.md)
    if(NOT EXISTS ${root}/share/doc/quillmark-kit/${document})
      message(FATAL_ERROR "the kit at ${root} has no share/doc/quillmark-kit/${document}")
    endif()
  endforeach()
endfunction()

# configure(SOURCE BINARY PREFIX [args...]): configures a plugin project
# against the kit at PREFIX, as its author would for this build's platform.
function(configure source binary prefix)
  set(command ${CMAKE_COMMAND} -S ${source} -B ${binary} -G ${GENERATOR}
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_PREFIX_PATH=${prefix} ${ARGN})
  if(TOOLCHAIN)
    list(APPEND command --toolchain ${prefix}/share/pluginsdk/cmake/${TOOLCHAIN})
  elseif(COMPILER)
    list(APPEND command -DCMAKE_CXX_COMPILER=${COMPILER})
  endif()
  run("configuring ${source}" ${command})
endfunction()

# no_machine_paths(MODULE SOURCE HOST): the module names no folder it was
# built from (SOURCE) or in, and carries no RUNPATH; its descriptor, as HOST
# shows it, names its source relative to the project.
function(no_machine_paths module source host)
  tool(STRINGS_PROGRAM strings)
  run("reading ${module}" ${STRINGS_PROGRAM} -a ${module})
  foreach(folder ${WORK} ${source})
    string(FIND "${output}" "${folder}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "${module} names ${folder}, where it was built")
    endif()
  endforeach()
  if(NOT OBJDUMP)
    tool(READELF_PROGRAM readelf)
    run("reading ${module}" ${READELF_PROGRAM} -d ${module})
    if(output MATCHES "RUNPATH|RPATH")
      message(FATAL_ERROR "${module} carries a run path:\n${output}")
    endif()
  endif()
  run("quillmark-host info" ${emulator} ${host} info --plugin ${module})
  if(NOT output MATCHES "\"sourceFileName\":\"[A-Za-z0-9_]+\\.cpp\"")
    message(FATAL_ERROR "${module}'s descriptor does not name its source relative to the project:\n"
                        "${output}")
  endif()
endfunction()

# example_validates(PREFIX HOST BUILD_FOLDER): builds the example against the
# kit at PREFIX and has HOST, the kit's quillmark-host, validate it.
function(example_validates prefix host example_build)
  configure(${EXAMPLE} ${example_build} ${prefix})
  run("building the example" ${CMAKE_COMMAND} --build ${example_build})
  set(module ${example_build}/${MODULE})
  run("validating ${MODULE}" ${emulator} ${host} validate --plugin ${module})
  message(STATUS "${output}")
  # quillmark-panel is Quillmark's alone; memory-growth is skipped only where
  # the build counts no allocation (Windows), and then says so.
  set(skipped 1)
  if(output MATCHES "memory-growth: skipped: allocations are not counted")
    set(skipped 2)
  endif()
  if(NOT output MATCHES "quillmark-panel: skipped" OR
     NOT output MATCHES "[0-9]+ passed, 0 failed, ${skipped} skipped")
    message(FATAL_ERROR "validate did not hold the example to every check that holds for it:\n"
                        "${output}")
  endif()
  no_machine_paths(${module} ${EXAMPLE} ${host})
endfunction()

file(REMOVE_RECURSE ${WORK})

# --- The packages -------------------------------------------------------------
run("making the packages" ${CMAKE_CPACK_COMMAND} --config ${BUILD}/CPackConfig.cmake -B ${WORK}/packages)
file(GLOB archive ${WORK}/packages/*.tar.gz ${WORK}/packages/*.zip)
if(NOT archive)
  message(FATAL_ERROR "cpack made no .tar.gz or .zip:\n${output}")
endif()
file(MAKE_DIRECTORY ${WORK}/unpacked)
run("unpacking ${archive}" ${CMAKE_COMMAND} -E chdir ${WORK}/unpacked ${CMAKE_COMMAND} -E tar xf ${archive})
file(GLOB top ${WORK}/unpacked/*)
set(kit ${WORK}/kit)
file(RENAME ${top} ${kit})

file(GLOB host ${kit}/bin/quillmark-host ${kit}/bin/quillmark-host.exe)
if(NOT host)
  message(FATAL_ERROR "the kit at ${kit} has no bin/quillmark-host")
endif()
kit_files_hold(${kit})

# --- The example, built and validated ------------------------------------------
# The installed program's default module is the kit's own Quillmark module.
run("quillmark-host run --help" ${emulator} ${host} run --help)
if(NOT output MATCHES "kit[/\\\\]lib[/\\\\]([a-z0-9_-]+[/\\\\])?quillmark-kit[/\\\\]Quillmark\\.(so|dll)")
  message(FATAL_ERROR "the installed quillmark-host's default module is not the kit's:\n${output}")
endif()
run("quillmark-host info" ${emulator} ${host} info)
if(NOT output MATCHES "\"pluginClass\":\"Quillmark\"")
  message(FATAL_ERROR "quillmark-host info did not show Quillmark's descriptor:\n${output}")
endif()
example_validates(${kit} ${host} ${WORK}/example)

# --- A C++17 project, its unit test, and an author's mistakes ---------------------
set(consumer ${WORK}/consumer)
configure(${CONSUMERS}/consumer ${consumer} ${kit})
run("building the C++17 project" ${CMAKE_COMMAND} --build ${consumer})
cmake_path(GET MODULE EXTENSION module_suffix)
no_machine_paths(${consumer}/Cxx17Plugin${module_suffix} ${CONSUMERS} ${host})
run("its unit test" ${CMAKE_CTEST_COMMAND} --test-dir ${consumer} --output-on-failure)
if(TOOLCHAIN)
  # Its ctest ran the test under Wine, in a prefix of that build's own.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${consumer}/wine wineserver -k
                  RESULT_VARIABLE ignored ERROR_QUIET)
endif()

# Each mistake: the module, what its build must say, and that the build says
# nothing else wrong.
set(mistakes
  "no_macro|pluginsdk_module_needs_PLUGINSDK_DEFINE_PLUGIN"
  "wrong_base|PLUGINSDK_DEFINE_PLUGIN: the plugin class must derive publicly from BakkesMod::Plugin::BakkesModPlugin"
  "bad_version|PLUGINSDK_DEFINE_PLUGIN: the version text must be four dot-separated numbers")
foreach(mistake IN LISTS mistakes)
  string(REPLACE "|" ";" mistake "${mistake}")
  list(GET mistake 0 target)
  list(GET mistake 1 says)
  fails("building ${target}" "${says}" ${CMAKE_COMMAND} --build ${consumer} --target ${target})
  string(REGEX REPLACE "collect2: error: ld returned" "" output "${output}")
  string(REGEX MATCHALL "error:|undefined reference" errors "${output}")
  list(LENGTH errors count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "building ${target} said more than what is wrong:\n${output}")
  endif()
endforeach()

# --- The other platform's project --------------------------------------------------
if(TOOLCHAIN)
  set(other_platform "")
  set(says "this pluginsdk kit builds Windows plugins, but the project is configured for Linux: "
           "configure it with this kit's toolchain file, --toolchain [^ ]*/${TOOLCHAIN}, or use the Linux kit.")
else()
  set(other_platform -DCMAKE_SYSTEM_NAME=Windows)
  set(says "this pluginsdk kit builds Linux plugins, but the project is configured for Windows: "
           "use the Windows kit, with the toolchain file in its share/pluginsdk/cmake/.")
endif()
string(JOIN "" says ${says})
string(REPLACE "." "\\." says "${says}")
fails("configuring for the other platform" "${says}" ${CMAKE_COMMAND} -S ${CONSUMERS}/other_platform
      -B ${WORK}/other-platform -G ${GENERATOR} -DCMAKE_PREFIX_PATH=${kit} ${other_platform})

# --- New projects, through their own presets, the kit named as its README says ----
# NewOverlay, written where the author stands, to ./NAME, new's default; and
# one of each kind of odd name `new` takes (the shortest, a word of the
# template's own text, a name the template uses but for case, the longest
# with digits and '_'), each into a folder named otherwise: every name `new`
# takes must build, test and validate.
if(TOOLCHAIN)
  set(preset windows)
  set(kit_variable PLUGINSDK_WINDOWS_KIT)
  # The tests run under this build's Wine prefix, not the author's own.
  string(REPLACE ";" "\\;" emulator_value "${emulator}")
  set(preset_options "-DCMAKE_CROSSCOMPILING_EMULATOR=${emulator_value}")
else()
  set(preset linux)
  set(kit_variable PLUGINSDK_KIT)
  set(preset_options -DCMAKE_CXX_COMPILER=${COMPILER})
endif()
set(with_kit ${CMAKE_COMMAND} -E env ${kit_variable}=${kit})
string(REPEAT "x" 57 long)
foreach(name NewOverlay Ab Viewing Line "Long_${long}2")
  if(name STREQUAL "NewOverlay")
    set(project ${WORK}/NewOverlay)
    run("quillmark-host new" IN ${WORK} ${emulator} ${host} new ${name})
  else()
    set(project ${WORK}/odd-names/project-of-${name})
    run("quillmark-host new ${name}" IN ${WORK} ${emulator} ${host} new ${name} ${project})
  endif()
  run("configuring the new project ${name}" IN ${project}
      ${with_kit} ${CMAKE_COMMAND} --preset ${preset} ${preset_options})
  run("building the new project ${name}" IN ${project}
      ${with_kit} ${CMAKE_COMMAND} --build --preset ${preset})
  run("testing the new project ${name}" IN ${project}
      ${with_kit} ${CMAKE_CTEST_COMMAND} --preset ${preset})
  message(STATUS "${output}")
  if(NOT output MATCHES "100% tests passed, 0 tests failed out of 2")
    message(FATAL_ERROR "the new project ${name}'s unit test and validate did not both pass:\n${output}")
  endif()
endforeach()

# NewOverlay's overlay keeps its box 20 units from the canvas's bottom-right
# corner, whatever the canvas, measured by the host that draws it.
if(TOOLCHAIN)
  set(new_module ${WORK}/NewOverlay/build/windows/NewOverlay.dll)
else()
  set(new_module ${WORK}/NewOverlay/build/linux/NewOverlay.so)
endif()
foreach(canvas "1280;720" "1920;1080")
  list(GET canvas 0 width)
  list(GET canvas 1 height)
  file(WRITE ${WORK}/canvas-${width}.scene.json "{\"canvas\": [${width}, ${height}]}")
  run("drawing the new project's overlay on a ${width}x${height} canvas" IN ${WORK}
      ${emulator} ${host} run --plugin ${new_module} --scene canvas-${width}.scene.json --calls)
  math(EXPR right "${width} - 20")
  math(EXPR bottom "${height} - 20")
  if(NOT output MATCHES "\n\\[\"DrawRect\",\\[[0-9]+,[0-9]+\\],\\[${right},${bottom}\\]\\]\n"
     OR NOT output MATCHES "\"CanvasWrapper::MeasureString\"")
    message(FATAL_ERROR "the new project's box is not at ${right},${bottom} on a ${width}x${height} "
                        "canvas, or was not measured:\n${output}")
  endif()
endforeach()

# --- No config in the build folder that cannot work from there ---------------------
file(GLOB_RECURSE configs ${BUILD}/pluginsdkConfig.cmake ${BUILD}/pluginsdk-config.cmake)
foreach(config IN LISTS configs)
  cmake_path(GET config PARENT_PATH folder)
  if(NOT EXISTS ${folder}/pluginsdk-targets.cmake)
    message(FATAL_ERROR "${config} cannot work where it is: no pluginsdk-targets.cmake beside it")
  endif()
endforeach()

# --- The Debian package ------------------------------------------------------------
file(GLOB deb ${WORK}/packages/*.deb)
if(TOOLCHAIN)
  return()
elseif(NOT deb)
  message(FATAL_ERROR "cpack made no Debian package")
endif()
tool(DPKG_DEB dpkg-deb)
run("reading ${deb}" ${DPKG_DEB} --field ${deb} Depends)
foreach(package libc6 libstdc\\+\\+6 libcairo2 libpango-1.0-0 fonts-dejavu-core fonts-wqy-microhei)
  if(NOT output MATCHES "(^|, )${package}( |,|$)")
    message(FATAL_ERROR "${deb} does not depend on ${package}: ${output}")
  endif()
endforeach()
run("listing ${deb}" ${DPKG_DEB} --contents ${deb})
# Libraries where Debian puts them, the SDK's shared one private to the kit.
foreach(file usr/bin/quillmark-host usr/lib/cmake/pluginsdk/pluginsdkConfig.cmake
             usr/lib/x86_64-linux-gnu/quillmark-kit/libpluginsdk.so.1
             usr/share/doc/quillmark-kit/copyright usr/share/doc/quillmark-kit/changelog.gz)
  if(NOT output MATCHES " \\./${file}( -> [^\n]*)?\n")
    message(FATAL_ERROR "${deb} does not hold /${file}:\n${output}")
  endif()
endforeach()
set(root ${WORK}/deb-root)
run("unpacking ${deb}" ${DPKG_DEB} --extract ${deb} ${root})
kit_files_hold(${root}/usr)
# No error by Debian's rules; the warnings left are explained in docs/kit.md.
find_program(LINTIAN_PROGRAM lintian)
if(LINTIAN_PROGRAM)
  execute_process(COMMAND ${LINTIAN_PROGRAM} --allow-root ${deb} OUTPUT_VARIABLE said
    ERROR_VARIABLE said)
  message(STATUS "lintian:\n${said}")
  if(said MATCHES "(^|\n)E: ")
    message(FATAL_ERROR "lintian finds errors in ${deb}:\n${said}")
  endif()
else()
  message(STATUS "lintian is not installed: the Debian package is not checked by it")
endif()
example_validates(${root}/usr ${root}/usr/bin/quillmark-host ${WORK}/deb-example)
