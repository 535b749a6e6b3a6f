// The program's worker: typeahead's WebAssembly runs here, on the simulated
// PC, and never returns. It takes the page's key events at every step
// boundary, publishes the screen each time the program waits, and then
// sleeps in Atomics.wait until the page queues the next event, so an idle
// program costs no CPU and a busy one never blocks the page.
import createTypeahead from './typeahead.js';
import {
  WRITTEN, READ, WAITING, FRAMES, READ_AT_FRAME, BORDER, CURSOR, ENDED, BEEPS,
  EVENTS, RING_SIZE, SCREEN, SCREEN_BYTES, BUFFER, BUFFER_BYTES,
} from './shared_state.js';

let control;
let screen;
let keyboardBuffer;
let read = 0;
let startSlot = 1;
let wokeAt = performance.now();

// The calls of src/web/page_bridge.h, through page_bridge.js.
self.typeaheadWorker = {
  nextEvent() {
    if (read === Atomics.load(control, WRITTEN)) return -1;
    const word = Atomics.load(control, EVENTS + (read % RING_SIZE));
    read++;
    Atomics.store(control, READ, read);
    return word;
  },

  waitForEvent() {
    const written = Atomics.load(control, WRITTEN);
    if (written !== read) return;
    Atomics.store(control, WAITING, 1);
    Atomics.wait(control, WRITTEN, written);
    Atomics.store(control, WAITING, 0);
    wokeAt = performance.now();
  },

  show(cells, border, cursorShown, cursorRow, cursorColumn, bufferBytes) {
    screen.set(cells);
    keyboardBuffer.set(bufferBytes);
    Atomics.store(control, BORDER, border);
    Atomics.store(control, CURSOR, (cursorShown << 16) | (cursorRow << 8) | cursorColumn);
    Atomics.store(control, READ_AT_FRAME, read);
    const frame = Atomics.add(control, FRAMES, 1) + 1;
    // How long the program worked since the worker last woke, for the benchmark.
    postMessage({ frame, busy: performance.now() - wokeAt });
  },

  // What the event taken last did, for the page's log.
  outcome(text, codes, stored, slot) {
    postMessage({ outcome: { number: read - 1, text, codes, stored, slot } });
  },

  beep(count) {
    Atomics.add(control, BEEPS, count);
    postMessage({ beep: true });
  },

  ended(status, keys) {
    Atomics.store(control, ENDED, 1);
    postMessage({ ended: true, status, keys });
  },

  startSlot() {
    Atomics.store(control, ENDED, 0);
    return startSlot;
  },
};

self.onmessage = (message) => {
  control = new Int32Array(message.data.buffer);
  screen = new Uint8Array(message.data.buffer, SCREEN, SCREEN_BYTES);
  keyboardBuffer = new Uint8Array(message.data.buffer, BUFFER, BUFFER_BYTES);
  startSlot = message.data.startSlot;
  createTypeahead({
    print: () => {},
    printErr: (text) => postMessage({ error: text }),
  });
};
