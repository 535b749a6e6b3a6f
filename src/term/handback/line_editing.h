// What a shell's line editor makes of handed-back keys, for the shell
// integration, which puts them on the next command line where the system
// refuses to put them into the terminal's input. Only what can be
// reproduced exactly goes there: the keys that type text and the four edits
// every line editor has (Backspace and Ctrl-H delete a character, Ctrl-U
// the line, Ctrl-W a word). The first other key (Enter, a cursor key, Tab,
// anything without text) ends it, and it and the keys after it are left
// for the caller to list.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "sim/bios_key_table.h"
#include "term/handback/keystroke_bytes.h"

namespace ta::term {

enum class LineEditor : uint8_t {
  kReadlineEmacs,  // bash in emacs mode: the line the keys leave, Ctrl-W to a blank
  kReadlineVi,     // bash in vi mode: the same, Ctrl-W to a blank or punctuation too
  kZle,            // zsh: the keys' own bytes, which zsh's editor replays as typed
};

// The editor named as the command line names it ("readline-emacs",
// "readline-vi", "zle"); false for another name.
bool lineEditorNamed(const char* name, LineEditor& editor);

struct EditedLine {
  // For readline, the text of the line, as UTF-8, with the cursor at its
  // end; for zle, the keys' bytes.
  std::string text;
  // How many keys it stands for, from the first; the rest are not in it.
  size_t keys = 0;
};

// The keys applied to an empty line.
EditedLine editLine(const std::vector<ta::sim::StoredKey>& keys, LineEditor editor);

}  // namespace ta::term
