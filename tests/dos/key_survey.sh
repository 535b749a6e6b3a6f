#!/usr/bin/env bash
# What DOSBox's BIOS stores in the type-ahead buffer for every key of the
# main block, the numeric pad (Num Lock off) and the grey cursor and editing
# keys, alone and with Shift, Ctrl and Alt; or, with a layout named, what
# DOSBox's KEYB for that country stores for every key of the main block
# alone and with Shift and AltGr, for its letters with Ctrl and Alt, and
# for its dead keys followed by a space or a letter. Run by hand; it takes about half a minute (a
# minute with a layout). TATEST.COM runs in DOSBox under Xvfb, xdotool
# presses each combination followed by a marker key, and the buffer dumps
# say what each press stored: the slots between two markers. Keys DOSBox
# keeps for itself and the armed F1-F4 are left out.
#
# usage: key_survey.sh <dir with TATEST.COM> [de|fr|uk|es]
#   Prints one line per combination: xdotool press, make code, modifiers and
#   the stored bytes in hex, or "-" for nothing, and writes the same lines
#   to tests/term/survey/dosbox_reference.txt, or for a layout to
#   dosbox_reference_LAYOUT.txt beside it (TA_SURVEY_REFERENCE names another
#   file): the reference of the real-terminal and web page surveys, and of
#   the simulated PC's keyboard, which the core tests hold against it press
#   by press (BiosKeyboard.EverySurveyedPressStoresWhatDosBoxStored and
#   KeyboardLayouts.EverySurveyedPressStoresWhatKeybStored).
#
#   A layout is the X keyboard of that country (setxkbmap de|fr|gb|es) and
#   DOSBox's KEYB for it with code page 437 (keyb gr|fr|uk|sp 437). Its keys
#   are pressed by X key code, so each is the same physical key whatever
#   the layout prints on it: 24 is the key right of Tab. A press of several
#   keys, one after the other, joins them with commas.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
com_dir=$(cd "$1" && pwd)
layout=${2:-}
conf=$here/dosbox.conf
wait_limit=${TA_DOS_WAIT:-60}

# Each layout: the X keyboard, DOSBox's KEYB for it, and the X key codes of
# the letters the survey types after a dead key where they are not the US
# ones (AZERTY's a, QWERTZ's y).
case $layout in
  "") keyb="" ;;
  de) xkb=de keyb=gr letters=(y:52) ;;
  fr) xkb=fr keyb=fr letters=(a:24) ;;
  uk) xkb=gb keyb=uk letters=() ;;
  es) xkb=es keyb=sp letters=() ;;
  *)
    echo "usage: key_survey.sh <dir with TATEST.COM> [de|fr|uk|es]" >&2
    exit 2
    ;;
esac
default_reference=$here/../term/survey/dosbox_reference${layout:+_$layout}.txt
reference=${TA_SURVEY_REFERENCE:-$default_reference}

work=$(mktemp -d "${TMPDIR:-/tmp}/typeahd-survey.XXXXXX")
run=$work/run
mkdir -p "$run"
xvfb_pid=""
dosbox_pid=""

cleanup() {
  [ -n "$dosbox_pid" ] && kill "$dosbox_pid" 2>/dev/null && wait "$dosbox_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  if [ -z "${TA_DOS_KEEP:-}" ]; then rm -rf "$work"; else echo "run kept in $work" >&2; fi
}
trap cleanup EXIT

fail() {
  echo "$*" >&2
  exit 1
}

wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.05
  done
}

# The keys: xdotool name and make code. The pad keys are named by their Num
# Lock off meaning; the grey keys have the make codes of the pad keys they
# double, sent after the prefix E0. Keycode 94 is the extra key of 102-key
# boards.
keys=(
  "Escape 1" "1 2" "2 3" "3 4" "4 5" "5 6" "6 7" "7 8" "8 9" "9 10" "0 11" "minus 12"
  "equal 13" "BackSpace 14" "Tab 15" "q 16" "w 17" "e 18" "r 19" "t 20" "y 21" "u 22"
  "i 23" "o 24" "p 25" "bracketleft 26" "bracketright 27" "Return 28" "a 30" "s 31" "d 32"
  "f 33" "g 34" "h 35" "j 36" "k 37" "l 38" "semicolon 39" "apostrophe 40" "grave 41"
  "backslash 43" "z 44" "x 45" "c 46" "v 47" "b 48" "n 49" "m 50" "comma 51" "period 52"
  "slash 53" "KP_Multiply 55" "space 57" "F5 63" "F6 64" "F7 65" "F8 66" "F9 67" "F10 68"
  "KP_Home 71" "KP_Up 72" "KP_Prior 73" "KP_Subtract 74" "KP_Left 75" "KP_Begin 76"
  "KP_Right 77" "KP_Add 78" "KP_End 79" "KP_Down 80" "KP_Next 81" "KP_Insert 82"
  "KP_Delete 83" "94 86" "F11 87" "F12 88"
  "Insert 82" "Delete 83" "Home 71" "End 79" "Prior 73" "Next 81" "Up 72" "Down 80"
  "Left 75" "Right 77" "KP_Enter 28" "KP_Divide 53"
)

