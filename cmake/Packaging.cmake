# The kit as packages: `cmake --build build/PRESET --target package` (or
# cpack in the build folder) packs what `cmake --install` installs. The
# Linux build makes a Debian package, installed under /usr, and a .tar.gz;
# the Windows build a .zip. Programs and libraries are stripped in each.
#
# What a package holds is what the targets' and files' install() rules say,
# in sdk/, Quillmark/ and host/; a new part of the kit joins every package
# by an install() rule of its own.

set(CPACK_PACKAGE_NAME quillmark-kit)
set(CPACK_PACKAGE_VENDOR "Quillmark")
set(CPACK_PACKAGE_CONTACT "Quillmark developers <quillmark@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Quillmark's plugin SDK layer, quillmark-host and the CMake package pluginsdk")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB TGZ)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION devel)
  # The libraries the programs link, found by dpkg-shlibdeps; the picture's
  # fonts (host/render/text_layout.h), which Pango finds by name; and what
  # builds a plugin.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-dejavu-core, fonts-wqy-microhei, fonts-lohit-deva, fonts-tlwg-loma-ttf")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cmake (>= 3.25), g++ (>= 12)")
endif()

include(CPack)
