// The whole program on the simulated PC under a schedule of key presses at
// chosen steps: any make code with any modifiers, characters by the numeric
// pad, Ctrl-Break and the function keys. After the schedule the program runs
// until it is idle or ends; then the invariants below must hold.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "control/command_dispatch.h"
#include "platform/bios_data_area.h"
#include "sim/simulated_pc.h"
#include "support/script.h"

namespace {

using ta::sim::SimulatedPc;
using ta::test::Script;

[[noreturn]] void fail(const char* what) {
  fprintf(stderr, "invariant broken: %s\n", what);
  abort();
}

bool validPointer(uint8_t offset) {
  return offset >= 30 && offset <= 60 && offset % 2 == 0;
}

// Watches the invariants that must hold at every step, not only at the end.
class Watch final : public ta::sim::SimDriver {
 public:
  explicit Watch(Script& script) : script_(script) {}

  void atStep(SimulatedPc& pc, uint64_t step) override {
    script_.atStep(pc, step);
    if (!validPointer(pc.peek(ta::kHeadAddress)) || !validPointer(pc.peek(ta::kTailAddress)))
      fail("head and tail stay even offsets 30-60");
    if (pc.console().scrolls() != 0) fail("the program's screens never scroll");
    const void* frame = ta::lastCommandFrame();
    if (frame != nullptr) {
      if (commandFrame_ == nullptr) commandFrame_ = frame;
      if (frame != commandFrame_) fail("commands start at the same stack depth");
    }
  }
  bool atIdle(SimulatedPc& pc, uint32_t idlePeriod) override {
    return script_.atIdle(pc, idlePeriod);
  }

 private:
  Script& script_;
  const void* commandFrame_ = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SimulatedPc pc;
  Script script;
  uint64_t step = 0;
  for (size_t i = 0; i + 3 <= size && i < 3 * 200; i += 3) {
    step += 1 + data[i] * 4u;
    const uint8_t kind = data[i + 1] & 7;
    const uint8_t modifiers = (data[i + 1] >> 3) & 7;
    const uint8_t value = data[i + 2];
    switch (kind) {
      case 3:
        script.atStep(step, Script::character(value));
        break;
      case 4:
        script.atStep(step, Script::ctrlBreak());
        break;
      case 5:
      case 6:
        script.atStep(step, Script::press(static_cast<ta::MakeCode>(59 + value % 4), modifiers));
        break;
      default:
        script.atStep(step, Script::press(static_cast<ta::MakeCode>(value % 90), modifiers));
        break;
    }
  }
  Watch watch(script);
  const ta::sim::RunResult r = pc.run(&ta::runProgram, watch, step + 2'000'000);
  if (r.end == ta::sim::RunEnd::kStepLimit) fail("the program goes idle once the keys stop");
  if (r.end == ta::sim::RunEnd::kProgramEnded && r.exitStatus != 0) fail("exit status 0");
  return 0;
}
