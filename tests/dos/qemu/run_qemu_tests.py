#!/usr/bin/python3
"""TYPEAHD.COM on SeaBIOS in QEMU: the second real BIOS of the DOS tests.

QEMU boots LOADER.BIN (loader.S), which runs the shipped TYPEAHD.COM with a
PSP and the four DOS calls it makes, and reports on COM1 the ring it found,
what the program wrote and how it ended. Keys go in through QMP as make and
break codes of QEMU's emulated PS/2 keyboard and 8042, the screen and the
ring are read back from guest memory (pmemsave), and each state is compared
with what the simulated PC (qemu_pc_model), started from the same ring and
given the same codes, shows at that point, and with the golden screens.
Every scenario runs with QEMU's default keyboard controller, which hands
the next byte of a sequence over as soon as the last one is read, and with
its throttled one, which waits a millisecond as a real 8042 does; a few more
run the INT 9 hook the program falls back on where the BIOS has no
intercept (the loader hides it).

Every wait is for a fact (a line on COM1, a screen and ring equal to the
expected ones) with a generous deadline, never a fixed pause. The runs'
files (disk image, COM1, QEMU's output) are kept when a scenario fails, or
with TA_QEMU_KEEP=1.

usage: run_qemu_tests.py --loader LOADER.BIN --program TYPEAHD.COM
                         --model qemu_pc_model [--golden DIR] [--version X.Y.Z]
                         [--timing default|throttled|throttled_counted]...
                         [scenario...]
       run_qemu_tests.py --loader LOADER.BIN --program TYPEAHD.COM
                         --survey tests/term/survey/dosbox_reference.txt
         (by hand, not in the suite: every press of DOSBox's key survey on
         SeaBIOS, each followed by a marker key, and the presses where the
         two BIOSes store something else)
"""

import argparse
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field

# Seconds for one fact: generous, the suite must hold on a loaded two-core
# machine with no KVM.
WAIT = float(os.environ.get("TA_QEMU_WAIT", "60"))
POLL = 0.01

RING_ADDRESS = 0x41A  # head, tail and the 16 slots: 36 bytes
RING_BYTES = 36
SCREEN_ADDRESS = 0xB8000
SCREEN_BYTES = 4000
PSP_BYTES = 256
PROGRAM_SECTORS = 40  # what loader.S reads of PSP and program
DISK_BYTES = 64 * 1024
OPTIONS_AT = 0x1F0  # the loader's options byte; bit 0 hides the intercept

TIMINGS = {
    "default": [],
    "throttled": ["-global", "i8042.kbd-throttle=on"],
    # The throttled controller on a clock that counts guest instructions
    # (1 ns each) instead of following the host's: the 1 ms the controller
    # waits before the next byte is then a million instructions whatever the
    # host's load, as a real 8042 is slow next to any processor.
    "throttled_counted": ["-global", "i8042.kbd-throttle=on", "-icount", "shift=0"],
}

