// The static frame of the live display.
#pragma once

namespace ta {

void drawFrame();

}  // namespace ta
