#!/usr/bin/env bash
# The DOS end-to-end tests: the test build TATEST.COM runs in DOSBox under
# Xvfb and gets real key presses through xdotool. Every verdict comes from
# files the programs write (screen dumps, buffer bytes, vectors, directories
# the shell makes), never from DOSBox's exit code, and every wait is for a
# file or a process with a deadline, never a fixed sleep.
#
# The shipped TYPEAHD.COM, as it comes out of TYPEAHD.ZIP, runs too: it
# writes no files, so SCRDUMP.COM records the screen it leaves and KEYIN.COM
# queues keys that it must leave alone.
#
# usage: run_dos_tests.sh <dir with TATEST.COM, TYPEAHD.COM and the tools> <dos_replay> [case...]
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
com_dir=$(cd "$1" && pwd)
replay=$2
shift 2
conf=$here/dosbox.conf
cases_dir=$here/cases
golden_help=$here/../golden/help.txt
# The version TYPEAHD /? must name: the project's.
version=$(sed -n 's/^project(typeahead VERSION \([0-9.]*\).*/\1/p' "$here/../../CMakeLists.txt")

# Generous limits: the suite must hold on a loaded two-core machine.
wait_limit=${TA_DOS_WAIT:-60}      # seconds for one screen, file or exit
dosbox_limit=${TA_DOS_LIMIT:-240}  # seconds for one whole DOSBox run

work=$(mktemp -d "${TMPDIR:-/tmp}/typeahd-dos.XXXXXX")
xvfb_pid=""
dosbox_pid=""
passed=0
failed=0
failures=()

stop_dosbox() {
  if [ -n "$dosbox_pid" ]; then
    kill "$dosbox_pid" 2>/dev/null
    wait "$dosbox_pid" 2>/dev/null
    dosbox_pid=""
  fi
}

cleanup() {
  stop_dosbox
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  if [ "$failed" -eq 0 ] && [ -z "${TA_DOS_KEEP:-}" ]; then rm -rf "$work"; else echo "runs kept in $work"; fi
}
trap cleanup EXIT

# wait_until <seconds> <command...>: true once the command succeeds.
wait_until() {
  local limit=$1
  shift
  local deadline=$((SECONDS + limit))
  until "$@"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.05
  done
}

dosbox_running() { [ -n "$dosbox_pid" ] && kill -0 "$dosbox_pid" 2>/dev/null; }
dosbox_gone() { ! dosbox_running; }
has_file() { [ -e "$run/$1" ]; }
# DOS names come out in capitals; the tests do not rely on it.
has_name() { ls "$run" | grep -qix "$1"; }

start_x() {
  local fd_file=$work/display
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 800x600x24 3>"$fd_file" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  wait_until 30 test -s "$fd_file" || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
  export DISPLAY=:$(head -n1 "$fd_file")
  wait_until 30 xdpyinfo >/dev/null 2>&1 || { echo "Xvfb does not answer"; exit 1; }
}

# start_run <name> [command]: DOSBox in a fresh directory running the
# command if any, PCSTATE, TATEST and PCSTATE again, then the shell's
# prompt. Ready once the first screen is in.
start_run() {
  run=$work/$1
  mkdir -p "$run"
  copy_programs
  next_screen=0
  SDL_AUDIODRIVER=dummy timeout -k 5 "$dosbox_limit" dosbox -conf "$conf" \
    -c "mount c $run" -c "c:" -c "${2:-rem}" -c "PCSTATE BEFORE.BIN" -c "TATEST" \
    -c "PCSTATE AFTER.BIN" >"$run/dosbox.log" 2>&1 &
  dosbox_pid=$!
  local window
  window=$(timeout -k 5 "$wait_limit" xdotool search --sync --onlyvisible --name DOSBox | head -n1)
  [ -n "$window" ] || { note "no DOSBox window"; return 1; }
  wait_until "$wait_limit" xdotool windowfocus --sync "$window" || { note "no focus"; return 1; }
  wait_screen || return 1
}

