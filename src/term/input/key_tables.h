// Which PC key a terminal's report stands for. Terminals report keys in a
// handful of forms (plain bytes, CSI and SS3 sequences ending in a letter,
// CSI sequences numbered and ending in '~', the Linux console's own function
// keys, the kitty protocol's key codes); each form has one table here, and
// the key reader only finds the form and looks the key up. The same tables,
// read backwards, give the bytes to hand a key back to the terminal.
#pragma once
#include <stdint.h>

#include <span>

#include "platform/make_codes.h"

namespace ta::term {

// A make code of scan code set 1 with the ta::sim::Modifier bits held; grey
// for one of the enhanced keyboard's grey keys, which send 0xE0 first.
struct PcKey {
  MakeCode makeCode = MakeCode::None;
  uint8_t modifiers = 0;
  bool grey = false;
  constexpr bool exists() const { return makeCode != MakeCode::None; }
  friend constexpr bool operator==(const PcKey&, const PcKey&) = default;
};

// Pause has no make code of its own (the keyboard sends a prefixed
// sequence); the key reader turns Ctrl-Pause into Ctrl-Break and drops the rest.
constexpr MakeCode kPauseKey = static_cast<MakeCode>(0xFF);

struct SequenceKey {
  uint32_t code;  // the final byte, the number before '~', or the kitty code
  PcKey key;
};

// The key that types an ASCII byte on a US keyboard, as the BIOS table has
// it: 'a' is A, 'A' Shift-A, 0x01 Ctrl-A. Where two PC keys send the same
// byte, the common key wins.
PcKey keyForAscii(uint8_t byte);

// The key that types an ASCII byte without Shift, for terminals that name
// a key by its unshifted character: the key left of Z on 102-key boards,
// which a US layout gives < and >, has one of its own.
PcKey keyForUnshiftedAscii(uint8_t byte);
// Alt with the key that types an ASCII byte: the key with the fewest
// modifiers besides, so the pad's * and + rather than Shift-8 and Shift-=,
// and the key left of Z rather than Shift-comma.
PcKey keyForAltAscii(uint8_t byte);

// CSI [1;m] X and SS3 X with a letter X. The cursor and editing keys are
// the grey ones: where a terminal sends the same for the numeric pad's
// twins, the keys people press far more often win.
std::span<const SequenceKey> csiLetterKeys();
std::span<const SequenceKey> ss3LetterKeys();
// CSI n [;m] ~; rxvt's numbers of Shift with F3-F10 among them (F13-F20,
// as the Linux console numbers them too).
std::span<const SequenceKey> tildeKeys();
// rxvt's numbered keys with a modifier: CSI n $ (Shift), CSI n ^ (Ctrl),
// CSI n @ (Ctrl and Shift). The modifiers a final byte stands for, or 0.
uint8_t rxvtTildeModifiers(uint8_t final);
// rxvt's cursor keys with Shift (CSI a-d) and with Ctrl (SS3 a-d): the
// modifier is the table's.
std::span<const SequenceKey> rxvtCsiLetterKeys();
std::span<const SequenceKey> rxvtSs3LetterKeys();
// The Linux console's CSI [ X for F1-F5.
std::span<const SequenceKey> linuxConsoleKeys();
// The kitty protocol's codes for keys without a character (private use
// area). The numeric pad's digits mean Num Lock on: with it the PC types
// the digit, shown here as Shift with the pad key.
std::span<const SequenceKey> kittyFunctionalKeys();
// The kitty codes of the pad's digits and point, which come with Num Lock
// on, and of its cursor and editing keys, which come with it off.
constexpr uint32_t kKittyPadDigitsFirst = 57399;  // KP_0 .. KP_9, KP_DECIMAL
constexpr uint32_t kKittyPadDigitsLast = 57409;
constexpr uint32_t kKittyPadCursorFirst = 57417;  // KP_LEFT .. KP_BEGIN
constexpr uint32_t kKittyPadCursorLast = 57427;

// st's Shift and Ctrl editing keys, CSI [parameter] final (J, K, L, M, h, l).
PcKey stEditingKey(uint8_t final, uint32_t parameter);

// The entry for a code, or no key.
PcKey lookUp(std::span<const SequenceKey> table, uint32_t code);

// The printable character a key of the main block types unshifted on a US
// keyboard, 0 for none.
uint8_t unshiftedCharacter(MakeCode make);

}  // namespace ta::term
