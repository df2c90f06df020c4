# Cross-builds for 64-bit Windows with Debian's MinGW-w64 compilers, the
# posix-thread ones (their C++ library has std::thread and std::mutex).
# The libraries built for Windows (SDL3, GoogleTest, libpng) are found in
# VK_WINDOWS_PREFIX, where scripts/windows/install-deps.sh puts them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(VK_WINDOWS_PREFIX /usr/local/x86_64-w64-mingw32 CACHE PATH "Where the libraries built for Windows are")
# The checks CMake compiles read this file again in a project of their own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VK_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${VK_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# zlib for MinGW comes as a static library and an import library: the
# static one, so that nothing built here needs a zlib DLL beside it.
set(ZLIB_USE_STATIC_LIBS ON)

# Every program carries the C and C++ runtimes and the thread library in
# itself: the programs run from a folder with no DLL beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
