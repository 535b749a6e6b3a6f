#include "term/handback/shell_integration.h"

#include <string.h>

namespace ta::term {

namespace {

// bash lets only a key binding change the command line (bind -x and
// READLINE_LINE), so the terminal itself presses the key: its answer to a
// status request, ESC [ 0 n, arrives at the next prompt. It is bound in
// every keymap, since vi mode starts a line in vi-insert and Esc may come
// before the answer. The keys came before whatever was typed while the
// answer was on its way (a slow link), so they go at the line's start.
// A prompt command that reads the terminal may take the answer: at the
// first prompt after the program, behind the user's prompt commands, the
// terminal is asked again; a text still waiting at the prompt after that
// never reached the command line, and is printed. A subshell's variables
// and bindings go with it, so there the program lists the keys itself.
// The program's stdout stays the terminal (fd 4 carries it into the
// substitution), and the line comes back on fd 3. Under set -e, the status
// 1 that says keys were listed must not end the shell.
constexpr const char kBash[] = R"sh(typeahead() {
  local __typeahead_rc=0 __typeahead_editor=readline-emacs
  __typeahead_text=
  if [[ ! -o emacs && ! -o vi ]]; then
    command typeahead "$@" || __typeahead_rc=$?
  elif (( BASH_SUBSHELL > 0 )); then
    command typeahead "$@" || __typeahead_rc=$?
    if [[ $__typeahead_rc == 1 ]]; then
      printf '%s\n' "typeahead: in a subshell they cannot go on the shell's command line" >&2
    fi
  else
    if [[ -o vi ]]; then __typeahead_editor=readline-vi; fi
    bind -m emacs -x '"\e[0n": __typeahead_insert'
    bind -m vi-insert -x '"\e[0n": __typeahead_insert'
    bind -m vi-command -x '"\e[0n": __typeahead_insert'
    { __typeahead_text=$(command typeahead --line-editor "$__typeahead_editor" \
        --hand-back-to /dev/fd/3 "$@" 3>&1 1>&4 4>&-) || __typeahead_rc=$?; } 4>&1
    if [[ -n $__typeahead_text ]]; then
      __typeahead_prompts=0
      if [[ " ${PROMPT_COMMAND[*]-} " != *" __typeahead_prompt "* ]]; then
        PROMPT_COMMAND+=(__typeahead_prompt)
      fi
      printf '\033[5n' >/dev/tty || :
    fi
  fi
  if [[ $__typeahead_rc == 1 && $- == *e* ]]; then return 0; fi
  return "$__typeahead_rc"
}
__typeahead_insert() {
  local text=${__typeahead_text-}
  __typeahead_text=
  READLINE_LINE=$text$READLINE_LINE
  READLINE_POINT=$((READLINE_POINT + ${#text}))
}
__typeahead_prompt() {
  if [[ -z ${__typeahead_text-} ]]; then return 0; fi
  if (( __typeahead_prompts++ == 0 )); then
    printf '\033[5n' >/dev/tty || :
    return 0
  fi
  printf '%s\n' "typeahead: these keys did not reach the command line (the terminal's" \
    "answer to the status request they wait for never came, or something else read it):" \
    "$__typeahead_text" >&2
  __typeahead_text=
}
)sh";

// zsh's editor takes the keys as typed (zle -U) when the next line starts,
// from a line-init hook that keeps the user's own; the hook is set up with
// zsh's own options, since add-zle-hook-widget fails under err_exit.
constexpr const char kZsh[] = R"sh(typeahead() {
  local __typeahead_rc=0 __typeahead_keys=
  if [[ -o zle ]]; then
    () {
      emulate -L zsh
      autoload -Uz add-zle-hook-widget
      zle -N __typeahead_replay
      add-zle-hook-widget line-init __typeahead_replay
    }
    { __typeahead_keys=$(command typeahead --line-editor zle \
        --hand-back-to /dev/fd/3 "$@" 3>&1 1>&4 4>&-) || __typeahead_rc=$?; } 4>&1
    typeset -g __typeahead_pending=$__typeahead_keys
  else
    command typeahead "$@" || __typeahead_rc=$?
  fi
  if (( __typeahead_rc == 1 )) && [[ -o err_exit ]]; then return 0; fi
  return $__typeahead_rc
}
__typeahead_replay() {
  [[ -n ${__typeahead_pending-} ]] || return 0
  zle -U -- "$__typeahead_pending"
  __typeahead_pending=
}
)sh";

}  // namespace

const char* shellIntegration(const char* shell) {
  if (strcmp(shell, "bash") == 0) return kBash;
  if (strcmp(shell, "zsh") == 0) return kZsh;
  return nullptr;
}

}  // namespace ta::term
