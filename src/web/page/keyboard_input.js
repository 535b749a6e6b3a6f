// The visitor's physical keys into the simulated PC's keyboard: key-down as
// the make code (a held key's repeats as more of them), key-up as the break
// code, each named by KeyboardEvent.code, with the character the browser's
// layout typed with it (KeyboardEvent.key), which the PC stores as KEYB for
// that layout would. The browser's own use of those keys (F1 help, F3 and
// Ctrl-F find, F5 reload, Tab focus, ...) is suppressed.
//
// A browser puts a dead key's accent on the next key only for an editable
// field, through its input method: the page keeps one focused out of sight
// (#keys), and a key the input method takes (its key "Process") goes down
// with the character the composition makes of it.
import { keyCodes, numLockKeys } from './key_codes.js';
import {
  encode, encodeTyped, KEY_DOWN, KEY_UP, CTRL_BREAK, LOCK, NUM_LOCK_ON, CAPS_LOCK_ON,
  SCROLL_LOCK_ON,
} from './key_events.js';

// The locks, by the name getModifierState knows them by (their key's code
// too), with what a key's own `key` says of the lock where the browser does
// not report it (null: nothing).
const LOCKS = [
  { name: 'NumLock', bit: NUM_LOCK_ON, fromKey: numLockFromKey },
  { name: 'CapsLock', bit: CAPS_LOCK_ON, fromKey: capsLockFromKey },
  { name: 'ScrollLock', bit: SCROLL_LOCK_ON, fromKey: () => null },
];

export class KeyboardInput {
  // handlers: keyDown(number, timeStamp) for every make code sent;
  // whileEnded() -> true when the program has ended (a key then starts it
  // again: restart()); noKeyboard() when a key comes without a position.
  constructor(queue, handlers) {
    this.queue = queue;
    this.handlers = handlers;
    this.down = new Map();  // code -> [make, grey] of the keys held now
    // Per lock: what the PC was last told (null: nothing yet), and whether
    // the browser has ever reported it on (some never report a lock at all).
    this.locks = LOCKS.map((lock) => ({ ...lock, state: null, reported: false }));
    // The key the input method took, waiting for its character; whether the
    // composition has shown anything yet (a dead key's accent first).
    this.composing = null;
    this.composedBefore = false;
    this.field = document.getElementById('keys');
    this.field.addEventListener('compositionstart', () => { this.composedBefore = false; });
    this.field.addEventListener('compositionupdate', (e) => this.composed(e.data));
    this.field.addEventListener('compositionend', () => { this.field.value = ''; });
    this.field.addEventListener('input', (e) => { if (!e.isComposing) this.field.value = ''; });
    // A click anywhere but on a button, or the window coming back, gives the
    // keys to the field again, while the program runs (once it has ended,
    // the end panel's buttons have the focus).
    document.addEventListener('click', (e) => {
      if (!e.target.closest('button') && !this.handlers.whileEnded()) this.takeFocus();
    });
    window.addEventListener('focus', () => {
      if (document.activeElement === document.body && !this.handlers.whileEnded())
        this.takeFocus();
    });
    this.takeFocus();
    window.addEventListener('keydown', (e) => this.keyDown(e), true);
    window.addEventListener('keyup', (e) => this.keyUp(e), true);
    // Shift-F10 is the PC's, yet Firefox opens its context menu once the page
    // has had it; the menu key, which the page leaves alone, still opens it.
    this.tookShiftF10 = false;
    window.addEventListener('contextmenu', (e) => {
      if (this.tookShiftF10 && e.button !== 2) e.preventDefault();
    }, true);
    // Keys held while the page loses the keyboard would stay down for ever.
    window.addEventListener('blur', () => this.releaseAll());
    document.addEventListener('visibilitychange', () => {
      if (document.hidden) this.releaseAll();
    });
  }

  takeFocus() {
    this.field.focus({ preventScroll: true });
  }

  keyDown(e) {
    if (e.code === '' || (e.keyCode === 229 && e.key !== 'Process')) {
      this.handlers.noKeyboard();
      return;
    }
    // Ctrl-Pause is the enhanced keyboard's Break; Pause alone halts a PC
    // until the next key, which the simulated one does not.
    if (e.code === 'Pause') {
      e.preventDefault();
      if (this.handlers.whileEnded()) return;
      if (e.ctrlKey) this.queue.send(encode(CTRL_BREAK));
      return;
    }
    const entry = keyCodes[e.code];
    this.tookShiftF10 = false;
    if (!entry || this.forTheButtons(e)) return;
    e.preventDefault();
    e.stopPropagation();
    this.tookShiftF10 = e.code === 'F10' && e.shiftKey;
    this.releaseLost(e);
    if (this.handlers.whileEnded()) {
      if (!isModifier(e.code) && !e.repeat) this.handlers.restart();
      else this.down.set(e.code, entry);
      return;
    }
    this.syncLocks(e);
    this.down.set(e.code, entry);
    if (e.key === 'Process') {
      this.composing = { code: e.code, entry, timeStamp: e.timeStamp };
      return;
    }
    this.send(entry, typedCharacters(e), e.timeStamp);
    // The PC toggles the lock on its make code, and so does the browser.
    for (const lock of this.locks)
      if (e.code === lock.name && lock.state !== null && !e.repeat) lock.state = !lock.state;
  }

