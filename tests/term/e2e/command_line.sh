#!/usr/bin/env bash
# The host conventions of the command line, without a terminal.
# usage: command_line.sh TYPEAHEAD
set -uo pipefail
BIN=$1
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

# case: arguments | stdin | stdout (a file, or /dev/full: the disk is full)
#       | expected status | stream | text it must hold
while IFS='|' read -r args input output want stream text; do
  [ "$output" = file ] && output=$WORK/out
  rm -f "$WORK/out"
  # shellcheck disable=SC2086
  "$BIN" $args <"$input" >"$output" 2>"$WORK/err"
  got=$?
  [ "$got" = "$want" ] || fail "typeahead $args >$output: status $got, not $want"
  grep -qF -- "$text" "$WORK/$stream" || fail "typeahead $args >$output: no \"$text\" on $stream"
  if [ "$want" != 0 ] && [ -e "$WORK/out" ]; then
    [ ! -s "$WORK/out" ] || fail "typeahead $args: wrote to stdout"
  fi
done <<CASES
|/dev/null|file|2|err|typeahead: needs an interactive terminal
--help|/dev/null|file|0|out|F2
--version|/dev/null|file|0|out|typeahead
--help|/dev/null|/dev/full|1|err|typeahead: cannot write the help: No space left on device
--version|/dev/null|/dev/full|1|err|typeahead: cannot write the version
--shell bash|/dev/null|file|0|out|bind -m vi-insert -x
--shell zsh|/dev/null|file|0|out|zle -U
--shell bash|/dev/null|/dev/full|1|err|typeahead: cannot write the shell function
--hand-back-to $WORK/keys --help|/dev/null|file|0|out|F2
--help --bogus|/dev/null|file|0|out|F2
--hand-back-to $WORK/keys|/dev/null|file|2|err|typeahead: needs an interactive terminal
--layout de|/dev/null|file|2|err|typeahead: needs an interactive terminal
--layout us --help|/dev/null|file|0|out|TYPEAHEAD_LAYOUT
--no-panel --log $WORK/log|/dev/null|file|2|err|typeahead: needs an interactive terminal
CASES

# A command line the program cannot take: standard error says what was
# wrong, then gives the usage; status 2 and nothing on stdout, as in GNU
# tools.
usage='usage: typeahead [--layout de|fr|uk|es|us] [--no-panel] [--log FILE] [--help | --version | --shell bash|zsh]'
# case: arguments | the first line on stderr
while IFS='|' read -r args first; do
  # shellcheck disable=SC2086
  "$BIN" $args </dev/null >"$WORK/out" 2>"$WORK/err"
  got=$?
  [ "$got" = 2 ] || fail "typeahead $args: status $got, not 2"
  [ ! -s "$WORK/out" ] || fail "typeahead $args: wrote to stdout"
  [ "$(cat "$WORK/err")" = "$first"$'\n'"$usage" ] ||
    fail "typeahead $args: stderr is not \"$first\" and the usage: $(cat "$WORK/err")"
done <<CASES
--bogus|typeahead: unknown option '--bogus'
-x|typeahead: unknown option '-x'
--version=1|typeahead: unknown option '--version=1'
--bogus --help|typeahead: unknown option '--bogus'
file|typeahead: unexpected argument 'file'
a b|typeahead: unexpected argument 'a'
--shell bash extra|typeahead: unexpected argument 'extra'
--shell|typeahead: option '--shell' needs an argument
--shell fish|typeahead: no shell integration for 'fish' (bash and zsh have one)
--hand-back-to|typeahead: option '--hand-back-to' needs an argument
--line-editor ed|typeahead: no line editor 'ed' (readline-emacs, readline-vi, zle)
--layout|typeahead: option '--layout' needs an argument
--layout gb|typeahead: no layout 'gb' (de, fr, uk, es, us)
--log|typeahead: option '--log' needs an argument
--no-panel x|typeahead: unexpected argument 'x'
CASES

# A layout the environment names that none is: said so, status 2; the
# option, where given, is the one that counts.
TYPEAHEAD_LAYOUT=gb "$BIN" </dev/null >"$WORK/out" 2>"$WORK/err"
got=$?
[ "$got" = 2 ] || fail "TYPEAHEAD_LAYOUT=gb typeahead: status $got, not 2"
grep -qF "typeahead: TYPEAHEAD_LAYOUT names no layout 'gb' (de, fr, uk, es, us)" "$WORK/err" ||
  fail "TYPEAHEAD_LAYOUT=gb typeahead: $(cat "$WORK/err")"
TYPEAHEAD_LAYOUT=gb "$BIN" --layout de </dev/null >"$WORK/out" 2>"$WORK/err"
grep -qF "needs an interactive terminal" "$WORK/err" ||
  fail "TYPEAHEAD_LAYOUT=gb typeahead --layout de: $(cat "$WORK/err")"

# The functions are valid in their shells; in a shell that is not
# interactive (ssh host command, reading .bashrc) the eval is silent, and
# the function runs the program as it is.
mkdir "$WORK/bin"
ln -s "$(realpath "$BIN")" "$WORK/bin/typeahead"
for shell in bash zsh; do
  command -v $shell >/dev/null || continue
  "$BIN" --shell $shell | $shell -n || fail "the $shell function does not parse"
  out=$(PATH=$WORK/bin:$PATH $shell -c 'eval "$(typeahead --shell '$shell')"; typeahead --version' 2>&1)
  [ "$out" = "$("$BIN" --version)" ] || fail "not silent in a $shell that is not interactive: $out"
done
exit $status
