"""Headless Chromium driving the typeahead page, for the tests and the
benchmark: the page served on localhost with its isolation headers, trusted
key events through the DevTools protocol (Input.dispatchKeyEvent, with the
physical key's `code`), the page's own accessor (window.typeahead), and the
CPU time of the browser's renderer processes from /proc.

Uses Debian's chromium, chromium-driver and python3-selenium; nothing here
downloads a browser.
"""
import os
import shutil
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'src', 'web'))
import browser_home  # noqa: E402
import serve_page  # noqa: E402

from selenium import webdriver  # noqa: E402
from selenium.common.exceptions import WebDriverException  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402

CHROMIUM = '/usr/bin/chromium'
# Generous deadlines for what always happens: a page's start (a renderer, the
# WebAssembly compiled, the worker) on a loaded machine can take many times
# its usual fraction of a second.
START_LIMIT = 60.0
STEP_LIMIT = 20.0
CHROMEDRIVER = '/usr/bin/chromedriver'

# DevTools modifier bits.
ALT, CTRL, META, SHIFT = 1, 2, 4, 8
MODIFIER_BITS = {'ShiftLeft': SHIFT, 'ShiftRight': SHIFT, 'ControlLeft': CTRL,
                 'ControlRight': CTRL, 'AltLeft': ALT, 'AltRight': ALT}

# code -> (key, shifted key, Windows virtual key code, location); a US layout.
KEYS = {}
for i, c in enumerate('abcdefghijklmnopqrstuvwxyz'):
    KEYS['Key' + c.upper()] = (c, c.upper(), 65 + i, 0)
for i, (plain, shifted) in enumerate(zip('0123456789', ')!@#$%^&*(')):
    KEYS['Digit' + plain] = (plain, shifted, 48 + i, 0)
for code, plain, shifted, vk in [
        ('Minus', '-', '_', 189), ('Equal', '=', '+', 187), ('BracketLeft', '[', '{', 219),
        ('BracketRight', ']', '}', 221), ('Backslash', '\\', '|', 220),
        ('Semicolon', ';', ':', 186), ('Quote', "'", '"', 222), ('Backquote', '`', '~', 192),
        ('Comma', ',', '<', 188), ('Period', '.', '>', 190), ('Slash', '/', '?', 191),
        ('Space', ' ', ' ', 32), ('IntlBackslash', '\\', '|', 226)]:
    KEYS[code] = (plain, shifted, vk, 0)
for code, key, vk in [('Enter', 'Enter', 13), ('Tab', 'Tab', 9), ('Backspace', 'Backspace', 8),
                      ('Escape', 'Escape', 27), ('CapsLock', 'CapsLock', 20),
                      ('ScrollLock', 'ScrollLock', 145), ('Pause', 'Pause', 19),
                      ('Insert', 'Insert', 45), ('Delete', 'Delete', 46), ('Home', 'Home', 36),
                      ('End', 'End', 35), ('PageUp', 'PageUp', 33), ('PageDown', 'PageDown', 34),
                      ('ArrowLeft', 'ArrowLeft', 37), ('ArrowUp', 'ArrowUp', 38),
                      ('ArrowRight', 'ArrowRight', 39), ('ArrowDown', 'ArrowDown', 40)]:
    KEYS[code] = (key, key, vk, 0)
for n in range(1, 13):
    KEYS[f'F{n}'] = (f'F{n}', f'F{n}', 111 + n, 0)
for code, key, vk, location in [('ShiftLeft', 'Shift', 16, 1), ('ShiftRight', 'Shift', 16, 2),
                                ('ControlLeft', 'Control', 17, 1),
                                ('ControlRight', 'Control', 17, 2), ('AltLeft', 'Alt', 18, 1),
                                ('AltRight', 'Alt', 18, 2), ('NumLock', 'NumLock', 144, 3)]:
    KEYS[code] = (key, key, vk, location)
# The pad as X reports it: with Num Lock off the key's name, with it on the
# digit, and with Shift held the key's name either way (X's keymap has Shift
# select the cursor keys).
PAD_OFF = ['Insert', 'End', 'ArrowDown', 'PageDown', 'ArrowLeft', 'Clear', 'ArrowRight', 'Home',
           'ArrowUp', 'PageUp']
