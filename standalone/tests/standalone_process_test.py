#!/usr/bin/env python3
"""Runs the built standalone program as a process of its own and checks what it does with its settings file and,
through a JACK server on the dummy driver, with sound.

    standalone_process_test.py --program EXE --loop-client EXE --archives DIR --work DIR CASE

CASE is one of the names in CASES. The program runs on the display of the test ($DISPLAY, a virtual one under
xvfb-run) with a scratch home folder: HOME, XDG_CONFIG_HOME and MIRELUNE_HOME point into it, and it holds the model
archives of --archives. A JACK server of a name of its own is started where the case needs one. Every process the
test starts is stopped again by its process id. --work keeps what one case leaves for another (the unmuted run's
220 Hz level for the muted run). Exits 0 when the case passes; otherwise prints why and exits 1.
"""

import argparse
import fcntl
import hashlib
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree

import numpy

APPLICATION = "Orvane Mirelune - Oskevar"
JACK_RATE = 48000
SINE_HZ = 220.0
# Each test suite runs one case at a time (they share a test lock), so this allows a few suites on one build tree.
JACK_SERVER_NAMES_PER_TREE = 4
PLAY_SECONDS = 3.0
# The part of a recording analysed for its spectrum: after the sine's onset has settled.
SETTLE_SECONDS = 0.5
MAX_LAG = 4096
# The least share of the output's energy that no gain and lag of the input can explain. A pure sine through any
# linear path is matched by a gain and a lag, so only what the amplifier adds (harmonics, noise) stays. The default
# program (a clean rhythm amplifier into its cabinets) leaves about 5 % at this input level, a copy of the input
# about 0; the harmonic check below tells the amplifier's work apart as well.
MIN_RESIDUAL_SHARE = 0.02

JACK_SETUP = ('<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system" '
              'audioDeviceInChans="1" audioDeviceOutChans="1"/>')


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def escape(text):
    return text.replace("&", "&amp;").replace('"', "&quot;").replace("<", "&lt;").replace(">", "&gt;")


def settings_text(values, xml_values=None):
    """A settings document: `values` as attributes, `xml_values` as child elements."""
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "", "<PROPERTIES>"]
    for key, value in (xml_values or {}).items():
        lines.append(f'  <VALUE name="{escape(key)}">{value}</VALUE>')
    for key, value in values.items():
        lines.append(f'  <VALUE name="{escape(key)}" val="{escape(value)}"/>')
    lines.append("</PROPERTIES>")
    return "\n".join(lines) + "\n"


def read_settings(path):
    """The keys of a settings file with their texts (a child element as its XML text); raises on a bad file."""
    root = ElementTree.parse(path).getroot()
    check(root.tag == "PROPERTIES", f"the settings root is {root.tag}")
    values = {}
    for element in root.findall("VALUE"):
        children = list(element)
        values[element.get("name")] = (ElementTree.tostring(children[0], encoding="unicode") if children
                                       else element.get("val", ""))
    return values


