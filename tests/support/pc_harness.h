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

using namespace ta::sim;  // the make codes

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
