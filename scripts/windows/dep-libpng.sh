# libpng, static, from Debian's libpng1.6 source package, over MinGW's zlib
# from Debian (libz-mingw-w64-dev): the reference pictures of the tests are
# PNG files. No game program links it.
dep_libpng_version() { echo 1.6; }

dep_libpng_fetch() {
  windows_source_open
  debian_source_fetch libpng1.6
}

dep_libpng_build() {
  local work="$1" src
  dep_libpng_fetch
  src=$(debian_source_unpack libpng1.6)
  windows_cmake_build "$src" "$work/build" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
    -DPNG_TESTS=OFF -DPNG_TOOLS=OFF -DPNG_EXECUTABLES=OFF -DZLIB_USE_STATIC_LIBS=ON
}
