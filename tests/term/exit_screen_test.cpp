// The lines F2 and F3 leave on the terminal's normal screen, from the real
// program's exit screens.
#include "term/exit_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "control/startup.h"
#include "platform/sim/script.h"
#include "platform/sim/simulated_pc.h"

namespace ta::term {
namespace {

std::string exitLinesAfter(uint8_t functionKeyMake, ColourMode mode) {
  ta::sim::SimulatedPc pc;
  ta::sim::Script script;
  script.atIdle(1, ta::sim::Script::press(30)).atIdle(2, ta::sim::Script::press(functionKeyMake));
  const ta::sim::RunResult result = pc.run(&ta::runProgram, script);
  EXPECT_EQ(result.end, ta::sim::RunEnd::kProgramEnded);
  Cell cells[kScreenCells];
  for (int i = 0; i < kScreenCells; ++i) cells[i] = pc.cell(i / 80 + 1, i % 80 + 1);
  std::string out;
  appendExitLines(cells, pc.cursorRow(), mode, out);
  return out;
}

TEST(ExitScreen, MessageInLightGreenThenResetThenTwoEmptyLines) {
  struct Case {
    uint8_t key;
    ColourMode mode;
    const char* lines;
  };
  const Case cases[] = {
      {60, ColourMode::kAnsi16, "\x1b[92;49mExecuting Keyboard Buffer...\x1b[0m\r\n\r\n\r\n"},
      {61, ColourMode::kAnsi16, "\x1b[92;49mHave a nice day!\x1b[0m\r\n\r\n\r\n"},
      {61, ColourMode::kTrueColour, "\x1b[38;2;85;255;85;49mHave a nice day!\x1b[0m\r\n\r\n\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(exitLinesAfter(c.key, c.mode), c.lines) << int(c.key);
}

TEST(ExitScreen, ColouredBlanksAndMixedColoursKeepTheirColours) {
  Cell cells[kScreenCells];
  for (Cell& c : cells) c = Cell{' ', 0x07};
  cells[0] = Cell{'A', 0x0C};
  cells[1] = Cell{' ', 0x17};  // a blank on blue still shows
  cells[80] = Cell{'B', 0x07};
  std::string out;
  appendExitLines(cells, 4, ColourMode::kAnsi16, out);
  EXPECT_EQ(out, "\x1b[91;49mA\x1b[37;44m \x1b[0m\r\n\x1b[37;49mB\x1b[0m\r\n\r\n");
}

}  // namespace
}  // namespace ta::term