copy_programs() {
  local program
  for program in TATEST PCSTATE SETMODE SCRDUMP KEYIN TYPEAHD; do
    [ ! -e "$com_dir/$program.COM" ] || cp "$com_dir/$program.COM" "$run/"
  done
}

# start_batch <name> <command...>: DOSBox in a fresh directory running the
# commands from a batch file (DOSBox takes only a few commands of its own
# command line), then the shell's prompt; ready once its window has the
# focus.
start_batch() {
  run=$work/$1
  shift
  mkdir -p "$run"
  copy_programs
  [ -e "$run/TYPEAHD.COM" ] || { note "no TYPEAHD.COM from the zip in $com_dir"; return 1; }
  printf '%s\r\n' "$@" >"$run/TEST.BAT"
  SDL_AUDIODRIVER=dummy timeout -k 5 "$dosbox_limit" dosbox -conf "$conf" \
    -c "mount c $run" -c "c:" -c "TEST" >"$run/dosbox.log" 2>&1 &
  dosbox_pid=$!
  window=$(timeout -k 5 "$wait_limit" xdotool search --sync --onlyvisible --name DOSBox | head -n1)
  [ -n "$window" ] || { note "no DOSBox window"; return 1; }
  wait_until "$wait_limit" xdotool windowfocus --sync "$window" || { note "no focus"; return 1; }
}

# DOSBox names the program it runs in its window's title.
running_program() { xdotool getwindowname "$window" 2>/dev/null | grep -q "Program: *$1\$"; }

# screen_text <dump>: the 80x25 characters of a screen dump, one row a line.
screen_text() {
  od -An -v -tu1 -w2 "$run/$1" | awk '{printf "%c", ($1 >= 32 && $1 < 127) ? $1 : 63}' | fold -w80
}

# Every line of a text ends in CR LF.
crlf_lines() {
  [ -s "$1" ] && ! LC_ALL=C grep -qv $'\r$' "$1" && [ "$(tail -c1 "$1" | od -An -tx1 | tr -d ' ')" = 0a ]
}

screen_name() { printf 'S%03d.SCR' "$1"; }
buffer_name() { printf 'K%03d.BDA' "$1"; }

wait_screen() {
  local name
  name=$(screen_name "$next_screen")
  if ! wait_until "$wait_limit" has_file "$name"; then
    note "screen $name never came"
    return 1
  fi
  next_screen=$((next_screen + 1))
}

# press <xdotool key>: one key, then the screen it leads to.
press() {
  xdotool key "$1" || { note "xdotool could not press $1"; return 1; }
  wait_screen
}

# press_keys <keys file>: every key of the file in turn (the format is read
# by dos_replay too: xdotool name, make code, modifiers).
press_keys() {
  local name make modifiers
  while read -r name make modifiers; do
    case "$name" in '' | '#'*) continue ;; esac
    press "$name" || return 1
  done <"$cases_dir/$1"
}

# type_at_prompt <xdotool keys...>: keys for the shell once the program is gone.
type_at_prompt() {
  wait_until "$wait_limit" has_file AFTER.BIN || { note "PCSTATE did not run after the program"; return 1; }
  xdotool key "$@"
}

note() {
  case_notes+=("$*")
}

# byte <file> <offset>: one byte of a file, in decimal.
byte() { od -An -tu1 -j "$2" -N1 "$run/$1" | tr -d ' '; }
bytes() { od -An -tx1 -v -j "$2" -N "$3" "$run/$1" | tr -d ' \n'; }

