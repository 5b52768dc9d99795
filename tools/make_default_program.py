#!/usr/bin/python3
"""Writes the product's default program text, resources/DefaultProgram.json.

The text is a program in the program JSON form, tab-indented, with CR LF line ends: the 193 host parameters in index
order, the program metadata, and the module program of each filled slot. A host parameter that mirrors a slot's
module parameter takes the value that module parameter has once the slot's program is loaded into a freshly built
module: the value the slot program lists, or the module's own value where the program leaves the parameter out
(always the case for parameters that are not stored in programs). Host parameters of a range beyond the module's
parameter count, and those of empty slots, are 0.

Usage: make_default_program.py [--check]
    without arguments writes the file; with --check compares the file with what would be written and exits 1 when
    they differ.
"""

import pathlib
import sys

OUTPUT = pathlib.Path(__file__).resolve().parent.parent / "resources" / "DefaultProgram.json"

# Values are kept as the texts that are written, so the file carries exactly the decimals given here.

APPLICATION_PARAMETERS = {
    0: ("Noise Gate Threshold", "0.144281"),
    1: ("Stomps Status", "1"),
    2: ("Amplifier Status", "1"),
    3: ("Cabinet Status", "1"),
    4: ("Effects Status", "1"),
    173: ("Cab1 Mic X Position", "0.329167"),
    174: ("Cab1 Mic Y Position", "0.516667"),
    175: ("Cab1 Mic Z Position", "0"),
    176: ("Cab1 Mic Angle", "0"),
    177: ("Cab1 Resonance", "0"),
    178: ("Cab1 HPF", "0"),
    179: ("Cab1 LPF", "0.44675"),
    180: ("Cab1 Phase", "0"),
    181: ("Cab1 Level", "0.5"),
    182: ("Cab2 Mic X Position", "0.358333"),
    183: ("Cab2 Mic Y Position", "0.5125"),
    184: ("Cab2 Mic Z Position", "0"),
    185: ("Cab2 Mic Angle", "0"),
    186: ("Cab2 Resonance", "0"),
    187: ("Cab2 HPF", "0"),
    188: ("Cab2 LPF", "0.44675"),
    189: ("Cab2 Phase", "0"),
    190: ("Cab2 Level", "0.45"),
    191: ("Cabs Balance", "0.266656"),
    192: ("Output Level", "0.5"),
}

# Slot number, metadata key, first host parameter, range size, host parameter name prefix.
SLOTS = [
    (0, "Stompbox 1", 5, 12, "SBX1 P"),
    (1, "Stompbox 2", 17, 12, "SBX2 P"),
    (2, "Stompbox 3", 29, 12, "SBX3 P"),
    (3, "Stompbox 4", 41, 12, "SBX4 P"),
    (4, "Amplifier", 53, 48, "AMP P"),
    (5, "Cabinet", None, 0, None),
    (6, "Effect 1", 101, 18, "EFX1 P"),
    (7, "Effect 2", 119, 18, "EFX2 P"),
    (8, "Effect 3", 137, 18, "EFX3 P"),
    (9, "Effect 4", 155, 18, "EFX4 P"),
]

