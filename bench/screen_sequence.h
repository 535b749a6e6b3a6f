// The fixed run of screens the output benchmark draws: the live display
// empty, sixteen one-key presses (the last one refused by the full buffer),
// F1, the help screen, and back to the live display. Each screen is what the
// program left on the simulated PC when it next went idle.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "platform/make_codes.h"
#include "platform/video_hardware.h"

namespace ta::bench {

enum class FrameKind : uint8_t { kFirst, kOneKey, kCommand };

struct Screen {
  std::string name;
  FrameKind kind;
  Cell cells[kScreenCells];
  uint8_t border;
};

// The one-key presses of the sequence, in order: the fifteenth fills the
// buffer, the sixteenth is refused.
struct KeyPress {
  const char* name;
  MakeCode make;
  uint8_t modifiers;
};
const std::vector<KeyPress>& oneKeyPresses();

std::vector<Screen> recordScreenSequence();

}  // namespace ta::bench
