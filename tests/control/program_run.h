// Running the whole program on a simulated PC, for the control tests.
#pragma once
#include <string>

#include "control/startup.h"
#include "platform/sim/script.h"
#include "platform/sim/simulated_pc.h"
#include "support/pc_harness.h"

namespace ta::testing {

using sim::Script;
using sim::SimulatedPc;

using namespace ta::sim;  // the make codes

inline sim::RunResult runProgramOn(SimulatedPc& pc, sim::SimDriver& driver) {
  return ta::test::runWholeProgram(pc, driver);
}

using ta::test::screenText;

inline std::string rightTrimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The whole BIOS data area bytes the program looks at.
inline std::string bufferBytes(const SimulatedPc& pc) {
  std::string s;
  for (uint16_t a = 0x41A; a <= 0x43D; ++a) s += static_cast<char>(pc.peek(a));
  return s;
}

inline std::string wholeScreen(const SimulatedPc& pc) {
  std::string s;
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      s += static_cast<char>(pc.cell(r, c).character);
      s += static_cast<char>(pc.cell(r, c).attribute);
    }
  s += static_cast<char>(pc.borderColour());
  return s;
}

}  // namespace ta::testing
