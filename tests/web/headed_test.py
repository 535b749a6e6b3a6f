#!/usr/bin/python3
"""The page in a headed Chromium or Firefox ESR on an Xvfb of its own, with
real X key presses (tests/web/headed.py): what only a real browser window
shows.

- windows of common sizes (1280x720, 1366x768, 1920x1080): nothing
  scrolls, the screen centred at the largest whole scale, running and
  ended (tests/web/layout.py); and a 960x540 window at device pixel
  ratio 2, where that scale is 2;
- the end in full screen: F2's key list and its buttons inside the full
  screen and on the screenshot, the screen around them as the page says it
  drew it, the focus on Start again and Tab going only between the two
  buttons; Enter starts again in full screen; F3's panel with its one
  button; out of full screen Tab reaches the Full screen button, and Enter
  on it takes the ended program to full screen with the focus on Start
  again;
- the log of the way in: real X keys, each with the browser's code, key,
  location and repeat, the make and break codes and the outcome; beside the
  screen in a 1280x720 window, below it in a 900x900 one; Save's lines;
- where the page was served without its two headers (--no-isolation, as a
  plain static host serves it), that it is cross-origin isolated all the
  same, through its service worker;
- served with them, a key the full buffer refuses beeps (the audio plays
  the tone out), and with the beep turned off, which the page remembers
  across a reload, it does not;
- opened from disk, with no server, the page says in its text how to
  serve it.

usage: headed_test.py --page DIR --browser chromium|firefox [--no-isolation] [--only NAME...]
Ends with "N passed, N failed"; exit status 77: a tool is missing.
"""
import argparse
import os
import signal
import sys
import threading
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, '..', '..', 'src', 'web'))
import headed  # noqa: E402
import key_survey  # noqa: E402
import layout  # noqa: E402
import serve_page  # noqa: E402
from pixels import decode_png, screen_problems  # noqa: E402

SCREEN = (1920, 1080)
WINDOWS = [(1280, 720), (1366, 768), (1920, 1080)]
ROW_24_READY = 'Ready for you to enter keystrokes'
# What has the keyboard: an element of the page by its id, the page itself
# (BODY), or something of the browser's own.
FOCUSED = "(document.hasFocus() ? document.activeElement.id || 'BODY' : 'the browser')"

ISOLATION = '[crossOriginIsolated, !!navigator.serviceWorker.controller]'
RECT = """((id) => {{ const r = document.getElementById(id).getBoundingClientRect();
                  return [r.left, r.top, r.right, r.bottom]; }})({0})"""
# The element a click at the middle of the element would reach.
HIT = """((id) => {{ const r = document.getElementById(id).getBoundingClientRect();
                 const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
                 return hit && hit.id; }})({0})"""


class Page:
    """The survey's page handling (opening, the keys' recorder, focus) and
    what these checks need besides."""

    def __init__(self, b, url):
        self.b = b
        self.survey = key_survey.Survey(b, url)

    def open(self):
        self.survey.open()

    def js(self, expression):
        return self.b.js(expression)

    def until(self, what, expression):
        headed.wait_for(what, lambda: self.b.js(expression), why=lambda: (
            f"{self.b.where_the_focus_is()}; the page's state "
            f"{self.js('window.typeahead ? typeahead.state() : null')}"))

    def press(self, *chords):
        self.b.keys(*chords)

    def focused(self):
        return self.js(FOCUSED)

    def window_size(self, width, height):
        self.b.xdotool('windowsize', self.b.window, str(width), str(height))
        self.until(f'a {width}x{height} window', f'outerWidth === {width} && '
                   f'outerHeight === {height}')
        self.b.keep_keyboard()

    def full_screen(self):
        """The Full screen button clicked; full screen fills the display
        (there is no window manager to make the window as large)."""
        self.window_size(*SCREEN)
        self.windowed = self.js('[innerWidth, innerHeight]')
        self.b.click('full-screen')
        self.until_in_full_screen()

    def until_in_full_screen(self):
        self.until('full screen', f'{key_survey.IN_FULL_SCREEN} && '
                   f'innerWidth === {SCREEN[0]} && innerHeight === {SCREEN[1]}')
        self.b.keep_keyboard()

    def leave_full_screen(self):
        self.survey.leave_full_screen(self.windowed)

    def ended(self):
        self.until('the end', 'typeahead.settled() && !!typeahead.ended()')

    def restarted(self):
        self.until('the start again', 'typeahead.settled() && !typeahead.ended() && '
                   f'typeahead.cells().characters.slice(23 * 80, 24 * 80).map((c) => '
                   f'String.fromCharCode(c)).join("").includes({ROW_24_READY!r})')


