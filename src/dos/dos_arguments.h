// The command line, as DOS tools read it: TYPEAHD alone runs the viewer,
// TYPEAHD /? prints a short usage and ends, anything else is an error. The
// last two end before the program takes over anything, so the keyboard
// buffer, the vectors and the video mode stay as they were.
#pragma once

namespace ta::dos {

// Returns only when the viewer is to run; ends the program otherwise, with
// exit code 0 after the usage and 2 after an error.
void handleCommandLine();

}  // namespace ta::dos
