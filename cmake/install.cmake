# What `cmake --install` puts in place: pict, the module with its SONAME,
# the public header, pkg-config and CMake packages for host developers, the
# man page, the bash completion and the documents.
#
# Install components are the Debian packages (cmake/package.cmake): pict
# (the command), libpictfilter1 (the module), libpictfilter-dev (what host
# developers build with), and with the toolkit plugins libpictkernel1 (the
# kernel library they give the module) and one package per plugin:
# gdk_pixbuf, qt and python (installed where each plugin is declared,
# host/<toolkit>/). Files only the packages hold (compressed man
# page, per-package copyright and changelog) are left out of a plain
# install; files only a plain install holds are in the component "tree".
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS pictfilter EXPORT pictfilterTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library
          NAMELINK_COMPONENT development)
install(FILES ${PROJECT_SOURCE_DIR}/include/pictfilter/pictfilter.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/pictfilter COMPONENT development)
if(TARGET pict)
  install(TARGETS pict RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
endif()
# Only the toolkit plugins link the kernel library: no development link.
if(TARGET pictkernel)
  install(TARGETS pictkernel LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT kernel
    NAMELINK_SKIP)
endif()

# CMake: find_package(pictfilter) gives pictfilter::pictfilter.
set(PICT_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/pictfilter)
install(EXPORT pictfilterTargets NAMESPACE pictfilter:: DESTINATION ${PICT_CMAKE_DIR}
  COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/pictfilterConfig.cmake.in
  ${CMAKE_BINARY_DIR}/pictfilterConfig.cmake INSTALL_DESTINATION ${PICT_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/pictfilterConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/pictfilterConfig.cmake
  ${CMAKE_BINARY_DIR}/pictfilterConfigVersion.cmake DESTINATION ${PICT_CMAKE_DIR}
  COMPONENT development)

# pkg-config: prefix= the prefix installed to (written when installing, so
# that `cmake --install --prefix` and the packages' /usr both hold), the
# directories under ${prefix}.
set(PICT_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
install(CODE "
  set(PICT_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  set(CMAKE_INSTALL_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
  set(CMAKE_INSTALL_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
  set(PROJECT_VERSION \"${PROJECT_VERSION}\")
  configure_file(\"${PROJECT_SOURCE_DIR}/cmake/pictfilter.pc.in\"
    \"${CMAKE_BINARY_DIR}/pkgconfig/pictfilter.pc\" @ONLY)" COMPONENT development)
install(FILES ${CMAKE_BINARY_DIR}/pkgconfig/pictfilter.pc DESTINATION ${PICT_PKGCONFIG_DIR}
  COMPONENT development)

# The example host and how to build it: in the -dev package's documents, and
# in a plain install's.
set(PICT_EXAMPLE_FILES ${PROJECT_SOURCE_DIR}/examples/print_picture.c
  ${PROJECT_SOURCE_DIR}/examples/CMakeLists.txt)
install(FILES ${PICT_EXAMPLE_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/libpictfilter-dev/examples
  COMPONENT development EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/doc/README.host-developers
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/libpictfilter-dev RENAME README
  COMPONENT development EXCLUDE_FROM_ALL)
install(FILES ${PICT_EXAMPLE_FILES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples COMPONENT tree)
install(FILES ${PROJECT_SOURCE_DIR}/doc/README.host-developers DESTINATION ${CMAKE_INSTALL_DOCDIR}
  COMPONENT tree)

install(FILES ${PROJECT_SOURCE_DIR}/host/pict/pict.bash-completion
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME pict
  COMPONENT runtime)

# The man page carries the project's version.
configure_file(${PROJECT_SOURCE_DIR}/doc/pict.1.in ${CMAKE_BINARY_DIR}/package-files/pict.1 @ONLY)

# A plain install: the man page as it is, the documents in one place.
install(FILES ${CMAKE_BINARY_DIR}/package-files/pict.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
  COMPONENT tree)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md
  ${PROJECT_SOURCE_DIR}/doc/copyright ${PROJECT_SOURCE_DIR}/LICENSE
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT tree)

# The packages: the man page and each package's changelog compressed, as
# Debian has them, made at build time.
find_program(PICT_GZIP gzip REQUIRED)
set(PICT_PACKAGE_FILES ${CMAKE_BINARY_DIR}/package-files)
configure_file(${PROJECT_SOURCE_DIR}/doc/changelog.Debian.in ${PICT_PACKAGE_FILES}/changelog @ONLY)
add_custom_command(
  OUTPUT ${PICT_PACKAGE_FILES}/pict.1.gz ${PICT_PACKAGE_FILES}/changelog.gz
  COMMAND ${PICT_GZIP} -9n -c ${PICT_PACKAGE_FILES}/pict.1 > ${PICT_PACKAGE_FILES}/pict.1.gz
  COMMAND ${PICT_GZIP} -9n -c ${PICT_PACKAGE_FILES}/changelog > ${PICT_PACKAGE_FILES}/changelog.gz
  DEPENDS ${PICT_PACKAGE_FILES}/pict.1 ${PICT_PACKAGE_FILES}/changelog
  COMMENT "Compressed man page and changelog for the packages")
add_custom_target(package_files ALL DEPENDS ${PICT_PACKAGE_FILES}/pict.1.gz
  ${PICT_PACKAGE_FILES}/changelog.gz)
install(FILES ${PICT_PACKAGE_FILES}/pict.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
  COMPONENT runtime EXCLUDE_FROM_ALL)
set(PICT_PACKAGES runtime:pict library:libpictfilter1 development:libpictfilter-dev)
if(PICT_TOOLKIT_PLUGINS)
  list(APPEND PICT_PACKAGES kernel:libpictkernel1 gdk_pixbuf:gdk-pixbuf-loader-pict
    qt:qt6-image-formats-plugin-pict python:python3-pictfilter)
endif()
foreach(package IN LISTS PICT_PACKAGES)
  string(REPLACE ":" ";" parts ${package})
  list(GET parts 0 component)
  list(GET parts 1 name)
  install(FILES ${PROJECT_SOURCE_DIR}/doc/copyright ${PICT_PACKAGE_FILES}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${name} COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()
set(PICT_OVERRIDDEN development:libpictfilter-dev library:libpictfilter1)
if(PICT_TOOLKIT_PLUGINS)
  list(APPEND PICT_OVERRIDDEN kernel:libpictkernel1)
endif()
foreach(package IN LISTS PICT_OVERRIDDEN)
  string(REPLACE ":" ";" parts ${package})
  list(GET parts 0 component)
  list(GET parts 1 name)
  install(FILES ${PROJECT_SOURCE_DIR}/doc/debian/${name}.lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${name}
    COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()

# ---- The QuickTime video codec adapter's package: its own copyright (GPL-2+)
if(TARGET pictavcodec)
  install(FILES ${PROJECT_SOURCE_DIR}/doc/debian/pictfilter-quicktime-codecs/copyright
    ${PICT_PACKAGE_FILES}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pictfilter-quicktime-codecs
    COMPONENT quicktime_codecs EXCLUDE_FROM_ALL)
endif()
# ---- end of the QuickTime video codec adapter's package -------------------
