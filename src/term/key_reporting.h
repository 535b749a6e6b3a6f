// Which terminal the program runs in, known from its answers to the
// start-up's queries, and what that makes of its keys: what it is asked to
// turn on, and how the bytes of its keys are read. Every terminal known so
// is in one table (key_reporting.cpp), each with the rule that knows it
// beside its name; the environment is no guide, since a terminal started
// from another inherits its variables. A terminal not in the table is left
// as it is and read the common way.
#pragma once

#include <string>

#include "term/input/sequence_keys.h"
#include "term/tty/modes.h"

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

// From the terminal's answers to the start-up queries: the kitty protocol's
// flags, the name XTVERSION gives, and the primary device attributes' list
// (as written, without CSI ? and c).
KeyReporting chooseKeyReporting(bool kittyAnswered, const std::string& version,
                                const std::string& attributes);

// What the terminal is asked to turn on, and what undoes it; empty for a
// terminal asked for nothing.
KeyReportingModes modesFor(KeyReporting reporting);
// How its keys are read once what it was asked for is on.
KeyDialect dialectOf(KeyReporting reporting);
// What it reports its keys with, in words: "kitty protocol, flags 15",
// "legacy bytes".
const char* reportingDescription(KeyReporting reporting);

}  // namespace ta::term