# Row 1 of the exit screen holds the message, every other row is blank, and
# the cursor waits at the start of row 4.
check_exit_screen() {
  local message=$1 dump
  wait_until "$wait_limit" has_file END.TXT || { note "the program did not end"; return; }
  dump=$(ls "$run" | grep -x 'S[0-9][0-9][0-9].SCR' | sort | tail -n1)
  local text
  text=$(od -An -v -tu1 -w2 "$run/$dump" | awk '{printf "%c", ($1 >= 32 && $1 < 127) ? $1 : 63}')
  local row1=${text:0:80}
  [ "${row1%"${row1##*[! ]}"}" = "$message" ] || note "exit screen row 1 is '$row1'"
  [ -z "$(tr -d ' ' <<<"${text:80}")" ] || note "exit screen has more than its message"
  [ "$(tr -d '\r\n' <"$run/END.TXT")" = "04 01" ] || note "cursor at the end: $(cat "$run/END.TXT")"
}

# The vectors while the program ran differ from those before it, and after
# it they are back: INT 1Bh and 23h, and for the keys INT 15h, since
# DOSBox's BIOS calls the keyboard intercept (its feature byte 1 is 70h),
# with INT 9 left alone. "offset while running / offset before and after".
check_vectors() {
  wait_until "$wait_limit" has_file AFTER.BIN || { note "PCSTATE did not run after the program"; return; }
  local before running after v taken
  for v in 0/0 4/4 8/8 12/53; do
    before=$(bytes BEFORE.BIN "${v#*/}" 4)
    running=$(bytes RUNNING.VEC "${v%/*}" 4)
    after=$(bytes AFTER.BIN "${v#*/}" 4)
    taken=yes
    [ "$before" != "$running" ] || taken=no
    case $v in
      0/0) [ "$taken" = no ] || note "INT 9 was taken over where the intercept is there" ;;
      *) [ "$taken" = yes ] || note "vector at ${v%/*} in RUNNING.VEC was never taken over" ;;
    esac
    [ "$before" = "$after" ] || note "vector at ${v%/*} not restored: $before before, $after after"
  done
}

# queued_after: the keystrokes left in the buffer after the program, as hex
# pairs character+scan, oldest first.
queued_after() {
  local head tail out="" offset
  head=$(byte AFTER.BIN 12)
  tail=$(byte AFTER.BIN 14)
  offset=$head
  while [ "$offset" -ne "$tail" ]; do
    out+="$(bytes AFTER.BIN $((12 + offset - 26)) 2) "
    offset=$((offset + 2))
    [ "$offset" -gt 60 ] && offset=30
  done
  echo "${out% }"
}

check_replay() {
  local output
  if ! output=$("$replay" replay "$cases_dir/$1" "$run" 2>&1); then
    note "simulated PC and DOSBox differ:"
    note "$output"
  fi
}

# --- the cases ------------------------------------------------------------

# F2 hands the queued keys on: the shell reads "exit" and DOSBox quits.
case_f2_exit() {
  start_run f2_exit && press_keys f2_exit.keys || return
  check_exit_screen "Executing Keyboard Buffer..."
  check_vectors
  [ "$(queued_after)" = "6512 782d 6917 7414 0d1c" ] || note "left in the buffer: $(queued_after)"
  wait_until "$wait_limit" dosbox_gone || note "DOSBox did not quit after exit was handed on"
  check_replay f2_exit.keys
}

# The control case: "dir" handed on must not end DOSBox; the prompt takes
# typing afterwards.
case_f2_dir() {
  start_run f2_dir && press_keys f2_dir.keys || return
  check_exit_screen "Executing Keyboard Buffer..."
  check_vectors
  type_at_prompt m d space d o n e Return
  wait_until "$wait_limit" has_name DONE || note "typing at the prompt after dir did nothing"
  dosbox_running || note "DOSBox quit after dir"
  check_replay f2_dir.keys
}

# F3 takes the typed keys out: "md leak" never reaches the shell.
case_f3_quit() {
  start_run f3_quit && press_keys f3_quit.keys || return
  check_exit_screen "Have a nice day!"
  check_vectors
  [ -z "$(queued_after)" ] || note "left in the buffer: $(queued_after)"
  type_at_prompt m d space d o n e Return
  wait_until "$wait_limit" has_name DONE || note "typing at the prompt after F3 did nothing"
  has_name LEAK && note "the keys typed before F3 reached the shell"
  check_replay f3_quit.keys
}

