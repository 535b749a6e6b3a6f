// Drives the simulated PC from a real terminal: the user's key presses go
// into the simulated keyboard interrupt, and the simulated screen comes out
// as frames. While the program has nothing to do, the driver sleeps in
// poll() on the terminal; while it works, a cheap check every so many steps
// lets a key in, so a function key cuts in as soon as it is pressed. The
// keys behind a command key wait until the program has taken it up and
// waits for keys again, as they would have been typed on a PC.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "sim/simulated_pc.h"
#include "term/clock.h"
#include "term/input_event.h"
#include "term/key_decoder.h"
#include "term/key_hand_back.h"
#include "term/screen_renderer.h"
#include "term/terminal_session.h"

namespace ta::term {

class TerminalDriver final : public ta::sim::SimDriver {
 public:
  TerminalDriver(TerminalSession& session, ColorMode mode);

  // Whatever the terminal holds now goes into the PC; a sequence cut at the
  // end is taken as complete, since nothing more is on its way.
  void takePendingInput(ta::sim::SimulatedPc& pc, bool lineFeedIsEnter = false);
  // Waits a little for the terminal's answers to the start-up queries,
  // pressing any keys that come meanwhile, and turns on the best key
  // reporting the answers say the terminal has (or will say: an answer
  // that comes later is acted on when it comes).
  void awaitAnswers(ta::sim::SimulatedPc& pc, int timeoutMs);
  // Brings the terminal up to date with the simulated screen.
  void flush(ta::sim::SimulatedPc& pc);
  // Once the program has ended: what the terminal still holds, and the keys
  // that were waiting behind the command key that ended it, as the
  // keystrokes the PC would store for them.
  std::vector<ta::sim::StoredKey> takeKeysLeft(ta::sim::SimulatedPc& pc);

  void atStep(ta::sim::SimulatedPc& pc, uint64_t step) override;
  bool atIdle(ta::sim::SimulatedPc& pc, uint32_t idlePeriod) override;

 private:
  // Returns whether a key reached the PC.
  bool readInput(ta::sim::SimulatedPc& pc, bool lineFeedIsEnter = false);
  bool expireHeld(ta::sim::SimulatedPc& pc);
  // The input, decoded a byte at a time and applied in order, up to and
  // with the first command key the program will take up; the rest waits.
  bool apply(ta::sim::SimulatedPc& pc);
  // Input read and not yet applied: what came behind a command key.
  bool backlog() const { return eventsAt_ < events_.size() || unreadAt_ < unreadEnd_; }
  bool isCommandKey(ta::sim::SimulatedPc& pc, const InputEvent& e) const;
  void press(ta::sim::SimulatedPc& pc, const InputEvent& e);
  // Turns on the best key reporting the answers so far say the terminal
  // has; after the start's wait, only while answers may still come, and
  // never anything twice.
  void reconsiderReporting();
  void chooseReporting();
  // How long until a held partial sequence is taken as it stands, and
  // until an Alt + pad entry ends: 0 or less when due.
  int escapeWaitLeft() const;
  int altEntryPauseLeft() const;
  int waitLeft(const ta::sim::SimulatedPc& pc) const;
  void handleSignals();

  TerminalSession& session_;
  KeyDecoder decoder_;
  ScreenRenderer renderer_;
  // The most one read of the terminal takes; what a command key leaves of
  // it waits here, undecoded, so the wait costs no memory of its own.
  static constexpr size_t kReadBytes = 4096;
  uint8_t unread_[kReadBytes];
  size_t unreadAt_ = 0, unreadEnd_ = 0;
  // Decoded from the byte before unreadAt_ and not yet applied, from
  // eventsAt_ on.
  std::vector<InputEvent> events_;
  size_t eventsAt_ = 0;
  bool deviceAnswered_ = false;
  // From the start-up queries to the device attributes' answer, which a
  // terminal sends after the others: what comes then is an answer.
  bool listening_ = false;
  bool kittyAnswered_ = false;
  std::string terminalVersion_;
  bool answersAwaited_ = false;
  KeyReporting reporting_ = KeyReporting::kDefault;
  Clock clock_;
  int64_t queriesSent_ = 0;
  int64_t lastInput_ = 0;
  // A terminal without releases ends its Alt + pad entries by a pause.
  int64_t lastAltDigit_ = 0;
  uint32_t beepsRung_ = 0;
};

}  // namespace ta::term