BASE64_ALPHABET = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def decode_memory_block(text):
    """JUCE's memory-block Base64 form: the byte count, a ".", then 6 bits per character from the lowest bit up."""
    count, dot, data = text.partition(".")
    if not dot or not count.isdigit():
        return None
    size = int(count)
    out = bytearray(size)
    bit = 0
    for character in data:
        index = BASE64_ALPHABET.find(character)
        if index < 0:
            return None
        for b in range(6):
            if (index >> b) & 1 and bit + b < size * 8:
                out[(bit + b) // 8] |= 1 << ((bit + b) % 8)
        bit += 6
    return bytes(out) if bit >= size * 8 else None


class Run:
    """The scratch home, the server and the program processes of one case."""

    def __init__(self, args):
        self.args = args
        self.jack_name_lock = None
        jack_server = self.claim_jack_server_name()
        self.scratch = tempfile.mkdtemp(prefix="vantor-standalone-")
        self.home = os.path.join(self.scratch, "home")
        self.settings = os.path.join(self.home, ".config", APPLICATION, APPLICATION + ".settings")
        self.processes = []
        self.env = dict(os.environ)
        self.env.update({
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "MIRELUNE_HOME": self.home,
            "JACK_DEFAULT_SERVER": jack_server,
            "JACK_NO_AUDIO_RESERVATION": "1",
            "JACK_NO_START_SERVER": "1",
        })
        check(self.env.get("DISPLAY"), "no display: run the test under xvfb-run")
        resources = os.path.join(self.home, ".local", "share", "Orvane", "Mirelune", "Oskevar", "Resources")
        os.makedirs(resources)
        for name in os.listdir(args.archives):
            if name.endswith(".rsc"):
                shutil.copy(os.path.join(args.archives, name), resources)
        os.makedirs(os.path.dirname(self.settings))

    def claim_jack_server_name(self):
        """A server name of its own, so that other servers on the machine are neither used nor disturbed.

        The names come from a few fixed ones per build tree: JACK keeps a few server slots machine-wide, and a server
        that died without cleaning up leaves its slot to the next server of the same name only. A second test suite
        on the same tree runs its cases at the same time, so each name is held by a lock on a file in --work while a
        case uses it; the lock goes with the process, however it ends, and the name is free for the next case."""
        base = "vantor-standalone-" + hashlib.sha1(os.path.abspath(self.args.work).encode()).hexdigest()[:10]
        for slot in range(JACK_SERVER_NAMES_PER_TREE):
            lock = open(os.path.join(self.args.work, f"jack-server-{slot}.lock"), "w")
            try:
                fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
            except BlockingIOError:
                lock.close()
                continue
            self.jack_name_lock = lock
            return f"{base}-{slot}"
        raise Failure(f"all {JACK_SERVER_NAMES_PER_TREE} JACK server names of this build tree are in use")

    def close(self):
        # In reverse order of starting, each asked to end first: a server killed outright leaves its shared
        # memory behind, which can keep the next one from starting.
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=5.0)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        shutil.rmtree(self.scratch, ignore_errors=True)
        if self.jack_name_lock is not None:
            self.jack_name_lock.close()

    def log(self, name):
        return os.path.join(self.scratch, name + ".log")

    def print_log(self, name):
        path = self.log(name)
        if os.path.exists(path):
            with open(path, errors="replace") as f:
                print(f"--- {name} ---\n{f.read()}")

    def seed(self, content):
        with open(self.settings, "wb") as f:
            f.write(content.encode() if isinstance(content, str) else content)

    def start(self, name, command):
        process = subprocess.Popen(command, env=self.env, stdout=open(self.log(name), "wb"), stderr=subprocess.STDOUT)
        self.processes.append(process)
        return process

    def start_jack(self, period=256):
        # A client timeout of seconds rather than JACK's half second, so that a loaded test machine does not get the
        # program thrown off the server.
        self.start("jackd", ["jackd", "--no-realtime", "-t", "5000", "-n", self.env["JACK_DEFAULT_SERVER"],
                             "-d", "dummy", "-r", str(JACK_RATE), "-p", str(period)])
        waited = subprocess.run(["jack_wait", "-w", "-t", "10"], env=self.env, capture_output=True)
        if waited.returncode != 0:
            self.print_log("jackd")
            raise Failure("the JACK server did not start")

    def jack_ports(self):
        listed = subprocess.run(["jack_lsp"], env=self.env, capture_output=True, text=True)
        return set(listed.stdout.split()) if listed.returncode == 0 else set()

    def window_shown(self):
        tree = subprocess.run(["xwininfo", "-root", "-tree"], env=self.env, capture_output=True, text=True)
        for line in tree.stdout.splitlines():
            fields = line.split()
            if fields and f'"{APPLICATION}":' in line:
                shown = subprocess.run(["xwininfo", "-id", fields[0]], env=self.env, capture_output=True, text=True)
                if "IsViewable" in shown.stdout:
                    return True
        return False

    def start_program(self, name="program", ports=False):
        """Starts the program and waits (up to 20 s) for its window and, with `ports`, its JACK ports."""
        process = self.start(name, [self.args.program])
        deadline = time.monotonic() + 20.0
        while time.monotonic() < deadline:
            if process.poll() is not None:
                self.print_log(name)
                raise Failure(f"the program ended with {process.returncode} while starting (with 0: as a second "
                              "instance, because the program already runs on this machine?)")
            if self.window_shown() and (not ports or {"Mirelune:in_1", "Mirelune:out_1"} <= self.jack_ports()):
                # The quit signals are followed from just after the window shows.
                time.sleep(0.3)
                return process
            time.sleep(0.1)
        self.print_log(name)
        raise Failure("the program showed no window" + (" or no JACK ports" if ports else "") + " within 20 s")

    def quit_program(self, process, name="program"):
        process.send_signal(signal.SIGTERM)
        try:
            status = process.wait(timeout=10.0)
        except subprocess.TimeoutExpired:
            self.print_log(name)
            raise Failure("the program did not end within 10 s of SIGTERM")
        if status != 0:
            self.print_log(name)
        check(status == 0, f"the program ended with {status} after SIGTERM")

    def play_through(self, seconds=PLAY_SECONDS):
        """Plays the sine into the program and records its output; answers (played, recorded)."""
        played = os.path.join(self.scratch, "played.raw")
        recorded = os.path.join(self.scratch, "recorded.raw")
        client = subprocess.run([self.args.loop_client, "Mirelune:in_1", "Mirelune:out_1", str(seconds),
                                 played, recorded], env=self.env, capture_output=True, text=True,
                                timeout=3 * seconds + 20)
        check(client.returncode == 0, f"the loop client failed: {client.stderr}")
        return numpy.fromfile(played, dtype="<f4"), numpy.fromfile(recorded, dtype="<f4")