def check_isolation(page, isolated_by_server):
    isolated, controlled = page.js(ISOLATION)
    assert isolated, 'the page is not cross-origin isolated'
    if isolated_by_server:
        return 'cross-origin isolated through the headers'
    assert controlled, 'isolated, but not through the service worker'
    if page.b.kind == 'firefox':
        # WebDriver BiDi has no reload past the service worker yet.
        return "cross-origin isolated through the page's service worker (no headers sent)"
    # A load past the service worker (Shift-reload) loads once more through it.
    page.b.hard_reload()
    page.open()
    assert page.js(ISOLATION) == [True, True], 'a load past the service worker is not isolated'
    return "cross-origin isolated through the page's service worker (no headers sent), " \
        'a load past it too'


def check_beep(page):
    page.open()
    page.press(*['a'] * 16)
    page.until('the sixteenth key refused', 'typeahead.settled() && typeahead.beeps().refused === 1')
    # The audio's own end of the tone: the beep has sounded, not only been asked for.
    headed.wait_for('the beep to play', lambda: page.js('typeahead.beeps().sounded === 1'),
                    why=lambda: page.js('typeahead.beeps()'))
    beeps = page.js('typeahead.beeps()')
    assert beeps['started'] == 1, f'one refused key, {beeps}'
    # Then the audio sleeps, so that an idle page keeps no audio thread busy.
    headed.wait_for('the audio to sleep', lambda: page.js("typeahead.beeps().audio === 'suspended'"),
                    why=lambda: page.js('typeahead.beeps()'))

    page.b.click('beep')
    page.until('the beep turned off', "!document.getElementById('beep').checked")
    page.open()
    assert not page.js("document.getElementById('beep').checked"), 'the page forgot the beep is off'
    page.press(*['a'] * 16)
    page.until('the sixteenth key refused', 'typeahead.settled() && typeahead.beeps().refused === 1')
    beeps = page.js('typeahead.beeps()')
    assert beeps['started'] == 0 and beeps['audio'] is None, f'turned off, {beeps}'
    page.b.click('beep')
    page.until('the beep turned on', "document.getElementById('beep').checked")
    return 'a refused key beeps; turned off, remembered across a reload, it does not'


def check_from_disk(page, page_dir):
    page.b.navigate('file://' + os.path.join(os.path.abspath(page_dir), 'index.html'))
    page.until('the page loaded', "document.readyState === 'complete'")
    text = page.js('document.body.innerText')
    for words in ('has to come from a web server', 'scripts/web', 'python3 -m http.server',
                  'http://localhost:8000/', 'any static host'):
        assert words in text, f'opened from disk, the page does not say {words!r}: {text!r}'
    assert page.js("document.getElementById('program').hidden"), 'the empty screen shows'
    problem = page.js("document.getElementById('problem').hidden || "
                      "document.getElementById('problem').textContent")
    assert problem is True, f'another notice as well: {problem!r}'
    return 'opened from disk: the page says how to serve it'


def check_windows(page):
    problems = []
    for width, height in WINDOWS:
        page.window_size(width, height)
        page.open()
        problems += layout.problems(page.js, f'{width}x{height}', True)
        page.press('d', 'i', 'r', 'F2')
        page.ended()
        problems += layout.problems(page.js, f'{width}x{height}, ended', True)
    assert not problems, '\n'.join(problems)
    return ', '.join(f'{w}x{h}' for w, h in WINDOWS) + ': nothing scrolls, running and ended'


def check_high_density(kind, url):
    """A 960x540 window at two device pixels per CSS pixel (a 1920x1080
    display at 200 %): the screen at scale 2, not 1."""
    with headed.HeadedBrowser(kind, 960, 540, scale=2, screen=SCREEN) as b:
        page = Page(b, url)
        page.open()
        ratio, scale = page.js('[devicePixelRatio, typeahead.scale()]')
        problems = layout.problems(page.js, '960x540 at 2', False)
        assert ratio == 2, f'devicePixelRatio {ratio}'
        assert not problems, '\n'.join(problems)
    return f'a 960x540 window at pixel ratio 2: scale {scale}'


