// What `typeahead --shell bash|zsh` prints: a function to eval in the
// shell's startup file, for systems that refuse to let a program put keys
// into the terminal's input (TIOCSTI). The function runs the program with
// --hand-back-to, and the keys F2 handed back that have text come up on the
// next command line, ready to edit; the keys without text are listed.
#pragma once

namespace ta::term {

// The function for the shell named, or nullptr for a shell it has none for.
const char* shellIntegration(const char* shell);

}  // namespace ta::term
