#!/usr/bin/env bash
# `cmake --install` of a build: into a prefix given at install time, and
# with DESTDIR under a prefix of its own, it installs exactly the program,
# its gzipped manual page, the documentation and the DOS files, nothing
# else; the manual page names the files where they went; the Debian-only
# files come only with their own component.
#
# usage: check_install.sh <build dir> <source dir> <with DOS: 0 or 1>
set -uo pipefail
build=$1
src=$2
with_dos=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

# What a plain install holds, relative to the prefix.
expected() {
  echo bin/typeahead
  echo share/man/man1/typeahead.1.gz
  echo share/doc/typeahead/README.md
  echo share/doc/typeahead/CHANGELOG.md
  echo share/doc/typeahead/LICENSE
  (cd "$src" && find docs -name '*.md' -o -name '*.png') | sed 's|^|share/doc/typeahead/|'
  if [ "$with_dos" = 1 ]; then
    echo share/typeahead/dos/TYPEAHD.COM
    echo share/typeahead/dos/TYPEAHD.TXT
  fi
}
expected | sort >"$work/expected"

# check_tree <root> <prefix as the program sees it> <what>
check_tree() {
  local root=$1 prefix=$2 what=$3
  (cd "$root" && find . ! -type d | sed 's|^\./||' | sort) >"$work/got"
  if ! cmp -s "$work/expected" "$work/got"; then
    fail "$what installs other files than it should:"
    diff "$work/expected" "$work/got" | sed -n 's/^[<>]/    &/p'
  fi
  "$root/bin/typeahead" --version >/dev/null || fail "$what: the installed typeahead does not run"
  # gzip -9n: no name, no time stamp, maximum compression (XFL 2).
  local header
  header=$(od -An -tx1 -N9 "$root/share/man/man1/typeahead.1.gz" | tr -d ' \n')
  [ "$header" = 1f8b08000000000002 ] || fail "$what: the manual page's gzip header is $header"
  if [ "$with_dos" = 1 ]; then
    gzip -dc "$root/share/man/man1/typeahead.1.gz" | grep -qF "$prefix/share/typeahead/dos/TYPEAHD.COM" ||
      fail "$what: the manual page does not name $prefix/share/typeahead/dos/TYPEAHD.COM"
  fi
}

# A prefix given at install time.
cmake --install "$build" --prefix "$work/prefix" >"$work/log" 2>&1 || { cat "$work/log"; fail "cmake --install --prefix"; }
check_tree "$work/prefix" "$work/prefix" "cmake --install --prefix"

# DESTDIR: the files under it, the prefix as the program will see it.
DESTDIR=$work/stage cmake --install "$build" --prefix /opt/typeahead >"$work/log" 2>&1 ||
  { cat "$work/log"; fail "DESTDIR=... cmake --install"; }
outside=$(cd "$work/stage" && find . -mindepth 1 -maxdepth 2 ! -path ./opt ! -path ./opt/typeahead)
[ -z "$outside" ] || fail "DESTDIR install wrote outside opt/typeahead: $outside"
check_tree "$work/stage/opt/typeahead" /opt/typeahead "DESTDIR=... cmake --install"

# The Debian package's own files, asked for by name.
cmake --install "$build" --prefix "$work/debian" --component debian >"$work/log" 2>&1 ||
  { cat "$work/log"; fail "cmake --install --component debian"; }
got=$(cd "$work/debian" && find . ! -type d | sed 's|^\./||' | sort | tr '\n' ' ')
[ "$got" = "share/doc/typeahead/changelog.gz share/doc/typeahead/copyright " ] ||
  fail "the debian component holds: $got"

[ $status -eq 0 ] && echo "cmake --install: $(wc -l <"$work/expected") files, each where it belongs"
exit $status
