# Cross build for 64-bit Windows with Debian's mingw-w64 (posix threads).
# The Windows kit installs this file as share/pluginsdk/cmake/, so that a
# plugin is built with the toolchain the kit was.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Packages also outside the root, so that CMAKE_PREFIX_PATH finds a kit.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Windows programs run under Wine (so `ctest` runs a project's tests there)
# through wine-run beside this file, with a prefix of the build's own. This
# repository's tests start and stop its Wine server around their run. The
# kit's copy lies in share/pluginsdk/cmake/, and programs built with it find
# the kit's DLLs in its bin/ through WINEPATH.
set(QUILLMARK_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run ${QUILLMARK_WINE_PREFIX})
get_filename_component(kit_bin ${CMAKE_CURRENT_LIST_DIR}/../../../bin ABSOLUTE)
if(EXISTS ${kit_bin}/pluginsdk.dll)
  string(REPLACE "/" "\\" kit_bin "Z:${kit_bin}")
  list(PREPEND CMAKE_CROSSCOMPILING_EMULATOR env "WINEPATH=${kit_bin}")
endif()
