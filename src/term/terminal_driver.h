// Drives the simulated PC from a real terminal: the user's key presses go
// into the simulated keyboard interrupt, and the simulated screen comes out
// as frames. While the program has nothing to do, the driver sleeps in
// poll() on the terminal; while it works, a cheap check every so many steps
// lets a key in, so a function key cuts in as soon as it is pressed.
#pragma once
#include <stdint.h>
#include <time.h>

#include <vector>

#include "platform/sim/simulated_pc.h"
#include "term/input_event.h"
#include "term/key_decoder.h"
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
  // pressing any keys that come meanwhile.
  void awaitAnswers(ta::sim::SimulatedPc& pc, int timeoutMs);
  // Brings the terminal up to date with the simulated screen.
  void flush(ta::sim::SimulatedPc& pc);

  void atStep(ta::sim::SimulatedPc& pc, uint64_t step) override;
  bool atIdle(ta::sim::SimulatedPc& pc, uint32_t idlePeriod) override;

 private:
  // Returns whether a key reached the PC.
  bool readInput(ta::sim::SimulatedPc& pc);
  bool expireHeld(ta::sim::SimulatedPc& pc);
  bool apply(ta::sim::SimulatedPc& pc);
  void handleSignals();
  int escapeWaitLeft() const;

  TerminalSession& session_;
  KeyDecoder decoder_;
  ScreenRenderer renderer_;
  std::vector<InputEvent> events_;
  bool deviceAnswered_ = false;
  timespec lastInput_ = {};
  uint32_t beepsRung_ = 0;
};

}  // namespace ta::term
