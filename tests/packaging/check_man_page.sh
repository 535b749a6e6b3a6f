#!/usr/bin/env bash
# typeahead(1) against the program it describes: it renders without a
# warning in mandoc and in groff (man), it names the version the program
# prints, every option of its synopsis is one the program takes, every
# option and function key of --help is in it, each exit status it lists is
# the one the program ends with, and its environment section names exactly
# the variables the source reads (or says that it ignores one).
#
# usage: check_man_page.sh <typeahead> <man page, plain or gzipped> <src dir>
set -uo pipefail
bin=$1
page=$2
src=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

case $page in
*.gz) gzip -dc "$page" >"$work/page.1" ;;
*) cp "$page" "$work/page.1" ;;
esac

# --- it renders cleanly -----------------------------------------------------

lint=$(mandoc -Tlint -W warning "$work/page.1" 2>&1)
[ -z "$lint" ] || fail "mandoc -Tlint: $lint"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$work/page.1" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man --warnings: $warnings"

# Plain text: mandoc marks bold and underline by overstriking with backspaces.
mandoc -Tascii "$work/page.1" | sed $'s/.\b//g' >"$work/page.txt"
# section <NAME>: the rendered lines of one section, without its heading.
section() { awk -v name="$1" '/^[A-Z]/ { inside = ($0 == name); next } inside' "$work/page.txt"; }

# --- version ------------------------------------------------------------------

version=$("$bin" --version | awk '{ print $2 }')
[ -n "$version" ] || fail "typeahead --version printed no version"
tail -n1 "$work/page.txt" | grep -qF "typeahead $version" ||
  fail "the page's footer is '$(tail -n1 "$work/page.txt")', not of typeahead $version"
section OPTIONS | grep -qF "typeahead $version" || fail "OPTIONS does not show what --version prints"

# --- options and keys -----------------------------------------------------------

"$bin" --help >"$work/help" 2>&1 || fail "typeahead --help: status $?"
synopsis=$(section SYNOPSIS)
for option in $(grep -oE -- '--[a-z][a-z-]*' "$work/help" | sort -u); do
  grep -qE -- "(^| |\[)$option( |$|\])" <<<"$synopsis" || fail "$option of --help is not in SYNOPSIS"
done
# Each synopsis line with options, every alternative of "a|b" in turn, is
# accepted: status 0 without a terminal. (The run's own options, in
# brackets, need the terminal.)
while read -r name args; do
  [ -n "$args" ] || continue
  # An option in brackets goes with a run, which needs a terminal.
  [[ $args == "["* ]] && continue
  alternatives=${args##* }
  if [[ $alternatives == *"|"* ]]; then
    fixed=${args% *}
    for choice in ${alternatives//|/ }; do
      # shellcheck disable=SC2086 # the words of the synopsis, split
      "$bin" $fixed "$choice" </dev/null >/dev/null 2>"$work/err" ||
        fail "$name $fixed $choice, from SYNOPSIS: status $? ($(cat "$work/err"))"
    done
  else
    # shellcheck disable=SC2086
    "$bin" $args </dev/null >/dev/null 2>"$work/err" ||
      fail "$name $args, from SYNOPSIS: status $? ($(cat "$work/err"))"
  fi
done <<<"$synopsis"
for key in $(grep -oE '\bF[0-9]+\b' "$work/help" | sort -u); do
  section KEYS | grep -qE "^ +$key( |$)" || fail "$key of --help has no entry in KEYS"
done

# --- exit status ------------------------------------------------------------------

# entry <status>: the text of the EXIT STATUS entry for that number.
entry() {
  section "EXIT STATUS" | awk -v n="$1" '
    /^       [^ ]/ { inside = ($1 == n) }
    inside { $1 = $1; printf "%s ", $0 }'
}
# How the program is run | its standard output | the status it must end
# with | words its entry must hold. Statuses not listed here (a refused
# hand-back, a lost terminal, a signal) need a terminal: the tmux and
# pseudo-terminal tests hold the program to them.
while IFS='|' read -r args out want words; do
  # shellcheck disable=SC2086
  "$bin" $args </dev/null >"$out" 2>/dev/null
  got=$?
  [ "$got" = "$want" ] || fail "typeahead $args >$out: status $got, not $want"
  entry "$want" | grep -qiF -- "$words" || fail "EXIT STATUS $want does not mention '$words'"
done <<CASES
--help|/dev/null|0|--help
--version|/dev/null|0|--version
--help|/dev/full|1|--help, --version or --shell could not be written
--shell bash|/dev/full|1|--help, --version or --shell could not be written
--no-such-option|/dev/null|2|usage error
--shell tcsh|/dev/null|2|--shell without a shell
|/dev/null|2|not a terminal
CASES

# --- environment ----------------------------------------------------------------------

read_by_source=$(grep -rhoE 'getenv\("[A-Za-z_0-9]+"\)' "$src" | sed 's/getenv("\(.*\)")/\1/' | sort -u)
documented=$(section ENVIRONMENT | grep -oE '^       [A-Z][A-Z_0-9]*$' | tr -d ' ' | sort -u)
for variable in $read_by_source; do
  grep -qx "$variable" <<<"$documented" || fail "the source reads $variable; ENVIRONMENT does not name it"
done
for variable in $documented; do
  grep -qx "$variable" <<<"$read_by_source" && continue
  # The entry's text: the first line after its group of names.
  section ENVIRONMENT | awk -v v="$variable" '
    $1 == v && NF == 1 { found = 1; next }
    found && !/^       [A-Z][A-Z_0-9]*$/ { print; exit }' |
    grep -qiE "not (honoured|read)" ||
    fail "ENVIRONMENT names $variable, which the source never reads, without saying so"
done

[ $status -eq 0 ] && echo "typeahead(1) agrees with typeahead $version"
exit $status
