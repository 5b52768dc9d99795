# A gdb script that prints the calls a VST3 host makes on the plug-in's JUCE wrapper (bus activation, arrangements,
# activation, set-up, the first process calls and the channels they carry) and what the wrapper answers (0 is
# kResultOk, 1 kResultFalse). The bundle needs its symbols (the Release build keeps them).
# Run: gdb -batch -x vst3_calls.py --args <host program> <arguments>
import gdb

gdb.execute("set pagination off")
gdb.execute("set breakpoint pending on")
gdb.execute("set print thread-events off")
for signal in ("SIGPIPE", "SIG32", "SIG33", "SIG34", "SIGUSR1", "SIGUSR2"):
    gdb.execute("handle %s nostop noprint pass" % signal)


# Not "register": the auto-loaded GLib scripts define that name in the same namespace.
def register_value(name):
    return int(gdb.parse_and_eval("$" + name))


def int_at(address):
    return int(gdb.parse_and_eval("*(int*)%d" % address))


def word_at(address):
    return int(gdb.parse_and_eval("*(unsigned long long*)%d" % address))


class Answer(gdb.FinishBreakpoint):
    def __init__(self, label):
        super().__init__(gdb.newest_frame(), internal=True)
        self.label = label

    def stop(self):
        print("    -> %s returned %d" % (self.label, int(self.return_value) & 0xffffffff), flush=True)
        return False

    def out_of_scope(self):
        pass


class Call(gdb.Breakpoint):
    """A breakpoint on a method's first instruction, where the arguments are still in their registers."""

    def __init__(self, method, describe, label=None, limit=None):
        super().__init__("*'juce::JuceVST3Component::%s'" % method)
        self.describe, self.label, self.limit, self.seen = describe, label, limit, 0

    def stop(self):
        self.seen += 1
        if self.limit is None or self.seen <= self.limit:
            print(self.describe(), flush=True)
            if self.label:
                Answer(self.label)
        return False


def bus_arrangements():
    inputs = [hex(word_at(register_value("rsi") + 8 * i)) for i in range(register_value("edx"))]
    outputs = [hex(word_at(register_value("rcx") + 8 * i)) for i in range(register_value("r8d"))]
    return "setBusArrangements inputs=%s outputs=%s" % (inputs, outputs)


def activate_bus():
    kind = {0: "audio", 1: "event"}.get(register_value("esi"), "?")
    direction = {0: "input", 1: "output"}.get(register_value("edx"), "?")
    return "activateBus %s %s bus=%d state=%d" % (kind, direction, register_value("ecx"), register_value("r8d") & 0xff)


def set_active():
    return "setActive %d" % (register_value("esi") & 0xff)


def setup_processing():
    setup = register_value("rsi")
    rate = float(gdb.parse_and_eval("*(double*)%d" % (setup + 16)))
    return "setupProcessing mode=%d sampleSize=%d maxBlock=%d rate=%g" % (
        int_at(setup), int_at(setup + 4), int_at(setup + 8), rate)


def process():
    data = register_value("rsi")
    num_inputs, num_outputs = int_at(data + 12), int_at(data + 16)
    inputs = int(gdb.parse_and_eval("*(void**)%d" % (data + 24)))
    outputs = int(gdb.parse_and_eval("*(void**)%d" % (data + 32)))
    # AudioBusBuffers: numChannels, silenceFlags, channel pointers: 24 bytes.
    in_channels = [int_at(inputs + 24 * b) for b in range(num_inputs)] if inputs else []
    out_channels = [int_at(outputs + 24 * b) for b in range(num_outputs)] if outputs else []
    return "process numSamples=%d input channels per bus=%s output channels per bus=%s" % (
        int_at(data + 8), in_channels, out_channels)


class Loaded(gdb.Breakpoint):
    """Places the breakpoints once the host has loaded the bundle and asked for its factory."""

    def __init__(self):
        super().__init__("GetPluginFactory", internal=True)
        self.placed = False

    def stop(self):
        if not self.placed:
            self.placed = True
            Call("setBusArrangements(unsigned long long*, int, unsigned long long*, int)", bus_arrangements,
                 "setBusArrangements")
            Call("activateBus(int, int, int, unsigned char)", activate_bus, "activateBus")
            Call("setActive(unsigned char)", set_active)
            Call("setupProcessing(Steinberg::Vst::ProcessSetup&)", setup_processing, "setupProcessing")
            Call("process(Steinberg::Vst::ProcessData&)", process, limit=3)
        return False


Loaded()
gdb.execute("run")
