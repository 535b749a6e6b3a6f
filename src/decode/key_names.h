// The fixed key-name tables: names of the control codes 0-31 and of the
// extended key codes 0-132 of the original 83-key keyboard, and beside them
// the names of the codes the enhanced (101/102-key) keyboard added.
#pragma once
#include <stdint.h>

#include "platform/text.h"

namespace ta {

struct KeyNameTables {
  Text controlNames[32];
  Text extendedNames[133];
};

// What every code no key produces reads, in the tables and wherever a name
// is shown; a name from the tables is a key's when it is any other.
constexpr Text kUndefinedName = "-- Undefined --";
constexpr bool isKeyName(Text name) {
  return !(name == kUndefinedName);
}

// The extended codes the enhanced keyboard added after the original 0-132.
constexpr uint8_t kFirstEnhancedCode = 133;
constexpr uint8_t kLastEnhancedCode = 166;

// A second byte an enhanced BIOS stores after the marker 0xF0, and its key.
struct MarkedKeyName {
  uint8_t code;
  Text name;
};

struct EnhancedKeyNameTables {
  // After a first byte of 0 or 0xE0; index: code - kFirstEnhancedCode.
  Text extendedNames[kLastEnhancedCode - kFirstEnhancedCode + 1];
  // After 0xF0, in increasing code order; every other code is undefined.
  MarkedKeyName markedNames[16];
};

// The tables are complete from the start (constant data), so a command that
// cuts into loading them can never leave them half filled.
extern const KeyNameTables keyNames;
extern const EnhancedKeyNameTables enhancedKeyNames;

// The start-up's step that makes the tables ready. They are constant data,
// in the program image whole before its first instruction runs, so the step
// has nothing left to do; it keeps its place so the start-up reads in the
// order it runs.
constexpr void loadKeyNames() {}

// A slot holds a key that yields no character when its first byte is 0, or
// one of the enhanced BIOS's markers before a key's code: 0xE0 for a grey
// key (the pad's twin keeps 0), 0xF0 for a key only its extended read hands
// out. 0xE0 or 0xF0 before a code of 0 is the character itself, typed by its
// number on the pad.
constexpr bool isKeyWithoutCharacter(uint8_t firstByte, uint8_t secondByte) {
  return firstByte == 0 || ((firstByte == 0xE0 || firstByte == 0xF0) && secondByte != 0);
}

// The name of an extended code after a first byte of 0 or 0xE0; a code no
// key produces reads kUndefinedName, above 166 too.
Text extendedName(uint8_t code);

// The name of the key in a slot that holds no character, by its marker.
Text keyWithoutCharacterName(uint8_t firstByte, uint8_t secondByte);

}  // namespace ta
