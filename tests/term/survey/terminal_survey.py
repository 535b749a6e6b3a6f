"""The key survey in a real terminal emulator.

Every key press of tests/term/survey/dosbox_reference.txt (what DOSBox's BIOS
stores for it) is made with real X key events into a terminal (TERMINALS
below: xterm, kitty, st, urxvt, lxterminal, alacritty, konsole, mlterm), each
on an Xvfb of its own. The terminal runs pty_recorder.py, which runs
typeahead and tells what the terminal sent and what typeahead's screen
shows; in a chain (CHAINS: xterm-tmux, say) the terminal runs a
multiplexer of the run's own, the multiplexer the recorder, which then
tells what the multiplexer sent. Each press is followed by a marker key;
the slots queued between two markers are what the press stored. After a
few presses F1 empties the buffer, as in the DOS survey.

usage:
  terminal_survey.py run TERMINAL TYPEAHEAD [options]
      surveys TERMINAL (one of TERMINALS, or a chain of CHAINS) and checks the
      results
  terminal_survey.py check TERMINAL RESULTS [options]
      checks results written by an earlier run (--results) again

options:
  --only FILE        survey only the presses listed in FILE (one a line)
  --results FILE     write what each press stored and sent to FILE
  --input-log FILE   keep the recorder's log of every byte the terminal
                     sent, with the time it came, in FILE
  --check-log        run typeahead with --log, and check that the log holds,
                     for each press, exactly the bytes the terminal sent as
                     whole events, and that what the events stored is what
                     the slot table showed
  --panel            run the terminal at 130x30, where the input panel shows
                     beside the PC's screen, and check the same of the
                     panel's lines as every frame showed them
  --candidates FILE  write an accepted-differences entry for every current
                     difference the checker would accept
  --report-only      print the figures, but let differences pass
  --all              print every press in the table, not only differences
  --reference FILE   what the BIOS stores (default: dosbox_reference.txt here)
  --companions FILE  presses DOSBox keeps for itself, in the reference's form,
                     with what an enhanced BIOS stores for them (default:
                     companions.txt here): surveyed with the others, never
                     counted, there only for a press that sends the same
                     bytes to be known as one no program could tell apart
  --accepted FILE    the accepted differences (default: accepted_TERMINAL.txt
                     here)
  --layout NAME      another country's keyboard (de, fr, uk, es): the X layout
                     of that country (setxkbmap) on the terminal's Xvfb, the
                     reference DOSBox's KEYB for it (dosbox_reference_NAME.txt),
                     typeahead told it (TYPEAHEAD_LAYOUT) but in kitty, which
                     says which key it was, and the accepted differences in
                     accepted_TERMINAL_NAME.txt

The check fails on every difference from the reference that the terminal's
accepted file (accepted_TERMINAL.txt) does not list, and on every entry of
that file that does not hold: an entry names the press, the bytes the
terminal sent for it and why the difference stays. It holds only while the
terminal sends exactly those bytes, and only if no program could do better:
the terminal sent nothing, or the same bytes as another surveyed press that
the PC stores differently, and typeahead stores for those bytes what the PC
stores for that other press. An entry whose bytes are "taken" names a
press the terminal keeps for a shortcut that takes the keyboard (a menu, a
search): the survey does not make it, and counts it apart. A press that
starts one of typeahead's
commands (emptying the buffer, help, ending) fails too, and so does a fault
of the survey itself. With --report-only only a fault fails. Exit status
77: a tool is missing.
"""
import argparse
import collections
import re
import ctypes
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
SKIP = 77
PR_SET_PDEATHSIG = 1

# Generous deadlines for things that always happen; a loaded machine takes
# longer, a correct one never needs the whole wait.
START_LIMIT = 60.0
STEP_LIMIT = 20.0
POLL = 0.01
# A press ends on facts: what the program stored for it (or, where it
# stores nothing, its marker key stored behind it), and, where the terminal
# reports key releases, the marker's release come in. The marker goes at
# once, for the terminal sends a press's bytes before the next key's: only
# where the press's bytes end in an escape sequence not yet complete (a
# lone ESC) does it wait for the program to have stored something, that is
# for its wait for the rest of the sequence to have run out, so that the
# marker is not read as the sequence's end. A press that sends nothing gives
# no fact to wait for: its marker goes after this long, and bytes that come
# later still come before the marker's.
NOTHING_SENT = 1.0
# A press whose end the survey cannot tell within STEP_LIMIT (its marker
# never showed) is surveyed once more in a new group, and the run says so;
# the second time is final.
TRIES = 2
# The buffer holds 15 keystrokes. A group starts with one guard keystroke,
# so that a press that empties the buffer shows; a new group starts while
# there is still room for a press that stores three keystrokes and its
# marker.
BUFFER_SLOTS = 15
ROOM_FOR_A_PRESS = 4

# The slot table: rows 7-22 of the PC's screen hold the slots at 1054-1084,
# the first byte in columns 22-24 and the second in 26-28; rows 1 and 3 give
# the head and tail addresses in columns 19-22. The PC's screen starts with
# FIRST_ROW, at the terminal's top left or, framed, a row and a column in.
FIRST_SLOT, LAST_SLOT = 1054, 1084
FIRST_ROW = "Buffer head is at"
HELP_TEXT = "This program displays the contents of the"
READY_TEXT = "Ready for you to enter keystrokes"


# Each terminal at its defaults: only the window size (80x25, or the size
# that has room for the input panel, as typeahead's own pseudo-terminal)
# and no configuration file of the user's. A terminal is its binaries (the
# first found runs), its command line around the recorder's at a size
# (columns, rows), the key reporting typeahead must turn on in it (the name
# pty_recorder.py gives it, or None for nothing), and what its environment
# needs besides, and the presses of F1-F4 it keeps for its own shortcuts
# (which the check of the command keys leaves out).
Terminal = collections.namedtuple("Terminal", "binaries command reporting environment kept",
                                  defaults=[()])
TERMINALS = {
    "xterm": Terminal(["xterm"], lambda b, p, c, r: [b, "-geometry", "%dx%d" % (c, r), "-e"] + p,
                      "xterm", {}),
    "st": Terminal(["stterm", "st"], lambda b, p, c, r: [b, "-g", "%dx%d" % (c, r), "-e"] + p,
                   None, {}),
    "kitty": Terminal(
        ["kitty"],
        lambda b, p, c, r: [b, "--config", "NONE", "-o", "initial_window_width=%dc" % c,
                            "-o", "initial_window_height=%dc" % r] + p,
        "kitty", {}),
    "urxvt": Terminal(["urxvt", "rxvt-unicode"],
                      lambda b, p, c, r: [b, "-geometry", "%dx%d" % (c, r), "-e"] + p, None, {}),
    # VTE, the engine of GNOME Terminal and xfce4-terminal.
    "lxterminal": Terminal(["lxterminal"],
                           lambda b, p, c, r: [b, "--geometry=%dx%d" % (c, r), "-e"] + p, None,
                           {}),
    # alacritty draws with OpenGL: in software under Xvfb.
    "alacritty": Terminal(
        ["alacritty"],
        lambda b, p, c, r: [b, "--config-file", os.devnull,
                            "-o", "window.dimensions.columns=%d" % c,
                            "-o", "window.dimensions.lines=%d" % r, "-e"] + p,
        None, {"LIBGL_ALWAYS_SOFTWARE": "1"}),
    "konsole": Terminal(
        ["konsole"],
        lambda b, p, c, r: [b, "--separate", "-p", "TerminalColumns=%d" % c,
                            "-p", "TerminalRows=%d" % r, "-e"] + p,
        None, {}),
    # mlterm keeps Ctrl-F1 (a new window), Ctrl-F2 (a new pty), Ctrl-F3 and
    # Ctrl-F4 (the next and previous pty), Shift-F1 and Shift-F2 (a split
    # screen).
    "mlterm": Terminal(["mlterm"], lambda b, p, c, r: [b, "-g", "%dx%d" % (c, r), "-e"] + p,
                       "mlterm", {},
                       ("ctrl+F1", "ctrl+F2", "ctrl+F3", "ctrl+F4", "shift+F1", "shift+F2")),
}


