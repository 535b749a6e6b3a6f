#include "term/input/key_tables.h"

#include <array>

#include "sim/bios_key_table.h"

namespace ta::term {

namespace {

using ta::sim::kAlt;
using ta::sim::kCtrl;
using ta::sim::kNoModifier;
using ta::sim::kShift;
using M = MakeCode;

// The main block's keys that type a printable character: the BIOS table's
// normal and Shift columns say which. The numeric pad's * + - and the extra
// key of 102-key boards type the same characters as keys of the main
// block, which win.
constexpr bool inMainBlock(MakeCode make) {
  return make < M::PadStar || make == M::Space;
}
constexpr bool isPrintable(uint8_t c) {
  return c >= 0x20 && c < 0x7F;
}

// Control codes that are not Ctrl + a letter: the keys the PC types them
// with. Terminals send US (0x1F) for Ctrl-/ and Ctrl-7, and for Ctrl-Shift-
// minus; the press with the fewer modifiers wins, and on the PC it stores
// nothing.
constexpr SequenceKey kControlKeys[] = {
    {0x00, {M::Digit2, kCtrl}},                                    // Ctrl-@ is Ctrl-2 on the PC
    {0x1C, {M::Backslash, kCtrl}},                                 // Ctrl-backslash
    {0x1D, {M::RightBracket, kCtrl}}, {0x1E, {M::Digit6, kCtrl}},  // Ctrl-^ is Ctrl-6
    {0x1F, {M::Slash, kCtrl}},
};

// st's editing keys with Shift or Ctrl send the editing functions of
// ECMA-48 (erase in display, insert line, ...), and Insert the insert mode;
// no terminal sends them as anything else. The grey keys, as ever, but for
// Shift-Insert: st pastes with the grey one, so this one is the pad's.
constexpr struct {
  uint8_t final;
  uint32_t parameter;  // 0: none
  PcKey key;
} kStEditingKeys[] = {
    {'J', 2, {M::Home, kShift, true}}, {'K', 0, {M::End, kShift, true}},
    {'J', 0, {M::End, kCtrl, true}},   {'L', 0, {M::Ins, kCtrl, true}},
    {'K', 2, {M::Del, kShift, true}},  {'M', 0, {M::Del, kCtrl, true}},
    {'h', 4, {M::Ins, 0, true}},       {'l', 4, {M::Ins, kShift}},
};

// A terminal without the kitty protocol sends one byte for two PC keys; the
// key people press far more often wins. Ctrl-H and Ctrl-J keep their letters,
// since Backspace arrives as DEL and Enter as CR.
constexpr SequenceKey kSharedBytes[] = {
    {0x09, {M::Tab, kNoModifier}},        // not Ctrl-I
    {0x0D, {M::Enter, kNoModifier}},      // not Ctrl-M
    {0x1B, {M::Esc, kNoModifier}},        // not Ctrl-[
    {0x7F, {M::Backspace, kNoModifier}},  // DEL is what Backspace sends
};

std::array<PcKey, 128> buildAsciiTable() {
  std::array<PcKey, 128> table{};
  for (int code = 1; code <= codeOf(kHighestMakeCode); ++code) {
    const MakeCode make = static_cast<MakeCode>(code);
    if (!inMainBlock(make)) continue;
    const uint8_t normal = ta::sim::biosKeyFor(make, kNoModifier).character;
    const uint8_t shifted = ta::sim::biosKeyFor(make, kShift).character;
    if (isPrintable(shifted)) table[shifted] = PcKey{make, kShift};
    if (!isPrintable(normal)) continue;
    table[normal] = PcKey{make, kNoModifier};
    if (normal >= 'a' && normal <= 'z') table[normal & 0x1F] = PcKey{make, kCtrl};
  }
  for (const SequenceKey& e : kControlKeys) table[e.code] = e.key;
  for (const SequenceKey& e : kSharedBytes) table[e.code] = e.key;
  return table;
}

// xterm's cursor and editing keys, and F1-F4 in their modified form
// (CSI 1;m P). Z is the back tab; E the pad's 5, which has no grey twin.
constexpr bool kGrey = true;
constexpr SequenceKey kCsiLetterKeys[] = {
    {'A', {M::Up, 0, kGrey}},   {'B', {M::Down, 0, kGrey}}, {'C', {M::Right, 0, kGrey}},
    {'D', {M::Left, 0, kGrey}}, {'E', {M::Pad5, 0}},        {'F', {M::End, 0, kGrey}},
    {'H', {M::Home, 0, kGrey}}, {'P', {M::F1, 0}},          {'Q', {M::F2, 0}},
    {'R', {M::F3, 0}},          {'S', {M::F4, 0}},          {'Z', {M::Tab, kShift}},
};

// SS3 carries F1-F4, the cursor keys in application mode, and the numeric
// pad in application keypad mode (digits with Num Lock on). The pad's = and
// , are the main block's keys: the PC pad has neither.
constexpr SequenceKey kSs3LetterKeys[] = {
    {'P', {M::F1, 0}},           {'Q', {M::F2, 0}},          {'R', {M::F3, 0}},
    {'S', {M::F4, 0}},           {'A', {M::Up, 0, kGrey}},   {'B', {M::Down, 0, kGrey}},
    {'C', {M::Right, 0, kGrey}}, {'D', {M::Left, 0, kGrey}}, {'E', {M::Pad5, 0}},
    {'F', {M::End, 0, kGrey}},   {'H', {M::Home, 0, kGrey}}, {'M', {M::Enter, 0, kGrey}},
    {'X', {M::Equals, 0}},       {'j', {M::PadStar, 0}},     {'k', {M::PadPlus, 0}},
    {'l', {M::Comma, 0}},        {'m', {M::PadMinus, 0}},    {'n', {M::Del, kShift}},
    {'o', {M::Slash, 0, kGrey}}, {'p', {M::Ins, kShift}},    {'q', {M::End, kShift}},
    {'r', {M::Down, kShift}},    {'s', {M::PgDn, kShift}},   {'t', {M::Left, kShift}},
    {'u', {M::Pad5, kShift}},    {'v', {M::Right, kShift}},  {'w', {M::Home, kShift}},
    {'x', {M::Up, kShift}},      {'y', {M::PgUp, kShift}},
};

// VT220 editing keys (1 and 4 as the Linux console sends Home and End, 7 and
// 8 as rxvt does) and the function keys, with the old F1-F4 as 11-14. rxvt
// and the Linux console number Shift with F1-F10 on from F11 (23, 24, 25,
// ...): Shift-F1 and Shift-F2 are F11 and F12 there, but 25 on are Shift with
// F3-F10, which no other terminal sends (xterm would for F13-F20, keys a
// PC keyboard does not have).
constexpr SequenceKey kTildeKeys[] = {
    {2, {M::Ins, 0, kGrey}},  {3, {M::Del, 0, kGrey}},  {5, {M::PgUp, 0, kGrey}},
    {6, {M::PgDn, 0, kGrey}}, {1, {M::Home, 0, kGrey}}, {4, {M::End, 0, kGrey}},
    {7, {M::Home, 0, kGrey}}, {8, {M::End, 0, kGrey}},  {11, {M::F1, 0}},
    {12, {M::F2, 0}},         {13, {M::F3, 0}},         {14, {M::F4, 0}},
    {15, {M::F5, 0}},         {17, {M::F6, 0}},         {18, {M::F7, 0}},
    {19, {M::F8, 0}},         {20, {M::F9, 0}},         {21, {M::F10, 0}},
    {23, {M::F11, 0}},        {24, {M::F12, 0}},        {25, {M::F3, kShift}},
    {26, {M::F4, kShift}},    {28, {M::F5, kShift}},    {29, {M::F6, kShift}},
    {31, {M::F7, kShift}},    {32, {M::F8, kShift}},    {33, {M::F9, kShift}},
    {34, {M::F10, kShift}},
};

constexpr struct {
  uint8_t final;
  uint8_t modifiers;
} kRxvtTildeModifiers[] = {{'$', kShift}, {'^', kCtrl}, {'@', kCtrl | kShift}};

constexpr SequenceKey kRxvtCsiLetterKeys[] = {
    {'a', {M::Up, kShift, kGrey}},
    {'b', {M::Down, kShift, kGrey}},
    {'c', {M::Right, kShift, kGrey}},
    {'d', {M::Left, kShift, kGrey}},
};
constexpr SequenceKey kRxvtSs3LetterKeys[] = {
    {'a', {M::Up, kCtrl, kGrey}},
    {'b', {M::Down, kCtrl, kGrey}},
    {'c', {M::Right, kCtrl, kGrey}},
    {'d', {M::Left, kCtrl, kGrey}},
};

constexpr SequenceKey kLinuxConsoleKeys[] = {
    {'A', {M::F1, 0}}, {'B', {M::F2, 0}}, {'C', {M::F3, 0}}, {'D', {M::F4, 0}}, {'E', {M::F5, 0}},
};

constexpr SequenceKey kKittyFunctionalKeys[] = {
    {57358, {M::CapsLock, 0}},
    {57359, {M::ScrollLock, 0}},
    {57360, {M::NumLock, 0}},
    {57361, {M::PadStar, 0, kGrey}},  // Print Screen
    {57362, {kPauseKey, 0}},
    {57399, {M::Ins, kShift}},
    {57400, {M::End, kShift}},
    {57401, {M::Down, kShift}},
    {57402, {M::PgDn, kShift}},
    {57403, {M::Left, kShift}},
    {57404, {M::Pad5, kShift}},
    {57405, {M::Right, kShift}},
    {57406, {M::Home, kShift}},
    {57407, {M::Up, kShift}},
    {57408, {M::PgUp, kShift}},
    {57409, {M::Del, kShift}},
    {57410, {M::Slash, 0, kGrey}},
    {57411, {M::PadStar, 0}},
    {57412, {M::PadMinus, 0}},
    {57413, {M::PadPlus, 0}},
    {57414, {M::Enter, 0, kGrey}},
    {57415, {M::Equals, 0}},
    {57416, {M::Comma, 0}},
    {57417, {M::Left, 0}},
    {57418, {M::Right, 0}},
    {57419, {M::Up, 0}},
    {57420, {M::Down, 0}},
    {57421, {M::PgUp, 0}},
    {57422, {M::PgDn, 0}},
    {57423, {M::Home, 0}},
    {57424, {M::End, 0}},
    {57425, {M::Ins, 0}},
    {57426, {M::Del, 0}},
    {57427, {M::Pad5, 0}},
    {57441, {M::LeftShift, 0}},
    {57442, {M::Ctrl, 0}},
    {57443, {M::Alt, 0}},
    {57447, {M::RightShift, 0}},
    {57448, {M::Ctrl, 0, kGrey}},
    {57449, {M::Alt, 0, kGrey}},
    // ISO Level 3 Shift: the right Alt where the layout makes it AltGr.
    {57453, {M::Alt, 0, kGrey}},
};

}  // namespace

PcKey keyForAscii(uint8_t byte) {
  static const std::array<PcKey, 128> table = buildAsciiTable();
  return byte < table.size() ? table[byte] : PcKey{};
}

PcKey keyForUnshiftedAscii(uint8_t byte) {
  if (byte == '<') return PcKey{M::Extra102, 0};
  return keyForAscii(byte);
}

PcKey keyForAltAscii(uint8_t byte) {
  PcKey key = keyForAscii(byte);
  if (byte == '*') key = PcKey{M::PadStar, 0};
  if (byte == '+') key = PcKey{M::PadPlus, 0};
  if (byte == '<') key = PcKey{M::Extra102, 0};
  key.modifiers |= kAlt;
  return key;
}

PcKey stEditingKey(uint8_t final, uint32_t parameter) {
  for (const auto& e : kStEditingKeys)
    if (e.final == final && e.parameter == parameter) return e.key;
  return PcKey{};
}

std::span<const SequenceKey> csiLetterKeys() {
  return kCsiLetterKeys;
}
std::span<const SequenceKey> ss3LetterKeys() {
  return kSs3LetterKeys;
}
std::span<const SequenceKey> tildeKeys() {
  return kTildeKeys;
}
uint8_t rxvtTildeModifiers(uint8_t final) {
  for (const auto& e : kRxvtTildeModifiers)
    if (e.final == final) return e.modifiers;
  return 0;
}
std::span<const SequenceKey> rxvtCsiLetterKeys() {
  return kRxvtCsiLetterKeys;
}
std::span<const SequenceKey> rxvtSs3LetterKeys() {
  return kRxvtSs3LetterKeys;
}
std::span<const SequenceKey> linuxConsoleKeys() {
  return kLinuxConsoleKeys;
}
std::span<const SequenceKey> kittyFunctionalKeys() {
  return kKittyFunctionalKeys;
}

PcKey lookUp(std::span<const SequenceKey> table, uint32_t code) {
  for (const SequenceKey& e : table)
    if (e.code == code) return e.key;
  return PcKey{};
}

uint8_t unshiftedCharacter(MakeCode make) {
  if (!inMainBlock(make)) return 0;
  const uint8_t c = ta::sim::biosKeyFor(make, kNoModifier).character;
  return isPrintable(c) ? c : 0;
}

}  // namespace ta::term