def check_full_screen_end(page):
    page.open()
    page.full_screen()
    page.press('d', 'i', 'r', 'Return', 'ctrl+c', 'F2')
    page.ended()
    problems = layout.problems(page.js, 'F2 in full screen', True)
    inside = page.js("['ended', 'queued-keys', 'copy', 'restart'].every((id) => "
                     "document.fullscreenElement.contains(document.getElementById(id)))")
    assert inside, "the end panel is not inside the full screen"
    listed = page.js("document.getElementById('queued-keys').textContent")
    assert listed == 'dir<Enter><Ctrl-C>', f'the panel lists {listed!r}'
    for button in ('copy', 'restart'):
        hit = page.js(HIT.format(repr(button)))
        if hit != button:
            problems.append(f'a click on {button} reaches {hit!r}')

    # The screenshot: the panel's text and buttons drawn, the screen around
    # them as the page drew it.
    ratio, scale, left, top = page.js(
        "(() => { const r = document.getElementById('screen').getBoundingClientRect();"
        "return [devicePixelRatio, typeahead.scale(), r.left, r.top]; })()")
    _, _, rows = decode_png(page.b.screenshot())
    cells = page.js('typeahead.cells()')

    def device(rect):
        return [round(v * ratio) for v in rect]
    panel = device(page.js(RECT.format("'ended'")))
    problems += screen_problems(rows, round(left * ratio), round(top * ratio), scale, cells,
                                covered=panel)
    for element in ('queued-keys', 'copy', 'restart'):
        x0, y0, x1, y1 = device(page.js(RECT.format(repr(element))))
        colours = {rows[y][x] for y in range(y0, y1) for x in range(x0, x1)}
        if len(colours) < 3 or max(sum(c) for c in colours) < 3 * 150:
            problems.append(f'the screenshot shows no text at #{element} ({len(colours)} colours)')
    assert not problems, '\n'.join(problems)

    # The keyboard: Start again has the focus; Tab goes between the buttons only.
    assert page.focused() == 'restart', f'after F2 the focus is on {page.focused()}'
    page.press('shift+Tab')
    page.until('the focus on Copy', "document.activeElement.id === 'copy'")
    seen = set()
    for _ in range(5):
        before = page.focused()
        page.press('Tab')
        page.until('the focus to move', f'{FOCUSED} !== {before!r}')
        seen.add(page.focused())
    assert seen == {'copy', 'restart'}, f'Tab in full screen reaches {sorted(seen)}'
    page.js("document.getElementById('restart').focus()")
    page.press('Return')
    page.restarted()
    assert page.js('!!document.fullscreenElement'), 'Start again left full screen'
    assert page.js("document.getElementById('ended').hidden"), 'the end panel stays'

    # F3: the panel with Start again alone, which has the focus.
    page.press('F3')
    page.ended()
    assert page.js("document.getElementById('queued').hidden"), 'F3 lists keys'
    assert page.focused() == 'restart', f'after F3 the focus is on {page.focused()}'
    assert page.js(HIT.format("'restart'")) == 'restart', 'Start again is not to be seen'
    # Out of full screen the next stop is the Full screen button; Enter on it
    # goes back to full screen with the focus where the end panel is.
    page.leave_full_screen()
    page.press('Tab')
    page.until('the focus on Full screen', "document.activeElement.id === 'full-screen'")
    page.press('Return')
    page.until_in_full_screen()
    page.until('the focus on Start again', "document.activeElement.id === 'restart'")
    page.leave_full_screen()
    return 'F2 and F3 in full screen: the list and both buttons shown, focus and Tab on them'


# The log's lines once every event has its outcome, and the first line.
LOG = "typeahead.log().trim().split('\\n').map((line) => JSON.parse(line))"


