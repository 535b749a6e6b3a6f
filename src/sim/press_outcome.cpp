#include "sim/press_outcome.h"

#include <stdio.h>

#include "platform/bios_data_area.h"

namespace ta::sim {

namespace {

void readShiftState(const SimulatedPc& pc, uint8_t (&out)[3]) {
  out[0] = pc.peek(kShiftFlagsAddress);
  out[1] = pc.peek(kShiftKeysAddress);
  out[2] = pc.peek(kKeyModesAddress);
}

// "36 00 at 1056": a slot's two bytes and its address, as the screen
// shows addresses.
void appendStored(const PressOutcome::Stored& s, std::string& out) {
  char text[24];
  snprintf(text, sizeof text, "%02X %02X at %u", s.character, s.scan, s.address);
  out += text;
}

}  // namespace

PressWatch::PressWatch(const SimulatedPc& pc)
    : tail_(pc.peek(kTailAddress)),
      beeps_(pc.beeps()),
      ctrlBreaks_(pc.ctrlBreaks()),
      codes_(pc.keyboardCodes().count()) {
  readShiftState(pc, shiftState_);
}

PressOutcome PressWatch::outcome(const SimulatedPc& pc) const {
  PressOutcome o;
  // Ctrl-Break empties the ring at its start, then stores its keystroke
  // there.
  o.emptied = pc.ctrlBreaks() != ctrlBreaks_;
  uint8_t from = o.emptied ? pc.peek(kHeadAddress) : tail_;
  for (const uint8_t tail = pc.peek(kTailAddress);
       from != tail && o.storedCount < PressOutcome::kMostStored; from = nextRingOffset(from)) {
    const uint16_t address = addressOf(from);
    o.stored[o.storedCount++] = PressOutcome::Stored{
        pc.peek(address), pc.peek(static_cast<uint16_t>(address + 1)), address};
  }
  o.refused = pc.beeps() - beeps_;
  uint8_t shiftState[3];
  readShiftState(pc, shiftState);
  for (int i = 0; i < 3; ++i) o.shiftStateChanged |= shiftState[i] != shiftState_[i];
  o.altHeld = (shiftState[0] & kAltDown) != 0;
  o.codesFrom = codes_;
  o.codesTo = pc.keyboardCodes().count();
  return o;
}

void OutcomeWords::describe(const PressOutcome& o, int padDigit, std::string& out) {
  if (o.storedCount > 0 || !o.altHeld) altDigitCount_ = 0;
  const size_t start = out.size();
  const auto part = [&](const char* text) {
    if (out.size() > start) out += "; ";
    out += text;
  };
  if (o.emptied) part("Ctrl-Break emptied the buffer");
  if (o.storedCount > 0) {
    part("stored ");
    for (int i = 0; i < o.storedCount; ++i) {
      if (i > 0) out += ", ";
      appendStored(o.stored[i], out);
    }
  }
  if (o.refused > 0) part("refused: buffer full");
  if (out.size() > start) return;
  if (padDigit >= 0 && o.altHeld) {
    if (altDigitCount_ == kDigitsKept) {
      for (int i = 1; i < kDigitsKept; ++i) altDigits_[i - 1] = altDigits_[i];
      --altDigitCount_;
    }
    altDigits_[altDigitCount_++] = static_cast<char>('0' + padDigit);
    out += "part of Alt + pad";
    for (int i = 0; i < altDigitCount_; ++i) {
      out += ' ';
      out += altDigits_[i];
    }
    return;
  }
  out += o.shiftStateChanged ? "shift state only" : "nothing stored";
}

void appendCodes(const PressOutcome& o, const KeyboardCodes& codes, std::string& out) {
  // Only the last kCapacity codes are kept: a press that sent more (none
  // does) shows its last ones.
  for (uint32_t n = o.codesFrom; n != o.codesTo; ++n)
    if (o.codesTo - n <= KeyboardCodes::kCapacity) out += static_cast<char>(codes.at(n));
}

}  // namespace ta::sim