# What QEMU's keyboard sends for each key, in the scan codes the 8042
# passes on (set 1): the make code, E0 in front for the enhanced
# keyboard's grey keys. The break code is the make code with bit 7 set.
SCAN_CODES = {
    "esc": 0x01, "1": 0x02, "2": 0x03, "3": 0x04, "4": 0x05, "5": 0x06, "6": 0x07,
    "7": 0x08, "8": 0x09, "9": 0x0A, "0": 0x0B, "minus": 0x0C, "equal": 0x0D,
    "backspace": 0x0E, "tab": 0x0F, "q": 0x10, "w": 0x11, "e": 0x12, "r": 0x13,
    "t": 0x14, "y": 0x15, "u": 0x16, "i": 0x17, "o": 0x18, "p": 0x19,
    "bracket_left": 0x1A, "bracket_right": 0x1B, "ret": 0x1C, "ctrl": 0x1D,
    "a": 0x1E, "s": 0x1F, "d": 0x20, "f": 0x21, "g": 0x22, "h": 0x23, "j": 0x24,
    "k": 0x25, "l": 0x26, "semicolon": 0x27, "apostrophe": 0x28,
    "grave_accent": 0x29, "shift": 0x2A, "backslash": 0x2B, "z": 0x2C, "x": 0x2D,
    "c": 0x2E, "v": 0x2F, "b": 0x30, "n": 0x31, "m": 0x32, "comma": 0x33,
    "dot": 0x34, "slash": 0x35, "shift_r": 0x36, "kp_multiply": 0x37, "alt": 0x38,
    "spc": 0x39, "f1": 0x3B, "f2": 0x3C, "f3": 0x3D, "f4": 0x3E, "f5": 0x3F,
    "f6": 0x40, "f7": 0x41, "f8": 0x42, "f9": 0x43, "f10": 0x44, "kp_7": 0x47,
    "kp_8": 0x48, "kp_9": 0x49, "kp_subtract": 0x4A, "kp_4": 0x4B, "kp_6": 0x4D,
    "kp_add": 0x4E, "kp_1": 0x4F, "kp_2": 0x50, "kp_3": 0x51, "kp_0": 0x52,
    "kp_decimal": 0x53, "f11": 0x57, "f12": 0x58,
    "kp_enter": 0xE01C, "ctrl_r": 0xE01D, "kp_divide": 0xE035, "alt_r": 0xE038,
    "home": 0xE047, "up": 0xE048, "pgup": 0xE049, "left": 0xE04B, "right": 0xE04D,
    "end": 0xE04F, "down": 0xE050, "pgdn": 0xE051, "insert": 0xE052, "delete": 0xE053,
}
# Ctrl+Pause is the Break key: the keyboard sends E0 46 E0 C6 (a grey Scroll
# Lock made and broken) when Pause goes down, and nothing when it comes up.
BREAK = 0xE046


def codes_of(press):
    """The make and break codes of a press such as "ctrl-pause", as the
    simulated PC takes them: modifiers down in turn, the key, all up again."""
    keys = press.split("-")
    codes = []
    for key in keys:
        if key == "pause":
            if "ctrl" not in keys[:-1]:
                raise ValueError("Pause alone sends E1 sequences the model does not take")
            codes += [f"+{BREAK:x}", f"-{BREAK:x}"]
        else:
            codes.append(f"+{SCAN_CODES[key]:x}")
    for key in reversed(keys):
        if key != "pause":
            codes.append(f"-{SCAN_CODES[key]:x}")
    return " ".join(codes)


def qmp_events(press):
    keys = press.split("-")
    def event(key, down):
        return {"type": "key", "data": {"down": down, "key": {"type": "qcode", "data": key}}}
    return [event(k, True) for k in keys] + [event(k, False) for k in reversed(keys)]


@dataclass
class Scenario:
    name: str
    presses: str = ""  # QEMU qcodes, "-" joining the keys of one press
    tail: str = ""  # the command tail
    golden: dict = field(default_factory=dict)  # state number -> golden screen
    queued: str = None  # the keystrokes left at the end, "character+scan" in hex
    status: int = 0
    output: tuple = None  # (handle, text the program must write there)
    hidden_intercept: bool = False


SCENARIOS = [
    Scenario("start", "f3", golden={0: "empty_start"}, queued=""),
    Scenario("typing", "shift-t y p e spc shift-1 ctrl-c alt-x ret backspace tab esc f3"),
    # Fifteen keys fill the ring; p and q are refused.
    Scenario("full_buffer", "a b c d e f g h i j k l m n o p q f3"),
    Scenario("f1", "a b c f1 x y f3"),
    Scenario("f4_and_back", "a b f4 x c f3", golden={3: "help"}),
    # F4 again while help shows is remembered, and brings help back once the
    # key that leaves it has.
    Scenario("held_f4", "a f4 f4 x c f3", golden={2: "help", 4: "help"}),
    Scenario("f3", "m d spc l e a k f3", queued=""),
    Scenario("f2", "d i r ret f2", queued="6420 6917 7213 0d1c"),
    # After F1 the head stands at the last slot, so the next keys wrap.
    Scenario("ring_wrap", "a b c d e f g h i j k l m n o f1 w r a p f2",
             queued="7711 7213 611e 7019"),
    Scenario("usage", tail="/?", output=(1, "TYPEAHD {version}: a live view")),
    Scenario("bad_argument", tail="/x", status=2,
             output=(2, "TYPEAHD: unknown argument: /x")),
    # Each grey key stored once, with E0 where its pad twin stores 0.
    Scenario("grey_keys", "up shift-up left delete home kp_enter kp_divide f2",
             queued="e048 e048 e04b e053 e047 0de0 2fe0"),
    Scenario("ctrl_break_queued", "a b c ctrl-pause x f3"),
    # One key at the ring's start: after the break head and tail stand where
    # they stood, only the slot tells (0, 0 in place of the a).
    Scenario("ctrl_break_tail_unmoved", "a ctrl-pause f3"),
    Scenario("ctrl_break_in_help", "a f4 ctrl-pause b f3", golden={2: "help"}),
]

