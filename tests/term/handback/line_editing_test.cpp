// The command line the shell integration puts up for handed-back keys: the
// line bash's readline leaves after them (its word deletions measured in
// bash 5.2), or the keys for zsh's editor to replay, up to the first key
// no command line can be given.
#include "term/handback/line_editing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoded_keys.h"
#include "sim/bios_key_table.h"

namespace ta::term {
namespace {

// The keystrokes a terminal's bytes store, as the hand-back gets them.
std::vector<ta::sim::StoredKey> typed(const std::string& bytes) {
  std::vector<ta::sim::StoredKey> keys;
  for (const InputEvent& e : test::decode(bytes)) {
    if (e.kind == InputEvent::Kind::kCharacter) keys.push_back({e.character, 0});
    if (e.kind != InputEvent::Kind::kKey) continue;
    const ta::sim::StoredKey stored = ta::sim::biosKeyFor(e.makeCode, e.modifiers, e.grey);
    if (stored.stores()) keys.push_back({stored.character, stored.scan});
  }
  return keys;
}

struct Case {
  const char* what;
  std::string bytes;
  std::string line;
  size_t keys;  // how many of them the line stands for
};

void check(LineEditor editor, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const std::vector<ta::sim::StoredKey> keys = typed(c.bytes);
    const EditedLine edited = editLine(keys, editor);
    EXPECT_EQ(edited.text, c.line) << c.what;
    EXPECT_EQ(edited.keys, c.keys) << c.what;
  }
}

TEST(LineEditing, ReadlineEmacsMode) {
  check(LineEditor::kReadlineEmacs,
        {
            {"text", "echo hi", "echo hi", 7},
            {"Ctrl-U deletes the line", "rm -rf *\x15ls", "ls", 11},
            {"Backspace deletes a character", "ls /ba\x7f\x7ftmp", "ls /tmp", 11},
            {"so does Ctrl-H", "ab\x08", "a", 3},
            {"a character, not a byte", "caf\xc3\xa9\x7f", "caf", 5},
            {"on an empty line they delete nothing", "\x7f\x15\x17x", "x", 4},
            {"Enter ends it", "ab\rcd", "ab", 2},
            {"Ctrl-W: back over blanks, then to a blank", "echo a/b,c  \x17", "echo ", 13},
            {"twice", "a b c\x17\x17", "a ", 7},
            {"a cursor key ends it", "ab\x1b[Dc", "ab", 2},
            {"Tab ends it: the shell would complete", "ls\tx", "ls", 2},
            {"so does an Alt key", "ab\033bc", "ab", 2},
            {"and another control key", "ab\x01x", "ab", 2},
            {"and a key no terminal sends", "ab\x1b[9;5ux", "ab", 2},
            {"an edit after the end is not applied", "ab\r\x15", "ab", 2},
        });
}

// vi-unix-word-rubout: blanks and punctuation are boundaries; every result
// here is what bash 5.2 in vi insert mode left.
TEST(LineEditing, ReadlineViModeDeletesWordsToPunctuationToo) {
  const char* const kLines[][2] = {
      {"a/b,c", "a/b,"},
      {"a  b  ", "a"},
      {"a//b", "a//"},
      {"ab//", "ab"},
      {"a b/ /", "a b"},
      {"x ab,,", "x ab"},
      {"x \xc3\xa9/", "x \xc3\xa9"},
      {"x .", "x"},
      {"x a.b ", "x a"},
      {"x a_b", "x a_"},
      {"x a-b", "x a-"},
      {"a  ", ""},
      {"   ", ""},
      {"ab", ""},
      {"/", ""},
      {"a/ ", "a"},
      {"/a", "/"},
      {" a", " "},
      {"a,b ", "a"},
      {"..a  ", ""},
      {"a. .", "a"},
  };
  std::vector<Case> cases;
  for (const auto& l : kLines)
    cases.push_back({l[0], std::string(l[0]) + "\x17", l[1], typed(l[0]).size() + 1});
  cases.push_back({"twice", "x a/b/c\x17\x17", "x a/b", 9});
  cases.push_back(
      {"the other edits as in emacs mode", "rm -rf *\x15ls /ba\x7f\x7ftmp", "ls /tmp", 20});
  check(LineEditor::kReadlineVi, cases);
}

// zsh's editor replays the keys as typed, so its own bindings and word
// characters apply: the line is the keys' bytes.
TEST(LineEditing, ZleGetsTheKeysThemselves) {
  check(LineEditor::kZle, {
                              {"text and edits", "rm -rf *\x15ls\x7f", "rm -rf *\x15ls\x7f", 12},
                              {"Ctrl-H and Ctrl-W", "a\x08 b\x17", "a\x08 b\x17", 5},
                              {"characters as UTF-8", "\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9", 3},
                              {"Enter ends it", "ab\rcd", "ab", 2},
                              {"a cursor key ends it", "a\x1b[Ab", "a", 1},
                          });
}

TEST(LineEditing, EditorsByName) {
  LineEditor editor = LineEditor::kZle;
  EXPECT_TRUE(lineEditorNamed("readline-emacs", editor));
  EXPECT_EQ(editor, LineEditor::kReadlineEmacs);
  EXPECT_TRUE(lineEditorNamed("readline-vi", editor));
  EXPECT_EQ(editor, LineEditor::kReadlineVi);
  EXPECT_TRUE(lineEditorNamed("zle", editor));
  EXPECT_EQ(editor, LineEditor::kZle);
  EXPECT_FALSE(lineEditorNamed("vi", editor));
  EXPECT_EQ(editor, LineEditor::kZle);
}

}  // namespace
}  // namespace ta::term
