#!/usr/bin/env bash
# The include check itself: each row puts one file with one include into an
# empty tree and says whether the check must let it through.
set -uo pipefail

check=$(dirname "$0")/check_includes.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# file | the header it includes (in <> for a system header) | pass or fail
cases='
buffer/a.cpp|platform/platform.h|pass
buffer/a.cpp|buffer/buffer_model.h|pass
decode/a.cpp|buffer/buffer_state.h|pass
display/a.cpp|decode/slot_classification.h|pass
control/a.cpp|display/refresh.h|pass
sim/a.cpp|control/command_dispatch.h|pass
dos/a.cpp|dos/real_mode.h|pass
term/a.cpp|sim/simulated_pc.h|pass
web/a.cpp|sim/simulated_pc.h|pass
web/a.cpp|web/web_driver.h|pass
app/a.cpp|web/web_driver.h|pass
app/a.cpp|app/host_program.h|pass
control/a.cpp|app/host_program.h|fail
control/a.cpp|term/input/key_reader.h|fail
dos/a.cpp|sim/simulated_pc.h|fail
app/a.cpp|dos/dos_hooks.h|pass
display/a.cpp|sim/simulated_pc.h|fail
buffer/a.cpp|dos/real_mode.h|fail
platform/a.h|buffer/buffer_model.h|fail
platform/a.h|sim/simulated_pc.h|fail
buffer/a.cpp|decode/slot_classification.h|fail
buffer/a.cpp|display/message_lines.h|fail
buffer/a.cpp|control/control_state.h|fail
decode/a.cpp|display/palette.h|fail
decode/a.cpp|control/control_state.h|fail
display/a.cpp|control/control_state.h|fail
sim/a.cpp|dos/real_mode.h|fail
term/a.cpp|app/main.h|fail
web/a.cpp|term/screen/utf8.h|fail
term/a.cpp|web/web_driver.h|fail
sim/a.cpp|web/web_driver.h|fail
web/a.cpp|app/main.h|fail
buffer/a.cpp|elsewhere/thing.h|fail
term/a.cpp|term/input/key_reader.h|pass
term/a.cpp|term/handback/delivery.h|pass
term/input/a.cpp|term/input/tokenizer.h|pass
term/handback/a.cpp|term/tty/session.h|pass
term/handback/a.cpp|term/screen/utf8.h|pass
term/handback/a.cpp|term/input/key_tables.h|pass
term/input/a.cpp|term/tty/session.h|fail
term/screen/a.cpp|term/tty/clock.h|fail
term/input/a.cpp|term/screen/utf8.h|fail
term/tty/a.cpp|term/input/event.h|fail
term/input/a.cpp|term/handback/keystroke_bytes.h|fail
term/input/a.cpp|term/driver.h|fail
term/tty/a.cpp|term/key_reporting.h|fail
term/handback/a.cpp|term/probe.h|fail
term/elsewhere/a.cpp|term/input/event.h|fail
term/a.cpp|term/elsewhere/thing.h|fail
term/input/a.cpp|<unistd.h>|fail
term/screen/a.cpp|<termios.h>|fail
term/screen/a.cpp|<sys/ioctl.h>|fail
term/input/a.cpp|<time.h>|fail
term/screen/a.cpp|<stdio.h>|pass
term/input/a.cpp|<string>|pass
term/tty/a.cpp|<unistd.h>|pass
term/handback/a.cpp|<stdio.h>|pass
'

failures=0
while IFS='|' read -r file target expected; do
  [ -n "$file" ] || continue
  tree=$work/case
  rm -rf "$tree"
  mkdir -p "$tree/$(dirname "$file")"
  case $target in
    "<"*) printf '#include <stdint.h>\n\n#include %s\n' "$target" >"$tree/$file" ;;
    *) printf '#include <stdint.h>\n\n#include "%s"\n' "$target" >"$tree/$file" ;;
  esac
  if "$check" "$tree" >/dev/null; then got=pass; else got=fail; fi
  if [ "$got" != "$expected" ]; then
    echo "FAIL: $file including $target: expected $expected, got $got"
    failures=$((failures + 1))
  fi
done <<<"$cases"
[ $failures -eq 0 ] && echo "all cases as expected"
exit $((failures > 0))
