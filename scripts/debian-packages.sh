# Sourced by the install scripts (for this machine and for Windows): the
# step that brings in the Debian packages of this release they need. Uses
# the caller's say().
#
#   debian_packages_ensure <check> <package...>
#       installs those of the packages that are not installed; with check
#       1, installs nothing and only names them
debian_packages_ensure() {
  local check="$1" p missing=()
  shift
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ "${#missing[@]}" -gt 0 ] && [ "$check" -eq 1 ]; then
    say "missing Debian packages: ${missing[*]}"
  elif [ "${#missing[@]}" -gt 0 ]; then
    say "installing Debian packages: ${missing[*]}"
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}"
  else
    say "Debian packages already installed"
  fi
}
