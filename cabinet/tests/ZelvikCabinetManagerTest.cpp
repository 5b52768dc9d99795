/*
 * Exercises the cabinet library from folder scan to loaded cabinet, using small generated packages
 * written to temporary folders. A manager scans two folders when it is constructed, lists what it
 * finds in a fixed order, and reads a package only when an entry is loaded or fetched. The outcome
 * then stays with the entry as its load state, which stepping to the next or previous cabinet uses
 * to pass over failures. The tests therefore write their files first, construct the manager next,
 * and look at states after each action. The last groups check the cabinets shipped with the build
 * and the rules that find the resource folders.
 */
#include "cabinet/ZelvikCabinetManager.h"
#include "cabinet/ZelvikResourceFolders.h"
#include "core/AudioThread.h"
#include "testing/TempFolder.h"
#include "tools/cabinets/CabinetPackageGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <latch>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Manager = ZelvikCabinetManager;
using Vantor::cabinets::Bytes;
using Vantor::cabinets::PackageSettings;

// Two steps in each dimension and 64 samples keep a package small, as many tests write one or more
// of them.
PackageSettings smallSettings(const std::string& name)
{
    PackageSettings settings;
    settings.name = name;
    settings.numCircles = 2;
    settings.numAngles = 2;
    settings.numDistances = 2;
    settings.numRotations = 2;
    settings.length = 64;
    return settings;
}

// The load value is a marker: it comes back as speakerLoad[0] of the loaded cabinet, so a test can
// tell which of two files was read.
Bytes goodPackage(const std::string& name = "Good", double firstLoadValue = 32.0)
{
    PackageSettings settings = smallSettings(name);
    settings.load[0] = firstLoadValue;
    return Vantor::cabinets::generatePackage(settings).archive;
}

// Gives an archive that opens normally but whose configuration lacks one mandatory entry, so
// loading fails after the file was opened and not before.
Bytes packageWithoutRender()
{
    const PackageSettings settings = smallSettings("No Render");
    std::vector<Vantor::cabinets::ZipMember> members = Vantor::cabinets::generatePackage(settings).members;
    const std::string config = Vantor::cabinets::configText(settings, {{"Render", "", std::nullopt}});
    // The configuration is the first member of the archive. Only its bytes are replaced, and the
    // archive is written anew so that its sizes and checksums fit the changed text.
    members.front().data.assign(config.begin(), config.end());
    return Vantor::cabinets::writeZip(members);
}

