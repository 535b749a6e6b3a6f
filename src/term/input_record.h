// The way in, one event at a time: what the terminal sent, what the key
// reader made of it, the codes that went into the PC's keyboard, and what
// the BIOS did with them. The recorder makes a record of each event; the
// record has two forms, the input panel's line (its fields, laid out by
// term/screen/input_panel.h) and one JSON object for the log
// (term/input_log.h).
#pragma once
#include <stdint.h>

#include <string>
#include <string_view>

#include "sim/press_outcome.h"
#include "sim/simulated_pc.h"
#include "term/input/event.h"
#include "term/input/key_reader.h"
#include "term/key_presses.h"
#include "term/screen/input_panel.h"

namespace ta::term {

struct InputRecord {
  int64_t atMs = 0;     // since the start
  int64_t sinceMs = 0;  // since the event before
  std::string bytes;    // as the terminal sent them
  bool bytesCut = false;
  std::string key;         // what the key reader made of them; "" for nothing
  const char* event = "";  // press, repeat, release, answer, unknown, paste, pause
  int command = 0;         // 1-4: the press was that command key
  std::string codes;       // the keyboard's codes as it sent them, bytes: E0 48 E0 C8
  std::string outcome;     // "stored E0 48 at 1056", "refused: buffer full", ...
  bool stored = false;     // the last keystroke the event stored, and where
  uint8_t storedBytes[2] = {};
  uint16_t slot = 0;
};

using ta::sim::PressOutcome;

class InputRecorder {
 public:
  explicit InputRecorder(int64_t startMs) : previousMs_(startMs), startMs_(startMs) {}

  // Presses the key event on the PC's keyboard (term/key_presses.h; a
  // refused character presses nothing) and records what it did.
  InputRecord press(ta::sim::SimulatedPc& pc, const InputEvent& e, const KeyReader::Bytes& bytes,
                    int64_t nowMs);
  // An answer, or bytes that are nothing for the PC: `outcome` says what
  // became of them.
  InputRecord taken(const InputEvent& e, const KeyReader::Bytes& bytes, std::string_view outcome,
                    int64_t nowMs);
  // An Alt + pad entry the terminal gave no end to, ended by the pause.
  InputRecord paused(const PressOutcome& outcome, const ta::sim::KeyboardCodes& codes,
                     int64_t nowMs);

 private:
  InputRecord begin(const KeyReader::Bytes& bytes, int64_t nowMs);
  void describe(const PressOutcome& outcome, const ta::sim::KeyboardCodes& codes, int digit,
                InputRecord& r);
  bool& held(const InputEvent& e) { return held_[e.grey][codeOf(e.makeCode) & 0x7F]; }

  int64_t previousMs_;
  int64_t startMs_;
  // Which keys a terminal reporting releases holds down: a key going down
  // again is a repeat.
  bool held_[2][128] = {};
  ta::sim::OutcomeWords words_;
};

// The panel's line of a record: the milliseconds since the event before,
// the bytes in hex and as text, the key, the codes and the outcome.
PanelLine panelLine(const InputRecord& r);

// The log's line for a record: one JSON object and a newline.
void appendJsonLine(const InputRecord& r, std::string& out);
// The log's first line: which terminal and which key reporting.
void appendJsonHeader(std::string_view terminal, std::string_view reporting, std::string& out);

// The bytes as hex ("1b 5b 41"), and as text where printable ("^[[A", with
// control bytes in caret notation and others as '.').
void appendHex(std::string_view bytes, std::string& out);
void appendPrintable(std::string_view bytes, std::string& out);

}  // namespace ta::term
