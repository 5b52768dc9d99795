/*
 * Checks path resolution, queries, creation, deletion, listing, sorting and name checks of File
 * and its iterator against a real disk. Most tests set up a temporary folder with the standard
 * library, act on it through File and compare the resulting path texts. The path variable tests
 * measure from a home folder named by an environment variable, which has to be set before they
 * run. Tests that change the working folder or the user folder table undo that before they compare
 * anything, so a mismatch can't disturb later tests.
 */
#include "core/File.h"
#include "core/Array.h"
#include "core/DirectoryIterator.h"
#include "core/SpecialLocations.h"
#include "core/tests/FileTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>

namespace Vantor {
namespace {

using testing::fileIn;
using testing::fileText;
using testing::TempFolder;
using testing::writeFileBytes;

// Gives a null path a text of its own, so that a comparison can tell it from an empty path.
std::string pathOf(const File& f)
{
    return f.getPath().isNull() ? std::string("<null path>") : f.getPath().toStdString();
}

// The variable must be set before this is called: std::getenv returns null for an unset one, and a
// std::string can't be built from null.
std::string home()
{
    return std::getenv(platform::homeOverrideVariable);
}

TEST(FileTest, EmptyAndNullTextsNameNothing)
{
    for (const File& f : {File(String()), File(String("")), File()}) {
        EXPECT_FALSE(f.exists());
        EXPECT_FALSE(f.isDirectory());
        EXPECT_FALSE(f.existsAsFile());
        EXPECT_EQ(f.getSize(), 0);
    }
    // The queries agree for all three, but the paths differ: null and empty text both give an
    // empty path, and only a default File holds a null one.
    EXPECT_EQ(pathOf(File(String())), "");
    EXPECT_EQ(pathOf(File(String(""))), "");
    EXPECT_EQ(pathOf(File()), "<null path>");
    EXPECT_EQ(File().getFileName(true).toStdString(), "<null>");
    // Null carries over to children and parents, so a File that names nothing can't turn into a
    // real path such as "/x".
    EXPECT_TRUE(File().getChildFile(String("x")).getPath().isNull());
    EXPECT_TRUE(File().getParentDirectory().getPath().isNull());
}

TEST(FileTest, RelativeTextsFollowTheWorkingFolder)
{
    TempFolder folder;
    const auto previous = std::filesystem::current_path();
    ASSERT_EQ(::chdir(folder.path().c_str()), 0);
    // Each path is turned into text while the folder is current. Nothing called banks exists
    // there, so a relative text resolves without the entry being on disk.
    const std::string relative = pathOf(File(String("banks/a.bank")));
    const std::string up = pathOf(File(String("..")));
    const std::string cwd = pathOf(File::getCurrentWorkingDirectory());
    const std::string variable = pathOf(File(String("${current_working_directory}/x")));
    std::filesystem::current_path(previous);

    EXPECT_EQ(relative, folder.child("banks/a.bank"));
    EXPECT_EQ(up, folder.path().parent_path().string());
    EXPECT_EQ(cwd, folder.path().string());
    EXPECT_EQ(variable, folder.child("x"));
}

struct VariableCase
{
    const char* variable;
    int32_t type;
    // Text expected after the home folder; empty for the home folder itself.
    const char* belowHome;
};

class PathVariableTest : public ::testing::TestWithParam<VariableCase>
{};

// Ties three views of a folder together. For "${documents}" the variable gives type 1, type 1
// gives the home folder plus "/Documents", and a text that goes on with "/Sub" gives that path
// plus "/Sub".
TEST_P(PathVariableTest, ResolvesBelowRedirectedHome)
{
    const auto& c = GetParam();
    EXPECT_EQ(File::getPathVariableType(String(c.variable)), c.type);
    EXPECT_EQ(pathOf(File::getSpecialLocation(c.type)), home() + c.belowHome);
    EXPECT_EQ(pathOf(File(String(c.variable) + "/Sub")), home() + c.belowHome + "/Sub");
}

// These rows expect the default folder names, so they hold only while no user-dirs.dirs file in
// the redirected home names other ones.
INSTANTIATE_TEST_SUITE_P(
    UserFolders, PathVariableTest,
    ::testing::Values(VariableCase{"${home}", 0, ""}, VariableCase{"${documents}", 1, "/Documents"},
                      VariableCase{"${desktop}", 2, "/Desktop"}, VariableCase{"${music}", 3, "/Music"},
                      VariableCase{"${videos}", 4, "/Videos"}, VariableCase{"${pictures}", 5, "/Pictures"},
                      VariableCase{"${user_application_data}", 6, "/.config"},
                      VariableCase{"${common_application_data}", 7, "/.local/share"}));

// Shares only its name with the parameterised suite, whose full name carries the prefix
// UserFolders, so it runs once and takes no parameter.
TEST(PathVariableTest, OtherTypesAndTexts)
{
    // The type lookup wants the whole text in its exact case: another capital, a path after the
    // brace or a null text gives -1.
    EXPECT_EQ(File::getPathVariableType(String("${Documents}")), -1);
    EXPECT_EQ(File::getPathVariableType(String("${documents}/x")), -1);
    EXPECT_EQ(File::getPathVariableType(String()), -1);
    EXPECT_EQ(File::getPathVariableType(String("${programs}")), 9);
    EXPECT_EQ(File::getPathVariableType(String("${temp}")), 10);
    EXPECT_EQ(File::getPathVariableType(String("${host_application_path}")), 15);

    EXPECT_EQ(pathOf(File::getSpecialLocation(8)), home() + "/Public");
    // The numbers 16 and -1 stand for no location and give a null path, not some fallback folder.
    EXPECT_TRUE(File::getSpecialLocation(16).getPath().isNull());
    EXPECT_TRUE(File::getSpecialLocation(-1).getPath().isNull());

    const std::string temp = pathOf(File(String("${temp}")));
    EXPECT_TRUE(File(String(temp)).isDirectory()) << temp;
    // With no slash at the end, a child can be joined with one slash and not get two.
    EXPECT_NE(temp.back(), '/');
    for (int32_t type : {11, 12, 14, 15})
        EXPECT_TRUE(File::getSpecialLocation(type).existsAsFile()) << type;

    // A variable counts only at the very start and with its closing brace. Further in, it stays
    // plain text; without the brace it is an ordinary relative name below the working folder;
    // closed but unknown, it makes the whole path null.
    EXPECT_EQ(pathOf(File(String("/x/${temp}"))), "/x/${temp}");
    EXPECT_EQ(pathOf(File(String("${documents"))), std::filesystem::current_path().string() + "/${documents");
    EXPECT_TRUE(File(String("${nowhere}/Banks")).getPath().isNull());
}

TEST(PathVariableTest, DocumentsFollowTheUserFolderTable)
{
    const std::string config = home() + "/.config";
    std::filesystem::create_directories(config);
    // One row for each way a value can be treated: an absolute path is taken as it is, "$HOME" is
    // replaced by the home folder, and a relative path is ignored, so music falls back to its
    // default.
    writeFileBytes(config + "/user-dirs.dirs", "# written by a test\nXDG_DESKTOP_DIR=\"/elsewhere/Desk\"\n"
                                               "XDG_DOCUMENTS_DIR=\"$HOME/My Papers\"\nXDG_MUSIC_DIR=\"relative\"\n");
    // All three paths are taken while the table exists. It is removed before the comparisons,
    // since a table left behind would move the folders that other tests expect at their defaults.
    const std::string documents = pathOf(File(String("${documents}/Orvane")));
    const std::string desktop = pathOf(File::getSpecialLocation(File::SpecialLocationType::userDesktop));
    const std::string music = pathOf(File::getSpecialLocation(File::SpecialLocationType::userMusic));
    std::filesystem::remove(config + "/user-dirs.dirs");

    EXPECT_EQ(documents, home() + "/My Papers/Orvane");
    EXPECT_EQ(desktop, "/elsewhere/Desk");
    EXPECT_EQ(music, home() + "/Music");
}

TEST(FileTest, CreateDirectoryMakesParentsAndReportsExisting)
{
    TempFolder folder;
    const File deep = fileIn(folder, "A/B/C");
    const Result made = deep.createDirectory();
    EXPECT_TRUE(made.wasOk());
    EXPECT_EQ(made.getMessage().toStdString(), "OK");
    EXPECT_TRUE(deep.isExistingDirectory());

    // Creating a folder that exists is a success too; only the message tells the two outcomes
    // apart.
    const Result again = deep.createDirectory();
    EXPECT_TRUE(again.wasOk());
    EXPECT_EQ(again.getMessage().toStdString(), "Directory already exists");

    writeFileBytes(folder.child("plain"), "x");
    // A plain file in the way is an error, EEXIST, unlike a folder of that name.
    const Result onFile = fileIn(folder, "plain").createDirectory();
    EXPECT_TRUE(onFile.failed());
    EXPECT_EQ(onFile.getMessage().toStdString(), std::strerror(EEXIST));
    const Result belowFile = fileIn(folder, "plain/sub").createDirectory();
    EXPECT_TRUE(belowFile.failed());

    // The root has no parent to create and exists already, so it succeeds. An empty path isn't
    // taken for the root or the working folder: it stops at the parent step.
    const Result root = File(String("/")).createDirectory();
    EXPECT_TRUE(root.wasOk());
    EXPECT_EQ(File(String("")).createDirectory().getMessage().toStdString(), "Cannot create parent directory");
}

TEST(FileTest, CreateFileResults)
{
    TempFolder folder;
    // Neither x nor x/y exists yet, so createFile has to make both folders first.
    const File fresh = fileIn(folder, "x/y/new.bank");
    const Result made = fresh.createFile();
    EXPECT_TRUE(made.wasOk());
    EXPECT_EQ(made.getMessage().toStdString(), "OK");
    EXPECT_TRUE(fresh.existsAsFile());
    EXPECT_EQ(fresh.getSize(), 0);

    // The contents are read back afterwards, because opening for creation could truncate an
    // existing file and still report success.
    writeFileBytes(folder.child("old.bank"), "contents");
    const Result existing = fileIn(folder, "old.bank").createFile();
    EXPECT_TRUE(existing.wasOk());
    EXPECT_EQ(existing.getMessage().toStdString(), "File already exists");
    EXPECT_EQ(fileText(folder.child("old.bank")), "contents");

    // The folder x was made above as a parent of the new file.
    const Result onFolder = fileIn(folder, "x").createFile();
    EXPECT_TRUE(onFolder.failed());
    EXPECT_EQ(onFolder.getMessage().toStdString(), std::strerror(EISDIR));

    const Result belowFile = fileIn(folder, "old.bank/inner").createFile();
    EXPECT_TRUE(belowFile.failed());
    EXPECT_FALSE(belowFile.getMessage().isEmpty());
}

TEST(FileTest, DeleteFileResults)
{
    TempFolder folder;
    std::filesystem::create_directories(folder.path() / "full/inner");
    std::filesystem::create_directories(folder.path() / "empty");
    writeFileBytes(folder.child("f.txt"), "x");

    // Deleting an entry that isn't there succeeds with the same "OK" as a real removal, so the
    // result doesn't tell whether anything was removed.
    const Result missing = fileIn(folder, "missing").deleteFile();
    EXPECT_TRUE(missing.wasOk());
    EXPECT_EQ(missing.getMessage().toStdString(), "OK");

    // Deletion isn't recursive: a folder that still holds an entry is refused and stays, while the
    // empty folder below goes the same way as a file.
    const Result full = fileIn(folder, "full").deleteFile();
    EXPECT_TRUE(full.failed());
    EXPECT_EQ(full.getMessage().toStdString(), std::strerror(ENOTEMPTY));
    EXPECT_TRUE(fileIn(folder, "full").isDirectory());

    for (const char* name : {"empty", "f.txt"}) {
        const Result removed = fileIn(folder, name).deleteFile();
        EXPECT_TRUE(removed.wasOk()) << name;
        EXPECT_EQ(removed.getMessage().toStdString(), "OK");
        EXPECT_FALSE(fileIn(folder, name).exists()) << name;
    }
}

TEST(FileTest, QueriesTellFilesFromFolders)
{
    TempFolder folder;
    writeFileBytes(folder.child("f.bin"), std::string(1234, 'x'));
    const File file = fileIn(folder, "f.bin");
    const File dir = File(String(folder.path().string()));
    const File missing = fileIn(folder, "nope");
    EXPECT_TRUE(file.exists() && file.existsAsFile() && file.isExistingFile() && !file.isDirectory());
    EXPECT_TRUE(dir.exists() && dir.isDirectory() && dir.isExistingDirectory() && !dir.existsAsFile());
    EXPECT_FALSE(missing.exists() || missing.existsAsFile() || missing.isDirectory());
    EXPECT_EQ(file.getSize(), 1234);
    // A size of 0 is given for a folder and a missing entry as well as for an empty file, so it
    // doesn't prove that a file exists.
    EXPECT_EQ(dir.getSize(), 0);
    EXPECT_EQ(missing.getSize(), 0);
}

// Runs the iterator to its end and checks that one more next() then gives a null path. The
// multiset drops the order, which the file system doesn't promise, but keeps duplicates, so an
// entry listed twice makes the comparison fail.
std::multiset<std::string> listNames(DirectoryIterator it)
{
    std::multiset<std::string> names;
    while (it.hasNext())
        names.insert(it.next().getFileName(true).toStdString());
    EXPECT_TRUE(it.next().getPath().isNull());
    return names;
}

TEST(DirectoryIteratorTest, ListsEntriesWithDotsAndFileParents)
{
    TempFolder folder;
    const File root(String(folder.path().string()));
    // Even an empty folder gives two entries, so code that counts or deletes has to skip the dots
    // itself.
    EXPECT_EQ(listNames(root.createDirectoryIterator()), (std::multiset<std::string>{".", ".."}));

    writeFileBytes(folder.child("a.bank"), "x");
    std::filesystem::create_directories(folder.path() / "sub/deeper");
    // An iterator made from a file lists the folder around it, which is why a.bank finds itself
    // and its neighbour sub.
    EXPECT_EQ(listNames(fileIn(folder, "a.bank").createDirectoryIterator()),
              (std::multiset<std::string>{".", "..", "a.bank", "sub"}));

    DirectoryIterator it = fileIn(folder, "sub").createDirectoryIterator();
    EXPECT_EQ(pathOf(it.getDirectory()), folder.child("sub"));
    int entries = 0;
    while (it.hasNext()) {
        const File entry = it.next();
        // This holds for the dot entries too: ".." reports sub as its parent, so its path is kept
        // as written and not collapsed to the folder above.
        EXPECT_EQ(pathOf(entry.getParentDirectory()), folder.child("sub"));
        if (!entry.isDotOrDotDot()) {
            EXPECT_EQ(pathOf(entry), folder.child("sub/deeper"));
        }
        ++entries;
    }
    EXPECT_EQ(entries, 3);
    // A missing entry gives an empty listing without the dots; it doesn't fall back to its parent
    // as a file does.
    EXPECT_FALSE(DirectoryIterator(fileIn(folder, "gone")).hasNext());
}

TEST(FileComparatorTest, SortsFoldersFirstThenNamesIgnoringCase)
{
    TempFolder folder;
    writeFileBytes(folder.child("b.txt"), "");
    writeFileBytes(folder.child("a.txt"), "");
    std::filesystem::create_directory(folder.path() / "A");
    std::filesystem::create_directory(folder.path() / "B");
    Array<File> files;
    for (const char* name : {"b.txt", "A", "a.txt", "B"})
        files.add(fileIn(folder, name));
    const auto& comparator = File::CaseInsensitiveTypeAndNameComparator::getInstance();
    // Type is compared before name, so the folder B comes ahead of a.txt. Within one type the
    // letters decide and their case doesn't.
    files.sort(comparator);
    std::vector<std::string> names;
    for (const File& f : files)
        names.push_back(f.getFileName(true).toStdString());
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "a.txt", "b.txt"}));

    EXPECT_EQ(comparator.compare(fileIn(folder, "a.txt"), fileIn(folder, "B")), 1);
    EXPECT_EQ(comparator.compare(fileIn(folder, "B"), fileIn(folder, "a.txt")), -1);
    // Neither name exists, so neither counts as a folder, and a difference in case alone compares
    // as 0.
    EXPECT_EQ(comparator.compare(fileIn(folder, "ghost-X"), fileIn(folder, "ghost-x")), 0);
    EXPECT_TRUE(comparator.equals(fileIn(folder, "A.TXT"), fileIn(folder, "a.txt")));
    // Now x is a file and X a folder, so the names match but the types don't, and the two are
    // unequal. This needs a file system that tells upper from lower case, since both must exist
    // side by side.
    std::filesystem::create_directory(folder.path() / "X");
    writeFileBytes(folder.child("x"), "");
    EXPECT_FALSE(comparator.equals(fileIn(folder, "x"), fileIn(folder, "X")));
    EXPECT_TRUE(comparator.equals(fileIn(folder, "ghost-Y"), fileIn(folder, "ghost-y")));
    EXPECT_EQ(&comparator, &File::CaseInsensitiveTypeAndNameComparator::getInstance());
}

