#!/usr/bin/env bash
# Installs everything the project builds and tests with, on a fresh Debian
# machine, as root. Safe to run again: each step is skipped when done.
set -euo pipefail

say() { printf '[install-deps] %s\n' "$*"; }

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: run as root" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive

PACKAGES=(
  build-essential cmake ninja-build pkg-config dpkg-dev xz-utils
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
  libwxgtk3.2-dev libgtk-3-dev
  xvfb xauth xdotool imagemagick unadf fonts-dejavu-core libpng-dev
  libx11-dev libxext-dev libxrandr-dev libxcursor-dev libxfixes-dev
  libxi-dev libxss-dev libxkbcommon-dev libxtst-dev
  libasound2-dev libpulse-dev libudev-dev libdbus-1-dev
  libgl-dev libegl-dev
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

# SDL3 is not packaged for this release; build it from the next release's
# own source package unless a new enough SDL3 is already there.
sdl3_version() { pkg-config --modversion sdl3 2>/dev/null || true; }
have=$(sdl3_version)
if [ -n "$have" ] && dpkg --compare-versions "$have" ge 3.2.0; then
  say "SDL3 $have already installed"
  exit 0
fi

. /etc/os-release
case "${VERSION_CODENAME:-}" in
  bookworm) NEXT=trixie ;;
  trixie) NEXT=forky ;;
  *) echo "install-deps: unknown Debian release '${VERSION_CODENAME:-}'" >&2; exit 1 ;;
esac

# The mirror is whatever this machine already uses for its main archive.
mirror_uri() {
  local f uri
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    uri=$(awk -v rel="$VERSION_CODENAME" '
      BEGIN { RS=""; FS="\n" }
      {
        u=""; s=""
        for (i = 1; i <= NF; i++) {
          if ($i ~ /^URIs:/)   { u = $i; sub(/^URIs:[ \t]*/, "", u) }
          if ($i ~ /^Suites:/) { s = $i; sub(/^Suites:[ \t]*/, "", s) }
        }
        n = split(s, w, /[ \t]+/)
        for (j = 1; j <= n; j++) if (w[j] == rel) { split(u, uu, /[ \t]+/); print uu[1]; exit }
      }' "$f")
    [ -n "$uri" ] && { echo "$uri"; return; }
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    uri=$(awk -v rel="$VERSION_CODENAME" '
      $1 == "deb" {
        i = 2
        if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
        if ($(i+1) == rel) { print $i; exit }
      }' "$f")
    [ -n "$uri" ] && { echo "$uri"; return; }
  done
}

URI=$(mirror_uri)
if [ -z "$URI" ]; then
  echo "install-deps: no apt source for $VERSION_CODENAME found to take the mirror from" >&2
  exit 1
fi

SRC_LIST=/etc/apt/sources.list.d/velkaromba-$NEXT-src.sources
if [ ! -f "$SRC_LIST" ]; then
  say "adding source entry for $NEXT from $URI"
  cat > "$SRC_LIST" <<SRC
Types: deb-src
URIs: $URI
Suites: $NEXT
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
fi
say "updating package lists"
apt-get update -q

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
say "downloading the libsdl3 source package"
apt-get source --download-only -q libsdl3=3.2.10+ds-1 || apt-get source --download-only -q libsdl3
orig=$(ls libsdl3_*.orig.tar.* | head -n 1)
say "unpacking $orig"
tar xf "$orig"
srcdir=$(find . -maxdepth 1 -type d -name 'SDL3-*' | head -n 1)
[ -n "$srcdir" ] || srcdir=$(find . -maxdepth 1 -mindepth 1 -type d | head -n 1)

say "building SDL3 in $srcdir"
cmake -S "$srcdir" -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX=/usr/local -DSDL_TESTS=OFF -DSDL_EXAMPLES=OFF \
  -DSDL_SHARED=ON -DSDL_STATIC=OFF
cmake --build build -j"$(nproc)"
say "installing SDL3 into /usr/local"
cmake --install build
ldconfig
say "SDL3 $(sdl3_version) installed"
