# Installing the library as a package: its public headers, the static libraries of the library,
# its Win32 layer and the software Direct3D 9 runtime it runs on, the shared library libut.so
# that holds all of them, a CMake package (ut::ut static, ut::ut_shared shared) and pkg-config
# files (ut.pc static, ut-shared.pc shared).
#
# Static is the default: a program linked with it runs wherever it is copied, with no library
# path to set, and nothing the library holds process-wide can exist twice.
#
# The headers land in <prefix>/include/ut with the Direct3D 9 and Win32 declarations they use
# beneath it, so that the generic folder names d3d9/ and win32/ never reach <prefix>/include.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(UT_PACKAGE_VERSION 0.1.0)
set(UT_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/ut)
set(UT_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/ut)

include(shared_library)

# The library's layers are installed under names of their own (libut_d3d9.a, not libd3d9.a).
set_target_properties(win32 PROPERTIES OUTPUT_NAME ut_win32)
set_target_properties(d3d9 PROPERTIES OUTPUT_NAME ut_d3d9)
set_target_properties(d3d9runtime PROPERTIES OUTPUT_NAME ut_d3d9runtime)
foreach(_ut_target ut ut_shared d3d9 win32)
  target_include_directories(${_ut_target} INTERFACE $<INSTALL_INTERFACE:${UT_INSTALL_INCLUDEDIR}>)
endforeach()

install(TARGETS ut d3d9runtime d3d9 win32 ut_shared EXPORT utTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT utTargets NAMESPACE ut:: DESTINATION ${UT_INSTALL_CMAKEDIR})

file(GLOB _ut_public_headers ${CMAKE_SOURCE_DIR}/ut/include/*.h)
file(GLOB _ut_d3d9_headers ${CMAKE_SOURCE_DIR}/d3d9/*.h)
install(FILES ${_ut_public_headers} DESTINATION ${UT_INSTALL_INCLUDEDIR})
install(FILES ${_ut_d3d9_headers} DESTINATION ${UT_INSTALL_INCLUDEDIR}/d3d9)
install(FILES ${CMAKE_SOURCE_DIR}/win32/win32_types.h DESTINATION ${UT_INSTALL_INCLUDEDIR}/win32)

configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/package/utConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/package/utConfig.cmake
                              INSTALL_DESTINATION ${UT_INSTALL_CMAKEDIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/utConfigVersion.cmake
                                 VERSION ${UT_PACKAGE_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/utConfig.cmake
              ${CMAKE_BINARY_DIR}/package/utConfigVersion.cmake
        DESTINATION ${UT_INSTALL_CMAKEDIR})

# The prefix is found from the .pc file's own place, so an install under any --prefix works.
file(RELATIVE_PATH UT_PC_PREFIX_FROM_PCFILEDIR /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" UT_PC_PREFIX_FROM_PCFILEDIR "${UT_PC_PREFIX_FROM_PCFILEDIR}")
foreach(_ut_pc ut ut-shared)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/package/${_ut_pc}.pc.in
                 ${CMAKE_BINARY_DIR}/package/${_ut_pc}.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/package/${_ut_pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()
