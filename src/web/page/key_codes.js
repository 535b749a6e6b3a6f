// The physical keys a browser names (KeyboardEvent.code) and the make codes
// of scan code set 1 a PC keyboard sends for them (src/platform/make_codes.h),
// with whether the key is one of the enhanced keyboard's grey keys, sent
// after 0xE0. The numeric pad's keys have the make codes of what they do
// with Num Lock off. Keys a PC/AT keyboard does not have (the Windows and
// menu keys, F13 and up, the Japanese and Korean keys) are left out: the
// page leaves them to the browser.
const plain = (make) => [make, false];
const grey = (make) => [make, true];

export const keyCodes = {
  Escape: plain(1),
  Digit1: plain(2), Digit2: plain(3), Digit3: plain(4), Digit4: plain(5), Digit5: plain(6),
  Digit6: plain(7), Digit7: plain(8), Digit8: plain(9), Digit9: plain(10), Digit0: plain(11),
  Minus: plain(12), Equal: plain(13), Backspace: plain(14), Tab: plain(15),
  KeyQ: plain(16), KeyW: plain(17), KeyE: plain(18), KeyR: plain(19), KeyT: plain(20),
  KeyY: plain(21), KeyU: plain(22), KeyI: plain(23), KeyO: plain(24), KeyP: plain(25),
  BracketLeft: plain(26), BracketRight: plain(27), Enter: plain(28), ControlLeft: plain(29),
  KeyA: plain(30), KeyS: plain(31), KeyD: plain(32), KeyF: plain(33), KeyG: plain(34),
  KeyH: plain(35), KeyJ: plain(36), KeyK: plain(37), KeyL: plain(38),
  Semicolon: plain(39), Quote: plain(40), Backquote: plain(41), ShiftLeft: plain(42), Backslash: plain(43),
  KeyZ: plain(44), KeyX: plain(45), KeyC: plain(46), KeyV: plain(47), KeyB: plain(48),
  KeyN: plain(49), KeyM: plain(50), Comma: plain(51), Period: plain(52), Slash: plain(53),
  ShiftRight: plain(54), NumpadMultiply: plain(55), AltLeft: plain(56), Space: plain(57),
  CapsLock: plain(58),
  F1: plain(59), F2: plain(60), F3: plain(61), F4: plain(62), F5: plain(63),
  F6: plain(64), F7: plain(65), F8: plain(66), F9: plain(67), F10: plain(68),
  NumLock: plain(69), ScrollLock: plain(70),
  Numpad7: plain(71), Numpad8: plain(72), Numpad9: plain(73), NumpadSubtract: plain(74),
  Numpad4: plain(75), Numpad5: plain(76), Numpad6: plain(77), NumpadAdd: plain(78),
  Numpad1: plain(79), Numpad2: plain(80), Numpad3: plain(81), Numpad0: plain(82), NumpadDecimal: plain(83),
  IntlBackslash: plain(86), F11: plain(87), F12: plain(88),
  // The grey keys: the pad's codes after 0xE0, and the right-hand Ctrl and Alt.
  NumpadEnter: grey(28), ControlRight: grey(29), NumpadDivide: grey(53), AltRight: grey(56),
  Home: grey(71), ArrowUp: grey(72), PageUp: grey(73), ArrowLeft: grey(75),
  ArrowRight: grey(77), End: grey(79), ArrowDown: grey(80), PageDown: grey(81),
  Insert: grey(82), Delete: grey(83),
};

// The pad's keys, whose `key` tells whether Num Lock is on: a digit or the
// decimal point with it on, a cursor or editing key's name with it off.
export const numLockKeys = new Set([
  'Numpad0', 'Numpad1', 'Numpad2', 'Numpad3', 'Numpad4', 'Numpad5', 'Numpad6', 'Numpad7',
  'Numpad8', 'Numpad9', 'NumpadDecimal',
]);
