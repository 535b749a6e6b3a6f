"""A headed browser on an Xvfb of its own, taking real X key presses from
xdotool: Debian's Chromium, spoken to through the DevTools protocol, or
Debian's Firefox ESR, through WebDriver BiDi, which it speaks itself. Both
go over one WebSocket (python3-websocket); nothing here downloads a browser
or a driver.

    with HeadedBrowser('firefox', width=1280, height=1024) as b:
        b.navigate(page_url)
        b.focus_page()
        b.keys('shift+KP_Home')
        b.js('typeahead.buffer()')
"""
import base64
import ctypes
import json
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

import websocket

import browser_home

# Deadlines for what always happens; a loaded machine takes longer, a
# working one never needs the whole wait.
START_LIMIT = 60.0
STEP_LIMIT = 20.0

BROWSERS = ('chromium', 'firefox')


class BrowserFault(Exception):
    """The browser, its display or its protocol did not do what it must."""


class BrowserGone(BrowserFault):
    """The browser closed its end of the protocol: it is quitting."""


def wait_for(what, condition, limit=STEP_LIMIT, poll=0.005, why=None):
    """The condition's first true value; `why` says, when it does not come,
    what there is instead."""
    deadline = time.monotonic() + limit
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise BrowserFault(f'not within {limit:.0f} s: {what}' +
                               (f' ({why()})' if why else ''))
        time.sleep(poll)


def _own_group():
    # A run killed outright (a test's time-out) takes its Xvfb and browser
    # with it.
    ctypes.CDLL(None).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG
    os.setsid()


def _start(argv, log, **kwargs):
    return subprocess.Popen(argv, preexec_fn=_own_group, stdout=log, stderr=subprocess.STDOUT,
                            stdin=subprocess.DEVNULL, **kwargs)


def _stop(process):
    if process is None or process.poll() is not None:
        return
    try:
        os.killpg(process.pid, signal.SIGTERM)
        process.wait(10)
    except ProcessLookupError:
        pass
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()


def start_xvfb(width, height, log):
    """An Xvfb on a display number it picks itself; (process, ':N')."""
    read_end, write_end = os.pipe()
    process = subprocess.Popen(
        ['Xvfb', '-displayfd', str(write_end), '-nolisten', 'tcp', '-noreset',
         '-screen', '0', f'{width}x{height}x24'],
        pass_fds=[write_end], preexec_fn=_own_group, stdout=log, stderr=subprocess.STDOUT)
    os.close(write_end)
    number = b''
    try:
        while not number.endswith(b'\n'):
            chunk = os.read(read_end, 16)
            if not chunk:
                raise BrowserFault('Xvfb did not start')
            number += chunk
    finally:
        os.close(read_end)
    return process, ':' + number.decode().strip()


class Connection:
    """JSON commands and their answers over the browser's WebSocket."""

    def __init__(self, url):
        self.socket = websocket.create_connection(url, timeout=START_LIMIT,
                                                  suppress_origin=True)
        self.number = 0

    def call(self, method, params=None, **extra):
        self.number += 1
        try:
            self.socket.send(json.dumps({'id': self.number, 'method': method,
                                         'params': params or {}, **extra}))
            return self._answer(method)
        except (websocket.WebSocketException, OSError) as e:
            raise BrowserGone(f'{method}: the connection to the browser failed: {e}') from e

    def _answer(self, method):
        while True:
            text = self.socket.recv()
            if not text:
                raise BrowserGone(f'{method}: the browser closed the connection')
            message = json.loads(text)
            if message.get('id') != self.number:
                continue  # an event, which nothing here subscribes to
            if 'error' in message:
                raise BrowserFault(f"{method}: {message['error']} {message.get('message', '')}")
            return message['result']

    def close(self):
        try:
            self.socket.close()
        except (websocket.WebSocketException, OSError):
            pass


def _listening(process, log_path, start, pattern):
    """The WebSocket address the browser prints once it listens, in what
    its log got from `start` on."""
    def found():
        if process.poll() is not None:
            raise BrowserFault(f'the browser ended at the start (see {log_path})')
        with open(log_path, errors='replace') as f:
            f.seek(start)
            match = re.search(pattern, f.read())
        return match.group(1) if match else None
    return wait_for('the browser to listen for its remote protocol', found, START_LIMIT, 0.05)