# typeahead inside a terminal multiplexer inside a terminal, or in a
# terminal set up as a user may have it: the chain's terminal, its
# multiplexer (None for the terminal alone), the lines of the multiplexer's
# configuration file (none: its defaults), X resources for the terminal,
# what goes through the multiplexer to the terminal before the presses
# (tmux passes it on with allow-passthrough on), the key reporting
# typeahead must turn on, whether Num Lock is on, and the run whose
# accepted differences hold (None: the chain's own).
Chain = collections.namedtuple(
    "Chain", "terminal multiplexer config resources passthrough reporting num_lock accepted_as",
    defaults=[False, None])
EXTENDED_KEYS = ("set -g extended-keys on",)
META_SENDS_ESCAPE = ("XTerm*metaSendsEscape: true",)
CHAINS = {
    "xterm-tmux": Chain("xterm", "tmux", (), (), b"", "tmux"),
    "xterm-tmux-extkeys": Chain("xterm", "tmux", EXTENDED_KEYS, (), b"", "tmux"),
    # Measured by hand (docs/terminals.md): the other terminal, the other
    # multiplexer, and the settings that help.
    "kitty-tmux": Chain("kitty", "tmux", (), (), b"", "tmux"),
    "st-tmux": Chain("st", "tmux", (), (), b"", "tmux"),
    "xterm-screen": Chain("xterm", "screen", (), (), b"", None),
    "xterm-tmux-meta": Chain("xterm", "tmux", (), META_SENDS_ESCAPE, b"", "tmux"),
    "xterm-tmux-extkeys-meta": Chain("xterm", "tmux", EXTENDED_KEYS, META_SENDS_ESCAPE, b"",
                                     "tmux"),
    # metaSendsEscape turned on from inside tmux, as a user can.
    "xterm-tmux-passthrough": Chain("xterm", "tmux", ("set -g allow-passthrough on",), (),
                                    b"\x1b[?1036h", "tmux"),
    # xterm with Num Lock on: the pad's keys are the digits, and the PC
    # stores what its Num Lock makes of them.
    "xterm-numlock": Chain("xterm", None, (), (), b"", "xterm", num_lock=True),
    # xterm with the VT220 keyboard of its resources, which typeahead sets
    # back to the PC keyboard while it runs: what the keys send, and so
    # what is accepted, is what a default xterm's are.
    "xterm-vt220": Chain("xterm", None, (), ("XTerm*keyboardType: vt220",), b"", "xterm",
                         accepted_as="xterm"),
}
# The other countries' keyboards: the X layout of each.
LAYOUTS = {"de": "de", "fr": "fr", "uk": "gb", "es": "es"}

# Set last through the multiplexer: once the terminal's window has this
# title, the terminal has taken what went before it.
PASSED_THROUGH = "typeahead-survey-passed-through"


class Tmux:
    """A tmux server of the run's own, on a socket in its scratch directory."""
    binary = "tmux"
    # The prefix key: tmux takes the key after it as a command.
    keeps = {"ctrl+b": "tmux's prefix key"}

    def __init__(self, work):
        self.socket = os.path.join(work, "tmux.sock")
        self.config = os.path.join(work, "tmux.conf")

    def environment(self, env):
        pass

    def command(self, program):
        return ["tmux", "-S", self.socket, "-f", self.config, "new-session"] + program

    def attached(self, env):
        """Whether the terminal's client is attached, and so gets what the
        pane passes through."""
        return subprocess.run(["tmux", "-S", self.socket, "list-clients"], env=env,
                              capture_output=True, text=True).stdout.strip() != ""

    @staticmethod
    def passthrough(data):
        return b"\x1bPtmux;" + data.replace(b"\x1b", b"\x1b\x1b") + b"\x1b\\"

    def stop(self, env):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class GnuScreen:
    """A GNU screen session of the run's own, its socket in the run's
    scratch directory."""
    binary = "screen"
    keeps = {"ctrl+a": "screen's command key"}

    def __init__(self, work):
        self.sockets = os.path.join(work, "screen")
        os.makedirs(self.sockets, mode=0o700)
        self.config = os.path.join(work, "screenrc")

    def environment(self, env):
        env["SCREENDIR"] = self.sockets

    def command(self, program):
        return ["screen", "-c", self.config, "-S", "survey"] + program

    def stop(self, env):
        subprocess.run(["screen", "-S", "survey", "-X", "quit"], env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


MULTIPLEXERS = {"tmux": Tmux, "screen": GnuScreen}


class SurveyFault(Exception):
    """The survey itself could not go on."""


class CommandStarted(Exception):
    """A press made typeahead act on a command."""

    def __init__(self, what, stored, sent):
        super().__init__(what)
        self.what = what
        self.stored = stored
        self.sent = sent


# --- data files ----------------------------------------------------------------


def slots_text(slots):
    return " ".join("%02x %02x" % s for s in slots) if slots else "-"


def parse_slots(words):
    if words == ["-"]:
        return ()
    if not words or len(words) % 2:
        raise ValueError("bad stored bytes: %s" % " ".join(words))
    values = [int(w, 16) for w in words]
    return tuple(zip(values[0::2], values[1::2]))


def sent_text(sent):
    return sent.hex() if sent else "-"


def parse_sent(word):
    return b"" if word == "-" else bytes.fromhex(word)


def data_lines(path):
    with open(path) as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                yield line


def read_reference(path):
    """press -> (make code, modifier letter, slots), in the file's order."""
    reference = {}
    for line in data_lines(path):
        words = line.split()
        reference[words[0]] = (int(words[1]), words[2], parse_slots(words[3:]))
    return reference


# The numeric pad's keys that Num Lock turns into digits. On the PC Num
# Lock and Shift cancel for them: with Num Lock on each stores, alone and
# with Shift, what it stores with Num Lock off with Shift the other way.
NUM_LOCK_KEYS = ("KP_Home", "KP_Up", "KP_Prior", "KP_Left", "KP_Begin", "KP_Right", "KP_End",
                 "KP_Down", "KP_Next", "KP_Insert", "KP_Delete")


def with_num_lock(reference):
    """The reference as the PC stores its presses with Num Lock on."""
    turned = dict(reference)
    for press, (make, held, _) in reference.items():
        key = press.split("+")[-1]
        if key in NUM_LOCK_KEYS and held in ("-", "S"):
            other = "shift+" + key if held == "-" else key
            turned[press] = (make, held, reference[other][2])
    return turned


def num_lock_off(reference, sent_path):
    """Each press of a results file, made with Num Lock off: name -> (the
    bytes the terminal sent, what the PC stores)."""
    results, _ = read_results(sent_path)
    return {press + " with Num Lock off": (sent, reference[press][2])
            for press, (_, sent) in results.items() if press in reference}


def read_results(path):
    """press -> (slots, sent), and the presses that started commands."""
    results, commands = {}, {}
    for line in data_lines(path):
        press, stored, sent, *rest = line.split("\t")
        results[press] = (parse_slots(stored.split()), parse_sent(sent))
        if rest:
            commands[press] = rest[0]
    return results, commands


def write_results(path, results, commands):
    with open(path, "w") as f:
        f.write("# press\tstored\tsent (hex)\tcommand started\n")
        for press, (slots, sent) in results.items():
            extra = "\t" + commands[press] if press in commands else ""
            f.write("%s\t%s\t%s%s\n" % (press, slots_text(slots), sent_text(sent), extra))


# In place of the bytes sent: a press the survey does not make, since the
# terminal's own shortcut for it takes the keyboard (a menu, a search) and
# the keys after it would go there.
TAKEN = "taken"


def read_accepted(path):
    """press -> (sent, reason); sent is None for a press the terminal takes."""
    accepted = {}
    if not os.path.exists(path):
        return accepted
    for line in data_lines(path):
        words = line.split(None, 2)
        if len(words) < 3:
            raise ValueError("%s: an entry needs press, bytes sent and reason: %s" % (path, line))
        sent = None if words[1] == TAKEN else parse_sent(words[1])
        accepted[words[0]] = (sent, words[2])
    return accepted


# --- processes -----------------------------------------------------------------


def die_with_parent():
    # A survey killed outright (a test's time-out) takes its Xvfb and
    # terminal with it.
    ctypes.CDLL(None).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)
    os.setsid()


