#include "display/message_lines.h"

#include "buffer/buffer_state.h"
#include "display/display_state.h"
#include "display/fields.h"
#include "platform/bios_data_area.h"
#include "platform/platform.h"

namespace ta {

namespace {
constexpr Text kNoState = "               ";
constexpr Text kEmpty = "Buffer is empty";
constexpr Text kFull = "Buffer is full";
constexpr Text kUpdating = "Updating the screen.  I'll catch up with you.";
constexpr Text kReady = "Ready for you to enter keystrokes or function keys.";
constexpr Text kSelectFunctionKey = "Select function key";
// 79, not 80: a character in column 80 of row 24 scrolls the screen.
constexpr Text kBlankMessageRow =
    "                                                                               ";
static_assert(kBlankMessageRow.length == 79);
}  // namespace

void showBufferState() {
  Text& statusMessage = displayState.statusMessage;
  statusMessage = kNoState;
  if (bufferState.pointers.count == 0) statusMessage = kEmpty;
  if (bufferState.pointers.count == kMostKeysQueued) statusMessage = kFull;
  moveCursor(5, centredColumn(statusMessage.length));
  setColors(displayState.palette.alertColor, 0);
  stringField(15, statusMessage);
}

void announceUpdating(Text banner) {
  displayState.statusMessage = kUpdating;
  displayState.palette.messageColor = displayState.palette.alertColor;
  showStatusLines(banner);
}

void announceReady(Text banner) {
  displayState.statusMessage = kReady;
  displayState.palette.messageColor = displayState.palette.normalColor;
  showStatusLines(banner);
}

// With a full buffer only a function key can do anything, so that is what
// row 24 asks for, whatever the caller wanted to say.
void showStatusLines(Text banner) {
  Palette& palette = displayState.palette;
  Text& statusMessage = displayState.statusMessage;
  setColors(palette.normalColor, 0);
  moveCursor(23, centredColumn(banner.length));
  printText(banner);
  if (bufferState.pointers.count == kMostKeysQueued) {
    statusMessage = kSelectFunctionKey;
    palette.messageColor = palette.alertColor;
  }
  moveCursor(24, 1);
  printText(kBlankMessageRow);
  moveCursor(24, centredColumn(statusMessage.length));
  setColors(palette.messageColor, 0);
  printText(statusMessage);
}

}  // namespace ta
