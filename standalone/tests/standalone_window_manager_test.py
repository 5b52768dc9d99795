#!/usr/bin/env python3
"""Runs the built standalone program under a window manager (openbox, started here) and checks that the window shows
no stale drawing once a dialog has closed: a capture of the main window taken after the audio settings dialog closes
matches one taken after the whole window has been asked to repaint.

    standalone_window_manager_test.py --program EXE --archives DIR --work DIR CASE

CASE is "dialog_closed" (the settings dialog opened over the window and closed) or "mute_bar_gone" (the input
unmuted there, so that the bar above the editor goes and the window shrinks).

The program and openbox run on a virtual X server that the test starts for itself (Xvfb), so that other tests'
windows, which share the display of the run, never land on the program's window. Pointer and keys come
from the X test extension and captures from the X server's own pixels (libX11 and libXtst through ctypes), so the
program sees the same events and the same expose handling as on a desktop. Every process the test starts is stopped
again by its process id. Exits 0 when the check passes; otherwise prints why and exits 1.
"""

import argparse
import ctypes
import ctypes.util
import os
import subprocess
import sys
import time

import numpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from standalone_process_test import APPLICATION, Failure, Run, check  # noqa: E402

# The program's window opens at its stored scale, 0.75 by default: an editor of 1200 x 675 pixels.
EDITOR_WIDTH = 1200
EDITOR_HEIGHT = 675
DIALOG_TITLE = "Audio/MIDI Settings"
# The muted-input bar is 30 pixels high beside an editor 1600 wide and scales with it; so does its settings button
# (120 pixels wide, 3 pixels from the bar's edge at that width).
NOTIFICATION_BAR = 30 * EDITOR_WIDTH // 1600
BAR_BUTTON_WIDTH = 120 * NOTIFICATION_BAR // 30
BAR_MARGIN = max(1, 3 * NOTIFICATION_BAR // 30)
# The editor's logo, a fixed 57 pixels wide in its top-left corner, which "I/O SETUP" keeps clear of.
LOGO_WIDTH = 57
# Pixels that may differ between two captures: the level meters and the tuner move with the input's noise floor.
MAX_DIFFERING_SHARE = 0.002


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class Display:
    """The few Xlib and XTest calls the test needs."""

    def __init__(self, name):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.xtst = ctypes.CDLL(ctypes.util.find_library("Xtst"))
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XGetImage.restype = ctypes.POINTER(XImage)
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                     ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XFree.argtypes = [ctypes.c_void_p]
        self.x.XClearArea.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                      ctypes.c_uint, ctypes.c_int]
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
        self.x.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                                 ctypes.c_int, ctypes.POINTER(ctypes.c_int),
                                                 ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong)]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x.XOpenDisplay(name.encode())
        check(self.display, "cannot open the display")
        self.root = self.x.XDefaultRootWindow(self.display)

    def close(self):
        self.x.XCloseDisplay(self.display)

    def geometry(self, window):
        """(x, y, width, height) of `window` on the screen."""
        attributes = XWindowAttributes()
        self.x.XGetWindowAttributes(self.display, window, ctypes.byref(attributes))
        x, y, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        self.x.XTranslateCoordinates(self.display, window, self.root, 0, 0, ctypes.byref(x), ctypes.byref(y),
                                     ctypes.byref(child))
        return x.value, y.value, attributes.width, attributes.height

    def move(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        self.x.XFlush(self.display)

    def click(self, x, y):
        self.move(x, y)
        time.sleep(0.2)
        for pressed in (1, 0):
            self.xtst.XTestFakeButtonEvent(self.display, 1, pressed, 0)
            self.x.XFlush(self.display)
            time.sleep(0.1)

    def press_key(self, keysym):
        code = self.x.XKeysymToKeycode(self.display, keysym)
        for pressed in (1, 0):
            self.xtst.XTestFakeKeyEvent(self.display, code, pressed, 0)
            self.x.XFlush(self.display)
            time.sleep(0.05)

    def expose(self, window):
        """Asks the server to send `window` an expose event for its whole area, as uncovering it does."""
        self.x.XClearArea(self.display, window, 0, 0, 0, 0, 1)
        self.x.XFlush(self.display)

    def capture(self, x, y, width, height):
        """The screen's pixels in the rectangle, as a height x width array of 32-bit values."""
        self.x.XSync(self.display, 0)
        all_planes = 0xFFFFFFFF
        z_pixmap = 2
        image = self.x.XGetImage(self.display, self.root, x, y, width, height, all_planes, z_pixmap)
        check(bool(image), "the screen could not be read")
        contents = image.contents
        check(contents.bits_per_pixel == 32, f"a screen of {contents.bits_per_pixel} bits per pixel")
        raw = ctypes.string_at(contents.data, contents.bytes_per_line * height)
        rows = numpy.frombuffer(raw, dtype=numpy.uint32).reshape(height, contents.bytes_per_line // 4)
        pixels = rows[:, :width].copy() & 0xFFFFFF
        self.x.XFree(contents.data)
        self.x.XFree(image)
        return pixels


def windows_titled(run, title):
    """Ids of the viewable top-level windows whose name is `title`."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], env=run.env, capture_output=True, text=True)
    found = []
    for line in tree.stdout.splitlines():
        fields = line.split()
        if fields and f'"{title}":' in line:
            shown = subprocess.run(["xwininfo", "-id", fields[0]], env=run.env, capture_output=True, text=True)
            if "IsViewable" in shown.stdout:
                found.append(int(fields[0], 16))
    return found


def wait_for(condition, seconds, message):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.1)
    raise Failure(message)


def write_png(path, pixels):
    """Writes a capture (0xRRGGBB values) as an RGB PNG file, for a look at what a failure saw."""
    import struct
    import zlib
    height, width = pixels.shape
    rgb = numpy.empty((height, width, 3), dtype=numpy.uint8)
    rgb[:, :, 0] = (pixels >> 16) & 0xFF
    rgb[:, :, 1] = (pixels >> 8) & 0xFF
    rgb[:, :, 2] = pixels & 0xFF
    raw = b"".join(b"\x00" + rgb[row].tobytes() for row in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def differing_share(a, b):
    return float(numpy.count_nonzero(a != b)) / a.size


def start_display(run):
    """Starts a virtual X server of the test's own, so that no other test's window lands on the program's, and
    points the test's processes at it; answers its name."""
    server = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    run.processes.append(server)
    number = server.stdout.readline().decode().strip()
    check(number.isdigit(), "the virtual X server did not start")
    run.env["DISPLAY"] = ":" + number
    return run.env["DISPLAY"]


def start_when_free(run, seconds=90.0):
    """Starts the program, waiting while another copy on this machine holds the program's single-instance lock (a
    second instance ends at once with 0)."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            return run.start_program()
        except Failure as failure:
            if "second instance" not in str(failure) or time.monotonic() > deadline:
                raise
            time.sleep(2.0)


def start_under_window_manager(run):
    run.start("openbox", ["openbox", "--sm-disable", "--config-file", "/dev/null"])
    # The window manager owns the screen's root once it runs.
    wait_for(lambda: subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=run.env,
                                    capture_output=True, text=True).stdout.find("window id") >= 0,
             10.0, "openbox did not start")
    program = start_when_free(run)
    main = windows_titled(run, APPLICATION)
    check(main, "no main window")
    time.sleep(1.0)
    return program, main[0]


class Layout:
    """Where the main window's parts are on the screen now.

    The window draws a thin border round its content and its own title bar above it. With the input muted against
    a feedback loop (the default where one is possible) a bar above the editor says so and carries the settings
    button at its right end, and "I/O SETUP" is hidden; otherwise "I/O SETUP", 92 s by 24 s, sits just right of the
    editor's logo (8 s away) with its centre at 20 s + t for the scale s = window width / 1600 and the title bar's
    height t."""

    def __init__(self, display, window):
        x, y, width, height = display.geometry(window)
        border = (width - EDITOR_WIDTH) // 2
        extra = height - EDITOR_HEIGHT - 2 * border
        self.bar = NOTIFICATION_BAR if extra - NOTIFICATION_BAR >= 16 else 0
        title_bar = extra - self.bar
        check(0 <= border <= 4 and 0 <= title_bar < 50, f"a window of {width} x {height} pixels")
        top = y + border + title_bar
        self.editor = (x + border, top + self.bar, EDITOR_WIDTH, EDITOR_HEIGHT)
        if self.bar:
            self.settings_button = (x + border + EDITOR_WIDTH - BAR_MARGIN - BAR_BUTTON_WIDTH // 2,
                                    top + NOTIFICATION_BAR // 2)
        else:
            scale = width / 1600.0
            left = border + LOGO_WIDTH + max(2, int(8 * scale))
            self.settings_button = (x + left + int(92 * scale) // 2, y + border + int(20 * scale + title_bar))


def open_settings(run, display, layout):
    # A busy machine may still be starting the program's message loop: the click is repeated a few times.
    for attempt in range(3):
        display.click(*layout.settings_button)
        try:
            wait_for(lambda: windows_titled(run, DIALOG_TITLE), 5.0, "")
            break
        except Failure:
            check(attempt < 2, "the settings button's click opened no settings dialog")
    time.sleep(1.0)
    return windows_titled(run, DIALOG_TITLE)[0]


def close_settings(run, display, dialog):
    # Escape closes the dialog once it has the keyboard focus, which the window manager may hand over late on a
    # busy machine; failing that, its own close button at the right end of its title bar does.
    escape = 0xFF1B
    display.press_key(escape)
    try:
        wait_for(lambda: not windows_titled(run, DIALOG_TITLE), 3.0, "")
    except Failure:
        dx, dy, dwidth, _ = display.geometry(dialog)
        display.click(dx + dwidth - 16, dy + 13)
        wait_for(lambda: not windows_titled(run, DIALOG_TITLE), 10.0, "the settings dialog did not close")
    time.sleep(1.0)


def compare_with_repaint(run, display, window, area, name, covered=None):
    closed = display.capture(*area)
    display.expose(window)
    time.sleep(1.0)
    repainted = display.capture(*area)
    for kind, capture in (("covered", covered), ("closed", closed), ("repainted", repainted)):
        if capture is not None:
            write_png(os.path.join(run.args.work, f"{name}_{kind}.png"), capture)
    if covered is not None:
        check(differing_share(covered, repainted) > 0.05, "the settings dialog did not cover the main window")
    share = differing_share(closed, repainted)
    check(share <= MAX_DIFFERING_SHARE, f"{share:.2%} of the window changed when it was repainted: stale drawing")


def case_dialog_closed(run, display):
    """The settings dialog opened over the window and closed again."""
    program, window = start_under_window_manager(run)
    layout = Layout(display, window)
    dialog = open_settings(run, display, layout)
    # The capture is what the screen shows: with the dialog open over the window it differs from the window alone.
    covered = display.capture(*layout.editor)
    close_settings(run, display, dialog)
    compare_with_repaint(run, display, window, layout.editor, "dialog", covered)
    check(program.poll() is None, "the program ended")
    run.quit_program(program)


# Where the settings dialog shows its "Mute audio input" box, from the dialog's top-left corner.
MUTE_BOX = (188, 51)


def untick_mute_box(display, window, dialog):
    """Unticks the dialog's mute box and waits for the bar to go. The click is repeated only while the box shows no
    change, since a busy machine may not have the dialog taking clicks yet; a click after the box has changed would
    tick it again while the window is still being resized."""
    dx, dy, _, _ = display.geometry(dialog)
    x, y = dx + MUTE_BOX[0], dy + MUTE_BOX[1]
    box = (x - 12, y - 12, 24, 24)
    # The box's look under the pointer, so that a hover highlight is not taken for the click.
    display.move(x, y)
    time.sleep(0.5)
    before = display.capture(*box)

    def bar_gone():
        try:
            return Layout(display, window).bar == 0
        except Failure:
            return False  # caught in the middle of its resize

    for attempt in range(3):
        display.click(x, y)
        try:
            wait_for(lambda: bar_gone() or differing_share(display.capture(*box), before) > 0, 5.0, "")
            break
        except Failure:
            check(attempt < 2, "the mute box did not take a click")
    wait_for(bar_gone, 30.0, "unticking the mute box left the bar")


def case_mute_bar_gone(run, display):
    """The input unmuted in the settings dialog: the bar above the editor goes and the window shrinks to the
    editor."""
    program, window = start_under_window_manager(run)
    layout = Layout(display, window)
    check(layout.bar, "the input is not muted at the start, so no bar shows")
    dialog = open_settings(run, display, layout)
    untick_mute_box(display, window, dialog)
    close_settings(run, display, dialog)
    compare_with_repaint(run, display, window, Layout(display, window).editor, "mute_bar_gone")
    check(program.poll() is None, "the program ended")
    run.quit_program(program)


CASES = {"dialog_closed": case_dialog_closed, "mute_bar_gone": case_mute_bar_gone}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--archives", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    args.loop_client = None

    run = None
    display = None
    try:
        run = Run(args)
        display = Display(start_display(run))
        CASES[args.case](run, display)
    except Failure as failure:
        print(f"FAIL: {failure}")
        if run is not None:
            run.print_log("program")
        return 1
    finally:
        if display is not None:
            display.close()
        if run is not None:
            run.close()
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
