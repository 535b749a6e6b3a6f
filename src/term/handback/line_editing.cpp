#include "term/handback/line_editing.h"

#include <string.h>

namespace ta::term {

namespace {

enum class Edit : uint8_t { kNone, kDeleteCharacter, kDeleteLine, kDeleteWord };

// By the bytes the key sends, as the line editor sees it: DEL and BS (Ctrl-H
// and Ctrl-Backspace) delete a character, NAK (Ctrl-U) the line, ETB
// (Ctrl-W) a word.
Edit editOf(const std::string& bytes) {
  if (bytes == "\x7f" || bytes == "\x08") return Edit::kDeleteCharacter;
  if (bytes == "\x15") return Edit::kDeleteLine;
  if (bytes == "\x17") return Edit::kDeleteWord;
  return Edit::kNone;
}

// readline's whitespace(): the line holds no tab, since Tab ends it.
bool isBlank(const std::string& c) {
  return c == " ";
}

bool isBlankOrPunctuation(const std::string& c) {
  if (c.size() != 1) return false;  // not ASCII: a letter for readline
  const unsigned char b = static_cast<unsigned char>(c[0]);
  return isBlank(c) || (b > 0x20 && b < 0x7F && !(b >= '0' && b <= '9') &&
                        !((b | 0x20) >= 'a' && (b | 0x20) <= 'z'));
}

// Where unix-word-rubout (emacs mode) starts the word it deletes: back over
// blanks, then over the rest.
size_t wordStartEmacs(const std::vector<std::string>& line) {
  size_t p = line.size();
  while (p > 0 && isBlank(line[p - 1])) --p;
  while (p > 0 && !isBlank(line[p - 1])) --p;
  return p;
}

// Where vi-unix-word-rubout (vi insert mode) starts the word it deletes,
// step by step as readline takes it: with blanks at the end, back onto the
// last character before them; from the start of a word, back onto the
// boundary before it; then back over a run of boundaries (blanks and
// punctuation) or over a run of the rest. The end of the line counts as
// neither.
size_t wordStartVi(const std::vector<std::string>& line) {
  const auto at = [&](size_t i) { return i < line.size() ? line[i] : std::string(); };
  const auto boundary = [&](size_t i) { return isBlankOrPunctuation(at(i)); };
  size_t p = line.size();
  if (p > 0 && isBlank(at(p - 1))) {
    while (--p > 0 && isBlank(at(p))) {
    }
  }
  if (p > 0 && !boundary(p) && boundary(p - 1)) --p;
  if (p > 0 && boundary(p)) {
    while (p > 0 && boundary(p - 1)) --p;
  } else if (p > 0) {
    while (p > 0 && !boundary(p - 1)) --p;
  }
  return p;
}

}  // namespace

bool lineEditorNamed(const char* name, LineEditor& editor) {
  if (strcmp(name, "readline-emacs") == 0)
    editor = LineEditor::kReadlineEmacs;
  else if (strcmp(name, "readline-vi") == 0)
    editor = LineEditor::kReadlineVi;
  else if (strcmp(name, "zle") == 0)
    editor = LineEditor::kZle;
  else
    return false;
  return true;
}

EditedLine editLine(const std::vector<ta::sim::StoredKey>& keys, LineEditor editor) {
  EditedLine edited;
  std::vector<std::string> line;  // one character each
  for (; edited.keys < keys.size(); ++edited.keys) {
    const ta::sim::StoredKey& key = keys[edited.keys];
    const std::string text = commandLineText(key.character, key.scan);
    const std::string bytes = terminalBytesFor(key.character, key.scan);
    const Edit edit = text.empty() ? editOf(bytes) : Edit::kNone;
    if (text.empty() && edit == Edit::kNone) break;
    if (editor == LineEditor::kZle) {
      edited.text += text.empty() ? bytes : text;
      continue;
    }
    switch (edit) {
      case Edit::kNone:
        line.push_back(text);
        break;
      case Edit::kDeleteCharacter:
        if (!line.empty()) line.pop_back();
        break;
      case Edit::kDeleteLine:
        line.clear();
        break;
      case Edit::kDeleteWord:
        line.resize(editor == LineEditor::kReadlineVi ? wordStartVi(line) : wordStartEmacs(line));
        break;
    }
  }
  if (editor != LineEditor::kZle)
    for (const std::string& c : line) edited.text += c;
  return edited;
}

}  // namespace ta::term
