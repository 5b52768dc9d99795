/*
 * Checks that cabinet packages load correctly, by generating zip archives at run time, passing
 * them to ZelvikCabinet and inspecting the status, speaker load, decoded files and response grid
 * that result. Packages come from the generator either as files in temporary folders or as member
 * lists that a test edits and zips in memory. Most tests share one settings object and one lazily
 * written folder, which also supplies the malformed variants. A global environment removes the
 * folders when the run ends. The last tests turn to the grid class and to the generator, on whose
 * output the loading tests depend.
 */
#include "cabinet/ZelvikCabinet.h"
#include "core/File.h"
#include "core/HeapBlock.h"
#include "core/ZipFile.h"
#include "tools/cabinets/CabinetModel.h"
#include "tools/cabinets/CabinetPackageGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Vantor::cabinets::Bytes;
using Vantor::cabinets::Edit;
using Vantor::cabinets::PackageSettings;
using Vantor::cabinets::ZipMember;

// These texts are compared in full with the status message, so a change of wording in the loader
// has to be repeated here and in the table below.
constexpr const char* retrievalMessage = "Error retrieving Cabinet config file, content may be corrupted";
constexpr const char* readingMessage = "Error reading cabinet file";
constexpr const char* parsingMessage = "Error parsing Cabinet config file";
constexpr const char* mandatoryMessage = "Cabinet config file is missing mandatory data";
constexpr const char* extractingMessage = "Error extracting IR, data may be corrupted";
constexpr const char* loadingMessage = "Error loading IR, data may be corrupted";

// Loads an archive held in memory. The block and the zip reader are locals that end with this
// call, so the returned cabinet can offer only what its constructor has already taken from them.
std::unique_ptr<ZelvikCabinet> cabinetFrom(const Bytes& archive)
{
    Vantor::HeapBlock<unsigned char> block(static_cast<int64_t>(archive.size()));
    std::memcpy(block.data(), archive.data(), archive.size());
    Vantor::ZipFile zip(block);
    return std::make_unique<ZelvikCabinet>(zip);
}

std::unique_ptr<ZelvikCabinet> cabinetFromFile(const fs::path& path)
{
    Vantor::ZipFile zip(Vantor::File(Vantor::String(path.string())));
    return std::make_unique<ZelvikCabinet>(zip);
}

