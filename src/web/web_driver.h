// Drives the simulated PC from the page: the key events the page queued go
// into the simulated keyboard interrupt at every step boundary, so a
// function key cuts into whatever the program is doing, and the screen goes
// to the page each time the program waits. While it waits, the worker sleeps
// until the next event. What each key event did goes to the page for its
// log.
#pragma once
#include <stdint.h>

#include "sim/press_outcome.h"
#include "sim/simulated_pc.h"
#include "sim/typed_character.h"
#include "web/key_event.h"

namespace ta::web {

class WebDriver final : public ta::sim::SimDriver {
 public:
  // Every event the page has queued, into the PC, and a beep for the keys
  // the full buffer refused; whether there was any.
  bool takeEvents(ta::sim::SimulatedPc& pc);
  // Hands the screen to the page unless nothing was drawn since last time.
  void show(const ta::sim::SimulatedPc& pc);
  // After the end: sleeps until the page asks for a new start, dropping
  // the keys pressed meanwhile.
  void awaitRestart();

  void atStep(ta::sim::SimulatedPc& pc, uint64_t step) override;
  bool atIdle(ta::sim::SimulatedPc& pc, uint32_t idlePeriod) override;

 private:
  void apply(ta::sim::SimulatedPc& pc, KeyEvent event);
  void report(ta::sim::SimulatedPc& pc, KeyEvent event, const ta::sim::PressOutcome& o);

  // What the key-down that comes next typed.
  ta::sim::TypedCharacter typed_;
  bool shownOnce_ = false;
  uint32_t shownWrites_ = 0;
  ta::sim::OutcomeWords words_;
  // The PC's refused keys the page has been told of.
  uint32_t beepsReported_ = 0;
};

}  // namespace ta::web
