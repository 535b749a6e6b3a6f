#include "sim/keyboard_layouts.h"

namespace ta::sim {

namespace {

using M = MakeCode;

// The 48 keys in make code order: the digits' row, the three letters' rows,
// the extra key left of Z on 102-key boards. Each row: the make code, the
// characters alone, with Shift and with AltGr (in code page 437, 0 for the
// BIOS's, kStoresNothing), the dead ones.
constexpr int kLayoutKeys = 48;

constexpr LayoutKey kGerman[] = {
    {M::Digit1, {'1', '!', '|'}},                          // 1, !, |
    {M::Digit2, {'2', '"', 0xFD}},                         // 2, ", ²
    {M::Digit3, {'3', 0x15, kStoresNothing}},              // 3, §, -
    {M::Digit4, {'4', '$', 0}},                            // 4, $
    {M::Digit5, {'5', '%', 0}},                            // 5, %
    {M::Digit6, {'6', '&', 0}},                            // 6, &
    {M::Digit7, {'7', '/', '{'}},                          // 7, /, {
    {M::Digit8, {'8', '(', '['}},                          // 8, (, [
    {M::Digit9, {'9', ')', ']'}},                          // 9, ), ]
    {M::Digit0, {'0', '=', '}'}},                          // 0, =, }
    {M::Minus, {0xE1, '?', '\\'}},                         // ß, ?, backslash
    {M::Equals, {'\'', '`', 0}, kDeadPlain | kDeadShift},  // dead ´, dead `
    {M::Q, {'q', 'Q', '@'}},                               // q, Q, @
    {M::W, {'w', 'W', 0}},                                 // w, W
    {M::E, {'e', 'E', 0}},                                 // e, E
    {M::R, {'r', 'R', 0}},                                 // r, R
    {M::T, {'t', 'T', 0}},                                 // t, T
    {M::Y, {'z', 'Z', 0}},                                 // z, Z
    {M::U, {'u', 'U', 0}},                                 // u, U
    {M::I, {'i', 'I', 0}},                                 // i, I
    {M::O, {'o', 'O', 0}},                                 // o, O
    {M::P, {'p', 'P', 0}},                                 // p, P
    {M::LeftBracket, {0x81, 0x9A, 0}},                     // ü, Ü
    {M::RightBracket, {'+', '*', '~'}},                    // +, *, ~
    {M::A, {'a', 'A', 0}},                                 // a, A
    {M::S, {'s', 'S', 0}},                                 // s, S
    {M::D, {'d', 'D', 0}},                                 // d, D
    {M::F, {'f', 'F', 0}},                                 // f, F
    {M::G, {'g', 'G', 0}},                                 // g, G
    {M::H, {'h', 'H', 0}},                                 // h, H
    {M::J, {'j', 'J', 0}},                                 // j, J
    {M::K, {'k', 'K', 0}},                                 // k, K
    {M::L, {'l', 'L', 0}},                                 // l, L
    {M::Semicolon, {0x94, 0x99, 0}},                       // ö, Ö
    {M::Apostrophe, {0x84, 0x8E, 0}},                      // ä, Ä
    {M::Grave, {'^', 0xF8, 0}, kDeadPlain},                // dead ^, °
    {M::Backslash, {'#', '\'', 0}},                        // #, '
    {M::Z, {'y', 'Y', '<'}},                               // y, Y, <
    {M::X, {'x', 'X', '>'}},                               // x, X, >
    {M::C, {'c', 'C', 0}},                                 // c, C
    {M::V, {'v', 'V', 0}},                                 // v, V
    {M::B, {'b', 'B', 0}},                                 // b, B
    {M::N, {'n', 'N', '#'}},                               // n, N, #
    {M::M, {'m', 'M', 0xE6}},                              // m, M, µ
    {M::Comma, {',', ';', 0}},                             // ,, ;
    {M::Period, {'.', ':', 0}},                            // ., :
    {M::Slash, {'-', '_', 0}},                             // -, _
    {M::Extra102, {'<', '>', '|'}},                        // <, >, |
};

constexpr LayoutKey kFrench[] = {
    {M::Digit1, {'&', '1', 0}},                                // &, 1
    {M::Digit2, {0x82, '2', '~'}, kDeadAltGr},                 // é, 2, dead ~
    {M::Digit3, {'"', '3', '#'}},                              // ", 3, #
    {M::Digit4, {'\'', '4', '{'}},                             // ', 4, {
    {M::Digit5, {'(', '5', '['}},                              // (, 5, [
    {M::Digit6, {'-', '6', '|'}},                              // -, 6, |
    {M::Digit7, {0x8A, '7', '`'}, kDeadAltGr},                 // è, 7, dead `
    {M::Digit8, {'_', '8', '\\'}},                             // _, 8, backslash
    {M::Digit9, {0x87, '9', '^'}},                             // ç, 9, ^
    {M::Digit0, {0x85, '0', '@'}},                             // à, 0, @
    {M::Minus, {')', 0xF8, ']'}},                              // ), °, ]
    {M::Equals, {'=', '+', '}'}},                              // =, +, }
    {M::Q, {'a', 'A', 0}},                                     // a, A
    {M::W, {'z', 'Z', 0}},                                     // z, Z
    {M::E, {'e', 'E', 0}},                                     // e, E
    {M::R, {'r', 'R', 0}},                                     // r, R
    {M::T, {'t', 'T', 0}},                                     // t, T
    {M::Y, {'y', 'Y', 0}},                                     // y, Y
    {M::U, {'u', 'U', 0}},                                     // u, U
    {M::I, {'i', 'I', 0}},                                     // i, I
    {M::O, {'o', 'O', 0}},                                     // o, O
    {M::P, {'p', 'P', 0}},                                     // p, P
    {M::LeftBracket, {'^', '"', 0}, kDeadPlain | kDeadShift},  // dead ^, dead ¨
    {M::RightBracket, {'$', 0x9C, kStoresNothing}},            // $, £, -
    {M::A, {'q', 'Q', 0}},                                     // q, Q
    {M::S, {'s', 'S', 0}},                                     // s, S
    {M::D, {'d', 'D', 0}},                                     // d, D
    {M::F, {'f', 'F', 0}},                                     // f, F
    {M::G, {'g', 'G', 0}},                                     // g, G
    {M::H, {'h', 'H', 0}},                                     // h, H
    {M::J, {'j', 'J', 0}},                                     // j, J
    {M::K, {'k', 'K', 0}},                                     // k, K
    {M::L, {'l', 'L', 0}},                                     // l, L
    {M::Semicolon, {'m', 'M', 0}},                             // m, M
    {M::Apostrophe, {0x97, '%', 0}},                           // ù, %
    {M::Grave, {0xFD, kStoresNothing, 0}},                     // ², -
    {M::Backslash, {'*', 0xE6, 0}},                            // *, µ
    {M::Z, {'w', 'W', 0}},                                     // w, W
    {M::X, {'x', 'X', 0}},                                     // x, X
    {M::C, {'c', 'C', 0}},                                     // c, C
    {M::V, {'v', 'V', 0}},                                     // v, V
    {M::B, {'b', 'B', 0}},                                     // b, B
    {M::N, {'n', 'N', 0}},                                     // n, N
    {M::M, {',', '?', 0}},                                     // ,, ?
    {M::Comma, {';', '.', '<'}},                               // ;, ., <
    {M::Period, {':', '/', '>'}},                              // :, /, >
    {M::Slash, {'!', 0x15, 0}},                                // !, §
    {M::Extra102, {'<', '>', 0}},                              // <, >
};

constexpr LayoutKey kBritish[] = {
    {M::Digit1, {'1', '!', '|'}},             // 1, !, |
    {M::Digit2, {'2', '"', 0}},               // 2, "
    {M::Digit3, {'3', 0x9C, 0}},              // 3, £
    {M::Digit4, {'4', '$', 0}},               // 4, $
    {M::Digit5, {'5', '%', 0}},               // 5, %
    {M::Digit6, {'6', '^', 0}},               // 6, ^
    {M::Digit7, {'7', '&', 0}},               // 7, &
    {M::Digit8, {'8', '*', 0}},               // 8, *
    {M::Digit9, {'9', '(', 0}},               // 9, (
    {M::Digit0, {'0', ')', 0}},               // 0, )
    {M::Minus, {'-', '_', 0}},                // -, _
    {M::Equals, {'=', '+', 0}},               // =, +
    {M::Q, {'q', 'Q', 0}},                    // q, Q
    {M::W, {'w', 'W', 0}},                    // w, W
    {M::E, {'e', 'E', 0x82}},                 // e, E, é
    {M::R, {'r', 'R', 0}},                    // r, R
    {M::T, {'t', 'T', 0}},                    // t, T
    {M::Y, {'y', 'Y', 0}},                    // y, Y
    {M::U, {'u', 'U', 0xA3}},                 // u, U, ú
    {M::I, {'i', 'I', 0xA1}},                 // i, I, í
    {M::O, {'o', 'O', 0xA2}},                 // o, O, ó
    {M::P, {'p', 'P', 0}},                    // p, P
    {M::LeftBracket, {'[', '{', 0}},          // [, {
    {M::RightBracket, {']', '}', 0}},         // ], }
    {M::A, {'a', 'A', 0xA0}},                 // a, A, á
    {M::S, {'s', 'S', 0}},                    // s, S
    {M::D, {'d', 'D', 0}},                    // d, D
    {M::F, {'f', 'F', 0}},                    // f, F
    {M::G, {'g', 'G', 0}},                    // g, G
    {M::H, {'h', 'H', 0}},                    // h, H
    {M::J, {'j', 'J', 0}},                    // j, J
    {M::K, {'k', 'K', 0}},                    // k, K
    {M::L, {'l', 'L', 0}},                    // l, L
    {M::Semicolon, {';', ':', 0}},            // ;, :
    {M::Apostrophe, {'\'', '@', 0}},          // ', @
    {M::Grave, {'`', 0xAA, kStoresNothing}},  // `, ¬, -
    {M::Backslash, {'#', '~', 0}},            // #, ~
    {M::Z, {'z', 'Z', 0}},                    // z, Z
    {M::X, {'x', 'X', 0}},                    // x, X
    {M::C, {'c', 'C', 0}},                    // c, C
    {M::V, {'v', 'V', 0}},                    // v, V
    {M::B, {'b', 'B', 0}},                    // b, B
    {M::N, {'n', 'N', 0}},                    // n, N
    {M::M, {'m', 'M', 0}},                    // m, M
    {M::Comma, {',', '<', 0}},                // ,, <
    {M::Period, {'.', '>', 0}},               // ., >
    {M::Slash, {'/', '?', '\\'}},             // /, ?, backslash
    {M::Extra102, {'\\', '|', 0}},            // backslash, |
};

constexpr LayoutKey kSpanish[] = {
    {M::Digit1, {'1', '!', '|'}},                                // 1, !, |
    {M::Digit2, {'2', '"', '@'}},                                // 2, ", @
    {M::Digit3, {'3', 0xFA, '#'}},                               // 3, ·, #
    {M::Digit4, {'4', '$', '~'}, kDeadAltGr},                    // 4, $, dead ~
    {M::Digit5, {'5', '%', 0}},                                  // 5, %
    {M::Digit6, {'6', '&', 0xAA}},                               // 6, &, ¬
    {M::Digit7, {'7', '/', 0}},                                  // 7, /
    {M::Digit8, {'8', '(', 0}},                                  // 8, (
    {M::Digit9, {'9', ')', 0}},                                  // 9, )
    {M::Digit0, {'0', '=', 0}},                                  // 0, =
    {M::Minus, {'\'', '?', 0}},                                  // ', ?
    {M::Equals, {0xAD, 0xA8, 0}},                                // ¡, ¿
    {M::Q, {'q', 'Q', 0}},                                       // q, Q
    {M::W, {'w', 'W', 0}},                                       // w, W
    {M::E, {'e', 'E', 0}},                                       // e, E
    {M::R, {'r', 'R', 0}},                                       // r, R
    {M::T, {'t', 'T', 0}},                                       // t, T
    {M::Y, {'y', 'Y', 0}},                                       // y, Y
    {M::U, {'u', 'U', 0}},                                       // u, U
    {M::I, {'i', 'I', 0}},                                       // i, I
    {M::O, {'o', 'O', 0}},                                       // o, O
    {M::P, {'p', 'P', 0}},                                       // p, P
    {M::LeftBracket, {'`', '^', '['}, kDeadPlain | kDeadShift},  // dead `, dead ^, [
    {M::RightBracket, {'+', '*', ']'}},                          // +, *, ]
    {M::A, {'a', 'A', 0}},                                       // a, A
    {M::S, {'s', 'S', 0}},                                       // s, S
    {M::D, {'d', 'D', 0}},                                       // d, D
    {M::F, {'f', 'F', 0}},                                       // f, F
    {M::G, {'g', 'G', 0}},                                       // g, G
    {M::H, {'h', 'H', 0}},                                       // h, H
    {M::J, {'j', 'J', 0}},                                       // j, J
    {M::K, {'k', 'K', 0}},                                       // k, K
    {M::L, {'l', 'L', 0}},                                       // l, L
    {M::Semicolon, {0xA4, 0xA5, '~'}},                           // ñ, Ñ, ~
    {M::Apostrophe, {'\'', '"', '{'}, kDeadPlain | kDeadShift},  // dead ´, dead ¨, {
    {M::Grave, {0xA7, 0xA6, '\\'}},                              // º, ª, backslash
    {M::Backslash, {0x87, 0x80, '}'}},                           // ç, Ç, }
    {M::Z, {'z', 'Z', 0}},                                       // z, Z
    {M::X, {'x', 'X', 0}},                                       // x, X
    {M::C, {'c', 'C', 0}},                                       // c, C
    {M::V, {'v', 'V', 0}},                                       // v, V
    {M::B, {'b', 'B', 0}},                                       // b, B
    {M::N, {'n', 'N', 0}},                                       // n, N
    {M::M, {'m', 'M', 0}},                                       // m, M
    {M::Comma, {',', ';', '<'}},                                 // ,, ;, <
    {M::Period, {'.', ':', '>'}},                                // ., :, >
    {M::Slash, {'-', '_', '\\'}},                                // -, _, backslash
    {M::Extra102, {'<', '>', 0}},                                // <, >
};

// The accents, as KEYB puts them on letters under code page 437: the letter
// with the accent where the code page has it. German KEYB puts the acute on
// c as well, as a cedilla.
constexpr Accent kAcute{'\'', "aeEiou", "\xA0\x82\x90\xA1\xA2\xA3"};
constexpr Accent kGermanAcute{'\'', "aeEioucC", "\xA0\x82\x90\xA1\xA2\xA3\x87\x80"};
constexpr Accent kGrave{'`', "aeiou", "\x85\x8A\x8D\x95\x97"};
constexpr Accent kCircumflex{'^', "aeiou", "\x83\x88\x8C\x93\x96"};
constexpr Accent kDiaeresis{'"', "aAeioOuUy", "\x84\x8E\x89\x8B\x94\x99\x81\x9A\x98"};
constexpr Accent kTilde{'~', "nN", "\xA4\xA5"};

constexpr Accent kGermanAccents[] = {kGermanAcute, kGrave, kCircumflex};
constexpr Accent kFrenchAccents[] = {kTilde, kGrave, kCircumflex, kDiaeresis};
constexpr Accent kSpanishAccents[] = {kTilde, kGrave, kCircumflex, kAcute, kDiaeresis};

template <int N>
constexpr bool inOrder(const LayoutKey (&keys)[N]) {
  if (N != kLayoutKeys) return false;
  for (int i = 0; i < N; ++i)
    if (!isLayoutKey(keys[i].make) || (i > 0 && keys[i - 1].make >= keys[i].make)) return false;
  return true;
}
static_assert(inOrder(kGerman) && inOrder(kFrench) && inOrder(kBritish) && inOrder(kSpanish),
              "every layout a row for each of the 48 keys, in make code order");

constexpr KeyboardLayout kLayouts[] = {
    {"de", "gr", "de", kGerman, kLayoutKeys, kGermanAccents, 3},
    {"fr", "fr", "fr", kFrench, kLayoutKeys, kFrenchAccents, 4},
    {"uk", "uk", "gb", kBritish, kLayoutKeys, nullptr, 0},
    {"es", "sp", "es", kSpanish, kLayoutKeys, kSpanishAccents, 5},
};

bool sameName(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

}  // namespace

const LayoutKey* KeyboardLayout::key(MakeCode make) const {
  for (int i = 0; i < keyCount; ++i)
    if (keys[i].make == make) return &keys[i];
  return nullptr;
}

const Accent* KeyboardLayout::accentFor(uint8_t accent) const {
  for (int i = 0; i < accentCount; ++i)
    if (accents[i].accent == accent) return &accents[i];
  return nullptr;
}

const KeyboardLayout* layoutNamed(const char* name) {
  for (const KeyboardLayout& layout : kLayouts)
    if (sameName(layout.name, name)) return &layout;
  return nullptr;
}

const char* layoutNames() {
  return "de, fr, uk, es";
}

}  // namespace ta::sim
