// The make codes of scan code set 1: the number a PC keyboard sends when a
// key goes down (the key going up sends it with bit 7 set). The names are
// the keys of a US keyboard; the numeric pad's keys are named by what they
// do with Num Lock off. The grey keys of the enhanced keyboard send the
// pad's codes after a 0xE0 prefix.
#pragma once
#include <stdint.h>

namespace ta {

enum class MakeCode : uint8_t {
  None = 0,
  Esc = 1,
  Digit1 = 2,
  Digit2 = 3,
  Digit3 = 4,
  Digit4 = 5,
  Digit5 = 6,
  Digit6 = 7,
  Digit7 = 8,
  Digit8 = 9,
  Digit9 = 10,
  Digit0 = 11,
  Minus = 12,
  Equals = 13,
  Backspace = 14,
  Tab = 15,
  Q = 16,
  W = 17,
  E = 18,
  R = 19,
  T = 20,
  Y = 21,
  U = 22,
  I = 23,
  O = 24,
  P = 25,
  LeftBracket = 26,
  RightBracket = 27,
  Enter = 28,
  Ctrl = 29,
  A = 30,
  S = 31,
  D = 32,
  F = 33,
  G = 34,
  H = 35,
  J = 36,
  K = 37,
  L = 38,
  Semicolon = 39,
  Apostrophe = 40,
  Grave = 41,
  LeftShift = 42,
  Backslash = 43,
  Z = 44,
  X = 45,
  C = 46,
  V = 47,
  B = 48,
  N = 49,
  M = 50,
  Comma = 51,
  Period = 52,
  Slash = 53,
  RightShift = 54,
  PadStar = 55,
  Alt = 56,
  Space = 57,
  CapsLock = 58,
  F1 = 59,
  F2 = 60,
  F3 = 61,
  F4 = 62,
  F5 = 63,
  F6 = 64,
  F7 = 65,
  F8 = 66,
  F9 = 67,
  F10 = 68,
  NumLock = 69,
  ScrollLock = 70,
  Home = 71,  // pad 7
  Up = 72,    // pad 8
  PgUp = 73,  // pad 9
  PadMinus = 74,
  Left = 75,  // pad 4
  Pad5 = 76,
  Right = 77,  // pad 6
  PadPlus = 78,
  End = 79,   // pad 1
  Down = 80,  // pad 2
  PgDn = 81,  // pad 3
  Ins = 82,   // pad 0
  Del = 83,   // pad .
  SysRq = 84,
  Extra102 = 86,  // the key left of Z on 102-key boards
  F11 = 87,
  F12 = 88,
};

constexpr MakeCode kHighestMakeCode = MakeCode::F12;

constexpr uint8_t codeOf(MakeCode make) {
  return static_cast<uint8_t>(make);
}

}  // namespace ta
