// Golden screens: the whole 80x25 screen of a simulated PC as readable text,
// and the comparison with a file under tests/golden/.
//
// The file holds, one block after the other, each row numbered 01-25 and
// framed by '|' so trailing blanks survive any editor:
//   - the characters, code page 437 shown as UTF-8;
//   - the foreground colour of every cell as one hex digit (0-F);
//   - the background colour of every cell (0-7);
// then the border colour and the cursor (hidden or shown, and where the
// console's cursor stands).
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "sim/simulated_pc.h"

namespace ta::test {

std::string renderScreen(const sim::SimulatedPc& pc);

// Compares the screen with tests/golden/<name>.txt. On a mismatch the message
// names every differing row and column, and the actual screen is written to
// golden-actual/<name>.txt beside the test binary in the build tree, for a
// look, or, once checked by hand, to replace the golden file.
::testing::AssertionResult matchesGolden(const sim::SimulatedPc& pc, const std::string& name);
// The same for any text: a whole terminal's, say.
::testing::AssertionResult matchesGoldenText(const std::string& actual, const std::string& name);

}  // namespace ta::test