# DOSBox's own combinations never reach the BIOS.
taken() {
  case "$1" in
    ctrl+F5 | ctrl+F6 | ctrl+F7 | ctrl+F8 | ctrl+F9 | ctrl+F10 | ctrl+F11 | ctrl+F12) return 0 ;;
    alt+F12 | alt+Return) return 0 ;;
  esac
  return 1
}

# with_modifier <key> <- S C A G>: the xdotool press. AltGr is the right Alt
# by its key code: X names the key of its own for the third level (92) with
# the same symbol, and DOSBox takes that for another.
with_modifier() {
  case $2 in
    -) echo "$1" ;;
    S) echo "shift+$1" ;;
    C) echo "ctrl+$1" ;;
    A) echo "alt+$1" ;;
    G) echo "108+$1" ;;
  esac
}

combinations=()
if [ -z "$layout" ]; then
  for key in "${keys[@]}"; do
    read -r name make <<<"$key"
    for modifier in - S C A; do
      press=$(with_modifier "$name" "$modifier")
      taken "$press" || combinations+=("$press $make $modifier")
    done
  done
else
  # The main block's keys that type characters, by X key code (the make
  # code plus 8): the digits' row, the three letters' rows, the extra key
  # of 102-key boards.
  layout_keys=()
  for code in $(seq 10 21) $(seq 24 35) $(seq 38 49) $(seq 51 61) 94; do
    layout_keys+=("$code $((code - 8))")
  done
  for key in "${layout_keys[@]}"; do
    read -r code make <<<"$key"
    for modifier in - S G; do
      combinations+=("$(with_modifier "$code" "$modifier") $make $modifier")
    done
  done
fi

# --- DOSBox -------------------------------------------------------------------

for tool in dosbox Xvfb xdotool xdpyinfo; do
  command -v "$tool" >/dev/null || fail "missing $tool (scripts/install-test-deps)"
done
[ -z "$layout" ] || command -v setxkbmap >/dev/null || fail "missing setxkbmap (scripts/install-test-deps)"
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 800x600x24 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
wait_until 30 test -s "$work/display" || fail "Xvfb did not start"
display=$(head -n1 "$work/display")
export DISPLAY=:$display
wait_until 30 xdpyinfo >/dev/null 2>&1 || fail "Xvfb does not answer"
[ -z "$layout" ] || setxkbmap -display "$DISPLAY" "$xkb" || fail "setxkbmap $xkb failed"

cp "$com_dir/TATEST.COM" "$run/"
start=(-c "mount c $run" -c "c:")
[ -z "$keyb" ] || start+=(-c "keyb $keyb 437")
SDL_AUDIODRIVER=dummy dosbox -conf "$conf" "${start[@]}" -c "TATEST" >"$work/dosbox.log" 2>&1 &
dosbox_pid=$!
window=$(timeout -k 5 "$wait_limit" xdotool search --sync --onlyvisible --name DOSBox | head -n1)
[ -n "$window" ] || fail "no DOSBox window"
wait_until "$wait_limit" xdotool windowfocus --sync "$window" || fail "no focus"