# The INT 9 hook, taken where the BIOS does not announce the intercept: the
# loader hides it. The hook reads port 60h before the BIOS, which reads it
# again, so it needs a controller that keeps the byte there until the next
# one is due: not QEMU's default, which puts the next byte of a sequence in
# at once (grey keys doubled, Shift and Ctrl-Break lost), nor the throttled
# one on a loaded host, where the BIOS's read can come after the
# controller's millisecond. Only the throttled one on the counted clock.
FALLBACK = [
    Scenario("int9_typing", "shift-t y p e ctrl-c f1 a f4 b c f2", queued="632e",
             hidden_intercept=True),
    Scenario("int9_grey_keys", "up shift-up kp_enter f2", queued="e048 e048 0de0",
             hidden_intercept=True),
    Scenario("int9_ctrl_break", "a b ctrl-pause f4 ctrl-pause f3", hidden_intercept=True),
]


class Failure(Exception):
    pass


class Qmp:
    """QEMU's monitor protocol over its Unix socket: one command at a time."""

    def __init__(self, path, process):
        deadline = time.monotonic() + WAIT
        while True:
            try:
                self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                self.sock.connect(path)
                break
            except (FileNotFoundError, ConnectionRefusedError):
                self.sock.close()
                if process.poll() is not None:
                    raise Failure(f"QEMU ended at once, status {process.returncode}")
                if time.monotonic() > deadline:
                    raise Failure("QEMU's monitor never came up")
                time.sleep(POLL)
        self.stream = self.sock.makefile("rwb")
        self._reply()  # the greeting
        self.command("qmp_capabilities")

    def _reply(self):
        while True:
            line = self.stream.readline()
            if not line:
                raise Failure("QEMU closed its monitor")
            message = json.loads(line)
            if "event" not in message:
                return message

    def command(self, name, **arguments):
        self.stream.write(json.dumps({"execute": name, "arguments": arguments}).encode() + b"\n")
        self.stream.flush()
        reply = self._reply()
        if "error" in reply:
            raise Failure(f"QMP {name}: {reply['error']}")
        return reply.get("return")

    def close(self):
        self.sock.close()


def parse_report(line):
    """A START or EXIT line of the loader as a dict of its fields."""
    words = line.split()
    fields = {"kind": words[0]}
    if words[0] == "EXIT":
        fields["status"] = int(words[1], 16)
        words = words[1:]
    for i in range(1, len(words) - 1, 2):
        fields[words[i]] = words[i + 1].lower()
    return fields


