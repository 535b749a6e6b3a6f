#!/usr/bin/env bash
# What DOSBox's BIOS stores in the type-ahead buffer for every key of the
# main block, the numeric pad (Num Lock off) and the grey cursor and editing
# keys, alone and with Shift, Ctrl and Alt. Run by hand; it takes about half
# a minute. TATEST.COM runs in DOSBox under Xvfb, xdotool presses each
# combination followed by a marker key, and the buffer dumps say what each
# press stored: the slots between two markers (nothing, or one keystroke).
# Seven pairs fill 14 of the 15 slots, then F1 empties the buffer. Keys
# DOSBox keeps for itself and the armed F1-F4 are left out.
#
# usage: key_survey.sh <dir with TATEST.COM>
#   Prints one line per combination: xdotool name, make code, modifiers and
#   the two stored bytes in hex, or "-" for nothing, and writes the same
#   lines to tests/term/survey/dosbox_reference.txt (TA_SURVEY_REFERENCE
#   names another file): the reference of the real-terminal survey, and of
#   the simulated PC's keyboard, which the core tests hold against it press
#   by press (BiosKeyboard.EverySurveyedPressStoresWhatDosBoxStored).
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
com_dir=$(cd "$1" && pwd)
conf=$here/dosbox.conf
wait_limit=${TA_DOS_WAIT:-60}
reference=${TA_SURVEY_REFERENCE:-$here/../term/survey/dosbox_reference.txt}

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

combinations=()
for key in "${keys[@]}"; do
  read -r name make <<<"$key"
  for modifier in - S C A; do
    case $modifier in
      -) press=$name ;;
      S) press=shift+$name ;;
      C) press=ctrl+$name ;;
      A) press=alt+$name ;;
    esac
    taken "$press" || combinations+=("$press $make $modifier")
  done
done

# --- DOSBox -------------------------------------------------------------------

for tool in dosbox Xvfb xdotool xdpyinfo; do
  command -v "$tool" >/dev/null || fail "missing $tool (scripts/install-test-deps)"
done
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 800x600x24 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
wait_until 30 test -s "$work/display" || fail "Xvfb did not start"
display=$(head -n1 "$work/display")
export DISPLAY=:$display
wait_until 30 xdpyinfo >/dev/null 2>&1 || fail "Xvfb does not answer"

cp "$com_dir/TATEST.COM" "$run/"
SDL_AUDIODRIVER=dummy dosbox -conf "$conf" -c "mount c $run" -c "c:" -c "TATEST" \
  >"$work/dosbox.log" 2>&1 &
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

# survey_group <combination...>: at most seven, each followed by the marker.
survey_group() {
  local combination press make modifier
  for combination in "$@"; do
    read -r press make modifier <<<"$combination"
    xdotool key "$press" "$marker" || fail "xdotool could not press $press"
  done
  wait_until "$wait_limit" queue_has_markers $# || fail "markers missing after: $* (queue: $(queued))"
  local slots i=0 stored
  read -r -a slots <<<"$(queued)"
  for combination in "$@"; do
    stored=-
    if [ "${slots[i]}" != "$marker_code" ]; then
      stored="${slots[i]:0:2} ${slots[i]:2:2}"
      i=$((i + 1))
    fi
    i=$((i + 1))
    echo "$combination $stored"
  done
  local before
  before=$(newest_buffer)
  xdotool key F1
  wait_until "$wait_limit" queue_empty_after "$before" || fail "F1 did not empty the buffer"
}

# The marker is "a" (61 1E), or "b" for a group that tests "a" alone.
results=$work/survey.txt
group=()
flush() {
  [ ${#group[@]} -eq 0 ] && return
  marker=a
  marker_code=611e
  for combination in "${group[@]}"; do
    [ "${combination% *}" = "a 30" ] && marker=b marker_code=6230
  done
  survey_group "${group[@]}" | tee -a "$results"
  group=()
}
for combination in "${combinations[@]}"; do
  group+=("$combination")
  [ ${#group[@]} -eq 7 ] && flush
done
flush

{
  echo "# What DOSBox's enhanced BIOS stores for each key press: xdotool press, make"
  echo "# code, modifier held (- S C A), the stored character and scan code in hex,"
  echo "# or - for nothing. Written by tests/dos/key_survey.sh; the grey keys (KP_Enter"
  echo "# and KP_Divide among them) have the make codes of the keys they double."
  cat "$results"
} >"$reference"
echo "reference written to $reference" >&2

