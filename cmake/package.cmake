# The Debian package: one package, pict, with the command, the module, the
# header and the host developer's files. Its dependencies are computed from
# the binaries (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pict)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "pictfilter")
set(CPACK_PACKAGE_CONTACT "pictfilter maintainers <pictfilter@localhost>" CACHE STRING
    "Maintainer of the Debian package")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert PICT (QuickDraw) pictures; PICT filter module")
set(CPACK_PACKAGE_DESCRIPTION
    "pict reads, writes and converts PICT pictures (PNG, PPM, PGM). The package also holds the\n PICT filter module libpictfilter, its header and pkg-config and CMake files for hosts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
