// What `typeahead --shell bash|zsh` prints: a function to eval in the
// shell's startup file, for systems that refuse to let a program put keys
// into the terminal's input (TIOCSTI). The function runs the program with a
// pipe to hand the keys back through (--hand-back-to), and what they make
// comes up on the next command line, ready to edit: in bash the line
// readline would have made of them, in zsh the keys themselves, replayed
// through zsh's own editor. The keys a command line cannot be given (Enter
// and every key after it, say) are listed by the program.
//
// No file is made, and nothing is done before the function runs, so a
// shell that is not interactive, or has no line editor, stays silent.
#pragma once

namespace ta::term {

// The function for the shell named, or nullptr for a shell it has none for.
const char* shellIntegration(const char* shell);

}  // namespace ta::term
