# The .deb package (cpack -G DEB; scripts/package.sh builds it). Included from
# data/CMakeLists.txt, where the package's name and maintainer are set.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${VORNEL_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${VORNEL_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VORNEL_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends from the shared libraries the programs actually link (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "calibration tool for Vornel pointer-position transmitters")
# The extended description; CPack puts the summary above it and indents it
# (an empty line becomes the paragraph mark). Lines of at most 80 characters.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Desktop calibration tool for the Vornel rotary pointer-position
transmitter, reached over a serial port: watch the unit live, read, edit and
write its parameters, reset it, shift its zero, keep parameter sets as
calibration files, print calibration reports and trim its current loop.

The package holds the calibration window vornel-cal, started from the desktop
menu as Vornel Calibration; the command-line program vornel-cli for production
lines; and vornel-sim, a simulated unit on a pseudo-terminal for trying both
without hardware.")
include(CPack)
