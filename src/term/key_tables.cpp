#include "term/key_tables.h"

#include <array>

#include "platform/sim/bios_key_table.h"

namespace ta::term {

namespace {

using namespace ta::sim;  // the make codes and modifiers

struct KeyCap {
  uint8_t makeCode;
  char normal;
  char shifted;
};

// The character keys of the US layout.
constexpr KeyCap kUsKeys[] = {
    {2, '1', '!'},  {3, '2', '@'},   {4, '3', '#'},          {5, '4', '$'},  {6, '5', '%'},
    {7, '6', '^'},  {8, '7', '&'},   {9, '8', '*'},          {10, '9', '('}, {11, '0', ')'},
    {12, '-', '_'}, {13, '=', '+'},  {16, 'q', 'Q'},         {17, 'w', 'W'}, {18, 'e', 'E'},
    {19, 'r', 'R'}, {20, 't', 'T'},  {21, 'y', 'Y'},         {22, 'u', 'U'}, {23, 'i', 'I'},
    {24, 'o', 'O'}, {25, 'p', 'P'},  {26, '[', '{'},         {27, ']', '}'}, {30, 'a', 'A'},
    {31, 's', 'S'}, {32, 'd', 'D'},  {33, 'f', 'F'},         {34, 'g', 'G'}, {35, 'h', 'H'},
    {36, 'j', 'J'}, {37, 'k', 'K'},  {38, 'l', 'L'},         {39, ';', ':'}, {40, '\'', '"'},
    {41, '`', '~'}, {43, '\\', '|'}, {44, 'z', 'Z'},         {45, 'x', 'X'}, {46, 'c', 'C'},
    {47, 'v', 'V'}, {48, 'b', 'B'},  {49, 'n', 'N'},         {50, 'm', 'M'}, {51, ',', '<'},
    {52, '.', '>'}, {53, '/', '?'},  {kMakeSpace, ' ', ' '},
};

// Control codes that are not Ctrl + a letter: the keys the PC types them with.
constexpr SequenceKey kControlKeys[] = {
    {0x00, {3, kCtrl}},   // Ctrl-@ is Ctrl-2 on the PC
    {0x1C, {43, kCtrl}},  // Ctrl-backslash
    {0x1D, {27, kCtrl}},  // Ctrl-]
    {0x1E, {7, kCtrl}},   // Ctrl-^ is Ctrl-6
    {0x1F, {12, kCtrl}},  // Ctrl-_ is Ctrl-minus
};

// A terminal without the kitty protocol sends one byte for two PC keys; the
// key people press far more often wins. Ctrl-H and Ctrl-J keep their letters,
// since Backspace arrives as DEL and Enter as CR.
constexpr SequenceKey kSharedBytes[] = {
    {0x09, {kMakeTab, kNoModifier}},        // not Ctrl-I
    {0x0D, {kMakeEnter, kNoModifier}},      // not Ctrl-M
    {0x1B, {kMakeEsc, kNoModifier}},        // not Ctrl-[
    {0x7F, {kMakeBackspace, kNoModifier}},  // DEL is what Backspace sends
};

constexpr std::array<PcKey, 128> buildAsciiTable() {
  std::array<PcKey, 128> table{};
  for (const KeyCap& cap : kUsKeys) {
    table[static_cast<uint8_t>(cap.shifted)] = PcKey{cap.makeCode, kShift};
    table[static_cast<uint8_t>(cap.normal)] = PcKey{cap.makeCode, kNoModifier};
    if (cap.normal >= 'a' && cap.normal <= 'z')
      table[static_cast<uint8_t>(cap.normal & 0x1F)] = PcKey{cap.makeCode, kCtrl};
  }
  for (const SequenceKey& e : kControlKeys) table[e.code] = e.key;
  for (const SequenceKey& e : kSharedBytes) table[e.code] = e.key;
  return table;
}

constexpr std::array<PcKey, 128> kAsciiKeys = buildAsciiTable();

// xterm's cursor and editing keys, and F1-F4 in their modified form
// (CSI 1;m P). Z is the back tab.
constexpr SequenceKey kCsiLetterKeys[] = {
    {'A', {kMakeUp, 0}},     {'B', {kMakeDown, 0}},   {'C', {kMakeRight, 0}},
    {'D', {kMakeLeft, 0}},   {'E', {kMakePad5, 0}},   {'F', {kMakeEnd, 0}},
    {'H', {kMakeHome, 0}},   {'P', {kMakeF1, 0}},     {'Q', {kMakeF1 + 1, 0}},
    {'R', {kMakeF1 + 2, 0}}, {'S', {kMakeF1 + 3, 0}}, {'Z', {kMakeTab, kShift}},
};

// SS3 carries F1-F4, the cursor keys in application mode, and the numeric
// pad in application keypad mode (digits with Num Lock on).
constexpr SequenceKey kSs3LetterKeys[] = {
    {'P', {kMakeF1, 0}},
    {'Q', {kMakeF1 + 1, 0}},
    {'R', {kMakeF1 + 2, 0}},
    {'S', {kMakeF1 + 3, 0}},
    {'A', {kMakeUp, 0}},
    {'B', {kMakeDown, 0}},
    {'C', {kMakeRight, 0}},
    {'D', {kMakeLeft, 0}},
    {'E', {kMakePad5, 0}},
    {'F', {kMakeEnd, 0}},
    {'H', {kMakeHome, 0}},
    {'M', {kMakeEnter, 0}},
    {'X', {13, 0}},
    {'j', {kMakePadStar, 0}},
    {'k', {kMakePadPlus, 0}},
    {'l', {51, 0}},
    {'m', {kMakePadMinus, 0}},
    {'n', {kMakeDel, kShift}},
    {'o', {kMakeSlash, 0}},
    {'p', {kMakeIns, kShift}},
    {'q', {kMakeEnd, kShift}},
    {'r', {kMakeDown, kShift}},
    {'s', {kMakePgDn, kShift}},
    {'t', {kMakeLeft, kShift}},
    {'u', {kMakePad5, kShift}},
    {'v', {kMakeRight, kShift}},
    {'w', {kMakeHome, kShift}},
    {'x', {kMakeUp, kShift}},
    {'y', {kMakePgUp, kShift}},
};

// VT220 editing keys (1 and 4 as the Linux console sends Home and End, 7 and
// 8 as rxvt does) and the function keys, with the old F1-F4 as 11-14.
constexpr SequenceKey kTildeKeys[] = {
    {2, {kMakeIns, 0}},     {3, {kMakeDel, 0}},     {5, {kMakePgUp, 0}},    {6, {kMakePgDn, 0}},
    {1, {kMakeHome, 0}},    {4, {kMakeEnd, 0}},     {7, {kMakeHome, 0}},    {8, {kMakeEnd, 0}},
    {11, {kMakeF1, 0}},     {12, {kMakeF1 + 1, 0}}, {13, {kMakeF1 + 2, 0}}, {14, {kMakeF1 + 3, 0}},
    {15, {kMakeF1 + 4, 0}}, {17, {kMakeF1 + 5, 0}}, {18, {kMakeF1 + 6, 0}}, {19, {kMakeF1 + 7, 0}},
    {20, {kMakeF1 + 8, 0}}, {21, {kMakeF1 + 9, 0}}, {23, {kMakeF11, 0}},    {24, {kMakeF12, 0}},
};

constexpr SequenceKey kLinuxConsoleKeys[] = {
    {'A', {kMakeF1, 0}},     {'B', {kMakeF1 + 1, 0}}, {'C', {kMakeF1 + 2, 0}},
    {'D', {kMakeF1 + 3, 0}}, {'E', {kMakeF1 + 4, 0}},
};

// The kitty protocol numbers keys that type no character in the private use
// area. Keypad digits come with Num Lock on, which the PC shows as the digit
// with the pad key's scan code.
constexpr SequenceKey kKittyFunctionalKeys[] = {
    {57359, {kMakeScrollLock, 0}},
    {57362, {kPauseKey, 0}},
    {57399, {kMakeIns, kShift}},
    {57400, {kMakeEnd, kShift}},
    {57401, {kMakeDown, kShift}},
    {57402, {kMakePgDn, kShift}},
    {57403, {kMakeLeft, kShift}},
    {57404, {kMakePad5, kShift}},
    {57405, {kMakeRight, kShift}},
    {57406, {kMakeHome, kShift}},
    {57407, {kMakeUp, kShift}},
    {57408, {kMakePgUp, kShift}},
    {57409, {kMakeDel, kShift}},
    {57410, {kMakeSlash, 0}},
    {57411, {kMakePadStar, 0}},
    {57412, {kMakePadMinus, 0}},
    {57413, {kMakePadPlus, 0}},
    {57414, {kMakeEnter, 0}},
    {57415, {13, 0}},
    {57416, {51, 0}},
    {57417, {kMakeLeft, 0}},
    {57418, {kMakeRight, 0}},
    {57419, {kMakeUp, 0}},
    {57420, {kMakeDown, 0}},
    {57421, {kMakePgUp, 0}},
    {57422, {kMakePgDn, 0}},
    {57423, {kMakeHome, 0}},
    {57424, {kMakeEnd, 0}},
    {57425, {kMakeIns, 0}},
    {57426, {kMakeDel, 0}},
    {57427, {kMakePad5, 0}},
};

}  // namespace

PcKey keyForAscii(uint8_t byte) {
  return byte < kAsciiKeys.size() ? kAsciiKeys[byte] : PcKey{};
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

uint8_t unshiftedCharacter(uint8_t makeCode) {
  for (const KeyCap& cap : kUsKeys)
    if (cap.makeCode == makeCode) return static_cast<uint8_t>(cap.normal);
  return 0;
}

}  // namespace ta::term
