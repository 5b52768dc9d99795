#include "MidiTestSupport.h"

namespace {

using namespace Vantor;
using namespace Vantor::testing;

constexpr auto CC = MidiMessageKind::controlChange;
constexpr auto PC = MidiMessageKind::programChange;
constexpr auto global = MidiBindingScope::global;

using MidiBindingFilesTest = MidiHandlerFixture;

const char* const invalidData = "The selected file doesn't contain valid MIDI bindings data";

TEST_F(MidiBindingFilesTest, ExportedBindingsImportIntoAnotherInstallation)
{
    MidiBinding selected = makeBinding(global, MidiBinding::presetUserSelected);
    selected.data = parseJSON(R"({ "Bank" : "Live", "Preset" : "Solo" })");
    learnNow(handler(), makeBinding(global, 2, 0.25f, 0.75f), CC, 7);
    learnNow(handler(), selected, PC, 5);
    learnNow(handler(), makeBinding(global, MidiBinding::tapTempo, 200.0f, 1500.0f), CC, 90);

    const std::string exported = folder.child("Mine.zvmb");
    ASSERT_TRUE(handler().exportGlobalBindings(fileAt(exported)).wasOk());
    EXPECT_EQ(readText(exported), readText(globalFile)) << "exported and global files have the same content";

    TempFolder other;
    MidiLearnHandler second(makeReferenceProgram(), fileAt(other.child("GlobalMidiBindings.zvmb")), "MIDI Bindings");
    RecordingListener secondListener;
    second.addListener(&secondListener);
    const Result imported = second.importGlobalBindings(fileAt(exported));
    ASSERT_TRUE(imported.wasOk()) << imported.getMessage().toStdString();
    EXPECT_EQ(describe(second.getTables()), describe(handler().getTables()));
    EXPECT_EQ(second.findBinding(global, CC, 2, 7)->min, 0.25f);
    EXPECT_EQ(second.findBinding(global, CC, MidiBinding::tapTempo, 90)->max, 1500.0f);
    EXPECT_TRUE(second.findBinding(global, PC, MidiBinding::presetUserSelected, 5)->data == selected.data);
    EXPECT_TRUE(secondListener.events.empty()) << "importing notifies nobody";
    EXPECT_FALSE(fileAt(other.child("GlobalMidiBindings.zvmb")).exists()) << "importing does not save";

    second.setGlobalBindingMin(2, 0.25f);
    EXPECT_EQ(readText(other.child("GlobalMidiBindings.zvmb")), readText(exported))
        << "the next global change saves the imported bindings";
}

TEST_F(MidiBindingFilesTest, ConstructorReadsTheGlobalFile)
{
    writeText(globalFile, R"({ "PC" : [ { "12" : "Preset - Next", "Min" : 0, "Max" : 1, "Data" : null } ] })");
    EXPECT_EQ(describe(handler().getTables()), "G.PC12[next]");
}

TEST_F(MidiBindingFilesTest, ImportOfProgramChangesOnlyEmptiesControlChanges)
{
    learnNow(handler(), makeBinding(global, 1), CC, 1);
    const std::string path = folder.child("pc.zvmb");
    writeText(path, R"({ "PC" : [ { "2" : "Gain 4", "Min" : 0, "Max" : 1 } ] })");
    ASSERT_TRUE(handler().importGlobalBindings(fileAt(path)).wasOk());
    EXPECT_EQ(describe(handler().getTables()), "G.PC2[4]");
}

TEST_F(MidiBindingFilesTest, MissingFileOrFolderIsNamed)
{
    for (const std::string& path : {folder.child("absent.zvmb"), folder.path().string()}) {
        const Result result = handler().importGlobalBindings(fileAt(path));
        EXPECT_FALSE(result.wasOk());
        EXPECT_EQ(result.getMessage().toStdString(), "File does not exist: " + fileAt(path).getPath().toStdString());
    }
}

TEST_F(MidiBindingFilesTest, BadFilesAreRefusedAndChangeNothing)
{
    const std::string good =
        R"({ "CC" : [ { "64" : "Tuner - Show/Hide", "Min" : 0, "Max" : 1.000000, "Data" : null, "Tap" : false } ] })";
    const std::string texts[] = {
        good.substr(0, good.size() / 2),
        good.substr(0, good.size() - 2),
        "",
        "   ",
        "not bindings",
        R"({ "CC" : "[ ]" })",
        R"({ "CC" : [  ], "PC" : 12 })",
        R"([ 1, 2 ])",
        R"({ "Name" : "a program" })",
        R"({ "CC" : [ { "64" : "Tuner - Show/Hide", "Min" : 1e999, "Max" : 1 } ] })",
        R"({ "CC" : [ { "64" : "Tuner - Show/Hide", "Min" : 0, "Max" : -1e400 } ] })",
        std::string(R"({ "CC" : [ { "64" : "Tuner)") + '\0' + R"( - Show/Hide", "Min" : 0, "Max" : 1 } ] })",
    };
    learnNow(handler(), makeBinding(global, 3), PC, 3);
    const std::string path = folder.child("bad.zvmb");
    for (const std::string& text : texts) {
        writeText(path, text);
        const Result result = handler().importGlobalBindings(fileAt(path));
        EXPECT_FALSE(result.wasOk()) << text;
        EXPECT_EQ(result.getMessage().toStdString(), invalidData) << text;
        EXPECT_EQ(describe(handler().getTables()), "G.PC3[3]") << text;
    }
}

TEST_F(MidiBindingFilesTest, FileOfOnlyInvalidElementsImportsAsAnEmptyScope)
{
    learnNow(handler(), makeBinding(global, 3), PC, 3);
    const std::string path = folder.child("odd.zvmb");
    writeText(path, R"({ "CC" : [ { "Min" : 0 }, { "300" : "Gain 1", "Min" : 0, "Max" : 1 } ] })");
    ASSERT_TRUE(handler().importGlobalBindings(fileAt(path)).wasOk());
    EXPECT_EQ(describe(handler().getTables()), "");
}

TEST_F(MidiBindingFilesTest, WriteFailuresCarryTheirMessages)
{
    // A regular file standing where a folder should be makes any file below it unwritable, also for root.
    const std::string blocker = folder.child("blocker");
    writeText(blocker, "x");
    const File unwritable = fileAt(blocker + "/GlobalMidiBindings.zvmb");

    const Result exported = handler().exportGlobalBindings(unwritable);
    EXPECT_EQ(exported.getMessage().toStdString(),
              "Error writing file: " + unwritable.getPath().toStdString() +
                  "\nCheck your user permission for the selected folder and the available drive space.");

    MidiLearnHandler blocked(makeReferenceProgram(), unwritable, "MIDI Bindings");
    learnNow(blocked, makeBinding(global, 4), CC, 4);
    EXPECT_EQ(describe(blocked.getTables()), "G.CC4[4]") << "a failed save keeps the change in memory";
    const Result saved = blocked.saveGlobalBindings();
    EXPECT_FALSE(saved.wasOk());
    EXPECT_EQ(saved.getMessage().toStdString(), "Error writing file: " + unwritable.getPath().toStdString());
}

// A new installation has no folder for the global file yet: every global change that saves makes it.
TEST_F(MidiBindingFilesTest, AGlobalChangeCreatesTheMissingFolderOfTheGlobalFile)
{
    const std::string nested = folder.child("Orvane/Mirelune/Oskevar/GlobalMidiBindings.zvmb");
    MidiLearnHandler fresh(makeReferenceProgram(), fileAt(nested), "MIDI Bindings");
    ASSERT_FALSE(fileAt(nested).getParentDirectory().exists());
    learnNow(fresh, makeBinding(global, 3), CC, 11);
    EXPECT_EQ(readText(nested),
              R"({ "CC" : [ { "11" : "Gain 3", "Min" : 0, "Max" : 1.000000, "Data" : null, "Tap" : false } ] })");

    ASSERT_TRUE(fileAt(nested).deleteFile().wasOk());
    ASSERT_TRUE(fileAt(nested).getParentDirectory().deleteFile().wasOk());
    const Result saved = fresh.saveGlobalBindings();
    EXPECT_TRUE(saved.wasOk()) << saved.getMessage().toStdString();
    EXPECT_TRUE(fileAt(nested).existsAsFile());
}

TEST_F(MidiBindingFilesTest, SavingReplacesTheWholeOldFile)
{
    writeText(globalFile, std::string(R"({ "CC" : [  ] })") + std::string(100, ' ') + "trailing garbage");
    learnNow(handler(), makeBinding(global, 8), PC, 1);
    EXPECT_EQ(readText(globalFile),
              R"({ "PC" : [ { "1" : "Gain 8", "Min" : 0, "Max" : 1.000000, "Data" : null, "Tap" : false } ] })");
}

} // namespace
