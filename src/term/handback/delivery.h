// The end of F2 and F3: the keys for the next reader put into the
// terminal's input queue in order, while there is room and each has bytes a
// terminal sends; where the system refuses that (TIOCSTI), handed to the
// shell integration as its next command line. Nothing is dropped without a
// word: whatever was not handed on is listed for standard error.
#pragma once
#include <string>
#include <vector>

#include "term/handback/keystroke_bytes.h"
#include "term/handback/line_editing.h"
#include "term/tty/session.h"

namespace ta::term {

struct HandBackOptions {
  // The shell integration's file for the command line (a path, /dev/fd/N
  // for a pipe), or nullptr for none.
  const char* lineFile = nullptr;
  LineEditor editor = LineEditor::kReadlineEmacs;
};

// Returns the exit status: 0 when every key was handed on, 1 when some are
// listed in `report`.
int handBack(TerminalSession& session, const std::vector<ta::sim::StoredKey>& keys,
             const HandBackOptions& options, std::string& report);

}  // namespace ta::term
