#!/usr/bin/python3
"""TYPEAHD.COM on Bochs's own BIOS: the third real BIOS of the DOS tests.

Bochs boots the same LOADER.BIN and TYPEAHD.COM as the QEMU tests
(tests/dos/qemu), and runs the same scenarios against the same simulated PC
and golden screens; only the machine differs. Debian's Bochs has no display
that shows nothing, so it runs its RFB (VNC) server, to which a small client
here sends the keys as X keysyms, one per PC key (a keymap file of our own
says which). Memory is read by its debugger while Bochs stands still
between two slices of its time (SLICE), each ended by a time breakpoint:
`writemem`, then the next slice. COM1 goes to a file.

Every wait is for a fact with a generous deadline. A press goes out as its
key events at once: Bochs's display hands all the key events that came
since its last look (5 a second) to the keyboard together, which takes the
few of one press; the next press goes only once the state after this one
is there. (The key survey, by hand, presses a key and its marker at once,
and finds z lost behind the marker z.)

usage: run_bochs_tests.py --loader LOADER.BIN --program TYPEAHD.COM
                          --model qemu_pc_model [--golden DIR] [--version X.Y.Z]
                          [scenario...]
       run_bochs_tests.py --loader LOADER.BIN --program TYPEAHD.COM
                          --survey tests/term/survey/dosbox_reference.txt
         (by hand, not in the suite: the QEMU tests' key survey on Bochs)
"""

import argparse
import dataclasses
import os
import queue
import re
import socket
import struct
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "qemu"))
import run_qemu_tests as pc  # noqa: E402

# Bochs runs in slices of this many ticks (at its 4 million a second, a
# quarter of a second of the machine's time), each ended by a time
# breakpoint; the debugger reads memory between two. A SIGINT would stop it
# as well, but one that comes while the debugger still reads the `c` before
# it mangles that line.
SLICE = 1_000_000
PROMPT = re.compile(rb"<bochs:\d+> ")
BIOS = "/usr/share/bochs/BIOS-bochs-latest"
VGA_BIOS = "/usr/share/bochs/VGABIOS-lgpl-latest"
SYSTEM_KEYMAP = "/usr/share/bochs/keymaps/x11-pc-us.map"
# The disk's geometry: what Bochs wants for a flat image, 2 * 16 * 63 sectors.
CYLINDERS, HEADS, SECTORS = 2, 16, 63

# The X keysym each QEMU key name of the scenarios is sent as.
KEYSYMS = {
    "esc": ("Escape", 0xFF1B), "minus": ("minus", 0x2D), "equal": ("equal", 0x3D),
    "backspace": ("BackSpace", 0xFF08), "tab": ("Tab", 0xFF09),
    "bracket_left": ("bracketleft", 0x5B), "bracket_right": ("bracketright", 0x5D),
    "ret": ("Return", 0xFF0D), "ctrl": ("Control_L", 0xFFE3),
    "semicolon": ("semicolon", 0x3B), "apostrophe": ("apostrophe", 0x27),
    "grave_accent": ("grave", 0x60), "shift": ("Shift_L", 0xFFE1),
    "backslash": ("backslash", 0x5C), "comma": ("comma", 0x2C), "dot": ("period", 0x2E),
    "slash": ("slash", 0x2F), "shift_r": ("Shift_R", 0xFFE2),
    "kp_multiply": ("KP_Multiply", 0xFFAA), "alt": ("Alt_L", 0xFFE9), "spc": ("space", 0x20),
    "kp_7": ("KP_Home", 0xFF95), "kp_8": ("KP_Up", 0xFF97), "kp_9": ("KP_Page_Up", 0xFF9A),
    "kp_subtract": ("KP_Subtract", 0xFFAD), "kp_4": ("KP_Left", 0xFF96),
    "kp_5": ("KP_Begin", 0xFF9D), "kp_6": ("KP_Right", 0xFF98), "kp_add": ("KP_Add", 0xFFAB),
    "kp_1": ("KP_End", 0xFF9C), "kp_2": ("KP_Down", 0xFF99), "kp_3": ("KP_Page_Down", 0xFF9B),
    "kp_0": ("KP_Insert", 0xFF9E), "kp_decimal": ("KP_Delete", 0xFF9F),
    "less": ("less", 0x3C), "kp_enter": ("KP_Enter", 0xFF8D), "ctrl_r": ("Control_R", 0xFFE4),
    "kp_divide": ("KP_Divide", 0xFFAF), "alt_r": ("Alt_R", 0xFFEA), "home": ("Home", 0xFF50),
    "up": ("Up", 0xFF52), "pgup": ("Page_Up", 0xFF55), "left": ("Left", 0xFF51),
    "right": ("Right", 0xFF53), "end": ("End", 0xFF57), "down": ("Down", 0xFF54),
    "pgdn": ("Page_Down", 0xFF56), "insert": ("Insert", 0xFF63), "delete": ("Delete", 0xFFFF),
    # Only ever with Ctrl (codes_of refuses Pause alone): the Break key.
    "pause": ("Break", 0xFF6B),
}
KEYSYMS.update({c: (c, ord(c)) for c in "abcdefghijklmnopqrstuvwxyz0123456789"})
KEYSYMS.update({f"f{n}": (f"F{n}", 0xFFBD + n) for n in range(1, 13)})

