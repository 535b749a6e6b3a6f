#include "screen_sequence.h"

#include <functional>

#include "control/command_dispatch.h"
#include "sim/simulated_pc.h"

namespace ta::bench {

namespace {

using sim::SimulatedPc;
using M = MakeCode;

struct Step {
  const char* name;  // of the screen this step leads to
  FrameKind kind;
  std::function<void(SimulatedPc&)> act;
};

std::function<void(SimulatedPc&)> press(MakeCode make, uint8_t modifiers = sim::kNoModifier) {
  return [=](SimulatedPc& pc) { pc.pressKey(make, modifiers); };
}

std::vector<Step> plan() {
  std::vector<Step> steps;
  steps.push_back({"live display, empty", FrameKind::kFirst, nullptr});
  for (const KeyPress& k : oneKeyPresses())
    steps.push_back({k.name, FrameKind::kOneKey, press(k.make, k.modifiers)});
  steps.push_back({"F1: live display, empty", FrameKind::kCommand, press(M::F1)});
  steps.push_back({"F4: help screen", FrameKind::kCommand, press(M::F4)});
  steps.push_back({"key: back to the live display", FrameKind::kCommand, press(M::Space)});
  return steps;
}

// Takes a screen each time the program waits, then makes the next move. A
// refused key changes nothing, so the program is still waiting when the
// driver is asked again; that is the screen after it.
class Recorder final : public sim::SimDriver {
 public:
  explicit Recorder(std::vector<Screen>& screens) : screens_(screens), steps_(plan()) {}

  void atStep(SimulatedPc&, uint64_t) override {}
  bool atIdle(SimulatedPc& pc, uint32_t) override {
    Screen& s = screens_.emplace_back();
    s.name = steps_[next_].name;
    s.kind = steps_[next_].kind;
    for (int row = 1; row <= kScreenRows; ++row)
      for (int column = 1; column <= kScreenColumns; ++column)
        s.cells[(row - 1) * kScreenColumns + column - 1] = pc.cell(row, column);
    s.border = pc.borderColor();
    if (++next_ == steps_.size()) return false;
    steps_[next_].act(pc);
    return true;
  }

 private:
  std::vector<Screen>& screens_;
  std::vector<Step> steps_;
  size_t next_ = 0;
};

}  // namespace

// Keys of every kind the slot table decodes, so the one-key frames are not
// all the same: letters, a digit, control keys, cursor keys, a function key
// the program leaves alone, Alt and Ctrl combinations.
const std::vector<KeyPress>& oneKeyPresses() {
  static const std::vector<KeyPress> keys = {
      {"key 1: T", M::T, sim::kShift},
      {"key 2: y", M::Y, 0},
      {"key 3: p", M::P, 0},
      {"key 4: e", M::E, 0},
      {"key 5: Space", M::Space, 0},
      {"key 6: 4", M::Digit4, 0},
      {"key 7: Enter", M::Enter, 0},
      {"key 8: Backspace", M::Backspace, 0},
      {"key 9: Tab", M::Tab, 0},
      {"key 10: Esc", M::Esc, 0},
      {"key 11: Up", M::Up, 0},
      {"key 12: Home", M::Home, 0},
      {"key 13: F5", M::F5, 0},
      {"key 14: Alt-X", M::X, sim::kAlt},
      {"key 15: Ctrl-A", M::A, sim::kCtrl},
      {"key 16: z, refused", M::Z, 0},
  };
  return keys;
}

std::vector<Screen> recordScreenSequence() {
  std::vector<Screen> screens;
  screens.reserve(32);
  SimulatedPc pc;
  Recorder recorder(screens);
  pc.run(&ta::runProgram, recorder);
  return screens;
}

}  // namespace ta::bench
