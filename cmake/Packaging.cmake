# The Debian package, made by CPack from this build's installation: `cmake --build build
# --target package` (or `cpack` in the build folder) writes velmora-remote_VERSION_ARCH.deb.
# CPack packs the programs this build has already compiled; a debian/ folder would have the
# Debian tools configure and compile everything once more.
set(VELMORA_PACKAGE_MAINTAINER
    "Velmora Remote maintainers <maintainers@users.noreply.c-seed-1a419776.example>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora-remote)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${VELMORA_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "drive a Velmora television recorder with any infrared remote control")
# The long description; CPack puts the summary before it and indents it as the control file
# wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"An infrared receiver on a serial port hears the remote control; Velmora Remote
learns the signal of each button and binds it to a command: a request to the
recorder's web interface (select a tuner, tune a channel, press a button), a
message to the viewer's support window (volume, mute, audio and screen mode),
a program to start or a key to press.

The package holds the desktop program (Qt), the command-line program
velmora-remote-cli with a user service for reception without a window, and
simulators of the recorder, the receiver and the viewer, which
`velmora-remote --demo` runs so that the program can be tried without either.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VELMORA_HOMEPAGE})
# Installed as into /usr (through DESTDIR): the user service names the program by the path it
# has on the machine.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The libraries the programs link, found by dpkg-shlibdeps. The Japanese texts need a font
# with their glyphs; the Wayland platform of Qt serves a Wayland session without XWayland.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk | fonts-ipafont-gothic | fonts-vlgothic")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-wayland")
# A package carries no debugging information; the build folder keeps it.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)