class Processes:
    def __init__(self):
        self.started = []
        self.stoppers = []

    def at_stop(self, stop):
        """Something that does not end with the processes started here (a
        multiplexer's server): stop() ends it, after them."""
        self.stoppers.append(stop)

    def start(self, argv, **kwargs):
        p = subprocess.Popen(argv, preexec_fn=die_with_parent, **kwargs)
        self.started.append(p)
        return p

    def stop_all(self):
        for p in reversed(self.started):
            if p.poll() is None:
                try:
                    os.killpg(p.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    os.killpg(p.pid, signal.SIGKILL)
                    p.wait()
        for stop in self.stoppers:
            stop()


def wait_for(what, condition, limit=None):
    deadline = time.monotonic() + (STEP_LIMIT if limit is None else limit)
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise SurveyFault("timed out waiting for " + what)
        time.sleep(POLL)


def start_xvfb(processes, work):
    read_end, write_end = os.pipe()
    # Wide enough for a terminal of 130 columns, which some keep inside
    # the screen.
    processes.start(
        ["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-noreset",
         "-screen", "0", "1600x900x24"],
        pass_fds=[write_end], stdout=open(os.path.join(work, "xvfb.log"), "w"),
        stderr=subprocess.STDOUT)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + START_LIMIT
    while not number.endswith(b"\n"):
        if time.monotonic() > deadline:
            raise SurveyFault("Xvfb did not start")
        chunk = os.read(read_end, 16)
        if not chunk:
            raise SurveyFault("Xvfb did not start (see xvfb.log)")
        number += chunk
    os.close(read_end)
    return ":" + number.decode().strip()


# --- the terminal with typeahead in it -----------------------------------------


class Screen:
    def __init__(self, rows):
        self.rows = rows
        # The PC's 80x25 wherever it is on the terminal.
        self.pc = rows
        for top, row in enumerate(rows):
            left = row.find(FIRST_ROW)
            if left >= 0:
                self.pc = [r[left:left + 80] for r in rows[top:top + 25]]
                break

    def text(self):
        return "\n".join(self.rows)

    def shows_help(self):
        return HELP_TEXT in self.text()

    def queue(self):
        """The queued slots from head to tail, or None if the rows are not
        the live display."""
        queued = self.queued()
        return None if queued is None else tuple(slot for _, slot in queued)

    def queued(self):
        """The queued slots from head to tail, each with its address, or None
        if the rows are not the live display."""
        try:
            head = int(self.pc[0][18:22])
            tail = int(self.pc[2][18:22])
            slots = {}
            for row in self.pc[6:22]:
                slots[int(row[0:4])] = (int(row[21:24]), int(row[25:28]))
        except (ValueError, IndexError):
            return None
        queued = []
        address = head
        while address != tail:
            if address not in slots or len(queued) >= BUFFER_SLOTS:
                return None
            queued.append((address, slots[address]))
            address = address + 2 if address < LAST_SLOT else FIRST_SLOT
        return tuple(queued)


class State:
    def __init__(self, answer):
        self.length = answer["length"]
        self.input = bytes.fromhex(answer["input"])
        self.screen = Screen(answer["screen"])
        self.exited = answer["exited"]
        self.reporting = answer["reporting"]
        self.cursor_hidden = answer.get("cursor_hidden", False)
        self.terminal_size = answer.get("terminal_size")

# The primary device attributes' answer, which every terminal sends last of
# its answers to typeahead's queries.
DEVICE_ANSWER = re.compile(rb"\x1b\[\?[0-9;]*c")

# Keys whose bytes the modes typeahead turns on change (the kitty protocol,
# metaSendsEscape, modifyOtherKeys, the application keypad): pressed before
# typeahead runs and after it has ended, they must send the same. The key
# after each marks its end; none of them ends in its byte.
MODE_KEYS = ["alt+a", "ctrl+1", "shift+Return", "ctrl+BackSpace", "KP_Enter", "KP_Subtract",
             "KP_Up", "Up", "shift+Tab", "a"]
MODE_KEYS_MARKER = ("x", b"x")


def reporting_in(run):
    return CHAINS[run].reporting if run in CHAINS else TERMINALS[run].reporting


def kept_by_multiplexer(run):
    """The presses the run's multiplexer keeps for itself: press -> why."""
    multiplexer = CHAINS[run].multiplexer if run in CHAINS else None
    return MULTIPLEXERS[multiplexer].keeps if multiplexer else {}


def x_dead_keys(env):
    """The X key codes and levels (1 alone, 2 Shift, 3 AltGr) whose key symbol
    is a dead key in the X server's keymap now."""
    keymap = subprocess.run(["xkbcomp", "-xkb", env["DISPLAY"], "-"], env=env,
                            capture_output=True, text=True, check=True).stdout
    codes = {name: int(code) for name, code in re.findall(r"<(\w+)>\s*=\s*(\d+);", keymap)}
    dead = set()
    for name, body in re.findall(r"key <(\w+)>\s*{([^}]*)}", keymap):
        symbols = re.search(r"symbols\[Group1\]\s*=\s*\[([^\]]*)\]", body) or \
            re.match(r"\s*\[([^\]]*)\]", body)
        for level, symbol in enumerate(symbols.group(1).split(",") if symbols else [], 1):
            if symbol.strip().startswith("dead_") and name in codes:
                dead.add((codes[name], level))
    return dead


class Session:
    """typeahead in the terminal (through the multiplexer of a chain), the
    recorder's control socket, xdotool."""

    def __init__(self, run, typeahead, work, processes, layout=None, log=None, panel=False):
        chain = CHAINS.get(run)
        terminal = chain.terminal if chain else run
        self.kind = TERMINALS[terminal]
        binary = next(filter(None, map(shutil.which, self.kind.binaries)), None)
        self.work = work
        self.display = start_xvfb(processes, work)
        env = self.environment()
        self.dead_keys = set()
        if layout:
            subprocess.run(["setxkbmap", "-display", self.display, LAYOUTS[layout]], env=env,
                           check=True)
            self.dead_keys = x_dead_keys(env)
            # kitty says which key it was; every other terminal only the
            # character, which typeahead reads by the layout it is told.
            if reporting_in(run) != "kitty":
                env["TYPEAHEAD_LAYOUT"] = layout
        control = os.path.join(work, "control")
        size = PANEL_SIZE if panel else (80, 25)
        # The panel's lines as each frame showed them.
        self.panel = Panel() if panel else None
        program = [sys.executable, os.path.join(HERE, "pty_recorder.py"), "--hold",
                   "--size", "%dx%d" % size] + (["--frames"] if panel else []) + [
                   control, os.path.join(work, "input.log"), typeahead] + (
                   ["--log", log] if log else [])
        if chain and chain.resources:
            resources = os.path.join(work, "resources")
            with open(resources, "w") as f:
                f.write("".join(line + "\n" for line in chain.resources))
            env["XENVIRONMENT"] = resources
        if chain and chain.multiplexer:
            program = self.through(chain, program, env, processes)
        self.terminal = processes.start(
            self.kind.command(binary, program, *size), env=env, cwd=work,
            stdout=open(os.path.join(work, "terminal.log"), "w"), stderr=subprocess.STDOUT)
        self.env = env
        reporting = reporting_in(run)

        def connected():
            if self.terminal.poll() is not None:
                raise SurveyFault("%s ended at the start (see terminal.log)" % terminal)
            try:
                s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                s.connect(control)
                return s
            except OSError:
                return None

        self.control = wait_for("the recorder in " + terminal, connected, START_LIMIT)
        self.replies = self.control.makefile("r")
        self.window = wait_for("the terminal's window", self.find_window, START_LIMIT)
        self.xdotool("windowfocus", "--sync", self.window)
        if chain and chain.passthrough:
            self.pass_through(chain.passthrough)
        if chain and chain.num_lock:
            # Num Lock sends nothing: over once the X server says so.
            self.press("Num_Lock")
            wait_for("Num Lock to go on", self.num_lock_on)
        if panel and not (chain and chain.multiplexer):
            # (A multiplexer's pane is smaller by its status line; typeahead
            # has the size all the same.)
            try:
                wait_for("the window", lambda: self.state().terminal_size == list(size))
            except SurveyFault:
                raise SurveyFault("%s's window is %s, not %dx%d" % (
                    terminal, "x".join(map(str, self.state().terminal_size or ["?"])), *size))
        # What the keys send as the terminal was found, then typeahead.
        wait_for("%s to take keys with their modifiers" % terminal, self.takes_modifiers,
                 START_LIMIT)
        self.keys_before = self.mode_keys()
        self.command("start")
        wait_for("typeahead to be ready", lambda: READY_TEXT in self.state().screen.text(),
                 START_LIMIT)
        # A terminal slow to answer (a loaded machine) gets its reporting
        # once it has: the presses wait for its answers, which typeahead
        # reads before any key that comes after them, and for the
        # reporting they make typeahead turn on.
        wait_for("%s's answers to typeahead's queries" % run,
                 lambda: DEVICE_ANSWER.search(self.state().input), START_LIMIT)
        if reporting:
            wait_for("typeahead to turn on %s's key reporting" % reporting,
                     lambda: self.state().reporting == reporting, START_LIMIT)

    def through(self, chain, program, env, processes):
        """The command that runs the program in the chain's multiplexer,
        whose server goes when the processes do."""
        multiplexer = MULTIPLEXERS[chain.multiplexer](self.work)
        multiplexer.environment(env)
        processes.at_stop(lambda: multiplexer.stop(env))
        with open(multiplexer.config, "w") as f:
            f.write("".join(line + "\n" for line in chain.config))
        self.multiplexer = multiplexer
        return multiplexer.command(program)

    def pass_through(self, data):
        """The bytes through the multiplexer to the terminal, once its
        client is there to take them; over when the terminal has."""
        wait_for("the multiplexer's client", lambda: self.multiplexer.attached(self.env),
                 START_LIMIT)
        title = b"\x1b]2;" + PASSED_THROUGH.encode() + b"\x07"
        self.control.sendall(b"write %s\n" % self.multiplexer.passthrough(data + title).hex()
                             .encode())
        self.replies.readline()
        wait_for("the terminal to take what was passed through",
                 lambda: self.window_name() == PASSED_THROUGH)

    def num_lock_on(self):
        return re.search(r"Num Lock:\s+on", subprocess.run(
            ["xset", "q"], env=self.env, capture_output=True, text=True).stdout) is not None

    def window_name(self):
        return subprocess.run(["xdotool", "getwindowname", self.window], env=self.env,
                              capture_output=True, text=True).stdout.strip()

    def environment(self):
        env = dict(os.environ)
        # Nothing of the user's or of the terminal the survey runs in:
        # no configuration files, no inherited terminal variables.
        for name in ("TERM", "COLORTERM", "TMUX", "STY", "WAYLAND_DISPLAY", "KITTY_WINDOW_ID",
                     "KITTY_PID", "VTE_VERSION", "XAUTHORITY", "XENVIRONMENT"):
            env.pop(name, None)
        home = os.path.join(self.work, "home")
        for sub in ("", "config", "cache", "data", "runtime"):
            os.makedirs(os.path.join(home, sub), mode=0o700, exist_ok=True)
        env.update({
            "DISPLAY": self.display,
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, "config"),
            "XDG_CACHE_HOME": os.path.join(home, "cache"),
            "XDG_DATA_HOME": os.path.join(home, "data"),
            "XDG_RUNTIME_DIR": os.path.join(home, "runtime"),
            "LC_ALL": "C.UTF-8",
            "KITTY_DISABLE_WAYLAND": "1",
        })
        env.update(self.kind.environment)
        return env

    def find_window(self):
        found = subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--pid", str(self.terminal.pid)],
            env=self.env, capture_output=True, text=True).stdout.split()
        return found[0] if found else None

    def xdotool(self, *args):
        done = subprocess.run(["xdotool"] + list(args), env=self.env, capture_output=True,
                              text=True)
        if done.returncode != 0:
            raise SurveyFault("xdotool %s: %s" % (" ".join(args), done.stderr.strip()))

    def press(self, key):
        """A press of the survey: its keys, one after the other."""
        self.xdotool("key", *key.split(","))

    def dead_in_x(self, press):
        """Whether the X layout makes the press's last key a dead key, which
        types nothing until the key after it."""
        *held, key = press.split(",")[-1].split("+")
        level = 3 if "108" in held else 2 if "shift" in held else 1
        return key.isdigit() and (int(key), level) in self.dead_keys

    def command(self, line):
        self.control.sendall(line.encode() + b"\n")
        answer = self.replies.readline()
        if not answer:
            raise SurveyFault("the recorder has gone")
        return json.loads(answer)

    def state(self, offset=0):
        answer = self.command("state %d" % offset)
        if self.panel is not None:
            for rows in answer["frames"]:
                self.panel.add_frame(rows)
        return State(answer)

    def sends(self, key):
        """What the key sends now, read up to the marker pressed after it."""
        name, marker = MODE_KEYS_MARKER
        offset = self.state().length
        self.press(key)
        self.press(name)
        s = wait_for("the marker after " + key,
                     lambda: (lambda s: s if s.input.endswith(marker) else None)(
                         self.state(offset)))
        return s.input[:-len(marker)]

    def mode_keys(self):
        """What each of MODE_KEYS sends now."""
        return {key: self.sends(key) for key in MODE_KEYS}

    def takes_modifiers(self):
        """Whether a key pressed with a modifier comes with it: a terminal
        just mapped may read its first keys before the modifiers' state
        (alacritty on a loaded machine sent Alt-a, its first press, as a)."""
        return self.sends("shift+a") == b"A"

    def commands_work(self):
        """F1 with Ctrl or Alt, F4 with Shift or Ctrl, which the survey's
        presses leave out (but those the terminal keeps): what did not act
        as the command it is."""
        problems = []
        self.commands_checked = []
        self.press("F1")
        if not self.waits_for(lambda s: s.screen.queue() == ()):
            return ["F1 did not empty the buffer"]
        for key in ("ctrl+F1", "alt+F1"):
            if key in self.kind.kept:
                continue
            self.commands_checked.append(key)
            self.press("a")
            if not self.waits_for(lambda s: s.screen.queue() == ((0x61, 0x1E),)):
                return ["a was not stored after F1"]
            self.press(key)
            if not self.waits_for(lambda s: s.screen.queue() == ()):
                problems.append("%s did not empty the buffer" % key)
        for key in ("shift+F4", "ctrl+F4"):
            if key in self.kind.kept:
                continue
            self.commands_checked.append(key)
            self.press(key)
            if not self.waits_for(lambda s: s.screen.shows_help()):
                problems.append("%s did not show the help screen" % key)
                continue
            self.press("x")
            if not self.waits_for(lambda s: s.screen.queue() is not None):
                problems.append("no live display after the help %s showed" % key)
        return problems

    def waits_for(self, condition):
        try:
            return wait_for("a command", lambda: condition(self.state()))
        except SurveyFault:
            return False

    def left_as_found(self):
        """typeahead ended with Shift-F3; what differs from the terminal as
        it was found: the keys in MODE_KEYS, the cursor."""
        self.press("shift+F3")
        if not self.waits_for(lambda s: s.exited is not None):
            return ["shift+F3 did not end typeahead"]
        s = self.state()
        problems = []
        if s.exited != 0:
            problems.append("typeahead ended with status %d" % s.exited)
        if s.cursor_hidden:
            problems.append("the cursor is still hidden")
        after = self.mode_keys()
        for key, before in self.keys_before.items():
            if after[key] != before:
                problems.append("%s sends %s, before typeahead %s" % (
                    key, printable(after[key]), printable(before)))
        return problems

    def close(self):
        try:
            self.control.sendall(b"quit\n")
        except OSError:
            pass


