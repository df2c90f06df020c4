# SDL3, static, from Debian's libsdl3 source package. Debian strips the
# prebuilt Direct3D shader headers from it, so the Direct3D renderers and
# the GPU API are left out: SDL draws through OpenGL or its software
# renderer, which is all the game programs use.
. "$here/../sdl3-source.sh"

dep_sdl3_version() { echo "$SDL3_MIN"; }

dep_sdl3_fetch() {
  windows_source_open
  sdl3_source_fetch
}

dep_sdl3_build() {
  local work="$1" src
  dep_sdl3_fetch
  src=$(debian_source_unpack libsdl3)
  windows_cmake_build "$src" "$work/build" -DSDL_SHARED=OFF -DSDL_STATIC=ON \
    -DSDL_TESTS=OFF -DSDL_EXAMPLES=OFF \
    -DSDL_RENDER_D3D=OFF -DSDL_RENDER_D3D11=OFF -DSDL_RENDER_D3D12=OFF -DSDL_GPU=OFF
}