def check_log(page):
    """Real X keys into the page's log: each event with the browser's code,
    key, location and repeat, the make and break codes and the outcome the
    slot table shows; the log beside the screen in a 1280x720 window and
    below it in a narrower one, the page scrolling in neither; Save writes
    the same JSON lines, the first naming the browser."""
    problems = []
    page.window_size(1280, 720)
    page.open()
    beside = page.js(RECT.format("'log'"))
    screen = page.js(RECT.format("'screen'"))
    if not (beside[0] >= screen[2] and beside[1] == screen[1]):
        problems.append(f'at 1280x720 the log at {beside}, not beside the screen at {screen}')
    b = page.b
    b.keys('a', 'Up', 'shift')
    b.xdotool('keydown', 'alt')
    b.keys('KP_Right', 'KP_Begin')  # pad 6 and pad 5, Num Lock off
    b.xdotool('keyup', 'alt')
    page.survey.settle()
    page.until('an outcome for every event', f'{LOG}.length === typeahead.sentSince(0)'
               '.filter((w) => (w >> 12) === 1 || (w >> 12) === 2).length + 1')
    lines = page.js(LOG)
    first, events = lines[0], lines[1:]
    if not first.get('browser', '').lower().startswith(('chrom', 'firefox')):
        problems.append(f'the first line is {first}')
    seen = [(e['bytes'], e['event'], ' '.join(e['codes']), e['outcome']) for e in events]
    wanted = [('KeyA', 'press', '1E', 'stored 61 1E at 1054'),
              ('KeyA', 'release', '9E', 'nothing stored'),
              ('ArrowUp', 'press', 'E0 48', 'stored E0 48 at 1056'),
              ('ArrowUp', 'release', 'E0 C8', 'nothing stored'),
              ('ShiftLeft', 'press', '2A', 'shift state only'),
              ('ShiftLeft', 'release', 'AA', 'shift state only'),
              ('AltLeft', 'press', '38', 'shift state only'),
              ('Numpad6', 'press', '4D', 'part of Alt + pad 6'),
              ('Numpad6', 'release', 'CD', 'nothing stored'),
              ('Numpad5', 'press', '4C', 'part of Alt + pad 6 5'),
              ('Numpad5', 'release', 'CC', 'nothing stored'),
              ('AltLeft', 'release', 'B8', 'stored 41 00 at 1058')]
    if seen != wanted:
        problems.append('the log holds\n  ' + '\n  '.join(map(str, seen)))
    a = events[0] if events else {}
    if (a.get('key'), a.get('location'), a.get('repeat'), a.get('stored'), a.get('slot')) != \
            ('a', 0, False, '61 1E', 1054):
        problems.append(f'the first key is logged as {a}')
    # What the slot table shows: the keys the log says were stored.
    buffer = page.survey.buffer()
    if buffer[4:10] != [0x61, 0x1E, 0xE0, 0x48, 0x41, 0x00]:
        problems.append(f'the buffer holds {buffer[4:10]}')
    b.click('log-save')
    saved = os.path.join(b.downloads, 'typeahead-keys.jsonl')
    logged = page.js('typeahead.log()')

    def whole():
        return os.path.exists(saved) and open(saved).read() == logged
    headed.wait_for('the saved log', whole, why=lambda: os.listdir(b.downloads))
    if page.js('document.activeElement.id') == 'log-save':
        problems.append('the Save button kept the keyboard')
    problems += layout.problems(page.js, '1280x720 with the log', True)
    # A window too narrow beside the screen: below it, in the height left.
    page.window_size(900, 900)
    page.open()
    below = page.js(RECT.format("'log'"))
    notes = page.js(RECT.format("'below'"))
    if not (below[1] >= notes[3] and below[3] > below[1]):
        problems.append(f'at 900x900 the log at {below}, not below the notes at {notes}')
    problems += layout.problems(page.js, '900x900 with the log', True)
    assert not problems, '\n'.join(problems)
    return f'{len(events)} events with their codes and outcomes, beside and below, saved'


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--page', required=True)
    parser.add_argument('--browser', required=True, choices=headed.BROWSERS)
    parser.add_argument('--no-isolation', action='store_true')
    parser.add_argument('--only', nargs='*')
    args = parser.parse_args()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    missing = key_survey.missing_tools(args.browser)
    if missing:
        print(f"skipped: missing {', '.join(missing)} (scripts/install-test-deps)")
        return key_survey.SKIP

    server = serve_page.serve(args.page, 0, quiet=True, isolated=not args.no_isolation)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = f'http://127.0.0.1:{server.server_address[1]}/'
    passed = failed = 0
    start = time.monotonic()
    try:
        with headed.HeadedBrowser(args.browser, *WINDOWS[0], screen=SCREEN) as b:
            page = Page(b, url)
            page.open()
            checks = [('isolation', lambda: check_isolation(page, not args.no_isolation)),
                      ('windows', lambda: check_windows(page)),
                      ('the end in full screen', lambda: check_full_screen_end(page)),
                      ('high density', lambda: check_high_density(args.browser, url)),
                      ('the log', lambda: check_log(page))]
            if not args.no_isolation:  # the same either way
                checks += [('the beep', lambda: check_beep(page)),
                           ('opened from disk', lambda: check_from_disk(page, args.page))]
            for name, check in checks:
                if args.only and name not in args.only:
                    continue
                t = time.monotonic()
                try:
                    note = check()
                    passed += 1
                    print(f'ok   {name} ({time.monotonic() - t:.1f} s): {note}', flush=True)
                except Exception as e:  # noqa: BLE001 - every failure is reported
                    failed += 1
                    print(f'FAIL {name}: {e}', flush=True)
                    if not isinstance(e, AssertionError):
                        traceback.print_exc()
    except headed.BrowserFault as fault:
        print(f'{args.browser}: {fault}')
        failed += 1
    finally:
        server.shutdown()
    print(f'{args.browser} suite: {time.monotonic() - start:.0f} s')
    print(f'{passed} passed, {failed} failed')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
