#!/usr/bin/python3
"""The key survey with real keyboards: every press of DOSBox's key survey
(tests/term/survey/dosbox_reference.txt, what DOSBox's BIOS stores for it)
made with real X key events by xdotool into a headed Chromium or Firefox
ESR on an Xvfb of its own, and what the page stored, read back from
window.typeahead.buffer(), compared with the BIOS.

Each press is followed by a marker, the right Shift alone, which stores
nothing; once the page has seen the marker go up and has settled, the
slots queued since the press are what it stored, and the key-downs the
page saw before the marker are what the browser let through. F1 empties
the buffer before it fills.

Outside full screen a browser keeps some presses for itself (Ctrl-W closes
the tab, Ctrl-T opens one, Ctrl-Tab switches): the check fails on every
difference that accepted_BROWSER.txt beside this file does not list, and
on every entry that does not hold. An entry names the press, the key-downs
the page saw for it (- for none; each as code:key, KeyboardEvent's two, or
by code alone) and why. It holds only while the page sees exactly those,
and either none of them is the press's own key (the browser kept the key)
or the entry names what the browser said the key typed (the page stores the
character the browser's layout typed): no page could do better. Where the
press took the page away (a tab opened or closed), the survey brings the
page back and goes on. In Chromium the presses accepted for the keys it
kept are then made again in full screen with the keyboard locked (the
page's Full screen button), where each must store what the BIOS stores.

With --layout the X keyboard is that country's (setxkbmap) and the
reference DOSBox's KEYB for it (tests/term/survey/dosbox_reference_LAYOUT.txt),
the accepted differences in accepted_BROWSER_LAYOUT.txt. A press whose key
the browser's layout makes a dead key where KEYB's has none is ended with a
space, as a person would.

usage: key_survey.py --page DIR --browser chromium|firefox [--only FILE]
                     [--no-isolation] [--report-only] [--all] [--results FILE]
                     [--reference FILE] [--accepted FILE] [--layout de|fr|uk|es]
                     [--candidates FILE]
  --only FILE      survey only the presses listed in FILE (one a line)
  --no-isolation   serve the page without its two headers, as a plain
                   static host does
  --report-only    print the figures, but let differences pass
  --all            every press in the table, not only the differences
  --trace          each press's result as it comes
  --layout NAME    another country's keyboard
  --candidates FILE  write an accepted entry for every difference, with the
                   browser's characters as the reason, to edit
Ends with "N passed, N failed" (the presses judged). Exit status 77: a
tool is missing.
"""
import argparse
import collections
import os
import shutil
import signal
import subprocess
import sys
import threading
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, '..', '..', 'src', 'web'))
import headed  # noqa: E402
import serve_page  # noqa: E402
from survey_presses import LAYOUTS, REFERENCE, data_lines, key_code, layout_reference, \
    read_reference  # noqa: E402

SKIP = 77
# The right Shift by its key code in X's keymap (its key symbol has xdotool
# press the left one too): it stores nothing.
MARKER, MARKER_CODE = '62', 'ShiftRight'
# The space bar, by its key code: every layout's.
SPACE = '65'
# The buffer holds 15 keystrokes; F1 empties it while there is room for a
# press that stores a few.
BUFFER_SLOTS, ROOM_FOR_A_PRESS = 15, 4
HEAD, TAIL, SLOTS = 0, 2, 4

# Presses after which the browser opens a dialog of its own that takes the
# keyboard, and the key that closes it, pressed before the marker: Firefox
# on GTK opens its emoji picker for Ctrl-. and Ctrl-; (after the page has
# had the key). Should the dialog not open, the page gets that key too and
# stores it: a difference.
CLOSE_DIALOG = {'firefox': {'ctrl+period': 'Escape', 'ctrl+semicolon': 'Escape'}}

