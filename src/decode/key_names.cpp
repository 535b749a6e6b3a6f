#include "decode/key_names.h"

namespace ta {

namespace {

// Consecutive codes from `first` and their names.
struct NamedRun {
  uint8_t first;
  uint8_t count;
  Text names[12];
};

// Every code of the table kUndefinedName, then the runs' names over it;
// names[0] is the name of `firstCode`.
template <int N, int R>
constexpr void nameCodes(Text (&names)[N], int firstCode, const NamedRun (&runs)[R]) {
  for (Text& name : names) name = kUndefinedName;
  for (const NamedRun& run : runs)
    for (int k = 0; k < run.count; ++k) names[run.first - firstCode + k] = run.names[k];
}

// Built at compile time: the defaults first, then the named codes over them,
// so a code left out of the list below reads kUndefinedName.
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

  const NamedRun named[] = {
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
  nameCodes(t.extendedNames, 0, named);

  return t;
}

// The slot table shows 14 characters of a description: the enhanced
// keyboard's names fit in them whole.
constexpr int kShownLength = 14;

// The enhanced keyboard's names, in the original table's families: a
// function key's name starts at the 8th character after its modifier
// ("Alt-   F11"), a letter row's key at the 7th ("Alt-  ["), a digit row's
// at the 8th ("Alt-   `"); cursor, editing and pad keys follow their
// modifier at once ("Ctrl-Cursor Up", "Alt-Pad +").
constexpr EnhancedKeyNameTables buildEnhancedKeyNames() {
  EnhancedKeyNameTables t{};

  const NamedRun named[] = {
      {133,
       8,
       {"F11", "F12", "Shift- F11", "Shift- F12", "Ctrl-  F11", "Ctrl-  F12", "Alt-   F11",
        "Alt-   F12"}},
      {141,
       10,
       {"Ctrl-Cursor Up", "Ctrl-Pad -", "Ctrl-Pad 5", "Ctrl-Pad +", "Ctrl-Cursor Dn", "Ctrl-Ins",
        "Ctrl-Del", "Ctrl-Tab", "Ctrl-Pad /", "Ctrl-Pad *"}},
      {151, 3, {"Alt-Home", "Alt-Cursor Up", "Alt-Pg Up"}},
      {155, 1, {"Alt-Cursor Lt"}},
      {157, 1, {"Alt-Cursor Rt"}},
      {159,
       8,
       {"Alt-End", "Alt-Cursor Dn", "Alt-Pg Dn", "Alt-Ins", "Alt-Del", "Alt-Pad /", "Alt-Tab",
        "Alt-Pad Enter"}},
  };
  nameCodes(t.extendedNames, kFirstEnhancedCode, named);

  const MarkedKeyName marked[] = {
      {1, "Alt-Esc"},    {14, "Alt-Backspace"}, {26, "Alt-  ["}, {27, "Alt-  ]"},
      {28, "Alt-Enter"}, {39, "Alt-  ;"},       {40, "Alt-  '"}, {41, "Alt-   `"},
      {43, "Alt-  \\"},  {51, "Alt-  ,"},       {52, "Alt-  ."}, {53, "Alt-  /"},
      {55, "Alt-Pad *"}, {74, "Alt-Pad -"},     {76, "Pad 5"},   {78, "Alt-Pad +"},
  };
  static_assert(sizeof marked / sizeof marked[0] == sizeof t.markedNames / sizeof t.markedNames[0]);
  for (int k = 0; k < static_cast<int>(sizeof marked / sizeof marked[0]); ++k)
    t.markedNames[k] = marked[k];

  return t;
}

constexpr int namedCount(const EnhancedKeyNameTables& t) {
  int named = 0;
  for (const Text& name : t.extendedNames)
    if (isKeyName(name)) ++named;
  return named;
}

constexpr bool allShownWhole(const EnhancedKeyNameTables& t) {
  for (const Text& name : t.extendedNames)
    if (isKeyName(name) && name.length > kShownLength) return false;
  for (const MarkedKeyName& m : t.markedNames)
    if (m.name.length > kShownLength) return false;
  return true;
}

// The lookup stops at the first code above the one it looks for; 0 is never
// one of them (0xF0 before 0 is a character).
constexpr bool markedCodesRise(const EnhancedKeyNameTables& t) {
  int last = 0;
  for (const MarkedKeyName& m : t.markedNames) {
    if (m.code <= last || m.name.length == 0) return false;
    last = m.code;
  }
  return true;
}

}  // namespace

constinit const KeyNameTables keyNames = buildKeyNames();
constinit const EnhancedKeyNameTables enhancedKeyNames = buildEnhancedKeyNames();

// Alt with a grey cursor key stores its make code + 80; in that run 154, 156
// and 158 would be the pad's -, 5 and +, which Alt stores after 0xF0 or not
// at all, so no key produces them.
static_assert(namedCount(buildEnhancedKeyNames()) == 31);
static_assert(allShownWhole(buildEnhancedKeyNames()));
static_assert(markedCodesRise(buildEnhancedKeyNames()));

Text extendedName(uint8_t code) {
  if (code < kFirstEnhancedCode) return keyNames.extendedNames[code];
  if (code <= kLastEnhancedCode) return enhancedKeyNames.extendedNames[code - kFirstEnhancedCode];
  return kUndefinedName;
}

Text keyWithoutCharacterName(uint8_t firstByte, uint8_t secondByte) {
  if (firstByte != 0xF0) return extendedName(secondByte);
  for (const MarkedKeyName& m : enhancedKeyNames.markedNames) {
    if (m.code == secondByte) return m.name;
    if (m.code > secondByte) break;
  }
  return kUndefinedName;
}

}  // namespace ta