  // The key's characters (code points; 0 a dead key) before its make code.
  send(entry, typed, timeStamp) {
    for (const codePoint of typed) this.queue.send(encodeTyped(codePoint));
    const number = this.queue.send(encode(KEY_DOWN, entry[0], entry[1]));
    if (number >= 0) this.handlers.keyDown(number, timeStamp);
  }

  // What the composition shows after the key the input method took: first
  // a dead key's accent, then the character the next key makes with it (or
  // the accent and that key's own, where the two do not compose).
  composed(text) {
    const key = this.composing;
    const first = !this.composedBefore;
    this.composedBefore = true;
    if (!key) return;
    this.composing = null;
    const characters = [...text].map((c) => c.codePointAt(0));
    if (first && characters.length === 1) this.send(key.entry, [0], key.timeStamp);
    else if (characters.length <= 2 && characters.every((c) => c < 0x8000))
      this.send(key.entry, characters, key.timeStamp);
    else this.send(key.entry, [], key.timeStamp);
  }

  keyUp(e) {
    const entry = keyCodes[e.code];
    if (!entry || this.forTheButtons(e)) return;
    e.preventDefault();
    e.stopPropagation();
    this.releaseLost(e);
    // A key the input method took and made nothing of.
    if (this.composing && this.composing.code === e.code) this.composed('');
    if (!this.down.delete(e.code) || this.handlers.whileEnded()) return;
    this.queue.send(encode(KEY_UP, entry[0], entry[1]));
  }

  // Once the program has ended, Tab, Enter and Space work the page's buttons.
  forTheButtons(e) {
    return this.handlers.whileEnded() && ['Tab', 'Enter', 'NumpadEnter', 'Space'].includes(e.code) &&
           document.activeElement instanceof HTMLButtonElement;
  }

  // A modifier the event says is up went up where the page could not see it
  // (the browser kept a shortcut such as Ctrl-Tab, and with it the key-up).
  releaseLost(e) {
    for (const [code, [make, grey]] of this.down) {
      if (code === e.code || !isModifier(code) || modifierHeld(e, code)) continue;
      this.down.delete(code);
      if (!this.handlers.whileEnded()) this.queue.send(encode(KEY_UP, make, grey));
    }
  }

  releaseAll() {
    const ended = this.handlers.whileEnded();
    for (const [, [make, grey]] of this.down) if (!ended) this.queue.send(encode(KEY_UP, make, grey));
    this.down.clear();
  }

  // After a restart the new PC knows no key is down: the modifiers still
  // held go down again.
  pressHeldAgain() {
    for (const [code, [make, grey]] of this.down)
      if (isModifier(code)) this.queue.send(encode(KEY_DOWN, make, grey));
    for (const lock of this.locks) lock.state = null;
  }

  // The browser's lock state into the PC before the key it came with: what
  // getModifierState says, once it has ever said "on" (before that it may
  // be a browser that never reports the lock); else what the key itself
  // tells. A lock's own key is left to toggle the PC's lock, as on a PC:
  // browsers differ on whether its event gives the state before or after.
  syncLocks(e) {
    for (const lock of this.locks) {
      if (e.code === lock.name) continue;
      let on;
      if (e.getModifierState(lock.name)) {
        lock.reported = true;
        on = true;
      } else {
        on = lock.reported ? false : lock.fromKey(e);
      }
      if (on === null || on === lock.state) continue;
      lock.state = on;
      this.queue.send(encode(LOCK, lock.bit, on));
    }
  }
}

// A pad key gives its digit with Num Lock on and its cursor key's name with
// it off; with Shift held it says nothing (X gives the cursor key's name
// whatever the lock, Windows turns the lock round).
function numLockFromKey(e) {
  if (!numLockKeys.has(e.code) || e.shiftKey || e.key === 'Unidentified') return null;
  return /^[0-9.,]$/.test(e.key);
}

// A letter comes as a capital with Caps Lock on and no Shift, or with Shift
// and no Caps Lock.
function capsLockFromKey(e) {
  const letter = e.key.length === 1 && e.key.toLowerCase() !== e.key.toUpperCase();
  if (!letter || e.ctrlKey || e.altKey || e.metaKey) return null;
  return (e.key !== e.key.toLowerCase()) !== e.shiftKey;
}

// What the key typed for the PC, as code points: its one character, or 0
// for a dead key (the browser composes nothing for a page that takes the
// keys itself), or none where it typed none, or where Alt other than AltGr
// makes the key the BIOS's. Every character the PC could store is below
// U+8000.
function typedCharacters(e) {
  if (e.key === 'Dead') return [0];
  const characters = [...e.key];
  if (characters.length !== 1 || (e.altKey && !e.getModifierState('AltGraph'))) return [];
  const codePoint = characters[0].codePointAt(0);
  return codePoint < 0x8000 ? [codePoint] : [];
}

function isModifier(code) {
  return /^(Shift|Control|Alt)(Left|Right)$/.test(code);
}

function modifierHeld(e, code) {
  if (code.startsWith('Shift')) return e.shiftKey;
  if (code.startsWith('Control')) return e.ctrlKey;
  // The right Alt is AltGr on many layouts, which is not Alt to the browser.
  return e.altKey || (code === 'AltRight' && e.getModifierState('AltGraph'));
}
