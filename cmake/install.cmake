# What `cmake --install` puts in place: pict, the module with its SONAME,
# the public header, pkg-config and CMake packages for host developers, the
# man page, the bash completion and the documents.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS pictfilter EXPORT pictfilterTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/pictfilter/pictfilter.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/pictfilter)
if(TARGET pict)
  install(TARGETS pict RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# CMake: find_package(pictfilter) gives pictfilter::pictfilter.
set(PICT_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/pictfilter)
install(EXPORT pictfilterTargets NAMESPACE pictfilter:: DESTINATION ${PICT_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/pictfilterConfig.cmake.in
  ${CMAKE_BINARY_DIR}/pictfilterConfig.cmake INSTALL_DESTINATION ${PICT_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/pictfilterConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/pictfilterConfig.cmake
  ${CMAKE_BINARY_DIR}/pictfilterConfigVersion.cmake DESTINATION ${PICT_CMAKE_DIR})

# pkg-config, relocatable: the prefix is found from the .pc file's place.
set(PICT_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH PICT_PKGCONFIG_TO_PREFIX /prefix/${PICT_PKGCONFIG_DIR} /prefix)
configure_file(${PROJECT_SOURCE_DIR}/cmake/pictfilter.pc.in ${CMAKE_BINARY_DIR}/pictfilter.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/pictfilter.pc DESTINATION ${PICT_PKGCONFIG_DIR})

install(FILES ${PROJECT_SOURCE_DIR}/doc/pict.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/host/pict/pict.bash-completion
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME pict)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md
  ${PROJECT_SOURCE_DIR}/doc/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
