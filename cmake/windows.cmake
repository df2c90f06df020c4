# The Windows build (cmake/toolchain-mingw-w64.cmake). Built on Linux, its
# test programs run under Wine: scripts/windows/wine-run.sh runs each in a
# Wine prefix of this build folder's own, made on first use, so no test
# touches ~/.wine.
# MinGW's math.h names M_PI and the other constants only when asked to,
# where glibc's names them for every GNU C++ program.
add_compile_definitions(_USE_MATH_DEFINES)

if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(VK_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/windows/wine-run.sh ${VK_WINE_PREFIX})
endif()
