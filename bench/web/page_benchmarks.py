#!/usr/bin/python3
"""The web page's figures, in headless Chromium (tests/web/browser.py) and,
for the latency, in headed Chromium and Firefox ESR with real X key events
(tests/web/headed.py):

- size: the program's .wasm and its JavaScript (Emscripten's and the
  page's own), as served, uncompressed;
- key-down to screen updated: from the key-down event's timeStamp to the
  end of drawing the first screen the worker published after taking it,
  and to the start of the browser's next animation frame after that
  drawing (letters in bursts of 14 with F1 between, each waited for; F1 not
  timed): with DevTools key events in headless Chromium, then with real X
  key presses from xdotool in each headed browser, in the same run; also
  the worker's own time from waking to publishing;
- idle: CPU time of all the browser's renderer processes (the worker runs
  in one) over a span with the page idle, once just after it started and
  had a key (as the terminal program's figure is taken), once after the
  whole latency run, by thread;
- start-up: navigation start to the end of the first complete frame.

usage: page_benchmarks.py --page DIR [--quick]
Prints the details, then one "figure: name | value | target | verdict" line
per figure, as scripts/bench collects them.
"""
import argparse
import os
import statistics
import sys
import threading
import time

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')
sys.path.insert(0, os.path.join(ROOT, 'tests', 'web'))
sys.path.insert(0, os.path.join(ROOT, 'src', 'web'))
import browser  # noqa: E402
import headed  # noqa: E402
import key_survey  # noqa: E402
import serve_page  # noqa: E402

LETTERS = 'abcdefghijklmnopqrstuvwxyz'


def figure(name, value, target, verdict):
    print(f'figure: {name} | {value} | {target} | {verdict}', flush=True)


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(p / 100 * len(ordered)))]


def idle_cpu(b, seconds, fresh):
    """The renderers' CPU seconds over `seconds` of an idle page, and the
    threads that used any."""
    if fresh:
        b.open()
    b.type('idle')
    b.settle()
    time.sleep(1)
    before = b.renderer_threads()
    time.sleep(seconds)
    used = browser.cpu_used(before, b.renderer_threads())
    busiest = ', '.join(f'{name} {t:.2f} s' for name, t in
                        sorted(used.items(), key=lambda item: -item[1]) if t > 0)
    # The program's own thread, which a spinning program would keep busy.
    worker = f"the worker's thread {used['DedicatedWorker']:.2f} s" \
        if 'DedicatedWorker' in used else 'no worker thread found'
    return sum(used.values()), f' ({worker}; {busiest or "no thread used any"})'


def timed_letters(keys, press, settle, events_sent):
    """Presses `keys` letters in bursts of 14 with F1 between, each waited
    for; the numbers of the events each letter sent (its key-down among
    them, after a lock event the page may send first)."""
    timed = set()
    for n in range(keys):
        if n and n % 14 == 0:
            press('F1')
            settle()
        first = events_sent()
        press(LETTERS[n % 26])
        settle(first + 2)
        timed.update(range(first, events_sent()))
    return timed


def summary(values):
    return (f'median {statistics.median(values):.3f} ms, '
            f'90th percentile {percentile(values, 90):.3f} ms, '
            f'99th {percentile(values, 99):.3f} ms, slowest {max(values):.3f} ms')


def latency_figures(label, page_js, timed):
    """Prints and reports key-down to screen and to the next animation
    frame for the timed keys."""
    drawn = [ms for number, ms in page_js('typeahead.latencies()') if number in timed]
    frames = [ms for number, ms in page_js('typeahead.frameLatencies()') if number in timed]
    print(f'{label}, key-down to screen updated, {len(drawn)} keys: {summary(drawn)}')
    print(f'{label}, key-down to the next animation frame, {len(frames)} keys: {summary(frames)}')
    median = statistics.median(drawn)
    figure(f'web, {label}: key-down to screen updated, median', f'{median:.3f} ms', '< 4 ms',
           'met' if median < 4 else 'MISSED')
    figure(f'web, {label}: key-down to screen updated, 99th percentile',
           f'{percentile(drawn, 99):.3f} ms', '(measured only)', '-')
    figure(f'web, {label}: key-down to the next animation frame, median',
           f'{statistics.median(frames):.3f} ms', '(measured only)', '-')