def harmonic_levels_db(signal_samples):
    """The levels of the sine's fundamental and 2nd and 3rd harmonics in dB of full scale (Hann window)."""
    x = signal_samples[int(SETTLE_SECONDS * JACK_RATE):].astype(numpy.float64)
    window = numpy.hanning(len(x))
    spectrum = numpy.abs(numpy.fft.rfft(x * window)) * 2.0 / numpy.sum(window)
    bin_hz = JACK_RATE / len(x)
    levels = []
    for harmonic in (1, 2, 3):
        centre = int(round(harmonic * SINE_HZ / bin_hz))
        peak = numpy.max(spectrum[centre - 3:centre + 4])
        levels.append(20.0 * numpy.log10(max(peak, 1e-30)))
    return levels


def residual_share(output, reference):
    """The smallest share of the output's energy left after subtracting the reference at the best gain and at a lag
    of 0 to MAX_LAG samples."""
    n = len(output)
    size = 1 << int(numpy.ceil(numpy.log2(2 * n)))
    correlation = numpy.fft.irfft(numpy.fft.rfft(output, size) * numpy.conj(numpy.fft.rfft(reference, size)), size)
    energy_out = float(numpy.dot(output, output))
    best = energy_out
    cumulative = numpy.cumsum(reference.astype(numpy.float64) ** 2)
    for lag in range(0, MAX_LAG + 1):
        energy_ref = cumulative[n - lag - 1]
        if energy_ref > 0.0:
            best = min(best, energy_out - correlation[lag] ** 2 / energy_ref)
    return best / energy_out


def case_play_through(run):
    run.seed(settings_text({"shouldMuteInput": "0"}, {"audioSetup": JACK_SETUP}))
    run.start_jack()
    program = run.start_program(ports=True)
    played, recorded = run.play_through()

    check(numpy.all(numpy.isfinite(recorded)), "the output holds non-finite samples")
    rms_db = 10.0 * numpy.log10(max(float(numpy.mean(recorded.astype(numpy.float64) ** 2)), 1e-30))
    print(f"output RMS {rms_db:.1f} dBFS")
    check(rms_db > -40.0, f"the output RMS is {rms_db:.1f} dBFS")
    share = residual_share(recorded.astype(numpy.float64), played.astype(numpy.float64))
    print(f"residual after the best gain and lag: {100.0 * share:.1f} % of the output's energy")
    output_levels = harmonic_levels_db(recorded)
    input_levels = harmonic_levels_db(played)
    print(f"output fundamental and harmonics (dBFS): {[round(v, 1) for v in output_levels]}")
    print(f"input fundamental and harmonics (dBFS): {[round(v, 1) for v in input_levels]}")
    check(share >= MIN_RESIDUAL_SHARE, "the output is a copy of the input")
    check(max(output_levels[1:]) >= output_levels[0] - 40.0, "the output carries no 2nd or 3rd harmonic")
    check(max(input_levels[1:]) < input_levels[0] - 100.0, "the input sine is not pure")
    # Written whole under a name of its own and then renamed, so that the muted run of a second test suite on the
    # same build tree never reads it half written.
    fd, written = tempfile.mkstemp(dir=run.args.work, prefix=".unmuted_fundamental_db.")
    with os.fdopen(fd, "w") as f:
        f.write(f"{output_levels[0]}\n")
    os.replace(written, os.path.join(run.args.work, "unmuted_fundamental_db"))

    run.quit_program(program)
    values = read_settings(run.settings)
    state = decode_memory_block(values.get("filterState", ""))
    check(state is not None and len(state) > 0, "no processor state that decodes")
    check('deviceType="JACK"' in values.get("audioSetup", ""), f"the device setup is {values.get('audioSetup')}")
    check(values.get("shouldMuteInput") == "0", f"shouldMuteInput is {values.get('shouldMuteInput')}")
    for key in ("windowX", "windowY"):
        check(values.get(key, "").lstrip("-").isdigit(), f"{key} is {values.get(key)}")