# Shift-, Ctrl- and Alt-F2 end the program like F2 and never enter the
# buffer: only "exit" and Enter are left, and DOSBox quits.
case_modified_f2() {
  local modifier=$1
  start_run "${modifier}_f2" && press_keys "${modifier}_f2.keys" || return
  check_exit_screen "Executing Keyboard Buffer..."
  check_vectors
  [ "$(queued_after)" = "6512 782d 6917 7414 0d1c" ] || note "left in the buffer: $(queued_after)"
  wait_until "$wait_limit" dosbox_gone || note "DOSBox did not quit"
  check_replay "${modifier}_f2.keys"
}
case_shift_f2() { case_modified_f2 shift; }
case_ctrl_f2() { case_modified_f2 ctrl; }
case_alt_f2() { case_modified_f2 alt; }

# F4 shows the help screen; any key goes back to the live display.
case_f4_help() {
  start_run f4_help && press_keys f4_help.keys || return
  local output
  # Screens: 0 start, 1 and 2 after "a" and "b", 3 the help screen.
  output=$("$replay" golden "$golden_help" "$run/S003.SCR") || note "help screen: $output"
  check_exit_screen "Have a nice day!"
  check_replay f4_help.keys
}

# F1 empties the buffer at the tail and restarts: the head stands where the
# tail stood before, and the restarted display shows it.
case_f1_restart() {
  start_run f1_restart && press_keys f1_restart.keys || return
  # Screens: 0 start, 1-3 after "abc", 4 after F1.
  local tail_before head_after tail_after
  tail_before=$(byte "$(buffer_name 3)" 2)
  head_after=$(byte "$(buffer_name 4)" 0)
  tail_after=$(byte "$(buffer_name 4)" 2)
  [ "$head_after" = "$tail_before" ] || note "head after F1 is $head_after, the tail was $tail_before"
  [ "$tail_after" = "$tail_before" ] || note "tail moved from $tail_before to $tail_after"
  check_exit_screen "Have a nice day!"
  check_replay f1_restart.keys
}

# The grey cursor keys reach the buffer as 0xE0 and their scan code, F11
# as 0 and 133, Alt-Esc as 0xF0 and 1; each row shows the bytes as stored
# and names the key, with the small square in the Chr column and in the
# window. The keys file cannot tell a grey key from its pad twin, so no
# replay here.
case_grey_keys() {
  start_run grey_keys && press_keys grey_keys.keys || return
  # Screens: 0 start, 1-5 after the five keys; K005 and S005 hold all five.
  local dump head offset row text n=0 expected slots=""
  dump=$(screen_name 5)
  head=$(byte "$(buffer_name 5)" 0)
  while IFS= read -r expected; do
    offset=$((head + 2 * n))
    [ "$offset" -gt 60 ] && offset=$((offset - 32))
    n=$((n + 1))
    slots+=$(bytes "$(buffer_name 5)" $((offset - 26)) 2)
    row=$(((offset - 30) / 2 + 7))
    text=$(screen_text "$dump" | sed -n "${row}p")
    [ "${text:21:46}" = "$expected" ] || note "row $row reads '${text:21:46}', not '$expected'"
    [ "$(byte "$dump" $((((row - 1) * 80 + 31) * 2)))" = 254 ] || note "row $row: Chr is no square"
    [ "$(byte "$dump" $(((80 + 32 + (offset - 30) / 2) * 2)))" = 254 ] ||
      note "key $n: no square in the window"
  done <<'ROWS'
224  72   ?   Extended  Cursor up       Queued
224  75   ?   Extended  Cursor left     Queued
224  83   ?   Extended  Del             Queued
  0 133   ?   Extended  F11             Queued
240   1   ?   Extended  Alt-Esc         Queued
ROWS
  [ "$slots" = "e048e04be0530085f001" ] || note "keys stored as $slots"
  check_exit_screen "Have a nice day!"
}

