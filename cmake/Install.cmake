# The install layout, the same on both builds (the pkg-config file only on Linux):
#   bin/norbe[.exe]                      the updater, to ship in the main program's update directory
#   include/norbe/handover.h             the main program's side of the hand-over, a C interface
#   lib/libnorbe_handover.a              its static library
#   lib/cmake/norbe/                     find_package(norbe CONFIG) gives norbe::handover
#   lib/pkgconfig/norbe.pc               pkg-config --cflags --libs norbe
#   share/doc/norbe/                     the integration guide and the Linux named-mutex protocol
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(NORBE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/norbe)

install(TARGETS norbe RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS norbe_handover EXPORT norbeTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${CMAKE_SOURCE_DIR}/peer/include/norbe/handover.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/norbe)
install(EXPORT norbeTargets NAMESPACE norbe:: DESTINATION ${NORBE_PACKAGE_DIR})

configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/norbeConfig.cmake.in
  ${CMAKE_BINARY_DIR}/package/norbeConfig.cmake INSTALL_DESTINATION ${NORBE_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/norbeConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/norbeConfig.cmake
        ${CMAKE_BINARY_DIR}/package/norbeConfigVersion.cmake DESTINATION ${NORBE_PACKAGE_DIR})

if(NOT WIN32)
  # The paths in it are relative to where it lies, so the installed tree can be moved.
  file(RELATIVE_PATH NORBE_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
  string(REGEX REPLACE "/$" "" NORBE_PC_TO_PREFIX ${NORBE_PC_TO_PREFIX})
  configure_file(${CMAKE_SOURCE_DIR}/cmake/norbe.pc.in ${CMAKE_BINARY_DIR}/package/norbe.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/package/norbe.pc
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()

install(FILES ${CMAKE_SOURCE_DIR}/docs/integration.md ${CMAKE_SOURCE_DIR}/docs/named-mutex.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# `cpack` in a build directory: one archive of that build's install tree.
set(CPACK_PACKAGE_NAME norbe)
set(CPACK_PACKAGE_VENDOR norbe)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "The Telmaro self-updater and its hand-over library")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
if(WIN32)
  set(CPACK_PACKAGE_FILE_NAME norbe-${PROJECT_VERSION}-win32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_PACKAGE_FILE_NAME norbe-${PROJECT_VERSION}-linux)
  set(CPACK_GENERATOR TGZ)
endif()
include(CPack)
