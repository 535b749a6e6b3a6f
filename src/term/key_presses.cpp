#include "term/key_presses.h"

#include "platform/bios_data_area.h"
#include "platform/function_key_events.h"

namespace ta::term {

namespace {

using ta::sim::LockReport;

LockReport lockReport(uint8_t locks, uint8_t known, uint8_t on) {
  if (!(locks & known)) return LockReport::kUnknown;
  return (locks & on) ? LockReport::kOn : LockReport::kOff;
}

void readShiftState(const ta::sim::SimulatedPc& pc, uint8_t (&out)[3]) {
  out[0] = pc.peek(kShiftFlagsAddress);
  out[1] = pc.peek(kShiftKeysAddress);
  out[2] = pc.peek(kKeyModesAddress);
}

bool isPress(const InputEvent& e) {
  return e.kind == InputEvent::Kind::kKey || e.kind == InputEvent::Kind::kKeyDown;
}

}  // namespace

void pressOnPc(ta::sim::SimulatedPc& pc, const InputEvent& e) {
  switch (e.kind) {
    case InputEvent::Kind::kKey:
      pc.pressKey(e.makeCode, e.modifiers, e.grey);
      return;
    case InputEvent::Kind::kKeyDown:
      pc.keyDown(e.makeCode, e.grey,
                 ta::sim::HeldReport{e.modifiers,
                                     lockReport(e.locks, kCapsLockReported, kCapsLockReportedOn),
                                     lockReport(e.locks, kNumLockReported, kNumLockReportedOn)});
      return;
    case InputEvent::Kind::kKeyUp:
      pc.keyUp(e.makeCode, e.grey);
      return;
    case InputEvent::Kind::kCharacter:
      pc.typeCharacter(e.character);
      return;
    case InputEvent::Kind::kCtrlBreak:
      pc.pressCtrlBreak();
      return;
    default:
      return;
  }
}

bool isCommandKey(ta::sim::SimulatedPc& pc, const InputEvent& e) {
  if (!isPress(e)) return false;
  const int key = commandKeyOf(e.makeCode, e.grey);
  return key != 0 && pc.functionKeys().armed(key);
}

PressWatch::PressWatch(const ta::sim::SimulatedPc& pc)
    : tail_(pc.peek(kTailAddress)),
      beeps_(pc.beeps()),
      ctrlBreaks_(pc.ctrlBreaks()),
      codes_(pc.keyboardCodes().count()) {
  readShiftState(pc, shiftState_);
}

PressOutcome PressWatch::outcome(const ta::sim::SimulatedPc& pc) const {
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

}  // namespace ta::term