struct SafeNameCase
{
    const char* name;
    bool accepted;
};

class SafeChildFileTest : public ::testing::TestWithParam<SafeNameCase>
{};

// The name check and the child lookup must agree on each name. An accepted name is appended
// unchanged and its parent is the folder again; a refused one gives a null path together with a
// message that says something.
TEST_P(SafeChildFileTest, AcceptsOnlyOneEntryInsideTheFolder)
{
    const auto& c = GetParam();
    const File folder(String("/data/banks"));
    const File child = folder.getSafeChildFile(String(c.name));
    const Result check = File::checkSafeFileName(String(c.name));
    EXPECT_EQ(check.wasOk(), c.accepted);
    if (c.accepted) {
        EXPECT_EQ(pathOf(child), std::string("/data/banks/") + c.name);
        EXPECT_EQ(pathOf(child.getParentDirectory()), "/data/banks");
    } else {
        EXPECT_TRUE(child.getPath().isNull());
        EXPECT_FALSE(check.getMessage().isEmpty());
    }
}

// The refused names are the empty one, the two dot entries, names with either kind of slash, names
// with control characters including 0x7F, and device names in any case, with or without an
// extension. The accepted ones include near misses: "..." is a plain name, "CONSOLE.bank" merely
// begins like a device, and "COM0" passes although "Lpt9.wav" doesn't.
INSTANTIATE_TEST_SUITE_P(
    Names, SafeChildFileTest,
    ::testing::Values(SafeNameCase{"Lead Tone.bank", true}, SafeNameCase{"...", true}, SafeNameCase{".hidden", true},
                      SafeNameCase{"Crème brûlée €", true}, SafeNameCase{"CONSOLE.bank", true},
                      SafeNameCase{"COM0", true}, SafeNameCase{"", false}, SafeNameCase{".", false},
                      SafeNameCase{"..", false}, SafeNameCase{"../x", false}, SafeNameCase{"a/b", false},
                      SafeNameCase{"/etc", false}, SafeNameCase{"a\\b", false}, SafeNameCase{"tab\there", false},
                      SafeNameCase{"line\nbreak", false}, SafeNameCase{"del\x7f", false}, SafeNameCase{"con", false},
                      SafeNameCase{"NUL.txt", false}, SafeNameCase{"Lpt9.wav", false}, SafeNameCase{"aux", false}));

