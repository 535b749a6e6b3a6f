#include "control/control_state.h"

namespace ta {

ControlState controlState;

}  // namespace ta
