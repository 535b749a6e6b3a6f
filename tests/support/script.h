// A test's plan for one run of the program on the simulated PC: key presses
// and checkpoints at chosen step counts or at the k-th time the program goes
// idle. The run ends when the program ends, or when the plan is used up and
// the program is idle.
#pragma once
#include <stdint.h>

#include <functional>
#include <vector>

#include "sim/simulated_pc.h"

namespace ta::test {

using sim::SimulatedPc;

class Script final : public sim::SimDriver {
 public:
  using Action = std::function<void(SimulatedPc&)>;

  Script& atStep(uint64_t step, Action action);
  Script& atIdle(uint32_t idlePeriod, Action action);

  static Action press(MakeCode make, uint8_t modifiers = sim::kNoModifier);
  static Action character(uint8_t character);
  static Action ctrlBreak();

  void atStep(SimulatedPc& pc, uint64_t step) override;
  bool atIdle(SimulatedPc& pc, uint32_t idlePeriod) override;

 private:
  struct Entry {
    bool byStep;
    uint64_t when;
    Action action;
    bool done;
  };
  std::vector<Entry> entries_;
  size_t remaining_ = 0;
};

}  // namespace ta::test
