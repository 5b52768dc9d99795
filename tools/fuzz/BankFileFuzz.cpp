// Bank files come from outside (shared, imported, copied by hand): the persistence manager's check and load must
// answer every file with a result, and a bank it accepts must write JSON text that the bank reader answers again.
#include "app_framework/JSONProgramBankPersistenceManager.h"
#include "app_framework/ProgramBank.h"
#include "app_framework/ZelvikBackwardCompatibilityHandler.h"
#include "core/JSON.h"
#include "tools/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Vantor::Program defaults = vantor_fuzz::templateProgram();
    Vantor::JSONProgramBankPersistenceManager manager;
    ZelvikBackwardCompatibilityHandler handler;
    const Vantor::File file = vantor_fuzz::scratchFile(data, size, ".bank");

    const Vantor::Result checked = manager.check(file);
    Vantor::ProgramBank bank("Default", defaults, &vantor_fuzz::application());
    const Vantor::Result loaded = manager.load(file, bank, &handler);
    if (checked.getMessage().isNull() || loaded.getMessage().isNull())
        std::abort();
    if (loaded.failed())
        return 0;

    // What was accepted is written and read back.
    Vantor::Variant object(Vantor::Variant::Type::Object);
    bank.toJSON(object);
    Vantor::Variant again;
    if (Vantor::JSON::parse(Vantor::JSON::toString(object), again).failed())
        std::abort();
    Vantor::ProgramBank reread("Default", defaults, &vantor_fuzz::application());
    if (reread.fromJSON(again, &handler).getMessage().isNull())
        std::abort();
    return 0;
}