# Each module's parameters in index order as its factory leaves them: (name, value after the factory, stored).
# Parameters that are not stored are never in a program, so they keep the factory's value.
MODULES = {
    "Basic Compressor": [
        ("Status", "1", True), ("Threshold", None, True), ("Ratio", "0.5", True), ("Attack", "1", True),
        ("Release", None, True), ("Makeup Gain", "0.5", True),
    ],
    "Sovrelle": [("Status", "1", True), ("Octave 1 Up", "0.5", True), ("Octave 1 Down", "0.5", True),
                 ("Dry", "0.5", True)],
    "Grelvane": [
        ("Status", "1", True), ("Drive", "0", True), ("Tone", "0.5", False), ("Level", "0.5", True),
        ("HPF", "0.5", True), ("LPF", "0.5", True),
    ],
    "Ostrovel": [("Status", "1", True), ("Overdrive", "0", True), ("Tone", "0.5", True), ("Balance", "0.5", True)],
    "Amp 1": [
        ("Status", "1", True), ("Channel", "1", True), ("Input Mode", "1", True), ("Rhythm Pre Gain", "0.5", True),
        ("Rhythm Bright", "0", True), ("Rhythm Crunch", "1", True), ("Lead Pre Gain", "0.5", True),
        ("Low", "0.5", True), ("Mid", "0.5", True), ("High", "0.5", True), ("Rhythm Post Gain", "0.25", True),
        ("Lead Post Gain", "0.25", True), ("Presence", "0.5", True), ("Resonance", "0.5", True),
        ("Circuit Mode", "0", False), ("Load Mix", "1", True),
    ],
    "Parametric Eq": [
        ("Status", "1", True), ("HPF Freq", "0", True), ("LSF Freq", "0.5", True), ("LSF Gain", "0.5", True),
        ("Peak 1 Freq", "0.5", True), ("Peak 1 Gain", "0.5", True), ("Peak 1 Q", "0.045", True),
        ("Peak 2 Freq", "0.5", True), ("Peak 2 Gain", "0.5", True), ("Peak 2 Q", "0.045", True),
        ("Peak 3 Freq", "0.5", True), ("Peak 3 Gain", "0.5", True), ("Peak 3 Q", "0.045", True),
        ("HSF Freq", "0.5", True), ("HSF Gain", "0.5", True), ("LPF Freq", "1", True), ("Level", "0.5", True),
    ],
    "Digital Delay": [
        ("Status", "1", True), ("Delay Time", "0.5", True), ("Delay Tempo", "0.5", True), ("BPM Sync", "0", True),
        ("Feedback", "0.5", True), ("Dry Level", "1", True), ("Wet Level", "0.5", True),
        ("Tail Spillover", "0", True), ("HPF Frequency", "0", True), ("LPF Frequency", "1", True),
        ("Ping Pong", "1", True), ("Modulation Rate", "0", True), ("Modulation Depth", "0", True),
        ("Modulation Type", "0", False),
    ],
    "Digital Reverb": [
        ("Status", "1", True), ("Input Level", "0.5", True), ("Output Level", "0.5", True), ("Dry Level", "1", True),
        ("Wet Level", "0.5", True), ("Pre Delay", "0", True), ("Early Reflections", "0.05", False),
        ("Damping", "0.65", False), ("Density", "0.25", False), ("Time", "0.5", True),
        ("Modulation Depth", "0", True), ("Modulation Rate", "0.5", True), ("HPF Frequency", "0", True),
        ("LPF Frequency", "1", True), ("Tail Spillover", "0", True),
    ],
}

# The module program of each filled slot: (model, [(parameter, value), ...] in parameter order).
SLOT_PROGRAMS = {
    "Stompbox 1": ("Basic Compressor", [
        ("Status", "0"), ("Threshold", "0.413492"), ("Ratio", "1"), ("Attack", "0.832586"), ("Release", "0.022703"),
        ("Makeup Gain", "0.501063"),
    ]),
    "Stompbox 2": ("Sovrelle", [("Status", "0"), ("Octave 1 Up", "0.463828"), ("Octave 1 Down", "0"), ("Dry", "1")]),
    "Stompbox 3": ("Grelvane", [
        ("Status", "0"), ("Drive", "0.348141"), ("Level", "0.532062"), ("HPF", "0.255609"), ("LPF", "0.574633"),
    ]),
    "Stompbox 4": ("Ostrovel", [
        ("Status", "1"), ("Overdrive", "0.211899"), ("Tone", "0.227875"), ("Balance", "0.514687"),
    ]),
    "Amplifier": ("Amp 1", [
        ("Status", "1"), ("Channel", "1"), ("Input Mode", "1"), ("Rhythm Pre Gain", "0.5"), ("Rhythm Bright", "0"),
        ("Rhythm Crunch", "1"), ("Lead Pre Gain", "0.393359"), ("Low", "0.639523"), ("Mid", "0.30029"),
        ("High", "0.45705"), ("Rhythm Post Gain", "0.25"), ("Lead Post Gain", "0.268773"), ("Presence", "0.792711"),
        ("Resonance", "0.623"), ("Load Mix", "1"),
    ]),
    "Effect 1": ("Parametric Eq", [
        ("Status", "1"), ("HPF Freq", "0.20802"), ("LSF Freq", "0.055833"), ("LSF Gain", "0.554961"),
        ("Peak 1 Freq", "0.167875"), ("Peak 1 Gain", "0.44793"), ("Peak 1 Q", "0.230816"),
        ("Peak 2 Freq", "0.144937"), ("Peak 2 Gain", "0.425254"), ("Peak 2 Q", "0.480273"),
        ("Peak 3 Freq", "0.015311"), ("Peak 3 Gain", "0.454141"), ("Peak 3 Q", "0.345461"),
        ("HSF Freq", "0.303958"), ("HSF Gain", "0.54125"), ("LPF Freq", "0.486417"), ("Level", "0.5"),
    ]),
    "Effect 2": ("Digital Delay", [
        ("Status", "0"), ("Delay Time", "0.201977"), ("Delay Tempo", "0.488041"), ("BPM Sync", "1"),
        ("Feedback", "0.337211"), ("Dry Level", "1"), ("Wet Level", "0.296109"), ("Tail Spillover", "0"),
        ("HPF Frequency", "0.26318"), ("LPF Frequency", "0.14568"), ("Ping Pong", "0"),
        ("Modulation Rate", "0.694434"), ("Modulation Depth", "0.453109"),
    ]),
    "Effect 3": ("Digital Reverb", [
        ("Status", "0"), ("Dry Level", "1"), ("Wet Level", "0.507547"), ("Pre Delay", "0.054969"),
        ("Time", "0.379281"), ("Modulation Depth", "0.24557"), ("Modulation Rate", "0.615"),
        ("HPF Frequency", "0.355734"), ("LPF Frequency", "0.11718"), ("Tail Spillover", "0"),
    ]),
}

