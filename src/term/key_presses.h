// The path from the keys the terminal reported into the simulated PC's
// keyboard. The keyboard takes each report as it comes; what a report
// leaves unsaid (Alt going up after an Alt + pad entry, keys let go in
// another window) is the simulated keyboard's business.
#pragma once
#include "sim/simulated_pc.h"
#include "term/input/event.h"

namespace ta::term {

// Presses the key on the PC's keyboard; only key events press anything.
void pressOnPc(ta::sim::SimulatedPc& pc, const InputEvent& e);

// A press of an armed F1-F4, which the program takes up as a command at
// its next step.
bool isCommandKey(ta::sim::SimulatedPc& pc, const InputEvent& e);

}  // namespace ta::term
