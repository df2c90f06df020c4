#!/usr/bin/env bash
# Installs what the Windows programs are built and tested with, as root:
# the MinGW-w64 cross compilers (the posix-thread ones, whose C++ library
# has std::thread), Wine, zlib for MinGW from Debian; then every library
# the programs and their tests link, cross-built from Debian's own sources
# into the Windows prefix (/usr/local/x86_64-w64-mingw32, or
# VK_WINDOWS_PREFIX). Nothing prebuilt is downloaded. Safe to run again:
# each library is skipped while the prefix holds the version it would build.
# It leaves no apt source behind (scripts/debian-source.sh).
#
#   scripts/windows/install-deps.sh [--check]
#
#   --check  install and build nothing: report the missing Debian packages,
#            then for each library whether the prefix holds the version it
#            would build, fetching its source package as a build would,
#            even when the prefix holds it already
set -euo pipefail

say() { printf '[windows-deps] %s\n' "$*"; }
die() { printf 'windows install-deps: %s\n' "$*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || die "run as root"
check=0
case "${1:-}" in
  "") ;;
  --check) check=1 ;;
  *) die "unknown option '$1' (the only one is --check)" ;;
esac
[ $# -le 1 ] || die "only one option is taken"

here=$(cd "$(dirname "$0")" && pwd)
export DEBIAN_FRONTEND=noninteractive
. "$here/../debian-packages.sh"

PACKAGES=(
  cmake ninja-build xz-utils googletest zip unzip
  gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix libz-mingw-w64-dev
  wine wine64
)
debian_packages_ensure "$check" "${PACKAGES[@]}"

PREFIX=${VK_WINDOWS_PREFIX:-/usr/local/x86_64-w64-mingw32}
TOOLCHAIN="$here/../../cmake/toolchain-mingw-w64.cmake"
JOBS=${VK_JOBS:-$(nproc)}
[ "$check" -eq 1 ] || mkdir -p "$PREFIX/share/velkaromba"

# Each library the Windows build links is one dep-<name>.sh here, which
# defines dep_<name>_version (what it would build) and dep_<name>_build
# <work folder> (fetch, cross-build with $TOOLCHAIN, install into $PREFIX);
# one built from a Debian source package also defines dep_<name>_fetch
# (that package downloaded into the current folder: the build's first step,
# and all that --check does of it).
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
  # GoogleTest's version is its Debian package's, which --check may find
  # not installed yet.
  if [ "$check" -eq 1 ] && ! "dep_${dep}_version" > /dev/null 2>&1; then
    say "$dep would be built for Windows into $PREFIX, at the version of its Debian package"
    continue
  fi
  want=$("dep_${dep}_version")
  stamp="$PREFIX/share/velkaromba/$dep.version"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
    say "$dep $want already built for Windows"
    [ "$check" -eq 1 ] || continue
  elif [ "$check" -eq 1 ]; then
    say "$dep $want would be built for Windows into $PREFIX"
  else
    say "building $dep $want for Windows into $PREFIX"
  fi
  mkdir -p "$WORK/$dep"
  # Not in a subshell: the source entry opened here serves the next ones.
  cd "$WORK/$dep"
  if [ "$check" -eq 0 ]; then
    "dep_${dep}_build" "$WORK/$dep"
    echo "$want" > "$stamp"
  elif declare -F "dep_${dep}_fetch" > /dev/null; then
    "dep_${dep}_fetch"
    say "$dep would be built from $(ls *.orig.tar.* | head -n 1)"
  fi
  cd "$here"
done
