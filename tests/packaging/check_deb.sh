#!/usr/bin/env bash
# The Debian package as a user gets it: its control fields, its files
# unpacked into a scratch root (the program runs from there, the manual
# page renders cleanly and names files the package holds, the changelog
# parses and carries the package's version), and lintian's verdict.
#
# usage: check_deb.sh <typeahead_X.Y.Z_ARCH.deb> <version>
# scripts/dist runs it on the package it ships, the test suite on one made
# from its own build.
set -uo pipefail
deb=$1
version=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

# --- control fields ------------------------------------------------------

field() { dpkg-deb -f "$deb" "$1"; }
while IFS='|' read -r name pattern; do
  field "$name" | grep -qE -- "$pattern" || fail "$name is '$(field "$name")', not /$pattern/"
done <<FIELDS
Package|^typeahead$
Version|^$version$
Section|^utils$
Priority|^optional$
Depends|(^|, )libc6 \\(>= [0-9.]+\\)
Maintainer|^[^<]+ <[^@>]+@[^>]+>$
FIELDS
# The extended description: lines after the summary.
[ "$(field Description | wc -l)" -gt 2 ] || fail "the description has no extended part"

# --- the files, unpacked -------------------------------------------------

root=$work/root
dpkg-deb -x "$deb" "$root" || { fail "dpkg-deb -x"; exit 1; }
bin=$root/usr/bin/typeahead
[ "$("$bin" --version)" = "typeahead $version" ] || fail "typeahead --version: $("$bin" --version 2>&1)"
"$bin" --help | grep -q F2 || fail "typeahead --help does not show the keys"
! readelf -S "$bin" | grep -qF .symtab || fail "the program is not stripped"

man=$root/usr/share/man/man1/typeahead.1.gz
if [ -f "$man" ]; then
  bash "$here/check_man_page.sh" "$bin" "$man" "$here/../../src" >"$work/man.log" ||
    { sed 's/^/    /' "$work/man.log"; fail "the packaged manual page"; }
  # Every path the page names in FILES is in the package.
  for path in $(gzip -dc "$man" | grep -oE '^\.I /usr/[^ ]+' | sed 's/^\.I //'); do
    [ -e "$root$path" ] || fail "the manual page names $path, which the package does not hold"
  done
else
  fail "no manual page at usr/share/man/man1/typeahead.1.gz"
fi

doc=$root/usr/share/doc/typeahead
[ -s "$doc/copyright" ] && grep -q '^License: Expat' "$doc/copyright" ||
  fail "no copyright file naming the MIT (Expat) licence"
if gzip -dc "$doc/changelog.gz" >"$work/changelog" 2>/dev/null; then
  parsed=$(dpkg-parsechangelog -l "$work/changelog" -S Version 2>&1)
  [ "$parsed" = "$version" ] || fail "the changelog's newest version is '$parsed'"
else
  fail "no usr/share/doc/typeahead/changelog.gz"
fi

# --- lintian ----------------------------------------------------------------

# Lintian's cache, its warning about root and its scratch files (which it
# leaves behind, /tmp/mldbm-elf-*) go to the scratch directory.
if ! HOME=$work TMPDIR=$work lintian --fail-on error,warning --display-info "$deb" >"$work/lintian" 2>&1; then
  fail "lintian:"
fi
sed 's/^/    lintian: /' "$work/lintian" | grep -v 'running with root privileges' || true

[ $status -eq 0 ] && echo "$(basename "$deb"): fields, files, manual page, changelog and lintian all good"
exit $status