class Machine:
    """One QEMU with the loader and the program, its COM1 and its monitor."""

    def __init__(self, run, args, scenario, timing):
        self.run = run
        self.args = args
        image = os.path.join(run, "disk.img")
        with open(image, "wb") as f:
            f.write(disk_image(args, scenario))
        self.com1 = os.path.join(run, "com1.txt")
        command = [args.qemu, "-nodefaults", "-machine", "pc", "-m", "16", "-vga", "std",
                   "-display", "none", "-no-reboot",
                   "-drive", f"file={image},format=raw,if=ide",
                   "-serial", f"file:{self.com1}",
                   "-qmp", f"unix:{os.path.join(run, 'qmp.sock')},server=on,wait=off"]
        command += accelerator() + TIMINGS[timing]
        self.log = open(os.path.join(run, "qemu.log"), "wb")
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=self.log,
                                        stderr=subprocess.STDOUT)
        try:
            self.qmp = Qmp(os.path.join(run, "qmp.sock"), self.process)
        except Failure:
            self.stop()
            raise

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        self.log.close()

    def close(self):
        self.qmp.close()
        self.stop()

    def lines(self):
        try:
            with open(self.com1, "rb") as f:
                text = f.read().decode("ascii", "replace")
        except FileNotFoundError:
            return []
        return text.split("\n")[:-1]  # whole lines only

    def wait_line(self, kind):
        deadline = time.monotonic() + WAIT
        while True:
            for line in self.lines():
                if line.startswith(kind + " "):
                    return line
            if self.process.poll() is not None:
                raise Failure(f"QEMU ended before the loader said {kind}")
            if time.monotonic() > deadline:
                raise Failure(f"no {kind} line on COM1: {self.lines()}")
            time.sleep(POLL)

    def memory(self, address, size):
        path = os.path.join(self.run, "memory.bin")
        self.qmp.command("pmemsave", val=address, size=size, filename=path)
        with open(path, "rb") as f:
            return f.read()

    def press(self, press):
        self.qmp.command("input-send-event", events=qmp_events(press))


def accelerator():
    # QEMU's own translator unless asked otherwise: where these tests were
    # written, a boot and TYPEAHD /? took 5.7 s under KVM and 0.2 s under
    # TCG, and under KVM every port and VGA access of the program is an exit
    # to QEMU anyway. TA_QEMU_ACCEL=kvm tries KVM first.
    if os.environ.get("TA_QEMU_ACCEL") == "kvm":
        return ["-accel", "kvm", "-accel", "tcg"]
    return ["-accel", "tcg"]


def disk_image(args, scenario):
    """The loader, then the PSP with the command tail, then the program."""
    with open(args.loader, "rb") as f:
        loader = bytearray(f.read())
    loader += bytes(-len(loader) % 512)
    if scenario.hidden_intercept:
        loader[OPTIONS_AT] |= 1
    psp = bytearray(PSP_BYTES)
    psp[0:2] = b"\xcd\x20"  # INT 20h, as every PSP starts
    psp[2:4] = (0xA000).to_bytes(2, "little")  # the segment past the program's memory
    tail = scenario.tail.encode("ascii")
    psp[0x80] = len(tail)
    psp[0x81:0x81 + len(tail)] = tail
    psp[0x81 + len(tail)] = 0x0D
    with open(args.program, "rb") as f:
        program = f.read()
    if len(psp) + len(program) > PROGRAM_SECTORS * 512:
        raise Failure(f"{args.program} is larger than the loader reads")
    image = bytes(loader) + bytes(psp) + program
    return image + bytes(DISK_BYTES - len(image))


def queued_keys(ring):
    """The keystrokes from head to tail of a ring in hex, as "character+scan"."""
    data = bytes.fromhex(ring)
    head, tail = data[0], data[2]
    keys = []
    while head != tail and len(keys) < 16:
        slot = head - 0x1E + 4
        keys.append(data[slot:slot + 2].hex())
        head = 0x1E if head + 2 >= 0x3E else head + 2
    return " ".join(keys)


def vector(vectors, number):
    """One far pointer of a VECTORS field (INT 9, 15h, 1Bh, 23h in turn)."""
    index = {0x09: 0, 0x15: 1, 0x1B: 2, 0x23: 3}[number]
    return vectors[8 * index:8 * index + 8]


