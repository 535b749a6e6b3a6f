// The whole run of typeahead in a terminal: take the terminal, press what
// was typed ahead, run the program on the simulated PC until F2 or F3 ends
// it, give the terminal back with the exit screen, and hand the queued keys
// to whoever reads the terminal next. Returns the exit status.
#pragma once

namespace ta::term {

// Standard input and output must be a terminal (the caller checks).
int runInTerminal();

}  // namespace ta::term
