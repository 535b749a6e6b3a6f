#include "term/shell_integration.h"

#include <string.h>

namespace ta::term {

namespace {

// bash lets only a key binding change the command line (bind -x and
// READLINE_LINE). The terminal itself presses the key: its answer to a
// status request, ESC [ 0 n, arrives at the next prompt.
constexpr const char kBash[] = R"sh(typeahead() {
  local file rc
  file=$(mktemp "${TMPDIR:-/tmp}/typeahead.XXXXXX") || return
  command typeahead --hand-back-to "$file" "$@"
  rc=$?
  if [ -s "$file" ]; then
    __typeahead_text=$(cat -- "$file")
    printf '\033[5n' >/dev/tty
  fi
  rm -f -- "$file"
  return $rc
}
__typeahead_insert() {
  READLINE_LINE=${READLINE_LINE:0:READLINE_POINT}$__typeahead_text${READLINE_LINE:READLINE_POINT}
  READLINE_POINT=$((READLINE_POINT + ${#__typeahead_text}))
  __typeahead_text=
}
bind -x '"\e[0n": __typeahead_insert'
)sh";

// zsh puts a text on the next command line with print -z.
constexpr const char kZsh[] = R"sh(typeahead() {
  local file rc
  file=$(mktemp "${TMPDIR:-/tmp}/typeahead.XXXXXX") || return
  command typeahead --hand-back-to "$file" "$@"
  rc=$?
  [[ -s $file ]] && print -rz -- "$(<$file)"
  rm -f -- "$file"
  return $rc
}
)sh";

}  // namespace

const char* shellIntegration(const char* shell) {
  if (strcmp(shell, "bash") == 0) return kBash;
  if (strcmp(shell, "zsh") == 0) return kZsh;
  return nullptr;
}

}  // namespace ta::term