# --- the survey ----------------------------------------------------------------


def marker_for(press):
    # "a" marks every press, "b" the presses of the A key itself.
    if press.split("+")[-1] == "a":
        return "b", b"b", (0x62, 0x30)
    return "a", b"a", (0x61, 0x1E)


def key_forms(key_bytes, releases):
    """What the terminal sends for an unmodified letter key: the character
    itself, or, with the kitty keyboard protocol on, its press (CSI 97 u,
    or CSI 97 :: 113 u where the key is another in the US layout) and,
    where releases are reported, its release (CSI 97 ; 1 : 3 u) too."""
    code = re.escape(str(key_bytes[0]).encode()) + rb"(?:::[0-9]+)?"
    press = rb"\x1b\[" + code + rb"u"
    if releases:
        return (press + rb"\x1b\[" + code + rb";1:3u",)
    return (re.escape(key_bytes), press)


def key_sent(sent, key_bytes, releases):
    """Where the letter key's bytes start at the end of what the terminal
    sent, or -1 while they have not all come."""
    for form in key_forms(key_bytes, releases):
        found = re.search(form + rb"\Z", sent)
        if found:
            return found.start()
    return -1


# An escape sequence still open at the end of the bytes: ESC alone, or
# ESC [ / ESC O with no final byte yet. rxvt's Shift forms end in '$'.
UNFINISHED_SEQUENCE = re.compile(rb"\x1b(\[[\x20-\x3f]*|O)?\Z")
RXVT_SHIFT_FORM = re.compile(rb"\x1b\[[0-9;]+\$\Z")


