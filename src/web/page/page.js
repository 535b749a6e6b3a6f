// The page: starts the program's worker with the buffer they share, draws
// each screen the worker publishes, sends it the visitor's keys, shows what
// an ended program left queued, and offers window.typeahead for tests.
import {
  WRITTEN, READ, WAITING, FRAMES, READ_AT_FRAME, BORDER, CURSOR, ENDED,
  SCREEN, SCREEN_BYTES, BUFFER, BUFFER_BYTES, TOTAL_BYTES,
} from './shared_state.js';
import { EventQueue, encode, RESTART } from './key_events.js';
import { KeyboardInput } from './keyboard_input.js';
import { ScreenCanvas } from './screen_canvas.js';
import { codePoints } from './screen_tables.js';

const $ = (id) => document.getElementById(id);

function fail(text) {
  $('problem').textContent = text;
  $('problem').hidden = false;
}

if (!self.crossOriginIsolated || typeof SharedArrayBuffer === 'undefined') {
  fail('This page needs cross-origin isolation (the server must send the headers ' +
       'Cross-Origin-Opener-Policy: same-origin and Cross-Origin-Embedder-Policy: require-corp), ' +
       'since the program runs in a worker that sleeps on a SharedArrayBuffer.');
  throw new Error('not cross-origin isolated');
}

const shared = new SharedArrayBuffer(TOTAL_BYTES);
const control = new Int32Array(shared);
const screenBytes = new Uint8Array(shared, SCREEN, SCREEN_BYTES);
const bufferBytes = new Uint8Array(shared, BUFFER, BUFFER_BYTES);
const queue = new EventQueue(control);
const screen = new ScreenCanvas($('screen'));

// Key-down to drawn screen, for the benchmark: the event's time stamp,
// matched with the end of the first frame drawn after the worker took it.
const pendingKeys = [];
const latencies = [];  // [event number, milliseconds]
const busyTimes = [];  // the worker's time from waking to the screen, ms
let framesDrawn = 0;
let firstFrameAt = null;
let ended = null;

function drawFrame() {
  const frame = Atomics.load(control, FRAMES);
  if (frame === framesDrawn) return;
  const cursor = Atomics.load(control, CURSOR);
  const takenBefore = Atomics.load(control, READ_AT_FRAME);
  screen.draw(screenBytes, Atomics.load(control, BORDER),
              { shown: (cursor >> 16) !== 0, row: (cursor >> 8) & 0xff, column: cursor & 0xff });
  framesDrawn = frame;
  const now = performance.now();
  if (firstFrameAt === null) firstFrameAt = now;
  while (pendingKeys.length && pendingKeys[0].number < takenBefore) {
    const key = pendingKeys.shift();
    latencies.push([key.number, now - key.timeStamp]);
    if (latencies.length > 10000) latencies.shift();
  }
}

// The screen as large as the window takes it; the notes below scroll.
function fit() {
  const box = $('screen-box');
  const fullScreen = document.fullscreenElement === box;
  const size = screen.fit(box.clientWidth, window.innerHeight);
  // Whole device pixels from the page's edge, or the scaled pixels blur.
  const left = Math.floor((box.clientWidth - size.width) / 2 * size.ratio) / size.ratio;
  screen.canvas.style.left = `${Math.max(0, left)}px`;
  box.style.height = fullScreen ? '' : `${size.height}px`;
}

function watchPixelRatio() {
  const query = matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`);
  query.addEventListener('change', () => { fit(); watchPixelRatio(); }, { once: true });
}

function textOf(bytes) {
  return Array.from(bytes, (b) => String.fromCodePoint(codePoints[b])).join('');
}

function showEnd(status, keys) {
  ended = { status, keys: textOf(keys) };
  $('queued').hidden = keys.length === 0;
  $('queued-keys').textContent = ended.keys;
  $('copied').textContent = '';
  $('ended').hidden = false;
  $('ended').scrollIntoView({ block: 'nearest' });
  $('restart').focus();
}

function restart() {
  if (!ended) return;
  ended = null;
  $('ended').hidden = true;
  queue.send(encode(RESTART));
  keyboard.pressHeldAgain();
}

const keyboard = new KeyboardInput(queue, {
  keyDown: (number, timeStamp) => pendingKeys.push({ number, timeStamp }),
  whileEnded: () => ended !== null,
  restart,
  noKeyboard: () => { $('no-keyboard').hidden = false; },
});

const params = new URLSearchParams(location.search);
const startSlot = Math.min(16, Math.max(1, parseInt(params.get('slot') || '1', 10) || 1));

const worker = new Worker('worker.js', { type: 'module' });
worker.onmessage = (message) => {
  const data = message.data;
  if (data.frame !== undefined) {
    drawFrame();
    busyTimes.push(data.busy);
    if (busyTimes.length > 10000) busyTimes.shift();
  }
  if (data.ended) {
    drawFrame();
    showEnd(data.status, data.keys);
  }
  if (data.error) fail(`The program's worker says: ${data.error}`);
};
worker.onerror = (e) => fail(`The program's worker failed: ${e.message}`);
worker.postMessage({ buffer: shared, startSlot });

$('restart').addEventListener('click', restart);
$('copy').addEventListener('click', async () => {
  try {
    await navigator.clipboard.writeText(ended ? ended.keys : '');
    $('copied').textContent = 'Copied.';
  } catch {
    $('copied').textContent = 'The browser refused the clipboard; select the text instead.';
  }
});
$('full-screen').addEventListener('click', async () => {
  await $('screen-box').requestFullscreen();
  // Only in full screen may a page take Ctrl-W, Ctrl-T, Ctrl-N and the like.
  if (navigator.keyboard && navigator.keyboard.lock) await navigator.keyboard.lock();
});
document.addEventListener('fullscreenchange', () => {
  if (!document.fullscreenElement && navigator.keyboard && navigator.keyboard.unlock)
    navigator.keyboard.unlock();
  fit();
});
if (matchMedia('(pointer: coarse)').matches && !matchMedia('(pointer: fine)').matches)
  $('no-keyboard').hidden = false;

window.addEventListener('resize', fit);
watchPixelRatio();
fit();

// For tests and the benchmark: what the screen shows, and whether the page
// and the program have caught up with every key sent.
window.typeahead = {
  cells: () => screen.contents(),
  settled: () => Atomics.load(control, WAITING) === 1 &&
                 Atomics.load(control, READ) === Atomics.load(control, WRITTEN) &&
                 Atomics.load(control, FRAMES) === framesDrawn &&
                 (Atomics.load(control, ENDED) === 1) === (ended !== null),
  ended: () => ended,
  // The keyboard buffer's bytes from 40:1A as the program last waited.
  buffer: () => Array.from(bufferBytes),
  eventsSent: () => Atomics.load(control, WRITTEN),
  sentSince: (number) => queue.sentSince(number),
  sentWhileBusy: () => queue.whileBusy.slice(),
  framesDrawn: () => framesDrawn,
  scale: () => screen.scale,
  latencies: () => latencies.slice(),
  busyTimes: () => busyTimes.slice(),
  firstFrameAt: () => firstFrameAt,
  restart,
};
