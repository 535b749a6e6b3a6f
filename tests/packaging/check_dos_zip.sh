#!/usr/bin/env bash
# TYPEAHD.ZIP as a DOS user unpacks it: exactly TYPEAHD.COM and TYPEAHD.TXT
# under 8.3 names, the program byte for byte the build's, the readme plain
# DOS text (CR LF, ASCII or code page 437, never UTF-8, within 80 columns)
# that says what the user needs, every entry dated the release day, and the
# same files packed again on another day, with other modes, give the same
# zip. The text check is first tried on samples it must reject.
#
# usage: check_dos_zip.sh <TYPEAHD.ZIP> <the build's TYPEAHD.COM> <dos_zip.sh>
#                         <release date YYYY-MM-DD> <version>
set -uo pipefail
zip=$1
com=$2
pack=$3
date=$4
version=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

# dos_text_problems <file>: one line per way the file is not DOS text.
dos_text_problems() {
  local file=$1
  LC_ALL=C grep -qv $'\r$' "$file" && echo "a line ends without CR LF"
  [ "$(tail -c1 "$file" | od -An -tx1 | tr -d ' ')" = 0a ] || echo "the last line has no line end"
  LC_ALL=C grep -q $'\r.' "$file" && echo "a CR in the middle of a line"
  # A lead byte and a continuation byte: how UTF-8 writes x, alpha, a dash.
  LC_ALL=C grep -qP '[\xC2-\xF4][\x80-\xBF]' "$file" && echo "UTF-8 sequences"
  LC_ALL=C grep -qP '[\x00-\x08\x0B\x0C\x0E-\x1F\x7F]' "$file" && echo "control characters"
  LC_ALL=C tr -d '\r' <"$file" | awk 'length > 80 { found = 1 } END { exit !found }' &&
    echo "a line longer than 80 columns"
  true
}

# The check itself, on a good sample and on one bad sample of each kind.
printf 'Good text\r\n\xFE in code page 437\r\n' >"$work/good"
[ -z "$(dos_text_problems "$work/good")" ] || fail "the text check rejects good DOS text"
while IFS='|' read -r sample wanted; do
  printf "$sample" >"$work/sample"
  dos_text_problems "$work/sample" | grep -qF "$wanted" || fail "the text check misses $wanted in '$sample'"
done <<'SAMPLES'
Unix line\n|a line ends without CR LF
no line end\r\nat the end|the last line has no line end
80\xc3\x9725\r\n|UTF-8 sequences
\x1b[1mbold\r\n|control characters
old\rMac\r\n|a CR in the middle of a line
%0100d\r\n|a line longer than 80 columns
SAMPLES

# --- the zip ------------------------------------------------------------

names=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
[ "$names" = "TYPEAHD.COM TYPEAHD.TXT " ] || fail "the zip holds: $names"
for name in $names; do
  [[ $name =~ ^[A-Z0-9_-]{1,8}(\.[A-Z0-9_-]{1,3})?$ ]] || fail "$name is not an 8.3 name"
done
# zipinfo -T: yyyymmdd.hhmmss of each entry, as DOS will see it.
while read -r stamp name; do
  [ "$stamp" = "${date//-/}.000000" ] || fail "$name is dated $stamp, not $date"
done < <(zipinfo -T -s "$zip" | awk '$NF ~ /^TYPEAHD/ { print $(NF-1), $NF }')

mkdir "$work/unpacked"
unzip -q "$zip" -d "$work/unpacked" || fail "unzip"
cmp -s "$work/unpacked/TYPEAHD.COM" "$com" || fail "TYPEAHD.COM in the zip is not the build's"

text=$work/unpacked/TYPEAHD.TXT
problems=$(dos_text_problems "$text")
[ -z "$problems" ] || fail "TYPEAHD.TXT is not DOS text: $problems"
# What the readme must tell a DOS user.
while IFS='|' read -r words why; do
  grep -qF -- "$words" "$text" || fail "TYPEAHD.TXT does not say '$words' ($why)"
done <<WORDS
TYPEAHD $version|the version
386 or later|the processor it needs
colour text display|the display it needs
F1|the keys
F4|the keys
TYPEAHD /?|the usage
enhanced|the enhanced keyboard's E0h keys
E0h|the enhanced keyboard's E0h keys
MIT licence|the licence
Permission is hereby granted|the licence's terms
WORDS

# --- reproducible -----------------------------------------------------------

# The same files, copied today with other modes, pack to the same bytes.
mkdir "$work/again"
cp "$work/unpacked/TYPEAHD.COM" "$work/unpacked/TYPEAHD.TXT" "$work/again/"
chmod 600 "$work/again/TYPEAHD.COM"
chmod 755 "$work/again/TYPEAHD.TXT"
touch "$work/again/TYPEAHD.COM" "$work/again/TYPEAHD.TXT"
(umask 077 && sh "$pack" "$work/again.zip" "$date" "$work/again/TYPEAHD.COM" "$work/again/TYPEAHD.TXT") ||
  fail "$pack failed"
cmp -s "$zip" "$work/again.zip" || fail "packing the same files again gives another zip"

[ $status -eq 0 ] && echo "TYPEAHD.ZIP: ${names}under 8.3 names, DOS text, the build's program, reproducible"
exit $status
