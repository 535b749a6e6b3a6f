/*
 * Holds a list of actions, each due at a step or an idle period, and runs each at most once as the
 * simulator reports its progress. The two adding methods return the script so calls can be
 * chained, and the count of entries left lets atStep return early.
 */
#include "support/script.h"

#include <utility>

namespace ta::test {

Script& Script::atStep(uint64_t step, Action action) {
  entries_.push_back(Entry{true, step, std::move(action), false});
  ++remaining_;
  return *this;
}

Script& Script::atIdle(uint32_t idlePeriod, Action action) {
  entries_.push_back(Entry{false, idlePeriod, std::move(action), false});
  ++remaining_;
  return *this;
}

Script::Action Script::press(MakeCode make, uint8_t modifiers) {
  return [=](SimulatedPc& pc) { pc.pressKey(make, modifiers); };
}

Script::Action Script::character(uint8_t c) {
  return [=](SimulatedPc& pc) { pc.typeCharacter(c); };
}

Script::Action Script::ctrlBreak() {
  return [](SimulatedPc& pc) { pc.pressCtrlBreak(); };
}

void Script::atStep(SimulatedPc& pc, uint64_t step) {
  if (remaining_ == 0) return;
  for (Entry& e : entries_) {
    // A step must match exactly, whereas an idle entry also runs if its period has already passed.
    if (e.done || !e.byStep || e.when != step) continue;
    e.done = true;
    --remaining_;
    e.action(pc);
  }
}

bool Script::atIdle(SimulatedPc& pc, uint32_t idlePeriod) {
  bool acted = false;
  for (Entry& e : entries_) {
    if (e.done || e.byStep || e.when > idlePeriod) continue;
    e.done = true;
    --remaining_;
    // An action must not add entries to this script, as that could move the vector under the loop.
    e.action(pc);
    acted = true;
  }
  if (acted) return true;
  // Presses still due at later steps will come, so the program spins on until
  // then; a later idle period cannot come while nothing changes.
  for (const Entry& e : entries_)
    if (!e.done && e.byStep) return true;
  return false;
}

}  // namespace ta::test
