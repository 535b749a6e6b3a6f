#!/usr/bin/python3
"""The typeahead page in headless Chromium, with trusted key events.

Each screen case types into the page and, at the points where it waits for
the page to settle, keeps what the page shows (the cells its canvas drew,
the border, the cursor, the end and the keys left queued); web_replay then
plays the very events the page sent on the simulated PC through the page's
own program and compares every point, and the golden screens named. The
other cases check what only the browser can show: the isolation, the layout,
the canvas's pixels, the keys DOSBox's BIOS was surveyed with, the
browser's shortcuts kept from the page, the end panel, and the CPU an idle
page costs.

usage: browser_test.py --page DIR --replay web_replay --golden DIR
                       [--reference dosbox_reference.txt] [--only NAME...] [--skip NAME...]
                       [--no-isolation] [--keep]
--no-isolation serves the page without its two headers, as a plain static
host does (the page's service worker makes it cross-origin isolated).
Ends with "N passed, N failed".
"""
import argparse
import base64
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
import layout  # noqa: E402
from pixels import decode_png, screen_problems  # noqa: E402
import survey_presses  # noqa: E402

# The lock event's kind and Scroll Lock's bit of 40:17 (key_events.js).
LOCK, SCROLL_LOCK_ON, CAPS_LOCK_ON = 4, 0x10, 0x40

# The bytes of the buffer accessor: head and tail words, then the slots.
HEAD, TAIL, SLOTS = 0, 2, 4


def queued(buffer):
    """The stored keys from head to tail as "character/scan" words."""
    words, offset = [], buffer[HEAD]
    while offset != buffer[TAIL] and len(words) < 16:
        at = SLOTS + offset - 30
        words.append(f'{buffer[at]}/{buffer[at + 1]}')
        offset = 30 if offset >= 60 else offset + 2
    return ' '.join(words)


# Screen cases ---------------------------------------------------------------
# Steps: ('press', chord), ('numlock-press', chord) with Num Lock on,
# ('command', chord) a press the report says came while the program worked
# or not, ('burst', letters, chord, microseconds) the page's own key events
# for the letters and then the chord that long after, ('type', text), ('down', code), ('up', code), ('lost-up', code) a
# modifier's key-up the page never sees, ('repeat', code, n) a held key's
# repeats, ('settle', golden or None), ('click', element id),
# ('expect', check) a function of the page at that point.

def settle(golden=None):
    return ('settle', golden)


def expect_queued(words):
    def check(b):
        got = queued(b.js('return typeahead.buffer()'))
        assert got == words, f'buffer holds {got!r}, not {words!r}'
    return ('expect', check)


def expect_end_panel(keys):
    def check(b):
        assert b.js("return !document.getElementById('ended').hidden"), 'no end panel'
        listed = b.js("const q = document.getElementById('queued');"
                      "return q.hidden ? null : document.getElementById('queued-keys').textContent")
        assert listed == keys, f'the end panel lists {listed!r}, not {keys!r}'
    return ('expect', check)


def expect_clipboard(text):
    def check(b):
        b.wait_until("return document.getElementById('copied').textContent !== ''", 5)
        got = b.driver.execute_async_script(
            'navigator.clipboard.readText().then(arguments[0], (e) => arguments[0]("! " + e))')
        assert got == text, f'the clipboard holds {got!r}, not {text!r}'
    return ('expect', check)


def expect_log_copied(b):
    """Copy put the log's JSON lines on the clipboard, the key's among them."""
    b.wait_until("return document.getElementById('log-status').textContent !== ''", 5)
    got = b.driver.execute_async_script(
        'navigator.clipboard.readText().then(arguments[0], (e) => arguments[0]("! " + e))')
    logged = b.js('return typeahead.log()')
    assert got == logged, f'the clipboard holds {got!r}, not the log {logged!r}'
    lines = [json.loads(line) for line in logged.splitlines()]
    keys = [(e['bytes'], e['event'], e['outcome']) for e in lines[1:]]
    assert ('KeyA', 'press', 'stored 61 1E at 1054') in keys, f'the log holds {keys}'


def expect_lock_sent(bit, on):
    """The page told the PC the lock's state (key_events.js: LOCK, the bit,
    on) since the page started."""
    word = (LOCK << 12) | (0x100 if on else 0) | bit

    def check(b):
        assert word in b.js('return typeahead.sentSince(0)'), f'no lock event {word:#x} sent'
    return ('expect', check)