# Started in 40-column text, the program switches to 80x25 colour text and
# at the end sets the 40 columns back, with the cursor shape it found.
case_other_mode() {
  start_run other_mode "SETMODE 1" && press_keys other_mode.keys || return
  wait_until "$wait_limit" has_file AFTER.BIN || { note "PCSTATE did not run after the program"; return; }
  [ "$(byte BEFORE.BIN 50)" = 1 ] || note "SETMODE did not set mode 1: $(byte BEFORE.BIN 50)"
  [ "$(byte AFTER.BIN 50)" = 1 ] || note "mode after the program: $(byte AFTER.BIN 50)"
  [ "$(bytes AFTER.BIN 51 2)" = "$(bytes BEFORE.BIN 51 2)" ] ||
    note "cursor shape $(bytes BEFORE.BIN 51 2) before, $(bytes AFTER.BIN 51 2) after"
  [ "$(byte "$(buffer_name 1)" 40)" = 3 ] || note "mode while running: $(byte "$(buffer_name 1)" 40)"
  check_vectors
}

# A long run of keys of every kind, compared screen by screen with the
# simulated PC started from DOSBox's own buffer.
case_differential() {
  start_run differential && press_keys differential.keys || return
  check_exit_screen "Have a nice day!"
  check_replay differential.keys
  check_stack_after_f1 differential.keys
}

