/*
 * Runs path operations for drive-letter and POSIX text through one parameterized test and compares
 * the results as plain strings. Each table row picks a syntax and an operation; the test body
 * turns that into a single PathSyntax call. The working directory is handed in with the row, so
 * expected texts don't depend on where the process runs. A separate test at the end covers the
 * absolute-path check and the trailing separator, which the rows have no operation for.
 */
#include "core/PathSyntax.h"

#include <gtest/gtest.h>

#include <string>

namespace Vantor {
namespace {

// A null String converts to an empty std::string, so without this marker a null result would pass
// wherever a row expects "".
std::string text(const String& s)
{
    return s.isNull() ? std::string("<null String>") : s.toStdString();
}

// fileName and fileExtension take a flag, so each has two enumerators, one per flag value.
enum class Operation
{
    absolute,
    child,
    parent,
    nameWithExtension,
    nameWithoutExtension,
    extensionWithDot,
    extensionWithoutDot
};

// Only child rows read argument, and only absolute, child and parent rows read workingDirectory;
// other rows fill them with "". A nullptr path becomes a null String, but expected must not be
// nullptr because it is compared with a std::string.
struct PathCase
{
    // Becomes part of the test name, so it must be unique within its table and use only letters,
    // digits and underscores. The two tables may repeat a name because their instantiation
    // prefixes differ.
    const char* name;
    bool drives;
    Operation operation;
    const char* path;
    const char* argument;
    const char* workingDirectory;
    const char* expected;
};

class PathSyntaxCaseTest : public ::testing::TestWithParam<PathCase>
{};

TEST_P(PathSyntaxCaseTest, GivesExpectedText)
{
    const auto& c = GetParam();
    const PathSyntax& syntax = c.drives ? PathSyntax::drives() : PathSyntax::posix();
    const String cwd(c.workingDirectory);
    String result;
    // An enumerator added without a case here would leave result null, and the comparison would
    // then show the null marker.
    switch (c.operation) {
    case Operation::absolute:
        result = syntax.makeAbsolutePath(String(c.path), cwd);
        break;
    case Operation::child:
        result = syntax.childPath(String(c.path), String(c.argument), cwd);
        break;
    case Operation::parent:
        result = syntax.parentPath(String(c.path), cwd);
        break;
    case Operation::nameWithExtension:
        result = syntax.fileName(String(c.path), true);
        break;
    case Operation::nameWithoutExtension:
        result = syntax.fileName(String(c.path), false);
        break;
    case Operation::extensionWithDot:
        result = syntax.fileExtension(String(c.path), true);
        break;
    case Operation::extensionWithoutDot:
        result = syntax.fileExtension(String(c.path), false);
        break;
    }
    EXPECT_EQ(text(result), c.expected);
}

constexpr bool drives = true;
constexpr bool posix = false;
using O = Operation;

// A drive root is written without its separator: "C:\" gives "C:", and the parent of "C:" is "C:"
// again. Only navigation at the start of a child path is resolved. For "../../x" under "C:\A", the
// first step reaches "C:", the second stays there, and the result is "C:\x"; "a\..\b" is appended
// unchanged. A child starting with a separator is still appended, which doubles it, while one with
// its own drive replaces the parent. A null path yields the literal name "<null>", not a null
// String.
INSTANTIATE_TEST_SUITE_P(
    DriveSyntax, PathSyntaxCaseTest,
    ::testing::Values(
        PathCase{"ForwardSlashesAndTrailingSeparator", drives, O::absolute, "C:/Data/Banks/", "", "C:\\Work",
                 "C:\\Data\\Banks"},
        PathCase{"DriveRootLosesSeparator", drives, O::absolute, "C:\\", "", "C:\\Work", "C:"},
        PathCase{"DoubledTrailingSeparators", drives, O::absolute, "C:\\Data\\\\", "", "C:\\Work", "C:\\Data"},
        PathCase{"LoneSeparatorIsCurrentDrive", drives, O::absolute, "\\", "", "C:\\Work", "C:"},
        PathCase{"RootedOnCurrentDrive", drives, O::absolute, "\\Temp", "", "D:\\Work", "D:\\Temp"},
        PathCase{"RelativeJoinsWorkingFolder", drives, O::absolute, "banks\\a.bank", "", "C:\\Work",
                 "C:\\Work\\banks\\a.bank"},
        PathCase{"DotDotIsParentOfWorkingFolder", drives, O::absolute, "..", "", "C:\\Work\\Sub", "C:\\Work"},
        PathCase{"NetworkPathKeepsForm", drives, O::absolute, "\\\\server\\share\\x", "", "C:\\Work",
                 "\\\\server\\share\\x"},
        PathCase{"EmptyGivesEmpty", drives, O::absolute, "", "", "C:\\Work", ""},
        PathCase{"InnerNavigationStays", drives, O::absolute, "C:\\a\\..\\b", "", "C:\\Work", "C:\\a\\..\\b"},
        PathCase{"ChildDotDot", drives, O::child, "C:\\A\\B", "..", "C:\\Work", "C:\\A"},
        PathCase{"ChildDotDotThenName", drives, O::child, "C:\\A\\B", "../C", "C:\\Work", "C:\\A\\C"},
        PathCase{"ChildClimbStopsAtDrive", drives, O::child, "C:\\A", "../../x", "C:\\Work", "C:\\x"},
        PathCase{"ChildDotDotToDrive", drives, O::child, "C:\\A", "..", "C:\\Work", "C:"},
        PathCase{"ChildDotSlash", drives, O::child, "C:\\A\\B", "./x", "C:\\Work", "C:\\A\\B\\x"},
        PathCase{"ChildAbsoluteStandsAlone", drives, O::child, "C:\\A\\B", "D:\\y", "C:\\Work", "D:\\y"},
        PathCase{"ChildLeadingSeparatorDoubles", drives, O::child, "C:\\A\\B", "\\y", "C:\\Work", "C:\\A\\B\\\\y"},
        PathCase{"ChildMiddleNavigationStays", drives, O::child, "C:\\A", "a\\..\\b", "C:\\Work", "C:\\A\\a\\..\\b"},
        PathCase{"ChildHiddenNameNotNavigation", drives, O::child, "C:\\A", ".hidden", "C:\\Work", "C:\\A\\.hidden"},
        PathCase{"ParentOfDriveIsDrive", drives, O::parent, "C:", "", "C:\\Work", "C:"},
        PathCase{"ParentOfFolderOnDrive", drives, O::parent, "C:\\A", "", "C:\\Work", "C:"},
        PathCase{"ParentOfNested", drives, O::parent, "C:\\A\\B", "", "C:\\Work", "C:\\A"},
        PathCase{"NameWithoutLastExtension", drives, O::nameWithoutExtension, "C:\\A\\archive.tar.gz", "", "",
                 "archive.tar"},
        PathCase{"DotInFolderIsNoExtension", drives, O::nameWithoutExtension, "C:\\A.b\\c", "", "", "c"},
        PathCase{"DotDotNameStaysWhole", drives, O::nameWithoutExtension, "C:\\A\\..", "", "", ".."},
        PathCase{"HiddenNameStaysWhole", drives, O::nameWithoutExtension, "C:\\A\\.hidden", "", "", ".hidden"},
        PathCase{"NameWithExtension", drives, O::nameWithExtension, "C:\\A\\x.TXT", "", "", "x.TXT"},
        PathCase{"NullPathName", drives, O::nameWithExtension, nullptr, "", "", "<null>"},
        PathCase{"ExtensionKeepsCase", drives, O::extensionWithDot, "C:\\A\\x.TXT", "", "", ".TXT"},
        PathCase{"ExtensionWithoutDot", drives, O::extensionWithoutDot, "C:\\A\\x.TXT", "", "", "TXT"},
        PathCase{"NoExtensionWhenDotInFolder", drives, O::extensionWithDot, "C:\\A.b\\c", "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike a drive, the root keeps its separator, so "/" and "//" both give "/", and a backslash is
// an ordinary name character. A relative path is joined to the working folder once: "x" with ""
// gives "/x", but with "w" it gives "w/x", which is still relative. For ".hidden" the extension is
// the whole name, although the drive table also expects that name to stay whole when its extension
// is removed; the two parts need not add up to the file name.
INSTANTIATE_TEST_SUITE_P(
    PosixSyntax, PathSyntaxCaseTest,
    ::testing::Values(
        PathCase{"TrailingSeparatorRemoved", posix, O::absolute, "/data/banks/", "", "/work", "/data/banks"},
        PathCase{"RootStays", posix, O::absolute, "/", "", "/work", "/"},
        PathCase{"RootWithDoubledSeparator", posix, O::absolute, "//", "", "/work", "/"},
        PathCase{"BackslashIsNameCharacter", posix, O::absolute, "/a\\b", "", "/work", "/a\\b"},
        PathCase{"RelativeJoinsWorkingFolder", posix, O::absolute, "banks/a.bank", "", "/work", "/work/banks/a.bank"},
        PathCase{"DotDotIsParentOfWorkingFolder", posix, O::absolute, "..", "", "/work/sub", "/work"},
        PathCase{"RelativeWithoutWorkingFolderIsRooted", posix, O::absolute, "x", "", "", "/x"},
        PathCase{"RelativeAgainstRelativeWorkingFolderEnds", posix, O::absolute, "x", "", "w", "w/x"},
        PathCase{"ChildDotDot", posix, O::child, "/a/b", "..", "/work", "/a"},
        PathCase{"ChildDotDotThenName", posix, O::child, "/a/b", "../c", "/work", "/a/c"},
        PathCase{"ChildClimbStopsAtRoot", posix, O::child, "/a", "../../../x", "/work", "/x"},
        PathCase{"ChildDotSlash", posix, O::child, "/a/b", "./x", "/work", "/a/b/x"},
        PathCase{"ChildAbsoluteStandsAlone", posix, O::child, "/a/b", "/y", "/work", "/y"},
        PathCase{"ChildOfRoot", posix, O::child, "/", "x", "/work", "/x"},
        PathCase{"ParentOfRootIsRoot", posix, O::parent, "/", "", "/work", "/"},
        PathCase{"ParentOfTopFolderIsRoot", posix, O::parent, "/a", "", "/work", "/"},
        PathCase{"ParentOfNested", posix, O::parent, "/a/b", "", "/work", "/a"},
        PathCase{"NameWithoutLastExtension", posix, O::nameWithoutExtension, "/a/archive.tar.gz", "", "",
                 "archive.tar"},
        PathCase{"ExtensionOfHiddenName", posix, O::extensionWithDot, "/a/.hidden", "", "", ".hidden"}),
    [](const auto& info) { return std::string(info.param.name); });

// "C:x" counts as absolute because it names a drive, while "\x" does not, since it still needs the
// current drive from the working directory. Null and empty texts are not absolute in the checks
// here.
TEST(PathSyntaxTest, AbsoluteTextsPerSyntax)
{
    EXPECT_TRUE(PathSyntax::drives().isAbsolutePath(String("C:x")));
    EXPECT_TRUE(PathSyntax::drives().isAbsolutePath(String("\\\\server")));
    EXPECT_FALSE(PathSyntax::drives().isAbsolutePath(String("\\x")));
    EXPECT_FALSE(PathSyntax::drives().isAbsolutePath(String()));
    EXPECT_TRUE(PathSyntax::posix().isAbsolutePath(String("/x")));
    EXPECT_FALSE(PathSyntax::posix().isAbsolutePath(String("x/y")));
    EXPECT_FALSE(PathSyntax::posix().isAbsolutePath(String("")));
    // A separator is added only when it is missing, so applying this twice gives the same text as
    // applying it once.
    EXPECT_EQ(PathSyntax::posix().addTrailingSeparator(String("/a/")).toStdString(), "/a/");
    EXPECT_EQ(PathSyntax::posix().addTrailingSeparator(String("/a")).toStdString(), "/a/");
    // This turns the bare "C:" that makeAbsolutePath returns for a root back into "C:\".
    EXPECT_EQ(PathSyntax::drives().addTrailingSeparator(String("C:")).toStdString(), "C:\\");
}

} // namespace
} // namespace Vantor
