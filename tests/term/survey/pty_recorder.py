"""The go-between of the real-terminal key survey.

A terminal emulator runs this in place of typeahead. It runs typeahead on a
pseudo-terminal of its own, 80x25 unless told, and passes the bytes both
ways untouched, so the terminal answers typeahead's queries and takes its
modes as if they were talking directly. On the way it logs every byte the
terminal sends, with the time it came, and feeds typeahead's output to pyte
to know what the screen shows. The survey asks for both over a Unix socket.

usage: pty_recorder.py [--hold] [--size COLUMNSxROWS] [--frames] CONTROL_SOCKET INPUT_LOG
                       PROGRAM [ARGUMENT...]
  --hold: the program starts only on the start command; what the terminal
  sends before is logged all the same, which shows what its keys send
  before the program has changed anything.
  --size: the program's pseudo-terminal at that size, not 80x25.
  --frames: every whole frame's screen is kept for the next state command.

Control commands, one a line, each answered with one JSON line:
  state OFFSET  the bytes sent since OFFSET (hex), their total count, the
                screen's rows as the last whole frame left them, which key
                reporting typeahead has turned on ("kitty", "xterm",
                "mlterm", "tmux" or none), typeahead's exit status once it
                has ended, whether the cursor is hidden, the size of the
                terminal the recorder runs in ([columns, rows]), and with
                --frames the rows of each whole frame since the last state
                command, oldest first, but those no different from the
                frame before
  start         starts the program held back with --hold
  write HEX     writes the bytes to the terminal, as if typeahead had
  quit          ends the recorder (and typeahead, if still running)
"""
import ctypes
import errno
import fcntl
import json
import os
import re
import select
import signal
import socket
import struct
import sys
import termios
import time
import tty

import pyte

SIZE = (80, 25)
PR_SET_PDEATHSIG = 1
# Saving and restoring DEC private modes, which pyte does not know.
XTSAVE_XTRESTORE = re.compile(rb"\x1b\[\?[0-9;]*[rs]")
# typeahead draws each frame between these; the screen between them is
# half drawn.
BEGIN_FRAME = b"\x1b[?2026h"
END_FRAME = b"\x1b[?2026l"
FRAME_MARKS = re.compile(re.escape(BEGIN_FRAME) + b"|" + re.escape(END_FRAME))
# What typeahead sends to turn on each terminal's key reporting: the kitty
# protocol's flags; modifyOtherKeys with xterm's application keypad after
# it, or, for mlterm, with metaSendsEscape after it and no keypad; tmux's
# modifyOtherKeys 1.
REPORTING_ON = {"kitty": b"\x1b[>15u", "xterm": b"\x1b[>4;2m\x1b=",
                "mlterm": b"\x1b[>4;2m\x1b[?1036s", "tmux": b"\x1b[>4;1m"}


def start_program(argv, size):
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", size[1], size[0], 0, 0))
    pid = os.fork()
    if pid == 0:
        try:
            os.close(master)
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
            # If the recorder dies without a word, typeahead loses its
            # terminal as it would when a terminal window closes.
            ctypes.CDLL(None).prctl(PR_SET_PDEATHSIG, signal.SIGHUP)
            for fd in (0, 1, 2):
                os.dup2(slave, fd)
            if slave > 2:
                os.close(slave)
            os.execvp(argv[0], argv)
        finally:
            os._exit(127)
    os.close(slave)
    return pid, master


def write_all(fd, data):
    while data:
        try:
            n = os.write(fd, data)
        except InterruptedError:
            continue
        data = data[n:]


def terminal_size():
    """[columns, rows] of the terminal the recorder runs in, or None."""
    try:
        rows, columns, _, _ = struct.unpack("HHHH", fcntl.ioctl(0, termios.TIOCGWINSZ, bytes(8)))
    except OSError:
        return None
    return [columns, rows]


