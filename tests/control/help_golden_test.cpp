// The help screen, cell for cell.
#include <gtest/gtest.h>

#include "control/program_run.h"
#include "support/golden_screen.h"

namespace ta::testing {
namespace {

TEST(HelpScreen, MatchesItsGoldenScreen) {
  SimulatedPc pc;
  for (int i = 0; i < 3; ++i) pc.pressKey(kMakeA);
  Script script;
  script.atIdle(1, Script::press(kMakeF4));
  runProgramOn(pc, script);  // ends idle in the help screen's wait
  EXPECT_TRUE(ta::test::matchesGolden(pc, "help"));
}

}  // namespace
}  // namespace ta::testing
