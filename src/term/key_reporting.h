// How a terminal can be asked to report keys better than it does by
// default, and how it is put back as it was found. Each terminal gets only
// what it understands: a terminal that speaks the kitty keyboard protocol
// reports every key going down and up, Shift, Ctrl and Alt alone and the
// numeric pad's keys included; xterm tells keys apart with modifyOtherKeys,
// Alt with metaSendsEscape and the pad with its application mode; mlterm
// with the first two (its application keypad sends what no key reader
// could read); tmux has the application keypad and, with its extended-keys
// option on, modifyOtherKeys. Konsole and VTE get nothing, but are known by
// the keys they send or keep as no other terminal does. Others (st, for
// one, whose application keypad turns the pad's cursor keys into digits,
// and which reads modifyOtherKeys as underline and faint, and GNU screen,
// which would pass the keypad on to the terminal it runs in) are left as
// they are.
#pragma once

#include <string>

namespace ta::term {

enum class KeyReporting : unsigned char {
  kDefault,
  kXterm,
  kKitty,
  kTmux,
  kKonsole,
  kMlterm,
  kVte,
};

struct KeyReportingModes {
  const char* on;
  // What the user had is restored where the terminal can save it
  // (XTSAVE/XTRESTORE), reset where it cannot.
  const char* off;
};

KeyReportingModes modesFor(KeyReporting reporting);

// From the terminal's answers to the start-up queries: the kitty protocol's
// flags, the name XTVERSION gives, and the primary device attributes' list
// (as written, without CSI ? and c). The environment is no guide: a
// terminal started from another inherits its variables.
KeyReporting chooseKeyReporting(bool kittyAnswered, const std::string& version,
                                const std::string& attributes);

}  // namespace ta::term
