#include "display/slot_table.h"

#include "buffer/buffer_state.h"
#include "decode/keystroke_decoding.h"
#include "decode/slot_classification.h"
#include "display/fields.h"
#include "platform/keyboard_data_area.h"
#include "platform/platform.h"

namespace ta {

// Every field is written at full width each time, so no row needs clearing;
// the gaps between the fields are never touched and keep the frame's blanks.
void drawSlotTable() {
  for (int i = 1; i <= kSlotCount; ++i) {
    moveCursor(i + 6, 17);
    setColors(slotState(i).slotColor, 0);
    if (bufferState.relativePosition[i] > 0) {
      numericField(2, bufferState.relativePosition[i]);
    } else {
      printText("  ");
    }

    moveCursorToColumn(22);
    // The slot is read now, not when the window was drawn.
    const KeystrokeInfo key = decodeKeystroke(i);
    numericField(3, key.firstByte);
    moveCursorToColumn(26);
    numericField(3, key.secondByte);
    moveCursorToColumn(32);
    printChar(key.glyph);
    moveCursorToColumn(36);
    stringField(8, key.keyType);
    moveCursorToColumn(46);
    stringField(14, key.description);
    moveCursorToColumn(62);
    stringField(8, key.status);
    moveCursorToColumn(72);
    stringField(8, key.comment);
  }
}

}  // namespace ta
