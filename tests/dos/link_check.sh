#!/usr/bin/env bash
# The link check of TYPEAHD.COM: the ELF twin of the image has no undefined
# symbol and starts with the entry stub, the first byte DOS runs; the image
# itself (its addresses from the map of its own link, since the flat link
# lays out merged strings a little differently) keeps to its size budget and
# leaves the stack its room.
# usage: link_check.sh <NAME.COM> <NAME.elf> <NAME.map> <budget in bytes>
set -uo pipefail
com=$1
elf=$2
map=$3
budget=$4
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

[ -s "$com" ] || fail "$com is missing or empty"
undefined=$(nm -u "$elf")
[ -z "$undefined" ] || fail "undefined symbols: $undefined"
address() { nm "$elf" | awk -v s="$1" '$3 == s { print $1 }'; }
[ "$(address _start)" = "00000100" ] || fail "_start is at $(address _start), not 0x100"

size=$(stat -c %s "$com")
[ "$size" -le "$budget" ] || fail "$size bytes, over the budget of $budget"
mapped() { awk -v s="$1" '$2 == s && $3 == "=" { print $1 }' "$map"; }
image_end=$(($(mapped __image_end)))
[ "$size" -eq $((image_end - 0x100)) ] || fail "$size bytes in the file, the image ends at $image_end"
bss_end=$(($(mapped __bss_end)))
[ $((bss_end + 0x1000)) -le 65536 ] || fail "bss ends at $bss_end: no room for the stack"
[ "$(nm "$elf" | grep -c ' [bB] ')" -gt 0 ] || fail "no bss symbols: the map is not what was linked"
# The test build's probes write files; the shipped program writes none.
! grep -q 'START.BDA' "$com" || fail "the test probes are in the shipped image"
echo "$(basename "$com"): $size bytes of $budget, bss ends at $bss_end"
exit $status
