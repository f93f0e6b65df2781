# The install layout, the same on both builds (the pkg-config file only on Linux):
#   libexec/norbe/norbe[.exe]            the updater, in a folder of its own on no PATH: run from
#                                        there it stands in no install and touches nothing; it
#                                        is copied into each main program's update directory
#   include/norbe/handover.h, version.h  the main program's side of the hand-over, a C interface
#   lib/libnorbe_handover.a              its static library (with BUILD_SHARED_LIBS: the shared
#                                        one, lib/libnorbe_handover.so.1, or bin/ and lib/ DLL)
#   lib/cmake/norbe/                     find_package(norbe CONFIG): norbe::handover, and the
#                                        updater as norbe::updater and NORBE_UPDATER
#   lib/pkgconfig/norbe.pc               pkg-config --cflags --libs norbe; --variable=updater
#   share/doc/norbe/                     the integration guide, the Linux named-mutex protocol,
#                                        the licence, and examples/telmaro/, a main program
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(NORBE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/norbe)
set(NORBE_UPDATER_DIR ${CMAKE_INSTALL_LIBEXECDIR}/norbe)
set(NORBE_UPDATER_FILE norbe${CMAKE_EXECUTABLE_SUFFIX})

set_target_properties(norbe PROPERTIES EXPORT_NAME updater)
install(TARGETS norbe EXPORT norbeTargets RUNTIME DESTINATION ${NORBE_UPDATER_DIR})
install(TARGETS norbe_handover EXPORT norbeTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/peer/include/norbe/handover.h
        ${NORBE_GENERATED_INCLUDE_DIR}/norbe/version.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/norbe)
install(EXPORT norbeTargets NAMESPACE norbe:: DESTINATION ${NORBE_PACKAGE_DIR})

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/norbeConfig.cmake.in
  ${PROJECT_BINARY_DIR}/package/norbeConfig.cmake INSTALL_DESTINATION ${NORBE_PACKAGE_DIR}
  PATH_VARS NORBE_UPDATER_DIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/norbeConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/norbeConfig.cmake
        ${PROJECT_BINARY_DIR}/package/norbeConfigVersion.cmake DESTINATION ${NORBE_PACKAGE_DIR})

if(NOT WIN32)
  # The paths in it are relative to where it lies, so the installed tree can be moved.
  file(RELATIVE_PATH NORBE_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
  string(REGEX REPLACE "/$" "" NORBE_PC_TO_PREFIX ${NORBE_PC_TO_PREFIX})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/norbe.pc.in ${PROJECT_BINARY_DIR}/package/norbe.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/package/norbe.pc
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/docs/integration.md ${PROJECT_SOURCE_DIR}/docs/named-mutex.md
        ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/peer/example/main.c ${PROJECT_SOURCE_DIR}/peer/example/CMakeLists.txt
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/telmaro)

# `cpack` in a build directory: one archive of that build's install tree (ZIP on Windows, TGZ on
# Linux); on Linux also `cpack -G DEB`, a Debian package that installs under /usr.
set(CPACK_PACKAGE_NAME norbe)
set(CPACK_PACKAGE_VENDOR "the norbe developers")
set(CPACK_PACKAGE_CONTACT "the norbe developers <norbe@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "The Telmaro self-updater and its hand-over library")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION})
# The updater's (and a shared library's) dependencies, as dpkg-shlibdeps finds them: libc6.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(WIN32)
  set(CPACK_PACKAGE_FILE_NAME norbe-${PROJECT_VERSION}-win32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_PACKAGE_FILE_NAME norbe-${PROJECT_VERSION}-linux)
  set(CPACK_GENERATOR TGZ)
endif()
include(CPack)