# Records every key event the page's window sees, after the page's own
# handlers (which stop it going further, not other handlers on the window).
RECORDER = """(() => {
  if (!window.surveyKeys) {
    window.surveyKeys = [];
    for (const type of ['keydown', 'keyup'])
      addEventListener(type, (e) => surveyKeys.push([type, e.code, e.key]), true);
    window.surveyClicks = [];
    addEventListener('click', (e) => surveyClicks.push(e.target.id || e.target.tagName), true);
  }
  return true;
})()"""


# The page in full screen and out of it, its own handling of the change
# done: the notes below the screen, with the Full screen button, take no
# focus and no click in full screen, and take them again once it is over.
IN_FULL_SCREEN = ("document.fullscreenElement === document.getElementById('program') && "
                  "document.getElementById('below').inert")
OUT_OF_FULL_SCREEN = "!document.fullscreenElement && !document.getElementById('below').inert"


class SurveyFault(Exception):
    """The survey itself could not go on."""


# Data files ---------------------------------------------------------------------

def slots_text(slots):
    return ' '.join('%02x %02x' % s for s in slots) if slots else '-'


def read_accepted(path):
    """press -> (the key-downs seen, why)"""
    accepted = {}
    if not os.path.exists(path):
        return accepted
    for line in data_lines(path):
        words = line.split(None, 2)
        if len(words) < 3:
            raise ValueError(f'{path}: an entry needs press, key-downs seen and reason: {line}')
        accepted[words[0]] = (words[1], words[2])
    return accepted


# The survey ---------------------------------------------------------------------

Result = collections.namedtuple('Result', 'stored seen left')
# stored: the slots; seen: the key-downs the page saw, as "code,code" or "-";
# left: how the press took the page away, or None.


