// The help screen, cell for cell.
#include <gtest/gtest.h>

#include "support/golden_screen.h"
#include "support/pc_harness.h"

namespace ta::test {
namespace {

TEST(HelpScreen, MatchesItsGoldenScreen) {
  SimulatedPc pc;
  for (int i = 0; i < 3; ++i) pc.pressKey(M::A);
  Script script;
  script.atIdle(1, Script::press(M::F4));
  runWholeProgram(pc, script);  // ends idle in the help screen's wait
  EXPECT_TRUE(ta::test::matchesGolden(pc, "help"));
}

}  // namespace
}  // namespace ta::test