TEST(SafeChildFileTest, LengthCapCountsBytes)
{
    const File folder(String("/data"));
    EXPECT_FALSE(folder.getSafeChildFile(String(std::string(255, 'a'))).getPath().isNull());
    EXPECT_TRUE(folder.getSafeChildFile(String(std::string(256, 'a'))).getPath().isNull());
    // Builds 128 characters of two bytes each, 256 bytes in all. By characters that would fit
    // under 255; by bytes it is one too many, so it has to be refused.
    std::string wide;
    for (int i = 0; i < 128; ++i)
        wide += "\xC3\xA9";
    EXPECT_TRUE(folder.getSafeChildFile(String(wide)).getPath().isNull());
    EXPECT_TRUE(File().getSafeChildFile(String("x")).getPath().isNull());
    // The root already ends in a slash, so the join must not give "//x".
    EXPECT_EQ(pathOf(File(String("/")).getSafeChildFile(String("x"))), "/x");
}

// getChildFile follows the text wherever it leads: an absolute path replaces the folder, and two
// steps up from /data/banks reach the root, so "../../x" becomes "/x". getSafeChildFile refuses
// the same absolute text, so a name that must stay in the folder has to go through it.
TEST(SafeChildFileTest, TrustedChildStillLeavesTheFolder)
{
    const File folder(String("/data/banks"));
    EXPECT_EQ(pathOf(folder.getChildFile(String("/etc/passwd"))), "/etc/passwd");
    EXPECT_EQ(pathOf(folder.getChildFile(String("../../x"))), "/x");
    EXPECT_TRUE(folder.getSafeChildFile(String("/etc/passwd")).getPath().isNull());
}

