// A PC in software: the BIOS keyboard data area with the keyboard interrupt
// that fills it, the non-waiting key read, and the colour text screen. The
// program runs on it unchanged; whoever drives it (a test script, the
// terminal front end) feeds key presses at step boundaries and when the
// program has gone idle.
#pragma once
#include <stdint.h>

#include "platform/bios_data_area.h"
#include "platform/function_key_events.h"
#include "platform/idle_rule.h"
#include "platform/jump_point.h"
#include "platform/keyboard_data_area.h"
#include "platform/platform.h"
#include "platform/text_console.h"
#include "platform/video_hardware.h"
#include "sim/bios_key_table.h"
#include "sim/bios_keyboard.h"
#include "sim/keyb.h"

namespace ta::sim {

class SimulatedPc;

class SimDriver {
 public:
  // Before every platform operation of the program; step counts from 1.
  virtual void atStep(SimulatedPc& pc, uint64_t step) = 0;
  // The program waits with nothing that could change. Called at each read
  // that finds it so; idlePeriod counts the times the program became idle in
  // this run, from 1. Return false to end the run here.
  virtual bool atIdle(SimulatedPc& pc, uint32_t idlePeriod) = 0;

 protected:
  ~SimDriver() = default;
};

using ProgramEntry = void (*)();

enum class RunEnd {
  kProgramEnded,  // through endProgram, with an exit status
  kIdle,          // the driver had nothing more to give
  kStepLimit,     // a safety stop for tests: the program never went idle
};

struct RunResult {
  RunEnd end;
  int exitStatus;
  uint64_t steps;
};

// What a keyboard reporting releases says of a lock with a key.
enum class LockReport : uint8_t { kUnknown, kOff, kOn };
struct HeldReport {
  uint8_t modifiers = kNoModifier;  // Modifier bits
  LockReport capsLock = LockReport::kUnknown;
  LockReport numLock = LockReport::kUnknown;
};

// The codes that went into the keyboard interrupt, as a PC's keyboard port
// would have carried them (a grey key's after 0xE0), oldest first: the last
// kCapacity of them, numbered from the PC's start, so that whoever reads
// them notes the count before a press and reads the codes after it.
class KeyboardCodes {
 public:
  static constexpr uint32_t kCapacity = 64;
  uint32_t count() const { return count_; }
  // The code numbered `n`, which must be one of the last kCapacity.
  uint8_t at(uint32_t n) const { return codes_[n % kCapacity]; }
  void add(uint8_t code) { codes_[count_++ % kCapacity] = code; }

 private:
  uint8_t codes_[kCapacity] = {};
  uint32_t count_ = 0;
};

struct QueuedKeystrokes {
  StoredKey keys[kSlotCount];
  int count = 0;
  const StoredKey* begin() const { return keys; }
  const StoredKey* end() const { return keys + count; }
};

class SimulatedPc final : public KeyboardDataArea, public VideoHardware, public PlatformHooks {
 public:
  SimulatedPc();
  SimulatedPc(const SimulatedPc&) = delete;
  SimulatedPc& operator=(const SimulatedPc&) = delete;

  // Runs one start of the program until it ends or the driver stops it.
  RunResult run(ProgramEntry program, SimDriver& driver, uint64_t stepLimit = 50'000'000);

  // The keyboard interrupt, as a keyboard talks to it: a key goes down (or
  // repeats while held) and comes up. Shift, Ctrl, Alt and the locks are
  // keys like the others; the BIOS keeps their state in the data area.
  // `grey`: one of the enhanced keyboard's grey keys, sent after 0xE0.
  // `typed`: the character a keyboard that knows the user's layout says
  // the key typed (a browser's, kitty's), which KEYB's rule stores.
  void keyDown(MakeCode make, bool grey = false, const TypedCharacter& typed = {});
  void keyUp(MakeCode make, bool grey = false);
  // A key going down on a keyboard that says with every key which of Shift,
  // Ctrl and Alt are held and which locks are on (a terminal reporting
  // releases): the keyboard's own state is made to agree first, in case a
  // key went up where nobody saw it (in another window, say). A modifier or
  // lock key itself is the news, taken as it comes.
  void keyDown(MakeCode make, bool grey, const HeldReport& held, const TypedCharacter& typed = {});
  // A key pressed with exactly these modifiers held, for a keyboard that
  // reports whole presses and never a release (a terminal); the locks are
  // its own business. Alt with a digit of the numeric pad goes into an Alt
  // + pad entry, which on a PC ends when Alt goes up: here the next other
  // key or report ends it, or endAltEntry.
  // With a layout, KEYB has the key first; kAltGr is AltGr.
  void pressKey(MakeCode make, uint8_t modifiers = kNoModifier, bool grey = false);
  bool altEntryOpen() const { return altEntryOpen_; }
  // Ends an open Alt + pad entry as Alt going up would; returns whether
  // that stored a character.
  bool endAltEntry();
  // The Alt + numeric pad entry: a character with scan code 0.
  void typeCharacter(uint8_t character);
  void pressCtrlBreak();
  // Sets a lock as a keyboard that keeps the locks itself reports it (a
  // browser knows Num Lock before any key of ours comes); `lockOn` is
  // kNumLockOn, kCapsLockOn or kScrollLockOn. Unlike the lock key, no toggle.
  void setLock(uint8_t lockOn, bool on);
  // KEYB with a country's layout, as loaded before the program runs;
  // nullptr (the start) is a US PC, without KEYB.
  void setLayout(const KeyboardLayout* layout) { keyb_ = KeybState{layout}; }
  // Keystrokes the full buffer refused; each one a beep on a real PC.
  uint32_t beeps() const { return beeps_; }
  // Ctrl-Breaks taken (INT 1Bh called), each of which emptied the buffer.
  uint32_t ctrlBreaks() const { return ctrlBreaks_; }
  // What the keyboard sent: the make and break codes of the keys going
  // down and up, and for a whole press (pressKey) its key's make and break.
  // Characters typed as themselves and Ctrl-Break reported as such send
  // none.
  const KeyboardCodes& keyboardCodes() const { return codes_; }

