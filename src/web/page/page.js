// The page: starts the program's worker with the buffer they share, draws
// each screen the worker publishes, sends it the visitor's keys, beeps for
// the keys the full buffer refuses, shows what an ended program left
// queued, keeps the log of the way in beside or below the screen, and
// offers window.typeahead for tests.
import {
  WRITTEN, READ, WAITING, FRAMES, READ_AT_FRAME, BORDER, CURSOR, ENDED, BEEPS,
  SCREEN, SCREEN_BYTES, BUFFER, BUFFER_BYTES, TOTAL_BYTES,
} from './shared_state.js';
import { EventQueue, encode, RESTART } from './key_events.js';
import { KeyboardInput } from './keyboard_input.js';
import { KeyLog } from './key_log.js';
import { ScreenCanvas, WIDTH } from './screen_canvas.js';
import { Speaker } from './speaker.js';
import { codePoints } from './screen_tables.js';

const $ = (id) => document.getElementById(id);
// The least room, in CSS pixels, for the log beside the screen or below it.
const LOG_WIDTH_BESIDE = 216;
const LOG_HEIGHT_BELOW = 96;
// How long a key's handler waits for the worker to publish the screen the
// key makes before leaving it to the worker's message.
const WATCH_AFTER_KEY_MS = 3;

function fail(text) {
  $('problem').textContent = text;
  $('problem').hidden = false;
}

// The worker sleeps on a SharedArrayBuffer, which a browser gives only to a
// cross-origin isolated page. A host that does not send the two headers
// for it gets them from the page's service worker (isolation.js), which
// adds them to the page's own files: once it is installed, the page loads
// again through it. Tried once per tab, so that a browser that will not be
// isolated so is told, not reloaded for ever.
const ISOLATION_TRIED = 'typeahead-isolation-tried';

async function isolate() {
  if (self.crossOriginIsolated) {
    sessionStorage.removeItem(ISOLATION_TRIED);
    return true;
  }
  const tried = sessionStorage.getItem(ISOLATION_TRIED);
  if (navigator.serviceWorker && window.isSecureContext && !tried) {
    sessionStorage.setItem(ISOLATION_TRIED, '1');
    try {
      await activeServiceWorker(await navigator.serviceWorker.register('isolation.js'));
      // The page again, through the worker. Not location.reload(): after a
      // load past the worker (Shift-reload) that loads past it again.
      location.replace(location.href);
      return false;
    } catch (e) {
      console.warn('typeahead: no service worker for cross-origin isolation:', e);
    }
  }
  fail('This page needs cross-origin isolation: the program runs in a worker that sleeps on a ' +
       'SharedArrayBuffer. Serve it over https or from localhost, where its service worker adds ' +
       'what it needs, or have the server send Cross-Origin-Opener-Policy: same-origin and ' +
       'Cross-Origin-Embedder-Policy: require-corp.');
  return false;
}

// Resolves once the registration's worker is active; fails if it will not be.
function activeServiceWorker(registration) {
  return new Promise((resolve, reject) => {
    const worker = registration.installing || registration.waiting || registration.active;
    const check = () => {
      if (worker.state === 'activated') resolve();
      if (worker.state === 'redundant') reject(new Error('the service worker did not install'));
    };
    worker.addEventListener('statechange', check);
    check();
  });
}

// Opened from a file, index.html has said how to serve the page instead
// (most browsers do not even run this module there).
if ($('from-disk').hidden && await isolate()) start();

