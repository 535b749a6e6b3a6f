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

# case: arguments | stdin | expected status | stream | text it must hold
while IFS='|' read -r args input want stream text; do
  # shellcheck disable=SC2086
  "$BIN" $args <"$input" >"$WORK/out" 2>"$WORK/err"
  got=$?
  [ "$got" = "$want" ] || fail "typeahead $args <$input: status $got, not $want"
  grep -qF -- "$text" "$WORK/$stream" || fail "typeahead $args <$input: no \"$text\" on $stream"
  if [ "$want" != 0 ]; then [ ! -s "$WORK/out" ] || fail "typeahead $args: wrote to stdout"; fi
done <<CASES
|/dev/null|2|err|typeahead: needs an interactive terminal
--help|/dev/null|0|out|F2
--version|/dev/null|0|out|typeahead
--bogus|/dev/null|2|err|usage: typeahead
a b|/dev/null|2|err|usage: typeahead
CASES
exit $status
