// typeahead on a Linux terminal: the keyboard-buffer viewer running on the
// simulated PC, fed by the user's own key presses.
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/host_program.h"
#include "sim/keyboard_layouts.h"
#include "term/handback/line_editing.h"
#include "term/handback/shell_integration.h"
#include "term/tty/session.h"

namespace {

constexpr const char kUsage[] =
    "usage: typeahead [--layout de|fr|uk|es|us] [--no-panel] [--log FILE] [--help | --version |"
    " --shell bash|zsh]\n";

// What --help prints after the usage.
constexpr const char kHelp[] =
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
    "kitty says which key was pressed, and needs none.\n"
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

// A command line the program cannot take: what was wrong, then the usage,
// status 2, as GNU tools do.
[[gnu::format(printf, 1, 2)]] int usageError(const char* format, ...) {
  fputs("typeahead: ", stderr);
  va_list arguments;
  va_start(arguments, format);
  vfprintf(stderr, format, arguments);
  va_end(arguments);
  fputc('\n', stderr);
  fputs(kUsage, stderr);
  return 2;
}

// The shell integration's pipe for the command line, opened before the
// terminal is taken; -1 after a usage error. Never made, and never a
// regular file: a mistyped --hand-back-to must not overwrite one. The open
// does not wait for a reader of a FIFO that has none; the writes at the end
// do.
int openLinePipe(const char* path) {
  const int fd = open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    usageError("--hand-back-to '%s': %s", path, strerror(errno));
    return -1;
  }
  struct stat st = {};
  if (fstat(fd, &st) != 0 || S_ISREG(st.st_mode)) {
    usageError("--hand-back-to takes the shell integration's pipe, not a file: '%s'", path);
    close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// The layout by name, "us" for none; false for a name no layout has.
bool layoutNamed(const char* name, const ta::sim::KeyboardLayout*& layout) {
  layout = ta::sim::layoutNamed(name);
  return layout != nullptr || strcmp(name, "us") == 0;
}

}  // namespace

int main(int argc, char** argv) {
  ta::term::HostOptions options;
  const char* shellFunction = nullptr;
  const char* linePath = nullptr;
  bool layoutGiven = false;
  const char* logPath = nullptr;
  // In order: --help and --version answer at once; the first argument that
  // is wrong ends the program.
  for (int i = 1; i < argc; ++i) {
    const char* option = argv[i];
    if (strcmp(option, "--help") == 0) {
      fputs(kUsage, stdout);
      fputs(kHelp, stdout);
      return finish("the help");
    }
    if (strcmp(option, "--version") == 0) {
      printf("typeahead %s\n", TA_VERSION);
      return finish("the version");
    }
    if (strcmp(option, "--no-panel") == 0) {
      options.panel = false;
      continue;
    }
    const bool shell = strcmp(option, "--shell") == 0;
    const bool layout = strcmp(option, "--layout") == 0;
    const bool log = strcmp(option, "--log") == 0;
    // The shell integration's own way in: the pipe for the command line,
    // and the line editor that will take it.
    const bool lineFile = strcmp(option, "--hand-back-to") == 0;
    const bool lineEditor = strcmp(option, "--line-editor") == 0;
    if (!shell && !layout && !log && !lineFile && !lineEditor) {
      return option[0] == '-' ? usageError("unknown option '%s'", option)
                              : usageError("unexpected argument '%s'", option);
    }
    if (i + 1 == argc) return usageError("option '%s' needs an argument", option);
    const char* value = argv[++i];
    if (shell) {
      shellFunction = ta::term::shellIntegration(value);
      if (shellFunction == nullptr)
        return usageError("no shell integration for '%s' (bash and zsh have one)", value);
    } else if (layout) {
      if (!layoutNamed(value, options.layout))
        return usageError("no layout '%s' (%s, us)", value, ta::sim::layoutNames());
      layoutGiven = true;
    } else if (log) {
      logPath = value;
    } else if (lineFile) {
      linePath = value;
    } else if (!ta::term::lineEditorNamed(value, options.handBack.editor)) {
      return usageError("no line editor '%s' (readline-emacs, readline-vi, zle)", value);
    }
  }
  if (shellFunction != nullptr) {
    fputs(shellFunction, stdout);
    return finish("the shell function");
  }
  const char* layoutName = getenv("TYPEAHEAD_LAYOUT");
  if (!layoutGiven && layoutName != nullptr && *layoutName != 0 &&
      !layoutNamed(layoutName, options.layout)) {
    fprintf(stderr, "typeahead: TYPEAHEAD_LAYOUT names no layout '%s' (%s, us)\n", layoutName,
            ta::sim::layoutNames());
    return 2;
  }
  if (!ta::term::TerminalSession::standardStreamsAreTerminal()) {
    fputs("typeahead: needs an interactive terminal\n", stderr);
    return 2;
  }
  if (linePath != nullptr) {
    options.handBack.lineFd = openLinePipe(linePath);
    if (options.handBack.lineFd < 0) return 2;
    options.handBack.lineName = linePath;
  }
  // Before the terminal is touched: a log that cannot be written ends the
  // program here.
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
