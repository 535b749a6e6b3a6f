/*
 * Queues keystrokes on a simulated PC, then runs a small program that sets up the screen once and
 * refreshes it a chosen number of times, and returns the steps taken.
 */
#include "refresh_workload.h"

#include "control/compute_pointers.h"
#include "control/control_state.h"
#include "control/startup.h"
#include "decode/key_names.h"
#include "display/frame.h"
#include "display/refresh.h"
#include "platform/platform.h"

namespace ta::bench {

namespace {

// refreshProgram takes no parameters, so runRefreshes passes the count through here, before
// pc.run.
int refreshesToRun = 0;

[[noreturn]] void refreshProgram() {
  initVariables();
  setupScreen();
  loadKeyNames();
  drawFrame();
  computePointers();
  for (int i = 0; i < refreshesToRun; ++i) refreshDisplay(controlState.bannerText);
  endProgram();
}

class NoKeys final : public sim::SimDriver {
 public:
  void atStep(sim::SimulatedPc&, uint64_t) override {}
  bool atIdle(sim::SimulatedPc&, uint32_t) override { return false; }
};

}  // namespace

RefreshRun runRefreshes(sim::SimulatedPc& pc, int keys, int count) {
  using M = MakeCode;
  const MakeCode makes[] = {M::A, M::Enter, M::Up, M::Digit1, M::F1, M::Space, M::Backspace, M::Esc,
                            M::Q, M::W,     M::E,  M::R,      M::T,  M::Y,     M::U};
  // Wraps after fifteen keys: the sixteenth is A again.
  for (int i = 0; i < keys; ++i) pc.pressKey(makes[i % 15]);
  refreshesToRun = count;
  NoKeys driver;
  return RefreshRun{pc.run(&refreshProgram, driver).steps};
}

}  // namespace ta::bench
