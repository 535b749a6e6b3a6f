#!/usr/bin/python3
"""The web page's figures, in headless Chromium (tests/web/browser.py):

- size: the program's .wasm and its JavaScript (Emscripten's and the
  page's own), as served, uncompressed;
- key-down to screen updated: from the key-down event's timeStamp to the
  end of drawing the first screen the worker published after taking it
  (letters in bursts of 14 with F1 between, each waited for; F1 not timed);
  also the worker's own time from waking to publishing;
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
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..',
                                'tests', 'web'))
import browser  # noqa: E402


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
        letters = 'abcdefghijklmnopqrstuvwxyz'
        timed = set()
        for n in range(keys):
            if n and n % 14 == 0:
                b.press('F1')
                b.settle()
            timed.add(b.js('return typeahead.eventsSent()'))
            b.press('Key' + letters[n % 26].upper())
            b.settle()
        latencies = [ms for number, ms in b.js('return typeahead.latencies()') if number in timed]
        busy = b.js('return typeahead.busyTimes()')
        median = statistics.median(latencies)
        print(f'key-down to screen updated, {len(latencies)} keys: median {median:.3f} ms, '
              f'90th percentile {percentile(latencies, 90):.3f} ms, '
              f'99th {percentile(latencies, 99):.3f} ms, slowest {max(latencies):.3f} ms')
        print(f'the worker from waking to the screen published, {len(busy)} screens: median '
              f'{statistics.median(busy):.3f} ms, slowest {max(busy):.3f} ms')
        figure('web: key-down to screen updated, median', f'{median:.3f} ms', '< 4 ms',
               'met' if median < 4 else 'MISSED')
        figure('web: key-down to screen updated, 99th percentile',
               f'{percentile(latencies, 99):.3f} ms', '(measured only)', '-')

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
    return 0


if __name__ == '__main__':
    sys.exit(main())