def expect_lock_states(bit, states):
    """The page told the PC these states of the lock, in this order."""
    def check(b):
        sent = [w & 0x100 != 0 for w in b.js('return typeahead.sentSince(0)')
                if w >> 12 == LOCK and w & 0xFF == bit]
        assert sent == states, f'lock {bit:#x} sent as {sent}, not {states}'
    return ('expect', check)


def expect_no_end_panel():
    def check(b):
        assert b.js("return document.getElementById('ended').hidden"), 'the end panel shows'
    return ('expect', check)


SCREEN_CASES = {
    'start': (1, [settle('empty_start')]),
    'typing': (1, [('press', 'Shift+KeyA'), settle('one_key'),
                   ('press', 'Enter'), ('press', 'Numpad8'), settle('three_keys')]),
    'full buffer': (1, [('press', k) for k in [
        'KeyA', 'Shift+Digit1', 'Digit5', 'Space', 'Tab', 'Enter', 'Escape', 'Backspace',
        'Ctrl+Enter', 'F5', 'Shift+F6', 'Alt+KeyQ', 'Numpad7', 'F11', 'Ctrl+Numpad6', 'KeyZ']]
        + [settle('full_ring_start')]),
    # Earlier reads of a real PC leave the ring anywhere: the page can start there.
    'tail wraps': (14, [('press', 'Shift+BracketLeft'), ('press', 'Numpad8'),
                        ('press', 'Ctrl+KeyA'), settle('tail_wrapped')]),
    'characters by Alt and the pad, wrapped': (15, [
        *[step for number in ['130', '201', '227', '255'] for step in
          [('down', 'AltLeft'), *[('press', f'Numpad{d}') for d in number], ('up', 'AltLeft')]],
        settle('wrapped')]),
    'full and wrapped': (6, [('type', 'The quick brown'), settle('full_wrapped')]),
    'F1 and wrapping': (1, [('type', 'abcdefghijklm'), settle(), ('press', 'F1'), settle(),
                            ('press', 'Shift+BracketLeft'), ('press', 'ArrowUp'),
                            ('press', 'Ctrl+KeyA'), settle()]),
    'help and back': (1, [('type', 'abc'), settle(), ('press', 'F4'), settle('help'),
                          ('press', 'Space'), settle(), ('type', 'x'), settle()]),
    # A press of F4 while its help screen is up is remembered, and shows the
    # help again once a key has left it, as on the simulated PC.
    'F4 held during help': (1, [('press', 'F4'), settle('help'), ('down', 'F4'),
                                ('repeat', 'F4', 3), ('up', 'F4'), settle('help'),
                                ('press', 'Space'), settle('help'), ('press', 'Space'),
                                settle()]),
    'Shift alone stores nothing': (1, [
        *[step for code in ['ShiftLeft', 'ShiftRight', 'ControlLeft', 'ControlRight',
                            'AltLeft', 'AltRight'] for step in [('down', code), ('up', code)]],
        settle('empty_start'), expect_queued('')]),
    'Alt + pad 6 5 stores A on the release of Alt': (1, [
        ('down', 'AltLeft'), ('press', 'Numpad6'), ('press', 'Numpad5'), settle('empty_start'),
        expect_queued(''), ('up', 'AltLeft'), settle(), expect_queued('65/0')]),
    # A browser that keeps a shortcut (Ctrl-Tab) may keep the key-up of its
    # modifier too: the next key's own state lets the modifier go.
    'a modifier let go unseen': (1, [('down', 'ControlLeft'), ('lost-up', 'ControlLeft'),
                                     ('press', 'KeyQ'), settle(), expect_queued('113/16')]),
    'a held key repeats': (1, [('down', 'KeyK'), ('repeat', 'KeyK', 4), ('up', 'KeyK'),
                               settle(), expect_queued(' '.join(['107/37'] * 5))]),
    # Without the browser's lock state (DevTools events carry none) the pad
    # key's own `key` tells Num Lock, but not with Shift held: X reports the
    # cursor key's name then whatever the lock, and the PC keeps its lock.
    'Num Lock from the pad key': (1, [
        ('numlock-press', 'Numpad8'), ('numlock-press', 'NumpadDecimal'),
        ('numlock-press', 'Shift+Numpad4'), ('press', 'Numpad8'), ('press', 'Shift+Numpad4'),
        settle(), expect_queued('56/72 46/83 0/75 0/72 52/75')]),
    'Num Lock from getModifierState': (1, [
        ('expect', lambda b: synthetic_press(b, 'KeyA', 'a', modifierNumLock=True)),
        ('expect', lambda b: synthetic_press(b, 'Numpad8', 'Unidentified', modifierNumLock=True)),
        ('expect', lambda b: synthetic_press(b, 'Numpad8', 'Unidentified', modifierNumLock=False)),
        ('expect', lambda b: synthetic_press(b, 'Numpad8', '8', modifierNumLock=False)),
        settle(), expect_queued('97/30 56/72 0/72 0/72')]),
    # Caps Lock from a letter's case until the browser reports the lock, then
    # from getModifierState whatever the letter says (the letters stored as
    # the browser typed them); Scroll Lock, which changes no keystroke, from
    # getModifierState alone.
    'Caps Lock from the letter, then from getModifierState; Scroll Lock': (1, [
        ('expect', lambda b: synthetic_press(b, 'KeyB', 'B')),
        ('expect', lambda b: synthetic_press(b, 'KeyB', 'b')),
        ('expect', lambda b: synthetic_press(b, 'KeyA', 'a', modifierCapsLock=True)),
        ('expect', lambda b: synthetic_press(b, 'KeyA', 'A', modifierCapsLock=False)),
        settle(), expect_queued('66/48 98/48 97/30 65/30'),
        expect_lock_states(CAPS_LOCK_ON, [True, False, True, False]),
        ('expect', lambda b: synthetic_press(b, 'KeyC', 'c', modifierScrollLock=True)),
        settle(), expect_lock_sent(SCROLL_LOCK_ON, True)]),
    # A lock key held toggles the lock once, on the PC and in what the page
    # remembers of it: when the browser then says the lock is on (turned on
    # again where the page could not see it), the page tells the PC so.
    'a held Num Lock toggles once': (1, [
        ('expect', lambda b: synthetic_press(b, 'Numpad8', '8', modifierNumLock=True)),
        ('expect', lambda b: synthetic_hold(b, 'NumLock', 'NumLock', 3)),
        ('expect', lambda b: synthetic_press(b, 'Numpad8', '8', modifierNumLock=True)),
        settle(), expect_queued('56/72 56/72')]),
    'the grey keys': (1, [('press', k) for k in ['ArrowUp', 'Home', 'Insert', 'NumpadEnter',
                                                 'NumpadDivide', 'Ctrl+ArrowLeft']]
                      + [settle(), expect_queued('224/72 224/71 224/82 13/224 47/224 224/115')]),
    # The golden screen's keys: each grey key, code above 132 and key stored
    # after 0xF0 named as the key it is, the character 224 typed on the pad.
    "the enhanced keyboard's keys": (1, [
        *[('press', k) for k in ['ArrowUp', 'Numpad8', 'Home', 'Delete', 'Ctrl+ArrowUp', 'F11',
                                 'Shift+F11', 'Ctrl+NumpadDivide', 'Alt+ArrowUp', 'Alt+NumpadEnter',
                                 'Alt+Escape', 'Alt+BracketLeft', 'Numpad5']],
        ('down', 'AltLeft'), *[('press', f'Numpad{d}') for d in '224'], ('up', 'AltLeft'),
        settle('enhanced_keys'),
        expect_queued('224/72 0/72 224/71 224/83 224/141 0/133 0/135 0/149 0/152 0/166 240/1 '
                      '240/26 240/76 224/0')]),
    'Ctrl-Pause is Ctrl-Break': (1, [('type', 'ab'), ('press', 'Ctrl+Pause'), settle(),
                                     expect_queued('0/0')]),
    # The browser's keys reach the PC, not the browser (F5 would reload).
    'browser shortcuts go to the PC': (1, [
        ('expect', lambda b: b.js('window.stayed = true')),
        *[('press', k) for k in ['F5', 'Ctrl+KeyR', 'Ctrl+KeyF', 'Ctrl+KeyP', 'Ctrl+KeyS',
                                 'Tab', 'Backspace', 'F12']],
        settle(), ('expect', lambda b: b.js('return window.stayed') or fail('the page reloaded')),
        expect_queued('0/63 18/19 6/33 16/25 19/31 9/15 8/14 0/134')]),
    'F3': (1, [('type', 'dir'), ('press', 'Enter'), ('press', 'F3'), settle(),
               expect_end_panel(None), ('press', 'KeyQ'), settle('empty_start'),
               expect_no_end_panel()]),
    "F2's list": (1, [('type', 'dir'), ('press', 'Enter'), ('press', 'Ctrl+KeyC'),
                      ('press', 'F2'), settle(), expect_end_panel('dir<Enter><Ctrl-C>'),
                      ('click', 'copy'), expect_clipboard('dir<Enter><Ctrl-C>'),
                      ('click', 'restart'), settle('empty_start'), expect_no_end_panel()]),
    'the log copied': (1, [('press', 'KeyA'), settle(), ('click', 'log-copy'),
                           ('expect', expect_log_copied)]),
    # Once it has ended, Tab and Enter work the buttons; another key starts again.
    'the end panel by keys': (1, [
        ('press', 'KeyA'), ('press', 'F2'), settle(), expect_end_panel('a'),
        ('press', 'Shift+Tab'), ('press', 'Enter'), expect_clipboard('a'),
        ('press', 'Tab'), ('press', 'Enter'), settle('empty_start'), expect_no_end_panel(),
        ('press', 'F3'), settle(), ('press', 'Enter'), settle('empty_start')]),
    # Commands while a burst of keys is being drawn: the keys go in without a
    # wait for the page, the command right behind them.
    'F1 and F4 during a burst': (1, [
        ('type', 'qwertyuiop'), ('command', 'F1'), settle(), ('type', 'asdfghjkl'),
        ('command', 'F4'), settle('help'), ('press', 'KeyZ'), settle(), ('type', 'x'), settle()]),
    # The same from the page's own events, the burst sent in one go and the
    # command a few microseconds behind it, so that it comes while the
    # program draws: the DevTools protocol's round trips are slower than a
    # refresh.
    'F1 and F4 while the program draws': (1, [
        step for delay in range(0, 650, 50) for step in [
            ('burst', 'qwertyu', 'F1', delay), settle(),
            ('burst', 'asdfg', 'F4', delay), settle('help'), ('press', 'Space'), settle()]]),
}


