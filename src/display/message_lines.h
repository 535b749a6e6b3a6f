// Rows 5, 23 and 24: the buffer state, the banner and what the system is
// doing.
#pragma once

#include "platform/text.h"

namespace ta {

extern Text statusMessage;

void showBufferState();
void announceUpdating();
void announceReady();
void showStatusLines();

void resetMessageLines();

}  // namespace ta
