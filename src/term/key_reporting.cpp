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
// modifyOtherKeys level 2 and metaSendsEscape, saved first; back in the
// other order.
constexpr KeyReportingModes kMlterm = {"\x1b[>4;2m\x1b[?1036s\x1b[?1036h", "\x1b[?1036r\x1b[>4m"};
// modifyOtherKeys (tmux sends its extended keys only to a pane that asks,
// and has them from its own terminal with its extended-keys option on) and
// the application keypad, in which it sends the pad's keys as the pad's;
// back in the other order. tmux has no metaSendsEscape to ask for.
constexpr KeyReportingModes kTmux = {"\x1b[>4;1m\x1b=", "\x1b>\x1b[>4m"};
constexpr KeyReportingModes kNone = {"", ""};

// mlterm and VTE answer no XTVERSION, but their device attributes are
// their own.
constexpr char kMltermAttributes[] = "63;1;2;3;4;6;7;15;18;22;29";
constexpr char kVteAttributes[] = "65;1;9";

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
    case KeyReporting::kMlterm:
      return kMlterm;
    case KeyReporting::kKonsole:
    case KeyReporting::kVte:
    case KeyReporting::kDefault:
      break;
  }
  return kNone;
}

KeyReporting chooseKeyReporting(bool kittyAnswered, const std::string& version,
                                const std::string& attributes) {
  if (kittyAnswered) return KeyReporting::kKitty;
  // xterm names itself XTerm(patch), Konsole "Konsole 22.12.3"; a terminal
  // running inside one (tmux, say) answers for itself.
  if (startsWith(version, "XTerm(")) return KeyReporting::kXterm;
  if (startsWith(version, "tmux ")) return KeyReporting::kTmux;
  if (startsWith(version, "Konsole ")) return KeyReporting::kKonsole;
  if (version.empty() && attributes == kMltermAttributes) return KeyReporting::kMlterm;
  if (version.empty() && attributes == kVteAttributes) return KeyReporting::kVte;
  return KeyReporting::kDefault;
}

}  // namespace ta::term
