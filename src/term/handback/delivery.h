// The end of F2 and F3: the keys for the next reader put into the
// terminal's input queue in order, while there is room and each has bytes a
// terminal sends; where the system refuses that (TIOCSTI), handed to the
// shell integration as its next command line. A paste is one action: it
// goes on whole or not at all. Nothing is dropped without a word, and
// nothing goes in behind input that came from the terminal meanwhile:
// whatever was not handed on is listed for standard error.
#pragma once
#include <stddef.h>

#include <string>
#include <vector>

#include "sim/bios_key_table.h"
#include "term/handback/keystroke_bytes.h"
#include "term/handback/line_editing.h"
#include "term/tty/session.h"

namespace ta::term {

// The keys for the next reader, as the PC's keyboard stores them, and the
// pastes among them, in order: each by its first key and the key after its
// last.
struct KeysToHandBack {
  struct Paste {
    size_t begin, end;
  };
  std::vector<ta::sim::StoredKey> keys;
  std::vector<Paste> pastes;
};

struct HandBackOptions {
  // The shell integration's pipe for the command line, open for writing,
  // and the name it was given by; -1 for none.
  int lineFd = -1;
  const char* lineName = "";
  LineEditor editor = LineEditor::kReadlineEmacs;
};

// Returns the exit status: 0 when every key was handed on, 1 when some are
// listed in `report`.
int handBack(TerminalSession& session, const KeysToHandBack& left, const HandBackOptions& options,
             std::string& report);

}  // namespace ta::term