class ScenarioRun:
    """One scenario on one PC: args.machine is the class that runs it
    (Machine here, the Bochs tests' own there), with one of its timings."""

    def __init__(self, args, scenario, timing, work):
        self.args = args
        self.scenario = scenario
        self.timing = timing
        self.run = tempfile.mkdtemp(prefix=f"{scenario.name}-{timing}-", dir=work)
        self.notes = []

    def note(self, text):
        self.notes.append(text)

    def go(self):
        machine = self.args.machine(self.run, self.args, self.scenario, self.timing)
        try:
            start = parse_report(machine.wait_line("START"))
            if self.scenario.presses:
                self.interactive(machine, start)
            else:
                self.at_once(machine, start)
        finally:
            machine.close()

    def screen_differences(self, kind, expected, actual_screen):
        actual = os.path.join(self.run, "actual.scr")
        with open(actual, "wb") as f:
            f.write(actual_screen)
        if kind == "diff":
            path = os.path.join(self.run, "expected.scr")
            with open(path, "wb") as f:
                f.write(expected)
        else:
            path = expected
        result = subprocess.run([self.args.model, kind, path, actual, self.args.pc],
                                capture_output=True, text=True)
        return result.stdout.strip()

    def wait_state(self, machine, n, screen, ring):
        """Until QEMU shows this screen and holds this ring."""
        deadline = time.monotonic() + WAIT
        while True:
            actual_ring = machine.memory(RING_ADDRESS, RING_BYTES).hex()
            actual_screen = machine.memory(SCREEN_ADDRESS, SCREEN_BYTES)
            if actual_ring == ring and actual_screen == screen:
                return actual_screen
            if time.monotonic() > deadline:
                self.note(f"{self.args.pc} never came to state {n}:")
                if actual_ring != ring:
                    self.note(f"  ring: simulated {ring}, {self.args.pc} {actual_ring}")
                if actual_screen != screen:
                    self.note(self.screen_differences("diff", screen, actual_screen))
                raise Failure(f"stopped at state {n}")
            time.sleep(POLL)

    def check_golden(self, n, screen):
        name = self.scenario.golden.get(n)
        if name is None:
            return
        golden = os.path.join(self.args.golden, name + ".txt")
        differences = self.screen_differences("golden", golden, screen)
        if differences:
            self.note(f"state {n} is not {name}.txt:\n{differences}")

    def check_running_vectors(self, machine, start):
        """The program has the keys through INT 15h where the intercept is
        announced, through INT 9 where not, and holds INT 1Bh and 23h."""
        table = machine.memory(0, 0x100).hex()
        def now(number):
            return table[8 * number:8 * number + 8]
        keys = 0x09 if self.scenario.hidden_intercept else 0x15
        other = 0x15 if keys == 0x09 else 0x09
        for number in (keys, 0x1B, 0x23):
            if now(number) == vector(start["VECTORS"], number):
                self.note(f"INT {number:02X}h was not taken over")
        if now(other) != vector(start["VECTORS"], other):
            self.note(f"INT {other:02X}h was taken over too")

    def interactive(self, machine, start):
        model = subprocess.Popen([self.args.model, "run", start["RING"]] + self.args.model_bios,
                                 stdin=subprocess.PIPE,
                                 stdout=subprocess.PIPE, text=True)
        try:
            presses = self.scenario.presses.split()
            end = None
            for n in range(len(presses) + 1):
                line = model.stdout.readline().split()
                if not line:
                    raise Failure(f"the simulated PC said nothing at state {n}")
                if line[0] == "END":
                    end = line
                    break
                screen, ring = bytes.fromhex(line[2]), line[3]
                actual = self.wait_state(machine, n, screen, ring)
                self.check_golden(n, actual)
                if n == 0:
                    self.check_running_vectors(machine, start)
                if n == len(presses):
                    break
                model.stdin.write(codes_of(presses[n]) + "\n")
                model.stdin.flush()
                machine.press(presses[n])
            if end is None:
                raise Failure("the presses did not end the program")
            self.check_end(machine, start, end)
        finally:
            model.stdin.close()
            model.wait()

    def check_end(self, machine, start, end):
        status, row, column = int(end[1]), int(end[2]), int(end[3])
        screen, ring = bytes.fromhex(end[4]), end[5]
        exit_report = parse_report(machine.wait_line("EXIT"))
        if exit_report["status"] != status:
            self.note(f"exit status {exit_report['status']}, simulated {status}")
        if exit_report["RING"] != ring:
            self.note(f"ring at the end: simulated {ring}, {self.args.pc} {exit_report['RING']}")
        if self.scenario.queued is not None and queued_keys(exit_report["RING"]) != self.scenario.queued:
            self.note(f"left in the buffer: {queued_keys(exit_report['RING'])}, "
                      f"not {self.scenario.queued}")
        cursor = bytes.fromhex(exit_report["CURSOR"])
        if (cursor[1] + 1, cursor[0] + 1) != (row, column):
            self.note(f"cursor at the end: row {cursor[1] + 1} column {cursor[0] + 1}, "
                      f"simulated {row} {column}")
        for key in ("VECTORS", "MODE"):
            if exit_report[key] != start[key]:
                self.note(f"{key} {start[key]} at the start, {exit_report[key]} at the end")
        actual = machine.memory(SCREEN_ADDRESS, SCREEN_BYTES)
        if actual != screen:
            self.note("the last screen differs:\n" + self.screen_differences("diff", screen, actual))

    def at_once(self, machine, start):
        """A run that ends by itself: what it wrote, and nothing else changed."""
        exit_report = parse_report(machine.wait_line("EXIT"))
        if exit_report["status"] != self.scenario.status:
            self.note(f"exit status {exit_report['status']}, not {self.scenario.status}")
        for key in ("RING", "VECTORS", "CURSOR", "MODE", "SCREEN"):
            if exit_report[key] != start[key]:
                self.note(f"{key} {start[key]} at the start, {exit_report[key]} at the end")
        written = {}
        for line in machine.lines():
            words = line.split() or [""]
            if words[0] == "WRITE":
                handle = int(words[1], 16)
                written[handle] = written.get(handle, b"") + bytes.fromhex(words[2] if len(words) > 2 else "")
            elif words[0] == "UNKNOWN":
                self.note(f"a DOS call the program should not need: {line}")
        handle, text = self.scenario.output
        text = text.format(version=self.args.version)
        output = written.pop(handle, b"").decode("ascii", "replace")
        if text not in output:
            self.note(f"no '{text}' on handle {handle}: {output!r}")
        if not output.endswith("\r\n") or "\n" in output.replace("\r\n", ""):
            self.note(f"handle {handle}: lines without CR LF: {output!r}")
        if written:
            self.note(f"written elsewhere too: {written}")


