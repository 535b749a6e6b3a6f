#include "app/page_program.h"

#include <stdint.h>

#include "control/command_dispatch.h"
#include "decode/keystroke_text.h"
#include "platform/bios_data_area.h"
#include "sim/simulated_pc.h"
#include "web/page_bridge.h"
#include "web/web_driver.h"

namespace ta::web {

namespace {

// Fifteen keys at most, each at most one text's length.
constexpr int kListingCapacity = kSlotCount * KeystrokeText::kCapacity;

// The keys from head to tail, each as its text, one after the other.
int listQueuedKeys(const ta::sim::SimulatedPc& pc, char (&out)[kListingCapacity]) {
  int length = 0;
  for (const ta::sim::StoredKey& key : pc.queuedKeystrokes()) {
    const KeystrokeText text = describeKeystroke(key.character, key.scan);
    for (int i = 0; i < text.length && length < kListingCapacity; ++i)
      out[length++] = text.bytes[i];
  }
  return length;
}

void startBufferAt(ta::sim::SimulatedPc& pc, int slot) {
  if (slot < 1 || slot > kSlotCount) return;
  pc.emptyRingAt(static_cast<uint8_t>(slotOffset(slot)));
}

}  // namespace

void runInPage() {
  WebDriver driver;
  for (;;) {
    ta::sim::SimulatedPc pc;
    startBufferAt(pc, ta_page_start_slot());
    // Keys pressed before the start are typed ahead, as on a PC; the
    // function keys are not armed yet, so F1-F4 among them are keystrokes.
    driver.takeEvents(pc);
    const ta::sim::RunResult result = pc.run(&ta::runProgram, driver, UINT64_MAX);
    driver.show(pc);
    char listing[kListingCapacity];
    const int length = listQueuedKeys(pc, listing);
    ta_page_ended(result.exitStatus, listing, length);
    driver.awaitRestart();
  }
}

}  // namespace ta::web