LOADED_PERIOD = 128
LOADED_SECONDS = 20.0
# A block whose peak is this many times the median block peak is not the processed sine: the amplifier's output of a
# steady sine has a steady peak, and the raw input raised by the input gain stands out at more than four times the
# median. After a cycle the program missed, the server has dropped a block of its input, and the amplifier and the
# cabinets ring on that jump: under heavy load such blocks peak at up to about twice the median.
MAX_PEAK_RATIO = 3.0
# The least number of the program's own blocks (about 1.3 s of sound) that the comparison needs.
MIN_OWN_BLOCKS = 500
# The load runs at a lower priority than the server and the clients, so that the program misses some cycles without
# the machine missing nearly all of them.
LOAD_NICE = 10


def realtime_priority():
    """The first-in-first-out priority the loop client asks for where the machine allows it: its cycles are then kept
    under load, so that the cycles missed are the program's own and the played sine stays unbroken."""
    try:
        allowed = subprocess.run(["chrt", "-f", "10", "true"], capture_output=True).returncode == 0
    except OSError:
        allowed = False
    return "10" if allowed else None


def start_load(run):
    """One busy process per core."""
    for index in range(os.cpu_count() or 1):
        run.start(f"load{index}", ["nice", "-n", str(LOAD_NICE), sys.executable, "-c", "while True: pass"])


def stop_load(run):
    for process in run.processes:
        if process.args[:1] == ["nice"] and process.poll() is None:
            process.terminate()
            process.wait()


def case_loaded_blocks(run):
    # Two suites on one build tree would otherwise run this case at the same time, and the two loads together keep
    # the program from opening its JACK client at all: the cases take turns.
    with open(os.path.join(run.args.work, "loaded-blocks.lock"), "w") as turn:
        fcntl.flock(turn, fcntl.LOCK_EX)
        play_loaded_blocks(run)


