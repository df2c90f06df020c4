#!/usr/bin/env bash
# Formats the tracked C++ sources (*.cpp, *.h) with clang-format 14 and the
# style in .clang-format. The X-macro tables (*.def) are left as laid out.
#
#   scripts/format.sh [--check]
#
#   --check  change nothing: list the files the formatter would change and
#            end with status 1 when there are any
#
# Another clang-format version lays the same style out differently, so only
# 14 is taken: `clang-format-14`, or `clang-format` when that is version 14.
set -euo pipefail

die() { printf 'format: %s\n' "$*" >&2; exit 2; }

check=0
if [ "${1:-}" = --check ]; then
  check=1
elif [ $# -gt 0 ]; then
  die "unknown option '$1' (the only one is --check)"
fi

cd "$(dirname "$0")/.."

tool=clang-format-14
command -v "$tool" >/dev/null || tool=clang-format
command -v "$tool" >/dev/null || die "clang-format 14 is not installed (Debian package clang-format)"
version=$("$tool" --version)
case "$version" in
  *"clang-format version 14."*) ;;
  *) die "needs clang-format 14, but $tool is: $version" ;;
esac

mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')

if [ "$check" -eq 0 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 40 "$tool" --style=file -i
  exit 0
fi

changed=0
for f in "${files[@]}"; do
  if ! "$tool" --style=file "$f" | cmp -s - "$f"; then
    printf '%s\n' "$f"
    changed=1
  fi
done
exit "$changed"
