/*
 * Decides whether a loaded bank needs migrating and runs the migration. updateProgramBank compares
 * version numbers and passes older banks to migrateProgramBank, which calls the virtual
 * updateProgram on each program, collects failures and stamps the bank. A derived handler
 * therefore only has to override the per-program step.
 */
#include "app_framework/ProgramBackwardCompatibilityHandler.h"

#include "app_framework/ProgramBank.h"

#include <string>

namespace Vantor {

Result ProgramBackwardCompatibilityHandler::updateProgram(Program&)
{
    return Result::success();
}

Result ProgramBackwardCompatibilityHandler::updateProgramBank(ProgramBank& bank)
{
    // With current version 1040, a bank of 1030 is migrated, while 1040 and 1050 are left alone.
    if (bank.getVersion() >= versionNumber)
        return Result::success();
    return migrateProgramBank(bank, versionNumber);
}

void ProgramBackwardCompatibilityHandler::onUnknownParameter(Program&, const ParametricComponent::Parameter&) {}

void ProgramBackwardCompatibilityHandler::onUnknownMetadata(Program&, const ParametricComponent::Metadata&) {}

Result ProgramBackwardCompatibilityHandler::migrateProgramBank(ProgramBank& bank, int32_t stampVersion)
{
    const bool wasReadOnly = bank.isReadOnly();
    // setVersion does nothing on a read-only bank, so the flag must be lifted until the stamp
    // below is done.
    bank.setReadOnly(false);
    std::string failures;
    for (int i = 0; i < bank.getNumPrograms(); ++i) {
        Program& program = *bank.getProgram(i);
        const Result updated = updateProgram(program);
        // Failures are gathered without stopping the loop, in the form "Lead" (reason), "Pad"
        // (reason).
        if (updated.failed())
            failures += (failures.empty() ? "\"" : ", \"") + program.getName().toStdString() + "\" (" +
                        updated.getMessage().toStdString() + ")";
    }
    bank.setVersion(stampVersion);
    bank.setReadOnly(wasReadOnly);
    if (!failures.empty())
        return Result::failure(
            String("Programs of bank \"" + bank.getName().toStdString() + "\" left as stored: " + failures));
    return Result::success();
}

} // namespace Vantor
