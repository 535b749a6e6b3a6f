#include "display/buffer_window.h"

#include "buffer/buffer_model.h"
#include "decode/slot_classification.h"
#include "display/colour_run.h"
#include "display/palette.h"
#include "platform/keyboard_data_area.h"

namespace ta {

namespace {
constexpr int kWindowColumn = 33;
}

void showWindowContents() {
  ColourRun row(2, kWindowColumn);
  for (int i = 1; i <= kSlotCount; ++i) {
    row.colour(slotState(i).slotColor, 0);
    row.put(slotState(i).windowGlyph);
  }
  row.finish();
}

// A white band with the units digit of each queued key's rank, broken only
// by the caret under the tail slot.
void showRelativePositions() {
  ColourRun row(3, kWindowColumn);
  for (int i = 1; i <= kSlotCount; ++i) {
    const int16_t rank = relativePosition[i];
    row.colour(0, 7);
    if (rank > 0) {
      row.put(static_cast<uint8_t>('0' + rank % 10));
    } else if (slotState(i).slotColor == palette.tailColor) {
      row.colour(palette.tailColor, 0);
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
  ColourRun row(4, kWindowColumn);
  for (int i = 1; i <= kSlotCount; ++i) {
    const uint8_t marker = slotState(i).marker;
    if (marker == 'H') row.colour(palette.headColor, 0);
    if (marker == 'L') row.colour(palette.lastColor, 0);
    if (marker == 'T') row.colour(palette.tailColor, 0);
    row.put(marker);
  }
  row.finish();
}

}  // namespace ta
