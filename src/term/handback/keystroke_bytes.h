// Queued keystrokes turned back into what a terminal sends for them, for
// handing to whoever reads the terminal next, and into readable text for
// when the system will not take them.
#pragma once
#include <stdint.h>

#include <string>

namespace ta::term {

// The bytes an xterm sends for the key that stored this slot: characters as
// themselves (above 127 as UTF-8), Enter as CR, Backspace as DEL, keys
// without a character as their escape sequences. Empty for a keystroke no
// terminal key produces (Ctrl-Break, Ctrl-Tab and the like).
std::string terminalBytesFor(uint8_t character, uint8_t scan);

// How the keystroke is listed where it cannot be handed back: its short
// readable form (decode/keystroke_text.h), the character itself or a name
// in angle brackets, in UTF-8.
std::string keystrokeListing(uint8_t character, uint8_t scan);

// What the keystroke puts on a command line: its character as UTF-8, or
// nothing for a key without one, a control character or Ctrl-Break.
std::string commandLineText(uint8_t character, uint8_t scan);

// Bytes as the terminal sent them, readable: a control byte as ^ and its
// letter (^[ for ESC, ^M for CR, ^? for DEL), the rest as they came.
std::string terminalInputListing(const std::string& bytes);

}  // namespace ta::term
