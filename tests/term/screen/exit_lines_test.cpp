// The lines F2 and F3 leave on the terminal's normal screen, from the real
// program's exit screens.
#include "term/screen/exit_lines.h"

#include <gtest/gtest.h>

#include <string>

#include "control/command_dispatch.h"
#include "support/pc_harness.h"

namespace ta::term {
namespace {

std::string exitLinesAfter(MakeCode functionKey, ColorMode mode) {
  test::SimulatedPc pc;
  test::Script script;
  script.atIdle(1, test::Script::press(MakeCode::A)).atIdle(2, test::Script::press(functionKey));
  const test::RunResult result = test::runWholeProgram(pc, script);
  EXPECT_EQ(result.end, test::RunEnd::kProgramEnded);
  std::string out;
  appendExitLines(pc.cells(), pc.cursorRow(), mode, out);
  return out;
}

TEST(ExitScreen, MessageInLightGreenThenResetThenTwoEmptyLines) {
  struct Case {
    MakeCode key;
    ColorMode mode;
    const char* lines;
  };
  const Case cases[] = {
      {MakeCode::F2, ColorMode::kAnsi16,
       "\x1b[92;49mExecuting Keyboard Buffer...\x1b[0m\r\n\r\n\r\n"},
      {MakeCode::F3, ColorMode::kAnsi16, "\x1b[92;49mHave a nice day!\x1b[0m\r\n\r\n\r\n"},
      {MakeCode::F3, ColorMode::kTrueColor,
       "\x1b[38;2;85;255;85;49mHave a nice day!\x1b[0m\r\n\r\n\r\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(exitLinesAfter(c.key, c.mode), c.lines) << int(codeOf(c.key));
}

TEST(ExitScreen, ColoredBlanksAndMixedColorsKeepTheirColors) {
  Cell cells[kScreenCells];
  for (Cell& c : cells) c = Cell{' ', 0x07};
  cells[0] = Cell{'A', 0x0C};
  cells[1] = Cell{' ', 0x17};  // a blank on blue still shows
  cells[80] = Cell{'B', 0x07};
  std::string out;
  appendExitLines(cells, 4, ColorMode::kAnsi16, out);
  EXPECT_EQ(out, "\x1b[91;49mA\x1b[37;44m \x1b[0m\r\n\x1b[37;49mB\x1b[0m\r\n\r\n");
}

}  // namespace
}  // namespace ta::term
