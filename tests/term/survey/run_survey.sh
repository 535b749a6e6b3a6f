#!/usr/bin/env bash
# The key survey in real terminal emulators: every key press DOSBox's BIOS
# was surveyed with (dosbox_reference.txt), made with real X key events in
# xterm, kitty, st, rxvt-unicode, lxterminal (VTE), alacritty, Konsole and
# mlterm, in xterm with typeahead inside tmux (its default configuration,
# and extended-keys on), and in xterm with Num Lock on and with the VT220
# keyboard of its resources, each under its own Xvfb, and compared with
# what the BIOS stores. The runs go side by side; each prints its table of
# differences and a summary line. About a minute for all twelve.
#
# usage: tests/term/survey/run_survey.sh [--typeahead BINARY] [--out DIR] [--update-sent]
#            [--no-install] [--layout de|fr|uk|es|all] all|tmux|TERMINAL...
#            [terminal_survey.py options...]
#   TERMINAL is one of xterm kitty st urxvt lxterminal alacritty konsole
#   mlterm, or a chain of terminal and multiplexer, or a terminal set up
#   as a user may have it (terminal_survey.py's CHAINS): xterm-tmux and
#   xterm-tmux-extkeys, which tmux and all run, xterm-numlock and
#   xterm-vt220, which all runs, and kitty-tmux, xterm-screen and the
#   others measured by hand (docs/terminals.md). The Debian packages of the terminals surveyed are
#   installed where missing (scripts/install-packages), but with
#   --no-install, which the test suite gives: there a missing terminal
#   skips.
#   BINARY defaults to build/ci/src/app/typeahead. DIR (default
#   build/ci/survey) receives per terminal the output, the results
#   (TERMINAL.tsv), the bytes the terminal sent with their times
#   (input_TERMINAL.log) and the differences that could be accepted
#   (candidates_TERMINAL.txt). Options such as --only, --report-only,
#   --all, --check-log (typeahead's --log checked against the bytes and the
#   slot table) and --panel (the same of the input panel's lines, at
#   130x30) go to every terminal's survey (terminal_survey.py describes
#   them): run_survey.sh xterm kitty --check-log --panel is the whole survey
#   in the two with both checked, as CTest checks the subset.
#   Exit status 0 when every surveyed terminal passed, 77 when a tool the
#   survey needs is missing (scripts/install-test-deps installs them).
#   --layout surveys another country's keyboard (all: each of the four)
#   against DOSBox's KEYB for it, each terminal under that X layout, its
#   files named TERMINAL_LAYOUT; all (the terminals) is xterm and kitty
#   there, typeahead told the layout in xterm, none needed in kitty.
#   --update-sent also copies each terminal's results to sent_TERMINAL.tsv
#   beside this script: the bytes each terminal sends, in the modes typeahead
#   asks it for, which the decoder's tests read (tests/term/command_keys_test).
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
typeahead=$root/build/ci/src/app/typeahead
out=$root/build/ci/survey
update_sent=0
install=1
layouts=("")
while [ $# -gt 0 ]; do
  case $1 in
    --layout)
      case $2 in
        all) layouts=(de fr uk es) ;;
        de | fr | uk | es) layouts=("$2") ;;
        *) echo "unknown layout: $2" >&2; exit 2 ;;
      esac
      shift 2
      ;;
    --typeahead) typeahead=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --update-sent) update_sent=1; shift ;;
    --no-install) install=0; shift ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || { sed -n '2,/^set /p' "$0" | sed '$d'; exit 2; }

# Each terminal and multiplexer and its Debian package.
declare -A package=([xterm]=xterm [kitty]=kitty [st]=stterm [urxvt]=rxvt-unicode
                    [lxterminal]=lxterminal [alacritty]=alacritty [konsole]=konsole
                    [mlterm]=mlterm [tmux]=tmux [screen]=screen)
all=(xterm kitty st urxvt lxterminal alacritty konsole mlterm xterm-tmux xterm-tmux-extkeys
     xterm-numlock xterm-vt220)
[ -n "${layouts[0]}" ] && all=(xterm kitty)
terminals=()
while [ $# -gt 0 ] && [[ $1 != -* ]]; do
  case $1 in
    all) terminals+=("${all[@]}") ;;
    tmux) terminals+=(xterm-tmux xterm-tmux-extkeys) ;;
    *-tmux | *-tmux-* | *-screen | *-numlock | *-vt220)
      [ -n "${package[${1%%-*}]:-}" ] || { echo "unknown terminal: $1" >&2; exit 2; }
      terminals+=("$1")
      ;;
    *)
      [ -n "${package[$1]:-}" ] || { echo "unknown terminal: $1" >&2; exit 2; }
      terminals+=("$1")
      ;;
  esac
  shift
done
[ ${#terminals[@]} -gt 0 ] || { echo "no terminal named" >&2; exit 2; }
[ -x "$typeahead" ] || { echo "no typeahead at $typeahead (build it first)" >&2; exit 2; }
if [ $install -eq 1 ]; then
  packages=()
  for terminal in "${terminals[@]}"; do
    packages+=("${package[${terminal%%-*}]}")
    case $terminal in
      *-tmux | *-tmux-*) packages+=(tmux) ;;
      *-screen) packages+=(screen) ;;
    esac
  done
  "$root/scripts/install-packages" "${packages[@]}" || exit 1
fi

# Debian's pyte is installed for Debian's own Python, which need not be the
# first python3 on PATH.
python=""
for candidate in /usr/bin/python3 python3; do
  if command -v "$candidate" >/dev/null && "$candidate" -c "import pyte" 2>/dev/null; then
    python=$(command -v "$candidate")
    break
  fi
done
[ -n "$python" ] || { echo "skipped: no python3 with pyte (scripts/install-test-deps)"; exit 77; }

mkdir -p "$out"
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
}
trap cleanup EXIT

runs=()
for layout in "${layouts[@]}"; do
  for terminal in "${terminals[@]}"; do
    run=$terminal${layout:+_$layout}
    "$python" "$here/terminal_survey.py" run "$terminal" "$typeahead" \
      --results "$out/$run.tsv" --input-log "$out/input_$run.log" \
      --candidates "$out/candidates_$run.txt" ${layout:+--layout "$layout"} "$@" \
      >"$out/$run.out" 2>&1 &
    pids+=($!)
    runs+=("$run")
  done
done

status=0
skipped=0
for i in "${!runs[@]}"; do
  wait "${pids[i]}"
  rc=$?
  cat "$out/${runs[i]}.out"
  echo
  case $rc in
    0) ;;
    77) skipped=$((skipped + 1)) ;;
    *) status=1 ;;
  esac
done
pids=()
if [ $update_sent -eq 1 ]; then
  for terminal in "${terminals[@]}"; do
    [ -s "$out/$terminal.tsv" ] && cp "$out/$terminal.tsv" "$here/sent_$terminal.tsv"
  done
fi
[ $status -eq 0 ] && [ "$skipped" -eq ${#runs[@]} ] && exit 77
exit $status
