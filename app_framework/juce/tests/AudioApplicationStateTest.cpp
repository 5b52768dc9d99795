/*
 * Checks that the state an application writes with getStateInformation can be given back through
 * setStateInformation, and that bytes it cannot use leave it as it was. The fixture writes two
 * bank files to a temporary folder, builds an application over them and moves it away from its
 * starting values, so that a restore has something visible to carry over. Tests then feed a saved
 * blob to a second application over the same folder, or hand the first one JSON text closed by a
 * zero byte. Whole states are compared as one line of text, so a stray change shows up next to the
 * expected ones.
 */
#include "app_framework/juce/tests/TestApplication.h"
#include "app_framework/juce/tests/TestBanks.h"
#include "core/JSON.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace Vantor::juce_ext::testing {
namespace {

using Vantor::testing::TempFolder;

// Passes the length along with the pointer, because a string built from the pointer alone would
// end at the first zero byte and hide the one the tests look for.
std::string textOf(const juce::MemoryBlock& block)
{
    return std::string(static_cast<const char*>(block.getData()), block.getSize());
}

/** Banks "Oskevar" (Alpha, Beta, Gamma) and "Other" (One, Two); Beta selected and edited. */
class AudioApplicationStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The bank files have to exist before the application is built, since it gets the folder
        // in its constructor and a program from it is selected right after.
        writeBank(folder, "Oskevar.bank", "Oskevar", {"Alpha", "Beta", "Gamma"});
        writeBank(folder, "Other.bank", "Other", {"One", "Two"});
        application = makeApplication();
        application->setCurrentProgram(1, false);
        // The edit follows the selection because selecting a program applies its values to the
        // host parameters. 0.625 and 0.875 are exact binary fractions, so they add no rounding of
        // their own.
        application->getParameters()[3]->setValueNotifyingHost(0.625f);
        application->setMetadata("Routing", Variant("Stereo"));
        application->setSessionMetadata("Input Level", Variant(0.875));
    }

    std::unique_ptr<TestApplication> makeApplication()
    {
        return std::make_unique<TestApplication>(File(String(folder.path().string())));
    }

    juce::MemoryBlock save()
    {
        juce::MemoryBlock block;
        application->getStateInformation(block);
        return block;
    }

    /** Everything a restore could change, to compare before and after. */
    std::string snapshot(TestApplication& app)
    {
        // Program values and host values are both written, so a restore that updates only one side
        // is noticed. The stream keeps its default six significant digits, and smaller differences
        // do not show.
        std::ostringstream state;
        state << app.currentBankName() << "/" << app.currentProgramName();
        for (int i = 0; i < app.getParameters().size(); ++i)
            state << " " << app.programValue(i) << ":" << app.hostValue(i);
        state << " " << JSON::toString(app.getMetadata("Routing")).toStdString();
        for (const auto& entry : app.getSessionMetadataMap())
            state << " " << entry.key.toStdString() << "=" << JSON::toString(entry.value).toStdString();
        // The program count of each bank reveals a program added by mistake, even when the
        // selection stays the same. Values of programs that are not current are not part of the
        // text.
        ProgramBankAggregator& aggregator = app.getProgramBankAggregator();
        for (int b = 0; b < aggregator.getNumProgramBanks(); ++b)
            state << " [" << aggregator.getProgramBank(b)->getName().toStdString() << " "
                  << aggregator.getProgramBank(b)->getNumPrograms() << "]";
        return state.str();
    }

    // Declared before the application and therefore destroyed after it, so the folder object
    // outlives the application that was given its path.
    TempFolder folder;
    std::unique_ptr<TestApplication> application;
};

