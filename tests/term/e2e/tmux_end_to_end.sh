#!/usr/bin/env bash
# The real typeahead binary in a tmux pane, driven with send-keys and read
# back with capture-pane. Every wait polls the pane with a deadline; each
# scenario has its own tmux server on a private socket, killed at the end.
#
# usage: tmux_end_to_end.sh TYPEAHEAD TIOCSTI_PROBE NO_TIOCSTI SCENARIO
set -euo pipefail

BIN=$1
PROBE=$2
NO_TIOCSTI=$3
SCENARIO=$4
SKIP=77

export LC_ALL=C.UTF-8
command -v tmux >/dev/null || { echo "tmux is not installed"; exit $SKIP; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/typeahead-e2e.XXXXXX")
# The server's socket in WORK, so that it goes with it.
SOCKET=$WORK/tmux.sock
cleanup() {
  # Each pane leads a session of its own: once the server has gone, its
  # processes end (a shell writing its history into WORK as it goes), and
  # WORK is removed after the last of them.
  local panes deadline
  panes=$(tmux -S "$SOCKET" list-panes -a -F '#{pane_pid}' 2>/dev/null) || true
  tmux -S "$SOCKET" kill-server 2>/dev/null || true
  deadline=$((SECONDS + 15))
  for pane in $panes; do
    while pgrep -s "$pane" >/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.05; done
  done
  rm -rf "$WORK" 2>/dev/null || echo "left behind: $WORK"
  return 0
}
trap cleanup EXIT

printf 'set -g status off\nset -g remain-on-exit on\n' >"$WORK/tmux.conf"
T() { tmux -S "$SOCKET" -f "$WORK/tmux.conf" "$@"; }

fail() {
  echo "FAIL [$SCENARIO]: $*"
  echo "--- pane ---"
  T capture-pane -p -t ta 2>/dev/null || true
  exit 1
}

# start COMMAND [COLUMNS ROWS]
start() { T new-session -d -s ta -x "${2:-80}" -y "${3:-25}" "$1"; }
pane() { T capture-pane -p -t ta; }
pane_colours() { T capture-pane -p -e -t ta; }
row() { pane | sed -n "${1}p"; }

# Polls until the condition holds; 15 s at most, however slow the machine.
eventually() {
  local what=$1
  shift
  local deadline=$((SECONDS + 15))
  until "$@"; do
    [ $SECONDS -lt $deadline ] || fail "timed out waiting for $what"
    sleep 0.05
  done
}
shows() { pane | grep -qF -- "$1"; }
row_is() { [ "$(row "$1")" = "$2" ]; }
row_is_somewhere() { pane | grep -qx -- "$1"; }
file_has() { [ -s "$1" ] && grep -qF -- "$2" "$1"; }
wait_shows() { eventually "\"$1\" on the screen" shows "$1"; }
wait_ready() { wait_shows "Ready for you"; }
expect_row() { eventually "row $1 to read \"$2\"" row_is "$1" "$2"; }

# The program, then what the shell would do next: its status, the terminal
# modes, and the lines read from the terminal (what F2 handed back first).
after_program='echo "status=$?" >'"$WORK"'/status; stty -a >'"$WORK"'/stty; while IFS= read -r line; do printf "%s\n" "$line" >>'"$WORK"'/out; done'
with_shell() { echo "sh -c '$1; $after_program'"; }

# What the program asks tmux for (the application keypad, tmux's extended
# keys) is on while it runs and off once it has gone: then the pad's 1
# comes as 1, not ESC O q, and Ctrl-Enter as nothing (tmux has no other
# form for it), not CSI 13 ; 5 u, so what reads the pane's lines into FILE
# reads "1" before the Enter.
keypad_is() { [ "$(T display -p -t ta '#{keypad_flag}')" = "$1" ]; }
last_line_of() { [ -s "$1" ] && [ "$(tail -n 1 "$1")" = "$2" ]; }
keys_as_found() {
  eventually "the pane's keypad off" keypad_is 0
  T send-keys -t ta KP1 C-Enter Enter
  eventually "the pad's 1 and Ctrl-Enter as before the program" last_line_of "$1" 1
}
# An interactive shell at its prompt reads a line into FILE. Keys typed
# before the shell's line editor has given the terminal back (while it
# still reads raw) are not read as a line: the command says when it reads.
read_a_line() {
  T send-keys -t ta "echo 'reading ${1##*/}'; IFS= read -r k; echo \"\$k\" >>$1" Enter
  eventually "the shell to read a line" row_is_somewhere "reading ${1##*/}"
}

restored_modes() {
  file_has "$WORK/stty" "icanon" || return 1
  ! grep -qE '(^| )-icanon' "$WORK/stty" && ! grep -qE '(^| )-echo( |$)' "$WORK/stty" &&
    ! grep -qE '(^| )-isig' "$WORK/stty"
}

case $SCENARIO in
typing)
  start "$(with_shell "$BIN")"
  wait_ready
  T send-keys -t ta 'abc'
  expect_row 1 'Buffer head is at 1054 / &H41E  1234567890123456  <== Physical buffer position'
  expect_row 2 'Buffer last is at 1058 / &H422  abc■■■■■■■■■■■■■  <== Physical buffer contents'
  expect_row 3 'Buffer tail is at 1060 / &H424  123^              <== Relative buffer position'
  expect_row 4 'Buffer contains  3 characters   H LT              <== (H)ead / (L)ast / (T)ail'
  expect_row 7 '1054 41E    1    1    97  30   a   Standard  Lower case      Queued    Head'
  expect_row 9 '1058 422    3    3    99  46   c   Standard  Lower case      Queued    Last'
  expect_row 10 '1060 424    4          0   0   ■   Extended  Ctrl-Break      Inactive  Tail'
  # Queued slots are light green in the buffer window.
  pane_colours | sed -n 2p | grep -qF $'\e[92m abc' || pane_colours | sed -n 2p | grep -qF $'\e[92mabc' ||
    fail "queued slots not light green"
  # Keys a shell would take as signals or flow control are keystrokes here.
  T send-keys -t ta C-c C-z C-s C-q F5 Up
  expect_row 4 'Buffer contains  9 characters   H       LT        <== (H)ead / (L)ast / (T)ail'
  expect_row 10 '1060 424    4    4     3  46   .   Control   ETX             Queued'
  expect_row 14 '1068 42C    8    8     0  63   ■   Extended  F5              Queued'
  # The terminal's Up is the grey key, which the BIOS marks with 0xE0: the
  # cursor key, not the character 224.
  expect_row 15 '1070 42E    9    9   224  72   ■   Extended  Cursor up       Queued    Last'
  # F11 has an enhanced keyboard's code; Alt-Esc is stored after 0xF0.
  T send-keys -t ta F11 M-Escape
  expect_row 16 '1072 430   10   10     0 133   ■   Extended  F11             Queued'
  expect_row 17 '1074 432   11   11   240   1   ■   Extended  Alt-Esc         Queued    Last'
  # Filled up: the buffer takes 15, the rest ring the bell.
  T send-keys -t ta 'defghij'
  wait_shows 'Buffer is full'
  expect_row 4 'Buffer contains 15 characters   H             LT  <== (H)ead / (L)ast / (T)ail'
  T send-keys -t ta F3
  eventually "the program to end" file_has "$WORK/status" "status=0"
  ;;

