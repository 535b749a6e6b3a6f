#include "decode/key_names.h"

namespace ta {

namespace {

constexpr Text kUndefined = "-- Undefined --";

// Built at compile time: the defaults first, then the named codes over them,
// so a code left out of the list below reads "-- Undefined --".
constexpr KeyNameTables buildKeyNames() {
  KeyNameTables t{};

  const Text control[32] = {
      "NUL",
      "SOH",
      "STX",
      "ETX",
      "EOT",
      "ENQ",
      "ACK",
      "BEL - Beep",
      "BS - Back space",
      "HT - Tab",
      "LF - Line feed",
      "VT - Home",
      "FF - Form feed",
      "CR - Carriage return",
      "SO",
      "SI",
      "DLE",
      "DC1",
      "DC2",
      "DC3",
      "DC4",
      "NAK",
      "SYN",
      "ETB",
      "CAN",
      "EM",
      "SUB",
      "ESC - Escape",
      "FS - Cur right",
      "GS - Cur left",
      "RS - Cur up",
      "US - Cur down",
  };
  for (int c = 0; c < 32; ++c) t.controlNames[c] = control[c];

  for (Text& name : t.extendedNames) name = kUndefined;

  struct Run {
    uint8_t first;
    uint8_t count;
    Text names[12];
  };
  const Run named[] = {
      {0, 1, {"Ctrl-Break"}},
      {3, 1, {"NUL - null char"}},
      {15, 1, {"Shift tab"}},
      {16,
       10,
       {"Alt-  Q", "Alt-  W", "Alt-  E", "Alt-  R", "Alt-  T", "Alt-  Y", "Alt-  U", "Alt-  I",
        "Alt-  O", "Alt-  P"}},
      {30,
       9,
       {"Alt-  A", "Alt-  S", "Alt-  D", "Alt-  F", "Alt-  G", "Alt-  H", "Alt-  J", "Alt-  K",
        "Alt-  L"}},
      {44, 7, {"Alt-  Z", "Alt-  X", "Alt-  C", "Alt-  V", "Alt-  B", "Alt-  N", "Alt-  M"}},
      {59, 10, {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10"}},
      {71, 3, {"Home", "Cursor up", "Page up"}},
      {75, 1, {"Cursor left"}},
      {77, 1, {"Cursor right"}},
      {79, 5, {"End", "Cursor down", "Page down", "Ins", "Del"}},
      {84,
       10,
       {"Shift- F1", "Shift- F2", "Shift- F3", "Shift- F4", "Shift- F5", "Shift- F6", "Shift- F7",
        "Shift- F8", "Shift- F9", "Shift- F10"}},
      {94,
       10,
       {"Ctrl-  F1", "Ctrl-  F2", "Ctrl-  F3", "Ctrl-  F4", "Ctrl-  F5", "Ctrl-  F6", "Ctrl-  F7",
        "Ctrl-  F8", "Ctrl-  F9", "Ctrl-  F10"}},
      {104,
       10,
       {"Alt-   F1", "Alt-   F2", "Alt-   F3", "Alt-   F4", "Alt-   F5", "Alt-   F6", "Alt-   F7",
        "Alt-   F8", "Alt-   F9", "Alt-   F10"}},
      {114,
       6,
       {"Ctrl-PrtSc", "Ctrl-Cursor Left", "Ctrl-Cursor Right", "Ctrl-End", "Ctrl-Pg Dn",
        "Ctrl-Home"}},
      {120,
       12,
       {"Alt-   1", "Alt-   2", "Alt-   3", "Alt-   4", "Alt-   5", "Alt-   6", "Alt-   7",
        "Alt-   8", "Alt-   9", "Alt-   0", "Alt-   -", "Alt-   ="}},
      {132, 1, {"Ctrl-Pg Up"}},
  };
  for (const Run& run : named)
    for (int k = 0; k < run.count; ++k) t.extendedNames[run.first + k] = run.names[k];

  return t;
}

}  // namespace

constinit const KeyNameTables keyNames = buildKeyNames();

Text extendedName(uint8_t code) {
  if (code > 132) return kUndefined;
  return keyNames.extendedNames[code];
}

}  // namespace ta
