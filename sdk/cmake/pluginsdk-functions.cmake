# How a plugin module is made. This repository's build includes this file
# from sdk/; a plugin author's project gets it from the installed kit through
# find_package(pluginsdk), or from add_subdirectory of sdk/.
#
# pluginsdk_add_plugin(NAME [OUTPUT_DIRECTORY DIR] [OBJECTS OBJLIB] SOURCES...)
#   The plugin module NAME (NAME.so, NAME.dll) made from SOURCES, with the
#   plugin base class compiled in. With OBJECTS, the module is made of the
#   objects of OBJLIB, an object library set up by pluginsdk_plugin_code
#   (which therefore already holds the base class), plus SOURCES.
# pluginsdk_plugin_code(TARGET)
#   Compiles TARGET as plugin code: the base class among its sources, the
#   SDK's headers and library, and the settings a module's code needs.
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

# The base class's source and the export map lie in plugin/ beside this
# file's folder, both in sdk/ and in the kit (share/pluginsdk/).
function(pluginsdk_plugin_code target)
  target_sources(${target} PRIVATE
    ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../plugin/BakkesModPlugin.cpp)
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
endfunction()

function(pluginsdk_add_plugin name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "OUTPUT_DIRECTORY;OBJECTS" "SOURCES")
  set(sources ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  if(ARG_OBJECTS)
    add_library(${name} MODULE $<TARGET_OBJECTS:${ARG_OBJECTS}> ${sources})
    target_link_libraries(${name} PRIVATE pluginsdk::pluginsdk)
  else()
    add_library(${name} MODULE ${sources})
    pluginsdk_plugin_code(${name})
  endif()
  # Named as the host's loader expects: NAME.dll, NAME.so.
  set_target_properties(${name} PROPERTIES PREFIX "")
  if(ARG_OUTPUT_DIRECTORY)
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY})
  endif()
  pluginsdk_static_runtime(${name})
  if(NOT WIN32)
    set(map ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../plugin/exports.map)
    target_link_options(${name} PRIVATE -Wl,--version-script=${map})
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${map})
    # Every symbol must resolve against what the module links.
    if(NOT PLUGINSDK_SANITIZED)
      target_link_options(${name} PRIVATE -Wl,-z,defs)
    endif()
  endif()
endfunction()
