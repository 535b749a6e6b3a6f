// The live display's main loop: it watches the tail byte and has the
// display brought up to date each time the tail moves.
#pragma once

namespace ta {

[[noreturn]] void pollLoop();

}  // namespace ta