# The survey's xdotool names of the grey keys, and of the pad keys that
# have no qcode of their own in SCAN_CODES.
SURVEY_GREY = {"Up": "up", "Down": "down", "Left": "left", "Right": "right", "Home": "home",
               "End": "end", "Prior": "pgup", "Next": "pgdn", "Insert": "insert",
               "Delete": "delete", "KP_Enter": "kp_enter", "KP_Divide": "kp_divide"}
SURVEY_OTHER = {76: "kp_5", 86: "less"}
SURVEY_MODIFIERS = {"-": [], "S": ["shift"], "C": ["ctrl"], "A": ["alt"]}
MARKER = ("z", "7a2c")


def survey(args):
    by_make = {code: key for key, code in SCAN_CODES.items() if code < 0x100}
    by_make.update(SURVEY_OTHER)
    work = tempfile.mkdtemp(prefix="typeahd-qemu-survey.", dir=os.environ.get("TMPDIR"))
    machine = args.machine(work, args, Scenario("survey"), "default")
    same = total = 0
    try:
        # The program holds the keys (INT 15h or 9) before it reads the buffer.
        start = parse_report(machine.wait_line("START"))
        def hooked():
            table = machine.memory(0, 0x100).hex()
            return any(table[8 * n:8 * n + 8] != vector(start["VECTORS"], n) for n in (0x09, 0x15))
        wait_until(hooked, "INT 9 or 15h taken over")
        with open(args.survey) as reference:
            for line in reference:
                fields = line.split()
                if not fields or fields[0].startswith("#"):
                    continue
                name, make, modifier = fields[0].split("+")[-1], int(fields[1]), fields[2]
                key = SURVEY_GREY.get(name) or by_make[make]
                tail = ring_now(machine)[1]
                machine.press("-".join(SURVEY_MODIFIERS[modifier] + [key]))
                machine.press(MARKER[0])
                stored = wait_until(lambda: stored_before_marker(machine, tail),
                                    f"marker after {fields[0]}")
                dosbox = "".join(fields[3:]).replace("-", "")
                total += 1
                if stored == dosbox:
                    same += 1
                else:
                    print(f"{fields[0]} {modifier}: DOSBox {dosbox or '-'}, "
                          f"{args.pc} {stored or '-'}")
                if total % 7 == 0:
                    machine.press("f1")
                    wait_until(lambda: ring_now(machine)[0] == ring_now(machine)[1], "F1")
    finally:
        machine.close()
        shutil.rmtree(work)
    print(f"{same} of {total} presses store what DOSBox stores")
    return 0


