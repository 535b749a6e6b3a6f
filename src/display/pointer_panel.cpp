/*
 * Fills the gaps drawFrame leaves in rows 1 to 4 with the pointer addresses and the key count.
 */
#include "display/pointer_panel.h"

#include "buffer/buffer_state.h"
#include "display/display_state.h"
#include "display/fields.h"
#include "platform/platform.h"

namespace ta {

void showPointerValue(int row, int16_t address) {
  moveCursor(row, 19);
  setColors(displayState.palette.valueColor, 0);
  numericField(4, address);
  moveCursorToColumn(26);
  printText("&H");
  char hex[4];
  // Padding to four columns wipes old digits: 1054 prints as "41E" and a blank.
  stringField(4, formatHex(static_cast<uint16_t>(address), hex));
}

void showCount() {
  moveCursor(4, 17);
  setColors(displayState.palette.valueColor, 0);
  numericField(2, bufferState.pointers.count);
}

}  // namespace ta
