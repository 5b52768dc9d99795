/*
 * Drives one convolver type, Zenit<float, 1, 1>, through its metadata and parameter calls and pins
 * the exact texts it answers. The parameterised test turns each row of a table into a real
 * file-system object, hands its path to setMetadata and compares the refusal message. The plain
 * tests need no files: one calls checkMetadata with chosen keys and values, the other reads the
 * declared parameters.
 */
#include "cabinet/Zenit.h"

#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Convolver = Vantor::Zenit<float, 1, 1>;

enum class Entry
{
    Missing,
    Folder,
    Pipe,
    RegularFile
};

struct PathCase
{
    const char* name;
    Entry entry;
    const char* expectedSuffix;
};

// A folder shares the message of a missing path, while a pipe and a plain file share the format
// message, so the rows also pin which group each kind falls into.
const PathCase pathCases[] = {
    {"Missing", Entry::Missing, " does not exist"},
    {"Folder", Entry::Folder, " does not exist"},
    // A pipe must be refused without being opened: opening one for reading blocks until a writer appears.
    {"Pipe", Entry::Pipe, " is not a valid audio format"},
    {"RegularFile", Entry::RegularFile, " is not a valid audio format"},
};

class ZenitPathTest : public ::testing::TestWithParam<PathCase>
{
protected:
    std::string make(Entry entry)
    {
        // The name is the same for every kind, so the .wav ending cannot be what tells the cases
        // apart.
        const std::string path = (folder.path() / "ir.wav").string();
        switch (entry) {
        case Entry::Missing:
            break;
        case Entry::Folder:
            std::filesystem::create_directory(path);
            break;
        case Entry::Pipe:
            // An EXPECT is used because the fatal ASSERT macros need a function returning void. If
            // the pipe cannot be made, the test goes on with a path where nothing exists.
            EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
            break;
        case Entry::RegularFile:
            // The temporary stream is destroyed at the end of this statement, so the text is
            // written and the file closed before the path is returned.
            std::ofstream(path) << "RIFF but not really";
            break;
        }
        return path;
    }

    // GoogleTest builds a new fixture object for each row, so each row gets its own folder member.
    Vantor::testing::TempFolder folder;
};

TEST_P(ZenitPathTest, RefusesEveryPathWithTheMessageForItsKind)
{
    Convolver convolver(Vantor::String("Convolver1L"), 44100.0f);
    const std::string path = make(GetParam().entry);
    const Vantor::Result result =
        convolver.setMetadata(Convolver::irPathKey(), Vantor::Variant(Vantor::String(path.c_str())));
    EXPECT_FALSE(result.wasOk());
    EXPECT_EQ(result.getMessage().toStdString(), "File: " + path + GetParam().expectedSuffix);
    // A refused path is never stored: the previous value (the empty text) stays.
    EXPECT_TRUE(convolver.getMetadataValue(Convolver::irPathKey()).getString().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, ZenitPathTest, ::testing::ValuesIn(pathCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ZenitTest, AcceptsVoidAndEmptyTextAndRefusesOtherKeysAndNonTextValues)
{
    Convolver convolver(Vantor::String("Convolver2R"), 48000.0f);
    EXPECT_TRUE(convolver.checkMetadata(Convolver::irPathKey(), Vantor::Variant()).wasOk());
    EXPECT_TRUE(convolver.checkMetadata(Convolver::irPathKey(), Vantor::Variant(Vantor::String(""))).wasOk());

    // The value is void, which was just accepted under the right key, so only the key can cause
    // this refusal.
    const Vantor::Result wrongKey = convolver.checkMetadata(Vantor::String("Path0"), Vantor::Variant());
    EXPECT_FALSE(wrongKey.wasOk());
    EXPECT_EQ(wrongKey.getMessage().toStdString(), "Unknown Metadata key: Path0");

    const Vantor::Result number = convolver.checkMetadata(Convolver::irPathKey(), Vantor::Variant(3.0));
    EXPECT_FALSE(number.wasOk());
    EXPECT_EQ(number.getMessage().toStdString(), "Metadata value of IRPath0 is not a file path");
}

TEST(ZenitTest, DeclaresTheChannelZeroParametersAndTheKey)
{
    Convolver convolver(Vantor::String("Convolver1R"), 44100.0f);
    EXPECT_EQ(convolver.getName().toStdString(), "Convolver1R");
    EXPECT_EQ(convolver.getNumParameters(), Convolver::numParameters);
    const std::vector<std::pair<int, std::string>> names = {{Convolver::inputLevelIndex, "Input Level0"},
                                                            {Convolver::resonanceIndex, "Resonance0"},
                                                            {Convolver::highPassIndex, "HPF Frequency0"},
                                                            {Convolver::lowPassIndex, "LPF Frequency0"},
                                                            {Convolver::phaseIndex, "Phase0"}};
    // Streaming the index identifies the failing entry, since all passes share one source line.
    for (const auto& [index, name] : names)
        EXPECT_EQ(convolver.getParameter(index).name.toStdString(), name) << index;
    EXPECT_EQ(convolver.getParameterRange(Convolver::inputLevelIndex).min, -18.0f);
    EXPECT_EQ(convolver.getParameterRange(Convolver::inputLevelIndex).max, 18.0f);
    EXPECT_EQ(convolver.getLatency(), 0.0f);
}

} // namespace