def fail(message):
    raise AssertionError(message)


def synthetic_press(b, code, key, **modifiers):
    """A key whose event carries the browser's lock state, which trusted
    DevTools events cannot: getModifierState reads it (modifierNumLock,
    modifierCapsLock)."""
    b.js("""for (const type of ['keydown', 'keyup'])
              window.dispatchEvent(new KeyboardEvent(type, {code: arguments[0], key: arguments[1],
                                                            ...arguments[2]}));""",
         code, key, modifiers)


def synthetic_hold(b, code, key, repeats):
    """A key held down for its first press and `repeats` more, then let go."""
    b.js("""for (let i = 0; i <= arguments[2]; ++i)
              window.dispatchEvent(new KeyboardEvent('keydown', {code: arguments[0],
                                                                 key: arguments[1], repeat: i > 0}));
            window.dispatchEvent(new KeyboardEvent('keyup', {code: arguments[0], key: arguments[1]}));""",
         code, key, repeats)


def page_point(b):
    cells = b.js('return typeahead.cells()')
    ended = b.js('return typeahead.ended()')
    screen = bytes(v for pair in zip(cells['characters'], cells['attributes']) for v in pair)
    cursor = cells['cursor']
    account = (f"border {cells['border']}\n"
               f"cursor {1 if cursor['shown'] else 0} {cursor['row']} {cursor['column']}\n"
               f"ended {1 if ended else 0}\n"
               f"keys {ended['keys'] if ended else ''}\n"
               f"buffer {bytes(b.js('return typeahead.buffer()')).hex()}\n")
    return screen, account