def sequence_unfinished(sent):
    """Whether the program may still wait for more of a sequence: the next
    bytes to come, the marker's, would be read as part of it."""
    return bool(UNFINISHED_SEQUENCE.search(sent)) and not RXVT_SHIFT_FORM.search(sent)


STORED = re.compile(r"([0-9A-F]{2}) ([0-9A-F]{2}) at ([0-9]+)")


def stored_in(outcome):
    """The keystrokes an outcome says were stored: (code, scan, address)."""
    return tuple((int(c, 16), int(k, 16), int(a)) for c, k, a in STORED.findall(outcome))


def names_reporting(reporting, said):
    """Whether the words of the log's first line or the panel's, after the
    terminal, name the reporting the survey expects."""
    return (reporting == "kitty") == said.startswith("kitty protocol")


# What the survey saw of a press besides what it stored and sent: the
# addresses the slot table showed its slots at, and the bytes of the marker
# key after it.
Seen = collections.namedtuple("Seen", "addresses marker")


def whole_events(events, start, sent):
    """The end of the events from start whose bytes are sent, or None."""
    got, end = b"", start
    while end < len(events) and events[end][0] is not None and len(got) < len(sent):
        got += events[end][0]
        end += 1
    return end if got == sent else None


def press_problems(events, results, commands, seen, source):
    """What the events of the log or the panel's lines (source) get wrong,
    each event its bytes (None where they cannot be read) and the keystrokes
    it stored, (code, scan, address): a press's bytes are not the bytes of
    whole events in the order pressed, followed by its marker's where known
    (seen: press -> Seen); or those events, up to the marker's, stored other
    keys than the slot table showed, or at other addresses."""
    problems = []
    at = 0
    for press, (slots, sent) in results.items():
        if not sent or press in commands:
            continue
        known = (seen or {}).get(press)
        start, end = at, None
        while start < len(events):
            end = whole_events(events, start, sent)
            if end is not None and (known is None or
                                    whole_events(events, end, known.marker) is not None):
                break
            start, end = start + 1, None
        if end is None:
            problems.append("%s: no whole %s with its bytes %s" % (press, source, sent.hex()))
            continue
        at = end
        # The press's keys, and what the marker's key stored before its own
        # (an Alt + pad entry it ended).
        stored = [k for i in range(start, end) for k in events[i][1]]
        if end < len(events) and events[end][1]:
            stored += events[end][1][:-1]
        if tuple(k[:2] for k in stored) != tuple(slots) or \
                known is not None and tuple(k[2] for k in stored) != known.addresses:
            problems.append("%s: the %s stored %s, the slot table showed %s" % (
                press, source, stored_text(stored),
                stored_text([s + (a,) for s, a in zip(slots, known.addresses)]) if known
                else slots_text(slots)))
    return problems


def stored_text(stored):
    return ", ".join("%02x %02x at %d" % k for k in stored) if stored else "-"


def log_problems(path, results, commands, reporting, seen=None):
    """What typeahead's log (--log) gets wrong: its first line names no
    terminal, or the reporting the survey expects; or its events do not
    hold a press as press_problems says."""
    with open(path) as f:
        lines = [json.loads(line) for line in f]
    if not lines or "terminal" not in lines[0]:
        return ["no first line naming the terminal"]
    problems = []
    if not names_reporting(reporting, lines[0]["reporting"]):
        problems.append("the first line says %s" % lines[0]["reporting"])
    events = [(bytes.fromhex(e["bytes"]), stored_in(e["outcome"])) for e in lines[1:]]
    return problems + press_problems(events, results, commands, seen, "events")


# --- the input panel, read off the screen -----------------------------------


# The terminal's size with room for the input panel beside the PC's screen.
PANEL_SIZE = (130, 30)
# The panel's row under its first line, which names the terminal and the
# reporting; the lines, one event each, follow: the milliseconds in five
# columns, then the fields two spaces apart, those that do not fit on a row
# on the next, six columns in. A field never goes on over a row's end.
LEGEND = "ms  bytes  as text  key  codes  outcome"
FIRST_ROW_OF_A_LINE = re.compile(r" {0,4}\d+( |$)")
INDENT = " " * 6
FIELD_END = r"(?: *\n {6}|  )"
PANEL_BYTES = re.compile(r" *\d+" + FIELD_END + r"(-|[0-9a-f]{2}(?: [0-9a-f]{2})*)(?=" +
                         FIELD_END + ")")


def panel_text(sent):
    """The bytes as the panel's text shows them: controls in caret notation,
    bytes beyond ASCII as '.'."""
    return "".join("^" + chr(b + 0x40) if b < 0x20 else "^?" if b == 0x7F else
                   "." if b >= 0x80 else chr(b) for b in sent)


def panel_view(rows):
    """The panel in a frame's rows: its first line and its lines (each the
    text of its rows, a newline between), or None where no panel shows its
    lines (none at this size, or its help in their place)."""
    for at, row in enumerate(rows):
        left = row.find(LEGEND)
        if left >= 0 and not row[left + len(LEGEND):].strip():
            break
    else:
        return None
    header = []
    for row in reversed(rows[:at]):
        if not row[left:].strip():
            break
        header.insert(0, row[left:].strip())
    lines, ended = [], False
    for row in (r[left:] for r in rows[at + 1:]):
        if not row.strip():
            ended = True
        elif ended:
            return None
        elif FIRST_ROW_OF_A_LINE.match(row):
            lines.append(row)
        elif row.startswith(INDENT) and lines:
            lines[-1] += "\n" + row
        else:
            return None
    return " ".join(header), lines


def panel_event(line):
    """A panel line's bytes (None where the line does not show them whole)
    and what it says was stored."""
    found = PANEL_BYTES.match(line)
    if not found:
        return None, ()
    sent = b"" if found.group(1) == "-" else bytes.fromhex(found.group(1))
    rest = line[found.end():]
    if sent:
        text = re.match(FIELD_END + re.escape(panel_text(sent)) + "(?=" + FIELD_END + ")", rest)
        if not text:
            return None, ()
        rest = rest[text.end():]
    fields = re.split(FIELD_END, rest.rstrip())
    if len(fields) < 4 or fields[0]:
        return None, ()
    return sent, stored_in(fields[-1])


class Panel:
    """The input panel's lines as the frames showed them, in order, each
    once. A frame shows the lines of the one before and those added since;
    or, the panel having moved up, the newest that fit in half of it, which
    may begin with the last of those the frame before showed."""

    def __init__(self):
        self.header = None
        self.lines = []
        self.shown = []

    def add_frame(self, rows):
        view = panel_view(rows)
        if view is None:
            return
        self.header, shown = view
        # The most lines the frame before ended with that this one begins with.
        kept = next(k for k in range(min(len(self.shown), len(shown)), -1, -1)
                    if self.shown[len(self.shown) - k:] == shown[:k])
        self.lines += shown[kept:]
        self.shown = shown

    def problems(self, results, commands, reporting, seen):
        """What the panel gets wrong, as the log's check says for the log."""
        if self.header is None:
            return ["never shown"]
        problems = []
        if not names_reporting(reporting, self.header.split(" · ", 1)[-1]):
            problems.append("its first line says %s" % self.header)
        events = [panel_event(line) for line in self.lines]
        return problems + press_problems(events, results, commands, seen, "lines")