def play_loaded_blocks(run):
    run.seed(settings_text({"shouldMuteInput": "0"}, {"audioSetup": JACK_SETUP}))
    run.start_jack(period=LOADED_PERIOD)
    program = run.start_program(ports=True)
    priority = realtime_priority()
    if priority is not None:
        run.env["VANTOR_LOOP_CLIENT_PRIORITY"] = priority
    start_load(run)
    try:
        _, recorded = run.play_through(seconds=LOADED_SECONDS)
    finally:
        stop_load(run)
    check(numpy.all(numpy.isfinite(recorded)), "the output holds non-finite samples")

    blocks = len(recorded) // LOADED_PERIOD
    shaped = recorded[:blocks * LOADED_PERIOD].reshape(blocks, LOADED_PERIOD)
    peaks = numpy.max(numpy.abs(shaped), axis=1)
    # A missed cycle leaves the program's previous block in its port, which the loop client records again.
    repeated = [b for b in range(1, blocks) if numpy.any(shaped[b]) and numpy.array_equal(shaped[b], shaped[b - 1])]
    # The first blocks carry the path's latency and the sine's onset; every later one is compared, the blocks
    # around a missed cycle too.
    compared = numpy.zeros(blocks, dtype=bool)
    compared[int(SETTLE_SECONDS * JACK_RATE) // LOADED_PERIOD:] = True
    median = float(numpy.median(peaks[compared]))
    loud = [b for b in numpy.flatnonzero(compared) if peaks[b] > MAX_PEAK_RATIO * median]
    own = int(numpy.sum(compared)) - sum(1 for b in repeated if compared[b])
    with open(run.log("jackd"), errors="replace") as f:
        log = f.read()
    print(f"{blocks} blocks of {LOADED_PERIOD} under load; the server reported "
          f"{log.count('client = Mirelune was not finished')} late cycles of the program and "
          f"{log.count('client = vantor_loop was not finished')} of the loop client; {len(repeated)} blocks recorded "
          f"twice; {int(numpy.sum(compared))} blocks compared with median peak {median:.4f} and largest "
          f"{float(numpy.max(peaks[compared])):.4f}; {len(loud)} above {MAX_PEAK_RATIO} x the median")
    check(own >= MIN_OWN_BLOCKS, "too few blocks of the program's own to compare: it missed most cycles")
    check(median > 0.01, f"the median block peak is {median:.4f}: the program gave no sound")
    if loud:
        raise Failure(f"{len(loud)} blocks peak above {MAX_PEAK_RATIO} x the median, the first at "
                      f"{loud[0] * LOADED_PERIOD / JACK_RATE:.3f} s with {float(peaks[loud[0]]):.4f}")
    run.quit_program(program)


def case_muted(run):
    reference = os.path.join(run.args.work, "unmuted_fundamental_db")
    check(os.path.exists(reference), "the unmuted run left no level to compare with")
    with open(reference) as f:
        unmuted_db = float(f.read())
    run.seed(settings_text({}, {"audioSetup": JACK_SETUP}))
    run.start_jack()
    program = run.start_program(ports=True)
    _, recorded = run.play_through()
    check(numpy.all(numpy.isfinite(recorded)), "the output holds non-finite samples")
    muted_db = harmonic_levels_db(recorded)[0]
    print(f"220 Hz: {muted_db:.1f} dBFS muted, {unmuted_db:.1f} dBFS unmuted")
    check(muted_db <= unmuted_db - 40.0, "the muted output carries the input")
    run.quit_program(program)
    check(read_settings(run.settings).get("shouldMuteInput") == "1", "the mute setting was not kept")


def case_missing_file(run):
    program = run.start_program()
    time.sleep(0.5)
    run.quit_program(program)
    values = read_settings(run.settings)
    check(values.get("shouldMuteInput") == "1", f"shouldMuteInput is {values.get('shouldMuteInput')}")
    check(decode_memory_block(values.get("filterState", "")) not in (None, b""), "no processor state was saved")


def valid_settings():
    return settings_text({"shouldMuteInput": "1", "windowX": "10", "windowY": "20"})


DAMAGED = {
    "random_bytes": lambda: random.Random(1).randbytes(2048),
    "cut_xml": lambda: valid_settings()[: len(valid_settings()) // 2],
    "filter_state_zz": lambda: settings_text({"filterState": "zz"}),
    "audio_setup_x": lambda: settings_text({"audioSetup": "<x"}),
    "window_x_abc": lambda: settings_text({"windowX": "abc", "windowY": "20"}),
}


def case_damaged(name):
    def run_case(run):
        run.seed(DAMAGED[name]())
        program = run.start_program()
        run.quit_program(program)
        read_settings(run.settings)

    return run_case


def case_second_instance(run):
    run.seed(settings_text({}, {"audioSetup": JACK_SETUP}))
    run.start_jack()
    first = run.start_program(ports=True)
    second = run.start("second", [run.args.program])
    try:
        status = second.wait(timeout=10.0)
    except subprocess.TimeoutExpired:
        raise Failure("the second instance did not end within 10 s")
    check(status == 0, f"the second instance ended with {status}")
    check(first.poll() is None, "the first instance ended")
    check({"Mirelune:in_1", "Mirelune:out_1"} <= run.jack_ports(), "the first instance lost its ports")
    run.quit_program(first)


def case_instance_per_home(run):
    """A program of another home (another user, or another test) is not a second instance: both run."""
    other = Run(run.args)
    try:
        first = run.start_program()
        second = other.start_program()
        # A second instance of the same home ends within about a second of its start.
        time.sleep(3.0)
        check(second.poll() is None, f"the program of the other home ended with {second.returncode}")
        check(first.poll() is None, "the first program ended")
        other.quit_program(second)
        state = decode_memory_block(read_settings(other.settings).get("filterState", ""))
        check(state not in (None, b""), "the program of the other home saved no processor state")
        run.quit_program(first)
    finally:
        other.close()


CASES = {
    "play_through": case_play_through,
    "muted": case_muted,
    "missing_file": case_missing_file,
    "second_instance": case_second_instance,
    "instance_per_home": case_instance_per_home,
    "loaded_blocks": case_loaded_blocks,
}
CASES.update({f"damaged_{name}": case_damaged(name) for name in DAMAGED})


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--loop-client", required=True)
    parser.add_argument("--archives", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)

    run = None
    try:
        run = Run(args)
        CASES[args.case](run)
    except Failure as failure:
        print(f"FAIL: {failure}")
        return 1
    finally:
        if run is not None:
            run.close()
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
