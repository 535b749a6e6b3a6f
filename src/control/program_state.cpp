#include "control/program_state.h"

#include "buffer/buffer_state.h"
#include "control/control_state.h"
#include "decode/decode_state.h"
#include "display/display_state.h"

namespace ta {

void resetProgramState() {
  controlState.reset();
  displayState.reset();
  decodeState.reset();
  bufferState.reset();
}

}  // namespace ta
