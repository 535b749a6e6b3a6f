// Rows 5, 23 and 24: the buffer state, the banner and what the system is
// doing. The banner is the program's; the message lines only draw it.
#pragma once

#include "platform/text.h"

namespace ta {

// Row 5: empty, full, or nothing to say.
void showBufferState();
// Row 24 while the catch-up loop measures the buffer, and once the refresh
// is done; both draw the banner on row 23 too.
void announceUpdating(Text banner);
void announceReady(Text banner);
void showStatusLines(Text banner);

}  // namespace ta