typed-ahead)
  start "sh -c 'echo waiting; while [ ! -e $WORK/go ]; do sleep 0.05; done; exec $BIN'"
  wait_shows waiting
  T send-keys -t ta 'xy' F1 F4 Enter
  touch "$WORK/go"
  wait_ready
  # There at the first refresh, F1 and F4 as keystrokes: not armed yet.
  expect_row 4 'Buffer contains  5 characters   H   LT            <== (H)ead / (L)ast / (T)ail'
  expect_row 7 '1054 41E    1    1   120  45   x   Standard  Lower case      Queued    Head'
  expect_row 9 '1058 422    3    3     0  59   ■   Extended  F1              Queued'
  expect_row 10 '1060 424    4    4     0  62   ■   Extended  F4              Queued'
  expect_row 11 '1062 426    5    5    13  28   .   Control   CR - Carriage   Queued    Last'
  # Armed now: F1 is the command.
  T send-keys -t ta F1
  expect_row 4 'Buffer contains  0 characters        T            <== (H)ead / (L)ast / (T)ail'
  expect_row 5 'Address    Position   ASCII     Buffer is empty'
  expect_row 11 '1062 426    5         13  28   .   Control   CR - Carriage   Inactive'
  ;;

hand-back)
  start "sh -c '$PROBE $WORK/tiocsti; $BIN 2>$WORK/err; $after_program'"
  wait_ready
  eventually "the program to ask tmux for the keypad" keypad_is 1
  T send-keys -t ta 'echo handed' Enter
  wait_shows 'Buffer contains 12 characters'
  T send-keys -t ta F2
  eventually "the program to end" file_has "$WORK/status" "status="
  eventually "the modes restored" restored_modes
  if grep -q allowed "$WORK/tiocsti"; then
    eventually "the handed line" file_has "$WORK/out" "echo handed"
    [ "$(cat "$WORK/out")" = "echo handed" ] || fail "read \"$(cat "$WORK/out")\""
    grep -q "status=0" "$WORK/status" || fail "$(cat "$WORK/status")"
    [ ! -s "$WORK/err" ] || fail "stderr: $(cat "$WORK/err")"
  else
    grep -q "status=1" "$WORK/status" || fail "$(cat "$WORK/status") where TIOCSTI is refused"
    grep -qF "could not hand the queued keys back" "$WORK/err" || fail "stderr: $(cat "$WORK/err")"
    grep -qF "echo handed<Enter>" "$WORK/err" || fail "keys not listed: $(cat "$WORK/err")"
  fi
  # The exit screen on the normal screen: the message and two empty lines.
  # The handed keys are not echoed: the next reader shows them if it wants.
  # The pane may have scrolled when its shell ended, so the history counts
  # too.
  lines=$(T capture-pane -p -S - -t ta | grep -A3 -F 'Executing Keyboard Buffer...') ||
    fail "no exit message"
  [ "$(echo "$lines" | sed -n 2,3p | tr -d ' \n')" = "" ] || fail "no two empty lines: $lines"
  ! T capture-pane -p -S - -t ta | grep -qF 'echo handed' || fail "the handed keys were echoed"
  keys_as_found "$WORK/out"
  ;;

