// The page's side of the calls in page_bridge.h, linked into the program's
// JavaScript by Emscripten (--js-library). Each one hands over to the
// worker's own code (worker.js), which owns the buffer shared with the page.
mergeInto(LibraryManager.library, {
  ta_page_next_event: function () {
    return typeaheadWorker.nextEvent();
  },
  ta_page_wait_for_event: function () {
    typeaheadWorker.waitForEvent();
  },
  ta_page_show: function (cells, border, cursorShown, cursorRow, cursorColumn, buffer) {
    typeaheadWorker.show(HEAPU8.subarray(cells, cells + 4000), border, cursorShown, cursorRow,
                         cursorColumn, HEAPU8.subarray(buffer, buffer + 36));
  },
  ta_page_outcome: function (outcome, outcomeLength, codes, codeCount, stored, slot) {
    // The outcome is ASCII.
    typeaheadWorker.outcome(String.fromCharCode(...HEAPU8.subarray(outcome, outcome + outcomeLength)),
                            Array.from(HEAPU8.subarray(codes, codes + codeCount)), stored, slot);
  },
  ta_page_beep: function (count) {
    typeaheadWorker.beep(count);
  },
  ta_page_ended: function (status, keys, length) {
    typeaheadWorker.ended(status, HEAPU8.slice(keys, keys + length));
  },
  ta_page_start_slot: function () {
    return typeaheadWorker.startSlot();
  },
});