PAD_OFF_VK = [45, 35, 40, 34, 37, 12, 39, 36, 38, 33]
for n in range(10):
    KEYS[f'Numpad{n}'] = (PAD_OFF[n], PAD_OFF[n], PAD_OFF_VK[n], 3)
    KEYS[f'Numpad{n}+on'] = (str(n), PAD_OFF[n], 96 + n, 3)
KEYS['NumpadDecimal'] = ('Delete', 'Delete', 46, 3)
KEYS['NumpadDecimal+on'] = ('.', 'Delete', 110, 3)
for code, key, vk in [('NumpadMultiply', '*', 106), ('NumpadSubtract', '-', 109),
                      ('NumpadAdd', '+', 107), ('NumpadDivide', '/', 111),
                      ('NumpadEnter', 'Enter', 13)]:
    KEYS[code] = (key, key, vk, 3)


class Browser:
    """One headless Chromium with the page's server, for a whole run."""

    def __init__(self, page_dir, width=800, height=1000, isolated=True):
        self.server = serve_page.serve(page_dir, 0, quiet=True, isolated=isolated)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.url = f'http://127.0.0.1:{self.server.server_address[1]}/'
        self.work = tempfile.mkdtemp(prefix='chromium-')
        profile = os.path.join(self.work, 'profile')
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for argument in ['--headless', '--disable-gpu', '--no-first-run',
                         '--disable-background-networking', '--disable-component-update',
                         '--disable-sync', f'--user-data-dir={profile}',
                         f'--window-size={width},{height}']:
            options.add_argument(argument)
        if os.geteuid() == 0:
            options.add_argument('--no-sandbox')
        service = Service(CHROMEDRIVER, env=browser_home.environment(self.work))
        self.driver = webdriver.Chrome(service=service, options=options)
        self.driver.set_script_timeout(30)
        # The page's Copy button writes the clipboard, which the tests read.
        self.cdp('Browser.grantPermissions', {
            'origin': self.url.rstrip('/'),
            'permissions': ['clipboardReadWrite', 'clipboardSanitizedWrite']})
        self.held = 0  # DevTools modifier bits of the modifier keys held now

    def close(self):
        try:
            self.driver.quit()
        finally:
            self.server.shutdown()
            shutil.rmtree(self.work, ignore_errors=True)

    def cdp(self, method, params=None):
        return self.driver.execute_cdp_cmd(method, params or {})

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def open(self, query='', zoom=1, size=(0, 0)):
        """Loads the page afresh and waits for its first screen; `size` the
        viewport in CSS pixels (0: the window's)."""
        self.cdp('Emulation.setDeviceMetricsOverride',
                 {'width': size[0], 'height': size[1], 'deviceScaleFactor': zoom, 'mobile': False})
        self.held = 0
        self.driver.get(self.url + query)
        self.wait_until('return !!window.typeahead && typeahead.framesDrawn() > 0 '
                        '&& typeahead.settled()', START_LIMIT, loading=True)

    def wait_until(self, condition, limit=STEP_LIMIT, loading=False):
        """Waits for the condition; `loading`: the page may be loading yet
        (served without its headers it loads once more through its service
        worker), and a script that finds no page is tried again."""
        deadline = time.monotonic() + limit
        while not self.js_while_loading(condition, loading):
            if time.monotonic() > deadline:
                raise TimeoutError(f'not within {limit} s: {condition} ({self.state()})')
            time.sleep(0.003)

    def js_while_loading(self, script, loading):
        try:
            return self.js(script)
        except WebDriverException:
            if not loading:
                raise
            return False

    def state(self):
        """What the page and its worker are at, for a message."""
        try:
            return self.js('return window.typeahead ? typeahead.state() : '
                           '"no window.typeahead: " + document.readyState + " " + '
                           'document.getElementById("problem").textContent')
        except WebDriverException as e:
            return f'the page does not answer: {e.msg}'

    def settle(self):
        self.wait_until('return typeahead.settled()')

    # Keys -----------------------------------------------------------------

    def key_event(self, kind, code, num_lock=False, repeat=False):
        name = code + '+on' if num_lock and code + '+on' in KEYS else code
        key, shifted, vk, location = KEYS[name]
        shift = self.held & SHIFT
        if kind == 'down' and code in MODIFIER_BITS:
            self.held |= MODIFIER_BITS[code]
        key = shifted if shift else key
        params = {'type': 'keyUp', 'code': code, 'key': key, 'windowsVirtualKeyCode': vk,
                  'nativeVirtualKeyCode': vk, 'modifiers': self.held, 'location': location,
                  'autoRepeat': repeat}
        if kind == 'down':
            # A key that types makes a character event after its key-down, as
            # a real one does; the page's key-down handler cancels it.
            text = '\r' if key == 'Enter' else key if len(key) == 1 else ''
            params['type'] = 'keyDown' if text and not self.held & (CTRL | ALT) else 'rawKeyDown'
            if params['type'] == 'keyDown':
                params['text'] = params['unmodifiedText'] = text
        if kind == 'up' and code in MODIFIER_BITS:
            self.held &= ~MODIFIER_BITS[code]
        self.cdp('Input.dispatchKeyEvent', params)

    def down(self, code, **kw):
        self.key_event('down', code, **kw)

    def up(self, code, **kw):
        self.key_event('up', code, **kw)

    def press(self, chord, num_lock=False):
        """'KeyA', 'Shift+F6', 'Ctrl+Alt+Delete': modifiers down, the key down
        and up, modifiers up, as a person presses them."""
        *mods, code = chord.split('+')
        codes = [{'Shift': 'ShiftLeft', 'Ctrl': 'ControlLeft', 'Alt': 'AltLeft'}.get(m, m)
                 for m in mods]
        for m in codes:
            self.down(m)
        self.down(code, num_lock=num_lock)
        self.up(code, num_lock=num_lock)
        for m in reversed(codes):
            self.up(m)

    def type(self, text):
        for c in text:
            for code, (plain, shifted, _, location) in KEYS.items():
                if location == 0 and c in (plain, shifted) and len(plain) == 1:
                    self.press(code if c == plain else 'Shift+' + code)
                    break
            else:
                raise ValueError(f'no key types {c!r}')

    # Processes ------------------------------------------------------------

    def renderer_threads(self):
        """(pid, thread id, thread name) -> utime + stime in seconds, for every
        thread of every renderer process of this browser (the page's worker
        is a thread of its renderer)."""
        ticks = os.sysconf('SC_CLK_TCK')
        threads = {}
        for pid in descendants(self.driver.service.process.pid):
            try:
                with open(f'/proc/{pid}/cmdline', 'rb') as f:
                    if b'--type=renderer' not in f.read():
                        continue
                for tid in os.listdir(f'/proc/{pid}/task'):
                    with open(f'/proc/{pid}/task/{tid}/stat') as f:
                        stat = f.read()
                    name = stat[stat.index('(') + 1:stat.rindex(')')]
                    fields = stat.rsplit(')', 1)[1].split()
                    threads[(pid, tid, name)] = (int(fields[11]) + int(fields[12])) / ticks
            except OSError:
                continue
        return threads


def cpu_used(before, after):
    """Seconds of CPU each thread name used between two renderer_threads()
    readings; a thread that has gone since counts no more, a new one all."""
    used = {}
    for key, seconds in after.items():
        used[key[2]] = used.get(key[2], 0.0) + seconds - before.get(key, 0.0)
    return used


def descendants(root):
    children = {}
    for entry in os.listdir('/proc'):
        if not entry.isdigit():
            continue
        try:
            with open(f'/proc/{entry}/stat') as f:
                parent = int(f.read().rsplit(')', 1)[1].split()[1])
        except (OSError, ValueError, IndexError):
            continue
        children.setdefault(parent, []).append(int(entry))
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        for child in children.get(pid, []):
            found.append(child)
            todo.append(child)
    return found
