# The Debian packages, one per install component: pict (the command),
# libpictfilter1 (the module) and libpictfilter-dev (header, pkg-config and
# CMake files). Dependencies are computed from the binaries (dpkg-shlibdeps)
# and between the packages; the library's shlibs and its ldconfig trigger
# are declared.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pictfilter)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "pictfilter")
set(CPACK_PACKAGE_CONTACT "pictfilter maintainers <maintainers@pictfilter.org>" CACHE STRING
    "Maintainer of the Debian packages")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime library development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME pict)
set(CPACK_COMPONENT_RUNTIME_DEPENDS library)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "convert PICT (QuickDraw) pictures
pict reads, writes and converts PICT pictures: to and from PNG, PPM and
PGM, one file or whole folders at once, through the PICT filter module.")

set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libpictfilter1)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/doc/debian/triggers ${PROJECT_SOURCE_DIR}/doc/debian/postinst
    ${PROJECT_SOURCE_DIR}/doc/debian/postrm)
set(CPACK_COMPONENT_LIBRARY_DESCRIPTION "PICT (QuickDraw picture) file-format filter module
The module a host imaging program loads to read and write PICT pictures:
fltInfo, fltLoad and fltSave, with the host's kernel services beneath.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libpictfilter-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS library)
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "PICT filter module: files for host developers
The public header pictfilter/pictfilter.h, and the pkg-config and CMake
packages (pictfilter::pictfilter) for hosts that link the module.")
include(CPack)