quit)
  start "$(with_shell "$BIN")"
  wait_ready
  eventually "the program to ask tmux for the keypad" keypad_is 1
  T send-keys -t ta 'abc'
  wait_shows 'Buffer contains  3 characters'
  T send-keys -t ta F3
  eventually "the program to end" file_has "$WORK/status" "status=0"
  wait_shows 'Have a nice day!'
  eventually "the modes restored" restored_modes
  # Nothing was handed: the shell reads only what is typed now.
  T send-keys -t ta 'typed later' Enter
  eventually "the line read" file_has "$WORK/out" "typed later"
  [ "$(cat "$WORK/out")" = "typed later" ] || fail "read \"$(cat "$WORK/out")\""
  keys_as_found "$WORK/out"
  ;;

help)
  start "$(with_shell "$BIN")" 82 27
  wait_ready
  T send-keys -t ta 'ab'
  wait_shows 'Buffer contains  2 characters'
  T send-keys -t ta F4
  wait_shows 'This program displays the contents of the'
  # The frame around the screen shows the help screen's blue border. Row 2:
  # the top row is erased in blue, and capture-pane leaves out erased cells
  # at the end of a line although tmux draws them blue.
  pane_colours | sed -n 2p | grep -qF $'\e[44m' || fail "no blue border"
  T send-keys -t ta x
  wait_ready
  # An empty buffer after help: the key that left it was read too.
  expect_row 5 ' Buffer contains  0 characters      T              <== (H)ead / (L)ast / (T)ail'
  T send-keys -t ta F3
  eventually "the program to end" file_has "$WORK/status" "status=0"
  ;;

