#include "display/message_lines.h"

#include "buffer/buffer_model.h"
#include "control/program_state.h"
#include "display/fields.h"
#include "display/palette.h"
#include "platform/platform.h"

namespace ta {

Text statusMessage;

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
constexpr int16_t kFullCount = 15;
}  // namespace

void showBufferState() {
  statusMessage = kNoState;
  if (bufferPointers.count == 0) statusMessage = kEmpty;
  if (bufferPointers.count == kFullCount) statusMessage = kFull;
  moveCursor(5, centredColumn(statusMessage.length));
  setColors(palette.alertColor, 0);
  stringField(15, statusMessage);
}

void announceUpdating() {
  statusMessage = kUpdating;
  palette.messageColor = palette.alertColor;
  showStatusLines();
}

void announceReady() {
  statusMessage = kReady;
  palette.messageColor = palette.normalColor;
  showStatusLines();
}

// With a full buffer only a function key can do anything, so that is what
// row 24 asks for, whatever the caller wanted to say.
void showStatusLines() {
  setColors(palette.normalColor, 0);
  moveCursor(23, centredColumn(bannerText.length));
  printText(bannerText);
  if (bufferPointers.count == kFullCount) {
    statusMessage = kSelectFunctionKey;
    palette.messageColor = palette.alertColor;
  }
  moveCursor(24, 1);
  printText(kBlankMessageRow);
  moveCursor(24, centredColumn(statusMessage.length));
  setColors(palette.messageColor, 0);
  printText(statusMessage);
}

void resetMessageLines() {
  statusMessage = Text();
}

}  // namespace ta
