// The page's end of the event queue: each keyboard event as one word, laid
// out as src/web/key_event.h reads it, written into the ring the worker
// reads. The worker is woken by the count of written events changing.
import { WRITTEN, READ, WAITING, EVENTS, RING_SIZE } from './shared_state.js';

export const KEY_DOWN = 1;
export const KEY_UP = 2;
export const CTRL_BREAK = 3;
export const LOCK = 4;
export const RESTART = 5;
export const TYPED = 6;

// The lock bits of the data area byte 40:17.
export const SCROLL_LOCK_ON = 0x10;
export const NUM_LOCK_ON = 0x20;
export const CAPS_LOCK_ON = 0x40;

export function encode(kind, code = 0, flag = false) {
  return (kind << 12) | (flag ? 0x100 : 0) | (code & 0xff);
}

// The character the next key-down typed, by its code point (below U+8000,
// where every character the PC could store is); 0 for a dead key.
export function encodeTyped(codePoint) {
  return (TYPED << 12) | (codePoint << 16);
}

export class EventQueue {
  constructor(control) {
    this.control = control;
    this.dropped = 0;
    // The latest words sent, for tests to replay: log[i] is event first + i.
    this.log = [];
    this.first = 0;
    // The numbers of the latest events sent while the worker was at work.
    this.whileBusy = [];
    // Told of every event sent, with its number: the page's log.
    this.onSend = null;
  }

  sentSince(number) {
    return this.log.slice(Math.max(0, number - this.first));
  }

  // Returns the event's number, counted from 0 since the page started.
  send(word) {
    const c = this.control;
    const written = Atomics.load(c, WRITTEN);
    // A worker that has fallen a whole ring behind loses the newest keys, as
    // a keyboard controller whose buffer is full does.
    if (written - Atomics.load(c, READ) >= RING_SIZE) {
      this.dropped++;
      return -1;
    }
    if (Atomics.load(c, WAITING) === 0) {
      this.whileBusy.push(written);
      if (this.whileBusy.length > 1024) this.whileBusy.shift();
    }
    Atomics.store(c, EVENTS + (written % RING_SIZE), word);
    Atomics.store(c, WRITTEN, written + 1);
    Atomics.notify(c, WRITTEN);
    this.log.push(word);
    if (this.onSend) this.onSend(written, word);
    if (this.log.length > 65536) {
      this.log.shift();
      this.first++;
    }
    return written;
  }
}