TEST_F(AudioApplicationStateTest, BlobIsProgramJsonWithSessionMetadataLastAndOneZeroByte)
{
    const std::string blob = textOf(save());
    // Stops the test on a short blob, because size() - 2 below would wrap around for an empty
    // string.
    ASSERT_GE(blob.size(), 3u);
    EXPECT_EQ(blob.front(), '{');
    EXPECT_EQ(blob[blob.size() - 2], '}');
    EXPECT_EQ(blob.back(), '\0');
    // The first zero byte is also the last byte, which proves there is exactly one.
    EXPECT_EQ(blob.find('\0'), blob.size() - 1);

    Variant root;
    // c_str() ends at the zero byte, so the parser sees the JSON text without its terminator.
    ASSERT_TRUE(JSON::parse(String(blob.c_str()), root).wasOk());
    const VariantObject& members = root.asObject();
    ASSERT_GE(members.count(), 2);
    EXPECT_EQ(members.getPropertyName(0).toStdString(), "Model");
    EXPECT_EQ(members.getPropertyName(members.count() - 1).toStdString(), "Session Metadata");
    EXPECT_DOUBLE_EQ(members.getProperty("Session Metadata").asObject().getProperty("Input Level").getDouble(), 0.875);
    EXPECT_EQ(members.getProperty("Name").getString().toStdString(), "Beta");
}

TEST_F(AudioApplicationStateTest, SaveAndRestoreGiveTheSameProgramValuesAndSession)
{
    const juce::MemoryBlock blob = save();
    std::unique_ptr<TestApplication> restored = makeApplication();
    // Gamma and "Mono" differ from the saved Beta and "Stereo", so the restore has to replace
    // both. The metadata change also fills the undo history, without which the later check for an
    // empty one would prove nothing.
    restored->setCurrentProgram(2, false);
    restored->setMetadata("Routing", Variant("Mono"));
    ASSERT_TRUE(restored->getUndoRedoHandler().canUndo());

    restored->setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
    EXPECT_EQ(snapshot(*restored), snapshot(*application));
    EXPECT_FALSE(restored->getUndoRedoHandler().canUndo()) << "a restore ends with an empty history";
    EXPECT_TRUE(restored->getCurrentProgramObject()->isModified()) << "the stored program took other values";
    EXPECT_FALSE(restored->getCurrentProgramObject()->isTemporary());
}

TEST_F(AudioApplicationStateTest, EmptySessionWritesNoMemberAndRestoringKeepsTheSession)
{
    TestApplication bare(File(String(folder.path().string())), true);
    TestApplication empty(File(), true, false);
    juce::MemoryBlock block;
    empty.getStateInformation(block);
    // An empty session leaves the member out altogether instead of writing an empty object.
    EXPECT_EQ(textOf(block).find("Session Metadata"), std::string::npos);

    // Set before the restore, so that a restore which cleared or reset the session would lose the
    // 0.25.
    bare.setSessionMetadata("Input Level", Variant(0.25));
    bare.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
    EXPECT_DOUBLE_EQ(bare.getSessionMetadata("Input Level").getDouble(), 0.25);
}

TEST_F(AudioApplicationStateTest, UnusableBlobsChangeNothing)
{
    const std::string valid = textOf(save());
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(1234);
    std::string garbage(300, '\0');
    for (char& byte : garbage)
        byte = static_cast<char>(random() & 0xFF);

    // Each entry breaks one expectation of the reader. The blob without its zero byte is still
    // complete JSON and is refused all the same, and the one with a zero after ten bytes still
    // ends correctly.
    const struct
    {
        const char* name;
        // Held as a std::string because several cases contain zero bytes. The '\0' is appended as
        // a character, since one inside the literal would end the text there.
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"one byte", "{"},
        {"one zero byte", std::string(1, '\0')},
        {"cut in the middle", valid.substr(0, valid.size() / 2)},
        {"without the zero byte", valid.substr(0, valid.size() - 1)},
        {"garbage", garbage},
        {"not utf-8", std::string("{\xff\xfe}") + '\0'},
        {"zero inside", valid.substr(0, 10) + '\0' + valid.substr(10)},
        {"array root", std::string("[ 1, 2 ]") + '\0'},
        {"object but no program", std::string("{ \"Hello\" : 1 }") + '\0'},
        {"program without parameters", std::string("{ \"Name\" : \"X\" }") + '\0'},
        {"blank", std::string("   ") + '\0'},
    };
    // Taken once before the loop, so a change left by one case also fails the cases after it.
    const std::string before = snapshot(*application);
    for (const auto& c : cases) {
        application->setStateInformation(c.bytes.data(), static_cast<int>(c.bytes.size()));
        EXPECT_EQ(snapshot(*application), before) << c.name;
    }
    // Pointer and size are each wrong on their own here: a null pointer with a positive size, then
    // good data with a negative one.
    application->setStateInformation(nullptr, 100);
    application->setStateInformation(valid.data(), -5);
    EXPECT_EQ(snapshot(*application), before);
}