class Survey:
    def __init__(self, browser, url, trace=False):
        self.b = browser
        self.url = url
        self.trace = trace
        self.close_dialog = CLOSE_DIALOG.get(browser.kind, {})

    def open(self):
        self.b.navigate(self.url)

        def started():
            try:
                return self.b.js('!!window.typeahead && typeahead.framesDrawn() > 0 && '
                                 'typeahead.settled()')
            except headed.BrowserGone:
                raise
            except headed.BrowserFault:
                return False  # loading again: served without its headers, the page
                # installs its service worker and loads once more through it
        headed.wait_for('the page to start', started)
        self.b.js(RECORDER)
        self.b.focus_page()

    def buffer(self):
        return self.b.js('typeahead.buffer()')

    def settle(self):
        headed.wait_for('the page to settle', lambda: self.b.js('typeahead.settled()'))

    def make_room(self):
        buffer = self.buffer()
        count = (buffer[TAIL] - buffer[HEAD]) % 32 // 2
        if count > BUFFER_SLOTS - ROOM_FOR_A_PRESS:
            self.b.keys('F1')
            headed.wait_for('F1 to empty the buffer', lambda: self.b.js(
                'typeahead.settled() && typeahead.buffer()[0] === typeahead.buffer()[2]'))

    def state_after(self, mark, code):
        """Whether the marker has come, or the page lost the keyboard, or
        the press's key was a dead key of the browser's layout (an input
        method's composition still open in the page's field, which takes
        the marker; or its key "Dead", which holds back the marker's key-up
        until the next key);
        None while none of these, 'gone' when the page is no more."""
        try:
            return self.b.js(f"""(() => {{
                const keys = surveyKeys.slice({mark});
                if (keys.some(([type, code]) => type === 'keyup' && code === '{MARKER_CODE}'))
                  return 'marked';
                const own = keys.findIndex(([type, code]) =>
                    type === 'keydown' && code === '{code}');
                const composing = document.getElementById('keys').value !== '';
                if (own >= 0 && (composing || (keys[own][2] === 'Dead' && keys.slice(own).some(
                    ([type, code]) => type === 'keydown' && code === '{MARKER_CODE}'))))
                  return 'dead';
                return document.hasFocus() ? null : 'unfocused';
              }})()""")
        except headed.BrowserFault:
            return 'gone'

    def measure(self, press):
        self.make_room()
        before = self.buffer()
        mark = self.b.js('surveyKeys.length')
        self.b.keys(*press.split(','), *self.close_dialog.get(press, '').split(), MARKER)
        code = key_code(press)
        state = headed.wait_for(f'the marker after {press}', lambda: self.state_after(mark, code))
        if state == 'dead':
            # A dead key where KEYB has none: a space ends it, as a person
            # would, and what it typed is the press's.
            self.b.keys(SPACE, MARKER)
            state = headed.wait_for(f'the marker after {press} and a space',
                                    lambda: self.state_after(mark, 'none'))
        try:
            if state == 'gone':
                raise headed.BrowserFault('the page is gone')
            self.settle()
            after = self.buffer()
            keys = self.b.js(f'surveyKeys.slice({mark})')
        except headed.BrowserFault:
            return Result((), '-', 'the page was closed')
        # What the page saw of the press ends at the marker, also where the
        # page lost the keyboard only after the marker went down.
        markers = [i for i, (t, c, k) in enumerate(keys) if t == 'keydown' and c == MARKER_CODE]
        keys = [k for k in keys[:markers[-1] if markers else len(keys)] if k[1] != MARKER_CODE]
        downs = [f'{code}:{key_text(key)}' for kind, code, key in keys if kind == 'keydown']
        return Result(queued_since(before, after), ','.join(downs) or '-',
                      None if state == 'marked' else 'the page lost the keyboard')

    def bring_back(self, result):
        """The page alone in the browser again, with the keyboard; the
        result with what happened to the page."""
        try:
            alive = self.b.keep_only_page()
        except headed.BrowserGone:
            # The press quit the browser (or closed its last window).
            headed.wait_for('the browser to end', lambda: not self.b.alive())
            self.b.relaunch()
            self.open()
            return result._replace(left='the browser quit')
        if not alive:
            self.open()
        else:
            self.b.js(RECORDER)
            self.b.focus_page()
        return result

    def run(self, presses):
        results = {}
        self.open()
        for press in presses:
            result = self.measure(press)
            # A key the browser kept may have opened a tab or a window by now,
            # which takes the keyboard later (its command has run: the page
            # has the marker that came after it).
            if result.left or not self.page_had_key(press, result):
                result = self.bring_back(result)
            if self.trace:
                print(f'{press}: {slots_text(result.stored)} seen {result.seen} '
                      f'{result.left or ""}', flush=True)
            results[press] = result
        return results

    @staticmethod
    def page_had_key(press, result):
        return key_code(press) in [down.split(':')[0] for down in result.seen.split(',')]

    def enter_full_screen(self):
        """The Full screen button clicked; the page in full screen, with the
        keyboard."""
        self.b.click('full-screen')
        headed.wait_for('full screen', lambda: self.b.js(IN_FULL_SCREEN), why=lambda: self.b.js(
            "[typeahead.state(), 'clicks', surveyClicks, 'at the button', "
            "document.elementFromPoint(...(() => { const r = document.getElementById("
            "'full-screen').getBoundingClientRect(); return [r.x + r.width / 2, "
            "r.y + r.height / 2]; })()).id]"))
        self.b.keep_keyboard()

    def leave_full_screen(self, windowed):
        """Out of full screen, back in the `windowed` [width, height]."""
        if self.b.js('!!document.fullscreenElement'):
            self.b.js('document.exitFullscreen()')
        headed.wait_for('the end of full screen', lambda: self.b.js(
            f'{OUT_OF_FULL_SCREEN} && innerWidth === {windowed[0]} && '
            f'innerHeight === {windowed[1]}'), why=lambda: self.b.js('typeahead.state()'))
        self.b.keep_keyboard()

    def run_in_full_screen(self, presses):
        """The presses again in full screen with the keyboard locked."""
        results = {}
        windowed = self.b.js('[innerWidth, innerHeight]')
        for press in presses:
            self.enter_full_screen()
            headed.wait_for('the keyboard locked', lambda: self.b.js('typeahead.keyboardLocked()'),
                            why=lambda: self.b.js('typeahead.state()'))
            result = self.measure(press)
            if result.left or not self.page_had_key(press, result):
                result = self.bring_back(result)
            self.leave_full_screen(windowed)
            results[press] = result
        return results


