// Everything the program remembers, layer by layer. Each layer keeps its
// state beside its code, in one struct with one reset:
//
//   controlState  control/control_state.h  lastSeenTail, keyInput, bannerText
//   displayState  display/display_state.h  the Palette, statusMessage
//   decodeState   decode/decode_state.h    the SlotState of every slot
//   bufferState   buffer/buffer_state.h    BufferPointers, relativePosition
//
// The key-name tables are constant data (decode/key_names.h) and the
// function-key events belong to the platform.
#pragma once

namespace ta {

// Every layer's state back to its start-up values, as at a restart.
void resetProgramState();

}  // namespace ta
