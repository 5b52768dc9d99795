#include "app_framework/ZelvikBackwardCompatibilityHandler.h"

#include "app_framework/PluginProperties.h"
#include "app_framework/ProgramBank.h"
#include "core/JSON.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Vantor;

const char* const compressorText =
    R"({ "Model" : "Basic Compressor", "Name" : "Default", "Attributes" : { "Read Only" : false, "Copyable" : true, )"
    R"("Bank" : null, "Version" : 0 }, "Parameters" : [ { "Status" : 0 }, { "Threshold" : 0.500000 }, )"
    R"({ "Ratio" : 0.500000 }, { "Attack" : 1.000000 }, { "Release" : 1.000000 }, { "Makeup Gain" : 0.500000 } ] })";

const char* const equaliserText =
    R"({ "Model" : "Parametric Eq", "Name" : "Default", "Attributes" : { "Read Only" : false, "Copyable" : true, )"
    R"("Bank" : null, "Version" : 0 }, "Parameters" : [ { "Status" : 1.000000 }, { "HPF Freq" : 0 }, )"
    R"({ "LSF Freq" : 0 }, { "LSF Gain" : 0.500000 }, { "Peak 1 Freq" : 0.500000 }, { "Peak 1 Gain" : 0.500000 }, )"
    R"({ "Peak 1 Q" : 0.100000 }, { "Peak 2 Freq" : 0.500000 }, { "Peak 2 Gain" : 0.500000 }, )"
    R"({ "Peak 2 Q" : 0.100000 }, { "Peak 3 Freq" : 0.500000 }, { "Peak 3 Gain" : 0.500000 }, )"
    R"({ "Peak 3 Q" : 0.100000 }, { "HSF Freq" : 1.000000 }, { "HSF Gain" : 0.500000 }, { "LPF Freq" : 1.000000 }, )"
    R"({ "Level" : 0.500000 } ] })";

using Values = std::vector<std::pair<const char*, float>>;
using Texts = std::vector<std::pair<const char*, const char*>>;

// A program of the old layout: four stompbox slots, one effect slot and a cabinet path.
Program oldProgram(int32_t version, bool withFirstSlots = true)
{
    const Values parameters = {{"SBX1 P1", 0.1f},   {"SBX1 P12", 0.12f}, {"SBX2 P1", 0.2f},
                               {"SBX2 P12", 0.22f}, {"SBX3 P1", 0.3f},   {"SBX3 P12", 0.32f},
                               {"SBX4 P1", 0.4f},   {"SBX4 P12", 0.42f}, {"FX1 P1", 0.9f}};
    Program program("Crunch", static_cast<int>(parameters.size()), "Zelvik", "Someone");
    for (size_t i = 0; i < parameters.size(); ++i)
        program.addParameter(static_cast<int>(i), parameters[i].first, parameters[i].second, ParameterRange<float>());
    if (withFirstSlots) {
        program.addMetadata("Stompbox 1", Variant("Grelvane uses SBX1 P1"));
        program.addMetadata("Effect 1", Variant("Delay"));
    }
    program.addMetadata("Stompbox 2", Variant("Ostrovel"));
    program.addMetadata("Stompbox 3", Variant("Sovrelle"));
    program.addMetadata("Stompbox 4", Variant("Basic Compressor"));
    program.addMetadata("Cab1IRPath", Variant("/irs/SBX2 room.wav"));
    program.setBank("Old Bank", version);
    return program;
}

std::string textOf(const Variant& value)
{
    return JSON::toString(value).toStdString();
}

std::string programText(const Program& program)
{
    Variant object(Variant::Type::Object);
    program.toJSON(object);
    return textOf(object);
}

TEST(ZelvikBackwardCompatibilityHandlerTest, CarriesTheProductVersion)
{
    EXPECT_EQ(ZelvikBackwardCompatibilityHandler().getVersionNumber(), 1040);
    EXPECT_EQ(PluginProperties::getInstance().getVersionNumber(), 1040);
}