def key_text(key):
    """A key's KeyboardEvent.key for a list of words: itself where it is
    one visible character or a name, else by its code point."""
    if len(key) > 1 or (key.isprintable() and not key.isspace() and key not in ',:'):
        return key
    return 'U+%04X' % ord(key) if key else '-'


def queued_since(before, after):
    """The slots queued from the tail before to the tail after."""
    slots, offset = [], before[TAIL]
    while offset != after[TAIL] and len(slots) < BUFFER_SLOTS:
        at = SLOTS + offset - 30
        slots.append((after[at], after[at + 1]))
        offset = 30 if offset >= 60 else offset + 2
    return tuple(slots)


# The check ----------------------------------------------------------------------

def seen_as_accepted(accepted, seen):
    """Whether the key-downs seen are those an entry names: each as code:key,
    or by its code alone where the entry names no key."""
    wanted, got = accepted.split(','), seen.split(',')
    return len(wanted) == len(got) and all(
        w == g or (':' not in w and g.split(':')[0] == w) for w, g in zip(wanted, got))


def judge(press, expected, result, entry):
    """(verdict, note, failure or None) for one press."""
    if result.stored == expected:
        verdict = 'exact'
    elif not result.stored:
        verdict = 'lost'
    elif not expected:
        verdict = 'stored'
    else:
        verdict = 'wrong'
    kept = not Survey.page_had_key(press, result)
    note = result.left or ''
    if verdict == 'exact':
        if entry:
            return verdict, 'REJECTED: now exact', f'{press}: accepted, but it is exact now'
        return verdict, note, None
    if entry is None:
        why = ' (the browser kept the key)' if kept else ''
        return verdict, f'not accepted{why}', f'{press}: {verdict}, not accepted'
    if not seen_as_accepted(entry[0], result.seen):
        return verdict, f'REJECTED: accepted for {entry[0]}', \
            f'{press}: accepted for the key-downs {entry[0]}, the page saw {result.seen}'
    # Either the browser kept the key, or the entry names the character it
    # typed with it, which the page stores: no page could do better.
    typed = any(w.startswith(key_code(press) + ':') for w in entry[0].split(','))
    if not kept and not typed:
        return verdict, 'REJECTED: the page saw the key', \
            f'{press}: accepted, but the page saw its key go down'
    return verdict, f'accepted: {entry[1]}', None


def check(name, reference, results, accepted, show_all):
    """Prints the table and the summary; returns the failures."""
    rows, failures, counts = [], [], collections.Counter()
    for press, result in results.items():
        verdict, note, failure = judge(press, reference[press], result, accepted.get(press))
        counts[verdict] += 1
        counts['accepted'] += note.startswith('accepted')
        if failure:
            failures.append(failure)
        if verdict != 'exact' or note or show_all:
            rows.append((press, slots_text(reference[press]), slots_text(result.stored),
                         verdict, result.seen, note))
    header = ('press', 'BIOS', 'stored', 'result', 'key-downs seen', '')
    widths = [max(len(r[i]) for r in rows + [header]) for i in range(5)]
    print(f"{name}: key survey against DOSBox's BIOS")
    for r in [header] + rows:
        print('  '.join(c.ljust(w) for c, w in zip(r, widths)) + '  ' + r[5])
    total = len(results)
    print(f"{name}: {total} presses, {counts['exact']} exact "
          f"({100.0 * counts['exact'] / total if total else 0:.1f}%), {counts['lost']} lost, "
          f"{counts['wrong']} wrong, {counts['stored']} stored where the BIOS stores nothing; "
          f"{counts['accepted']} differences accepted, {len(failures)} failures")
    return failures


