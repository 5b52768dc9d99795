/*
 * Migrates programs and banks of old versions by rewriting a program's JSON text. updateProgram
 * turns the program into text, renames the slots there, reads the result into a temporary program,
 * fills two slots with defaults and copies the values back; until that last step the caller's
 * program keeps its values. updateProgramBank applies the same version limit to a whole bank and
 * leaves the rest to the base class.
 */
#include "app_framework/ZelvikBackwardCompatibilityHandler.h"

#include "app_framework/PluginProperties.h"
#include "app_framework/ProgramBank.h"
#include "core/JSON.h"
#include "core/Variant.h"

#include <string>

using Vantor::Program;
using Vantor::Result;
using Vantor::String;
using Vantor::Variant;

const char* const ZelvikBackwardCompatibilityHandler::defaultCompressorProgram =
    R"({ "Model" : "Basic Compressor", "Name" : "Default", )"
    R"("Attributes" : { "Read Only" : false, "Copyable" : true, "Bank" : null, "Version" : 0 }, )"
    R"("Parameters" : [ { "Status" : 0.0 }, { "Threshold" : 0.5 }, { "Ratio" : 0.5 }, { "Attack" : 1.0 }, )"
    R"({ "Release" : 1.0 }, { "Makeup Gain" : 0.5 } ] })";

const char* const ZelvikBackwardCompatibilityHandler::defaultEqualiserProgram =
    R"({ "Model" : "Parametric Eq", "Name" : "Default", )"
    R"("Attributes" : { "Read Only" : false, "Copyable" : true, "Bank" : null, "Version" : 0 }, )"
    R"("Parameters" : [ { "Status" : 1.0 }, { "HPF Freq" : 0 }, { "LSF Freq" : 0 }, { "LSF Gain" : 0.5 }, )"
    R"({ "Peak 1 Freq" : 0.5 }, { "Peak 1 Gain" : 0.5 }, { "Peak 1 Q" : 0.1 }, { "Peak 2 Freq" : 0.5 }, )"
    R"({ "Peak 2 Gain" : 0.5 }, { "Peak 2 Q" : 0.1 }, { "Peak 3 Freq" : 0.5 }, { "Peak 3 Gain" : 0.5 }, )"
    R"({ "Peak 3 Q" : 0.1 }, { "HSF Freq" : 1.0 }, { "HSF Gain" : 0.5 }, { "LPF Freq" : 1.0 }, )"
    R"({ "Level" : 0.5 } ] })";

namespace {

// Each pair replaces every occurrence before the next pair runs; the "_old" detour keeps slot 4 from being
// rotated twice.
constexpr const char* slotRotation[][2] = {{"Stompbox 4", "Stompbox 4_old"},
                                           {"Stompbox 3", "Stompbox 4"},
                                           {"Stompbox 2", "Stompbox 3"},
                                           {"Stompbox 1", "Stompbox 2"},
                                           {"Stompbox 4_old", "Stompbox 1"},
                                           {"SBX4", "SBX4_old"},
                                           {"SBX3", "SBX4"},
                                           {"SBX2", "SBX3"},
                                           {"SBX1", "SBX2"},
                                           {"SBX4_old", "SBX1"}};

Variant parsedProgram(const char* text)
{
    Variant value;
    Vantor::JSON::parse(text, value);
    return value;
}

// The rebuilt program may lack the slot key, so it is declared when absent; the final copy still
// passes on only keys that the caller's program has.
void putMetadata(Program& program, const String& key, const Variant& value)
{
    if (program.hasMetadata(key))
        program.setMetadataValue(key, value);
    else
        program.addMetadata(key, value);
}

} // namespace

ZelvikBackwardCompatibilityHandler::ZelvikBackwardCompatibilityHandler()
    : ProgramBackwardCompatibilityHandler(PluginProperties::getInstance().getVersionNumber())
{}

Result ZelvikBackwardCompatibilityHandler::updateProgram(Program& program)
{
    // Version 399 is migrated, 400 is not. The version is not raised here, so a second call on the
    // same program would rotate its slots again.
    if (program.getVersion() > lastMigratedVersion)
        return Result::success();

    Variant object(Variant::Type::Object);
    program.toJSON(object);
    // Working on text renames keys, parameter names and names nested inside values alike: "SBX3
    // P5" becomes "SBX4 P5", and the old "Stompbox 4" ends as "Stompbox 1", to be overwritten
    // below.
    String text = Vantor::JSON::toString(object);
    for (const auto& [sought, replacement] : slotRotation)
        text = text.replace(sought, replacement);

    // A program whose rotated text cannot be read back would otherwise receive the new slot contents without its
    // old slots having moved, losing the first slot; it stays as stored instead.
    Variant rotated;
    const Result parsed = Vantor::JSON::parse(text, rotated);
    // The tests short-circuit from left to right, so asObject is reached only after a successful
    // parse into an object.
    const bool readable = parsed.wasOk() && rotated.isObject() && rotated.asObject().getProperty("Name").isString() &&
                          rotated.asObject().getProperty("Parameters").isArray();
    if (!readable)
        return Result::failure(String("Program could not be migrated and is left as stored: ") +
                               (parsed.failed() ? parsed.getMessage() : String("its text has no valid name")));
    Program migrated = Program::fromVariant(rotated);

    // Parsed once, on the first migration that gets this far, and shared by later calls.
    static const Variant compressor = parsedProgram(defaultCompressorProgram);
    static const Variant equaliser = parsedProgram(defaultEqualiserProgram);
    // Has to follow the rotation, which would otherwise move the new compressor to slot 2. The
    // twelve parameters are cleared because after the rotation they hold the old fourth slot's
    // values.
    putMetadata(migrated, "Stompbox 1", compressor);
    for (int n = 1; n <= 12; ++n)
        migrated.setParameterValue(String("SBX1 P" + std::to_string(n)), 0.0f);
    putMetadata(migrated, "Effect 1", equaliser);

    program.setParameterValuesFrom(migrated);
    return Result::success();
}

Result ZelvikBackwardCompatibilityHandler::updateProgramBank(Vantor::ProgramBank& bank)
{
    if (bank.getVersion() > lastMigratedVersion)
        return Result::success();
    // The bank is stamped with the current version, which is above 399, so a second call stops at
    // the test above.
    return migrateProgramBank(bank, getVersionNumber());
}
