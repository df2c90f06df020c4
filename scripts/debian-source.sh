# Sourced by the scripts that build a library from a Debian source package
# of the next release (SDL3 is not packaged for this one; the Windows builds
# take every library they cross-compile from there too). It leaves no apt
# source behind: the source entry, its package lists and apt's cache for it
# live in a work folder that the caller removes.
#
#   debian_source_open <work folder>    # once: the entry and its lists
#   debian_source_fetch <package> [version]
#       downloads the source package's upstream tarball (the builds apply
#       no Debian patches) into the current folder, the given version when
#       the release has it, else the release's own
#   DEBIAN_NEXT                         # the release the sources come from
#
# Both need root (apt's own folders are not touched, but apt downloads as
# root) and die through the caller's die().

. /etc/os-release
case "${VERSION_CODENAME:-}" in
  bookworm) DEBIAN_NEXT=trixie ;;
  trixie) DEBIAN_NEXT=forky ;;
  *) die "unknown Debian release '${VERSION_CODENAME:-}'" ;;
esac

# The mirror is whatever this machine already uses for its main archive.
debian_mirror_uri() {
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

DEBIAN_APT_OWN=()
debian_source_open() {
  local work="$1" uri
  uri=$(debian_mirror_uri)
  [ -n "$uri" ] || die "no apt source for $VERSION_CODENAME found to take the mirror from"
  mkdir -p "$work/apt/sources" "$work/apt/lists/partial" "$work/apt/cache/archives/partial"
  say "using a source entry for $DEBIAN_NEXT from $uri, for this run only"
  cat > "$work/apt/sources/velkaromba-$DEBIAN_NEXT-src.sources" <<SRC
Types: deb-src
URIs: $uri
Suites: $DEBIAN_NEXT
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  # The work folder is root's alone, so apt downloads as root.
  DEBIAN_APT_OWN=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$work/apt/sources"
    -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache" -o APT::Sandbox::User=root)
  say "reading the $DEBIAN_NEXT source package lists"
  apt-get "${DEBIAN_APT_OWN[@]}" update -q
}

debian_source_fetch() {
  local package="$1" version="${2:-}"
  say "downloading the $package source package"
  if [ -n "$version" ]; then
    apt-get "${DEBIAN_APT_OWN[@]}" source --download-only --tar-only -q "$package=$version" && return
  fi
  apt-get "${DEBIAN_APT_OWN[@]}" source --download-only --tar-only -q "$package"
}

# debian_source_unpack <package>: unpacks the upstream tarball of a fetched
# source package (in the current folder) into src-<package>/ and prints the
# folder it made.
debian_source_unpack() {
  local package="$1" orig
  orig=$(ls "${package}"_*.orig.tar.* | head -n 1)
  say "unpacking $orig" >&2
  mkdir -p "src-$package"
  tar xf "$orig" -C "src-$package"
  find "src-$package" -mindepth 1 -maxdepth 1 -type d | head -n 1
}