def run_screen_case(b, name, slot, steps, replay, golden_dir, work):
    b.open(f'?slot={slot}')
    case_dir = os.path.join(work, name.replace(' ', '_').replace("'", ''))
    os.makedirs(case_dir, exist_ok=True)
    lines, sent, points = [f'slot {slot}'], 0, []

    def keep_point(golden):
        nonlocal sent
        words = b.js('return typeahead.sentSince(arguments[0])', sent)
        sent += len(words)
        lines.append(' '.join(['group'] + [str(w) for w in words]))
        screen, account = page_point(b)
        n = len(points)
        with open(os.path.join(case_dir, f'page-{n}.scr'), 'wb') as f:
            f.write(screen)
        with open(os.path.join(case_dir, f'page-{n}.txt'), 'w', encoding='utf-8') as f:
            f.write(account)
        points.append(golden)
        if golden:
            lines.append(f'golden {n} {golden}')

    keep_point(None)  # the screen the page started with
    commands = []
    for step in steps:
        kind = step[0]
        if kind == 'press':
            b.press(step[1])
        elif kind == 'burst':
            _, letters, command, delay = step
            commands.append((command, b.js('return typeahead.eventsSent()') + 2 * len(letters)))
            b.js("""const [letters, command, delay] = arguments;
                    const press = (code, key) => {
                      for (const type of ['keydown', 'keyup'])
                        window.dispatchEvent(new KeyboardEvent(type, {code, key}));
                    };
                    for (const c of letters) press('Key' + c.toUpperCase(), c);
                    const until = performance.now() + delay / 1000;
                    while (performance.now() < until) {}
                    press(command, command);""", letters, command, delay)
        elif kind == 'command':
            commands.append((step[1], b.js('return typeahead.eventsSent()')))
            b.press(step[1])
        elif kind == 'numlock-press':
            b.press(step[1], num_lock=True)
        elif kind == 'type':
            b.type(step[1])
        elif kind == 'down':
            b.down(step[1])
        elif kind == 'up':
            b.up(step[1])
        elif kind == 'lost-up':
            b.held &= ~browser.MODIFIER_BITS[step[1]]
        elif kind == 'repeat':
            for _ in range(step[2]):
                b.down(step[1], repeat=True)
        elif kind == 'click':
            b.driver.find_element('id', step[1]).click()
        elif kind == 'settle':
            b.settle()
            keep_point(step[1])
        elif kind == 'expect':
            step[1](b)
        else:
            raise ValueError(kind)
    with open(os.path.join(case_dir, 'case.txt'), 'w') as f:
        f.write('\n'.join(lines) + '\n')
    result = subprocess.run([replay, case_dir, golden_dir], capture_output=True, text=True)
    if result.returncode != 0:
        raise AssertionError(f'the page and the simulated PC differ ({case_dir}):\n'
                             + result.stdout + result.stderr)
    note = result.stdout.strip().splitlines()[-1]
    # Whether a command really cut into work depends on timing: told, not checked.
    busy = set(b.js('return typeahead.sentWhileBusy()')) if commands else set()
    for chord in sorted({c for c, _ in commands}):
        numbers = [n for c, n in commands if c == chord]
        note += f'; {chord} came while the program worked {sum(n in busy for n in numbers)} ' \
                f'of {len(numbers)} times'
    return note


