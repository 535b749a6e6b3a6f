// Running pieces of the program, or all of it, on a simulated PC, and
// reading back what it left.
#pragma once
#include <stdint.h>

#include <functional>
#include <string>

#include "platform/make_codes.h"
#include "sim/simulated_pc.h"
#include "support/script.h"

namespace ta::test {

using sim::kAlt;
using sim::kCtrl;
using sim::kNoModifier;
using sim::kShift;
using sim::RunEnd;
using sim::RunResult;
using sim::SimDriver;
using sim::SimulatedPc;
using M = MakeCode;

// Runs `body` as the program would run: platform installed, every platform
// call a step the driver sees. The run ends when body has returned and the
// program idles (or when the driver says so). Program state is back at its
// start-up values before body starts.
RunResult runPieces(SimulatedPc& pc, const std::function<void()>& body);
RunResult runPieces(SimulatedPc& pc, const std::function<void()>& body, SimDriver& driver);

// The whole program, from its entry, until it idles with the script used up.
RunResult runWholeProgram(SimulatedPc& pc, SimDriver& driver);
RunResult runWholeProgram(SimulatedPc& pc);

// Puts the buffer where a test wants it before the run: head and tail both at
// `offset`, so the keys pressed next fill the ring from there.
void emptyBufferAt(SimulatedPc& pc, uint8_t offset);

// The pointers the program would derive from this head and tail, with the
// ranks of the slots; for pieces run without computePointers.
void setPointers(int16_t head, int16_t tail);

// The characters of columns from..to of a row, as bytes.
std::string screenText(const SimulatedPc& pc, int row, int from = 1, int to = 80);
std::string rightTrimmed(std::string s);
// Every cell, characters and attributes, and the border: equal strings are
// equal screens.
std::string wholeScreen(const SimulatedPc& pc);
// The bytes of the data area the program looks at: head, tail, the slots.
std::string bufferBytes(const SimulatedPc& pc);
// Keystrokes as "character/scan" words: those the buffer holds from head to
// tail, or any others.
std::string queued(const SimulatedPc& pc);
std::string listed(const sim::StoredKey* begin, const sim::StoredKey* end);

}  // namespace ta::test