TEST(ZelvikBackwardCompatibilityHandlerTest, OldProgramGetsRotatedSlotsCompressorAndEqualiser)
{
    Program program = oldProgram(399);
    ZelvikBackwardCompatibilityHandler handler;
    ASSERT_TRUE(handler.updateProgram(program).wasOk());

    const Values parameters = {{"SBX1 P1", 0.0f},   {"SBX1 P12", 0.0f},  {"SBX2 P1", 0.1f},
                               {"SBX2 P12", 0.12f}, {"SBX3 P1", 0.2f},   {"SBX3 P12", 0.22f},
                               {"SBX4 P1", 0.3f},   {"SBX4 P12", 0.32f}, {"FX1 P1", 0.9f}};
    for (const auto& [name, value] : parameters)
        EXPECT_FLOAT_EQ(program.getParameterValue(String(name)), value) << name;
    const Texts metadata = {{"Stompbox 1", compressorText},  {"Stompbox 2", R"("Grelvane uses SBX2 P1")"},
                            {"Stompbox 3", R"("Ostrovel")"}, {"Stompbox 4", R"("Sovrelle")"},
                            {"Effect 1", equaliserText},     {"Cab1IRPath", R"("/irs/SBX3 room.wav")"}};
    for (const auto& [key, text] : metadata) {
        const Variant& value = program.getMetadataValue(key);
        EXPECT_EQ(value.isString() ? "\"" + value.getString().toStdString() + "\"" : textOf(value), text) << key;
    }
    EXPECT_EQ(program.getName().toStdString(), "Crunch");
    EXPECT_EQ(program.getAuthor().toStdString(), "Someone");
    EXPECT_EQ(program.getBank().toStdString(), "Old Bank");
    EXPECT_EQ(program.getVersion(), 399);
    EXPECT_TRUE(program.isModified());
    EXPECT_EQ(program.getNumParameters(), 9);
    EXPECT_EQ(program.getMetadataMap().count(), 6);
}

TEST(ZelvikBackwardCompatibilityHandlerTest, OnlyVersionsUpTo399AreMigrated)
{
    const struct
    {
        int32_t version;
        bool migrated;
    } cases[] = {{0, true}, {100, true}, {399, true}, {400, false}, {1040, false}, {2000, false}};
    ZelvikBackwardCompatibilityHandler handler;
    for (const auto& c : cases) {
        Program program = oldProgram(c.version);
        const std::string before = programText(program);
        ASSERT_TRUE(handler.updateProgram(program).wasOk()) << c.version;
        EXPECT_EQ(programText(program) != before, c.migrated) << c.version;
        EXPECT_EQ(program.getMetadataValue("Stompbox 3").getString().toStdString(),
                  c.migrated ? "Ostrovel" : "Sovrelle")
            << c.version;
    }
}

TEST(ZelvikBackwardCompatibilityHandlerTest, KeysTheProgramLacksAreNotAdded)
{
    Program program = oldProgram(399, false);
    ASSERT_TRUE(ZelvikBackwardCompatibilityHandler().updateProgram(program).wasOk());
    EXPECT_FALSE(program.hasMetadata("Stompbox 1"));
    EXPECT_FALSE(program.hasMetadata("Effect 1"));
    EXPECT_EQ(program.getMetadataValue("Stompbox 3").getString().toStdString(), "Ostrovel");
    EXPECT_EQ(program.getMetadataValue("Stompbox 4").getString().toStdString(), "Sovrelle");
}

TEST(ZelvikBackwardCompatibilityHandlerTest, ProgramWhoseTextCannotBeReadBackIsLeftAsStored)
{
    Program program = oldProgram(399);
    program.setName(String());
    const std::string before = programText(program);
    const Result result = ZelvikBackwardCompatibilityHandler().updateProgram(program);
    EXPECT_TRUE(result.failed());
    EXPECT_EQ(programText(program), before);
    EXPECT_EQ(program.getMetadataValue("Stompbox 1").getString().toStdString(), "Grelvane uses SBX1 P1");
}

