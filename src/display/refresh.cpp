#include "display/refresh.h"

#include "buffer/buffer_model.h"
#include "buffer/buffer_state.h"
#include "decode/slot_classification.h"
#include "display/buffer_window.h"
#include "display/message_lines.h"
#include "display/pointer_panel.h"
#include "display/slot_table.h"

namespace ta {

// The order is part of what the user sees when keys arrive mid-way: the
// window is classified before the tail address shows, and the table reads
// the slots last, so it may run one key ahead of the window until the next
// pass catches up.
void refreshDisplay(Text banner) {
  const BufferPointers& p = bufferState.pointers;
  showPointerValue(1, p.headAddress);
  showPointerValue(2, p.lastAddress);
  computeRelativePositions();
  classifySlots();
  showWindowContents();
  showPointerValue(3, p.tailAddress);
  showRelativePositions();
  showCount();
  showMarkers();
  drawSlotTable();
  announceReady(banner);
}

}  // namespace ta
