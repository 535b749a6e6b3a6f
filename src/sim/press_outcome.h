// What one press did on the simulated PC, read off it as a program on it
// could read it: the data area's tail and shift state, the beeps and the
// Ctrl-Breaks, the codes its keyboard sent. And the same in words, as the
// front ends show the way in: "stored E0 48 at 1056", "refused: buffer
// full", "part of Alt + pad 6 5", "shift state only".
#pragma once
#include <stdint.h>

#include <string>

#include "sim/simulated_pc.h"

namespace ta::sim {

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
  explicit PressWatch(const SimulatedPc& pc);
  PressOutcome outcome(const SimulatedPc& pc) const;

 private:
  uint8_t tail_;
  uint8_t shiftState_[3];
  uint32_t beeps_;
  uint32_t ctrlBreaks_;
  uint32_t codes_;
};

// Outcomes in words, one press after the other: it keeps the pad's digits
// of the Alt + pad entry being gathered (the last few of a long one).
class OutcomeWords {
 public:
  // `padDigit`: the digit of the pad's key the press was, going down with
  // Alt, or -1.
  void describe(const PressOutcome& o, int padDigit, std::string& out);

 private:
  static constexpr int kDigitsKept = 8;
  char altDigits_[kDigitsKept] = {};
  int altDigitCount_ = 0;
};

// The keyboard's codes of the press, as bytes: E0 48 E0 C8.
void appendCodes(const PressOutcome& o, const KeyboardCodes& codes, std::string& out);

}  // namespace ta::sim
