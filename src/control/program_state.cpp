#include "control/program_state.h"

#include "buffer/buffer_model.h"
#include "decode/slot_classification.h"
#include "display/message_lines.h"
#include "display/palette.h"

namespace ta {

int16_t lastSeenTail = 0;
KeyText keyInput;
Text bannerText = kBanner;

void resetProgramState() {
  lastSeenTail = 0;
  keyInput = KeyText{};
  bannerText = kBanner;
  palette = kDefaultPalette;
  resetBufferModel();
  resetSlotStates();
  resetMessageLines();
}

}  // namespace ta
