// Runs the program on the simulated PC for a given number of the output
// benchmark's one-key presses, each frame drawn by the terminal renderer as
// the terminal driver draws it, for instruction counting: callgrind on
// `key_cost 1` and `key_cost 15` differs by exactly the cost of keys 2 to
// 15, each taken up, shown on the simulated screen and drawn for the
// terminal.
#include <stdio.h>
#include <stdlib.h>

#include "control/command_dispatch.h"
#include "screen_sequence.h"
#include "sim/simulated_pc.h"
#include "term/screen/renderer.h"

namespace {

using namespace ta;

class KeysAndFrames final : public sim::SimDriver {
 public:
  explicit KeysAndFrames(size_t keys) : keys_(keys), renderer_(term::ColorMode::kAnsi16) {
    renderer_.setTerminalSize(kScreenColumns, kScreenRows);
  }

  void atStep(sim::SimulatedPc&, uint64_t) override {}
  bool atIdle(sim::SimulatedPc& pc, uint32_t) override {
    bytes_ += renderer_.render(pc.cells(), pc.borderColor()).size();
    if (pressed_ == keys_) return false;
    const bench::KeyPress& k = bench::oneKeyPresses()[pressed_++];
    pc.pressKey(k.make, k.modifiers);
    return true;
  }

  size_t bytes() const { return bytes_; }

 private:
  size_t keys_;
  size_t pressed_ = 0;
  size_t bytes_ = 0;
  term::ScreenRenderer renderer_;
};

}  // namespace

int main(int argc, char** argv) {
  const size_t keys = argc > 1 ? strtoul(argv[1], nullptr, 10) : 1;
  if (keys > bench::oneKeyPresses().size()) {
    fprintf(stderr, "key_cost: at most %zu keys\n", bench::oneKeyPresses().size());
    return 2;
  }
  sim::SimulatedPc pc;
  KeysAndFrames driver(keys);
  pc.run(&ta::runProgram, driver);
  printf("%zu keys, %zu bytes drawn\n", keys, driver.bytes());
  return 0;
}
