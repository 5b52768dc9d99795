/*
 * Checks how the platform layer opens, reads and closes regular files, using real entries on disk,
 * and how it finds the binary that holds the calling code. A table gives the expected error for
 * each kind of entry; the parameterised test creates that entry, opens it and compares error,
 * handle and size. Only the row with error 0 goes on to read the bytes back and close the handle.
 * The last test asks for the binary's path from the test program and again through a function in a
 * library loaded at run time.
 */
#include "core/FileSystemPlatform.h"

#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <sys/stat.h>

namespace {

namespace platform = Vantor::platform;

enum class Entry
{
    regularFile,
    missing,
    folder,
    fifo,
    device
};

struct RegularFileCase
{
    const char* name;
    Entry entry;
    int expectedError;
};

void PrintTo(const RegularFileCase& c, std::ostream* os)
{
    *os << c.name;
}

const RegularFileCase regularFileCases[] = {
    {"RegularFile", Entry::regularFile, 0},
    {"Missing", Entry::missing, ENOENT},
    {"Folder", Entry::folder, EISDIR},
    // Opening a pipe with no writer for reading would block; it must answer at once.
    {"Fifo", Entry::fifo, EINVAL},
    {"Device", Entry::device, EINVAL},
};

class OpenRegularFileTest : public ::testing::TestWithParam<RegularFileCase>
{
protected:
    Vantor::testing::TempFolder folder;
};

TEST_P(OpenRegularFileTest, OpensOnlyARegularFileAndReportsItsSize)
{
    std::string path = folder.child("entry");
    switch (GetParam().entry) {
    case Entry::regularFile:
        std::ofstream(path, std::ios::binary) << "seven b";
        break;
    case Entry::missing:
        break;
    case Entry::folder:
        std::filesystem::create_directory(path);
        break;
    case Entry::fifo:
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        break;
    case Entry::device:
        // Drops the path inside the folder, because creating a device node usually needs special
        // rights while this one is already there.
        path = "/dev/null";
        break;
    }

    // Both outputs start at recognisable values, so the failing rows can show that a refused open
    // leaves them untouched.
    platform::FileHandle handle = platform::invalidFileHandle;
    int64_t size = -1;
    ASSERT_EQ(platform::openRegularFileForReading(path.c_str(), handle, size), GetParam().expectedError);
    if (GetParam().expectedError != 0) {
        EXPECT_EQ(handle, platform::invalidFileHandle);
        EXPECT_EQ(size, -1);
        return;
    }
    EXPECT_EQ(size, 7);
    // The handle reads in the ordinary blocking way once open.
    char bytes[8] = {};
    int64_t bytesRead = 0;
    // Asks for 8 bytes of a 7 byte file: a short read is a success, and the count tells how much
    // arrived.
    EXPECT_EQ(platform::readBytes(handle, bytes, 8, bytesRead), 0);
    EXPECT_EQ(std::string(bytes, static_cast<std::size_t>(bytesRead)), "seven b");
    EXPECT_EQ(platform::closeFile(handle), 0);
}

INSTANTIATE_TEST_SUITE_P(Entries, OpenRegularFileTest, ::testing::ValuesIn(regularFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OwnBinaryFileTest, NamesTheBinaryThatHoldsTheCallingCode)
{
    EXPECT_EQ(platform::ownBinaryFile(), std::filesystem::canonical("/proc/self/exe").string());

    void* probe = ::dlopen(VANTOR_OWN_BINARY_PROBE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(probe, nullptr) << ::dlerror();
    using Function = const char* (*)();
    const auto function = reinterpret_cast<Function>(::dlsym(probe, "vantorOwnBinaryFile"));
    ASSERT_NE(function, nullptr) << ::dlerror();
    // Copied into a std::string before dlclose, since the function, and perhaps its text, lives in
    // the library.
    EXPECT_EQ(std::string(function()), std::filesystem::canonical(VANTOR_OWN_BINARY_PROBE).string());
    ::dlclose(probe);
}

} // namespace