function start() {
  const shared = new SharedArrayBuffer(TOTAL_BYTES);
  const control = new Int32Array(shared);
  const screenBytes = new Uint8Array(shared, SCREEN, SCREEN_BYTES);
  const bufferBytes = new Uint8Array(shared, BUFFER, BUFFER_BYTES);
  const queue = new EventQueue(control);
  const screen = new ScreenCanvas($('screen'));
  const speaker = new Speaker($('beep'));
  let refusedHeard = 0;  // BEEPS as the page last took it

  // Key-down to drawn screen, for the benchmark: the event's time stamp,
  // matched with the end of the first frame drawn after the worker took it,
  // and with the start of the browser's next animation frame after that.
  const pendingKeys = [];
  const latencies = [];  // [event number, milliseconds]
  const frameLatencies = [];  // [event number, milliseconds]
  const busyTimes = [];  // the worker's time from waking to the screen, ms
  let framesDrawn = 0;
  let firstFrameAt = null;
  let ended = null;
  let keyboardLocked = false;
  // Before the keyboard's handlers, so that it knows the event they send for.
  const log = new KeyLog({ header: $('log-header'), list: $('log-lines') }, () => keyboardLocked);
  queue.onSend = (number, word) => log.sent(number, word);

  const keep = (list, entry) => {
    list.push(entry);
    if (list.length > 10000) list.shift();
  };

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
    const shown = [];
    while (pendingKeys.length && pendingKeys[0].number < takenBefore) {
      const key = pendingKeys.shift();
      keep(latencies, [key.number, now - key.timeStamp]);
      shown.push(key);
    }
    if (shown.length) {
      requestAnimationFrame(() => {
        const at = performance.now();
        for (const key of shown) keep(frameLatencies, [key.number, at - key.timeStamp]);
      });
    }
  }

  // The worker takes an event and publishes its screen in well under a
  // millisecond, but Chromium hands its message to the page late, near the
  // next frame (10-15 ms on some machines). So the key's handler watches the
  // shared state that long at most, until the worker has taken every event
  // and sleeps again, and draws (and beeps) at once; a slower worker's
  // screen comes with its message as before.
  function drawWhenTaken() {
    const until = performance.now() + WATCH_AFTER_KEY_MS;
    for (;;) {
      const taken = Atomics.load(control, WAITING) === 1 &&
                    Atomics.load(control, READ) === Atomics.load(control, WRITTEN);
      if (taken) break;
      if (performance.now() >= until) return;
    }
    drawFrame();
    beepForRefused();
  }

  // One beep for the keys the full buffer refused since the last one.
  function beepForRefused() {
    const refused = Atomics.load(control, BEEPS);
    if (refused !== refusedHeard) speaker.beep();
    refusedHeard = refused;
  }

  // The screen at the largest whole scale at which it fits the window (or
  // the whole display in full screen), centred on whole device pixels, or
  // the scaled pixels blur; the notes below it as wide as it, so that in a
  // window of a common size nothing scrolls. The end panel goes over the
  // rows of the screen that the end leaves blank. The scale goes by the
  // window, the centre by the room a scroll bar leaves, so that the one does
  // not depend on the other.
  function fit() {
    const program = $('program');
    const full = document.fullscreenElement === program;
    $('below').inert = full;
    const ratio = window.devicePixelRatio || 1;
    const width = full ? program.clientWidth : window.innerWidth;
    const height = full ? program.clientHeight : window.innerHeight;
    const room = full ? width : document.documentElement.clientWidth;
    const size = screen.setScale(ScreenCanvas.largestScale(width, height));
    document.documentElement.style.setProperty(
      '--text-width', `${Math.max(size.width, Math.min(WIDTH, room))}px`);
    const onPixels = (x) => Math.max(0, Math.floor(x * ratio) / ratio);
    const left = onPixels((room - size.width) / 2);
    const top = full ? onPixels((height - size.height) / 2) : 0;
    Object.assign(screen.canvas.style, { left: `${left}px`, top: `${top}px` });
    Object.assign($('ended').style, { left: `${left + 16}px`, width: `${size.width - 32}px` });
    $('screen-box').style.height = `${top + size.height}px`;
    placeLog(full, room, left, size);
  }

  // The log in the room the window has: beside the screen where the margin
  // right of it is wide enough, else below the notes in the height left,
  // else not at all, so that the page never scrolls for it.
  function placeLog(full, room, left, size) {
    const box = $('log');
    const right = room - (left + size.width);
    box.classList.toggle('beside', right >= LOG_WIDTH_BESIDE);
    if (full) {
      box.hidden = true;
    } else if (right >= LOG_WIDTH_BESIDE) {
      box.hidden = false;
      Object.assign(box.style, { left: `${left + size.width + 8}px`, top: '0px',
                                 width: `${right - 16}px`, height: `${size.height}px` });
    } else {
      box.hidden = false;
      Object.assign(box.style, { left: '', top: '', width: '', height: '0px' });
      const used = $('screen-box').offsetHeight + $('below').offsetHeight + box.offsetHeight;
      const height = Math.floor(window.innerHeight - used - 8);
      box.hidden = height < LOG_HEIGHT_BELOW;
      box.style.height = `${height}px`;
    }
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
    $('restart').focus();
  }

  function restart() {
    if (!ended) return;
    ended = null;
    if ($('ended').contains(document.activeElement)) document.activeElement.blur();
    $('ended').hidden = true;
    queue.send(encode(RESTART));
    keyboard.pressHeldAgain();
    keyboard.takeFocus();
  }

  const keyboard = new KeyboardInput(queue, {
    keyDown: (number, timeStamp) => {
      pendingKeys.push({ number, timeStamp });
      speaker.wake();
    },
    whileEnded: () => ended !== null,
    restart,
    noKeyboard: () => { $('no-keyboard').hidden = false; fit(); },
  });
  // After the keyboard's handlers: what they sent for the event is logged,
  // and the screen it makes is drawn as soon as the worker publishes it.
  window.addEventListener('keydown', () => { log.eventOver(); drawWhenTaken(); }, true);
  window.addEventListener('keyup', () => { log.eventOver(); drawWhenTaken(); }, true);

  const params = new URLSearchParams(location.search);
  const startSlot = Math.min(16, Math.max(1, parseInt(params.get('slot') || '1', 10) || 1));

  const worker = new Worker('worker.js', { type: 'module' });
  worker.onmessage = (message) => {
    const data = message.data;
    if (data.outcome) log.outcome(data.outcome);
    if (data.frame !== undefined) {
      drawFrame();
      keep(busyTimes, data.busy);
    }
    if (data.beep) beepForRefused();
    if (data.ended) {
      drawFrame();
      showEnd(data.status, data.keys);
    }
    if (data.error) fail(`The program's worker says: ${data.error}`);
  };
  worker.onerror = (e) => fail(`The program's worker failed: ${e.message}`);
  worker.postMessage({ buffer: shared, startSlot });

  // In full screen Tab goes round the end panel's buttons, not out to the
  // browser's hidden bars.
  $('ended').addEventListener('keydown', (e) => {
    if (e.code !== 'Tab' || !document.fullscreenElement) return;
    const buttons = [...$('ended').querySelectorAll('button')]
      .filter((button) => !button.closest('[hidden]'));
    const at = buttons.indexOf(document.activeElement);
    e.preventDefault();
    buttons[(at + (e.shiftKey ? -1 : 1) + buttons.length) % buttons.length].focus();
  });
  $('restart').addEventListener('click', restart);
  // The log's buttons leave the keyboard to the PC once clicked.
  $('log-save').addEventListener('click', (e) => {
    const text = log.jsonLines();
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([text], { type: 'application/x-ndjson' }));
    link.download = 'typeahead-keys.jsonl';
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    e.currentTarget.blur();
  });
  $('log-copy').addEventListener('click', async (e) => {
    e.currentTarget.blur();
    try {
      await navigator.clipboard.writeText(log.jsonLines());
      $('log-status').textContent = 'Copied.';
    } catch {
      $('log-status').textContent = 'The browser refused the clipboard.';
    }
  });
  $('copy').addEventListener('click', async () => {
    try {
      await navigator.clipboard.writeText(ended ? ended.keys : '');
      $('copied').textContent = 'Copied.';
    } catch {
      $('copied').textContent = 'The browser refused the clipboard; select the text instead.';
    }
  });
  // The whole program goes full screen, the end panel with it.
  let fullScreenRefused = null;
  $('full-screen').addEventListener('click', async () => {
    try {
      await $('program').requestFullscreen();
      // Only in full screen may a page take Ctrl-W, Ctrl-T, Ctrl-N and the like.
      if (navigator.keyboard && navigator.keyboard.lock) {
        await navigator.keyboard.lock();
        keyboardLocked = document.fullscreenElement !== null;
        log.header();
      }
    } catch (e) {
      fullScreenRefused = String(e);
      console.warn('typeahead: full screen or the keyboard refused:', e);
    }
  });
  document.addEventListener('fullscreenchange', () => {
    if (!document.fullscreenElement) {
      keyboardLocked = false;
      if (navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
    }
    log.header();
    fit();
    // The button that took the page there is outside it now.
    if (ended && !$('ended').contains(document.activeElement)) $('restart').focus();
  });
  if (matchMedia('(pointer: coarse)').matches && !matchMedia('(pointer: fine)').matches)
    $('no-keyboard').hidden = false;

  window.addEventListener('resize', fit);
  new ResizeObserver(fit).observe(document.documentElement);  // a scroll bar came or went
  watchPixelRatio();
  fit();

  // For tests and the benchmark: what the screen shows, and whether the page
  // and the program have caught up with every key sent.
  window.typeahead = {
    cells: () => screen.contents(),
    settled: () => Atomics.load(control, WAITING) === 1 &&
                   Atomics.load(control, READ) === Atomics.load(control, WRITTEN) &&
                   Atomics.load(control, FRAMES) === framesDrawn &&
                   Atomics.load(control, BEEPS) === refusedHeard &&
                   (Atomics.load(control, ENDED) === 1) === (ended !== null),
    ended: () => ended,
    // The keyboard buffer's bytes from 40:1A as the program last waited.
    buffer: () => Array.from(bufferBytes),
    eventsSent: () => Atomics.load(control, WRITTEN),
    sentSince: (number) => queue.sentSince(number),
    sentWhileBusy: () => queue.whileBusy.slice(),
    framesDrawn: () => framesDrawn,
    scale: () => screen.scale,
    keyboardLocked: () => keyboardLocked,
    // The keys refused, and the beeps begun and played out for them.
    beeps: () => ({ refused: refusedHeard, ...speaker.state() }),
    latencies: () => latencies.slice(),
    frameLatencies: () => frameLatencies.slice(),
    busyTimes: () => busyTimes.slice(),
    firstFrameAt: () => firstFrameAt,
    // Where the page and the worker are, for a test's message.
    state: () => JSON.stringify({
      waiting: Atomics.load(control, WAITING), read: Atomics.load(control, READ),
      written: Atomics.load(control, WRITTEN), frames: Atomics.load(control, FRAMES),
      framesDrawn, ended: Atomics.load(control, ENDED), endShown: ended !== null,
      problem: $('problem').hidden ? null : $('problem').textContent,
      fullScreen: !!document.fullscreenElement, keyboardLocked, fullScreenRefused,
    }),
    restart,
    // The log as the Save button writes it.
    log: () => log.jsonLines(),
  };
}
