#!/usr/bin/env bash
# Makes the Debian package from a build with CPack, into a scratch
# directory, and checks it as scripts/dist checks the one it ships.
# usage: deb_test.sh <build dir> <version>
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack -G DEB"
  exit 1
fi
deb=$(ls "$work"/typeahead_*.deb)
bash "$here/check_deb.sh" "$deb" "$version"
