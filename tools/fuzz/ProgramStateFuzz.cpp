// The program and state path of a host restore: the state text is parsed, read into a copy of the template program
// with the backward-compatibility handler, updated, and every slot-like entry (an object among the metadata) is read
// as a program of its own. Every step must answer; an accepted program must write JSON that reads back.
#include "app_framework/ZelvikBackwardCompatibilityHandler.h"
#include "core/JSON.h"
#include "tools/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Vantor::Program defaults = vantor_fuzz::templateProgram();
    Vantor::Variant root;
    if (Vantor::JSON::parse(Vantor::String(reinterpret_cast<const char*>(data), 0, static_cast<int64_t>(size)), root)
            .failed() ||
        !root.isObject())
        return 0;

    ZelvikBackwardCompatibilityHandler handler;
    Vantor::Program program = defaults;
    if (program.fromJSON(root, &handler).failed())
        return 0;
    if (handler.updateProgram(program).getMessage().isNull())
        std::abort();
    for (const auto& entry : program.getMetadataMap())
        if (entry.value.value.isObject())
            Vantor::Program::fromVariant(entry.value.value);

    Vantor::Variant written(Vantor::Variant::Type::Object);
    program.toJSON(written);
    Vantor::Variant again;
    if (Vantor::JSON::parse(Vantor::JSON::toString(written), again).failed())
        std::abort();
    return 0;
}
