// What the key reader made of the terminal's bytes, in words, for whoever
// shows the way in: the key with the modifiers and locks the terminal
// reported, or what else the bytes were (an answer, a character, nothing
// for the PC).
#pragma once
#include <string>

#include "platform/make_codes.h"
#include "term/input/event.h"

namespace ta::term {

// The key as a US PC keyboard names it: "A", "Enter", "pad 6" for the
// numeric pad's own, "Up" for the grey one; "" for none.
const char* keyName(MakeCode make, bool grey);

// The event in words: "Shift+Ctrl+Up", "Left Shift (Caps Lock on)",
// "answer: kitty(0.26.5)", "typed 82", appended to `out`.
void appendEventText(const InputEvent& e, std::string& out);

}  // namespace ta::term