small)
  # A terminal's default size, one row short: what is wrong and what to do.
  start "$(with_shell "$BIN")" 80 24
  expect_row 11 '                  typeahead needs a terminal of at least 80x25'
  expect_row 12 '                               this one is 80x24'
  expect_row 14 '           Make the window larger and it goes on at once; F3 ends it.'
  # Keys still queue while the display cannot show.
  T send-keys -t ta 'ab'
  T resize-window -t ta -x 80 -y 25
  wait_ready
  expect_row 4 'Buffer contains  2 characters   HLT               <== (H)ead / (L)ast / (T)ail'
  T resize-window -t ta -x 70 -y 25
  wait_shows '70x25'
  T resize-window -t ta -x 82 -y 27
  expect_row 5 ' Buffer contains  2 characters   HLT               <== (H)ead / (L)ast / (T)ail'
  # F3 ends the program while the notice shows, as the notice says.
  T resize-window -t ta -x 60 -y 20
  wait_shows '60x20'
  T send-keys -t ta F3
  eventually "the program to end" file_has "$WORK/status" "status=0"
  ;;

signal-TERM | signal-HUP | signal-INT | signal-QUIT)
  signal=${SCENARIO#signal-}
  start "$(with_shell "sh -c \"echo \\\$\\\$ >$WORK/pid; exec $BIN\"")"
  wait_ready
  eventually "the program to ask tmux for the keypad" keypad_is 1
  kill "-$signal" "$(cat "$WORK/pid")"
  eventually "the shell to go on" file_has "$WORK/status" "status="
  eventually "the modes restored" restored_modes
  [ "$(T display -p -t ta '#{alternate_on}')" = 0 ] || fail "still on the alternate screen"
  keys_as_found "$WORK/out"
  ;;

suspend)
  # A stop needs a shell with job control to come back from, as in real use.
  start "env -i PATH=$PATH HOME=$WORK TERM=screen PS1='$ ' bash --norc --noprofile -i"
  wait_shows '$'
  # Every byte the pane gets, to count what the program turns on and off.
  T pipe-pane -o -t ta "cat >>$WORK/pane.out"
  T send-keys -t ta "sh -c 'echo \$\$ >$WORK/pid; exec $BIN'" Enter
  wait_ready
  eventually "the program to ask tmux for the keypad" keypad_is 1
  T send-keys -t ta 'a'
  wait_shows 'Buffer contains  1 characters'
  pid=$(cat "$WORK/pid")
  kill -TSTP "$pid"
  stopped() { grep -q '^State:.*T' "/proc/$pid/status"; }
  eventually "the program to stop" stopped
  eventually "the normal screen while stopped" [ "$(T display -p -t ta '#{alternate_on}')" = 0 ]
  T send-keys -t ta "stty -a >$WORK/stty" Enter
  eventually "the modes restored while stopped" restored_modes
  read_a_line "$WORK/stopped"
  keys_as_found "$WORK/stopped"
  # Continued in the background, it leaves the terminal to the shell until
  # it is brought back.
  T send-keys -t ta 'bg' Enter
  # Asleep again after the stop: it has been continued and has done all it
  # does for that (a program that took the terminal in the background would
  # be stopped again, by SIGTTOU).
  asleep() { grep -q '^State:.*S' "/proc/$pid/status"; }
  eventually "the program to run in the background and wait" asleep
  [ "$(T display -p -t ta '#{alternate_on}')" = 0 ] || fail "took the screen in the background"
  T send-keys -t ta 'fg' Enter
  wait_ready
  wait_shows 'Buffer contains  1 characters'
  eventually "the keypad asked for again" keypad_is 1
  T send-keys -t ta 'b'
  wait_shows 'Buffer contains  2 characters'
  T send-keys -t ta F3
  wait_shows 'Have a nice day!'
  # Twice on, twice off: the start and the return from the stop. The pane's
  # copy has it all once it has the program's last words.
  eventually "the pane's copy to end" file_has "$WORK/pane.out" 'Have a nice day!'
  on=$(grep -o $'\e\[?1049h' "$WORK/pane.out" | wc -l)
  off=$(grep -o $'\e\[?1049l' "$WORK/pane.out" | wc -l)
  [ "$on" = 2 ] && [ "$off" = 2 ] || fail "alternate screen on $on times, off $off times"
  # What the program asked tmux for, twice on, twice off, each off before
  # the next on and before the normal screen.
  modes=$(grep -ao $'\e\[>4;1m\e=\|\e>\e\[>4m\|\e\[?1049l' "$WORK/pane.out" | tr -d '\033' | tr '\n' ' ')
  [ "$modes" = '[>4;1m= >[>4m [?1049l [>4;1m= >[>4m [?1049l ' ] || fail "modes: $modes"
  read_a_line "$WORK/ended"
  keys_as_found "$WORK/ended"
  ;;

