#include "refresh_workload.h"

#include "buffer/buffer_model.h"
#include "control/startup.h"
#include "decode/key_names.h"
#include "display/frame.h"
#include "display/refresh.h"
#include "platform/platform.h"

namespace ta::bench {

namespace {

int refreshesToRun = 0;

[[noreturn]] void refreshProgram() {
  initVariables();
  setupScreen();
  loadKeyNames();
  drawFrame();
  computePointers();
  for (int i = 0; i < refreshesToRun; ++i) refreshDisplay();
  endProgram();
}

class NoKeys final : public sim::SimDriver {
 public:
  void atStep(sim::SimulatedPc&, uint64_t) override {}
  bool atIdle(sim::SimulatedPc&, uint32_t) override { return false; }
};

}  // namespace

RefreshRun runRefreshes(sim::SimulatedPc& pc, int keys, int count) {
  const uint8_t makes[] = {30, 28, 72, 2, 59, 57, 14, 1, 16, 17, 18, 19, 20, 21, 22};
  for (int i = 0; i < keys; ++i) pc.pressKey(makes[i % 15]);
  refreshesToRun = count;
  NoKeys driver;
  return RefreshRun{pc.run(&refreshProgram, driver).steps};
}

}  // namespace ta::bench
