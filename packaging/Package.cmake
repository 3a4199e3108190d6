# The Debian package, built by `make package`. Its dependencies are the
# runtime packages of the libraries the programs link, found by
# dpkg-shlibdeps, and the Qt platform plugins, which nothing links.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quenbarrow)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quenbarrow developers <maintainers@users.noreply.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "black-and-white pictures made from the digits of pi")
set(CPACK_PACKAGE_DESCRIPTION "Quenbarrow fills its window with pixel pictures made from the first 4,000,000 decimal digits of pi, three pixels per digit, inverting each picture after a delay and painting the next.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
include(CPack)
