// Which PC key a terminal's report stands for. Terminals report keys in a
// handful of forms (plain bytes, CSI and SS3 sequences ending in a letter,
// CSI sequences numbered and ending in '~', the Linux console's own function
// keys, the kitty protocol's key codes); each form has one table here, and
// the decoder only finds the form and looks the key up. The same tables,
// read backwards, give the bytes to hand a key back to the terminal.
#pragma once
#include <stdint.h>

#include <span>

#include "platform/make_codes.h"

namespace ta::term {

// A make code of scan code set 1 with the ta::sim::Modifier bits held.
struct PcKey {
  MakeCode makeCode = MakeCode::None;
  uint8_t modifiers = 0;
  constexpr bool exists() const { return makeCode != MakeCode::None; }
  friend constexpr bool operator==(const PcKey&, const PcKey&) = default;
};

// Pause has no make code of its own (the keyboard sends a prefixed
// sequence); the decoder turns Ctrl-Pause into Ctrl-Break and drops the rest.
constexpr MakeCode kPauseKey = static_cast<MakeCode>(0xFF);

struct SequenceKey {
  uint32_t code;  // the final byte, the number before '~', or the kitty code
  PcKey key;
};

// The key that types an ASCII byte on a US keyboard, as the BIOS table has
// it: 'a' is A, 'A' Shift-A, 0x01 Ctrl-A. Where two PC keys send the same
// byte, the common key wins.
PcKey keyForAscii(uint8_t byte);

// CSI [1;m] X and SS3 X with a letter X.
std::span<const SequenceKey> csiLetterKeys();
std::span<const SequenceKey> ss3LetterKeys();
// CSI n [;m] ~
std::span<const SequenceKey> tildeKeys();
// The Linux console's CSI [ X for F1-F5.
std::span<const SequenceKey> linuxConsoleKeys();
// The kitty protocol's codes for keys without a character (private use area).
std::span<const SequenceKey> kittyFunctionalKeys();

// The entry for a code, or no key.
PcKey lookUp(std::span<const SequenceKey> table, uint32_t code);

// The printable character a key of the main block types unshifted on a US
// keyboard, 0 for none.
uint8_t unshiftedCharacter(MakeCode make);

}  // namespace ta::term