class Survey:
    def __init__(self, session, releases):
        self.session = session
        # Whether the terminal reports key releases (the kitty protocol as
        # typeahead turns it on): a key is over once its release has come.
        self.releases = releases
        self.queue = ()
        self.retried = []
        self.seen = {}  # press -> Seen

    def check_for_commands(self, state, before):
        """What command ran, if the program or the screen says one did."""
        if state.exited is not None:
            return "typeahead ended (status %d)" % state.exited
        if state.screen.shows_help():
            return "the help screen appeared"
        queue = state.screen.queue()
        if queue is not None and queue[: len(before)] != before:
            return "the buffer was emptied"
        return None

    def wait(self, what, offset, before, condition, limit=None):
        def step():
            s = self.session.state(offset)
            started = self.check_for_commands(s, before)
            if started:
                raise CommandStarted(started, (), s.input)
            return s if condition(s) else None

        return wait_for(what, step, limit)

    def new_group(self):
        """F1 empties the buffer; then the guard keystroke, over once it is
        stored and, where releases come, released."""
        start = self.session.state()
        self.session.press("F1")
        wait_for("F1 to empty the buffer", lambda: self.session.state().length > start.length
                 and self.session.state().screen.queue() == ())
        offset = self.session.state().length
        self.session.press("a")

        def guarded():
            s = self.session.state(offset)
            return s.screen.queue() == ((0x61, 0x1E),) and key_sent(s.input, b"a",
                                                                   self.releases) >= 0

        wait_for("the guard keystroke", guarded)
        self.queue = ((0x61, 0x1E),)

    def measure(self, press):
        """What one press stored and sent."""
        if len(self.queue) > BUFFER_SLOTS - ROOM_FOR_A_PRESS:
            self.new_group()
        name, marker_bytes, marker_slot = marker_for(press)
        before = self.queue
        offset = self.session.state().length
        pressed = time.monotonic()
        # A key the X layout makes dead where KEYB's is not: a space ends it,
        # as a person would, and what the two sent is the press's.
        self.session.press(press + (",space" if self.session.dead_in_x(press) else ""))

        def marker_may_go(s):
            if s.length == offset:
                return time.monotonic() - pressed >= NOTHING_SENT
            if not sequence_unfinished(s.input):
                return True
            queue = s.screen.queue()
            return queue is not None and len(queue) > len(before)

        self.wait("the program to take " + press, offset, before, marker_may_go)
        self.session.press(name)

        def marked(s):
            queue = s.screen.queue()
            full = queue is not None and len(queue) == BUFFER_SLOTS
            return queue is not None and key_sent(s.input, marker_bytes, self.releases) >= 0 \
                and (queue[-1:] == (marker_slot,) and len(queue) > len(before) or full)

        try:
            s = self.wait("the marker after " + press, offset, before, marked)
        except CommandStarted as started:
            at = key_sent(started.sent, marker_bytes, self.releases)
            started.sent = started.sent[:at] if at >= 0 else started.sent
            raise
        queued = s.screen.queued()
        self.queue = tuple(slot for _, slot in queued)
        if queued[-1][1] == marker_slot:
            queued = queued[:-1]
        marker_at = key_sent(s.input, marker_bytes, self.releases)
        self.seen[press] = Seen(tuple(address for address, _ in queued[len(before):]),
                                s.input[marker_at:])
        return tuple(slot for _, slot in queued[len(before):]), s.input[:marker_at]

    def measure_again_once(self, press):
        """The press measured; measured once more, in a new group, if the
        survey could not tell where it ended. The run says so either way."""
        for attempt in range(1, TRIES + 1):
            try:
                return self.measure(press)
            except SurveyFault as fault:
                if attempt == TRIES:
                    raise SurveyFault("%s, measured again: %s" % (press, fault))
                print("measured again: %s (%s)" % (press, fault), flush=True)
                self.retried.append(press)
                self.new_group()

    def recover(self):
        """Back to the live display after a command a press started."""
        s = self.session.state()
        if s.exited is not None:
            raise SurveyFault("typeahead has ended; the survey cannot go on")
        if s.screen.shows_help():
            self.session.press("x")
            wait_for("the live display after help",
                     lambda: self.session.state().screen.queue() is not None)
        self.new_group()

    def run(self, presses):
        results, commands = {}, {}
        self.new_group()
        for press in presses:
            try:
                results[press] = self.measure_again_once(press)
            except CommandStarted as started:
                results[press] = (started.stored, started.sent)
                commands[press] = started.what
                self.recover()
        return results, commands


# --- the check -----------------------------------------------------------------


def printable(sent):
    if not sent:
        return "(nothing)"
    out = ""
    for b in sent:
        if b == 0x1B:
            out += "ESC"
        elif b < 0x20:
            out += "^" + chr(b + 0x40)
        elif b == 0x7F:
            out += "DEL"
        elif b >= 0x80:
            out += "\\x%02x" % b
        else:
            out += chr(b)
    return out


def verdict(expected, stored):
    if stored == expected:
        return "exact"
    if not stored:
        return "lost"
    if not expected:
        return "stored"
    return "wrong"


# The kitty keyboard protocol reports Shift, Ctrl, Alt and the locks as keys
# of their own: CSI code u, CSI code ; mods : type u.
MODIFIER_KEY_EVENT = re.compile(rb"\x1b\[(5735[89]|57360|574(4[1-9]|5[0-4]))(;[0-9:]*)?u")


# A bracketed paste, whole: what a terminal sends for its paste shortcut
# (Shift-Insert), the selection between the marks, in place of the key.
PASTE = re.compile(rb"\x1b\[200~.*?\x1b\[201~", re.S)


def only_modifiers(sent):
    """Whether the bytes are nothing but the modifier keys going down and
    up: what pressing them alone sends, the key itself kept by the terminal."""
    return bool(sent) and not MODIFIER_KEY_EVENT.sub(b"", sent)


def typed_character(sent):
    """The character the bytes are, where they are one character beyond
    ASCII and no control: what a key of another layout (or a compose
    sequence, or a paste) types, as xterm sends Alt-a as "á" where Alt sets
    the eighth bit."""
    try:
        text = sent.decode("utf-8")
    except UnicodeDecodeError:
        return None
    if len(text) != 1 or ord(text) < 0x80 or unicodedata.category(text) == "Cc":
        return None
    return text


def stored_when_typed(character):
    """What the PC stores for a character typed as itself (an Alt + numeric
    pad entry, or a keyboard driver's key): its code page 437 code with scan
    code 0, or nothing where the code page lacks it. The code 0xFF is a
    blank on the PC's screen, for no character of its own."""
    try:
        code = character.encode("cp437")[0]
    except UnicodeEncodeError:
        return ()
    return () if code == 0xFF else ((code, 0),)


# A key press of the kitty protocol: its code, and the event type if any.
KITTY_KEY = re.compile(rb"\x1b\[(\d+)[:\d]*(?:;\d*(?::(\d))?)?u")


def characters_named(sent):
    """The characters the bytes name: the kitty protocol's key codes (of
    presses, but the private use area's keys), xterm's modifyOtherKeys
    codes, and the text beside any escape sequence."""
    named = []
    for code, event in KITTY_KEY.findall(sent):
        code = int(code)
        if event != b"3" and code >= 0x20 and code != 0x7F and not 0xE000 <= code <= 0xF8FF:
            named.append(chr(code))
    named += [chr(int(code)) for code in re.findall(rb"\x1b\[27;\d+;(\d+)~", sent)]
    text = re.sub(rb"\x1b(\[[\x20-\x3f]*[\x40-\x7e]|O.|.)?", b"", KITTY_KEY.sub(b"", sent))
    named += [c for c in text.decode("utf-8", "replace") if c.isprintable()]
    return tuple(named)