def write_candidates(path, name, reference, results):
    """An accepted entry for every difference, the browser's characters its
    reason, for a person to check and word."""
    with open(path, 'w') as f:
        f.write(f'# Differences of {name} from KEYB: press, key-downs seen (code:key), why.\n')
        for press, r in results.items():
            if r.stored != reference[press]:
                f.write(f'{press} {r.seen} the browser typed {r.seen}: KEYB stores '
                        f'{slots_text(reference[press])}, the page {slots_text(r.stored)}\n')


def write_results(path, results):
    with open(path, 'w') as f:
        f.write('# press\tstored\tkey-downs seen\tthe page taken away\n')
        for press, r in results.items():
            f.write(f"{press}\t{slots_text(r.stored)}\t{r.seen}\t{r.left or ''}\n")


# Command line -------------------------------------------------------------------

def missing_tools(browser, layout=None):
    missing = [t for t in ('Xvfb', 'xdotool') + (('setxkbmap',) if layout else ())
               if shutil.which(t) is None]
    binaries = {'chromium': ['chromium'], 'firefox': ['firefox-esr', 'firefox']}[browser]
    if not any(shutil.which(b) for b in binaries):
        missing.append(binaries[0])
    return missing


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--page', required=True)
    parser.add_argument('--browser', required=True, choices=headed.BROWSERS)
    parser.add_argument('--only')
    parser.add_argument('--no-isolation', action='store_true')
    parser.add_argument('--report-only', action='store_true')
    parser.add_argument('--all', action='store_true')
    parser.add_argument('--results')
    parser.add_argument('--reference', default=REFERENCE)
    parser.add_argument('--accepted')
    parser.add_argument('--trace', action='store_true')
    parser.add_argument('--layout', choices=sorted(LAYOUTS))
    parser.add_argument('--candidates')
    options = parser.parse_args()
    # Stopped from outside (a test's time-out): the clean-up still runs.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    missing = missing_tools(options.browser, options.layout)
    if missing:
        print(f"skipped: missing {', '.join(missing)} (scripts/install-test-deps)")
        return SKIP

    if options.layout and options.reference == REFERENCE:
        options.reference = layout_reference(options.layout)
    reference = read_reference(options.reference)
    presses = list(data_lines(options.only)) if options.only else list(reference)
    unknown = [p for p in presses if p not in reference]
    if unknown:
        print('not in the reference: ' + ' '.join(unknown))
        return 2
    name = options.browser + (f'_{options.layout}' if options.layout else '')
    accepted = read_accepted(options.accepted or os.path.join(HERE, f'accepted_{name}.txt'))

    server = serve_page.serve(options.page, 0, quiet=True,
                              isolated=not options.no_isolation)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = f'http://127.0.0.1:{server.server_address[1]}/'
    try:
        with headed.HeadedBrowser(options.browser) as b:
            if options.layout:
                subprocess.run(['setxkbmap', '-display', b.display, LAYOUTS[options.layout]],
                               check=True)
            survey = Survey(b, url, options.trace)
            results = survey.run(presses)
            again = {}
            if options.browser == 'chromium' and not options.layout:
                kept = [p for p in presses if p in accepted and
                        not Survey.page_had_key(p, results[p])]
                again = survey.run_in_full_screen(kept)
    except (headed.BrowserFault, SurveyFault) as fault:
        print(f"{options.browser}: survey fault: {fault}")
        traceback.print_exc()
        return 1
    finally:
        server.shutdown()
    if options.results:
        write_results(options.results, results)
    if options.candidates:
        write_candidates(options.candidates, name, reference, results)
    failures = check(name, reference, results, accepted, options.all)
    if again:
        failures += check(f'{options.browser} in full screen, the keyboard locked', reference,
                          again, {}, options.all)
    for f in failures:
        print(('would fail: ' if options.report_only else 'FAIL ') + f)
    judged = len(results) + len(again)
    print(f'{judged - len(failures)} passed, {len(failures)} failed')
    return 1 if failures and not options.report_only else 0


if __name__ == '__main__':
    sys.exit(main())
