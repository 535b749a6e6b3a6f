// The repaint of the live display after the tail has moved.
#pragma once

namespace ta {

void refreshDisplay();

}  // namespace ta