class HeadedBrowser:
    """One headed browser window at (0, 0) of its own Xvfb screen, no
    window manager: `width` x `height` is the window and, unless `screen`
    says otherwise, the screen; the page at `scale` device pixels per CSS
    pixel."""

    def __init__(self, kind, width=1280, height=1024, scale=1, screen=None):
        if kind not in BROWSERS:
            raise ValueError(kind)
        self.kind = kind
        self.work = tempfile.mkdtemp(prefix=f'typeahead-{kind}-')
        self.log_path = os.path.join(self.work, 'browser.log')
        self.log = open(self.log_path, 'w')
        # Where the page's downloads go.
        self.downloads = os.path.join(self.work, 'downloads')
        os.makedirs(self.downloads)
        self.browser = self.xvfb = self.connection = None
        try:
            screen_width, screen_height = screen or (width, height)
            self.xvfb, self.display = start_xvfb(screen_width, screen_height, self.log)
            self.env = {**browser_home.environment(self.work), 'DISPLAY': self.display}
            for name in ('WAYLAND_DISPLAY', 'XAUTHORITY', 'MOZ_HEADLESS'):
                self.env.pop(name, None)
            self.size = (width, height, scale)
            self._launch()
        except BaseException:
            self.close()
            raise

    def _launch(self):
        if self.kind == 'chromium':
            self._start_chromium(*self.size)
        else:
            self._start_firefox(*self.size)
        self.window = wait_for('the browser window', self._find_window, START_LIMIT, 0.05)

    def _log_size(self):
        self.log.flush()
        return os.path.getsize(self.log_path)

    def alive(self):
        return self.browser.poll() is None

    def relaunch(self):
        """The browser anew, after it quit (a press may quit it)."""
        if self.connection:
            self.connection.close()
        _stop(self.browser)
        self._launch()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        if self.connection:
            try:
                self.connection.close()
            except OSError:
                pass
        _stop(self.browser)
        _stop(self.xvfb)
        self.log.close()
        shutil.rmtree(self.work, ignore_errors=True)

    # Starting ---------------------------------------------------------------

    def _start_chromium(self, width, height, scale):
        shutil.rmtree(os.path.join(self.work, 'profile'), ignore_errors=True)
        binary = shutil.which('chromium') or '/usr/bin/chromium'
        argv = [binary, f'--user-data-dir={os.path.join(self.work, "profile")}',
                '--remote-debugging-port=0', '--no-first-run', '--no-default-browser-check',
                '--disable-background-networking', '--disable-component-update',
                '--disable-sync', '--disable-quic', '--password-store=basic',
                # The browser stays when a press closes its last tab.
                '--keep-alive-for-test',
                '--window-position=0,0', f'--window-size={width},{height}',
                f'--force-device-scale-factor={scale}', 'about:blank']
        if os.geteuid() == 0:
            # --test-type: no bar about --no-sandbox across the page.
            argv[1:1] = ['--no-sandbox', '--test-type']
        start = self._log_size()
        self.browser = _start(argv, self.log, env=self.env)
        url = _listening(self.browser, self.log_path, start, r'DevTools listening on (ws://\S+)')
        self.connection = Connection(url)
        page = wait_for('the first tab', lambda: next(
            (t for t in self.connection.call('Target.getTargets')['targetInfos']
             if t['type'] == 'page'), None), START_LIMIT)
        self._attach(page['targetId'])
        self.connection.call('Browser.setDownloadBehavior',
                             {'behavior': 'allow', 'downloadPath': self.downloads})

    def _attach(self, target):
        self.target = target
        self.session = self.connection.call(
            'Target.attachToTarget', {'targetId': target, 'flatten': True})['sessionId']

    def _start_firefox(self, width, height, scale):
        profile = os.path.join(self.work, 'profile')
        shutil.rmtree(profile, ignore_errors=True)
        os.makedirs(profile)
        prefs = {
            # Nothing of a first run, nothing from the network.
            'browser.shell.checkDefaultBrowser': False,
            'browser.startup.homepage_override.mstone': 'ignore',
            'browser.startup.page': 0,
            'browser.aboutwelcome.enabled': False,
            'datareporting.policy.dataSubmissionEnabled': False,
            'toolkit.telemetry.reportingpolicy.firstRun': False,
            'app.normandy.enabled': False,
            'browser.safebrowsing.update.enabled': False,
            'extensions.update.enabled': False,
            'network.captive-portal-service.enabled': False,
            'network.connectivity-service.enabled': False,
            'services.settings.server': 'http://127.0.0.1:9/',
            'browser.sessionstore.resume_from_crash': False,
            'full-screen-api.transition-duration.enter': '0 0',
            'full-screen-api.transition-duration.leave': '0 0',
            'layout.css.devPixelsPerPx': str(float(scale)),
            # A download goes into downloads/ at once, with no panel or
            # window of its own.
            'browser.download.folderList': 2,
            'browser.download.dir': self.downloads,
            'browser.download.useDownloadDir': True,
            'browser.download.alwaysOpenPanel': False,
            'browser.download.panel.shown': True,
            # No sound device here: Firefox's stand-in for one, so that its
            # audio runs (Chromium's runs without a device).
            'media.cubeb.force_mock_context': True,
        }
        with open(os.path.join(profile, 'user.js'), 'w') as f:
            for name, value in prefs.items():
                f.write(f'user_pref({json.dumps(name)}, {json.dumps(value)});\n')
        binary = shutil.which('firefox-esr') or shutil.which('firefox') or '/usr/bin/firefox-esr'
        start = self._log_size()
        self.browser = _start([binary, '--no-remote', '--new-instance', '--profile', profile,
                               '--remote-debugging-port=0', '--width', str(width),
                               '--height', str(height), 'about:blank'], self.log, env=self.env)
        url = _listening(self.browser, self.log_path, start,
                         r'WebDriver BiDi listening on (ws://\S+)')
        self.connection = Connection(url + '/session')
        self.connection.call('session.new', {'capabilities': {}})
        self.context = self.connection.call('browsingContext.getTree')['contexts'][0]['context']

    def _windows(self):
        return subprocess.run(['xdotool', 'search', '--onlyvisible', '--pid',
                               str(self.browser.pid)], env=self.env, capture_output=True,
                              text=True).stdout.split()

    def _find_window(self):
        found = self._windows()
        return found[0] if len(found) == 1 else None

    # The protocols ----------------------------------------------------------

    def _call(self, method, params=None):
        if self.kind == 'chromium':
            return self.connection.call(method, params, sessionId=self.session)
        return self.connection.call(method, params)

    def js(self, expression):
        """The value of a JavaScript expression in the page (awaited if it is
        a promise), through JSON."""
        wrapped = f'(async () => JSON.stringify(await ({expression})))()'
        if self.kind == 'chromium':
            result = self._call('Runtime.evaluate', {'expression': wrapped, 'awaitPromise': True,
                                                     'returnByValue': True})
            if 'exceptionDetails' in result:
                raise BrowserFault(f'{expression}: {result["exceptionDetails"]}')
            text = result['result'].get('value')
        else:
            result = self._call('script.evaluate', {'expression': wrapped, 'awaitPromise': True,
                                                    'target': {'context': self.context}})
            if result.get('type') == 'exception':
                raise BrowserFault(f'{expression}: {result["exceptionDetails"]}')
            text = result['result'].get('value')
        return None if text is None else json.loads(text)

    def navigate(self, url):
        if self.kind == 'chromium':
            self._call('Page.navigate', {'url': url})
        else:
            self._call('browsingContext.navigate', {'context': self.context, 'url': url,
                                                    'wait': 'interactive'})
        wait_for(f'{url} to load', lambda: self.js(
            f'location.href === {json.dumps(url)} && document.readyState !== "loading"'))

    def hard_reload(self):
        """The page loaded again past every cache and service worker, as
        Shift-reload loads it (Chromium: Firefox's BiDi cannot yet)."""
        self._call('Page.reload', {'ignoreCache': True})

    def keep_only_page(self):
        """Closes every tab and window but the page's (a press may have
        opened some); whether the page was still there. If not, the page
        gets a new blank tab of its own (a tab the browser opened itself may
        keep the keyboard for its address bar)."""
        if self.kind == 'chromium':
            pages = [t['targetId'] for t in self.connection.call('Target.getTargets')['targetInfos']
                     if t['type'] == 'page']
            ours = self.target in pages
            if not ours:
                self._attach(self.connection.call('Target.createTarget',
                                                  {'url': 'about:blank'})['targetId'])
            for target in pages:
                if target != self.target:
                    self.connection.call('Target.closeTarget', {'targetId': target})
            self.connection.call('Target.activateTarget', {'targetId': self.target})
        else:
            contexts = [c['context'] for c in self.connection.call(
                'browsingContext.getTree', {'maxDepth': 0})['contexts']]
            ours = self.context in contexts
            if not contexts:
                raise BrowserGone('the last window closed: Firefox quits')
            if not ours:
                self.context = self.connection.call('browsingContext.create',
                                                    {'type': 'tab'})['context']
            for context in contexts:
                if context != self.context:
                    self.connection.call('browsingContext.close', {'context': context})
            self.connection.call('browsingContext.activate', {'context': self.context})
        # What was closed goes from the screen, leaving the page's window.
        wait_for('the other windows to close', lambda: len(self._windows()) == 1)
        return ours

    def screenshot(self):
        """The page's viewport as PNG bytes, in device pixels."""
        if self.kind == 'chromium':
            data = self._call('Page.captureScreenshot', {'format': 'png'})['data']
        else:
            data = self._call('browsingContext.captureScreenshot',
                              {'context': self.context})['data']
        return base64.b64decode(data)

    def click(self, element_id):
        """A trusted click on the element's centre: user activation, as the
        full-screen request needs. Measured after the next animation frame's
        steps, so that the page has laid itself out for a size that has just
        changed (its resize and full-screen handlers run there)."""
        x, y = self.js(f"new Promise((resolve) => requestAnimationFrame(() => {{"
                       f" const r = document.getElementById({json.dumps(element_id)})"
                       f".getBoundingClientRect();"
                       f" resolve([r.left + r.width / 2, r.top + r.height / 2]); }}))")
        if self.kind == 'chromium':
            for kind in ('mousePressed', 'mouseReleased'):
                self._call('Input.dispatchMouseEvent', {'type': kind, 'x': x, 'y': y,
                                                        'button': 'left', 'clickCount': 1})
        else:
            self._call('input.performActions', {'context': self.context, 'actions': [{
                'type': 'pointer', 'id': 'mouse', 'actions': [
                    {'type': 'pointerMove', 'x': round(x), 'y': round(y)},
                    {'type': 'pointerDown', 'button': 0}, {'type': 'pointerUp', 'button': 0}]}]})

    # X --------------------------------------------------------------------------

    def xdotool(self, *args):
        done = subprocess.run(['xdotool', *args], env=self.env, capture_output=True, text=True)
        if done.returncode != 0:
            raise BrowserFault(f'xdotool {" ".join(args)}: {done.stderr.strip()}')
        return done.stdout

    def keys(self, *chords):
        """Real X key presses, one chord after the other ('shift+KP_Home')."""
        self.xdotool('key', *chords)

    def focus_page(self):
        """The X keyboard focus on the window and the page's content in it:
        a real click at the middle of the page's screen."""
        def click():
            x, y = self.js("(() => { const r = document.getElementById('screen')"
                           ".getBoundingClientRect(); return [r.left + r.width / 2, "
                           "r.top + r.height / 2]; })()")
            left, top = self.viewport_origin()
            ratio = self.js('devicePixelRatio')
            # (--sync would wait for ever when the pointer is there already.)
            self.xdotool('mousemove', str(round(left + x * ratio)),
                         str(round(top + y * ratio)), 'click', '1')
        self._give_keyboard(click)

    def keep_keyboard(self):
        """The X keyboard focus given to the window again, and the page
        having it, before keys are typed after anything that may have moved
        it (full screen left, a window come and gone, a resize); where in
        the page the focus was stays."""
        self._give_keyboard(lambda: None)

    def _give_keyboard(self, then):
        # Once more where the page does not get it; the second time in vain
        # says where the focus is.
        for attempt in (1, 2):
            # A press may have closed the window and the page come back in another.
            self.window = wait_for('the browser window', self._find_window, START_LIMIT, 0.05)
            self.xdotool('windowfocus', '--sync', self.window)
            then()
            try:
                wait_for('the page to have the keyboard', lambda: self.js('document.hasFocus()'),
                         why=self.where_the_focus_is)
                return
            except BrowserFault as fault:
                if attempt == 2:
                    raise
                print(f'{fault}; giving the window the focus once more', flush=True)

    def where_the_focus_is(self):
        """Where the X keyboard focus is, and in the page, for a message."""
        done = subprocess.run(['xdotool', 'getwindowfocus', '-f'], env=self.env,
                              capture_output=True, text=True)
        focus = done.stdout.strip()
        if done.returncode != 0 or not focus:
            x = f'X focus on no window ({done.stderr.strip()})'
        elif focus == self.window:
            x = "X focus on the browser's window"
        else:
            x = f'X focus on window {focus}, not the browser\'s {self.window}'
        page = self.js("[document.hasFocus(), document.activeElement ? "
                       "document.activeElement.id || document.activeElement.tagName : null]")
        keys = 'the page has the keyboard' if page[0] else \
            "the page does not have the keyboard (the browser's own controls may)"
        return f'{x}; {keys}; the active element in the page: {page[1]}'

    def viewport_origin(self):
        """Where the page's viewport starts on the X screen, in pixels."""
        if self.kind == 'firefox':
            x, y, ratio = self.js('[mozInnerScreenX, mozInnerScreenY, devicePixelRatio]')
            return x * ratio, y * ratio
        # Chromium: the window at (0, 0) without a frame, the tabs and the
        # toolbar above the page.
        outer, inner, ratio = self.js('[outerHeight, innerHeight, devicePixelRatio]')
        return 0, (outer - inner) * ratio