# What the scenarios leave queued where Bochs's BIOS stores otherwise: the
# pad's Enter and / as the main keys.
QUEUED = {"grey_keys": "e048 e048 e04b e053 e047 0d1c 2f35", "int9_grey_keys": "e048 e048 0d1c"}


# Keys of ours that Bochs's US keymap gives another key or none: Break is
# the key a keyboard sends for Ctrl + Pause, E0 46 E0 C6 (the map's Break
# is Pause), and the 102nd key, beside the left Shift, is missing.
OWN_KEYS = {"Break": "BX_KEY_CTRL_BREAK", "less": "BX_KEY_LEFT_BACKSLASH"}


def write_keymap(path):
    """Bochs's US keymap cut down to one keysym per key, unshifted, for the
    keysyms above: a press of Shift and a letter is then the two keys."""
    wanted = {name for name, _ in KEYSYMS.values()} - set(OWN_KEYS)
    lines = [f"{key} none XK_{name}\n" for name, key in OWN_KEYS.items()]
    with open(SYSTEM_KEYMAP) as f:
        for line in f:
            words = line.split()
            if len(words) == 3 and "+" not in words[0] and words[2].startswith("XK_"):
                name = words[2][3:]
                if name in wanted:
                    lines.append(line)
                    wanted.discard(name)
    if wanted:
        raise pc.Failure(f"{SYSTEM_KEYMAP} has no key for {sorted(wanted)}")
    with open(path, "w") as f:
        f.writelines(lines)


class Rfb:
    """Just enough of a VNC client to type: the handshake without security,
    then key events. What the server sends (screen updates, bells) is read
    and dropped, so that its writes never block."""

    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=pc.WAIT)
        version = self._read(12)
        if not version.startswith(b"RFB "):
            raise pc.Failure(f"not an RFB server: {version!r}")
        minor = int(version[8:11])
        self.sock.sendall(b"RFB 003.%03d\n" % min(minor, 8))
        if minor >= 7:
            types = self._read(self._read(1)[0])
            if 1 not in types:
                raise pc.Failure(f"RFB server wants security: {list(types)}")
            self.sock.sendall(b"\x01")
            if minor >= 8 and self._read(4) != b"\0\0\0\0":
                raise pc.Failure("RFB server refused the connection")
        elif struct.unpack(">I", self._read(4))[0] != 1:
            raise pc.Failure("RFB server wants security")
        self.sock.sendall(b"\x01")  # shared
        self._read(20)
        self._read(struct.unpack(">I", self._read(4))[0])
        self.sock.settimeout(None)
        threading.Thread(target=self._drain, daemon=True).start()

    def _read(self, n):
        data = b""
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                raise pc.Failure("the RFB server closed the connection")
            data += chunk
        return data

    def _drain(self):
        try:
            while self.sock.recv(65536):
                pass
        except OSError:
            pass

    def key(self, keysym, down):
        self.sock.sendall(struct.pack(">BBxxI", 4, 1 if down else 0, keysym))

    def close(self):
        self.sock.close()


