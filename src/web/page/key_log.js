// The way in, shown: one line per key event the page sent the simulated
// PC, with what the browser said of it (code, key, location, repeat), the
// make and break codes that went into the PC's keyboard and what its BIOS
// did with them, as the program's worker reports each. The first line names
// the browser and whether its full screen holds the keyboard. Save writes
// the lines as JSON, one object a line (the terminal program's --log
// fields, `bytes` holding the code); Copy puts the same on the clipboard.
import { keyCodes } from './key_codes.js';
import { KEY_DOWN, KEY_UP, CTRL_BREAK } from './key_events.js';

const KEPT = 5000;  // lines kept, the oldest dropped
const SHOWN = 500;  // of them on the page

// A key event's word (src/web/key_event.h) apart.
const kindOf = (word) => (word >> 12) & 0x0f;
const makeOf = (word) => word & 0xff;
const greyOf = (word) => (word & 0x100) !== 0;

const hex = (b) => b.toString(16).toUpperCase().padStart(2, '0');

// The codes as the keyboard sent them, each one code: a grey key's after E0.
function codesOf(bytes) {
  const codes = [];
  for (let i = 0; i < bytes.length; i++) {
    if (bytes[i] === 0xe0 && i + 1 < bytes.length) codes.push(`E0 ${hex(bytes[++i])}`);
    else codes.push(hex(bytes[i]));
  }
  return codes;
}

function codeFor(make, grey) {
  for (const [code, [m, g]] of Object.entries(keyCodes)) if (m === make && g === grey) return code;
  return null;
}

export function browserName() {
  const brands = navigator.userAgentData && navigator.userAgentData.brands;
  const brand = brands && brands.find((b) => !/not.a.brand/i.test(b.brand));
  if (brand) return `${brand.brand} ${brand.version}`;
  const m = navigator.userAgent.match(/(Firefox|Chrome|Safari)\/(\d+)/);
  return m ? `${m[1]} ${m[2]}` : navigator.userAgent;
}

export class KeyLog {
  // elements: the log's box, its header, its list; keyboardLocked() says
  // whether full screen holds the keyboard now.
  constructor(elements, keyboardLocked) {
    this.el = elements;
    this.keyboardLocked = keyboardLocked;
    this.entries = [];
    this.byNumber = new Map();
    this.start = performance.now();
    this.previous = this.start;
    // The browser's event being handled, for the events it sends.
    this.current = null;
    window.addEventListener('keydown', (e) => { this.current = e; }, true);
    window.addEventListener('keyup', (e) => { this.current = e; }, true);
    this.header();
  }

  // After the page's own handlers: the event is over.
  eventOver() {
    this.current = null;
  }

  header() {
    const lock = navigator.keyboard && navigator.keyboard.lock;
    const state = this.keyboardLocked() ? 'holds the keyboard now'
      : lock ? 'holds the keyboard (Keyboard Lock)' : 'leaves the browser its shortcuts (no Keyboard Lock)';
    this.el.header.textContent = `${browserName()} \u00b7 full screen ${state}`;
  }

  // An event sent to the PC, with its number.
  sent(number, word) {
    const kind = kindOf(word);
    if (kind !== KEY_DOWN && kind !== KEY_UP && kind !== CTRL_BREAK) return;
    const e = this.current;
    const at = e ? e.timeStamp : performance.now();
    const entry = {
      number, t_ms: Math.round(at - this.start), dt_ms: Math.round(at - this.previous),
      bytes: null, key: null, location: null, repeat: false,
      event: kind === KEY_UP ? 'release' : 'press', codes: [], outcome: null, stored: null,
      slot: null, li: null,
    };
    this.previous = at;
    const entryCode = e && keyCodes[e.code];
    const own = e && (kind === CTRL_BREAK ? e.code === 'Pause' : entryCode &&
      entryCode[0] === makeOf(word) && entryCode[1] === greyOf(word) &&
      (kind === KEY_UP) === (e.type === 'keyup'));
    if (own) {
      Object.assign(entry, { bytes: e.code, key: e.key, location: e.location, repeat: e.repeat });
      if (e.repeat) entry.event = 'repeat';
    } else {
      // A key let go where the page did not see it (a shortcut the browser
      // kept, the page losing the keyboard), or held again at a new start.
      entry.bytes = codeFor(makeOf(word), greyOf(word));
      entry.key = kind === KEY_UP ? '(let go unseen)' : '(held at the start)';
    }
    this.entries.push(entry);
    this.byNumber.set(number, entry);
    if (this.entries.length > KEPT) this.byNumber.delete(this.entries.shift().number);
  }

  // What the worker says the event did.
  outcome({ number, text, codes, stored, slot }) {
    const entry = this.byNumber.get(number);
    if (!entry) return;
    entry.codes = codesOf(codes);
    entry.outcome = text;
    if (stored >= 0) {
      entry.stored = `${hex(stored >> 8)} ${hex(stored & 0xff)}`;
      entry.slot = slot;
    }
    this.show(entry);
  }

  show(entry) {
    const li = document.createElement('li');
    const what = [entry.bytes, entry.key === null ? '' : JSON.stringify(entry.key),
                  entry.location === null ? '' : `loc ${entry.location}`,
                  entry.event === 'press' ? '' : entry.event].filter((s) => s !== '').join(' ');
    li.textContent = `${String(entry.dt_ms).padStart(5)}  ${what}  ${entry.codes.join(' ') || '-'}` +
      `  ${entry.outcome}`;
    entry.li = li;
    const list = this.el.list;
    const atEnd = list.scrollTop + list.clientHeight >= list.scrollHeight - 2;
    list.append(li);
    while (list.childElementCount > SHOWN) list.firstElementChild.remove();
    if (atEnd) list.scrollTop = list.scrollHeight;
  }

  // The lines as JSON, one object a line, the first naming the browser.
  jsonLines() {
    const first = { browser: browserName(), full_screen_keyboard_lock:
      !!(navigator.keyboard && navigator.keyboard.lock) };
    const lines = [first];
    for (const { number, li, ...fields } of this.entries) if (fields.outcome !== null) lines.push(fields);
    return lines.map((line) => `${JSON.stringify(line)}\n`).join('');
  }
}