# Every F1 abandons the work it cut into and restarts from the same frame,
# so the live display after each F1 runs at the same stack depth.
check_stack_after_f1() {
  local name make modifiers n=0 depths=()
  while read -r name make modifiers; do
    case "$name" in '' | '#'*) continue ;; esac
    n=$((n + 1))
    [ "$name" = F1 ] && depths+=("$(bytes "$(buffer_name "$n")" 36 4)")
  done <"$cases_dir/$1"
  [ ${#depths[@]} -ge 2 ] || { note "fewer than two F1 presses to compare"; return; }
  [ "$(printf '%s\n' "${depths[@]}" | sort -u | wc -l)" -eq 1 ] ||
    note "stack after each F1: ${depths[*]}"
}

# The TYPEAHD.COM of the zip, as a user starts it: a key, then F3, and the
# screen it leaves says goodbye; the buffer is empty and the vectors are
# back.
case_shipped_f3() {
  start_batch shipped_f3 "PCSTATE BEFORE.BIN" "TYPEAHD" "SCRDUMP END.SCR" "PCSTATE AFTER.BIN" || return
  # DOSBox names the program as DOS loads it, and reads X events only
  # between its slices of 20,000 cycles, so a key sent once the title shows
  # comes at least one slice later: far more than the program needs to take
  # over INT 9, which it does before it draws anything.
  wait_until "$wait_limit" running_program TYPEAHD || { note "TYPEAHD never ran"; return; }
  xdotool key a F3 || { note "xdotool could not press a, F3"; return; }
  if ! wait_until "$wait_limit" has_file AFTER.BIN; then
    note "TYPEAHD did not end after F3"
    return
  fi
  local row1
  row1=$(screen_text END.SCR | head -n1)
  [ "${row1%"${row1##*[! ]}"}" = "Have a nice day!" ] || note "row 1 after F3 is '$row1'"
  [ -z "$(queued_after)" ] || note "left in the buffer: $(queued_after)"
  [ "$(bytes BEFORE.BIN 0 12)$(bytes BEFORE.BIN 53 4)" = "$(bytes AFTER.BIN 0 12)$(bytes AFTER.BIN 53 4)" ] ||
    note "vectors $(bytes BEFORE.BIN 0 12) $(bytes BEFORE.BIN 53 4) before, $(bytes AFTER.BIN 0 12) $(bytes AFTER.BIN 53 4) after"
}

# The command line, one run per row: arguments | exit code | the file its
# standard output goes to | text that file holds | text on the screen. The
# keys KEYIN queues first ("exit" and Enter) must still be there for the
# shell afterwards, so DOSBox quits at the end.
argument_cases() {
  cat <<CASES
/?|0|USAGE.TXT|TYPEAHD $version: a live view|
 /? |0|SPACED.TXT|TYPEAHD /?    show this text|
/x|2|BADX.TXT||TYPEAHD: unknown argument: /x
foo bar|2|BADFOO.TXT||TYPEAHD: unknown argument: foo bar
/?/?|2|BADQQ.TXT||TYPEAHD: unknown argument: /?/?
CASES
}

case_arguments() {
  local commands=("KEYIN exit~" "PCSTATE BEFORE.BIN") n=0 args code out text shown
  while IFS='|' read -r args code out text shown; do
    n=$((n + 1))
    # SCRDUMP sets the exit code anew, so it comes after the tests of it.
    commands+=("CLS" "TYPEAHD $args > $out" "IF ERRORLEVEL 1 MD R${n}L1" "IF ERRORLEVEL 2 MD R${n}L2"
               "IF ERRORLEVEL 3 MD R${n}L3" "SCRDUMP R$n.SCR")
  done < <(argument_cases)
  commands+=("PCSTATE AFTER.BIN")
  start_batch arguments "${commands[@]}" || return
  wait_until "$wait_limit" has_file AFTER.BIN || { note "the batch never ended"; return; }
  [ -n "$version" ] || note "no version found in CMakeLists.txt"
  local levels level
  n=0
  while IFS='|' read -r args code out text shown; do
    n=$((n + 1))
    levels=0
    for level in 1 2 3; do has_name "R${n}L$level" && levels=$level; done
    [ "$levels" = "$code" ] || note "TYPEAHD $args: exit code $levels, not $code"
    if [ -n "$text" ]; then
      grep -qF -- "$text" "$run/$out" || note "TYPEAHD $args: no '$text' in its output"
      crlf_lines "$run/$out" || note "TYPEAHD $args: its output has lines without CR LF"
    else
      [ ! -s "$run/$out" ] || note "TYPEAHD $args: wrote to its standard output: $(cat "$run/$out")"
    fi
    [ -z "$shown" ] || screen_text "R$n.SCR" | grep -qF -- "$shown" ||
      note "TYPEAHD $args: no '$shown' on the screen"
  done < <(argument_cases)
  [ "$(bytes BEFORE.BIN 0 48)" = "$(bytes AFTER.BIN 0 48)" ] ||
    note "vectors or buffer changed: $(bytes BEFORE.BIN 0 48) before, $(bytes AFTER.BIN 0 48) after"
  [ "$(byte BEFORE.BIN 50)" = "$(byte AFTER.BIN 50)" ] || note "video mode changed"
  [ "$(bytes BEFORE.BIN 53 4)" = "$(bytes AFTER.BIN 53 4)" ] || note "INT 15h changed"
  [ "$(queued_after)" = "6500 7800 6900 7400 0d1c" ] || note "left in the buffer: $(queued_after)"
  wait_until "$wait_limit" dosbox_gone || note "DOSBox did not quit: the shell never read the queued exit"
}

all_cases=(f2_exit f2_dir f3_quit shift_f2 ctrl_f2 alt_f2 f4_help f1_restart grey_keys other_mode
           differential shipped_f3 arguments)

# --- the run ----------------------------------------------------------------

for tool in dosbox Xvfb xdotool xdpyinfo; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-test-deps)"; exit 1; }
done
[ -x "$replay" ] || { echo "no replay tool at $replay"; exit 1; }

start_x
selected=("$@")
[ ${#selected[@]} -gt 0 ] || selected=("${all_cases[@]}")
for name in "${selected[@]}"; do
  case_notes=()
  "case_$name"
  stop_dosbox
  if [ ${#case_notes[@]} -eq 0 ]; then
    passed=$((passed + 1))
    echo "PASS $name"
  else
    failed=$((failed + 1))
    failures+=("$name")
    echo "FAIL $name"
    printf '    %s\n' "${case_notes[@]}"
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
