#!/usr/bin/python3
"""What TYPEAHD.COM costs its host while it waits for a key: the emulator's
CPU time over SECONDS of waiting with nothing typed, beside the same
emulator running HALT.COM, a program that only waits in HLT.

- QEMU (SeaBIOS, TCG), booting the QEMU tests' loader with the program, with
  QEMU's default keyboard controller and with the throttled one; the
  program has drawn its first screen once row 24 says it is ready.
- DOSBox with its default cycles (auto) and no window (SDL's dummy video);
  the program is the test build TATEST.COM, whose wait is the shipped
  program's, since its first screen file says when it has drawn.

The CPU time is every thread's, from /proc/<pid>/task/*/schedstat (in
nanoseconds). One line per figure, "figure: name | value | target |
verdict", as scripts/bench collects them; the targets: within 2 points of
the control under QEMU, within 1 under DOSBox.

usage: idle_cpu.py --loader LOADER.BIN --program TYPEAHD.COM
                   --test-program TATEST.COM --control HALT.COM
                   [--dosbox-conf tests/dos/dosbox.conf] [--seconds 10]
"""

import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time
from types import SimpleNamespace

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "dos", "qemu"))
import run_qemu_tests as pc  # noqa: E402

READY = "Ready for you".encode("ascii")


def cpu_seconds(pid):
    total = 0
    for path in glob.glob(f"/proc/{pid}/task/*/schedstat"):
        try:
            with open(path) as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass  # a thread that has just ended
    return total / 1e9


def measure(pid, seconds):
    """The share of one core the process used over the next `seconds`."""
    began, cpu = time.monotonic(), cpu_seconds(pid)
    time.sleep(seconds)
    return 100 * (cpu_seconds(pid) - cpu) / (time.monotonic() - began)


def screen_text(screen):
    return bytes(screen[0::2])


def qemu_idle(args, program, timing, work):
    run = tempfile.mkdtemp(prefix=f"qemu-{timing}-", dir=work)
    machine_args = SimpleNamespace(loader=args.loader, program=program, qemu=args.qemu)
    machine = pc.Machine(run, machine_args, pc.Scenario("idle"), timing)
    try:
        machine.wait_line("START")
        if program == args.control:
            machine.wait_line("UNKNOWN")  # its file write: it runs
        else:
            pc.wait_until(lambda: READY in screen_text(
                machine.memory(pc.SCREEN_ADDRESS, pc.SCREEN_BYTES)), "the first screen")
        return measure(machine.process.pid, args.seconds)
    finally:
        machine.close()


def dosbox_idle(args, program, started, work):
    run = tempfile.mkdtemp(prefix="dosbox-", dir=work)
    shutil.copy(program, run)
    cycles = os.path.join(run, "cycles.conf")
    with open(cycles, "w") as f:
        f.write("[cpu]\ncycles=auto\n")
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    name = os.path.splitext(os.path.basename(program))[0]
    process = subprocess.Popen(["dosbox", "-conf", args.dosbox_conf, "-conf", cycles,
                                "-c", f"mount c {run}", "-c", "c:", "-c", name],
                               cwd=run, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        pc.wait_until(lambda: any(n.upper() == started for n in os.listdir(run)),
                      f"{started} from {name}")
        return measure(process.pid, args.seconds)
    finally:
        process.kill()
        process.wait()


def figure(name, value, control, points):
    gap = value - control
    verdict = "met" if gap <= points else f"MISSED ({gap:.1f} points over the control)"
    print(f"figure: DOS idle: {name} | {value:.1f} % of a core (HLT control {control:.1f} %)"
          f" | within {points} points of the control | {verdict}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--loader", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--test-program", required=True)
    parser.add_argument("--control", required=True)
    parser.add_argument("--dosbox-conf",
                        default=os.path.join(SOURCE_DIR, "tests", "dos", "dosbox.conf"))
    parser.add_argument("--qemu", default="qemu-system-i386")
    parser.add_argument("--seconds", type=float, default=10)
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="typeahd-idle.", dir=os.environ.get("TMPDIR"))
    try:
        for timing in ("default", "throttled"):
            program = qemu_idle(args, args.program, timing, work)
            control = qemu_idle(args, args.control, timing, work)
            print(f"QEMU, {timing} controller: TYPEAHD.COM {program:.1f} %, HALT.COM {control:.1f} %")
            figure(f"QEMU TCG, {timing} keyboard controller", program, control, 2)
        program = dosbox_idle(args, args.test_program, "S000.SCR", work)
        control = dosbox_idle(args, args.control, "HALTING.TXT", work)
        print(f"DOSBox, cycles=auto: TATEST.COM {program:.1f} %, HALT.COM {control:.1f} %")
        figure("DOSBox, cycles=auto", program, control, 1)
    except pc.Failure as failure:
        print(f"figure: DOS idle | not measured: {failure} | - | MISSED")
        return 1
    finally:
        shutil.rmtree(work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
