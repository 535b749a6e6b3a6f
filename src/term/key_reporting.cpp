#include "term/key_reporting.h"

namespace ta::term {

namespace {

// Disambiguate, report event types, alternate keys, all keys as escape
// codes: 1 + 2 + 4 + 8. The flags live on a stack per screen, so they are
// pushed on the alternate screen and popped before leaving it.
constexpr KeyReportingModes kKitty = {"\x1b[>15u", "\x1b[<u"};
// metaSendsEscape saved and set, modifyOtherKeys level 2, the application
// keypad; back in the other order, modifyOtherKeys to the resource value.
constexpr KeyReportingModes kXterm = {"\x1b[?1036s\x1b[?1036h\x1b[>4;2m\x1b=",
                                      "\x1b>\x1b[>4m\x1b[?1036r"};
// modifyOtherKeys (tmux sends its extended keys only to a pane that asks,
// and has them from its own terminal with its extended-keys option on) and
// the application keypad, in which it sends the pad's keys as the pad's;
// back in the other order. tmux has no metaSendsEscape to ask for.
constexpr KeyReportingModes kTmux = {"\x1b[>4;1m\x1b=", "\x1b>\x1b[>4m"};
constexpr KeyReportingModes kNone = {"", ""};

bool startsWith(const std::string& s, const char* prefix) {
  return s.rfind(prefix, 0) == 0;
}

}  // namespace

KeyReportingModes modesFor(KeyReporting reporting) {
  switch (reporting) {
    case KeyReporting::kKitty:
      return kKitty;
    case KeyReporting::kXterm:
      return kXterm;
    case KeyReporting::kTmux:
      return kTmux;
    case KeyReporting::kDefault:
      break;
  }
  return kNone;
}

KeyReporting chooseKeyReporting(bool kittyAnswered, const std::string& version) {
  if (kittyAnswered) return KeyReporting::kKitty;
  // xterm names itself XTerm(patch); a terminal running inside it (tmux,
  // say) answers for itself.
  if (startsWith(version, "XTerm(")) return KeyReporting::kXterm;
  if (startsWith(version, "tmux ")) return KeyReporting::kTmux;
  return KeyReporting::kDefault;
}

}  // namespace ta::term
