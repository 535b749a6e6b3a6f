#include "display/buffer_window.h"

#include "buffer/buffer_state.h"
#include "decode/slot_classification.h"
#include "display/color_run.h"
#include "display/display_state.h"
#include "platform/keyboard_data_area.h"

namespace ta {

namespace {
constexpr int kWindowColumn = 33;
}  // namespace

void showWindowContents() {
  ColorRun row(2, kWindowColumn);
  for (int i = 1; i <= kSlotCount; ++i) {
    row.color(slotState(i).slotColor, 0);
    row.put(slotState(i).windowGlyph);
  }
  row.finish();
}

// A white band with the units digit of each queued key's rank, broken only
// by the caret under the tail slot.
void showRelativePositions() {
  ColorRun row(3, kWindowColumn);
  for (int i = 1; i <= kSlotCount; ++i) {
    const int16_t rank = bufferState.relativePosition[i];
    row.color(0, 7);
    if (rank > 0) {
      row.put(static_cast<uint8_t>('0' + rank % 10));
    } else if (slotState(i).marker == 'T') {
      row.color(displayState.palette.tailColor, 0);
      row.put('^');
    } else {
      // Also a negative rank, which garbage pointers could give: one cell
      // per slot whatever happens, so the band never shifts.
      row.put(' ');
    }
  }
  row.finish();
}

// A blank marker keeps the colour the slot before it left; on the black
// background only the letters show.
void showMarkers() {
  ColorRun row(4, kWindowColumn);
  for (int i = 1; i <= kSlotCount; ++i) {
    const uint8_t marker = slotState(i).marker;
    if (marker == 'H') row.color(displayState.palette.headColor, 0);
    if (marker == 'L') row.color(displayState.palette.lastColor, 0);
    if (marker == 'T') row.color(displayState.palette.tailColor, 0);
    row.put(marker);
  }
  row.finish();
}

}  // namespace ta