TEST_F(AudioApplicationStateTest, ValidSessionValuesAreRestoredEvenWhenTheProgramIsNot)
{
    // The program part has no parameters and is refused, yet the session part is read on its own.
    // One refused session entry does not hold back the other: 0.125 replaces the 0.875 from the
    // fixture.
    const std::string blob =
        std::string("{ \"Name\" : \"X\", \"Session Metadata\" : { \"Input Level\" : 0.125, \"Rejected\" : 3 } }") +
        '\0';
    application->setStateInformation(blob.data(), static_cast<int>(blob.size()));
    EXPECT_DOUBLE_EQ(application->getSessionMetadata("Input Level").getDouble(), 0.125);
    EXPECT_TRUE(application->getSessionMetadata("Rejected").isVoid()) << "validation still applies";
    EXPECT_EQ(application->currentProgramName(), "Beta");
}

TEST_F(AudioApplicationStateTest, ProgramOfAnUnknownBankIsAddedAsTemporaryWithSuffix)
{
    // The bank "Elsewhere" is not loaded, so the program has to go into the current bank. That
    // bank already holds an Alpha, which forces the new name "Alpha 2".
    Program foreign = makeProgram("Alpha", 0.55f);
    foreign.setBank("Elsewhere", 1040);
    Variant root(Variant::Type::Object);
    foreign.toJSON(root);
    const String text = JSON::toString(root);
    std::string blob(text.toRawUTF8());
    // The string was built up to the end of the text, so the terminator the reader insists on must
    // be added by hand.
    blob += '\0';

    // With Alpha itself selected, a restore that merely kept the current program would show
    // "Alpha" and not "Alpha 2".
    application->setCurrentProgram(0, false);
    application->setStateInformation(blob.data(), static_cast<int>(blob.size()));
    EXPECT_EQ(application->currentBankName(), "Oskevar");
    EXPECT_EQ(application->currentProgramName(), "Alpha 2");
    EXPECT_TRUE(application->getCurrentProgramObject()->isTemporary());
    // The value arrives at the host parameter too, so the restored program was applied and not
    // just stored.
    EXPECT_NEAR(application->hostValue(2), 0.55f, 1e-6f);
    EXPECT_EQ(application->getProgramBankAggregator().getCurrentProgramBank()->getNumPrograms(), 4);
}

TEST_F(AudioApplicationStateTest, UnknownParametersInABlobAreIgnoredAndKnownOnesRestored)
{
    // The unknown entry stands between two known ones, so a reader that gave up there would miss
    // "Tone". "Level" is read back as value 2, and "Tone" as value 3, where 7 is limited to 1.
    const std::string blob = std::string("{ \"Model\" : \"Test Application\", \"Name\" : \"Gamma\", \"Attributes\" : "
                                         "{ \"Bank\" : \"Oskevar\", \"Version\" : 990 }, \"Parameters\" : "
                                         "[ { \"Level\" : 0.75 }, { \"Future Knob\" : 0.5 }, { \"Tone\" : 7 } ] }") +
                             '\0';
    application->setStateInformation(blob.data(), static_cast<int>(blob.size()));
    EXPECT_EQ(application->currentProgramName(), "Gamma");
    EXPECT_NEAR(application->programValue(2), 0.75f, 1e-6f);
    EXPECT_NEAR(application->programValue(3), 1.0f, 1e-6f) << "values are kept within 0..1";
}

} // namespace
} // namespace Vantor::juce_ext::testing
