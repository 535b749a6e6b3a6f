// typeahead on a Linux terminal: the keyboard-buffer viewer running on the
// simulated PC, fed by the user's own key presses.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "app/host_program.h"
#include "sim/keyboard_layouts.h"
#include "term/handback/line_editing.h"
#include "term/handback/shell_integration.h"
#include "term/tty/session.h"

namespace {

constexpr const char kUsage[] =
    "usage: typeahead [--layout de|fr|uk|es|us] [--help | --version | --shell bash|zsh]\n";

constexpr const char kHelp[] =
    "usage: typeahead [--layout de|fr|uk|es|us] [--help | --version | --shell bash|zsh]\n"
    "\n"
    "Shows live what the PC BIOS keyboard buffer holds while you type.\n"
    "  F1  empty the buffer and start afresh\n"
    "  F2  end, handing the queued keys to whatever reads the terminal next,\n"
    "      as the bytes the keys send: no signals, no line editing\n"
    "  F3  empty the buffer and end\n"
    "  F4  help\n"
    "\n"
    "Keys that cannot be handed back are listed, and the status is 1: those\n"
    "beyond the 4095 bytes the terminal's input queue takes, or all of them\n"
    "where the system refuses (dev.tty.legacy_tiocsti = 0). With\n"
    "  eval \"$(typeahead --shell bash)\"    (or zsh, in ~/.bashrc or ~/.zshrc)\n"
    "the command line the keys make comes up at the next prompt instead.\n"
    "\n"
    "--layout (or TYPEAHEAD_LAYOUT) names your keyboard, German, French, British\n"
    "or Spanish: each character a terminal sends is stored as that country's PC\n"
    "with KEYB stores it, with the scan code of the key that types it there.\n"
    "kitty says which key was pressed, and needs none.\n";

// Output that did not reach its file is a failure, as in any tool.
int finish(const char* what) {
  if (fflush(stdout) == 0 && !ferror(stdout)) return 0;
  fprintf(stderr, "typeahead: cannot write %s: %s\n", what, strerror(errno));
  return 1;
}

}  // namespace

// The layout by name, "us" for none; false for a name no layout has.
bool layoutNamed(const char* name, const ta::sim::KeyboardLayout*& layout) {
  layout = strcmp(name, "us") == 0 ? nullptr : ta::sim::layoutNamed(name);
  if (layout != nullptr || strcmp(name, "us") == 0) return true;
  fprintf(stderr, "typeahead: no layout %s (%s, us)\n", name, ta::sim::layoutNames());
  return false;
}

int main(int argc, char** argv) {
  ta::term::HostOptions options;
  if (const char* name = getenv("TYPEAHEAD_LAYOUT"); name != nullptr && *name != 0)
    if (!layoutNamed(name, options.layout)) return 2;
  // The keyboard's layout; the shell integration's own way in: the file for
  // the command line, and the line editor that will take it.
  while (argc >= 3) {
    if (strcmp(argv[1], "--layout") == 0) {
      if (!layoutNamed(argv[2], options.layout)) return 2;
    } else if (strcmp(argv[1], "--hand-back-to") == 0) {
      options.handBack.lineFile = argv[2];
    } else if (strcmp(argv[1], "--line-editor") == 0) {
      if (!ta::term::lineEditorNamed(argv[2], options.handBack.editor)) {
        fprintf(stderr, "typeahead: no line editor %s (readline-emacs, readline-vi, zle)\n",
                argv[2]);
        return 2;
      }
    } else {
      break;
    }
    argv += 2;
    argc -= 2;
  }
  if (argc > 1) {
    if (argc == 2 && strcmp(argv[1], "--help") == 0) {
      fputs(kHelp, stdout);
      return finish("the help");
    }
    if (argc == 2 && strcmp(argv[1], "--version") == 0) {
      printf("typeahead %s\n", TA_VERSION);
      return finish("the version");
    }
    if (argc == 3 && strcmp(argv[1], "--shell") == 0) {
      const char* function = ta::term::shellIntegration(argv[2]);
      if (function == nullptr) {
        fprintf(stderr, "typeahead: no shell integration for %s (bash and zsh have one)\n",
                argv[2]);
        return 2;
      }
      fputs(function, stdout);
      return finish("the shell function");
    }
    fputs(kUsage, stderr);
    return 2;
  }
  if (!ta::term::TerminalSession::standardStreamsAreTerminal()) {
    fputs("typeahead: needs an interactive terminal\n", stderr);
    return 2;
  }
  return ta::term::runInTerminal(options);
}
