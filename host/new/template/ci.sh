#!/bin/sh
# TemplatePlugin's CI: builds the plugin, runs its unit test and validates the
# module, for Linux and, when a Windows kit is named, for Windows under Wine.
# Copy it into your CI as it is; it needs CMake 3.25, a C++20 compiler (for
# the unit test; the plugin's code needs C++17), and
#   PLUGINSDK_KIT          the Linux kit's folder (unset: installed system-wide)
#   PLUGINSDK_WINDOWS_KIT  the Windows kit's folder (unset: no Windows build),
#                          with mingw-w64 and Wine installed.
# A failing validate check leaves its scene in build/PRESET/validate-failures/:
# keep that folder as the job's artifact.
set -eu
cd "$(dirname "$0")"
cmake --workflow --preset linux
if [ -n "${PLUGINSDK_WINDOWS_KIT:-}" ]; then
  cmake --workflow --preset windows
fi
