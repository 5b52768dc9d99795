#pragma once

#include "app_framework/Program.h"
#include "core/Result.h"

#include <cstdint>

namespace Vantor {

class ProgramBank;

/** Brings programs and banks stored by other versions of the application into the current layout, and hears about
    the entries of a program text that the program being read does not have.

    The base knows one version number, the current one. It changes nothing in a program; a bank of an older version
    has every program updated and is then stamped with the current version. A bank of a newer version is left as it
    is, never downgraded: a file written by a later release keeps what that release stored. The handlers hold no
    mutable state and take no locks; they run on the thread that loads banks or restores the processor state.
*/
class ProgramBackwardCompatibilityHandler : public Program::UnknownEntryHandler
{
public:
    /** `currentVersionNumber` in the descriptor's scheme (1040 for "1.0.4"). */
    explicit ProgramBackwardCompatibilityHandler(int32_t currentVersionNumber) noexcept
        : versionNumber(currentVersionNumber)
    {}
    ~ProgramBackwardCompatibilityHandler() override = default;

    /** Brings one program up to date. The base changes nothing and answers "OK". */
    virtual Result updateProgram(Program& program);

    /** Nothing when the bank's version is the current one or newer. Otherwise, with the read-only flag lifted for
        the duration, updateProgram on every program in bank order, then the bank's version set to the current one
        (which stamps every program). Answers "OK", or, when some programs could not be updated, a failure naming
        them: those programs are left exactly as they were, the others stay updated and the bank is stamped all the
        same so that no program is migrated twice. Allocates. */
    virtual Result updateProgramBank(ProgramBank& bank);

    /** The base drops the entry. */
    void onUnknownParameter(Program& program, const ParametricComponent::Parameter& parameter) override;
    /** The base drops the entry. */
    void onUnknownMetadata(Program& program, const ParametricComponent::Metadata& entry) override;

    int32_t getVersionNumber() const noexcept { return versionNumber; }

protected:
    /** The update of an older bank described at updateProgramBank, stamping `stampVersion`. */
    Result migrateProgramBank(ProgramBank& bank, int32_t stampVersion);

private:
    int32_t versionNumber;
};

/** The handler an application starts with: version number 0 and the base behaviour, so it updates nothing that
    carries a version. */
class DummyProgramBackwardCompatibilityHandler final : public ProgramBackwardCompatibilityHandler
{
public:
    DummyProgramBackwardCompatibilityHandler() noexcept : ProgramBackwardCompatibilityHandler(0) {}
};

} // namespace Vantor