# Pixels ---------------------------------------------------------------------

# The page's layout in a viewport of some size (CSS pixels) at some device
# pixel ratio: the screen centred on whole device pixels at the largest whole
# scale at which it fits, the end panel over it; and in the viewports of
# common windows (1280x720, 1366x768 and 1920x1080, less a desktop's panel
# and the browser's tabs and toolbar) nothing scrolls, the notes included.
LAYOUTS = [(1280, 601, 1, True), (1366, 649, 1, True), (1920, 936, 1, True),
           (960, 453, 2, False), (1280, 601, 1.25, False), (1366, 649, 1.5, False),
           (1920, 936, 1.5, False), (1440, 760, 2, False), (1280, 601, 3, False)]

def check_layouts(b):
    def evaluate(expression):
        return b.js('return ' + expression)
    problems = []
    for width, height, ratio, no_scroll in LAYOUTS:
        b.open(zoom=ratio, size=(width, height))
        problems += layout.problems(evaluate, f'{width}x{height} at {ratio}', no_scroll)
        b.type('dir')
        b.press('F2')
        b.settle()
        problems += layout.problems(evaluate, f'{width}x{height} at {ratio}, ended', no_scroll)
    assert not problems, '\n'.join(problems)
    return f'{len(LAYOUTS)} window sizes and pixel ratios, running and ended'


