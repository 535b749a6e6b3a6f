// The repaint of the live display after the tail has moved.
#pragma once

#include "platform/text.h"

namespace ta {

// Paints from the pointers of the last snapshot; the banner goes on row 23
// with the ready message.
void refreshDisplay(Text banner);

}  // namespace ta