# The newest complete dump: the screen file is written after the buffer file.
newest_buffer() {
  local screens=("$run"/S[0-9][0-9][0-9].SCR)
  local screen=${screens[-1]##*/}
  [ -e "$run/$screen" ] && echo "$run/K${screen:1:3}.BDA"
}

# The stored slots from head to tail, as hex pairs character+scan.
queued() {
  local file head tail offset out=""
  file=$(newest_buffer) || return 1
  head=$(od -An -tu1 -j0 -N1 "$file" | tr -d ' ')
  tail=$(od -An -tu1 -j2 -N1 "$file" | tr -d ' ')
  offset=$head
  while [ "$offset" -ne "$tail" ]; do
    out+="$(od -An -tx1 -j $((offset - 26)) -N2 "$file" | tr -d ' ') "
    offset=$((offset + 2))
    [ "$offset" -gt 60 ] && offset=30
  done
  echo "$out"
}

markers_in() { grep -o "$marker_code" <<<"$1" | wc -l; }
queue_has_markers() { [ "$(markers_in "$(queued)")" -eq "$1" ]; }
queue_empty_after() {
  local file
  file=$(newest_buffer) && [ "$file" != "$1" ] && [ -z "$(queued)" ]
}

wait_until "$wait_limit" newest_buffer >/dev/null || fail "TATEST did not start"

# survey_group <combination...>: each followed by the marker; the slots up
# to a marker are what its press stored.
survey_group() {
  local combination press make modifier
  for combination in "$@"; do
    read -r press make modifier <<<"$combination"
    xdotool key ${press//,/ } "$marker" || fail "xdotool could not press $press"
  done
  wait_until "$wait_limit" queue_has_markers $# || fail "markers missing after: $* (queue: $(queued))"
  local slots i=0 stored
  read -r -a slots <<<"$(queued)"
  for combination in "$@"; do
    stored=""
    while [ "${slots[i]}" != "$marker_code" ]; do
      stored+=" ${slots[i]:0:2} ${slots[i]:2:2}"
      i=$((i + 1))
    done
    i=$((i + 1))
    echo "$combination ${stored:- -}" | tr -s ' '
  done
  local before
  before=$(newest_buffer)
  xdotool key F1
  wait_until "$wait_limit" queue_empty_after "$before" || fail "F1 did not empty the buffer"
}

# survey <per group> <combination...>: the results, in groups between F1
# presses. The US marker is "a" (61 1E), or "b" for a group that tests "a"
# alone; a layout's is the pad's +, which no layout moves: a dead key before
# it stores its accent with the pad's scan code, then the +.
survey() {
  local per_group=$1 group=() combination
  shift
  flush() {
    [ ${#group[@]} -eq 0 ] && return
    if [ -n "$layout" ]; then
      marker=KP_Add marker_code=2b4e
    else
      marker=a marker_code=611e
      for combination in "${group[@]}"; do
        [ "${combination% *}" = "a 30" ] && marker=b marker_code=6230
      done
    fi
    survey_group "${group[@]}"
    group=()
  }
  for combination in "$@"; do
    group+=("$combination")
    [ ${#group[@]} -eq "$per_group" ] && flush
  done
  flush
}

results=$work/survey.txt
if [ -z "$layout" ]; then
  # Seven presses and their markers fill 14 of the 15 slots.
  survey 7 "${combinations[@]}" | tee -a "$results"
else
  # A press stores up to two keystrokes here (an accent and a letter).
  survey 4 "${combinations[@]}" >"$work/main.txt"
  # A dead key stores nothing of its own: it shows as its accent stored
  # with the marker's scan code. It is surveyed again with what follows it.
  dead=()
  while read -r press make modifier stored; do
    if [[ $stored == *" 4e" && $stored != "2b 4e" ]]; then
      dead+=("$press")
      echo "# dead key: $press $make $modifier"
    else
      echo "$press $make $modifier $stored"
    fi
  done <"$work/main.txt" >"$work/sorted.txt"
  tee -a "$results" <"$work/sorted.txt"
  # Ctrl and Alt with the keys that type a letter, which KEYB may store
  # with another key's scan code.
  with_letters=()
  while read -r press make modifier character scan; do
    [ "$modifier" = - ] && [[ $character =~ ^(6[1-9a-f]|7[0-9a])$ ]] &&
      with_letters+=("ctrl+$press $make C" "alt+$press $make A")
  done <"$work/sorted.txt"
  survey 4 "${with_letters[@]}" | tee -a "$results"
  # Each dead key then the space, the letters accents go on (plain and
  # with Shift) and one they go on in no layout here.
  letter_code() {
    local entry
    for entry in "${letters[@]}"; do
      [ "${entry%%:*}" = "$1" ] && { echo "${entry#*:}"; return; }
    done
    case $1 in
      a) echo 38 ;; e) echo 26 ;; i) echo 31 ;; o) echo 32 ;; u) echo 30 ;;
      y) echo 29 ;; n) echo 57 ;; c) echo 54 ;; x) echo 53 ;;
    esac
  }
  pairs=()
  for press in "${dead[@]}"; do
    pairs+=("$press,65 57 -")
    for letter in a e i o u y n c; do
      code=$(letter_code "$letter")
      pairs+=("$press,$code $((code - 8)) -" "$press,shift+$code $((code - 8)) S")
    done
    code=$(letter_code x)
    pairs+=("$press,$code $((code - 8)) -")
  done
  survey 4 "${pairs[@]}" | tee -a "$results"
fi

{
  if [ -z "$layout" ]; then
    echo "# What DOSBox's enhanced BIOS stores for each key press: xdotool press, make"
    echo "# code, modifier held (- S C A), the stored character and scan code in hex,"
    echo "# or - for nothing. Written by tests/dos/key_survey.sh; the grey keys (KP_Enter"
    echo "# and KP_Divide among them) have the make codes of the keys they double."
  else
    echo "# What DOSBox's BIOS with KEYB $keyb (code page 437) stores for each press under"
    echo "# the X layout $xkb: xdotool press (keys by X key code, 108 the right Alt as"
    echo "# AltGr; a dead key and the key after it joined by a comma), the make code"
    echo "# of the last key, its modifier (- S G C A), the stored characters and scan"
    echo "# codes in hex, or - for nothing. Written by tests/dos/key_survey.sh $layout."
  fi
  cat "$results"
} >"$reference"
echo "reference written to $reference" >&2
