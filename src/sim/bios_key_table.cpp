#include "sim/bios_key_table.h"

namespace ta::sim {

namespace {

struct Row {
  StoredKey normal, shift, ctrl, alt;
};

constexpr StoredKey k(int character, int scan) {
  return StoredKey{static_cast<uint8_t>(character), static_cast<uint8_t>(scan)};
}
constexpr StoredKey none{0, 0};

// Index: make code. Modifier and lock keys store nothing. These are the
// bytes of an enhanced (101/102-key) keyboard's BIOS, as DOSBox stores them:
// a combination the old AT keyboard had no code for, such as Alt with
// punctuation or the pad's 5 alone, is stored with the first byte 0xF0, a
// key only the extended keyboard read hands out. Alt-Tab and Ctrl with the
// extra key of 102-key boards store nothing.
constexpr Row kTable[] = {
    /* 0 */ {none, none, none, none},
    /* 1 Esc */ {k(27, 1), k(27, 1), k(27, 1), k(0xF0, 1)},
    /* 2 1 */ {k('1', 2), k('!', 2), none, k(0, 120)},
    /* 3 2 */ {k('2', 3), k('@', 3), k(0, 3), k(0, 121)},
    /* 4 3 */ {k('3', 4), k('#', 4), none, k(0, 122)},
    /* 5 4 */ {k('4', 5), k('$', 5), none, k(0, 123)},
    /* 6 5 */ {k('5', 6), k('%', 6), none, k(0, 124)},
    /* 7 6 */ {k('6', 7), k('^', 7), k(30, 7), k(0, 125)},
    /* 8 7 */ {k('7', 8), k('&', 8), none, k(0, 126)},
    /* 9 8 */ {k('8', 9), k('*', 9), none, k(0, 127)},
    /* 10 9 */ {k('9', 10), k('(', 10), none, k(0, 128)},
    /* 11 0 */ {k('0', 11), k(')', 11), none, k(0, 129)},
    /* 12 - */ {k('-', 12), k('_', 12), k(31, 12), k(0, 130)},
    /* 13 = */ {k('=', 13), k('+', 13), none, k(0, 131)},
    /* 14 Backspace */ {k(8, 14), k(8, 14), k(127, 14), k(0xF0, 14)},
    /* 15 Tab */ {k(9, 15), k(0, 15), k(0, 148), none},
    /* 16 q */ {k('q', 16), k('Q', 16), k(17, 16), k(0, 16)},
    /* 17 w */ {k('w', 17), k('W', 17), k(23, 17), k(0, 17)},
    /* 18 e */ {k('e', 18), k('E', 18), k(5, 18), k(0, 18)},
    /* 19 r */ {k('r', 19), k('R', 19), k(18, 19), k(0, 19)},
    /* 20 t */ {k('t', 20), k('T', 20), k(20, 20), k(0, 20)},
    /* 21 y */ {k('y', 21), k('Y', 21), k(25, 21), k(0, 21)},
    /* 22 u */ {k('u', 22), k('U', 22), k(21, 22), k(0, 22)},
    /* 23 i */ {k('i', 23), k('I', 23), k(9, 23), k(0, 23)},
    /* 24 o */ {k('o', 24), k('O', 24), k(15, 24), k(0, 24)},
    /* 25 p */ {k('p', 25), k('P', 25), k(16, 25), k(0, 25)},
    /* 26 [ */ {k('[', 26), k('{', 26), k(27, 26), k(0xF0, 26)},
    /* 27 ] */ {k(']', 27), k('}', 27), k(29, 27), k(0xF0, 27)},
    /* 28 Enter */ {k(13, 28), k(13, 28), k(10, 28), k(0, 28)},
    /* 29 Ctrl */ {none, none, none, none},
    /* 30 a */ {k('a', 30), k('A', 30), k(1, 30), k(0, 30)},
    /* 31 s */ {k('s', 31), k('S', 31), k(19, 31), k(0, 31)},
    /* 32 d */ {k('d', 32), k('D', 32), k(4, 32), k(0, 32)},
    /* 33 f */ {k('f', 33), k('F', 33), k(6, 33), k(0, 33)},
    /* 34 g */ {k('g', 34), k('G', 34), k(7, 34), k(0, 34)},
    /* 35 h */ {k('h', 35), k('H', 35), k(8, 35), k(0, 35)},
    /* 36 j */ {k('j', 36), k('J', 36), k(10, 36), k(0, 36)},
    /* 37 k */ {k('k', 37), k('K', 37), k(11, 37), k(0, 37)},
    /* 38 l */ {k('l', 38), k('L', 38), k(12, 38), k(0, 38)},
    /* 39 ; */ {k(';', 39), k(':', 39), none, k(0xF0, 39)},
    /* 40 ' */ {k('\'', 40), k('"', 40), none, k(0xF0, 40)},
    /* 41 ` */ {k('`', 41), k('~', 41), none, k(0xF0, 41)},
    /* 42 Left Shift */ {none, none, none, none},
    /* 43 \ */ {k('\\', 43), k('|', 43), k(28, 43), k(0xF0, 43)},
    /* 44 z */ {k('z', 44), k('Z', 44), k(26, 44), k(0, 44)},
    /* 45 x */ {k('x', 45), k('X', 45), k(24, 45), k(0, 45)},
    /* 46 c */ {k('c', 46), k('C', 46), k(3, 46), k(0, 46)},
    /* 47 v */ {k('v', 47), k('V', 47), k(22, 47), k(0, 47)},
    /* 48 b */ {k('b', 48), k('B', 48), k(2, 48), k(0, 48)},
    /* 49 n */ {k('n', 49), k('N', 49), k(14, 49), k(0, 49)},
    /* 50 m */ {k('m', 50), k('M', 50), k(13, 50), k(0, 50)},
    /* 51 , */ {k(',', 51), k('<', 51), none, k(0xF0, 51)},
    /* 52 . */ {k('.', 52), k('>', 52), none, k(0xF0, 52)},
    /* 53 / */ {k('/', 53), k('?', 53), none, k(0xF0, 53)},
    /* 54 Right Shift */ {none, none, none, none},
    /* 55 keypad * */ {k('*', 55), k('*', 55), k(0, 150), k(0xF0, 55)},
    /* 56 Alt */ {none, none, none, none},
    /* 57 Space */ {k(' ', 57), k(' ', 57), k(' ', 57), k(' ', 57)},
    /* 58 Caps Lock */ {none, none, none, none},
    /* 59 F1 */ {k(0, 59), k(0, 84), k(0, 94), k(0, 104)},
    /* 60 F2 */ {k(0, 60), k(0, 85), k(0, 95), k(0, 105)},
    /* 61 F3 */ {k(0, 61), k(0, 86), k(0, 96), k(0, 106)},
    /* 62 F4 */ {k(0, 62), k(0, 87), k(0, 97), k(0, 107)},
    /* 63 F5 */ {k(0, 63), k(0, 88), k(0, 98), k(0, 108)},
    /* 64 F6 */ {k(0, 64), k(0, 89), k(0, 99), k(0, 109)},
    /* 65 F7 */ {k(0, 65), k(0, 90), k(0, 100), k(0, 110)},
    /* 66 F8 */ {k(0, 66), k(0, 91), k(0, 101), k(0, 111)},
    /* 67 F9 */ {k(0, 67), k(0, 92), k(0, 102), k(0, 112)},
    /* 68 F10 */ {k(0, 68), k(0, 93), k(0, 103), k(0, 113)},
    /* 69 Num Lock */ {none, none, none, none},
    /* 70 Scroll Lock */ {none, none, none, none},
    // The numeric pad with Num Lock off: cursor keys, digits with Shift. Alt
    // with a pad digit is the numeric entry of a character, stored when Alt
    // goes up (typeCharacter), not a keystroke of its own.
    /* 71 Home */ {k(0, 71), k('7', 71), k(0, 119), none},
    /* 72 Up */ {k(0, 72), k('8', 72), k(0, 141), none},
    /* 73 PgUp */ {k(0, 73), k('9', 73), k(0, 132), none},
    /* 74 pad - */ {k('-', 74), k('-', 74), k(0, 142), k(0xF0, 74)},
    /* 75 Left */ {k(0, 75), k('4', 75), k(0, 115), none},
    /* 76 pad 5 */ {k(0xF0, 76), k('5', 76), k(0, 143), none},
    /* 77 Right */ {k(0, 77), k('6', 77), k(0, 116), none},
    /* 78 pad + */ {k('+', 78), k('+', 78), k(0, 144), k(0xF0, 78)},
    /* 79 End */ {k(0, 79), k('1', 79), k(0, 117), none},
    /* 80 Down */ {k(0, 80), k('2', 80), k(0, 145), none},
    /* 81 PgDn */ {k(0, 81), k('3', 81), k(0, 118), none},
    /* 82 Ins */ {k(0, 82), k('0', 82), k(0, 146), none},
    /* 83 Del */ {k(0, 83), k('.', 83), k(0, 147), none},
    /* 84 SysRq */ {none, none, none, none},
    /* 85 */ {none, none, none, none},
    /* 86 extra \ of 102-key boards */ {k('\\', 86), k('|', 86), none, none},
    /* 87 F11 */ {k(0, 133), k(0, 135), k(0, 137), k(0, 139)},
    /* 88 F12 */ {k(0, 134), k(0, 136), k(0, 138), k(0, 140)},
};
static_assert(sizeof kTable / sizeof kTable[0] == codeOf(kHighestMakeCode) + 1,
              "one row for every make code up to the highest");

// The grey keys of the enhanced keyboard, which send 0xE0 before the code
// of the key they double. The BIOS marks the cursor and editing keys with
// 0xE0 in place of the 0 their pad twins store, and grey Enter and / with
// 0xE0 in place of the scan code; with Alt they have extended codes of their
// own. Print Screen (the grey *) stores only with Ctrl.
struct GreyRow {
  MakeCode make;
  Row row;
};
constexpr GreyRow kGreyTable[] = {
    {MakeCode::Enter, {k(13, 0xE0), k(13, 0xE0), k(10, 0xE0), k(0, 0xA6)}},
    {MakeCode::Slash, {k('/', 0xE0), k('/', 0xE0), k(0, 0x95), k(0, 0xA4)}},
    {MakeCode::PadStar, {none, none, k(0, 0x72), none}},
    {MakeCode::Home, {k(0xE0, 0x47), k(0xE0, 0x47), k(0xE0, 0x77), k(0, 0x97)}},
    {MakeCode::Up, {k(0xE0, 0x48), k(0xE0, 0x48), k(0xE0, 0x8D), k(0, 0x98)}},
    {MakeCode::PgUp, {k(0xE0, 0x49), k(0xE0, 0x49), k(0xE0, 0x84), k(0, 0x99)}},
    {MakeCode::Left, {k(0xE0, 0x4B), k(0xE0, 0x4B), k(0xE0, 0x73), k(0, 0x9B)}},
    {MakeCode::Right, {k(0xE0, 0x4D), k(0xE0, 0x4D), k(0xE0, 0x74), k(0, 0x9D)}},
    {MakeCode::End, {k(0xE0, 0x4F), k(0xE0, 0x4F), k(0xE0, 0x75), k(0, 0x9F)}},
    {MakeCode::Down, {k(0xE0, 0x50), k(0xE0, 0x50), k(0xE0, 0x91), k(0, 0xA0)}},
    {MakeCode::PgDn, {k(0xE0, 0x51), k(0xE0, 0x51), k(0xE0, 0x76), k(0, 0xA1)}},
    {MakeCode::Ins, {k(0xE0, 0x52), k(0xE0, 0x52), k(0xE0, 0x92), k(0, 0xA2)}},
    {MakeCode::Del, {k(0xE0, 0x53), k(0xE0, 0x53), k(0xE0, 0x93), k(0, 0xA3)}},
};

constexpr Row kNoRow{none, none, none, none};

const Row& rowFor(MakeCode make, bool grey) {
  if (!grey) return make > kHighestMakeCode ? kNoRow : kTable[codeOf(make)];
  for (const GreyRow& g : kGreyTable)
    if (g.make == make) return g.row;
  return kNoRow;
}

}  // namespace

StoredKey biosKeyFor(MakeCode make, uint8_t modifiers, bool grey) {
  const Row& row = rowFor(make, grey);
  if (modifiers & (kAlt | kAltGr)) return row.alt;
  if (modifiers & kCtrl) return row.ctrl;
  if (modifiers & kShift) return row.shift;
  return row.normal;
}

}  // namespace ta::sim
