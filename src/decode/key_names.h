// The fixed key-name tables: names of the control codes 0-31 and of the
// extended key codes 0-132.
#pragma once
#include <stdint.h>

#include "platform/text.h"

namespace ta {

struct KeyNameTables {
  Text controlNames[32];
  Text extendedNames[133];
};

// The tables are complete from the start (constant data), so a command that
// cuts into loading them can never leave them half filled.
extern const KeyNameTables keyNames;

// The start-up's step that makes the tables ready. They are constant data,
// in the program image whole before its first instruction runs, so the step
// has nothing left to do; it keeps its place so the start-up reads in the
// order it runs.
constexpr void loadKeyNames() {}

// The name of an extended code; codes above 132 have none and read
// "-- Undefined --" like every unnamed code below.
Text extendedName(uint8_t code);

}  // namespace ta
