#include "term/key_presses.h"

#include "platform/function_key_events.h"

namespace ta::term {

namespace {

using ta::sim::LockReport;

LockReport lockReport(uint8_t locks, uint8_t known, uint8_t on) {
  if (!(locks & known)) return LockReport::kUnknown;
  return (locks & on) ? LockReport::kOn : LockReport::kOff;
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
                                     lockReport(e.locks, kNumLockReported, kNumLockReportedOn)},
                 e.layoutCharacter);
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

}  // namespace ta::term
