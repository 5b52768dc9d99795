// MIDI-binding files are exported and imported between installations: importing any file must answer a result and
// leave tables that write and import again.
#include "app_framework/MidiLearnHandler.h"
#include "tools/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Vantor::Program reference = vantor_fuzz::templateProgram();
    const Vantor::File input = vantor_fuzz::scratchFile(data, size, ".zvmb");
    const Vantor::File global = input.getParentDirectory().getChildFile(Vantor::String("Global.zvmb"));
    Vantor::MidiLearnHandler handler(reference, global, Vantor::String("MIDI Bindings"));

    const Vantor::Result imported = handler.importGlobalBindings(input);
    if (imported.getMessage().isNull())
        std::abort();
    if (imported.failed())
        return 0;
    if (handler.exportGlobalBindings(global).failed())
        std::abort();
    Vantor::MidiLearnHandler second(reference, global, Vantor::String("MIDI Bindings"));
    if (second.importGlobalBindings(global).failed())
        std::abort();
    return 0;
}
