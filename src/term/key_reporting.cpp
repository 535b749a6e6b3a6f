#include "term/key_reporting.h"

namespace ta::term {

namespace {

// How a terminal is known from its answers, tried in the table's order.
enum class KnownBy : uint8_t {
  kKittyAnswer,      // it answered the kitty protocol's query
  kVersionStart,     // its XTVERSION answer starts so; a terminal inside another answers for itself
  kAttributesAlone,  // no XTVERSION answer, and exactly this device attributes' list
};

struct KnownTerminal {
  KeyReporting reporting;
  KnownBy knownBy;
  const char* answer;  // kVersionStart, kAttributesAlone: the text that knows it
  KeyReportingModes modes;
  KeyDialect dialect;
  const char* described;  // what its keys come as, in words
};

// Each terminal gets only what it understands. Others (st, for one, whose
// application keypad turns the pad's cursor keys into digits, and which
// reads modifyOtherKeys as underline and faint, and GNU screen, which would
// pass the keypad on to the terminal it runs in) are left as they are.
constexpr KnownTerminal kKnownTerminals[] = {
    // kitty, and any terminal that speaks its keyboard protocol: every key
    // going down and up, Shift, Ctrl and Alt alone and the numeric pad's
    // keys included. Disambiguate, report event types, alternate keys, all
    // keys as escape codes: 1 + 2 + 4 + 8. The flags live on a stack per
    // screen, so they are pushed on the alternate screen and popped before
    // leaving it.
    {KeyReporting::kKitty,
     KnownBy::kKittyAnswer,
     "",
     {"\x1b[>15u", "\x1b[<u"},
     {.kitty = true},
     "kitty protocol, flags 15"},
    // xterm names itself XTerm(patch). It tells keys apart with
    // modifyOtherKeys, Alt with metaSendsEscape and the pad with its
    // application mode. Its numLock modifier (1035) goes off: with it, Num
    // Lock turns the pad into the main block's digits and drops Shift, Ctrl
    // and Alt; without it the pad's keys come as the pad's (SS3 w for 7).
    // The keyboard is the PC one whatever keyboardType the user's resources
    // name (1050-1061 off): in the VT220 and legacy keyboards Ctrl-F1 and
    // Ctrl-F2 send F11 and F12, in the Sun one F1 is CSI 224 z. Those eight
    // modes saved first, metaSendsEscape set, modifyOtherKeys level 2, the
    // application keypad; back in the other order, modifyOtherKeys to the
    // resource value.
    {KeyReporting::kXterm,
     KnownBy::kVersionStart,
     "XTerm(",
     {"\x1b[?1036;1035;1050;1051;1052;1053;1060;1061s\x1b[?1036h"
      "\x1b[?1035;1050;1051;1052;1053;1060;1061l\x1b[>4;2m\x1b=",
      "\x1b>\x1b[>4m\x1b[?1036;1035;1050;1051;1052;1053;1060;1061r"},
     {.otherKeysModified = true, .shiftPagingFromPad = true},
     "modifyOtherKeys 2, metaSendsEscape, keypad"},
    // tmux: modifyOtherKeys (it sends its extended keys only to a pane that
    // asks, and has them from its own terminal with its extended-keys option
    // on) and the application keypad, in which it sends the pad's keys as
    // the pad's; back in the other order. It has no metaSendsEscape to ask
    // for, and sends BS for Ctrl-H and Ctrl-Backspace alike whatever it is
    // asked for.
    {KeyReporting::kTmux,
     KnownBy::kVersionStart,
     "tmux ",
     {"\x1b[>4;1m\x1b=", "\x1b>\x1b[>4m"},
     {.shiftPagingFromPad = true},
     "extended keys, keypad"},
    // Konsole names itself "Konsole 22.12.3"; it gets nothing, but sends
    // Shift-Enter as SS3 M, the pad's Enter elsewhere.
    {KeyReporting::kKonsole,
     KnownBy::kVersionStart,
     "Konsole ",
     {"", ""},
     {.ss3EnterIsShiftEnter = true},
     "legacy bytes, Shift-Enter as Konsole's"},
    // mlterm answers no XTVERSION, but its device attributes are its own.
    // modifyOtherKeys level 2 and metaSendsEscape, saved first; back in the
    // other order. Its application keypad sends what no key reader could
    // read, so it is not asked for.
    {KeyReporting::kMlterm,
     KnownBy::kAttributesAlone,
     "63;1;2;3;4;6;7;15;18;22;29",
     {"\x1b[>4;2m\x1b[?1036s\x1b[?1036h", "\x1b[?1036r\x1b[>4m"},
     {.otherKeysModified = true, .shiftPagingFromPad = true},
     "modifyOtherKeys 2, metaSendsEscape"},
    // VTE's terminals (GNOME Terminal, xfce4-terminal, lxterminal) answer no
    // XTVERSION either; they get nothing, but keep Ctrl with the grey Page
    // Up and Page Down for their tabs.
    {KeyReporting::kVte,
     KnownBy::kAttributesAlone,
     "65;1;9",
     {"", ""},
     {.vte = true},
     "legacy bytes, Ctrl-Page Up and Down as VTE's"},
};

// The session copies what it turns on and off where the way out can read it.
constexpr bool fitsTheWayOut(const char* bytes) {
  return std::char_traits<char>::length(bytes) <= KeyReportingBytes::kCapacity;
}
constexpr bool allFitTheWayOut() {
  for (const KnownTerminal& t : kKnownTerminals)
    if (!fitsTheWayOut(t.modes.on) || !fitsTheWayOut(t.modes.off)) return false;
  return true;
}
static_assert(allFitTheWayOut());

bool startsWith(const std::string& s, const char* prefix) {
  return s.rfind(prefix, 0) == 0;
}

bool knows(const KnownTerminal& t, bool kittyAnswered, const std::string& version,
           const std::string& attributes) {
  switch (t.knownBy) {
    case KnownBy::kKittyAnswer:
      return kittyAnswered;
    case KnownBy::kVersionStart:
      return startsWith(version, t.answer);
    case KnownBy::kAttributesAlone:
      return version.empty() && attributes == t.answer;
  }
  return false;
}

const KnownTerminal* entryFor(KeyReporting reporting) {
  for (const KnownTerminal& t : kKnownTerminals)
    if (t.reporting == reporting) return &t;
  return nullptr;
}

}  // namespace

KeyReporting chooseKeyReporting(bool kittyAnswered, const std::string& version,
                                const std::string& attributes) {
  for (const KnownTerminal& t : kKnownTerminals)
    if (knows(t, kittyAnswered, version, attributes)) return t.reporting;
  return KeyReporting::kDefault;
}

KeyReportingModes modesFor(KeyReporting reporting) {
  const KnownTerminal* t = entryFor(reporting);
  return t != nullptr ? t->modes : KeyReportingModes{"", ""};
}

KeyDialect dialectOf(KeyReporting reporting) {
  const KnownTerminal* t = entryFor(reporting);
  return t != nullptr ? t->dialect : KeyDialect{};
}

const char* reportingDescription(KeyReporting reporting) {
  const KnownTerminal* t = entryFor(reporting);
  return t != nullptr ? t->described : "legacy bytes";
}

}  // namespace ta::term
