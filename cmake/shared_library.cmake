# The library as one shared object, libut.so: the library with its Win32 layer and the software
# Direct3D 9 runtime, whole, so that a program links one file. The static libraries stay what
# the build itself links; their objects are compiled position-independent to serve both.
#
# The runtime joins the process's module list as "d3d9.dll" from a static initialiser in an
# object nothing else refers to: the shared object is made of every object of the layers (not
# of their archives, from which the linker would drop it), so it runs when libut.so is loaded.
# Nothing in the library relies on a program replacing one of its functions, so the compiler
# may still inline and call them directly (as it does in a program's own code).
foreach(_ut_layer ut d3d9runtime d3d9 win32)
  set_target_properties(${_ut_layer} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_compile_options(${_ut_layer} PRIVATE -fno-semantic-interposition)
endforeach()

add_library(ut_shared SHARED $<TARGET_OBJECTS:ut> $<TARGET_OBJECTS:d3d9runtime>
                             $<TARGET_OBJECTS:d3d9> $<TARGET_OBJECTS:win32>)
set_target_properties(ut_shared PROPERTIES
  OUTPUT_NAME ut
  EXPORT_NAME ut_shared
  LINKER_LANGUAGE CXX
  VERSION ${UT_PACKAGE_VERSION}
  SOVERSION 0)
target_link_libraries(ut_shared PRIVATE PkgConfig::SDL2 JPEG::JPEG PNG::PNG ZLIB::ZLIB)
# Every symbol the layers need must be found when the shared object is made, not by its users
# (in sanitizer builds the program brings the sanitizer's runtime, so not there).
if(NOT UT_SANITIZE AND NOT UT_THREAD_SANITIZE AND NOT UT_FUZZ)
  target_link_options(ut_shared PRIVATE "LINKER:--no-undefined")
endif()
target_include_directories(ut_shared INTERFACE
  $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}> $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}/ut/include>)