def wait_until(fact, what):
    deadline = time.monotonic() + WAIT
    while True:
        value = fact()
        if value is not None and value is not False:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"no {what}")
        time.sleep(POLL)


def ring_now(machine):
    data = machine.memory(RING_ADDRESS, RING_BYTES)
    return data[0], data[2], data


def stored_before_marker(machine, tail):
    """What was stored from the tail on up to the marker, once it is there."""
    _, now, data = ring_now(machine)
    keys = []
    while tail != now:
        keys.append(data[tail - 0x1E + 4:tail - 0x1E + 6].hex())
        tail = 0x1E if tail + 2 >= 0x3E else tail + 2
    if not keys or keys[-1] != MARKER[1]:
        return None
    return "".join(keys[:-1])


SOURCE_DIR = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))


def project_version():
    """The version TYPEAHD /? must name: the project's."""
    with open(os.path.join(SOURCE_DIR, "CMakeLists.txt")) as f:
        for line in f:
            if line.startswith("project(typeahead VERSION "):
                return line.split()[2]
    return None


def program_arguments(parser):
    """What every PC's runner is given: the loader, the program, the model
    and what the screens are held against."""
    parser.add_argument("--loader", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--model")
    parser.add_argument("--golden", default=os.path.join(SOURCE_DIR, "tests", "golden"))
    parser.add_argument("--version", default=project_version())
    parser.add_argument("scenarios", nargs="*")


def run_scenarios(args, runs, prefix):
    """Each (scenario, timing) of runs, or those named on the command line,
    on args.machine; prints a line per run and the closing count."""
    if args.scenarios:
        runs = [(s, t) for s, t in runs if s.name in args.scenarios]
        if not runs:
            print(f"no such scenario: {' '.join(args.scenarios)}")
            return 1
    work = tempfile.mkdtemp(prefix=prefix, dir=os.environ.get("TMPDIR"))
    passed = failed = 0
    for scenario, timing in runs:
        run = ScenarioRun(args, scenario, timing, work)
        began = time.monotonic()
        try:
            run.go()
        except Failure as failure:
            run.note(str(failure))
        seconds = time.monotonic() - began
        if run.notes:
            failed += 1
            print(f"FAIL {scenario.name} ({timing}, {seconds:.1f} s)")
            for note in run.notes:
                print("    " + note.replace("\n", "\n    "))
        else:
            passed += 1
            print(f"PASS {scenario.name} ({timing}, {seconds:.1f} s)")
        sys.stdout.flush()
    if failed or os.environ.get("TA_QEMU_KEEP"):
        print(f"runs kept in {work}")
    else:
        shutil.rmtree(work)
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


def main():
    parser = argparse.ArgumentParser()
    program_arguments(parser)
    parser.add_argument("--survey")
    parser.add_argument("--qemu", default="qemu-system-i386")
    parser.add_argument("--timing", choices=sorted(TIMINGS), action="append")
    args = parser.parse_args()
    args.machine, args.pc, args.model_bios = Machine, "QEMU", []
    if shutil.which(args.qemu) is None:
        print(f"missing {args.qemu} (scripts/install-test-deps)")
        return 1
    if args.survey:
        try:
            return survey(args)
        except Failure as failure:
            print(f"survey stopped: {failure}")
            return 1
    if not (args.model and args.version):
        parser.error("--model and --version are needed for the scenarios")

    runs = [(s, t) for t in args.timing or ["default", "throttled"] for s in SCENARIOS]
    runs += [(s, "throttled_counted") for s in FALLBACK]
    return run_scenarios(args, runs, "typeahd-qemu.")


if __name__ == "__main__":
    sys.exit(main())