def real_keys(page_dir, kind, keys):
    """The latency with real X key presses in a headed browser."""
    missing = key_survey.missing_tools(kind)
    if missing:
        print(f'{kind}: not measured, missing {", ".join(missing)}')
        figure(f'web, real keys in {kind}: key-down to screen updated, median',
               'not measured', '< 4 ms', f'MISSED (no {", ".join(missing)})')
        return
    server = serve_page.serve(page_dir, 0, quiet=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = f'http://127.0.0.1:{server.server_address[1]}/'
    try:
        with headed.HeadedBrowser(kind) as b:
            key_survey.Survey(b, url).open()

            def settle(sent=0):
                headed.wait_for('the page to settle', lambda: b.js(
                    f'typeahead.eventsSent() >= {sent} && typeahead.settled()'))
            timed = timed_letters(keys, b.keys, settle, lambda: b.js('typeahead.eventsSent()'))
            version = b.js('navigator.userAgent').split(')')[-1].strip()
            print(f'{kind} ({version}), headed on Xvfb, keys pressed by xdotool')
            latency_figures(f'real keys in {kind}', b.js, timed)
    finally:
        server.shutdown()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--page', required=True)
    parser.add_argument('--quick', action='store_true')
    args = parser.parse_args()
    keys = 140 if args.quick else 1000
    idle_seconds = 3 if args.quick else 10
    loads = 5 if args.quick else 20

    files = sorted(f for f in os.listdir(args.page) if f.endswith(('.js', '.wasm')))
    sizes = {f: os.path.getsize(os.path.join(args.page, f)) for f in files}
    for f in files:
        print(f'{f}: {sizes[f]:,} bytes')
    wasm = sizes.get('typeahead.wasm', 0)
    glue = sizes.get('typeahead.js', 0)
    total = sum(sizes.values())
    print(f'the .wasm and Emscripten\'s JavaScript: {wasm + glue:,} bytes; '
          f'with the page\'s own JavaScript: {total:,} bytes '
          f'(index.html and style.css besides: '
          f'{sum(os.path.getsize(os.path.join(args.page, f)) for f in ("index.html", "style.css")):,})')
    limit = 150 * 1024
    figure('web: .wasm + all its JavaScript', f'{total:,} B ({wasm:,} + {total - wasm:,})',
           '< 153,600 B (150 KiB)', 'met' if total < limit else f'MISSED ({total - limit:,} B over)')

    b = browser.Browser(args.page)
    try:
        used, busiest = idle_cpu(b, idle_seconds, fresh=True)
        print(f'renderer processes, idle for {idle_seconds} s after the start and a key: '
              f'{used:.3f} s of CPU (/proc ticks of {1 / os.sysconf("SC_CLK_TCK"):.3f} s){busiest}')
        target = 0.05 * idle_seconds / 10
        figure(f'web: renderer CPU while idle for {idle_seconds} s', f'{used:.3f} s',
               f'< {target:.3f} s', 'met' if used < target else 'MISSED')

        b.open()

        def settle(sent=0):
            b.wait_until(f'return typeahead.eventsSent() >= {sent} && typeahead.settled()')

        def press(key):
            b.press(key if key == 'F1' else 'Key' + key.upper())
        timed = timed_letters(keys, press, settle, lambda: b.js('return typeahead.eventsSent()'))
        latency_figures('DevTools keys, headless Chromium',
                        lambda expression: b.js('return ' + expression), timed)
        busy = b.js('return typeahead.busyTimes()')
        print(f'the worker from waking to the screen published, {len(busy)} screens: median '
              f'{statistics.median(busy):.3f} ms, slowest {max(busy):.3f} ms')

        used, busiest = idle_cpu(b, idle_seconds, fresh=False)
        print(f'renderer processes, idle for {idle_seconds} s after the {keys} keys: '
              f'{used:.3f} s of CPU{busiest}')
        figure(f'web: renderer CPU idle {idle_seconds} s after {keys} keys', f'{used:.3f} s',
               '(measured only)', '-')

        starts = []
        for _ in range(loads):
            b.open()
            starts.append(b.js('return typeahead.firstFrameAt()'))
        print(f'navigation start to the first complete frame, {loads} loads: median '
              f'{statistics.median(starts):.1f} ms, fastest {min(starts):.1f} ms, '
              f'slowest {max(starts):.1f} ms')
        figure('web: page load to first complete frame', f'{statistics.median(starts):.1f} ms median',
               '(measured only)', '-')
    finally:
        b.close()
    # The same latency with real X key events, as a visitor's keys come.
    for kind in headed.BROWSERS:
        real_keys(args.page, kind, keys)
    return 0


if __name__ == '__main__':
    sys.exit(main())
