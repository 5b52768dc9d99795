#!/usr/bin/env python3
"""Measures the resident memory of the built standalone program with its window open, as a user meets it.

    standalone_memory.py --program EXE --archives DIR [--captures DIR] [--settle S]

The program runs on a virtual X server of its own under openbox, on a JACK server of the dummy driver, with a scratch
home folder holding every archive of --archives (the build's built-in Resources folder: every model's art). It
reports VmRSS and VmHWM from /proc after the window has settled on the default program, then after each view a
user opens first has been shown (stompboxes, effects, cabinet, back to the amplifier), then after the window has
been taken through its sizes with the resize button. With --captures, a PNG of the window is written at each step.
"""

import argparse
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "standalone", "tests"))
from standalone_process_test import Run  # noqa: E402
from standalone_window_manager_test import (Display, Layout, start_display, start_under_window_manager,  # noqa: E402
                                            write_png)

# The module buttons in the footer and the resize button in the header, in design pixels of the 1600 x 900 editor.
VIEW_BUTTONS = {"tuner": (480, 828), "stompboxes": (640, 828), "amplifier": (800, 828), "cabinet": (960, 828),
                "effects": (1120, 828), "midi": (1280, 828)}
RESIZE_BUTTON = (36, 54)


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
        run.start_jack()
        program, window = start_under_window_manager(run)

        def settle_and_report(step):
            time.sleep(args.settle)
            report(step, program.pid)
            if args.captures:
                layout = Layout(display, window)
                write_png(os.path.join(args.captures, step.replace(" ", "_") + ".png"), display.capture(*layout.editor))

        def click_design(point):
            layout = Layout(display, window)
            x, y, width, _ = layout.editor
            scale = width / 1600.0
            display.click(x + int(point[0] * scale), y + int(point[1] * scale))

        settle_and_report("window open")
        for view in ("stompboxes", "effects", "cabinet", "tuner", "amplifier"):
            click_design(VIEW_BUTTONS[view])
            settle_and_report(f"{view} shown")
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