class BankMigrationTest : public ::testing::Test
{
protected:
    ProgramBank bankOf(int32_t version, bool readOnly)
    {
        ProgramBank bank("Old Bank", oldProgram(0), &PluginProperties::getInstance());
        Program second = oldProgram(0);
        second.setName("Lead");
        bank.addProgram(second, false);
        bank.setVersion(version);
        bank.setReadOnly(readOnly);
        return bank;
    }
};

TEST_F(BankMigrationTest, ProductHandlerMigratesOldBanksAndStampsThemKeepingReadOnly)
{
    const struct
    {
        int32_t version;
        bool readOnly;
        int32_t after;
        bool migrated;
    } cases[] = {{399, true, 1040, true}, {0, false, 1040, true},     {400, false, 400, false},
                 {500, true, 500, false}, {1040, false, 1040, false}, {2000, false, 2000, false}};
    ZelvikBackwardCompatibilityHandler handler;
    for (const auto& c : cases) {
        ProgramBank bank = bankOf(c.version, c.readOnly);
        ASSERT_TRUE(handler.updateProgramBank(bank).wasOk()) << c.version;
        EXPECT_EQ(bank.getVersion(), c.after) << c.version;
        EXPECT_EQ(bank.isReadOnly(), c.readOnly) << c.version;
        for (int i = 0; i < bank.getNumPrograms(); ++i) {
            const Program& program = *bank.getProgram(i);
            EXPECT_EQ(program.getVersion(), c.after) << c.version;
            EXPECT_EQ(program.getMetadataValue("Stompbox 1").isObject(), c.migrated) << c.version;
        }
    }
}

TEST_F(BankMigrationTest, BaseHandlerUpgradesOlderBanksButNeverDowngradesNewerOnes)
{
    const struct
    {
        int32_t handlerVersion;
        int32_t bankVersion;
        int32_t after;
    } cases[] = {{1040, 500, 1040}, {1040, 2000, 2000}, {1040, 1040, 1040}, {0, 1040, 1040}, {0, 0, 0}};
    for (const auto& c : cases) {
        ProgramBackwardCompatibilityHandler handler(c.handlerVersion);
        ProgramBank bank = bankOf(c.bankVersion, true);
        const std::string before = programText(*bank.getProgram(0));
        ASSERT_TRUE(handler.updateProgramBank(bank).wasOk());
        EXPECT_EQ(bank.getVersion(), c.after) << c.handlerVersion << " " << c.bankVersion;
        EXPECT_EQ(bank.getProgram(1)->getVersion(), c.after) << c.handlerVersion << " " << c.bankVersion;
        EXPECT_TRUE(bank.isReadOnly());
        EXPECT_EQ(bank.getProgram(0)->getMetadataValue("Stompbox 3").getString().toStdString(), "Sovrelle");
    }
    DummyProgramBackwardCompatibilityHandler dummy;
    ProgramBank bank = bankOf(1040, false);
    ASSERT_TRUE(dummy.updateProgramBank(bank).wasOk());
    EXPECT_EQ(bank.getVersion(), 1040);
}

TEST_F(BankMigrationTest, ProgramThatCannotBeMigratedIsReportedAndTheOthersAreMigratedOnce)
{
    ProgramBank bank = bankOf(399, false);
    bank.getProgram(0)->setName(String());
    const std::string unmigratable = programText(*bank.getProgram(0));
    ZelvikBackwardCompatibilityHandler handler;
    const Result result = handler.updateProgramBank(bank);
    EXPECT_TRUE(result.failed());
    EXPECT_NE(result.getMessage().toStdString().find("Old Bank"), std::string::npos);
    EXPECT_EQ(bank.getVersion(), 1040);
    EXPECT_EQ(bank.getProgram(1)->getMetadataValue("Stompbox 3").getString().toStdString(), "Ostrovel");
    Program untouched = *bank.getProgram(0);
    untouched.setBank("Old Bank", 399);
    EXPECT_EQ(programText(untouched), unmigratable);

    ASSERT_TRUE(handler.updateProgramBank(bank).wasOk());
    EXPECT_EQ(bank.getProgram(1)->getMetadataValue("Stompbox 3").getString().toStdString(), "Ostrovel");
}

} // namespace
