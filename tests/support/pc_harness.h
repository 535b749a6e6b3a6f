// Running pieces of the program, or all of it, on a simulated PC.
#pragma once
#include <stdint.h>

#include <functional>
#include <string>

#include "buffer/buffer_model.h"
#include "platform/sim/script.h"
#include "platform/sim/simulated_pc.h"

namespace ta::test {

using sim::Script;
using sim::SimulatedPc;

// Make codes of scan code set 1.
inline constexpr uint8_t kMakeEsc = 1, kMake1 = 2, kMake5 = 6, kMakeEquals = 13,
                         kMakeBackspace = 14, kMakeTab = 15, kMakeQ = 16, kMakeI = 23,
                         kMakeLeftBracket = 26, kMakeEnter = 28, kMakeA = 30, kMakeH = 35,
                         kMakeX = 45, kMakeZ = 44, kMakeSpace = 57, kMakeF5 = 63, kMakeF6 = 64,
                         kMakeHome = 71, kMakeUp = 72, kMakeRight = 77, kMakeF11 = 87;

// Runs `body` as the program would run: platform installed, every platform
// call a step the driver sees. The run ends when body has returned and the
// program idles (or when the driver says so). Program state is back at its
// start-up values before body starts.
sim::RunResult runPieces(SimulatedPc& pc, const std::function<void()>& body);
sim::RunResult runPieces(SimulatedPc& pc, const std::function<void()>& body,
                         sim::SimDriver& driver);

// The whole program, from its entry, until it idles with the script used up.
sim::RunResult runWholeProgram(SimulatedPc& pc, sim::SimDriver& driver);
sim::RunResult runWholeProgram(SimulatedPc& pc);

// Puts the buffer where a test wants it before the run: head and tail both at
// `offset`, so the keys pressed next fill the ring from there.
void emptyBufferAt(SimulatedPc& pc, uint8_t offset);

// The pointers the program would derive from this head and tail, with the
// ranks of the slots; for pieces run without computePointers.
void setPointers(int16_t head, int16_t tail);

// The characters of columns from..to of a row, as bytes.
std::string screenText(const SimulatedPc& pc, int row, int from = 1, int to = 80);

}  // namespace ta::test
