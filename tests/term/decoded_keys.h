// Reads terminal bytes and says what the simulated BIOS would store for
// them, as text a failing test can show: "97/30" for a keystroke (first and
// second byte), "break" for Ctrl-Break, "bell" for a refused character,
// "kitty" and "answer" for the terminal's replies; separated by spaces.
#pragma once
#include <string>
#include <vector>

#include "read_keys.h"
#include "term/input/key_reader.h"
#include "term/key_reporting.h"

namespace ta::test {

using term::InputEvent;
using term::KeyReader;

std::string describe(const std::vector<InputEvent>& events);

// All bytes at once, then the terminal going quiet; the bytes that are
// nothing for the PC left out.
std::vector<InputEvent> decode(const std::string& bytes,
                               term::KeyReporting reporting = term::KeyReporting::kDefault);
std::string storedFor(const std::string& bytes,
                      term::KeyReporting reporting = term::KeyReporting::kDefault);

// The same, one step earlier: the key presses themselves, as the make code
// with the modifiers held ("28+A" is Alt-Enter, "59+SC" Shift-Ctrl-F1), for
// keys whose stored bytes are the BIOS table's business.
std::string pressesFor(const std::string& bytes);

}  // namespace ta::test
