// The path from the keys the terminal reported into the simulated PC's
// keyboard. The keyboard takes each report as it comes; what a report
// leaves unsaid (Alt going up after an Alt + pad entry, keys let go in
// another window) is the simulated keyboard's business.
//
// What a press did is read off the PC as a program on it could read it:
// the data area's tail and shift state, the beeps and the Ctrl-Breaks,
// the codes its keyboard sent, whether the program's hook took a command
// key.
#pragma once
#include <stdint.h>

#include "sim/simulated_pc.h"
#include "term/input/event.h"

namespace ta::term {

// Presses the key on the PC's keyboard; only key events press anything.
void pressOnPc(ta::sim::SimulatedPc& pc, const InputEvent& e);

// A press of an armed F1-F4, which the program takes up as a command at
// its next step.
bool isCommandKey(ta::sim::SimulatedPc& pc, const InputEvent& e);

// What one press, or the end of an Alt + pad entry, did on the PC.
struct PressOutcome {
  static constexpr int kMostStored = 3;
  struct Stored {
    uint8_t character;
    uint8_t scan;
    uint16_t address;  // of its slot
  };
  Stored stored[kMostStored] = {};
  int storedCount = 0;
  uint32_t refused = 0;  // keystrokes the full buffer refused
  bool emptied = false;  // Ctrl-Break emptied the buffer before it stored
  bool shiftStateChanged = false;
  bool altHeld = false;  // after the press: an Alt + pad entry may be gathering
  // The codes the keyboard sent for it, numbered as
  // SimulatedPc::keyboardCodes() numbers them.
  uint32_t codesFrom = 0;
  uint32_t codesTo = 0;
};

// The PC just before a press, to tell what the press did.
class PressWatch {
 public:
  explicit PressWatch(const ta::sim::SimulatedPc& pc);
  PressOutcome outcome(const ta::sim::SimulatedPc& pc) const;

 private:
  uint8_t tail_;
  uint8_t shiftState_[3];
  uint32_t beeps_;
  uint32_t ctrlBreaks_;
  uint32_t codes_;
};

}  // namespace ta::term
