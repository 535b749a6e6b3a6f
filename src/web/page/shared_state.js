// The SharedArrayBuffer between the page and the program's worker: a queue
// of key events the page writes and the worker reads, and the screen the
// worker writes and the page draws. One writer for each part.
//
// Int32 words from 0:
//   WRITTEN  events the page has queued (it alone adds)
//   READ     events the worker has taken (it alone adds)
//   WAITING  1 while the worker sleeps for the next event
//   FRAMES   screens the worker has published
//   READ_AT_FRAME  READ when the last screen was published
//   BORDER, CURSOR (shown << 16 | row << 8 | column), ENDED (1 once the program ended)
//   BEEPS    keys the full buffer refused (the worker alone adds)
//   the ring of events at EVENTS, RING_SIZE of them
// Bytes from SCREEN: the 2000 cells, character then attribute; then from
// BUFFER the keyboard buffer's bytes from 40:1A (head, tail, the slots).
export const WRITTEN = 0;
export const READ = 1;
export const WAITING = 2;
export const FRAMES = 3;
export const READ_AT_FRAME = 4;
export const BORDER = 5;
export const CURSOR = 6;
export const ENDED = 7;
export const BEEPS = 8;
export const EVENTS = 16;
export const RING_SIZE = 1024;
export const SCREEN = (EVENTS + RING_SIZE) * 4;
export const SCREEN_BYTES = 4000;
export const BUFFER = SCREEN + SCREEN_BYTES;
export const BUFFER_BYTES = 36;
export const TOTAL_BYTES = BUFFER + BUFFER_BYTES;
