// typeahead on a Linux terminal: the keyboard-buffer viewer running on the
// simulated PC, fed by the user's own key presses.
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "app/host_program.h"
#include "term/handback/line_editing.h"
#include "term/handback/shell_integration.h"
#include "term/tty/session.h"

namespace {

constexpr const char kUsage[] =
    "usage: typeahead [--no-panel] [--log FILE] | --help | --version | --shell bash|zsh\n";

constexpr const char kHelp[] =
    "usage: typeahead [--no-panel] [--log FILE] | --help | --version | --shell bash|zsh\n"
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
    "Where the terminal has room beside the PC's screen (40 columns more) or\n"
    "below it (6 rows more), a panel shows the way in: for each event the bytes\n"
    "the terminal sent, the key they were read as, the make and break codes and\n"
    "what the BIOS did with them.\n"
    "  --no-panel  the PC's screen alone, whatever the room\n"
    "  --log FILE  the same events, one JSON object a line, into FILE\n";

// Output that did not reach its file is a failure, as in any tool.
int finish(const char* what) {
  if (fflush(stdout) == 0 && !ferror(stdout)) return 0;
  fprintf(stderr, "typeahead: cannot write %s: %s\n", what, strerror(errno));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  ta::term::HostOptions options;
  const char* logPath = nullptr;
  // The input panel's and the log's options; the shell integration's own
  // way in: the file for the command line, and the line editor that will
  // take it.
  while (argc >= 2) {
    if (strcmp(argv[1], "--no-panel") == 0) {
      options.panel = false;
      argv += 1;
      argc -= 1;
      continue;
    }
    if (argc < 3) break;
    if (strcmp(argv[1], "--log") == 0) {
      logPath = argv[2];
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
  ta::term::InputLog log;
  if (logPath != nullptr) {
    if (!log.open(logPath)) {
      fprintf(stderr, "typeahead: cannot write the log %s: %s\n", logPath, strerror(errno));
      return 2;
    }
    options.log = &log;
  }
  return ta::term::runInTerminal(options);
}