class Recorder:
    def __init__(self, control_path, log_path, argv, hold=False, size=SIZE, frames=False):
        self.size = size
        self.screen = pyte.Screen(*size)
        self.stream = pyte.ByteStream(self.screen)
        self.sent = bytearray()
        self.exit_status = None
        self.in_frame = False
        self.shown = self.screen.display
        # The frames kept for the next state command, if asked to keep them.
        self.keep_frames = frames
        self.frames = []
        self.last_frame = None
        self.tail = b""  # the end of the output so far, for a marker cut in two
        self.reporting = None
        self.log = open(log_path, "w", buffering=1)
        self.server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.server.bind(control_path)
        self.server.listen(4)
        self.clients = {}
        self.argv = argv
        self.pid, self.master = start_program(argv, size) if not hold else (None, None)

    def from_terminal(self, data):
        now = time.monotonic()
        self.sent += data
        self.log.write("%.6f %s\n" % (now, data.hex()))
        if self.master is not None:
            try:
                write_all(self.master, data)
            except OSError:
                pass  # typeahead has gone; the bytes are logged all the same

    def from_program(self):
        try:
            data = os.read(self.master, 65536)
        except OSError as e:
            if e.errno != errno.EIO:
                raise
            data = b""
        if not data:
            self.program_ended()
            return
        seen = self.tail + data
        # The screen at the end of each frame begun, a begin or an end cut
        # in two by the reads among them. (The way out ends a frame never
        # begun.)
        fed = 0
        for mark in FRAME_MARKS.finditer(seen):
            at = mark.end() - len(self.tail)
            if at <= 0:
                continue
            if mark.group() == BEGIN_FRAME:
                self.in_frame = True
            elif self.in_frame:
                self.in_frame = False
                self.feed(data[fed:at])
                fed = at
                self.frame_ended()
        rest = data[fed:]
        self.feed(rest)
        for name, on in REPORTING_ON.items():
            if self.reporting is None and on in seen:
                self.reporting = name
        self.tail = seen[-32:]
        if rest and not self.in_frame:
            self.shown = self.screen.display
        write_all(1, data)

    def feed(self, data):
        # pyte takes XTSAVE and XTRESTORE (CSI ? Pm s, CSI ? Pm r), which
        # typeahead sends xterm and mlterm, for margins it cannot set: they
        # change nothing on the screen, so they are left out.
        self.stream.feed(XTSAVE_XTRESTORE.sub(b"", data))

    def frame_ended(self):
        self.shown = self.screen.display
        if self.keep_frames and self.shown != self.last_frame:
            self.frames.append(self.shown)
            self.last_frame = self.shown

    def program_ended(self):
        os.close(self.master)
        self.master = None
        _, status = os.waitpid(self.pid, 0)
        self.pid = None
        self.exit_status = os.waitstatus_to_exitcode(status)

    def answer(self, line):
        words = line.split()
        if not words:
            return {}
        if words[0] == "state":
            offset = int(words[1]) if len(words) > 1 else 0
            frames, self.frames = self.frames, []
            return {
                "length": len(self.sent),
                "input": self.sent[offset:].hex(),
                "screen": self.shown,
                "reporting": self.reporting,
                "exited": self.exit_status,
                "cursor_hidden": self.screen.cursor.hidden,
                "terminal_size": terminal_size(),
                "frames": frames,
            }
        if words[0] == "start":
            if self.pid is None and self.exit_status is None:
                self.pid, self.master = start_program(self.argv, self.size)
            return {"started": True}
        if words[0] == "write":
            write_all(1, bytes.fromhex(words[1]))
            return {}
        if words[0] == "quit":
            raise SystemExit(0)
        return {"error": "unknown command " + words[0]}

    def from_client(self, client):
        data = client.recv(4096)
        if not data:
            del self.clients[client]
            client.close()
            return
        pending = self.clients[client] + data
        while b"\n" in pending:
            line, pending = pending.split(b"\n", 1)
            client.sendall(json.dumps(self.answer(line.decode())).encode() + b"\n")
        self.clients[client] = pending

    def run(self):
        while True:
            readers = [0, self.server] + list(self.clients)
            if self.master is not None:
                readers.append(self.master)
            ready, _, _ = select.select(readers, [], [])
            if self.master is not None and self.master in ready:
                self.from_program()
            if 0 in ready:
                data = os.read(0, 65536)
                if not data:
                    return  # the terminal has gone
                self.from_terminal(data)
            if self.server in ready:
                client, _ = self.server.accept()
                self.clients[client] = b""
            for client in [c for c in ready if c in self.clients]:
                self.from_client(client)

    def close(self):
        if self.pid is not None:
            os.kill(self.pid, signal.SIGHUP)
            os.waitpid(self.pid, 0)
        self.server.close()
        self.log.close()


def main():
    arguments = sys.argv[1:]
    hold, size, frames = False, SIZE, False
    while arguments and arguments[0] in ("--hold", "--size", "--frames"):
        option = arguments.pop(0)
        if option == "--hold":
            hold = True
        elif option == "--frames":
            frames = True
        elif arguments:
            size = tuple(int(n) for n in arguments.pop(0).split("x"))
    if len(arguments) < 3:
        sys.stderr.write(__doc__)
        return 2
    for s in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(s, lambda *_: sys.exit(1))
    saved = termios.tcgetattr(0)
    # Raw, so every byte the terminal sends reaches typeahead as it came:
    # no signals from Ctrl-C, no CR to LF, no echo.
    tty.setraw(0)
    recorder = Recorder(arguments[0], arguments[1], arguments[2:], hold, size, frames)
    try:
        recorder.run()
    except OSError:
        pass  # the terminal went away under us
    finally:
        recorder.close()
        try:
            termios.tcsetattr(0, termios.TCSANOW, saved)
        except termios.error:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