void writeFile(const fs::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void writeFile(const fs::path& path, const std::string& text)
{
    writeFile(path, Bytes(text.begin(), text.end()));
}

Vantor::File fileOf(const fs::path& path)
{
    return Vantor::File(Vantor::String(path.string()));
}

// Keeps the manager's own order, which the order tests compare directly.
std::vector<std::string> namesOf(const Manager& manager)
{
    std::vector<std::string> names;
    for (const auto& reference : manager.getCabinetReferences())
        names.push_back(reference.name.toStdString());
    return names;
}

// Asks the manager afresh on each call, so a state changed by a load in between is seen. The index
// must be within the list.
int32_t stateOf(const Manager& manager, int index)
{
    return manager.getCabinetReferences()[index].loadState;
}

// ---------------------------------------------------------------------------------------------------------------
// Scan

struct ScanCase
{
    const char* name;
    /** File names in the user's folder; a trailing "/" makes a folder. Empty with userExists false: no folder. */
    std::vector<std::string> userEntries;
    // When false, the folder is not created and its entries are ignored, which is how a missing
    // folder differs from an empty one.
    bool userExists;
    std::vector<std::string> builtInEntries;
    bool builtInExists;
    // Compared after sorting, so the order in a row has no meaning.
    std::vector<std::string> expectedNames;
    // The text "OK" also stands for a successful scan; any other text expects a failed one.
    const char* expectedScanMessage;
};

// One existing folder is enough for a successful scan, even when it is empty. Names differ by
// case, so "test - b" is listed beside "Test - b", while the second "Test - b" is dropped.
const ScanCase scanCases[] = {
    {"NeitherFolder", {}, false, {}, false, {}, "Cabinet folder does not exist"},
    {"BothEmpty", {}, true, {}, true, {}, "OK"},
    {"OnlyTheExactExtensionAndRegularFiles",
     {"Test - a.zvc", "Test - b.ZVC", "Test - c.zvl", "Test - d.txt", "Test - e.zvc/", "Test - f"},
     true,
     {},
     false,
     {"Test - a"},
     "OK"},
    {"OnlyTheBuiltInFolder", {}, false, {"Test - a.zvc", "Test - b.zvc"}, true, {"Test - a", "Test - b"}, "OK"},
    {"BothFoldersOneNameOnce",
     {"Test - b.zvc", "Test - c.zvc"},
     true,
     {"Test - a.zvc", "Test - b.zvc", "test - b.zvc"},
     true,
     {"Test - a", "Test - b", "Test - c", "test - b"},
     "OK"},
};

class CabinetManagerScanTest : public ::testing::TestWithParam<ScanCase>
{};

TEST_P(CabinetManagerScanTest, ListsTheCabinetFilesOfBothFolders)
{
    const ScanCase& row = GetParam();
    Vantor::testing::TempFolder root;
    const fs::path user = root.path() / "user";
    const fs::path builtIn = root.path() / "builtIn";
    const auto fill = [](const fs::path& folder, bool exists, const std::vector<std::string>& entries) {
        if (!exists)
            return;
        fs::create_directories(folder);
        for (const std::string& entry : entries) {
            // The trailing slash is cut off before the folder is made. Such a folder carries the
            // right extension and must still not be listed.
            if (entry.back() == '/')
                fs::create_directories(folder / entry.substr(0, entry.size() - 1));
            else
                writeFile(folder / entry, goodPackage());
        }
    };
    fill(user, row.userExists, row.userEntries);
    fill(builtIn, row.builtInExists, row.builtInEntries);

    Manager manager(fileOf(user), fileOf(builtIn));
    EXPECT_EQ(manager.getScanResult().getMessage().toStdString(), row.expectedScanMessage);
    EXPECT_EQ(manager.getScanResult().wasOk(), std::string(row.expectedScanMessage) == "OK");
    // Two unlisted cabinet parts with unequal microphones are ordered by the microphones; equal ones by any order.
    std::vector<std::string> names = namesOf(manager);
    std::vector<std::string> expected = row.expectedNames;
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    // Scanning reads no package into a cabinet: every entry starts as not loaded.
    for (const auto& reference : manager.getCabinetReferences())
        EXPECT_EQ(reference.loadState, Manager::NotLoaded);
    for (const std::string& name : row.expectedNames) {
        EXPECT_TRUE(manager.hasCabinet(Vantor::String(name))) << name;
        EXPECT_GE(manager.indexOfCabinet(Vantor::String(name)), 0) << name;
    }
    // The names carry no extension, and the lookup below is exact in case.
    EXPECT_FALSE(manager.hasCabinet(Vantor::String("Test - a.zvc")));
    EXPECT_EQ(manager.indexOfCabinet(Vantor::String("test - a")), -1);
    // With nothing to step to, both directions answer -1 instead of an index.
    if (row.expectedNames.empty()) {
        EXPECT_EQ(manager.getNextCabinetIndex(-1, true), -1);
        EXPECT_EQ(manager.getPreviousCabinetIndex(-1, true), -1);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CabinetManagerScanTest, ::testing::ValuesIn(scanCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CabinetManagerFoldersTest, TheUsersFileWinsOnAnEqualName)
{
    Vantor::testing::TempFolder root;
    const fs::path user = root.path() / "user";
    const fs::path builtIn = root.path() / "builtIn";
    fs::create_directories(user);
    fs::create_directories(builtIn);
    // The three load values tell the files apart: 7 for the user's file, 9 for the built-in file
    // it hides, 11 for the built-in file without a rival. The name inside the package plays no
    // part, as the list shows file names.
    writeFile(user / "Test - a.zvc", goodPackage("User", 7.0));
    writeFile(builtIn / "Test - a.zvc", goodPackage("Built-in", 9.0));
    writeFile(builtIn / "Test - b.zvc", goodPackage("Built-in b", 11.0));

    Manager manager(fileOf(user), fileOf(builtIn));
    ASSERT_EQ(namesOf(manager), (std::vector<std::string>{"Test - a", "Test - b"}));
    EXPECT_EQ(manager.getCabinet(0)->speakerLoad[0], 7.0);
    EXPECT_EQ(manager.getCabinet(1)->speakerLoad[0], 11.0);
}

// ---------------------------------------------------------------------------------------------------------------
// Order

struct CompareCase
{
    const char* name;
    const char* a;
    const char* b;
    // The exact value, not just its sign: -1 when a comes first, 1 when b does, 0 when neither.
    int expected;
};

// The cabinet decides first, and a cabinet missing from the list goes before the listed ones. Two
// unlisted cabinets are not compared with each other, so "Alpha - Dyn 57" and "Beta - Dyn 57" give
// 0. Microphones missing from their list come before listed ones and are compared by bytes among
// themselves. Bytes count as unsigned: 0xc3 is 195 and sorts after 'z', which is 122, while as a
// signed char it would be negative and sort first.
const CompareCase compareCases[] = {
    {"ListedCabinetsInListOrder", "4x12 Cali OS 2000 V30 TR - Dyn 57", "4x12 Cali OS 2001 V30 TL - Dyn 57", -1},
    {"CabinetBeforeMicrophone", "4x12 Brit 60 G12VH TL - Dyn 57", "4x12 Cali OS 2001 V30 TR - Rib VR1", 1},
    {"MicrophonesInListOrder", "4x12 Brit 60 V30 TR - Con 414", "4x12 Brit 60 V30 TR - Dyn 421 II", 1},
    {"UnlistedCabinetFirst", "Zeta Cab - Dyn 57", "4x12 Cali OS 2000 V30 TL - Dyn 57", -1},
    {"UnlistedCabinetFirstReversed", "4x12 Cali OS 2000 V30 TL - Dyn 57", "Zeta Cab - Dyn 57", 1},
    {"UnlistedMicrophoneFirstWithinItsCabinet", "4x12 Brit 60 V30 TR - Zed 9", "4x12 Brit 60 V30 TR - Dyn 57", -1},
    {"NameWithoutSeparatorIsAWholeCabinet", "4x12 Brit 60 V30 TR", "4x12 Brit 60 V30 TR - Dyn 57", -1},
    {"NameWithoutSeparatorUnlisted", "4x12 Brit 60 V30 TR-Dyn 57", "4x12 Cali OS 2000 V30 TL - Dyn 57", -1},
    {"UnlistedCabinetsEqualByMicrophone", "Alpha - Dyn 57", "Beta - Dyn 57", 0},
    {"UnlistedCabinetsEqualByMicrophoneReversed", "Beta - Dyn 57", "Alpha - Dyn 57", 0},
    {"UnlistedCabinetsByMicrophone", "Beta - Dyn 421 II", "Alpha - Rib VR1", -1},
    {"UnlistedMicrophonesByBytes", "Alpha - b", "Beta - a", 1},
    {"PrefixFirst", "Alpha - Mic", "Alpha - Mic 2", -1},
    {"BytesCompareUnsigned", "Alpha - \xc3\xa9", "Alpha - z", 1},
    {"SplitAtTheFirstSeparator", "4x12 Brit 60 V30 TR - Dyn 57 - x", "4x12 Brit 60 V30 TR - Dyn 57", -1},
    {"ExactCabinetMatchOnly", "4x12 brit 60 v30 tr - Dyn 57", "4x12 Brit 60 V30 TR - Dyn 57", -1},
    {"Identical", "4x12 Brit 60 V30 TR - Dyn 57", "4x12 Brit 60 V30 TR - Dyn 57", 0},
};

class CabinetNameComparatorTest : public ::testing::TestWithParam<CompareCase>
{};

TEST_P(CabinetNameComparatorTest, OrdersByTheListsThenByMicrophoneBytes)
{
    const CompareCase& row = GetParam();
    const auto& comparator = Manager::CabinetReference::NameComparator::getInstance();
    const Manager::CabinetReference a{Vantor::String(row.a), Manager::NotLoaded};
    const Manager::CabinetReference b{Vantor::String(row.b), Manager::NotLoaded};
    EXPECT_EQ(comparator.compare(a, b), row.expected);
    // Swapping the arguments must flip the result, as sorting relies on both directions agreeing.
    EXPECT_EQ(comparator.compare(b, a), -row.expected);
    // Equal here means equal in rank: two different names can be equal, so this can't be used to
    // identify a cabinet.
    EXPECT_EQ(comparator.equals(a, b), row.expected == 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, CabinetNameComparatorTest, ::testing::ValuesIn(compareCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The cabinet loop is the outer one, so all microphones of a cabinet stay together. That is the
// order a scan of exactly these files must give.
std::vector<std::string> listedNames()
{
    std::vector<std::string> names;
    for (const auto& cabinet : Manager::CabinetReference::NameComparator::cabinetOrder())
        for (const auto& microphone : Manager::CabinetReference::NameComparator::microphoneOrder())
            names.push_back(cabinet.toStdString() + " - " + microphone.toStdString());
    return names;
}

TEST(CabinetManagerOrderTest, ScanSortsEveryCabinetWithItsMicrophonesInListOrder)
{
    const std::vector<std::string> listed = listedNames();
    // Pins the lists themselves: the fixed positions used further down depend on this count.
    ASSERT_EQ(listed.size(), 24u);
    EXPECT_EQ(listed.front(), "4x12 Cali OS 2000 V30 TL - Dyn 57");
    EXPECT_EQ(listed.back(), "4x12 Brit 60 V30 TR - Rib VR1");

    Vantor::testing::TempFolder root;
    std::vector<std::string> onDisk = listed;
    onDisk.push_back("4x12 Brit 60 V30 TR - Zed 9");
    onDisk.push_back("Other Cab - Dyn 57");
    // Reversing and rotating mixes the order in which the files are created, in the same way on
    // every run, so a manager that kept creation order would fail.
    std::reverse(onDisk.begin(), onDisk.end());
    std::rotate(onDisk.begin(), onDisk.begin() + 11, onDisk.end());
    // The same bytes serve for all files, because the order depends on the file names alone.
    const Bytes package = goodPackage();
    for (const std::string& name : onDisk)
        writeFile(root.path() / (name + ".zvc"), package);

    // The empty File stands for no built-in folder, so only the temporary folder supplies entries.
    Manager manager(fileOf(root.path()), Vantor::File());
    std::vector<std::string> expected = listed;
    // Index 20 is where the last listed cabinet begins, and its unlisted microphone goes before
    // the listed ones. This insertion has to come before the one at the front, which moves
    // everything up by one.
    expected.insert(expected.begin() + 20, "4x12 Brit 60 V30 TR - Zed 9");
    expected.insert(expected.begin(), "Other Cab - Dyn 57");
    EXPECT_EQ(namesOf(manager), expected);
}

// ---------------------------------------------------------------------------------------------------------------
// Loading

enum class FileKind
{
    good,
    withoutRender,
    // The file is good during the scan and deleted before the load, so the entry exists but can't
    // be opened.
    removedAfterScan,
    notAZip,
    emptyFile,
};

struct LoadCase
{
    const char* name;
    FileKind kind;
    bool firstOk;
    // Expected from the first load only; later loads answer with a plain "OK" or "KO".
    const char* firstMessage;
    int32_t stateAfter;
};

// A successful first load passes on the cabinet's own status, which is ok and carries the text
// "Not initialized". The two failure states separate a file that never opened as an archive from
// an archive whose contents were refused.
const LoadCase loadCases[] = {
    {"Success", FileKind::good, true, "Not initialized", Manager::Loaded},
    {"MissingRender", FileKind::withoutRender, false, "Cabinet config file is missing mandatory data",
     Manager::PackageFailed},
    {"FileGoneAfterTheScan", FileKind::removedAfterScan, false, "KO", Manager::OpenFailed},
    {"NotAZipArchive", FileKind::notAZip, false, "KO", Manager::OpenFailed},
    {"EmptyFile", FileKind::emptyFile, false, "KO", Manager::OpenFailed},
};

class CabinetManagerLoadTest : public ::testing::TestWithParam<LoadCase>
{};

TEST_P(CabinetManagerLoadTest, LoadsOnceAndKeepsTheOutcome)
{
    const LoadCase& row = GetParam();
    Vantor::testing::TempFolder root;
    const fs::path file = root.path() / "Test - a.zvc";
    switch (row.kind) {
    case FileKind::good:
    case FileKind::removedAfterScan:
        writeFile(file, goodPackage());
        break;
    case FileKind::withoutRender:
        writeFile(file, packageWithoutRender());
        break;
    case FileKind::notAZip:
        writeFile(file, std::string("this is not a zip archive"));
        break;
    case FileKind::emptyFile:
        writeFile(file, std::string());
        break;
    }
    Manager manager(fileOf(root.path()), Vantor::File());
    // The list is made from file names, so even a file with unusable contents gets its entry. Its
    // faults show only on loading.
    ASSERT_EQ(manager.getNumCabinets(), 1);
    // Done after the constructor, so the scan has already listed the file.
    if (row.kind == FileKind::removedAfterScan)
        fs::remove(file);

    const Vantor::Result first = manager.loadCabinet(0);
    EXPECT_EQ(first.wasOk(), row.firstOk);
    EXPECT_EQ(first.getMessage().toStdString(), row.firstMessage);
    EXPECT_EQ(stateOf(manager, 0), row.stateAfter);

    // A good package in place now must not be read: the outcome of the first load stands.
    if (!row.firstOk)
        writeFile(file, goodPackage());
    // The file is good at this point in all cases, so a failure here can only be the remembered
    // one.
    const Vantor::Result second = manager.loadCabinet(0);
    EXPECT_EQ(second.wasOk(), row.firstOk);
    EXPECT_EQ(second.getMessage().toStdString(), row.firstOk ? "OK" : "KO");
    EXPECT_EQ(stateOf(manager, 0), row.stateAfter);

    // Fetching doesn't retry a failed load either. It answers with the shared transparent cabinet,
    // so the pointer is not null after a failure.
    ZelvikCabinet* cabinet = manager.getCabinet(0);
    ASSERT_NE(cabinet, nullptr);
    // A second fetch gives the same object, so callers can compare cabinets by pointer.
    EXPECT_EQ(manager.getCabinet(0), cabinet);
    if (row.firstOk) {
        EXPECT_NE(cabinet, Manager::getTransparentCabinet());
        EXPECT_TRUE(cabinet->status.wasOk());
        EXPECT_NE(cabinet->irHandler, nullptr);
        EXPECT_GT(cabinet->irFiles.count(), 0);
    } else {
        EXPECT_EQ(cabinet, Manager::getTransparentCabinet());
    }
    EXPECT_EQ(stateOf(manager, 0), row.stateAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, CabinetManagerLoadTest, ::testing::ValuesIn(loadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CabinetManagerLoadTest, IndicesOutOfRangeFailAndGiveTheTransparentCabinet)
{
    Vantor::testing::TempFolder root;
    writeFile(root.path() / "Test - a.zvc", goodPackage());
    Manager manager(fileOf(root.path()), Vantor::File());
    // Covers the positions just outside a list of one entry, -1 and 1, and values far away on both
    // sides.
    for (const int index : {-1, 1, 1000, -1000}) {
        const Vantor::Result result = manager.loadCabinet(index);
        EXPECT_FALSE(result.wasOk()) << index;
        EXPECT_EQ(result.getMessage().toStdString(), "KO") << index;
        EXPECT_EQ(manager.getCabinet(index), Manager::getTransparentCabinet()) << index;
    }
    // The refused indices must not have touched the one real entry, for example by being clamped
    // to it.
    EXPECT_EQ(stateOf(manager, 0), Manager::NotLoaded);
}

TEST(CabinetManagerLoadTest, ARefusedCabinetFileIsNotRead)
{
    Vantor::testing::TempFolder root;
    const fs::path fifo = root.path() / "pipe.zvc";
    // Opening a FIFO for reading normally waits until a writer appears. None does here, so a
    // reader that opened it in the ordinary way would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Vantor::HeapBlock<unsigned char> bytes;
    EXPECT_FALSE(Manager::readPackageFile(fileOf(fifo), bytes));
    // A folder and an empty path must be refused as well.
    EXPECT_FALSE(Manager::readPackageFile(fileOf(root.path()), bytes));
    EXPECT_FALSE(Manager::readPackageFile(Vantor::File(), bytes));
    const Bytes package = goodPackage();
    writeFile(root.path() / "Good.zvc", package);
    // Shows that the buffer still takes a file after three refusals. The size is asserted before
    // the bytes are compared, because std::equal reads as many bytes as the package has.
    ASSERT_TRUE(Manager::readPackageFile(fileOf(root.path() / "Good.zvc"), bytes));
    ASSERT_EQ(bytes.size(), static_cast<int64_t>(package.size()));
    EXPECT_TRUE(std::equal(package.begin(), package.end(), bytes.data()));
}

TEST(CabinetManagerLoadTest, TwoThreadsLoadingOneEntryBuildItOnce)
{
    Vantor::testing::TempFolder root;
    writeFile(root.path() / "Test - a.zvc", goodPackage());
    Manager manager(fileOf(root.path()), Vantor::File());

    constexpr int numThreads = 4;
    // Holds the threads until all four have arrived, so that their loads overlap as much as
    // possible.
    std::latch start(numThreads);
    // Both vectors get their full size before the threads start. Each thread writes only its own
    // element, so no lock is needed.
    std::vector<std::string> messages(numThreads);
    std::vector<ZelvikCabinet*> cabinets(numThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            messages[static_cast<size_t>(t)] = manager.loadCabinet(0).getMessage().toStdString();
            cabinets[static_cast<size_t>(t)] = manager.getCabinet(0);
            (void)manager.getCabinetReferences();
        });
    // The results may be read only after joining, which also makes the threads' writes visible
    // here.
    for (auto& thread : threads)
        thread.join();

    // Only the call that built the cabinet answers the cabinet's own status.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Not initialized"), 1);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "OK"), numThreads - 1);
    // One pointer for all threads: those that did not build the cabinet must get the finished one,
    // neither a second copy nor the transparent one.
    for (ZelvikCabinet* cabinet : cabinets)
        EXPECT_EQ(cabinet, cabinets.front());
    EXPECT_NE(cabinets.front(), Manager::getTransparentCabinet());
    EXPECT_EQ(stateOf(manager, 0), Manager::Loaded);
}

TEST(CabinetManagerLoadTest, NoCallOnTheAudioThread)
{
    // This style starts the test binary again for the child instead of only forking, which matters
    // in a process where other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Vantor::testing::TempFolder root;
    writeFile(root.path() / "Test - a.zvc", goodPackage());
    Manager manager(fileOf(root.path()), Vantor::File());
    // With debug assertions on, the call inside the scope must end the process with a message
    // containing this text. With NDEBUG defined, GoogleTest just runs the statement and expects no
    // death.
    EXPECT_DEBUG_DEATH(
        {
            const Vantor::AudioThreadScope audioThread;
            (void)manager.getCabinet(0);
        },
        "audio thread");
}

// ---------------------------------------------------------------------------------------------------------------
// Stepping

struct StepCase
{
    const char* name;
    // Entries are numbered from 0 in list order, and the sets below use the same numbers.
    int numEntries;
    /** Entries whose file does not open. */
    std::set<int> broken;
    /** Whether the broken entries are loaded (and so failed) before the step. */
    bool brokenLoadedBefore;
    bool next;
    // May lie outside the list. The step then starts at the first entry going forward and at the
    // last going back.
    int current;
    // When true, candidates are loaded during the step and those that fail are passed over. When
    // false, only entries already known to have failed are passed over.
    bool load;
    // The current entry itself comes last in the search, so it can be the answer; -1 means that
    // nothing usable is left.
    int expected;
    /** Entries that must have failed after the step. */
    std::set<int> failedAfter;
};

// Stepping forward from 2 in a list of three with loading tries entry 0 first. It is broken and
// becomes failed, so the step goes on to entry 1, which loads and is returned. Without loading, a
// broken entry that was never tried is still returned, as its fault is not known yet. Starting at
// -9 going back begins at entry 2, and with that one broken it ends at 1.
const StepCase stepCases[] = {
    {"EmptyNext", 0, {}, false, true, -1, true, -1, {}},
    {"EmptyPrevious", 0, {}, false, false, -1, false, -1, {}},
    {"NextFromTheLastTriesEntryZeroFirst", 3, {0}, false, true, 2, true, 1, {0}},
    {"NextFromMinusOneStartsAtZero", 3, {}, false, true, -1, false, 0, {}},
    {"NextWithoutLoadTakesUntriedEntries", 3, {1}, false, true, 0, false, 1, {}},
    {"NextWithoutLoadSkipsFailedEntries", 3, {1}, true, true, 0, false, 2, {1}},
    {"PreviousFromZeroWraps", 3, {}, false, false, 0, false, 2, {}},
    {"PreviousWithLoadSkipsAFailingEntry", 3, {1}, false, false, 2, true, 0, {1}},
    {"NextWithEveryOtherFailedGivesTheCurrent", 3, {0, 2}, false, true, 1, true, 1, {0, 2}},
    {"PreviousWithEveryOtherFailedGivesTheCurrent", 3, {0, 2}, true, false, 1, false, 1, {0, 2}},
    {"EveryEntryFailed", 3, {0, 1, 2}, false, true, 0, true, -1, {0, 1, 2}},
    {"NextFromBeyondTheEndStartsAtZero", 3, {}, false, true, 7, false, 0, {}},
    {"NextFromBelowMinusOneStartsAtZero", 3, {}, false, true, -5, false, 0, {}},
    {"PreviousFromBeyondTheEndStartsAtTheLast", 3, {}, false, false, 3, false, 2, {}},
    {"PreviousFromBelowMinusOneStartsAtTheLast", 3, {2}, false, false, -9, true, 1, {2}},
};

class CabinetManagerStepTest : public ::testing::TestWithParam<StepCase>
{};

TEST_P(CabinetManagerStepTest, StepsToTheNeighbourThatHasNotFailed)
{
    const StepCase& row = GetParam();
    Vantor::testing::TempFolder root;
    const Bytes package = goodPackage();
    // Unlisted cabinets ordered by their microphone text: "Test - a", "Test - b", ...
    for (int i = 0; i < row.numEntries; ++i) {
        // The letters make list order equal to creation order, so index i in the manager is entry
        // i of the row.
        const fs::path file = root.path() / ("Test - " + std::string(1, char('a' + i)) + ".zvc");
        if (row.broken.count(i) != 0)
            writeFile(file, std::string("broken"));
        else
            writeFile(file, package);
    }
    Manager manager(fileOf(root.path()), Vantor::File());
    // Checked before stepping, since the indices of the row mean nothing with a different count.
    ASSERT_EQ(manager.getNumCabinets(), row.numEntries);
    // Loading them here records the failures in advance, so the step can pass over these entries
    // without opening anything.
    if (row.brokenLoadedBefore) {
        for (const int i : row.broken)
            EXPECT_FALSE(manager.loadCabinet(i).wasOk());
    }

    const int result = row.next ? manager.getNextCabinetIndex(row.current, row.load)
                                : manager.getPreviousCabinetIndex(row.current, row.load);
    EXPECT_EQ(result, row.expected);
    // Checks every entry in both directions: those named must have failed, and the others must
    // not. This also shows that a step without loading left untried broken entries alone.
    for (int i = 0; i < row.numEntries; ++i) {
        const int32_t state = stateOf(manager, i);
        const bool failed = state == Manager::OpenFailed || state == Manager::PackageFailed;
        EXPECT_EQ(failed, row.failedAfter.count(i) != 0) << "entry " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CabinetManagerStepTest, ::testing::ValuesIn(stepCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------------------
// The built-in cabinets of the build

TEST(CabinetManagerBuiltInTest, TheBuildShipsEveryListedCabinetAndTheDefaultProgramsLoad)
{
    Vantor::testing::TempFolder root;
    // The user folder is never created, so all entries come from the built-in one and the scan
    // still has to succeed.
    Manager manager(fileOf(root.path() / "no user folder"), Vantor::File(Vantor::String(VANTOR_BUILTIN_CABINETS)));
    EXPECT_TRUE(manager.getScanResult().wasOk());
    // Compares the full list in order, so a missing cabinet, an extra one or a renamed file fails
    // here.
    EXPECT_EQ(namesOf(manager), listedNames());

    // Collects the pointers: two different entries must give two different cabinets, which the
    // size check at the end confirms.
    std::set<ZelvikCabinet*> built;
    for (const char* name : {"4x12 Cali OS 2000 V30 TR - Dyn 57", "4x12 Cali OS 2000 V30 TR - Dyn 421 II"}) {
        ASSERT_TRUE(manager.hasCabinet(Vantor::String(name))) << name;
        const int index = manager.indexOfCabinet(Vantor::String(name));
        const Vantor::Result result = manager.loadCabinet(index);
        EXPECT_TRUE(result.wasOk()) << name << ": " << result.getMessage().toStdString();
        ZelvikCabinet* cabinet = manager.getCabinet(index);
        EXPECT_NE(cabinet, Manager::getTransparentCabinet()) << name;
        EXPECT_NE(cabinet->irHandler, nullptr) << name;
        built.insert(cabinet);
    }
    EXPECT_EQ(built.size(), 2u);
}

// Runs in a child process and returns its exit code: 0 when the process-wide manager found all 24
// cabinets and one of them loads, otherwise 1.
int instanceFindsTheBuiltInCabinets()
{
    ::setenv(ZelvikResourceFolders::builtInOverrideVariable, VANTOR_BUILTIN_RESOURCES_FOLDER, 1);
    // The variable has to be set before this call: a shared instance created earlier would have
    // scanned the folder without the redirection.
    Manager& manager = Manager::getInstance();
    const int index = manager.indexOfCabinet(Vantor::String("4x12 Cali OS 2000 V30 TR - Dyn 57"));
    // The index is tested before the load, so an absent cabinet ends the condition without a load
    // call.
    return manager.getNumCabinets() == 24 && index >= 0 && manager.loadCabinet(index).wasOk() ? 0 : 1;
}

TEST(CabinetManagerBuiltInTest, TheProcessLibraryReadsTheRedirectedBuiltInFolder)
{
    // The child starts from a fresh run of the binary, so it doesn't inherit a shared manager that
    // an earlier test in this process may have created.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The environment change and the shared instance end with the child and do not reach the tests
    // that follow.
    EXPECT_EXIT(std::exit(instanceFindsTheBuiltInCabinets()), ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------------------------------------------------------
// Folders

struct BundleCase
{
    const char* name;
    // A path that the test doesn't create, so the answer has to come from the path itself.
    const char* binary;
    const char* expected;
};

// Inside a plug-in bundle the binary sits one folder below Contents, and Resources lies beside
// that platform folder. A program gets Resources beside itself, even when its own folder happens
// to be called Contents.
const BundleCase bundleCases[] = {
    {"PlugInBundle", "/opt/p/Mirelune.vst3/Contents/x86_64-linux/Mirelune.so",
     "/opt/p/Mirelune.vst3/Contents/Resources"},
    {"Program", "/opt/p/Standalone/Mirelune", "/opt/p/Standalone/Resources"},
    {"ProgramInAFolderNamedLikeABundle", "/opt/Contents/Mirelune", "/opt/Contents/Resources"},
};

class ResourceFoldersBundleTest : public ::testing::TestWithParam<BundleCase>
{};

TEST_P(ResourceFoldersBundleTest, FindsTheBuiltInFolderFromTheBinary)
{
    const BundleCase& row = GetParam();
    EXPECT_EQ(ZelvikResourceFolders::builtInResourcesFolderFor(Vantor::File(Vantor::String(row.binary)))
                  .getPath()
                  .toStdString(),
              row.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ResourceFoldersBundleTest, ::testing::ValuesIn(bundleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ResourceFoldersTest, ArchivesAreFoundInTheUsersFolderFirstThenTheBuiltInOne)
{
    Vantor::testing::TempFolder root;
    const fs::path user = root.path() / "user";
    const fs::path builtIn = root.path() / "builtIn";
    // A folder with the name of an archive: the search must not accept it and has to go on to the
    // built-in file of the same name.
    fs::create_directories(user / "Folder.rsc");
    fs::create_directories(builtIn);
    writeFile(user / "Both.rsc", std::string("u"));
    writeFile(builtIn / "Both.rsc", std::string("b"));
    writeFile(builtIn / "Folder.rsc", std::string("b"));
    writeFile(builtIn / "Only Built-in.rsc", std::string("b"));
    // Lies one level above both folders. It exists, so the empty answer to "../Outside" below
    // shows that the name was refused and not merely absent.
    writeFile(root.path() / "Outside.rsc", std::string("o"));

    // Turns a result into plain text; an archive that isn't found shows up as an empty path.
    const auto find = [&](const char* name) {
        return ZelvikResourceFolders::findResourceArchive(Vantor::String(name), fileOf(user), fileOf(builtIn))
            .getPath()
            .toStdString();
    };
    EXPECT_EQ(find("Both"), (user / "Both.rsc").string());
    EXPECT_EQ(find("Only Built-in"), (builtIn / "Only Built-in.rsc").string());
    EXPECT_EQ(find("Folder"), (builtIn / "Folder.rsc").string());
    EXPECT_EQ(find("Missing"), "");
    EXPECT_EQ(find("../Outside"), "");
    // The case of the name has to match that of the file.
    EXPECT_EQ(find("both"), "");
    // With neither folder given there is nowhere to look, and the answer is empty as for an
    // unknown name.
    EXPECT_EQ(ZelvikResourceFolders::findResourceArchive(Vantor::String("Both"), Vantor::File(), Vantor::File())
                  .getPath()
                  .toStdString(),
              "");
}

TEST(ResourceFoldersTest, TheBuiltInFolderLiesBesideOurBinaryUnlessRedirected)
{
    ::unsetenv(ZelvikResourceFolders::builtInOverrideVariable);
    // On Linux this link leads to the running test program. The canonical path resolves links, so
    // the folder compared is the one the binary really lies in.
    const fs::path executable = fs::canonical("/proc/self/exe");
    EXPECT_EQ(ZelvikResourceFolders::getBuiltInResourcesFolder().getPath().toStdString(),
              (executable.parent_path() / "Resources").string());
    EXPECT_EQ(ZelvikResourceFolders::getBuiltInCabinetFolder().getPath().toStdString(),
              (executable.parent_path() / "Resources" / "Cabinet").string());
    ::setenv(ZelvikResourceFolders::builtInOverrideVariable, "/somewhere/else", 1);
    // An absolute override replaces the whole resources folder, and the cabinet folder is still
    // appended to it. The test does not create the path, so the override is taken without it being
    // there.
    EXPECT_EQ(ZelvikResourceFolders::getBuiltInCabinetFolder().getPath().toStdString(), "/somewhere/else/Cabinet");
    ::setenv(ZelvikResourceFolders::builtInOverrideVariable, "relative", 1);
    // A relative override is ignored, and the folder beside the binary is used as if the variable
    // were unset.
    EXPECT_EQ(ZelvikResourceFolders::getBuiltInResourcesFolder().getPath().toStdString(),
              (executable.parent_path() / "Resources").string());
    ::unsetenv(ZelvikResourceFolders::builtInOverrideVariable);
}

} // namespace