// Names a hostile archive or folder may hold: overlong forms of "../" and "/" and a broken sequence.
struct OutsideNameCase
{
    const char* name;
    std::string bytes;
};

class OutsideNameTest : public ::testing::TestWithParam<OutsideNameCase>
{};

TEST_P(OutsideNameTest, IsRefusedAsBytesAndSafeOnceNormalised)
{
    const auto& c = GetParam();
    const File folder(String("/data/banks"));
    // This constructor takes an offset and a length and keeps the bytes as they are, which the
    // assertion below confirms, so the name check gets them unaltered.
    const String asBytes(c.bytes.data(), 0, static_cast<int64_t>(c.bytes.size()));
    ASSERT_EQ(asBytes.toStdString(), c.bytes);
    EXPECT_TRUE(File::checkSafeFileName(asBytes).failed());
    EXPECT_TRUE(folder.getSafeChildFile(asBytes).getPath().isNull());

    // What the program makes of the bytes is one plain entry of the folder.
    const String normalised(c.bytes.c_str());
    // Building the String from a plain char pointer rewrites the invalid bytes. The overlong forms
    // must not turn into real dots or slashes on the way, or the parent checked below would no
    // longer be the folder.
    EXPECT_NE(normalised.toStdString(), c.bytes);
    const File child = folder.getSafeChildFile(normalised);
    ASSERT_FALSE(child.getPath().isNull());
    EXPECT_EQ(pathOf(child.getParentDirectory()), "/data/banks");
    EXPECT_EQ(child.getFileName(true), normalised);
}

