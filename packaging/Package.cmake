# SPDX-License-Identifier: MIT
# The Debian package, built by `make package`. Its dependencies are the
# runtime packages of the libraries the programs link, found by
# dpkg-shlibdeps, and what nothing links but the window needs: the Qt
# platform plugins for X11 and Wayland, and the fonts the dialog is laid out
# for. The debug symbols go to a -dbgsym package of their own.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quenbarrow)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quenbarrow developers <maintainers@users.noreply.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "black-and-white pictures made from the digits of pi")
set(CPACK_PACKAGE_DESCRIPTION "\
Quenbarrow fills its window with pixel pictures made from the first
4,000,000 decimal digits of pi, three pixels per digit, black for a set bit
and white for a clear one. After a delay each picture is inverted and the
next one painted.

Releasing ESC opens a dialog for the delay, a random or a chosen starting
digit and the window's size; a double-click pauses the pictures. The
package also holds quenbarrow-digits, which computes the digit file.")
set(CPACK_PACKAGE_HOMEPAGE_URL ${PROJECT_HOMEPAGE_URL})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-wayland, fonts-liberation2")
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/RemoveComments.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/RebuildDbgsym.cmake)
include(CPack)