def stored_characters(slots):
    """The characters of the slots, as code page 437 shows them (§ and ¶
    among its control codes' glyphs)."""
    glyphs = {0x14: "\u00b6", 0x15: "\u00a7"}
    return tuple(glyphs.get(c) or bytes([c]).decode("cp437") for c, _ in slots if c >= 0x14)


def look_alike(press, results, reference, elsewhere=None):
    """Why no program could store this press as the PC does, or None. Either
    the terminal sent nothing for it (or only its modifiers, as when they are
    pressed alone), or it sent the same bytes as another press that the PC
    stores differently, and typeahead stores for them what the PC stores for
    that other press: had it picked neither, a program could have done
    better for one of them. A character typed as itself is such a press,
    surveyed or not, and so is a press made in another run (elsewhere:
    name -> the bytes sent, what the PC stores), such as the same press with
    Num Lock off, and a key whose characters the X layout has otherwise
    than the PC's (KEYB's) layout."""
    stored, sent = results[press]
    if not sent:
        return "nothing sent"
    if only_modifiers(sent):
        return "only its modifiers sent"
    if PASTE.fullmatch(sent):
        return "a paste: the terminal kept the key"
    character = typed_character(sent)
    if character is not None and stored == stored_when_typed(character) != \
            reference[press][2]:
        return "as U+%04X typed" % ord(character)
    for other, (_, other_sent) in results.items():
        if other != press and other_sent == sent and reference[other][2] == stored != \
                reference[press][2]:
            return "as " + other
    for other, (other_sent, expected) in (elsewhere or {}).items():
        if other_sent == sent and expected == stored != reference[press][2]:
            return "as " + other
    # The characters the terminal named, where neither Ctrl nor Alt makes a
    # control code or the BIOS's own keystroke of the key: another than the
    # PC's layout types there (X's us layout puts < and > on the 102nd key,
    # where a US PC stores \ and |; X's de layout ¹ on AltGr-1, where KEYB
    # gr's has |), or composes a dead key otherwise; or a dead key of one
    # layout that the other types at once: the same characters, the accent
    # with another key's scan code (KEYB's with the key after its dead key,
    # the survey's space after X's).
    named = characters_named(sent)
    if not named or any(m in press for m in ("ctrl+", "alt+")):
        return None
    if named != stored_characters(reference[press][2]):
        return "the X layout types %s" % " ".join("U+%04X" % ord(c) for c in named)
    ended_by_space = re.search(rb"(\x1b\[32[:;u]|::32[;u]| )", sent)
    if named == stored_characters(stored) and ("," in press or ended_by_space):
        return "a dead key on one layout only"
    return None


Judgement = collections.namedtuple(
    "Judgement", "press expected stored result sent note failure look_alike")


def judge(reference, results, commands, accepted, companions=(), elsewhere=None):
    """Each press's result against the reference and the accepted entries:
    a Judgement whose failure says why it fails, or is None. The companions
    are only there to be looked like."""
    judgements = []
    for press, (slots, sent) in results.items():
        if press in companions:
            continue
        expected = reference[press][2]
        result = verdict(expected, slots)
        why = look_alike(press, results, reference, elsewhere)
        note, failure = "", None
        entry = accepted.get(press)
        if press in commands:
            note = "COMMAND: " + commands[press]
            failure = "%s started a command: %s" % (press, commands[press])
        elif result == "exact":
            if entry is not None:
                note = "REJECTED: now exact"
                failure = "%s: accepted, but the PC's keystroke arrives now" % press
        elif entry is None:
            note = "not accepted" + (" (acceptable: %s)" % why if why else "")
            failure = "%s: %s, not accepted" % (press, result)
        elif entry[0] != sent:
            note = "REJECTED: accepted for %s" % sent_text(entry[0])
            failure = "%s: accepted for bytes %s, the terminal sent %s" % (
                press, sent_text(entry[0]), sent_text(sent))
        elif why is None:
            note = "REJECTED: distinguishable"
            failure = "%s: accepted, but its bytes %s tell it apart" % (press, sent_text(sent))
        else:
            note = "accepted (%s)" % why
        judgements.append(Judgement(press, expected, slots, result, sent, note, failure, why))
    return judgements


def taken_presses(accepted):
    return [press for press, (sent, _) in accepted.items() if sent is None]


def check(terminal, reference, results, commands, accepted, options, companions=(),
          elsewhere=None):
    """Prints the table and the summary; returns the failures."""
    judgements = judge(reference, results, commands, accepted, companions, elsewhere)
    asked = set(data_lines(options.only)) if options.only else set(reference)
    taken = [press for press in taken_presses(accepted) if press in asked]
    counts = collections.Counter(j.result for j in judgements)
    failures = [j.failure for j in judgements if j.failure]
    rows = [(j.press, slots_text(j.expected), slots_text(j.stored), j.result, sent_text(j.sent),
             printable(j.sent), j.note)
            for j in judgements if j.result != "exact" or j.note or options.all]
    header = ("press", "BIOS", "stored", "result", "sent", "", "")
    widths = [max(len(r[i]) for r in rows + [header]) for i in range(6)]
    print("%s: key survey against DOSBox's BIOS" % terminal)
    for r in [header] + rows:
        print("  ".join(c.ljust(w) for c, w in zip(r, widths)) + "  " + r[6])
    for press in taken:
        print("%s  not pressed: %s" % (press, accepted[press][1]))
    for press in companions:
        if press in results:
            slots, sent = results[press]
            print("%s  a companion, not counted: BIOS %s, stored %s, sent %s" % (
                press, slots_text(reference[press][2]), slots_text(slots), sent_text(sent)))
    total = len(judgements)
    # What a program could have stored right: every press but those no
    # program can tell apart.
    achievable = sum(1 for j in judgements if j.result == "exact" or not j.look_alike)
    print("%s: %d presses, %d exact (%.1f%%, %.1f%% of the %d achievable), %d lost, %d wrong, "
          "%d stored where the BIOS stores nothing; %d differences accepted, %d not pressed "
          "(the terminal's own shortcuts), %d failures"
          % (terminal, total, counts["exact"], 100.0 * counts["exact"] / total if total else 0.0,
             100.0 * counts["exact"] / achievable if achievable else 0.0, achievable,
             counts["lost"], counts["wrong"], counts["stored"],
             sum(1 for j in judgements if j.note.startswith("accepted")), len(taken),
             len(failures)))
    if options.candidates:
        candidates = [j for j in judgements
                      if j.result != "exact" and j.look_alike and j.press not in commands]
        write_candidates(options.candidates, terminal, candidates, reference, accepted, elsewhere)
    return failures


def write_candidates(path, terminal, candidates, reference, accepted, elsewhere=None):
    """The accepted file as it could be now; the reasons written by hand for
    entries that still hold are kept, the look-alikes named anew."""
    with open(path, "w") as f:
        f.write("# Differences from the BIOS that no program could remove from what %s\n"
                "# sends: press, bytes sent (hex, - for none, taken for a press the survey\n"
                "# does not make), why. Checked by tests/term/survey/terminal_survey.py.\n"
                % terminal)
        for press in taken_presses(accepted):
            f.write("%s %s %s\n" % (press, TAKEN, accepted[press][1]))
        for j in candidates:
            press, sent, why = j.press, j.sent, j.look_alike
            if press in accepted and accepted[press][0] == sent and \
                    not accepted[press][1].startswith("the same bytes"):
                reason = accepted[press][1]
            elif not sent:
                reason = "%s sends nothing for it" % terminal
            elif only_modifiers(sent):
                reason = "%s sends only the modifier going down and up" % terminal
            elif PASTE.fullmatch(sent):
                reason = "%s pastes the selection for it, marked as a paste" % terminal
            elif why == "a dead key on one layout only":
                reason = ("KEYB's layout and the X layout differ in their dead keys there: "
                          "the same characters, stored as %s, where KEYB stores the accent "
                          "with the scan code of the key after its dead key, %s" % (
                              slots_text(j.stored), slots_text(reference[press][2])))
            elif why.startswith("the X layout"):
                named = characters_named(sent)
                reason = "%s there, which %s; KEYB stores %s" % (
                    why.replace("U+", "").split(" types ")[0] + " types " + ", ".join(
                        "%s (U+%04X)" % (c, ord(c)) for c in named),
                    "typeahead stores as " + slots_text(j.stored) if j.stored else
                    "typeahead stores nothing for", slots_text(reference[press][2]))
            elif why.endswith(" typed"):
                character = typed_character(sent)
                typed = stored_when_typed(character)
                reason = "the same bytes (%s) as %s (U+%04X) typed on another layout, %s" % (
                    printable(sent), unicodedata.name(character, "a character"), ord(character),
                    "which the PC stores as " + slots_text(typed) if typed else
                    "which code page 437 lacks: the PC stores nothing")
            else:
                other = why[len("as "):]
                expected = (elsewhere or {})[other][1] if other in (elsewhere or {}) else \
                    reference[other][2]
                reason = "the same bytes (%s) as %s, which the PC stores as %s" % (
                    printable(sent), other, slots_text(expected))
            f.write("%s %s %s\n" % (press, sent_text(sent), reason))


