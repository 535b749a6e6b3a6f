// Drives the simulated PC from a real terminal: the user's key presses go
// into the simulated keyboard interrupt, and the simulated screen comes out
// as frames. While the program has nothing to do, the driver sleeps in
// poll() on the terminal; while it works, a cheap check every so many steps
// lets a key in, so a function key cuts in as soon as it is pressed. The
// keys behind a command key wait (term/backlog.h); the terminal's
// answers go to the probe (term/probe.h); the keys go into the
// PC's keyboard (term/key_presses.h). Each event is recorded on the way
// (term/input_record.h), for the input panel beside the PC's screen and
// the log.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "sim/simulated_pc.h"
#include "term/backlog.h"
#include "term/handback/delivery.h"
#include "term/input_log.h"
#include "term/input_record.h"
#include "term/probe.h"
#include "term/screen/input_panel.h"
#include "term/screen/renderer.h"
#include "term/tty/clock.h"
#include "term/tty/session.h"

namespace ta::term {

// How the way in is shown: the input panel where the terminal has room
// for it, and the log.
struct WayIn {
  bool panel = false;
  InputLog* log = nullptr;
};

class TerminalDriver final : public ta::sim::SimDriver {
 public:
  using Ending = TerminalSession::Ending;

  // `clock` measures the driver's waits.
  TerminalDriver(TerminalSession& session, ColorMode mode, const Clock& clock,
                 const WayIn& wayIn = WayIn{});

  // Whatever the terminal holds now goes into the PC; a sequence cut at the
  // end is taken as complete, since nothing more is on its way.
  void takePendingInput(ta::sim::SimulatedPc& pc, bool lineFeedIsEnter = false);
  // The user's keyboard (--layout), KEYB's on the PC, by which the
  // characters a terminal sends without their key are read; none: a US one.
  void setLayout(ta::sim::SimulatedPc& pc, const ta::sim::KeyboardLayout* layout) {
    pc.setLayout(layout);
    backlog_.setLayout(layout);
  }
  // Asks the terminal what it is, and goes on at once: the answers are read
  // as they come, and turn on the best key reporting they say the terminal
  // has (term/probe.h).
  void askTerminal();
  // Brings the terminal up to date with the simulated screen.
  void flush(ta::sim::SimulatedPc& pc);
  // Once the program has ended: the keys for the next reader, as the PC's
  // keyboard stores them, and the pastes among them. The buffer's keys
  // first, then those that waited behind the command key that ended it and
  // what the terminal still sends, pressed on the keyboard as live keys are
  // (with its locks, Alt + pad entries and held keys): the terminal's
  // answers still due are waited for, so that none of them is left for the
  // next reader, and a paste begun is read to its end, so that none of it
  // is; where the terminal may not mark pastes, it is read until it has been
  // quiet longer than a paste's gaps.
  KeysToHandBack takeKeysToHandBack(ta::sim::SimulatedPc& pc);

  // The log's first line, if the terminal's answers never came to write
  // it, so that the events held for it go out.
  void settleLog();

  void atStep(ta::sim::SimulatedPc& pc, uint64_t step) override;
  // False, ending the run, once the run has an ending.
  bool atIdle(ta::sim::SimulatedPc& pc, uint32_t idlePeriod) override;

  // Why the run must end before the program ends it (the terminal gone, a
  // signal that ends the program), for the caller to act on; none while it
  // may go on. From then on the driver neither reads nor writes.
  const Ending& ending() const { return ending_; }

 private:
  // Returns whether a key reached the PC.
  bool readInput(ta::sim::SimulatedPc& pc, bool lineFeedIsEnter = false);
  bool expirePartial(ta::sim::SimulatedPc& pc);
  // The input, taken an event at a time and applied in order, up to and
  // with the first command key the program will take up; the rest waits.
  bool apply(ta::sim::SimulatedPc& pc);
  void press(ta::sim::SimulatedPc& pc, const InputEvent& e);
  // An Alt + pad digit from a terminal without releases starts the pause
  // that ends its entry.
  void notePress(const ta::sim::SimulatedPc& pc, const InputEvent& e);
  // The event just taken from the backlog, pressed on the PC (a key) or
  // not (the rest), recorded.
  void pressRecorded(ta::sim::SimulatedPc& pc, const InputEvent& e);
  void recordTaken(const InputEvent& e, std::string_view outcome);
  // One of the terminal's answers, for the probe.
  void takeAnswer(const InputEvent& e, bool atEnd = false);
  // An open Alt + pad entry ended by the pause; returns whether it stored.
  bool endAltEntry(ta::sim::SimulatedPc& pc);
  void record(const InputRecord& r);
  // The panel's first line and the log's, once the answers say who the
  // terminal is.
  void noteTerminal();
  // What the answers ask for; at the end, nothing is turned on any more.
  void act(TerminalProbe::Step step, bool atEnd = false);
  // What still comes for the hand-back, read and taken (below); nothing once
  // the run has an ending.
  void readRestForHandBack(ta::sim::SimulatedPc& pc, KeysToHandBack& left);
  // The keys for the hand-back taken from the backlog through the keyboard,
  // into `left`, with the pastes they came in.
  void takeForHandBack(ta::sim::SimulatedPc& pc, KeysToHandBack& left);
  void markPaste(bool start, KeysToHandBack& left);
  // The terminal is known to mark a paste as one.
  bool pastesMarked() const;
  // How long until a partial sequence is taken as it stands: 0 or
  // less when due. An answer's first half waits while the answer is due.
  int partialWaitLeft() const;
  // How long until an Alt + pad entry ends: 0 or less when due.
  int altEntryPauseLeft() const;
  // The soonest of the partial sequence's wait and the Alt entry's pause, or
  // -1 for none: how long the idle wait may sleep.
  int waitLeft(const ta::sim::SimulatedPc& pc) const;
  void handleSignals();
  // What a write or a read found: the terminal gone ends the run; a write
  // cut short by a signal has the signals handled.
  void wrote(Written written);
  void received(const Backlog::Received& got);
  // The first ending counts.
  void endWith(const Ending& ending);

  TerminalSession& session_;
  const Clock& clock_;
  Backlog backlog_;
  TerminalProbe probe_;
  ScreenRenderer renderer_;
  const WayIn wayIn_;
  InputPanel panel_{KeyReader::kMostBytesKept};
  InputRecorder recorder_;
  bool recording_;
  bool terminalNoted_ = false;  // the panel's first line and the log's written
  // A terminal without releases ends its Alt + pad entries by a pause.
  int64_t lastAltDigit_ = 0;
  uint32_t beepsRung_ = 0;
  bool pasteMarkSeen_ = false;
  // Room for a bell per byte of a read, made at the start.
  std::string bells_;
  Ending ending_;
};

}  // namespace ta::term