def check_pixels(b, zoom):
    """At this device pixel ratio the canvas is whole device pixels per PC
    pixel; each cell shows only its background and foreground, blanks only
    the background, and the border is the border colour."""
    problems = []
    for keys, border in [((), 0), (('F4',), 1)]:
        b.open(zoom=zoom)
        for k in keys:
            b.press(k)
        b.settle()
        rect = b.js('const r = document.getElementById("screen").getBoundingClientRect();'
                    'return [r.left, r.top, r.width, r.height, devicePixelRatio, typeahead.scale()]')
        left, top, width, height, ratio, scale = rect
        assert ratio == zoom, f'devicePixelRatio {ratio}, not {zoom}'
        x0, y0 = round(left * ratio), round(top * ratio)
        if abs(left * ratio - x0) > 1e-6 or abs(top * ratio - y0) > 1e-6:
            problems.append(f'zoom {zoom}: the canvas is not on whole device pixels ({left}, {top})')
        if round(width * ratio) != 736 * scale or round(height * ratio) != 416 * scale:
            problems.append(f'zoom {zoom}: canvas {width}x{height} CSS px at scale {scale}')
        shot = b.cdp('Page.captureScreenshot', {'format': 'png'})
        w, h, rows = decode_png(base64.b64decode(shot['data']))
        cells = b.js('return typeahead.cells()')
        if cells['border'] != border:
            problems.append(f'zoom {zoom}: border {cells["border"]}, not {border}')

        problems += [f'zoom {zoom}: {p}' for p in screen_problems(rows, x0, y0, scale, cells)]
        if len(problems) > 20:
            break
    assert not problems, '\n'.join(problems[:20])
    return f'zoom {zoom}: scale {scale}, every cell and the border in the palette'


# The keys of the DOSBox survey ---------------------------------------------

# The presses a browser keeps for itself unless the page is in full screen
# with the keyboard locked (and F11 it keeps there, to leave full screen).
FULL_SCREEN_ONLY = {'ctrl+w', 'ctrl+t', 'ctrl+n', 'ctrl+Tab', 'ctrl+Prior', 'ctrl+Next',
                    'ctrl+KP_Prior', 'ctrl+KP_Next'}


def check_survey(b, reference):
    """Every press of tests/dos/key_survey.sh, as the physical keys a browser
    names, stores in the page what DOSBox's BIOS stored. The presses a
    browser keeps for itself go in full screen with the keyboard locked, as
    the page's button takes it."""
    presses = []
    for press, slots in survey_presses.read_reference(reference).items():
        *mods, _ = press.split('+')
        chord = '+'.join([{'shift': 'Shift', 'ctrl': 'Ctrl', 'alt': 'Alt'}[m] for m in mods]
                         + [survey_presses.key_code(press)])
        presses.append((press, chord, ' '.join(f'{c}/{s}' for c, s in slots)))
    b.open()
    differences = []
    for n, (press, chord, stored) in enumerate(presses):
        before = b.js('return typeahead.buffer()')
        full_screen = press in FULL_SCREEN_ONLY
        if full_screen:
            b.driver.find_element('id', 'full-screen').click()
            b.wait_until('return !!document.fullscreenElement', 5)
        b.press(chord)
        b.settle()
        if full_screen:
            b.js('return document.exitFullscreen()')
            b.wait_until('return !document.fullscreenElement', 5)
        after = b.js('return typeahead.buffer()')
        got = queued([before[TAIL], 0, after[TAIL], 0] + after[SLOTS:])
        if got != stored:
            differences.append(f'{press} ({chord}): DOSBox {stored or "-"}, page {got or "-"}')
        if n % 12 == 11:  # F1 empties the buffer before it fills
            b.press('F1')
            b.settle()
    assert not differences, '\n'.join(differences)
    return f'{len(presses)} presses as DOSBox stored them'