CABINET = "4x12 Cali OS 2000 V30 TR"

# The remaining program metadata, in the order the program declares its keys.
OTHER_METADATA = [
    ("Cab1Model", '"%s - Dyn 57"' % CABINET),
    ("Cab2Model", '"%s - Dyn 421 II"' % CABINET),
    ("Cab1IRPath", "null"),
    ("Cab2IRPath", "null"),
    ("Cab1Type", '"Cab1TypeInternal"'),
    ("Cab2Type", '"Cab1TypeInternal"'),
    ("CabsLinkDistance", "true"),
    ("CabsLinkHPF", "true"),
    ("CabsLinkLPF", "true"),
    ("Routing", '"Mono"'),
    ("Preset BPM", "120.0"),
    ("MIDI Bindings", "null"),
]


def module_values(model, listed):
    """The module's parameter values in index order after the listed values are loaded by name."""
    given = dict(listed)
    values = []
    for name, factory_value, stored in MODULES[model]:
        if name in given:
            if not stored:
                raise ValueError("%s: %s is not stored in programs" % (model, name))
            values.append(given.pop(name))
        elif factory_value is None:
            raise ValueError("%s: %s needs a value" % (model, name))
        else:
            values.append(factory_value)
    if given:
        raise ValueError("%s has no parameter %s" % (model, ", ".join(given)))
    return values


def host_parameters():
    parameters = [None] * 193
    for index, entry in APPLICATION_PARAMETERS.items():
        parameters[index] = entry
    for _, key, base, size, prefix in SLOTS:
        if base is None:
            continue
        values = []
        if key in SLOT_PROGRAMS:
            model, listed = SLOT_PROGRAMS[key]
            values = module_values(model, listed)
        for i in range(size):
            parameters[base + i] = ("%s%i" % (prefix, i + 1), values[i] if i < len(values) else "0")
    assert all(p is not None for p in parameters)
    return parameters


def string(text):
    return '"%s"' % text


class Writer:
    def __init__(self):
        self.lines = []

    def line(self, depth, text):
        self.lines.append("\t" * depth + text)

    def members(self, depth, entries):
        """entries: (name, writer function or text); writes one member per line with commas between."""
        for i, (name, value) in enumerate(entries):
            comma = "," if i + 1 < len(entries) else ""
            if callable(value):
                value(depth, string(name) + ": ", comma)
            else:
                self.line(depth, "%s: %s%s" % (string(name), value, comma))

    def obj(self, entries):
        def write(depth, prefix, comma):
            self.line(depth, prefix + "{")
            self.members(depth + 1, entries)
            self.line(depth, "}" + comma)
        return write

    def parameter_array(self, pairs):
        def write(depth, prefix, comma):
            self.line(depth, prefix + "[")
            for i, (name, value) in enumerate(pairs):
                self.line(depth + 1, "{ %s: %s }%s" % (string(name), value, "," if i + 1 < len(pairs) else ""))
            self.line(depth, "]" + comma)
        return write

    def program(self, model, name, bank, version, parameters, metadata=None):
        entries = [
            ("Model", "null" if model is None else string(model)),
            ("Name", string(name)),
            ("Author", "null"),
            ("Attributes", self.obj([
                ("Read Only", "false"), ("Copyable", "true"),
                ("Bank", "null" if bank is None else string(bank)), ("Version", str(version)),
            ])),
            ("Parameters", self.parameter_array(parameters)),
        ]
        if metadata is not None:
            entries.append(("Metadata", self.obj(metadata)))
        return self.obj(entries)


def text():
    writer = Writer()
    metadata = []
    for _, key, _, _, _ in SLOTS:
        if key in SLOT_PROGRAMS:
            model, listed = SLOT_PROGRAMS[key]
            metadata.append((key, writer.program(model, "Default", None, 0, listed)))
        else:
            metadata.append((key, "null"))
    metadata += OTHER_METADATA
    root = writer.program(None, "Amp 1 Rhythm 01", "Oskevar", 500, host_parameters(), metadata)
    lines = []
    writer.lines = lines
    root(0, "", "")
    return "\r\n".join(lines) + "\r\n"


def main(argv):
    data = text().encode("utf-8")
    if argv[1:] == ["--check"]:
        if not OUTPUT.exists() or OUTPUT.read_bytes() != data:
            print("%s differs from what %s writes" % (OUTPUT, pathlib.Path(__file__).name))
            return 1
        return 0
    if argv[1:]:
        print(__doc__)
        return 2
    OUTPUT.write_bytes(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
