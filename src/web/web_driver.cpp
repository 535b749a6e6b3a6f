#include "web/web_driver.h"

#include <string>

#include "platform/bios_data_area.h"
#include "platform/function_key_events.h"
#include "sim/bios_keyboard.h"
#include "web/page_bridge.h"

namespace ta::web {

static_assert(sizeof(Cell) == 2, "the page reads the cells as character, attribute pairs");
static_assert(kBufferBytes == kBufferAreaBytes, "the page reads the buffer area whole");

bool WebDriver::takeEvents(ta::sim::SimulatedPc& pc) {
  bool any = false;
  for (int32_t word = ta_page_next_event(); word >= 0; word = ta_page_next_event()) {
    apply(pc, decodeEvent(word));
    any = true;
  }
  if (pc.beeps() != beepsReported_) {
    ta_page_beep(static_cast<int>(pc.beeps() - beepsReported_));
    beepsReported_ = pc.beeps();
  }
  return any;
}

void WebDriver::apply(ta::sim::SimulatedPc& pc, KeyEvent event) {
  const ta::sim::PressWatch watch(pc);
  switch (event.kind) {
    case EventKind::kTyped: {
      const ta::sim::TypedCharacter next = event.codePoint == 0
                                               ? ta::sim::TypedCharacter::deadKey()
                                               : ta::sim::typedFromUnicode(event.codePoint);
      // Two characters for one key: a dead key's accent the browser put
      // before a character it does not go on.
      const bool accented = typed_.kind == ta::sim::TypedCharacter::Kind::kCharacter &&
                            next.kind == ta::sim::TypedCharacter::Kind::kCharacter;
      typed_ =
          accented ? ta::sim::TypedCharacter{next.kind, next.character, typed_.character} : next;
      return;
    }
    case EventKind::kKeyDown:
      pc.keyDown(event.makeCode(), event.flag, typed_);
      break;
    case EventKind::kKeyUp:
      pc.keyUp(event.makeCode(), event.flag);
      break;
    case EventKind::kCtrlBreak:
      pc.pressCtrlBreak();
      break;
    case EventKind::kLock:
      pc.setLock(event.code, event.flag);
      typed_ = {};
      return;
    case EventKind::kRestart:  // only meant for an ended program
      typed_ = {};
      return;
  }
  typed_ = {};
  report(pc, event, watch.outcome(pc));
}

void WebDriver::report(ta::sim::SimulatedPc& pc, KeyEvent event, const ta::sim::PressOutcome& o) {
  std::string outcome, codes;
  ta::sim::appendCodes(o, pc.keyboardCodes(), codes);
  const bool down = event.kind == EventKind::kKeyDown;
  const int command = down ? commandKeyOf(event.makeCode(), event.flag) : 0;
  if (command != 0 && pc.functionKeys().armed(command)) {
    // The program's hook took it: an armed F1-F4 never reaches the BIOS.
    outcome = "command F";
    outcome += static_cast<char>('0' + command);
  } else {
    words_.describe(o, down ? ta::sim::padDigit(event.makeCode(), event.flag) : -1, outcome);
  }
  int stored = -1, slot = 0;
  if (o.storedCount > 0) {
    const ta::sim::PressOutcome::Stored& last = o.stored[o.storedCount - 1];
    stored = last.character << 8 | last.scan;
    slot = last.address;
  }
  ta_page_outcome(outcome.data(), static_cast<int>(outcome.size()),
                  reinterpret_cast<const uint8_t*>(codes.data()), static_cast<int>(codes.size()),
                  stored, slot);
}

void WebDriver::show(const ta::sim::SimulatedPc& pc) {
  if (shownOnce_ && pc.screenWrites() == shownWrites_) return;
  shownOnce_ = true;
  shownWrites_ = pc.screenWrites();
  uint8_t buffer[kBufferAreaBytes];
  pc.copyBufferArea(buffer);
  ta_page_show(reinterpret_cast<const uint8_t*>(pc.cells()), pc.borderColor(),
               pc.cursorVisible() ? 1 : 0, pc.cursorRow(), pc.cursorColumn(), buffer);
}

void WebDriver::awaitRestart() {
  shownOnce_ = false;
  typed_ = {};
  beepsReported_ = 0;  // the next start is a new PC
  for (;;) {
    for (int32_t word = ta_page_next_event(); word >= 0; word = ta_page_next_event())
      if (decodeEvent(word).kind == EventKind::kRestart) return;
    ta_page_wait_for_event();
  }
}

// One call into the page per step: a look at the queue's two counters.
void WebDriver::atStep(ta::sim::SimulatedPc& pc, uint64_t) {
  takeEvents(pc);
}

bool WebDriver::atIdle(ta::sim::SimulatedPc& pc, uint32_t) {
  show(pc);
  for (;;) {
    if (takeEvents(pc)) return true;
    ta_page_wait_for_event();
  }
}

}  // namespace ta::web