class BochsMachine(pc.Machine):
    """One Bochs with the loader and the program, its COM1, its RFB server
    and its debugger on standard input and output; the same interface as
    the QEMU tests' Machine."""

    def __init__(self, run, args, scenario, timing):
        self.run = run
        self.args = args
        image = os.path.join(run, "disk.img")
        with open(image, "wb") as f:
            data = pc.disk_image(args, scenario)
            f.write(data + bytes(CYLINDERS * HEADS * SECTORS * 512 - len(data)))
        self.com1 = os.path.join(run, "com1.txt")
        keymap = os.path.join(run, "keymap.txt")
        write_keymap(keymap)
        self.log_path = os.path.join(run, "bochs.log")
        config = os.path.join(run, "bochsrc")
        with open(config, "w") as f:
            f.write(f"""megs: 16
romimage: file={BIOS}
vgaromimage: file={VGA_BIOS}
ata0-master: type=disk, path={image}, mode=flat, cylinders={CYLINDERS}, heads={HEADS}, spt={SECTORS}
boot: disk
display_library: rfb, options="timeout=0"
keyboard: keymap={keymap}
com1: enabled=1, mode=file, dev={self.com1}
sound: waveoutdrv=dummy, waveindrv=dummy, midioutdrv=dummy
speaker: enabled=0
log: {self.log_path}
panic: action=fatal
error: action=report
info: action=report
debug: action=ignore
""")
        self.prompts = 0
        self.changed = threading.Condition()
        self.process = subprocess.Popen([args.bochs, "-q", "-f", config], cwd=run,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT)
        threading.Thread(target=self._collect, daemon=True).start()
        self.rfb = None
        self.requests = queue.Queue()
        self.closing = False
        try:
            # The debugger stops before the first instruction: its first prompt.
            self.slice_end = 1
            self._wait_prompts(self.slice_end)
            self._run_slice()
            threading.Thread(target=self._run, daemon=True).start()
            self.rfb = Rfb(self._port())
        except pc.Failure:
            self.close()
            raise

    def _collect(self):
        """The debugger's prompts counted, its output kept in the run's files."""
        unread = b""  # what may hold the start of a prompt
        with open(os.path.join(self.run, "bochs.out"), "wb") as copy:
            while True:
                data = self.process.stdout.read1(65536)
                if not data:
                    break
                copy.write(data)
                copy.flush()
                unread += data
                found = list(PROMPT.finditer(unread))
                if found:
                    unread = unread[found[-1].end():]
                unread = unread[-16:]
                with self.changed:
                    self.prompts += len(found)
                    self.changed.notify_all()
        with self.changed:
            self.changed.notify_all()

    def _wait_prompts(self, count):
        """Until the debugger has shown its count-th prompt."""
        deadline = time.monotonic() + pc.WAIT
        with self.changed:
            while self.prompts < count:
                if self.process.poll() is not None:
                    raise pc.Failure(f"Bochs ended, status {self.process.returncode}")
                if time.monotonic() > deadline:
                    raise pc.Failure("Bochs's debugger never stopped")
                self.changed.wait(0.5)

    def _run_slice(self):
        """SLICE more ticks of the machine, after which the debugger stops by
        itself: a time breakpoint (one prompt), then `c` (the next)."""
        self._send(f"sb {SLICE}")
        self._send("c")
        self.slice_end += 2

    def _send(self, command):
        self.process.stdin.write(command.encode() + b"\n")
        self.process.stdin.flush()

    def _port(self):
        deadline = time.monotonic() + pc.WAIT
        while time.monotonic() < deadline:
            try:
                with open(self.log_path, "rb") as f:
                    found = re.search(rb"listening for connections on port (\d+)", f.read())
                if found:
                    return int(found.group(1))
            except FileNotFoundError:
                pass
            if self.process.poll() is not None:
                raise pc.Failure(f"Bochs ended at once, status {self.process.returncode}")
            time.sleep(pc.POLL)
        raise pc.Failure("Bochs's RFB server never came up")

    def _run(self):
        """Slice after slice while the machine lives, with the reads asked
        for meanwhile done in between."""
        path = os.path.join(self.run, "memory.bin")
        try:
            while not self.closing:
                self._wait_prompts(self.slice_end)
                while not self.requests.empty():
                    address, size, answer = self.requests.get()
                    self._send(f'writemem "{path}" {address:#x} {size}')
                    self.slice_end += 1
                    self._wait_prompts(self.slice_end)
                    with open(path, "rb") as f:
                        answer.put(f.read())
                self._run_slice()
        except (pc.Failure, OSError) as failure:
            while True:  # every read asked for from now on fails
                self.requests.get()[2].put(failure)

    def memory(self, address, size):
        answer = queue.Queue()
        self.requests.put((address, size, answer))
        try:
            data = answer.get(timeout=pc.WAIT)
        except queue.Empty:
            raise pc.Failure("Bochs's debugger never stopped") from None
        if isinstance(data, Exception):
            raise pc.Failure(f"Bochs's debugger: {data}")
        return data

    def press(self, press):
        keys = [KEYSYMS[k][1] for k in press.split("-")]
        for keysym in keys:
            self.rfb.key(keysym, True)
        for keysym in reversed(keys):
            self.rfb.key(keysym, False)

    def close(self):
        self.closing = True
        if self.rfb:
            self.rfb.close()
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()


def main():
    parser = argparse.ArgumentParser()
    pc.program_arguments(parser)
    parser.add_argument("--bochs", default="bochs")
    parser.add_argument("--survey")
    args = parser.parse_args()
    args.machine, args.pc, args.model_bios = BochsMachine, "Bochs", ["bochs"]
    if not all(os.path.exists(f) for f in (BIOS, VGA_BIOS, SYSTEM_KEYMAP)):
        print("missing Bochs's BIOS, VGA BIOS or keymaps (scripts/install-test-deps)")
        return 1
    if args.survey:
        try:
            return pc.survey(args)
        except pc.Failure as failure:
            print(f"survey stopped: {failure}")
            return 1
    if not (args.model and args.version):
        parser.error("--model and --version are needed for the scenarios")
    runs = [(dataclasses.replace(s, queued=QUEUED.get(s.name, s.queued)), "bochs")
            for s in pc.SCENARIOS + pc.FALLBACK]
    return pc.run_scenarios(args, runs, "typeahd-bochs.")


if __name__ == "__main__":
    sys.exit(main())
