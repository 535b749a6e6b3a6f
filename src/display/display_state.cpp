#include "display/display_state.h"

namespace ta {

DisplayState displayState;

}  // namespace ta
