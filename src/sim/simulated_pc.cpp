#include "sim/simulated_pc.h"

namespace ta::sim {

namespace {
constexpr uint8_t kHeadOffset = kHeadAddress - kBiosDataStart;
constexpr uint8_t kTailOffset = kTailAddress - kBiosDataStart;
constexpr uint8_t kRingStartOffset = kRingStartAddress - kBiosDataStart;
constexpr uint8_t kRingEndOffset = kRingEndAddress - kBiosDataStart;

bool isModifierOrLock(MakeCode make) {
  using M = MakeCode;
  return make == M::LeftShift || make == M::RightShift || make == M::Ctrl || make == M::Alt ||
         make == M::CapsLock || make == M::NumLock || make == M::ScrollLock;
}
}  // namespace

SimulatedPc::SimulatedPc() {
  for (uint8_t& b : bios_) b = 0;
  bios_[kHeadOffset] = kRingStart;
  bios_[kTailOffset] = kRingStart;
  bios_[kRingStartOffset] = kRingStart;
  bios_[kRingEndOffset] = kRingEnd + 2;
  const Cell blank{' ', attributeOf(7, 0)};
  for (Cell& c : cells_) c = blank;
}

RunResult SimulatedPc::run(ProgramEntry program, SimDriver& driver, uint64_t stepLimit) {
  driver_ = &driver;
  steps_ = 0;
  stepLimit_ = stepLimit;
  idlePeriods_ = 0;
  lastIdleStep_ = 0;
  tailReads_ = 0;
  idleRule_ = IdleRule{};
  inColorTextMode_ = !startsInOtherMode_;
  events_.reset();
  installPlatform(Platform{this, &console_, &events_, this});
  if (TA_SAVE_JUMP_POINT(harness_) == 0) {
    console_.start();
    program();
  }
  // Whatever way the run ended, the program's key traps are gone with it.
  events_.reset();
  setCommandDispatcher(nullptr);
  driver_ = nullptr;
  return result_;
}

void SimulatedPc::stopRun(RunEnd end, int status) {
  result_ = RunResult{end, status, steps_};
  TA_RESUME_JUMP_POINT(harness_);
}

bool SimulatedPc::takeAsCommand(MakeCode make, bool grey) {
  const int commandKey = commandKeyOf(make, grey);
  return commandKey != 0 && events_.press(commandKey);
}

void SimulatedPc::noteCode(MakeCode make, bool grey, bool up) {
  if (grey) codes_.add(0xE0);
  codes_.add(static_cast<uint8_t>(codeOf(make) | (up ? 0x80 : 0)));
}

void SimulatedPc::sendMake(MakeCode make, bool grey, const TypedCharacter& typed) {
  noteCode(make, grey, false);
  if (takeAsCommand(make, grey)) return;
  if (keyb_.layout || typed.kind != TypedCharacter::Kind::kNone) {
    uint8_t modifiers = heldModifiers(bios_);
    if (keyb_.layout && (peek(kKeyModesAddress) & kRightAltDown)) modifiers |= kAltGr;
    const bool capsLock = (peek(kShiftFlagsAddress) & kCapsLockOn) != 0;
    if (!keyb(keybMade(keyb_, make, grey, modifiers, capsLock, typed))) return;
  }
  const KeyboardAction action = keyMade(bios_, make, grey);
  if (action.kind == KeyboardAction::Kind::kCtrlBreak) pressCtrlBreak();
  if (action.kind == KeyboardAction::Kind::kStore) store(action.key.character, action.key.scan);
}

void SimulatedPc::sendBreak(MakeCode make, bool grey) {
  noteCode(make, grey, true);
  const KeyboardAction action = keyBroken(bios_, make, grey);
  if (action.kind == KeyboardAction::Kind::kStore) store(action.key.character, action.key.scan);
}

bool SimulatedPc::keyb(const KeybOutcome& outcome) {
  for (int i = 0; i < outcome.count; ++i) store(outcome.keys[i].character, outcome.keys[i].scan);
  return outcome.toBios;
}

void SimulatedPc::keyDown(MakeCode make, bool grey, const TypedCharacter& typed) {
  endAltEntry();
  sendMake(make, grey, typed);
}

void SimulatedPc::keyUp(MakeCode make, bool grey) {
  endAltEntry();
  sendBreak(make, grey);
}

void SimulatedPc::keyDown(MakeCode make, bool grey, const HeldReport& held,
                          const TypedCharacter& typed) {
  endAltEntry();
  if (!isModifierOrLock(make)) matchHeld(held);
  sendMake(make, grey, typed);
}

// Shift, Ctrl and Alt pressed or let go, and a lock key pressed, wherever
// the data area says otherwise than the report.
void SimulatedPc::matchHeld(const HeldReport& held) {
  using M = MakeCode;
  const uint8_t flags = peek(kShiftFlagsAddress);
  const uint8_t down = heldModifiers(bios_);
  const uint8_t wanted = held.modifiers;
  if ((wanted & kShift) && !(down & kShift)) sendMake(M::LeftShift, false);
  if (!(wanted & kShift) && (down & kShift)) {
    sendBreak(M::LeftShift, false);
    sendBreak(M::RightShift, false);
  }
  if ((wanted & kCtrl) && !(down & kCtrl)) sendMake(M::Ctrl, false);
  if (!(wanted & kCtrl) && (down & kCtrl)) {
    sendBreak(M::Ctrl, false);
    sendBreak(M::Ctrl, true);
  }
  if ((wanted & kAlt) && !(down & kAlt)) sendMake(M::Alt, false);
  // The right Alt stays: where a layout makes it AltGr, a keyboard reporting
  // releases counts it among no modifiers (kitty), and its own release is
  // the news.
  if (!(wanted & kAlt) && (down & kAlt)) sendBreak(M::Alt, false);
  const auto lock = [&](LockReport report, uint8_t lockOn, MakeCode key) {
    if (report == LockReport::kUnknown || (report == LockReport::kOn) == ((flags & lockOn) != 0))
      return;
    sendMake(key, false);
    sendBreak(key, false);
  };
  lock(held.capsLock, kCapsLockOn, M::CapsLock);
  lock(held.numLock, kNumLockOn, M::NumLock);
}

void SimulatedPc::pressKey(MakeCode make, uint8_t modifiers, bool grey) {
  // Alt with a digit of the pad types a character by its number, which the
  // PC stores when Alt goes up; this keyboard never says when.
  if ((modifiers & kAlt) && !(modifiers & kCtrl) && padDigit(make, grey) >= 0) {
    if (!altEntryOpen_) sendMake(MakeCode::Alt, false);
    altEntryOpen_ = true;
    sendMake(make, false);
    sendBreak(make, false);
    return;
  }
  endAltEntry();
  noteCode(make, grey, false);
  noteCode(make, grey, true);
  if (takeAsCommand(make, grey)) return;
  if (make == MakeCode::ScrollLock && (modifiers & kCtrl) && !(modifiers & kAlt)) {
    pressCtrlBreak();  // Ctrl + Scroll Lock is the Break key of the 84-key board
    return;
  }
  if (keyb_.layout && !keyb(keybMade(keyb_, make, grey, modifiers, false, {}))) return;
  const StoredKey key = biosKeyFor(make, modifiers, grey);
  if (key.stores()) store(key.character, key.scan);
}

bool SimulatedPc::endAltEntry() {
  if (!altEntryOpen_) return false;
  altEntryOpen_ = false;
  const uint8_t tail = bios_[kTailOffset];
  sendBreak(MakeCode::Alt, false);
  return bios_[kTailOffset] != tail;
}

void SimulatedPc::typeCharacter(uint8_t character) {
  endAltEntry();
  store(character, 0);
}

void SimulatedPc::pressCtrlBreak() {
  endAltEntry();
  bios_[kHeadOffset] = kRingStart;
  bios_[kTailOffset] = kRingStart;
  ctrlBreakPending_ = true;
  ctrlBreakNotice_ = true;
  ++ctrlBreaks_;
  idleRule_.ringEmptied();
  store(0, 0);
}

void SimulatedPc::setLock(uint8_t lockOn, bool on) {
  const uint8_t flags = peek(kShiftFlagsAddress);
  poke(kShiftFlagsAddress, static_cast<uint8_t>(on ? flags | lockOn : flags & ~lockOn));
}

QueuedKeystrokes SimulatedPc::queuedKeystrokes() const {
  QueuedKeystrokes queued;
  uint8_t offset = bios_[kHeadOffset];
  const uint8_t tail = bios_[kTailOffset];
  // Pointers no keyboard interrupt leaves still give at most a ring's worth.
  for (; offset != tail && queued.count < kSlotCount; offset = nextRingOffset(offset))
    queued.keys[queued.count++] = StoredKey{peek(addressOf(offset)), peek(addressOf(offset + 1))};
  return queued;
}

QueuedKeystrokes SimulatedPc::takeQueuedKeystrokes() {
  const QueuedKeystrokes queued = queuedKeystrokes();
  bios_[kHeadOffset] = bios_[kTailOffset];
  return queued;
}

void SimulatedPc::store(uint8_t character, uint8_t scan) {
  const uint8_t tail = bios_[kTailOffset];
  const uint8_t next = nextRingOffset(tail);
  if (next == bios_[kHeadOffset]) {
    ++beeps_;
    return;
  }
  poke(addressOf(tail), character);
  poke(addressOf(tail + 1), scan);
  bios_[kTailOffset] = next;
}

void SimulatedPc::copyBufferArea(uint8_t (&out)[kBufferAreaBytes]) const {
  for (int i = 0; i < kBufferAreaBytes; ++i) out[i] = bios_[kHeadOffset + i];
}

void SimulatedPc::emptyRingAt(uint8_t offset) {
  bios_[kHeadOffset] = offset;
  bios_[kTailOffset] = offset;
}

uint8_t SimulatedPc::peek(uint16_t address) const {
  if (address < kBiosDataStart || address >= kBiosDataStart + sizeof bios_) return 0;
  return bios_[address - kBiosDataStart];
}

void SimulatedPc::poke(uint16_t address, uint8_t value) {
  if (address < kBiosDataStart || address >= kBiosDataStart + sizeof bios_) return;
  bios_[address - kBiosDataStart] = value;
}

// Idleness is judged before the read: the driver may press keys while the
// program waits, and this very read sees them.
uint8_t SimulatedPc::readByte(uint16_t address) {
  if (address != kTailAddress) return peek(address);
  ++tailReads_;
  if (idleRule_.wouldIdleAtTailRead(steps_, peek(address))) noteIdle();
  const uint8_t value = peek(address);
  idleRule_.recordTailRead(steps_, value);
  return value;
}

void SimulatedPc::writeByte(uint16_t address, uint8_t value) {
  poke(address, value);
}

KeyText SimulatedPc::readKey() {
  if (idleRule_.wouldIdleAtKeyRead(steps_, !keyWaiting())) noteIdle();
  const KeyText key = takeKey();
  idleRule_.recordKeyRead(steps_, key.empty());
  return key;
}

bool SimulatedPc::takeCtrlBreakNotice() {
  const bool seen = ctrlBreakNotice_;
  ctrlBreakNotice_ = false;
  return seen;
}

bool SimulatedPc::keyWaiting() const {
  return ctrlBreakPending_ || bios_[kHeadOffset] != bios_[kTailOffset];
}

KeyText SimulatedPc::takeKey() {
  if (ctrlBreakPending_) {
    ctrlBreakPending_ = false;
    return kCtrlBreakKeyText;
  }
  const uint8_t head = bios_[kHeadOffset];
  if (head == bios_[kTailOffset]) return KeyText{};
  const uint8_t character = peek(addressOf(head));
  const uint8_t scan = peek(addressOf(head + 1));
  bios_[kHeadOffset] = nextRingOffset(head);
  return KeyText::of(character, scan);
}

void SimulatedPc::noteIdle() {
  if (lastIdleStep_ + 1 != steps_) ++idlePeriods_;
  lastIdleStep_ = steps_;
  if (!driver_->atIdle(*this, idlePeriods_)) stopRun(RunEnd::kIdle, 0);
}

void SimulatedPc::atStepBoundary() {
  ++steps_;
  if (steps_ > stepLimit_) stopRun(RunEnd::kStepLimit, 0);
  driver_->atStep(*this, steps_);
}

void SimulatedPc::writeCell(int index, Cell cell) {
  cells_[index] = cell;
  ++screenWrites_;
}

// Every printed text comes through here, most of them a few cells long.
void SimulatedPc::writeRun(int index, const char* characters, int count, uint8_t attribute) {
  Cell* cell = &cells_[index];
  const char* const end = characters + count;
  while (characters != end) *cell++ = Cell{static_cast<uint8_t>(*characters++), attribute};
  screenWrites_ += static_cast<uint32_t>(count);
}

void SimulatedPc::setBorder(uint8_t color) {
  border_ = color;
  ++screenWrites_;
}

void SimulatedPc::placeCursor(int row, int column) {
  cursorRow_ = row;
  cursorColumn_ = column;
}

bool SimulatedPc::selectColorTextMode() {
  if (inColorTextMode_) return false;
  inColorTextMode_ = true;
  return true;
}

void SimulatedPc::endProgram(int status) {
  if (startsInOtherMode_ && inColorTextMode_) {
    // Setting the start mode again clears the screen.
    const Cell blank{' ', attributeOf(7, 0)};
    for (Cell& c : cells_) c = blank;
  }
  stopRun(RunEnd::kProgramEnded, status);
}

}  // namespace ta::sim