// Binary mode keeps the bytes unchanged on any platform. A file that cannot be opened gives an
// empty result, the same as an empty file.
Bytes readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates an empty folder with a name no other call in this process gets: in process 1234 a first
// call with "shared" gives vantor-cabinets-1234-shared-0. The counter is common to all tags and
// atomic. The start of the name must stay equal to TemporaryFolders::prefix(), or the folders are
// left behind at the end.
fs::path freshFolder(const std::string& tag)
{
    static std::atomic<int> counter{0};
    const fs::path folder = fs::temp_directory_path() / ("vantor-cabinets-" + std::to_string(::getpid()) + "-" + tag +
                                                         "-" + std::to_string(counter++));
    // Process ids are reused, so a run that was cut short may have left a folder of the same name;
    // its old files must not mix with the new ones.
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

/** The default package, generated once per process into a temporary folder, and single malformed variants. */
struct GeneratedPackages
{
    // Both the input of the generator and the source of expected values and file names. Tests that
    // need other settings work on a copy, because a change here would no longer match the package
    // already written.
    static inline PackageSettings settings;

    // The first call writes the default package and later calls only return the path. The
    // function-local static makes that happen once even when calls come from several threads.
    static const fs::path& folder()
    {
        static const fs::path shared = [] {
            const fs::path path = freshFolder("shared");
            // EXPECT and not ASSERT, because a fatal assertion returns without a value and this
            // lambda has to return a path.
            EXPECT_EQ(Vantor::cabinets::writePackage(path.string(), settings, false), "");
            return path;
        }();
        return shared;
    }

    static fs::path package() { return folder() / (settings.name + ".zvc"); }

    /** Generates the named variant (only that one, since the large ones take time) and answers its path. */
    static fs::path variant(const std::string& name)
    {
        // The argument folder() may itself generate the default package first. A variant called
        // "no-config" then ends up as malformed/<package name>-no-config.zvc, the path put
        // together below.
        EXPECT_EQ(Vantor::cabinets::writePackage(folder().string(), settings, true, name), "");
        return folder() / "malformed" / (settings.name + "-" + name + ".zvc");
    }
};

/** Removes the temporary folders when the process ends. */
class TemporaryFolders : public ::testing::Environment
{
public:
    void TearDown() override
    {
        // Passing an error code selects the overloads that report failure through it, so a
        // temporary folder that cannot be opened or removed does not end the process with an
        // exception.
        std::error_code ignored;
        // A search backwards from position 0 can match only at the start of the name, so this is a
        // prefix test. It also catches folders of tests that stopped at a failed ASSERT before
        // their own clean-up.
        for (const auto& entry : fs::directory_iterator(fs::temp_directory_path(), ignored))
            if (entry.path().filename().string().rfind(prefix(), 0) == 0)
                fs::remove_all(entry.path(), ignored);
    }
    // The closing dash matters: without it process 12 would also match, and delete, the folders of
    // process 123.
    static std::string prefix() { return "vantor-cabinets-" + std::to_string(::getpid()) + "-"; }
};

// The variable exists so that its initializer runs before the tests start, which is when an
// environment must be registered. GoogleTest takes ownership of the object and deletes it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new TemporaryFolders);

Bytes archiveWith(const std::vector<ZipMember>& members)
{
    return Vantor::cabinets::writeZip(members);
}

// Builds a valid package whose configuration alone differs by the given edits. The responses stay
// as generated, so a changed load result can come only from the configuration.
std::vector<ZipMember> membersWithConfig(const PackageSettings& settings, const std::vector<Edit>& edits)
{
    std::vector<ZipMember> members = Vantor::cabinets::generatePackage(settings).members;
    const std::string text = Vantor::cabinets::configText(settings, edits);
    // Relies on the generator placing the configuration first in the list. Other tests use the
    // same rule when they take members.size() - 1 as the number of responses.
    members[0].data.assign(text.begin(), text.end());
    return members;
}

// ---------------------------------------------------------------------------------------------------------------
// Every failure, one malformed package each, with the message it must give.

struct RejectionRow
{
    // Name the generator knows the variant by; it also becomes the test name once its dashes are
    // replaced.
    const char* variant;
    const char* message;
};

// Must match malformedPackageNames() one to one; the coverage test below reports a missing,
// repeated or outdated row. Several variants share a message because one rule can be broken in
// different ways, for example by a missing key, a wrong type or a value outside the range.
const RejectionRow rejections[] = {
    {"no-config", retrievalMessage},
    {"lower-case-config", retrievalMessage},
    {"config-checksum", readingMessage},
    {"invalid-json", parsingMessage},
    {"array-root", parsingMessage},
    {"no-render", mandatoryMessage},
    {"response-checksum", extractingMessage},
    {"response-not-audio", loadingMessage},
    {"irs-not-object", "Cabinet config file: \"IRs\", \"Load\" and \"Render\" must be objects"},
    {"load-not-object", "Cabinet config file: \"IRs\", \"Load\" and \"Render\" must be objects"},
    {"render-not-object", "Cabinet config file: \"IRs\", \"Load\" and \"Render\" must be objects"},
    {"nc-below-two", "Cabinet config file: \"nc\", \"nd\" and \"nr\" must be integers of 2 or more and \"na\" 1 or 2, "
                     "with at most 4096 cells"},
    {"na-above-two", "Cabinet config file: \"nc\", \"nd\" and \"nr\" must be integers of 2 or more and \"na\" 1 or 2, "
                     "with at most 4096 cells"},
    {"nd-double", "Cabinet config file: \"nc\", \"nd\" and \"nr\" must be integers of 2 or more and \"na\" 1 or 2, "
                  "with at most 4096 cells"},
    {"nr-missing", "Cabinet config file: \"nc\", \"nd\" and \"nr\" must be integers of 2 or more and \"na\" 1 or 2, "
                   "with at most 4096 cells"},
    {"too-many-cells", "Cabinet config file: \"nc\", \"nd\" and \"nr\" must be integers of 2 or more and \"na\" 1 or "
                       "2, with at most 4096 cells"},
    {"cells-overflow", "Cabinet config file: \"nc\", \"nd\" and \"nr\" must be integers of 2 or more and \"na\" 1 or "
                       "2, with at most 4096 cells"},
    {"ns-short", "Cabinet config file: \"ns\" must be an integer from 64 to 65536"},
    {"ns-long", "Cabinet config file: \"ns\" must be an integer from 64 to 65536"},
    {"ns-string", "Cabinet config file: \"ns\" must be an integer from 64 to 65536"},
    {"sr-missing", "Cabinet config file: \"sr\" must be a number from 8000 to 384000 Hz"},
    {"sr-low", "Cabinet config file: \"sr\" must be a number from 8000 to 384000 Hz"},
    {"sr-high", "Cabinet config file: \"sr\" must be a number from 8000 to 384000 Hz"},
    {"sr-string", "Cabinet config file: \"sr\" must be a number from 8000 to 384000 Hz"},
    // The JSON reader itself refuses a number beyond the range of doubles.
    {"sr-overflowing", parsingMessage},
    {"zmin-negative", "Cabinet config file: \"Render\" needs 0 <= zmin <= zmax <= 10 m and gain laws within 60 dB"},
    {"zmin-above-zmax", "Cabinet config file: \"Render\" needs 0 <= zmin <= zmax <= 10 m and gain laws within 60 dB"},
    {"zmax-beyond-ten", "Cabinet config file: \"Render\" needs 0 <= zmin <= zmax <= 10 m and gain laws within 60 dB"},
    {"gain-law-beyond-sixty",
     "Cabinet config file: \"Render\" needs 0 <= zmin <= zmax <= 10 m and gain laws within 60 dB"},
    {"gain-law-below-minus-sixty",
     "Cabinet config file: \"Render\" needs 0 <= zmin <= zmax <= 10 m and gain laws within 60 dB"},
    {"load-negative", "Cabinet config file: every \"Load\" value must be a finite number of 0 or more"},
    {"load-negative-exponent", "Cabinet config file: every \"Load\" value must be a finite number of 0 or more"},
    {"name-short", "IR entry name does not give a position inside the cabinet grid"},
    {"name-outside-grid", "IR entry name does not give a position inside the cabinet grid"},
    {"name-negative", "IR entry name does not give a position inside the cabinet grid"},
    {"name-traversal", "Cabinet grid incomplete: a cell has no IR of \"ns\" samples or more"},
    {"cell-missing", "Cabinet grid incomplete: a cell has no IR of \"ns\" samples or more"},
    {"cell-short", "Cabinet grid incomplete: a cell has no IR of \"ns\" samples or more"},
    {"config-too-large", "Cabinet config file is larger than 1 MB"},
    {"response-too-large", "IR entry larger than 16 MB"},
    {"responses-too-large", "IR entries larger than 64 MB in total"},
};

class ZelvikCabinetRejectionTest : public ::testing::TestWithParam<RejectionRow>
{};

TEST_P(ZelvikCabinetRejectionTest, FailsWithItsMessageAndHandsOutNoGrid)
{
    const fs::path path = GeneratedPackages::variant(GetParam().variant);
    // Checked before loading, so that a variant the generator did not write is reported as that
    // and not as a wrong message from the loader.
    ASSERT_TRUE(fs::exists(path)) << path;
    const auto cabinet = cabinetFromFile(path);
    EXPECT_TRUE(cabinet->status.failed());
    EXPECT_EQ(cabinet->status.getMessage().toStdString(), GetParam().message);
    // A failed load still carries code 0, so callers have to use failed() and the message; the
    // code does not tell failure from success.
    EXPECT_EQ(cabinet->status.getCode(), 0);
    EXPECT_EQ(cabinet->irHandler, nullptr);
}

INSTANTIATE_TEST_SUITE_P(EveryBrokenRule, ZelvikCabinetRejectionTest, ::testing::ValuesIn(rejections),
                         [](const auto& info) {
                             std::string name = info.param.variant;
                             // GoogleTest accepts only letters, digits and underscores in
                             // parameter names, so "no-config" becomes "no_config".
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

TEST(ZelvikCabinetRejectionCoverage, EveryGeneratedVariantHasARow)
{
    std::map<std::string, int> rows;
    // Counting instead of collecting names makes a repeated row visible as 2. In the loop below,
    // looking up a name without a row inserts it with count 0, which fails with that name in the
    // output.
    for (const RejectionRow& row : rejections)
        ++rows[row.variant];
    const std::vector<std::string> names = Vantor::cabinets::malformedPackageNames();
    for (const std::string& name : names)
        EXPECT_EQ(rows[name], 1) << name;
    // Catches the opposite case: a row whose variant is no longer generated stays in the map as an
    // extra key and makes it larger than the list.
    EXPECT_EQ(rows.size(), names.size());
}

TEST(ZelvikCabinetTest, MissingRenderKeepsTheInitialLoadAndNoHandler)
{
    const auto cabinet = cabinetFromFile(GeneratedPackages::variant("no-render"));
    EXPECT_EQ(cabinet->irHandler, nullptr);
    // The load a cabinet starts with. A configuration that lacks mandatory data must leave all
    // eleven values untouched, even though the package has a "Load" section of its own to read.
    const ZelvikCabinet::SpeakerLoad initial = {32.0,   0.9425,  63.685,    8.84,    3.75, 14382.0,
                                                0.0105, 0.00044, 0.0004875, 0.00275, 0.003};
    EXPECT_EQ(cabinet->speakerLoad, initial);
    // Zero decoded files shows that the configuration is judged before any response is read.
    EXPECT_EQ(cabinet->irFiles.count(), 0);
}

TEST(ZelvikCabinetTest, DecodedFilesStayOwnedAfterALaterResponseFails)
{
    // The damaged entry is the second response in archive order: the first was decoded before it.
    const auto cabinet = cabinetFromFile(GeneratedPackages::variant("response-not-audio"));
    // The count is 2 and not 1: the object for the damaged entry is counted as well, although its
    // decoding failed. The grid is still withheld, so a partly filled one never reaches a caller.
    EXPECT_EQ(cabinet->irFiles.count(), 2);
    EXPECT_EQ(cabinet->irHandler, nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// A valid package.

std::vector<std::vector<std::string>> manifestLines(const fs::path& path)
{
    // A manifest that cannot be opened yields no lines; the caller notices because it compares the
    // number of lines with the number of cells.
    std::ifstream in(path);
    std::vector<std::vector<std::string>> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        // Splits at any run of white space, so a manifest field cannot itself contain a blank. A
        // line holding nothing but blanks gives an empty word list, which fails the caller's check
        // for seven words.
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string word; fields >> word;)
            words.push_back(word);
        lines.push_back(words);
    }
    return lines;
}

struct RoundTripRow
{
    // Used in the package's file name and as the test name, so it may hold only letters, digits
    // and underscores.
    const char* name;
    double sampleRate;
    bool floatSamples;
    int32_t numAngles;
};

class ZelvikCabinetRoundTripTest : public ::testing::TestWithParam<RoundTripRow>
{};

// Writes a package, loads it and compares the grid with the manifest written beside it. The
// manifest is the reference, so the test needs no knowledge of how the responses are computed.
TEST_P(ZelvikCabinetRoundTripTest, CellsHoldExactlyTheGeneratedSamples)
{
    PackageSettings settings;
    settings.name = std::string("Round Trip ") + GetParam().name;
    settings.sampleRate = GetParam().sampleRate;
    settings.floatSamples = GetParam().floatSamples;
    settings.numAngles = GetParam().numAngles;
    const fs::path folder = freshFolder("round-trip");
    ASSERT_EQ(Vantor::cabinets::writePackage(folder.string(), settings, false), "");
    const auto cabinet = cabinetFromFile(folder / (settings.name + ".zvc"));
    ASSERT_TRUE(cabinet->status.wasOk()) << cabinet->status.getMessage().toStdString();
    // A successful load leaves this text in place, so a non-empty message is no sign of failure;
    // wasOk() decides.
    EXPECT_EQ(cabinet->status.getMessage().toStdString(), "Not initialized");
    const Vantor::RadialIR4DCabinetProcessor::IRHandler& grid = *cabinet->irHandler;
    EXPECT_EQ(grid.numCircles, 3);
    EXPECT_EQ(grid.numAngles, GetParam().numAngles);
    EXPECT_EQ(grid.numDistances, 3);
    EXPECT_EQ(grid.numRotations, 2);
    EXPECT_EQ(grid.length, 2048);
    // The grid keeps the rate as a float. Both rates used here are whole numbers a float holds
    // exactly, so exact equality is fair.
    EXPECT_EQ(grid.sampleRate, static_cast<float>(GetParam().sampleRate));

    const auto lines = manifestLines(folder / (settings.name + ".manifest"));
    // The manifest has one line per cell, not per entry. With two angles that is 3 * 2 * 3 * 2 =
    // 36 lines for 30 entries, because a centre entry is listed once for each angle.
    ASSERT_EQ(static_cast<int64_t>(lines.size()), grid.getNumCells());
    for (const auto& words : lines) {
        // Words 0 to 3 are circle, angle, distance and rotation, word 4 labels failures, word 5 is
        // the number of samples to digest and word 6 the expected digest. The count is fatal
        // because the lines below index the words directly.
        ASSERT_EQ(words.size(), 7u);
        const float* samples =
            grid.getResponse(std::stoi(words[0]), std::stoi(words[1]), std::stoi(words[2]), std::stoi(words[3]));
        ASSERT_NE(samples, nullptr) << words[4];
        // Equal digests require equal samples, so decoding must neither rescale nor round
        // differently from the generator, for integer and for float files alike.
        EXPECT_EQ(Vantor::cabinets::digest(samples, std::stoul(words[5])), words[6]) << words[4];
    }
    // One decoded file per entry: the centre fills all its angles from one entry.
    EXPECT_EQ(cabinet->irFiles.count(), 3 * 2 * (1 + 2 * GetParam().numAngles));
    fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ZelvikCabinetRoundTripTest,
                         ::testing::Values(RoundTripRow{"pcm48000", 48000.0, false, 2},
                                           RoundTripRow{"pcm44100", 44100.0, false, 2},
                                           RoundTripRow{"float48000", 48000.0, true, 2},
                                           RoundTripRow{"oneAngle", 48000.0, false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ZelvikCabinetTest, AValidPackageCarriesItsLoadAndRenderSettings)
{
    const auto cabinet = cabinetFromFile(GeneratedPackages::package());
    ASSERT_TRUE(cabinet->status.wasOk());
    EXPECT_EQ(cabinet->status.getMessage().toStdString(), "Not initialized");
    const PackageSettings& s = GeneratedPackages::settings;
    // Exact equality also demands that the configuration text carries enough digits for a double
    // to read back unchanged.
    for (size_t k = 0; k < s.load.size(); ++k)
        EXPECT_EQ(cabinet->speakerLoad[k], s.load[k]) << k;
    const Vantor::RadialIR4DCabinetProcessor::IRHandler& grid = *cabinet->irHandler;
    EXPECT_TRUE(grid.distanceDelay);
    // This and the following values have exact float representations, so the conversion from the
    // configuration cannot introduce a difference.
    EXPECT_EQ(grid.zMin, 0.5f);
    EXPECT_EQ(grid.zMax, 2.0f);
    EXPECT_EQ(grid.rGainLaw, 6.0f);
    EXPECT_EQ(grid.zGainLaw, 3.0f);
    EXPECT_EQ(grid.wGainLaw, 2.0f);
    EXPECT_EQ(grid.baseLevel, 0.0f);
}

// ---------------------------------------------------------------------------------------------------------------
// "Load" and "Render" values as the configuration writes them.

struct ConfigValueRow
{
    const char* name;
    // Section, key and the raw JSON text to write there. The quotes inside "\"0.0105\"" therefore
    // make the value a JSON string, while nullopt stands for a missing key.
    std::vector<Edit> edits;
    // Position in SpeakerLoad: R1 is at 1 and RX at 6. The rows that edit "Render" use 0 and
    // expect 32.0, which shows that the load is unaffected.
    int loadIndex;
    double expectedLoad;
    bool expectedDistanceDelay;
};

class ZelvikCabinetConfigValueTest : public ::testing::TestWithParam<ConfigValueRow>
{};

TEST_P(ZelvikCabinetConfigValueTest, ReadsAsExpected)
{
    const ConfigValueRow& row = GetParam();
    const auto cabinet = cabinetFrom(archiveWith(membersWithConfig(GeneratedPackages::settings, row.edits)));
    ASSERT_TRUE(cabinet->status.wasOk()) << cabinet->status.getMessage().toStdString();
    EXPECT_EQ(cabinet->speakerLoad[static_cast<size_t>(row.loadIndex)], row.expectedLoad);
    EXPECT_EQ(cabinet->irHandler->distanceDelay, row.expectedDistanceDelay);
}

// A load value that is missing or written as a string reads as 0.0 and the package still loads; it
// does not fall back to the initial 0.0105. In the same way a missing "sdd" means false, although
// the unedited package has the delay switched on.
INSTANTIATE_TEST_SUITE_P(Values, ZelvikCabinetConfigValueTest,
                         ::testing::Values(ConfigValueRow{"rxMissing", {{"Load", "RX", std::nullopt}}, 6, 0.0, true},
                                           ConfigValueRow{"rxString", {{"Load", "RX", "\"0.0105\""}}, 6, 0.0, true},
                                           ConfigValueRow{"r1Integer", {{"Load", "R1", "4"}}, 1, 4.0, true},
                                           ConfigValueRow{"r1Exponent", {{"Load", "R1", "4.5e-1"}}, 1, 0.45, true},
                                           ConfigValueRow{
                                               "sddMissing", {{"Render", "sdd", std::nullopt}}, 0, 32.0, false},
                                           ConfigValueRow{"sddFalse", {{"Render", "sdd", "false"}}, 0, 32.0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------------------
// Entry names.

struct GridPositionRow
{
    const char* name;
    const char* entry;
    ZelvikCabinet::GridPosition expected;
};

class ZelvikCabinetGridPositionTest : public ::testing::TestWithParam<GridPositionRow>
{};

TEST_P(ZelvikCabinetGridPositionTest, ReadsTheFixedFields)
{
    // Fields sit at fixed character positions counted from 0: in P_D02_AR01_W01.wav 3 and 4 give
    // distance 2, 7 the angle letter, 8 and 9 circle 1, 12 and 13 rotation 1. "R" and "C" mean
    // angle 0, any other letter in these rows angle 1. P_D01.wav thus has distance 1 and, from the
    // "a" of its extension, angle 1, with zeros for the rest. Values such as -1 or 34 are returned
    // as read; the range is the loader's concern.
    EXPECT_EQ(ZelvikCabinet::parseGridPosition(Vantor::String(GetParam().entry)), GetParam().expected);
}

// Fields: circle, angle, distance, rotation.
INSTANTIATE_TEST_SUITE_P(Names, ZelvikCabinetGridPositionTest,
                         ::testing::Values(GridPositionRow{"right", "P_D02_AR01_W01.wav", {1, 0, 2, 1}},
                                           GridPositionRow{"left", "P_D00_AL02_W00.wav", {2, 1, 0, 0}},
                                           GridPositionRow{"centre", "P_D01_AC00_W01.wav", {0, 0, 1, 1}},
                                           GridPositionRow{"otherLetter", "P_D01_AX01_W00.wav", {1, 1, 1, 0}},
                                           GridPositionRow{"lowerCaseLetter", "P_D01_Ar01_W00.wav", {1, 1, 1, 0}},
                                           GridPositionRow{"twoDigitValues", "P_D12_AR34_W56.wav", {34, 0, 12, 56}},
                                           GridPositionRow{"blankAndSigns", "P_D 7_AR+3_W-1.wav", {3, 0, 7, -1}},
                                           GridPositionRow{"noDigits", "P_Dxx_AR__W .wav", {0, 0, 0, 0}},
                                           GridPositionRow{"digitThenLetter", "P_D4x_AR0y_W9z.wav", {0, 0, 4, 9}},
                                           GridPositionRow{"tooShort", "P_D01.wav", {0, 1, 1, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TwoDigitsRow
{
    const char* name;
    char first, second;
    int32_t expected;
};

class ZelvikCabinetTwoDigitsTest : public ::testing::TestWithParam<TwoDigitsRow>
{};

TEST_P(ZelvikCabinetTwoDigitsTest, ReadsADecimalWindow)
{
    EXPECT_EQ(ZelvikCabinet::parseTwoDigits(GetParam().first, GetParam().second), GetParam().expected);
}

// The results follow the rules of atoi applied to two characters: leading white space is skipped,
// one sign is allowed and reading stops at the first character that is not a digit. So '9' 'a'
// gives 9 but 'a' '9' gives 0, and a result of 0 does not tell a real zero from an unreadable
// field.
INSTANTIATE_TEST_SUITE_P(
    Windows, ZelvikCabinetTwoDigitsTest,
    ::testing::Values(TwoDigitsRow{"twoDigits", '4', '2', 42}, TwoDigitsRow{"leadingZero", '0', '7', 7},
                      TwoDigitsRow{"leadingBlank", ' ', '5', 5}, TwoDigitsRow{"leadingTab", '\t', '6', 6},
                      TwoDigitsRow{"plus", '+', '3', 3}, TwoDigitsRow{"minus", '-', '8', -8},
                      TwoDigitsRow{"digitThenLetter", '9', 'a', 9}, TwoDigitsRow{"letterFirst", 'a', '9', 0},
                      TwoDigitsRow{"signAlone", '-', ' ', 0}, TwoDigitsRow{"blanks", ' ', ' ', 0},
                      TwoDigitsRow{"blankAfterDigit", '1', ' ', 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A full-length response that tests can recognise by a single sample. The callers pass values such
// as 0.125 or 0.625, which binary floating point holds exactly, so they can be compared with ==
// after decoding.
Bytes constantWave(float value, const PackageSettings& s)
{
    return Vantor::cabinets::waveFile(std::vector<double>(static_cast<size_t>(s.length), value), s.sampleRate, true);
}

// True also when a cell is empty, which a successful load must never leave.
bool gridHoldsConstant(const Vantor::RadialIR4DCabinetProcessor::IRHandler& grid, float value)
{
    // Looking at the first sample is enough, because constantWave repeats its value throughout.
    // The null test comes first in the condition and keeps an empty cell from being dereferenced.
    for (int32_t c = 0; c < grid.numCircles; ++c)
        for (int32_t a = 0; a < grid.numAngles; ++a)
            for (int32_t d = 0; d < grid.numDistances; ++d)
                for (int32_t r = 0; r < grid.numRotations; ++r)
                    if (const float* samples = grid.getResponse(c, a, d, r); samples == nullptr || samples[0] == value)
                        return true;
    return false;
}

TEST(ZelvikCabinetTest, EntriesOutsideTheResponsePatternAreIgnored)
{
    const PackageSettings& s = GeneratedPackages::settings;
    std::vector<ZipMember> members = Vantor::cabinets::generatePackage(s).members;
    const size_t valid = members.size() - 1;
    // Each name misses the pattern in one way: lower-case "p", upper-case extension, a folder in
    // front, a further extension, or no "P_" at the start. The first four otherwise spell a cell
    // inside the grid, so accepting one would put 0.125 into it.
    for (const char* name : {"p_D00_AR01_W00.wav", "P_D00_AR01_W00.WAV", "folder/P_D00_AR01_W00.wav",
                             "P_D00_AR01_W00.wav.txt", "Config.json.wav"})
        members.push_back({name, constantWave(0.125f, s)});
    const auto cabinet = cabinetFrom(archiveWith(members));
    ASSERT_TRUE(cabinet->status.wasOk()) << cabinet->status.getMessage().toStdString();
    // The count shows that the ignored entries were not even decoded and kept, while the grid
    // check below shows that none of them replaced a cell.
    EXPECT_EQ(cabinet->irFiles.count(), static_cast<int>(valid));
    EXPECT_FALSE(gridHoldsConstant(*cabinet->irHandler, 0.125f));
}

TEST(ZelvikCabinetTest, AngleLettersPlaceResponsesAndTheCentreFillsEveryAngle)
{
    const PackageSettings& s = GeneratedPackages::settings;
    std::vector<ZipMember> members = Vantor::cabinets::generatePackage(s).members;
    // An unknown letter means angle 1; a centre entry with the letter "L" still fills both angles.
    members.push_back({"P_D01_AX02_W01.wav", constantWave(0.25f, s)});
    members.push_back({"P_D02_AL00_W00.wav", constantWave(0.375f, s)});
    const auto cabinet = cabinetFrom(archiveWith(members));
    ASSERT_TRUE(cabinet->status.wasOk());
    const Vantor::RadialIR4DCabinetProcessor::IRHandler& grid = *cabinet->irHandler;
    // "AX02" with D01 and W01 is circle 2, angle 1, distance 1, rotation 1. The appended entry
    // replaces the generated response of that cell because it comes later in the archive; angle 0
    // beside it must keep its own.
    EXPECT_EQ(grid.getResponse(2, 1, 1, 1)[0], 0.25f);
    EXPECT_NE(grid.getResponse(2, 0, 1, 1)[0], 0.25f);
    EXPECT_EQ(grid.getResponse(0, 0, 2, 0)[0], 0.375f);
    EXPECT_EQ(grid.getResponse(0, 1, 2, 0)[0], 0.375f);
    // The same address, not merely equal samples: the centre's angles share one buffer.
    EXPECT_EQ(grid.getResponse(0, 0, 2, 0), grid.getResponse(0, 1, 2, 0));
}

TEST(ZelvikCabinetTest, ACentreEntryWithAnAngleLetterFitsAGridOfOneAngle)
{
    PackageSettings s = GeneratedPackages::settings;
    // With one angle the only valid index is 0, yet the letter "L" below reads as angle 1. The
    // entry is accepted all the same because the angle of circle 0 is disregarded; on an outer
    // circle it would lie outside the grid.
    s.numAngles = 1;
    std::vector<ZipMember> members = Vantor::cabinets::generatePackage(s).members;
    members.push_back({"P_D00_AL00_W01.wav", constantWave(0.625f, s)});
    const auto cabinet = cabinetFrom(archiveWith(members));
    ASSERT_TRUE(cabinet->status.wasOk()) << cabinet->status.getMessage().toStdString();
    EXPECT_EQ(cabinet->irHandler->getResponse(0, 0, 0, 1)[0], 0.625f);
}

TEST(ZelvikCabinetTest, TheLaterOfTwoDuplicateEntriesWinsAndBothStayOwned)
{
    const PackageSettings& s = GeneratedPackages::settings;
    std::vector<ZipMember> members = Vantor::cabinets::generatePackage(s).members;
    // Number of responses without the configuration, and so also the index in irFiles of the first
    // entry appended below, since files are kept in archive order.
    const int entries = static_cast<int>(members.size()) - 1;
    members.push_back({"P_D01_AR02_W01.wav", constantWave(0.5f, s)});
    members.push_back({"P_D01_AR02_W01.wav", constantWave(-0.5f, s)});
    const auto cabinet = cabinetFrom(archiveWith(members));
    ASSERT_TRUE(cabinet->status.wasOk());
    EXPECT_EQ(cabinet->irHandler->getResponse(2, 0, 1, 1)[0], -0.5f);
    // Fatal, because the next line indexes the list. That line reads the losing duplicate to show
    // that its samples remain available although no cell uses them.
    ASSERT_EQ(cabinet->irFiles.count(), entries + 2);
    EXPECT_EQ(cabinet->irFiles[entries]->getChannel(0, false)[0], 0.5f);
}

// ---------------------------------------------------------------------------------------------------------------
// The transparent cabinet and the grid itself.

TEST(ZelvikCabinetTest, TheTransparentCabinetIsOneSharedUnitImpulseOverSixteenCells)
{
    const ZelvikCabinet* transparent = ZelvikCabinet::getTransparentCabinet();
    // Two calls must give the same object, so callers share it and none of them owns it.
    ASSERT_EQ(transparent, ZelvikCabinet::getTransparentCabinet());
    EXPECT_TRUE(transparent->status.wasOk());
    EXPECT_EQ(transparent->status.getMessage().toStdString(), "Transparent Cabinet");
    EXPECT_EQ(transparent->irFiles.count(), 0);
    const ZelvikCabinet::SpeakerLoad neutral = {0.0,    4.0,   0.001, 0.001, 0.001, 14382.0,
                                                0.0105, 1e-12, 1e-12, 1e-12, 1e-12};
    EXPECT_EQ(transparent->speakerLoad, neutral);

    const Vantor::RadialIR4DCabinetProcessor::IRHandler& grid = *transparent->irHandler;
    // Two positions on each of the four axes, 2 * 2 * 2 * 2 = 16.
    EXPECT_EQ(grid.getNumCells(), 16);
    EXPECT_EQ(grid.length, 64);
    EXPECT_EQ(grid.sampleRate, 44100.0f);
    EXPECT_FALSE(grid.distanceDelay);
    EXPECT_EQ(grid.zMin + grid.zMax + grid.rGainLaw + grid.zGainLaw + grid.wGainLaw + grid.baseLevel, 0.0f);
    const float* shared = grid.getResponse(0, 0, 0, 0);
    ASSERT_NE(shared, nullptr);
    // One followed by zeros is the unit impulse, and convolution with it returns the input
    // unchanged.
    EXPECT_EQ(shared[0], 1.0f);
    for (int i = 1; i < 64; ++i)
        EXPECT_EQ(shared[i], 0.0f) << i;
    // Comparing addresses shows that one buffer serves the whole grid. It does not come from a
    // decoded file, which is why irFiles is empty above.
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t a = 0; a < 2; ++a)
            for (int32_t d = 0; d < 2; ++d)
                for (int32_t r = 0; r < 2; ++r)
                    EXPECT_EQ(grid.getResponse(c, a, d, r), shared);
}

TEST(IRHandlerTest, StoresOnlyInsideTheGridAndTheCentreForEveryAngle)
{
    // The arguments are circles, angles, distances, rotations, length and sample rate; 3 * 2 * 2 *
    // 2 gives the 24 cells.
    Vantor::RadialIR4DCabinetProcessor::IRHandler grid(3, 2, 2, 2, 64, 48000.0f);
    EXPECT_EQ(grid.getNumCells(), 24);
    const float samples[64] = {};
    // Each of these four calls has a single coordinate out of range, circle, angle, distance and
    // rotation in turn, so every axis needs its own check. Index 3 of 3 circles is the first one
    // past the end.
    EXPECT_FALSE(grid.setResponse(samples, 3, 0, 0, 0));
    EXPECT_FALSE(grid.setResponse(samples, 1, 2, 0, 0));
    EXPECT_FALSE(grid.setResponse(samples, 1, 0, -1, 0));
    EXPECT_FALSE(grid.setResponse(samples, 1, 0, 0, 2));
    EXPECT_EQ(grid.getResponse(3, 0, 0, 0), nullptr);
    // Stored under angle 1 but readable under both, since circle 0 has no direction. The returned
    // address is the caller's own, so the grid keeps pointers and the samples must outlive it.
    EXPECT_TRUE(grid.setResponse(samples, 0, 1, 1, 0));
    EXPECT_EQ(grid.getResponse(0, 0, 1, 0), samples);
    EXPECT_EQ(grid.getResponse(0, 1, 1, 0), samples);
    // An address one further on tells this store apart from the centre's. Off the centre only the
    // named angle is filled, so angle 0 still answers null.
    EXPECT_TRUE(grid.setResponse(samples + 1, 2, 1, 1, 1));
    EXPECT_EQ(grid.getResponse(2, 1, 1, 1), samples + 1);
    EXPECT_EQ(grid.getResponse(2, 0, 1, 1), nullptr);

    // Two negative counts multiply to a positive 16, so a check of the product alone would accept
    // this grid. Each count has to be judged by itself.
    Vantor::RadialIR4DCabinetProcessor::IRHandler negative(-2, -2, 2, 2, 64, 48000.0f);
    EXPECT_EQ(negative.getNumCells(), 0);
    EXPECT_FALSE(negative.setResponse(samples, 0, 0, 0, 0));
}

// ---------------------------------------------------------------------------------------------------------------
// The generator.

TEST(CabinetPackageGeneratorTest, TwoRunsWriteByteIdenticalFiles)
{
    PackageSettings settings;
    settings.name = "Twice";
    const fs::path first = freshFolder("first"), second = freshFolder("second");
    // The malformed variants are written too, so the comparison covers them as well. A time stamp
    // or an unseeded random value anywhere in the output would make the two folders differ.
    ASSERT_EQ(Vantor::cabinets::writePackage(first.string(), settings, true), "");
    ASSERT_EQ(Vantor::cabinets::writePackage(second.string(), settings, true), "");
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(first)) {
        if (!entry.is_regular_file())
            continue;
        ++files;
        // The path relative to the first folder finds the counterpart in the second, including
        // files inside subfolders.
        const fs::path other = second / fs::relative(entry.path(), first);
        EXPECT_EQ(readBytes(entry.path()), readBytes(other)) << other;
    }
    // Keeps the test from passing when the loop found little or nothing to compare.
    EXPECT_GT(files, 2);
    fs::remove_all(first);
    fs::remove_all(second);
}

// Responses are level-matched in the mid band (the gain laws, not the cells, set the level; the floor reflection
// adds up to about 1 dB at this package's farthest 2 m) and stay inside the stored sample range.
TEST(CabinetPackageGeneratorTest, EveryCellDiffersAndHasTheMidBandLevel)
{
    const auto package = Vantor::cabinets::generatePackage(GeneratedPackages::settings);
    std::map<std::string, std::string> byDigest;
    for (const auto& cell : package.cells) {
        float peak = 0.0f;
        for (float v : cell.samples)
            peak = std::max(peak, std::fabs(v));
        EXPECT_LT(peak, 1.0f) << cell.entryName;
        // The response fills the front and the rest stays zero, which gives finely spaced bins. A
        // cell may have at most 65536 samples, or the copy would run past the end.
        std::vector<std::complex<double>> spectrum(65536);
        std::copy(cell.samples.begin(), cell.samples.end(), spectrum.begin());
        Vantor::cabinets::transform(spectrum, false);
        const double binHz = GeneratedPackages::settings.sampleRate / static_cast<double>(spectrum.size());
        double power = 0.0;
        int bins = 0;
        // Sums the power from 500 to 3000 Hz. At 48000 Hz, for example, a bin is about 0.732 Hz
        // wide, so k runs from 683 to 4096 and covers 3414 bins.
        for (size_t k = static_cast<size_t>(std::ceil(500.0 / binHz)); k * binHz <= 3000.0; ++k, ++bins)
            power += std::norm(spectrum[k]);
        // Dividing by the number of bins makes the level independent of the sample rate. A mean
        // power of 9 gives 9.54 dB, and the tolerance accepts 8.04 to 11.04 dB.
        EXPECT_NEAR(10.0 * std::log10(power / bins), 9.54, 1.5) << cell.entryName;
        const std::string d = Vantor::cabinets::digest(cell.samples.data(), cell.samples.size());
        // emplace leaves an existing element alone and returns it, so on a repeated digest the
        // iterator names the cell that had it first.
        auto [it, inserted] = byDigest.emplace(d, cell.entryName);
        // Only the centre's angles share one entry.
        if (!inserted) {
            EXPECT_EQ(it->second, cell.entryName);
        }
    }
    // Three distances times two rotations times five places, one centre and two outer circles with
    // two angles each, make 30 different responses for the 36 cells.
    EXPECT_EQ(byDigest.size(), 30u);
}

} // namespace
