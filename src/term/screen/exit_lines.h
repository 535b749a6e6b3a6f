// What the program leaves on the PC's screen when it ends, written onto the
// terminal's normal screen: the rows above the cursor, in their colours, so
// that the shell's prompt comes where the PC's cursor stood.
#pragma once
#include <string>

#include "platform/video_hardware.h"
#include "term/screen/colors.h"

namespace ta::term {

// Each row down to the one above cursorRow, trailing blanks left out, the
// colour reset at the row's end, CR LF after it.
void appendExitLines(const Cell* cells, int cursorRow, ColorMode mode, std::string& out);

}  // namespace ta::term
