# Install rules: the zor2 program, the engine library with its public headers, the CMake package
# (zor2::engine) and a pkg-config file.
include(CMakePackageConfigHelpers)

set(ZOR2_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/zor2)

install(TARGETS zor2 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS zor2engine EXPORT zor2Targets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY include/zor2 DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

install(EXPORT zor2Targets NAMESPACE zor2:: DESTINATION ${ZOR2_CMAKE_DIR})
configure_package_config_file(cmake/zor2Config.cmake.in ${PROJECT_BINARY_DIR}/zor2Config.cmake
  INSTALL_DESTINATION ${ZOR2_CMAKE_DIR})
# Before 1.0 a minor version may change the embedding interface, so only the same minor matches.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/zor2ConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/zor2Config.cmake ${PROJECT_BINARY_DIR}/zor2ConfigVersion.cmake
  DESTINATION ${ZOR2_CMAKE_DIR})

# The .pc file finds its prefix from its own place, so an installed tree may be moved.
set(ZOR2_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH ZOR2_PKGCONFIG_TO_PREFIX /prefix/${ZOR2_PKGCONFIG_DIR} /prefix)
string(REGEX REPLACE "/$" "" ZOR2_PKGCONFIG_TO_PREFIX ${ZOR2_PKGCONFIG_TO_PREFIX})
configure_file(cmake/zor2.pc.in ${PROJECT_BINARY_DIR}/zor2.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/zor2.pc DESTINATION ${ZOR2_PKGCONFIG_DIR})