# --- command line --------------------------------------------------------------


def presses_to_survey(reference, only, accepted=None):
    """The presses of the reference (or those named in only), less those the
    terminal takes."""
    taken = taken_presses(accepted or {})
    if not only:
        return [p for p in reference if p not in taken]
    wanted = list(data_lines(only))
    unknown = [p for p in wanted if p not in reference]
    if unknown:
        raise SurveyFault("not in the reference: " + " ".join(unknown))
    return [p for p in wanted if p not in taken]


def missing_tools(run):
    missing = [t for t in ("Xvfb", "xdotool", "xset") if shutil.which(t) is None]
    chain = CHAINS.get(run)
    terminal = chain.terminal if chain else run
    if not any(shutil.which(b) for b in TERMINALS[terminal].binaries):
        missing.append(TERMINALS[terminal].binaries[0])
    if chain and chain.multiplexer and \
            shutil.which(MULTIPLEXERS[chain.multiplexer].binary) is None:
        missing.append(MULTIPLEXERS[chain.multiplexer].binary)
    try:
        import pyte  # noqa: F401  (the recorder's screen)
    except ImportError:
        missing.append("pyte for " + sys.executable)
    return missing


def run(options, reference, accepted):
    presses = presses_to_survey(reference, options.only, accepted)
    kept = kept_by_multiplexer(options.terminal)
    if kept:
        # After its prefix key the multiplexer waits for a command: the
        # press gives nothing to measure, and its marker would be taken.
        print("%s: not surveyed: %s" % (options.terminal, ", ".join(
            "%s (%s)" % (press, why) for press, why in kept.items())))
        presses = [p for p in presses if p not in kept]
    missing = missing_tools(options.terminal) + (
        [t for t in ("setxkbmap", "xkbcomp") if shutil.which(t) is None] if options.layout else [])
    if missing:
        print("skipped: missing " + ", ".join(missing) + " (scripts/install-test-deps)")
        return SKIP, None, None, None
    work = tempfile.mkdtemp(prefix="typeahead-survey-%s." % options.terminal)
    processes = Processes()
    session = None
    try:
        log = os.path.join(work, "typeahead-log.json") if options.check_log else None
        session = Session(options.terminal, os.path.abspath(options.program), work, processes,
                          options.layout, log, options.panel)
        # typeahead turns on kitty's key releases with its protocol.
        survey = Survey(session, reporting_in(options.terminal) == "kitty")
        results, commands = survey.run(presses)
        if survey.retried:
            print("%s: %d presses measured again, the survey not telling their end the first "
                  "time: %s" % (options.terminal, len(survey.retried), " ".join(survey.retried)))
        unlike_commands = session.commands_work()
        kept = session.kind.kept
        print("%s: command keys checked: %s%s%s" % (
            options.terminal, ", ".join(session.commands_checked),
            ("; the terminal keeps " + ", ".join(kept)) if kept else "",
            "".join("; " + p for p in unlike_commands)))
        exits = session.left_as_found()
        print("%s: %s" % (options.terminal, "; ".join(exits) if exits else
                          "shift+F3 ended typeahead and left the terminal as found: the cursor "
                          "shown, %d keys sending what they sent before" % len(MODE_KEYS)))
        left = unlike_commands + exits
        if log:
            problems = log_problems(log, results, commands, reporting_in(options.terminal),
                                    survey.seen)
            print("%s: the log %s" % (options.terminal, "; ".join(problems) if problems else
                  "holds every press's bytes as whole events, and what the slot table showed"))
            left += ["the log: " + p for p in problems]
        if options.panel:
            problems = session.panel.problems(results, commands, reporting_in(options.terminal),
                                              survey.seen)
            print("%s: the panel at %dx%d %s" % (
                options.terminal, *PANEL_SIZE, "; ".join(problems) if problems else
                "showed the bytes of each of the %d presses that sent any as whole lines, and "
                "what the slot table showed" % sum(1 for p, (_, sent) in results.items()
                                                   if sent and p not in commands)))
            left += ["the panel: " + p for p in problems]
    except SurveyFault as fault:
        print("%s: survey fault: %s" % (options.terminal, fault))
        for log in ("terminal.log", "xvfb.log"):
            path = os.path.join(work, log)
            if os.path.exists(path) and os.path.getsize(path):
                print("--- %s ---\n%s" % (log, open(path, errors="replace").read()[-2000:]))
        if session is not None:
            print("--- screen ---\n" + session.state().screen.text())
        return 1, None, None, None
    finally:
        if session is not None:
            session.close()
        processes.stop_all()
        log = os.path.join(work, "input.log")
        if options.input_log and os.path.exists(log):
            shutil.copyfile(log, options.input_log)
        if os.environ.get("TA_SURVEY_KEEP"):
            print("run kept in " + work)
        else:
            shutil.rmtree(work, ignore_errors=True)
    if options.results:
        write_results(options.results, results, commands)
    return 0, results, commands, left


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("action", choices=["run", "check"])
    parser.add_argument("terminal", choices=sorted(TERMINALS) + sorted(CHAINS))
    parser.add_argument("program", help="typeahead (run) or a results file (check)")
    parser.add_argument("--only")
    parser.add_argument("--results")
    parser.add_argument("--input-log")
    parser.add_argument("--check-log", action="store_true")
    parser.add_argument("--panel", action="store_true")
    parser.add_argument("--candidates")
    parser.add_argument("--report-only", action="store_true")
    parser.add_argument("--all", action="store_true")
    parser.add_argument("--reference", default=os.path.join(HERE, "dosbox_reference.txt"))
    parser.add_argument("--companions", default=os.path.join(HERE, "companions.txt"))
    parser.add_argument("--accepted")
    parser.add_argument("--layout", choices=sorted(LAYOUTS))
    options = parser.parse_args()
    # Stopped from outside (a test's time-out): the clean-up still runs.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    name = (getattr(CHAINS.get(options.terminal), "accepted_as", None) or options.terminal) + (
        "_" + options.layout if options.layout else "")
    accepted_path = options.accepted or os.path.join(HERE, "accepted_%s.txt" % name)
    accepted = read_accepted(accepted_path)
    if options.layout:
        # DOSBox keeps none of the main block's keys for itself.
        companions = {}
        if options.reference == os.path.join(HERE, "dosbox_reference.txt"):
            options.reference = os.path.join(HERE, "dosbox_reference_%s.txt" % options.layout)
    else:
        companions = read_reference(options.companions)
    reference = dict(read_reference(options.reference), **companions)
    elsewhere = None
    chain = CHAINS.get(options.terminal)
    if chain and chain.num_lock:
        # What the terminal sent for each press with Num Lock off, which
        # is all a program can go by where the terminal does not say
        # Num Lock is on.
        elsewhere = num_lock_off(reference, os.path.join(HERE, "sent_%s.tsv" % chain.terminal))
        reference = with_num_lock(reference)

    if options.action == "run":
        status, results, commands, left = run(options, reference, accepted)
        if status != 0:
            return status
    else:
        results, commands = read_results(options.program)
        left = []
    failures = check(name, reference, results, commands, accepted, options, companions,
                     elsewhere)
    failures += ["not left as found: " + problem for problem in left]
    for f in failures:
        print(("would fail: " if options.report_only else "FAIL ") + f)
    return 1 if failures and not options.report_only else 0


if __name__ == "__main__":
    sys.exit(main())
