#!/usr/bin/env bash
# Installs what the Windows programs are built and tested with, as root:
# the MinGW-w64 cross compilers (the posix-thread ones, whose C++ library
# has std::thread), Wine, zlib for MinGW from Debian; then every library
# the programs and their tests link, cross-built from Debian's own sources
# into the Windows prefix (/usr/local/x86_64-w64-mingw32, or
# VK_WINDOWS_PREFIX). Nothing prebuilt is downloaded. Safe to run again:
# each library is skipped while the prefix holds the version it would build.
#
#   scripts/windows/install-deps.sh
set -euo pipefail

say() { printf '[windows-deps] %s\n' "$*"; }
die() { printf 'windows install-deps: %s\n' "$*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || die "run as root"
[ $# -eq 0 ] || die "no options are taken"

here=$(cd "$(dirname "$0")" && pwd)
export DEBIAN_FRONTEND=noninteractive

PACKAGES=(
  cmake ninja-build xz-utils googletest zip unzip
  gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix libz-mingw-w64-dev
  wine wine64
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  say "installing Debian packages: ${missing[*]}"
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
else
  say "Debian packages already installed"
fi

PREFIX=${VK_WINDOWS_PREFIX:-/usr/local/x86_64-w64-mingw32}
TOOLCHAIN="$here/../../cmake/toolchain-mingw-w64.cmake"
JOBS=${VK_JOBS:-$(nproc)}
mkdir -p "$PREFIX/share/velkaromba"

# Each library the Windows build links is one dep-<name>.sh here, which
# defines dep_<name>_version (what it would build) and dep_<name>_build
# <work folder> (fetch, cross-build with $TOOLCHAIN, install into $PREFIX).
# A library another one needs comes before it in this list.
WINDOWS_DEPS=(sdl3 googletest libpng wxwidgets)

# windows_cmake_build <source> <build> [cmake options...]: configures one
# library for Windows with the project's toolchain, builds and installs it.
windows_cmake_build() {
  local src="$1" build="$2"
  shift 2
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DVK_WINDOWS_PREFIX="$PREFIX" \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" "$@"
  cmake --build "$build" -j"$JOBS"
  cmake --install "$build"
}

. "$here/../debian-source.sh"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
opened=0
# Opens the Debian source entry once, for the first library that needs it.
windows_source_open() {
  [ "$opened" -eq 1 ] || debian_source_open "$WORK/debian"
  opened=1
}

for dep in "${WINDOWS_DEPS[@]}"; do
  . "$here/dep-$dep.sh"
  want=$("dep_${dep}_version")
  stamp="$PREFIX/share/velkaromba/$dep.version"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
    say "$dep $want already built for Windows"
    continue
  fi
  say "building $dep $want for Windows into $PREFIX"
  mkdir -p "$WORK/$dep"
  # Not in a subshell: the source entry opened here serves the next ones.
  cd "$WORK/$dep"
  "dep_${dep}_build" "$WORK/$dep"
  cd "$here"
  echo "$want" > "$stamp"
done
