// typeahead on a Linux terminal: the keyboard-buffer viewer running on the
// simulated PC, fed by the user's own key presses.
#include <stdio.h>
#include <string.h>

#include "term/host_program.h"
#include "term/terminal_session.h"

namespace {

constexpr const char kUsage[] = "usage: typeahead\n";

constexpr const char kHelp[] =
    "usage: typeahead\n"
    "\n"
    "Shows live what the PC BIOS keyboard buffer holds while you type.\n"
    "  F1  empty the buffer and start afresh\n"
    "  F2  end, handing the queued keys to the shell\n"
    "  F3  empty the buffer and end\n"
    "  F4  help\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    if (argc == 2 && strcmp(argv[1], "--help") == 0) {
      fputs(kHelp, stdout);
      return 0;
    }
    if (argc == 2 && strcmp(argv[1], "--version") == 0) {
      printf("typeahead %s\n", TA_VERSION);
      return 0;
    }
    fputs(kUsage, stderr);
    return 2;
  }
  if (!ta::term::TerminalSession::standardStreamsAreTerminal()) {
    fputs("typeahead: needs an interactive terminal\n", stderr);
    return 2;
  }
  return ta::term::runInTerminal();
}