def check_isolation(b, by_headers):
    b.open()
    isolated, controlled = b.js('return [crossOriginIsolated, !!navigator.serviceWorker.controller]')
    assert isolated, 'the page is not cross-origin isolated'
    if by_headers:
        return 'cross-origin isolated through the headers'
    assert controlled, 'isolated, but not through the service worker'
    # A load past the service worker (as Shift-reload makes) loads once more
    # through it.
    b.cdp('Page.reload', {'ignoreCache': True})
    b.wait_until('return !!window.typeahead && typeahead.framesDrawn() > 0 && typeahead.settled()',
                 browser.START_LIMIT, loading=True)
    isolated, controlled = b.js('return [crossOriginIsolated, !!navigator.serviceWorker.controller]')
    assert isolated and controlled, 'a load past the service worker is not isolated'
    return "cross-origin isolated through the page's service worker (no headers sent), " \
        'a load past it too'


def check_no_keyboard_notice(b):
    b.open()
    assert b.js("return document.getElementById('no-keyboard').hidden"), 'notice at once'
    b.cdp('Input.dispatchKeyEvent', {'type': 'keyDown', 'code': '', 'key': 'a',
                                     'windowsVirtualKeyCode': 229, 'text': 'a'})
    b.wait_until("return !document.getElementById('no-keyboard').hidden", 5)
    b.settle()
    assert queued(b.js('return typeahead.buffer()')) == '', 'a key without a code was stored'
    return 'a key without a position shows the notice and stores nothing'


def check_idle(b, seconds=3.0):
    """An idle page does not spin: the renderer processes, the program's
    worker among them, use a small part of the time."""
    b.open()
    b.type('idle')
    b.settle()
    before = b.renderer_threads()
    time.sleep(seconds)  # the time measured, not a wait for anything
    used = sum(browser.cpu_used(before, b.renderer_threads()).values())
    assert used < seconds / 4, f'the renderers used {used:.2f} s of CPU in {seconds} s idle'
    return f'renderers used {used:.3f} s of CPU in {seconds:.0f} s idle'


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--page', required=True)
    parser.add_argument('--replay', required=True)
    parser.add_argument('--golden', required=True)
    parser.add_argument('--reference')
    parser.add_argument('--only', nargs='*')
    parser.add_argument('--skip', nargs='*', default=[])
    parser.add_argument('--keep', action='store_true')
    parser.add_argument('--no-isolation', action='store_true')
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix='typeahead-web-')
    # Chromium's own scratch files (its profile among them) go into the run's
    # directory too, and with it.
    os.environ['TMPDIR'] = tempfile.tempdir = os.path.join(work, 'tmp')
    os.mkdir(tempfile.tempdir)
    # Stopped from outside (a test's time-out): the clean-up still runs.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    try:
        b = browser.Browser(args.page, isolated=not args.no_isolation)
    except BaseException:
        shutil.rmtree(work, ignore_errors=True)
        raise
    checks = [('isolation', lambda: check_isolation(b, not args.no_isolation))]
    checks += [(name, lambda n=name, c=case: run_screen_case(b, n, c[0], c[1], args.replay,
                                                            args.golden, work))
              for name, case in SCREEN_CASES.items()]
    checks += [('layouts', lambda: check_layouts(b)),
               ('pixels at zoom 1', lambda: check_pixels(b, 1)),
               ('pixels at zoom 2', lambda: check_pixels(b, 2)),
               ('no physical keyboard', lambda: check_no_keyboard_notice(b)),
               ('idle', lambda: check_idle(b))]
    if args.reference:
        checks.append(('the DOSBox survey', lambda: check_survey(b, args.reference)))
    passed = failed = 0
    start = time.monotonic()
    try:
        for name, check in checks:
            if args.only and name not in args.only or name in args.skip:
                continue
            t = time.monotonic()
            try:
                note = check()
                passed += 1
                print(f'ok   {name} ({time.monotonic() - t:.1f} s){": " + note if note else ""}',
                      flush=True)
            except Exception as e:  # noqa: BLE001 - every failure is reported
                failed += 1
                print(f'FAIL {name}: {e}', flush=True)
                if not isinstance(e, AssertionError):
                    traceback.print_exc()
    finally:
        try:
            b.close()
        finally:
            if failed == 0 and not args.keep:
                shutil.rmtree(work, ignore_errors=True)
            else:
                print(f'the runs are kept in {work}')
    print(f'browser suite: {time.monotonic() - start:.0f} s')
    print(f'{passed} passed, {failed} failed')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