TEST_P(OutsideNameTest, IsLeftOutOfFolderListings)
{
    const auto& c = GetParam();
    TempFolder folder;
    // The system splits paths only at the real slash byte, so the overlong forms end up inside one
    // odd name, as a single entry of the folder.
    writeFileBytes(folder.child(c.bytes), "x");
    writeFileBytes(folder.child("plain.bank"), "x");
    // Proves that the odd entry really is on disk; otherwise the listing could lack it simply
    // because it was never created.
    ASSERT_TRUE(std::filesystem::exists(folder.path() / c.bytes));
    EXPECT_EQ(listNames(File(String(folder.path().string())).createDirectoryIterator()),
              (std::multiset<std::string>{".", "..", "plain.bank"}));
}

// The literals are split because a hex escape takes in all hex digits that follow: written in one
// piece, the "e" of "etc" would be read as part of the escape before it.
INSTANTIATE_TEST_SUITE_P(Names, OutsideNameTest,
                         ::testing::Values(OutsideNameCase{"OverlongParentFolder", "\xC0\xAE\xC0\xAE\xC0\xAF"
                                                                                   "Outside.bank"},
                                           OutsideNameCase{"OverlongRoot", "\xC0\xAF"
                                                                           "etc"},
                                           OutsideNameCase{"BrokenSequence", "\xD2\x87\x87\x77"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileTest, SystemErrorResultCarriesTheSystemText)
{
    const Result ok = File::systemErrorResult(0);
    EXPECT_TRUE(ok.wasOk());
    EXPECT_EQ(ok.getMessage().toStdString(), "OK");
    const Result missing = File::systemErrorResult(ENOENT);
    EXPECT_TRUE(missing.failed());
    // The code stays 0 even for a failure, so callers have to go by failed() and the message, not
    // by the code.
    EXPECT_EQ(missing.getCode(), 0);
    EXPECT_EQ(missing.getMessage().toStdString(), std::strerror(ENOENT));
    // Without an argument the error comes from errno, so the call has to follow the failing
    // operation directly, before anything else can change errno.
    errno = EACCES;
    EXPECT_EQ(File::systemErrorResult().getMessage().toStdString(), std::strerror(EACCES));
}

} // namespace
} // namespace Vantor
