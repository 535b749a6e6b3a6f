#!/bin/sh
# Packs the DOS distribution: the files under their own 8.3 names, no
# directory, every file dated at midnight UTC of the release day and
# readable by all, and no Unix extra fields (owner, times), so the same
# files make the same zip on any machine.
# usage: dos_zip.sh <out.zip> <YYYY-MM-DD> <file>...
set -eu
out=$1
case $out in /*) ;; *) out=$PWD/$out ;; esac
date=$2
shift 2
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
for file in "$@"; do
  cp "$file" "$stage/"
done
cd "$stage"
chmod 644 ./*
TZ=UTC0 touch -d "$date 00:00:00" ./*
names=""
for file in "$@"; do names="$names ${file##*/}"; done
# shellcheck disable=SC2086 # the names are 8.3, without spaces
TZ=UTC0 zip -X -9 -q packed.zip $names
mv packed.zip "$out"