kill-9)
  # No program can put anything back after SIGKILL: the alternate screen,
  # the hidden cursor and what tmux was asked for stay. The way back
  # docs/terminals.md gives for tmux, typed in the pane, restores all of it.
  start "env -i PATH=$PATH HOME=$WORK TERM=screen PS1='$ ' bash --norc --noprofile -i"
  wait_shows '$'
  T send-keys -t ta "sh -c 'echo \$\$ >$WORK/pid; exec $BIN'" Enter
  wait_ready
  kill -KILL "$(cat "$WORK/pid")"
  modes_are() { [ "$(T display -p -t ta '#{alternate_on} #{cursor_flag}')" = "$1" ]; }
  wait_shows Killed
  modes_are "1 0" && keypad_is 1 || fail "the program's modes gone by themselves"
  T send-keys -t ta "stty sane; printf '\\e>\\e[>4m\\e[?2026l\\e[?2004l\\e[0m\\e[?25h\\e[?1049l'" Enter
  eventually "the normal screen and the cursor back" modes_are "0 1"
  T send-keys -t ta "stty -a >$WORK/stty" Enter
  eventually "the modes restored" restored_modes
  read_a_line "$WORK/keys"
  keys_as_found "$WORK/keys"
  ;;

paste-behind-F2)
  # A long multi-line paste (3,000 lines of commands, 120 KB) right behind
  # F2, in bash: the program asks for bracketed paste, so tmux marks it, and
  # the paste is one action, far longer than the terminal's input queue
  # takes: it is listed whole, and the shell runs none of it, not even the
  # part the program had not read when F2 ended it. The program is stopped
  # while both are sent, so the paste comes behind F2 whatever the machine's
  # speed; bash without job control leaves it stopped.
  start "env -i PATH=$PATH HOME=$WORK TERM=screen PS1='$ ' bash --norc --noprofile -i"
  wait_shows '$'
  for i in $(seq -w 1 3000); do echo "echo L$i >>$WORK/ran"; done >"$WORK/paste"
  T load-buffer -b paste "$WORK/paste"
  T send-keys -t ta "set +m; sh -c 'echo \$\$ >$WORK/pid; exec $BIN' 2>$WORK/err; echo status=\$? >$WORK/status" Enter
  wait_ready
  pid=$(cat "$WORK/pid")
  kill -STOP "$pid"
  stopped() { grep -q '^State:.*T' "/proc/$pid/status"; }
  eventually "the program to stop" stopped
  T send-keys -t ta F2
  T paste-buffer -b paste -p -t ta
  kill -CONT "$pid"
  eventually "the program to end" file_has "$WORK/status" "status="
  grep -q "status=1" "$WORK/status" || fail "$(cat "$WORK/status")"
  listed=$(sed -n 2p "$WORK/err")
  [ "$listed" = "$(sed 's/$/<Enter>/' "$WORK/paste" | tr -d '\n')" ] ||
    fail "the paste not listed whole: $(head -c 300 "$WORK/err")"
  # bash at its prompt again, having run nothing of it.
  T send-keys -t ta "echo after >>$WORK/ran" Enter
  eventually "the command after it" file_has "$WORK/ran" after
  [ "$(cat "$WORK/ran")" = after ] || fail "the shell ran: $(head -3 "$WORK/ran")"
  ;;

