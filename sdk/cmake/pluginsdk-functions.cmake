# How a plugin module is made. This repository's build includes this file
# from sdk/; a plugin author's project gets it from the installed kit through
# find_package(pluginsdk), or from add_subdirectory of sdk/.
#
# pluginsdk_add_plugin(NAME [OUTPUT_DIRECTORY DIR] [OBJECTS OBJLIB] SOURCES...)
#   The plugin module NAME (NAME.so, NAME.dll) made from SOURCES, with the
#   plugin base class compiled in. With OBJECTS, the module is made of the
#   objects of OBJLIB, an object library set up by pluginsdk_plugin_code
#   (which therefore already holds the base class), plus SOURCES. The module
#   links only if one of its sources has PLUGINSDK_DEFINE_PLUGIN
#   (plugin/entry_check.cpp), and carries no RUNPATH: the program that loads
#   it has the SDK library loaded already.
# pluginsdk_plugin_code(TARGET)
#   Compiles TARGET as plugin code: the base class among its sources, the
#   SDK's headers and library, and the settings a module's code needs, among
#   them that no path of the machine it is built on is recorded in it: its
#   sources are named relative to the project (PROJECT_SOURCE_DIR), the build
#   folder as ".", and the SDK's files as pluginsdk/... .
# pluginsdk_static_runtime(TARGET)
#   With mingw-w64, links the compiler's runtime into TARGET, so that a
#   program or module imports only system DLLs and pluginsdk.dll.
#
# Set PLUGINSDK_SANITIZED when the build is sanitized: the sanitizer's runtime
# then comes from the program that loads the module, so a module may leave
# its symbols unresolved.
include_guard(GLOBAL)

function(pluginsdk_static_runtime target)
  if(MINGW)
    target_link_options(${target} PRIVATE -static)
  endif()
endfunction()

# The base class's source, the export map and the entry-point check lie in
# plugin/ beside this file's folder, both in sdk/ and in the kit
# (share/pluginsdk/).
function(_pluginsdk_plugin_files out)
  get_filename_component(dir ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../plugin ABSOLUTE)
  set(${out} ${dir} PARENT_SCOPE)
endfunction()

# The file names a compiler records (__FILE__, debug information) for
# TARGET's sources, relative to the project rather than where it lies.
function(_pluginsdk_relative_file_names target)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    return()
  endif()
  _pluginsdk_plugin_files(plugin_files)
  # The compiler tries the last map first.
  set(maps "${CMAKE_BINARY_DIR}=." "${PROJECT_SOURCE_DIR}/=")
  # Also as a compiler launcher may pass them (ccache's base_dir): relative
  # to the build folder.
  file(RELATIVE_PATH from_build ${CMAKE_BINARY_DIR} ${PROJECT_SOURCE_DIR})
  string(REGEX REPLACE "/+$" "" from_build "${from_build}")
  if(from_build)
    list(APPEND maps "${from_build}/=")
  endif()
  get_target_property(include_dirs pluginsdk::pluginsdk INTERFACE_INCLUDE_DIRECTORIES)
  foreach(dir IN LISTS include_dirs)
    if(NOT dir MATCHES "\\$<")
      list(APPEND maps "${dir}/pluginsdk/=pluginsdk/")
    endif()
  endforeach()
  list(APPEND maps "${plugin_files}/=pluginsdk/plugin/")
  list(TRANSFORM maps PREPEND "-ffile-prefix-map=")
  target_compile_options(${target} PRIVATE ${maps})
endfunction()

function(pluginsdk_plugin_code target)
  _pluginsdk_plugin_files(plugin_files)
  target_sources(${target} PRIVATE ${plugin_files}/BakkesModPlugin.cpp)
  # PUBLIC, so that tests linking an object library of plugin code see the
  # plugin's declarations as the module does.
  target_link_libraries(${target} PUBLIC pluginsdk::pluginsdk)
  target_compile_definitions(${target} PUBLIC PLUGINSDK_BUILDING_PLUGIN)
  # Only what carries PLUGIN_EXPORT leaves the module.
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    POSITION_INDEPENDENT_CODE ON)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT WIN32)
    # A STB_GNU_UNIQUE symbol makes glibc keep the module loaded after
    # dlclose, so its statics would neither be destroyed nor made anew.
    target_compile_options(${target} PRIVATE -fno-gnu-unique)
  endif()
  _pluginsdk_relative_file_names(${target})
endfunction()

function(pluginsdk_add_plugin name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "OUTPUT_DIRECTORY;OBJECTS" "SOURCES")
  set(sources ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  _pluginsdk_plugin_files(plugin_files)
  list(APPEND sources ${plugin_files}/entry_check.cpp)
  if(ARG_OBJECTS)
    add_library(${name} MODULE $<TARGET_OBJECTS:${ARG_OBJECTS}> ${sources})
    target_link_libraries(${name} PRIVATE pluginsdk::pluginsdk)
    _pluginsdk_relative_file_names(${name})
  else()
    add_library(${name} MODULE ${sources})
    pluginsdk_plugin_code(${name})
  endif()
  # Named as the host's loader expects: NAME.dll, NAME.so; no RUNPATH to
  # where the SDK library lay when it was built.
  set_target_properties(${name} PROPERTIES PREFIX "" SKIP_BUILD_RPATH ON)
  if(ARG_OUTPUT_DIRECTORY)
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY})
  endif()
  pluginsdk_static_runtime(${name})
  if(NOT WIN32)
    set(map ${plugin_files}/exports.map)
    target_link_options(${name} PRIVATE -Wl,--version-script=${map})
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${map})
    # Every symbol must resolve against what the module links.
    if(NOT PLUGINSDK_SANITIZED)
      target_link_options(${name} PRIVATE -Wl,-z,defs)
    endif()
  endif()
endfunction()