  // What the buffer holds from head to tail, as the key read would take it.
  QueuedKeystrokes queuedKeystrokes() const;
  // The same, taken out, once the program no longer runs: the keyboard goes
  // on storing keys for the next program, and whoever plays it takes them.
  QueuedKeystrokes takeQueuedKeystrokes();
  // The head, the tail and the slots as they are, for a front end to show.
  void copyBufferArea(uint8_t (&out)[kBufferAreaBytes]) const;
  // An empty ring whose next key goes into the slot at `offset`, as a
  // program that ran before may leave it.
  void emptyRingAt(uint8_t offset);

  // Direct access for tests and tools; no step boundary, no idle tracking.
  uint8_t peek(uint16_t address) const;
  void poke(uint16_t address, uint8_t value);
  Cell cell(int row, int column) const { return cells_[(row - 1) * kScreenColumns + column - 1]; }
  // The whole screen, row by row.
  const Cell* cells() const { return cells_; }
  uint8_t borderColor() const { return border_; }
  bool cursorVisible() const { return cursorVisible_; }
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }
  const TextConsole& console() const { return console_; }
  FunctionKeyEvents& functionKeys() { return events_; }
  uint64_t steps() const { return steps_; }
  // Reads of the tail byte by the program in this run: for the tests that
  // press a key between two given reads. Only the PC sees which of its
  // operations a step is, so the count is kept here.
  uint32_t tailReads() const { return tailReads_; }
  // Whether the display starts in another mode than colour text, which the
  // program then changes and the end of the program sets back.
  void setStartsInOtherMode(bool other) { startsInOtherMode_ = other; }
  // Cells and border written since the PC was made; two equal readings mean
  // nothing was drawn in between.
  uint32_t screenWrites() const { return screenWrites_; }

  // KeyboardDataArea
  uint8_t readByte(uint16_t address) override;
  void writeByte(uint16_t address, uint8_t value) override;
  // VideoHardware
  Cell readCell(int index) override { return cells_[index]; }
  void writeCell(int index, Cell cell) override;
  void writeRun(int index, const char* characters, int count, uint8_t attribute) override;
  void setBorder(uint8_t color) override;
  void setCursorVisible(bool visible) override { cursorVisible_ = visible; }
  void placeCursor(int row, int column) override;
  bool selectColorTextMode() override;
  // PlatformHooks
  void atStepBoundary() override;
  KeyText readKey() override;
  bool takeCtrlBreakNotice() override;
  [[noreturn]] void endProgram(int status) override;

 private:
  // A make or a break code into the keyboard interrupt, which an open Alt +
  // pad entry does not end.
  void sendMake(MakeCode make, bool grey, const TypedCharacter& typed = {});
  void sendBreak(MakeCode make, bool grey);
  void noteCode(MakeCode make, bool grey, bool up);
  void matchHeld(const HeldReport& held);
  // Stores what KEYB stored; whether the key goes on to the BIOS.
  bool keyb(const KeybOutcome& outcome);
  void store(uint8_t character, uint8_t scan);
  // F1-F4 as the program's keyboard hook sees them: an armed key's press
  // goes to the events and never reaches the BIOS. Returns whether it did.
  bool takeAsCommand(MakeCode make, bool grey);
  // The key read's two halves: is anything there, and take it out.
  bool keyWaiting() const;
  KeyText takeKey();
  [[noreturn]] void stopRun(RunEnd end, int status);
  void noteIdle();

  uint8_t bios_[256];  // 0x400-0x4FF
  Cell cells_[kScreenCells];
  uint8_t border_ = 0;
  bool cursorVisible_ = true;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  bool startsInOtherMode_ = false;
  bool inColorTextMode_ = true;
  bool ctrlBreakPending_ = false;  // the next key read gives the character 3
  bool ctrlBreakNotice_ = false;
  bool altEntryOpen_ = false;  // pressKey's Alt + pad entry, Alt held for it
  uint32_t beeps_ = 0;
  uint32_t ctrlBreaks_ = 0;
  uint32_t screenWrites_ = 0;
  KeyboardCodes codes_;
  KeybState keyb_;

  FunctionKeyEvents events_;
  TextConsole console_{*this};

  // The run in progress.
  SimDriver* driver_ = nullptr;
  JumpPoint harness_;
  RunResult result_{};
  uint64_t steps_ = 0;
  uint64_t stepLimit_ = 0;
  uint32_t idlePeriods_ = 0;
  uint64_t lastIdleStep_ = 0;
  uint32_t tailReads_ = 0;
  IdleRule idleRule_;
};

}  // namespace ta::sim