hand-back-control-keys)
  # Keys a terminal would turn into a signal, handed to the next reader:
  # it gets them all, and the terminal is itself again.
  start "env -i PATH=$PATH HOME=$WORK TERM=screen PS1='$ ' bash --norc --noprofile -i"
  wait_shows '$'
  T send-keys -t ta "$BIN; cat -v" Enter
  wait_ready
  T send-keys -t ta -l ab
  T send-keys -t ta C-c
  T send-keys -t ta -l cd
  wait_shows 'Buffer contains  5 characters'
  T send-keys -t ta F2
  eventually "cat to show the keys" shows 'ab^Ccd'
  [ "$(T display -p -t ta '#{alternate_on} #{cursor_flag}')" = "0 1" ] ||
    fail "alternate screen and cursor: $(T display -p -t ta '#{alternate_on} #{cursor_flag}')"
  ;;

shell-bash | shell-zsh | shell-bash-* | shell-zsh-*)
  # Where the system refuses TIOCSTI, the shell integration puts the
  # command line the handed keys make on the next prompt, as the shell's
  # line editor would make it of them, and the keys it cannot be given are
  # listed; in each of the modes a user may have set, and without a file.
  mkdir -p "$WORK/bin" "$WORK/tmp"
  printf '#!/bin/sh\nexec %s %s "$@"\n' "$NO_TIOCSTI" "$BIN" >"$WORK/bin/typeahead"
  chmod +x "$WORK/bin/typeahead"
  rest=${SCENARIO#shell-}
  shell=${rest%%-*}
  mode=${rest#"$shell"}
  mode=${mode#-}
  command -v "$shell" >/dev/null || { echo "$shell is not installed"; exit $SKIP; }
  case $shell:$mode in
    bash:*) interactive="bash --norc --noprofile -i" ;;&
    zsh:*) interactive="zsh -f -i" ;;&
    *:) setup=: ;;
    bash:vi) setup="set -o vi" ;;
    zsh:vi) setup="bindkey -v" ;;
    bash:errexit) setup="set -e" ;;
    zsh:errexit) setup="setopt err_exit" ;;
    bash:nounset) setup="set -u" ;;
    zsh:nounset) setup="setopt nounset" ;;
    *) echo "unknown mode $mode"; exit 2 ;;
  esac
  start "env -i PATH=$WORK/bin:$PATH HOME=$WORK TMPDIR=$WORK/tmp TERM=screen PS1='$ ' $interactive"
  wait_shows '$'
  T send-keys -t ta "eval \"\$(typeahead --shell $shell)\"; $setup" Enter
  last_line() { [ "$(pane | grep -v '^$' | tail -1)" = "$1" ]; }
  # hand_back LINE KEYS...: the program started at a clear prompt, the keys
  # typed into it, the last of them F2; LINE is on the next command line.
  hand_back() {
    local line=$1
    shift
    T send-keys -t ta C-u clear Enter
    eventually "a clear screen" last_line '$'
    T send-keys -t ta typeahead Enter
    wait_ready
    T send-keys -t ta "$@"
    eventually "the command line \"$line\"" last_line "\$ $line"
  }
  hand_back 'ls' 'rm -rf *' C-u 'ls' F2
  hand_back 'ls /tmp' 'ls /ba' BSpace BSpace 'tmp' F2
  hand_back 'ab' 'ab' Enter 'cd' F2
  shows '<Enter>cd' || fail "the keys from Enter on not listed"
  hand_back 'echo hand back' 'echo hand back' Up F2
  shows '<Cursor up>' || fail "the cursor key not listed"
  # The shell is still there, taking text: in vi mode still inserting.
  T send-keys -t ta ' again' Enter
  eventually "the command run" row_is_somewhere 'hand back again'
  if [ "$shell" = bash ]; then
    # A status answer nobody asked for puts nothing on the line, under
    # set -u too; it comes in before the keys typed after it.
    T send-keys -t ta "printf '\\e[5n'" Enter
    T send-keys -t ta 'echo stray' Enter
    eventually "the command after the stray answer" row_is_somewhere 'stray'
    ! shows 'unbound' || fail "the stray answer: $(pane | grep unbound)"
  fi
  [ -z "$(ls -A "$WORK/tmp")" ] || fail "files left: $(ls -A "$WORK/tmp")"
  ;;

*)
  echo "unknown scenario $SCENARIO"
  exit 2
  ;;
esac
echo "ok [$SCENARIO]"
