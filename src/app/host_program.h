// The whole run of typeahead in a terminal: take the terminal, press what
// was typed ahead, run the program on the simulated PC until F2 or F3 ends
// it, give the terminal back with the exit screen, and hand the queued keys
// to whoever reads the terminal next. Returns the exit status.
#pragma once

#include "sim/keyboard_layouts.h"
#include "term/handback/delivery.h"
#include "term/input_log.h"

namespace ta::term {

struct HostOptions {
  // Where the system refuses to put the keys into the terminal's input:
  // the shell integration's file for the command line they make.
  HandBackOptions handBack;
  // The user's keyboard, for terminals that send only characters; none: US.
  const ta::sim::KeyboardLayout* layout = nullptr;
  // The input panel beside or below the PC's screen, where there is room.
  bool panel = true;
  // The log of every event (--log), open already; or none.
  InputLog* log = nullptr;
};

// Standard input and output must be a terminal (the caller checks).
int runInTerminal(const HostOptions& options);

}  // namespace ta::term
