# The kit as packages: `cmake --workflow --preset kit` (or the `package`
# target of any build) packs what `cmake --install` installs. The Linux
# build makes a Debian package, installed under /usr, and a .tar.gz; the
# Windows build a .zip. Programs and libraries are stripped in each (archives
# by packaging/).
#
# What a package holds is what the targets' and files' install() rules say,
# in sdk/, Quillmark/ and host/; a new part of the kit joins every package
# by an install() rule of its own.

set(CPACK_PACKAGE_NAME quillmark-kit)
set(CPACK_PACKAGE_VENDOR "Quillmark")
set(CPACK_PACKAGE_CONTACT "Quillmark developers <quillmark@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Quillmark's plugin SDK layer, quillmark-host and the CMake package pluginsdk")
set(CPACK_PACKAGE_DESCRIPTION
    "The kit a plugin author builds, tests and validates a game-overlay plugin
module with: the SDK layer plugins compile against and its shared library
over a simulated game world; quillmark-host, which loads a module as the
game-mod host does, draws replay scenes as a trace and a picture, and
validates and profiles it; the CMake package pluginsdk (pluginsdk_add_plugin)
and the unit-test library pluginsdk::testing. The authors' guide is in
/usr/share/doc/quillmark-kit/.")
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
  # fonts (host/render/text_layout.h), which Pango finds by name; libdw's
  # development files, which a plugin's unit test links with the test
  # library; and what builds a plugin.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The SDK's library is the kit's own, in its private folder (dpkg-shlibdeps
  # runs in the package's root; the Debian package installs under /usr).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ./usr/${QUILLMARK_KIT_LIBRARY_DIR})
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-dejavu-core, fonts-wqy-microhei, fonts-lohit-deva, fonts-tlwg-loma-ttf, libdw-dev, pkg-config")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cmake (>= 3.25), g++ (>= 12)")
endif()

include(CPack)
