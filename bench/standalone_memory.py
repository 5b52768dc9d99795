#!/usr/bin/env python3
"""Measures the resident memory of the built standalone program with its window open, as a user meets it.

    standalone_memory.py --program EXE --archives DIR [--captures DIR] [--settle S] [--smaps FILE]
                         [--no-jack | --jack-port-max N]

The program runs on a virtual X server of its own under openbox, on a JACK server of the dummy driver, with a scratch
home folder holding every archive of --archives (the build's built-in Resources folder: every model's art). It
reports VmRSS and VmHWM from /proc after the window has settled on the default program, then after each view a
user opens first has been shown (stompboxes, effects, cabinet, back to the amplifier, the tuner and closing it), then
after the window has been taken through its sizes with the resize button. With --captures, a PNG of the window is
written at each step. Every JACK client maps and locks the server's shared graph memory (about 100 MB here; a bare
client such as jack_showtime shows the same), which counts in its VmRSS: the report shows it apart as shared memory.
"""

import argparse
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "standalone", "tests"))
from standalone_process_test import Run, check  # noqa: E402
from standalone_window_manager_test import Display, start_display, start_under_window_manager, write_png  # noqa

# The module buttons in the footer and the resize button in the header, in design pixels of the 1600 x 900 editor.
VIEW_BUTTONS = {"tuner": (480, 828), "stompboxes": (640, 828), "amplifier": (800, 828), "cabinet": (960, 828),
                "effects": (1120, 828), "midi": (1280, 828)}
RESIZE_BUTTON = (36, 54)
TUNER_CLOSE_BUTTON = (1276, 310)


def memory_of(pid):
    """(VmRSS, VmHWM, RssAnon, RssFile, RssShmem) of `pid` in MB."""
    values = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, rest = line.partition(":")
            if key in ("VmRSS", "VmHWM", "RssAnon", "RssFile", "RssShmem"):
                values[key] = int(rest.split()[0]) / 1024.0
    return tuple(values[key] for key in ("VmRSS", "VmHWM", "RssAnon", "RssFile", "RssShmem"))


def report(step, pid):
    rss, hwm, anon, file_backed, shared = memory_of(pid)
    print(f"{step:24s} VmRSS {rss:6.1f} MB  VmHWM {hwm:6.1f} MB  (anonymous {anon:.1f}, file-backed "
          f"{file_backed:.1f}, shared memory {shared:.1f})", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--archives", required=True)
    parser.add_argument("--captures")
    parser.add_argument("--settle", type=float, default=5.0)
    parser.add_argument("--no-jack", action="store_true",
                        help="no JACK server is started for the program")
    parser.add_argument("--jack-port-max", type=int,
                        help="the JACK server's port count (jackd -p), which sets the size of its shared memory")
    parser.add_argument("--smaps", help="a copy of the program's /proc/PID/smaps at the end is written here")
    args = parser.parse_args()
    args.work = os.path.join(os.path.dirname(os.path.abspath(args.program)), "memory_run_work")
    os.makedirs(args.work, exist_ok=True)
    args.loop_client = None
    if args.captures:
        os.makedirs(args.captures, exist_ok=True)

    # The run's own X server replaces the display once it starts; Run only asks that one is named.
    os.environ.setdefault("DISPLAY", ":unset")
    run = Run(args)
    display = None
    try:
        display = Display(start_display(run))
        if args.jack_port_max:
            run.start("jackd", ["jackd", "--no-realtime", "-p", str(args.jack_port_max), "-t", "5000", "-n",
                                run.env["JACK_DEFAULT_SERVER"], "-d", "dummy", "-r", "48000", "-p", "256"])
            check(subprocess.run(["jack_wait", "-w", "-t", "10"], env=run.env).returncode == 0, "no JACK server")
        elif not args.no_jack:
            run.start_jack()
        started = time.monotonic()
        program, window = start_under_window_manager(run)
        # start_under_window_manager waits a second once the window shows.
        print(f"window shown {time.monotonic() - started - 1.0:.2f} s after the start", flush=True)

        def settle_and_report(step):
            time.sleep(args.settle)
            report(step, program.pid)
            if args.captures:
                x, y, width, height = display.geometry(window)
                write_png(os.path.join(args.captures, step.replace(" ", "_") + ".png"),
                          display.capture(x, y, width, height))

        scale = [0.75]

        def click_design(point):
            # Where the editor is now: the window manager may move a window that grows past the screen's edge. Above
            # the editor are the window's frame and title bar and, with the input muted, the bar that says so.
            x, y, width, height = display.geometry(window)
            editor_width, editor_height = int(1600 * scale[0]), int(900 * scale[0])
            border = (width - editor_width) // 2
            extra = height - editor_height - 2 * border
            left, top = x + border, y + border + extra
            display.click(left + int(point[0] * scale[0]), top + int(point[1] * scale[0]))

        settle_and_report("window open")
        for view in ("stompboxes", "effects", "cabinet", "amplifier", "tuner"):
            click_design(VIEW_BUTTONS[view])
            settle_and_report(f"{view} shown")
        # The tuner is a panel over the window; it closes with its close button, at its top right.
        click_design(TUNER_CLOSE_BUTTON)
        settle_and_report("tuner closed")
        # The resize button steps the window through its sizes: 1600 x 900, 800 x 450, back to 1200 x 675.
        for next_scale in (1.0, 0.5, 0.75):
            click_design(RESIZE_BUTTON)
            scale[0] = next_scale
            settle_and_report(f"at {int(1600 * next_scale)} x {int(900 * next_scale)}")
        if args.smaps:
            with open(f"/proc/{program.pid}/smaps") as f, open(args.smaps, "w") as out:
                out.write(f.read())
        run.quit_program(program)
    finally:
        if display is not None:
            display.close()
        run.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
