#pragma once

#include "app_framework/ProgramBackwardCompatibilityHandler.h"

/** The product's handler: brings programs and banks stored by versions up to 399 into the current slot layout.

    Those versions had no compressor or equaliser slot: their four stompbox slots move up by one (1 to 2, 2 to 3,
    3 to 4; the old fourth slot's content gives way), the first stompbox slot receives a switched-off compressor
    with its twelve host parameters at 0, and the first effect slot receives a default equaliser. Data of version
    400 or later, newer versions included, is left as it is. No state, no locks.
*/
class ZelvikBackwardCompatibilityHandler final : public Vantor::ProgramBackwardCompatibilityHandler
{
public:
    /** The current version is that of PluginProperties (1040). */
    ZelvikBackwardCompatibilityHandler();

    /** The newest version whose programs are migrated. */
    static constexpr int32_t lastMigratedVersion = 399;

    /** Nothing for a program of a version above 399. Otherwise its program text has every "Stompbox 1".."4" and
        "SBX1".."4" rotated one slot up (also inside other values, such as the names held in slot metadata), is read
        back into a temporary program, which then gets the compressor in "Stompbox 1", "SBX1 P1".."SBX1 P12" at 0
        and the equaliser in "Effect 1"; every parameter and metadata value of that temporary program which the
        given program also has is copied into it (name, author, attributes and version stay). When the rotated text
        cannot be read back the program is left exactly as it was and the failure says so. Allocates. */
    Vantor::Result updateProgram(Vantor::Program& program) override;

    /** Nothing for a bank of a version above 399; otherwise every program updated and the bank stamped with the
        current version, its read-only flag kept (see ProgramBackwardCompatibilityHandler::updateProgramBank for
        programs that cannot be updated). Allocates. */
    Vantor::Result updateProgramBank(Vantor::ProgramBank& bank) override;

    /** The program text put into the first stompbox slot. */
    static const char* const defaultCompressorProgram;
    /** The program text put into the first effect slot. */
    static const char* const defaultEqualiserProgram;
};
