// The visitor's physical keys into the simulated PC's keyboard: key-down as
// the make code (a held key's repeats as more of them), key-up as the break
// code, each named by KeyboardEvent.code, never by the character the
// browser's layout makes of it. The browser's own use of those keys (F1
// help, F3 and Ctrl-F find, F5 reload, Tab focus, ...) is suppressed.
import { keyCodes, numLockKeys } from './key_codes.js';
import {
  encode, KEY_DOWN, KEY_UP, CTRL_BREAK, LOCK, NUM_LOCK_ON, CAPS_LOCK_ON, SCROLL_LOCK_ON,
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

  keyDown(e) {
    if (e.code === '' || e.keyCode === 229) {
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
    const [make, grey] = entry;
    this.down.set(e.code, entry);
    const number = this.queue.send(encode(KEY_DOWN, make, grey));
    if (number >= 0) this.handlers.keyDown(number, e.timeStamp);
    // The PC toggles the lock on its make code, and so does the browser.
    for (const lock of this.locks)
      if (e.code === lock.name && lock.state !== null && !e.repeat) lock.state = !lock.state;
  }

  keyUp(e) {
    const entry = keyCodes[e.code];
    if (!entry || this.forTheButtons(e)) return;
    e.preventDefault();
    e.stopPropagation();
    this.releaseLost(e);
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

function isModifier(code) {
  return /^(Shift|Control|Alt)(Left|Right)$/.test(code);
}

function modifierHeld(e, code) {
  if (code.startsWith('Shift')) return e.shiftKey;
  if (code.startsWith('Control')) return e.ctrlKey;
  // The right Alt is AltGr on many layouts, which is not Alt to the browser.
  return e.altKey || (code === 'AltRight' && e.getModifierState('AltGraph'));
}
