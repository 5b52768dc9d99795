/*
 * Checks the archive reader ZipFile against archives written by libzip. makeArchive turns a list
 * of members into bytes, which a test may damage or patch before the fixture opens them, once from
 * a file and once from memory. Extraction goes through a MemoryOutputStream into a block, and the
 * tests look at both the bytes and the Result. Beyond plain listing and extracting, they cover
 * truncated archives, false checksums and sizes, size limits, and names that must not be listed.
 */
#include "core/ZipFile.h"
#include "core/MemoryOutputStream.h"
#include "core/tests/FileTestSupport.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Vantor::HeapBlock;
using Vantor::String;
using Vantor::ZipFile;
using Vantor::testing::TempFolder;

// One member to be written. The constructor defaults let a test give only name and data. For a
// folder the data is ignored and the name ends in a slash.
struct Member
{
    Member(std::string name, std::string data, bool stored = false, std::string comment = {}, bool folder = false)
        : name(std::move(name)), data(std::move(data)), stored(stored), comment(std::move(comment)), folder(folder)
    {}

    std::string name;
    std::string data;
    bool stored;
    std::string comment;
    bool folder;
};

/** Writes an archive with libzip, the way other tools would make one, and answers its bytes. */
std::string makeArchive(const std::string& path, const std::vector<Member>& members)
{
    int error = 0;
    // Truncating matters because tests build several archives at the same path; without it,
    // members of the earlier one would remain.
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    for (const Member& m : members) {
        zip_int64_t index;
        if (m.folder) {
            index = zip_dir_add(archive, m.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            // libzip does not copy the buffer and reads it only in zip_close, so members must stay
            // alive and unchanged until then.
            zip_source_t* source = zip_source_buffer(archive, m.data.data(), m.data.size(), 0);
            index = zip_file_add(archive, m.name.c_str(), source, ZIP_FL_ENC_UTF_8);
            // The writer refuses some ill-formed names as UTF-8; stored without the UTF-8 flag they keep their bytes.
            if (index < 0)
                index = zip_file_add(archive, m.name.c_str(), source, ZIP_FL_ENC_CP437);
            // A successful add hands the source over to the archive. It is still ours only after
            // both attempts have failed, and only then may it be freed.
            if (index < 0)
                zip_source_free(source);
            // Stored members appear byte for byte in the archive, which lets a test find and
            // change their data.
            if (index >= 0 && m.stored)
                zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        }
        EXPECT_GE(index, 0) << m.name;
        if (!m.comment.empty())
            zip_file_set_comment(archive, static_cast<zip_uint64_t>(index), m.comment.data(),
                                 static_cast<zip_uint16_t>(m.comment.size()), ZIP_FL_ENC_UTF_8);
    }
    // Closing is what writes the file, so the bytes can be read back only after it.
    EXPECT_EQ(zip_close(archive), 0);
    return Vantor::testing::fileText(path);
}

HeapBlock<unsigned char> toBlock(const std::string& bytes)
{
    HeapBlock<unsigned char> block(static_cast<int64_t>(bytes.size()));
    // An empty block has nothing to copy and its pointer need not be usable, so memcpy is skipped.
    if (!bytes.empty())
        std::memcpy(block.data(), bytes.data(), bytes.size());
    return block;
}

std::string toText(const HeapBlock<unsigned char>& block)
{
    // The size check keeps an empty block from handing a possibly null pointer to the string
    // constructor.
    return block.size() > 0 ? std::string(reinterpret_cast<const char*>(block.data()), block.size()) : std::string();
}

// Overwrites a little-endian 32-bit field at `offset` after every occurrence of a header signature.
void patchField(std::string& bytes, const char* signature, std::size_t offset, uint32_t value)
{
    // The signature is a C string of four non-zero bytes, and the member data must not contain it,
    // or the data would be patched too. The value goes in lowest byte first: 0x12345678 is written
    // as 78 56 34 12.
    for (std::size_t at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 4))
        for (int i = 0; i < 4; ++i)
            bytes[at + offset + i] = static_cast<char>(value >> (8 * i));
}

// An empty answer can mean a failed extraction or an empty member, so tests that need to know pass
// resultOut.
std::string extractText(ZipFile& zip, const String& name, Vantor::Result* resultOut = nullptr)
{
    HeapBlock<unsigned char> block;
    Vantor::MemoryOutputStream stream(block);
    const Vantor::Result result = zip.extract(name, stream);
    if (resultOut != nullptr)
        *resultOut = result;
    return toText(block);
}

// Covers the kinds of member together: deflated with and without a comment, a folder, an empty one
// and a short stored one. The 3000 equal characters make sure that deflating shrinks the wave
// member.
const std::vector<Member> packageMembers = {
    {"Config.json", "{\"name\":\"cab\",\"irs\":[\"ir/a.wav\"]}", false, "configuration"},
    {"ir/", "", false, "", true},
    {"ir/a.wav", std::string(3000, 'w') + "RIFF tail", false, ""},
    {"empty.txt", "", true, ""},
    {"hello.txt", "hello", true, ""},
};

/** Each behaviour holds for an archive opened from its file and from its bytes. */
class ZipFileSourceTest : public ::testing::TestWithParam<bool>
{
protected:
    std::unique_ptr<ZipFile> open(const std::string& bytes, const ZipFile::Limits& limits = {})
    {
        const std::string path = folder.child("archive.rsc");
        Vantor::testing::writeFileBytes(path, bytes);
        // The block is a temporary that is gone when this returns, so the archive has to keep its
        // own copy of the bytes.
        if (GetParam())
            return std::make_unique<ZipFile>(toBlock(bytes), limits);
        return std::make_unique<ZipFile>(Vantor::File(String(path)), limits);
    }

    // Uses another file name than open(), so bytes changed by a test are never mixed up with the
    // archive libzip wrote.
    std::string build(const std::vector<Member>& members) { return makeArchive(folder.child("made.zip"), members); }

    TempFolder folder;
};

TEST_P(ZipFileSourceTest, ListsMembersInArchiveOrderWithTheirRecords)
{
    auto zip = open(build(packageMembers));
    ASSERT_EQ(zip->getNumEntries(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(zip->getEntry(i)->name.toStdString(), packageMembers[i].name);
        // No name in this archive is refused, so list position and archive index agree here; they
        // differ once a member is left out.
        EXPECT_EQ(zip->getEntry(i)->index, static_cast<uint32_t>(i));
        EXPECT_EQ(zip->getEntry(i)->owner, zip.get());
        EXPECT_EQ(zip->getEntry(i)->uncompressedSize, packageMembers[i].data.size());
    }
    EXPECT_EQ(zip->getFileName().toStdString(), GetParam() ? "IN_MEMORY_FILE" : folder.child("archive.rsc"));

    const ZipFile::Entry* hello = zip->getEntry(String("hello.txt"));
    ASSERT_NE(hello, nullptr);
    // The CRC-32 of the five bytes "hello".
    EXPECT_EQ(hello->crc32, 0x3610a686u);
    EXPECT_EQ(hello->method, 0);
    EXPECT_EQ(hello->compressedSize, 5u);
    EXPECT_GT(hello->time, 0);
    const ZipFile::Entry* wave = zip->getEntry(String("ir/a.wav"));
    ASSERT_NE(wave, nullptr);
    // Method 8 is deflate and 0 is stored; for the stored member both sizes are therefore 5.
    EXPECT_EQ(wave->method, 8);
    EXPECT_LT(wave->compressedSize, wave->uncompressedSize);
    EXPECT_EQ(zip->getEntry(String("Config.json"))->comment.toStdString(), "configuration");
    EXPECT_TRUE(zip->getEntry(String("ir/"))->comment.isEmpty());
}

TEST_P(ZipFileSourceTest, NamesAreMatchedExactly)
{
    auto zip = open(build(packageMembers));
    // Near misses: other case, a trailing space, a leading slash, a folder without its slash, a
    // bare file name and the empty name.
    for (const char* missing : {"config.json", "CONFIG.JSON", "Config.json ", "/Config.json", "ir", "a.wav", ""}) {
        EXPECT_EQ(zip->getEntry(String(missing)), nullptr) << missing;
        Vantor::Result result = Vantor::Result::success();
        EXPECT_EQ(extractText(*zip, String(missing), &result), "") << missing;
        EXPECT_TRUE(result.failed());
        // An unknown name has its own message, unlike the "KO" for a member that cannot be
        // extracted.
        EXPECT_EQ(result.getMessage().toStdString(), "File not found");
        // The code is 0 although the call failed, so callers have to ask failed() and not the
        // code.
        EXPECT_EQ(result.getCode(), 0);
    }
}

TEST_P(ZipFileSourceTest, ExtractsWholeMembersAgainAndAgain)
{
    auto zip = open(build(packageMembers));
    for (const Member& m : packageMembers) {
        // Both results start as failures, so success can only come from extract(). The second
        // round shows that reading a member leaves nothing behind that disturbs the next read. The
        // folder extracts as an empty member.
        Vantor::Result first = Vantor::Result::failure("unset");
        Vantor::Result second = Vantor::Result::failure("unset");
        EXPECT_EQ(extractText(*zip, String(m.name), &first), m.data) << m.name;
        EXPECT_EQ(extractText(*zip, String(m.name), &second), m.data) << m.name;
        EXPECT_TRUE(first.wasOk()) << m.name;
        EXPECT_TRUE(second.wasOk()) << m.name;
        EXPECT_EQ(first.getMessage().toStdString(), "OK");
    }
}

TEST_P(ZipFileSourceTest, BytesThatAreNoArchiveGiveNoEntries)
{
    const std::string good = build(packageMembers);
    // The central directory stands at the end of an archive, so half a file has lost it. Cutting
    // 10 bytes leaves only 12 of the 22 bytes of the closing record.
    const std::string cases[] = {
        "",
        "just some text, not an archive",
        std::string("PK\x03\x04", 4),
        good.substr(0, good.size() / 2),
        good.substr(0, good.size() - 10),
        std::string(4096, '\0'),
    };
    for (const std::string& bytes : cases) {
        auto zip = open(bytes);
        EXPECT_EQ(zip->getNumEntries(), 0) << bytes.size() << " bytes";
        HeapBlock<unsigned char> block;
        Vantor::MemoryOutputStream stream(block);
        // With no entries, index 0 is already out of range; the answer is "KO" and the stream
        // receives nothing.
        const Vantor::Result result = zip->extract(0u, stream);
        EXPECT_TRUE(result.failed());
        EXPECT_EQ(result.getMessage().toStdString(), "KO");
        EXPECT_EQ(block.size(), 0);
        EXPECT_EQ(zip->getEntry(String("Config.json")), nullptr);
    }
}

TEST_P(ZipFileSourceTest, DamagedMemberAnswersKoAndWritesNothing)
{
    const std::string payload = "stored payload whose checksum will no longer match";
    std::string bytes = build({{"good.txt", "intact", true}, {"bad.txt", payload, true}});
    const std::size_t at = bytes.find(payload);
    ASSERT_NE(at, std::string::npos);
    // Byte 7 of the payload is the p of "payload"; flipping this bit makes it P. Sizes and
    // structure stay intact, so only the checksum can reveal the change.
    bytes[at + 7] ^= 0x20;

    auto zip = open(bytes);
    ASSERT_EQ(zip->getNumEntries(), 2);
    Vantor::Result result = Vantor::Result::success();
    // The output stays empty, so no part of a bad member reaches the stream before the check has
    // failed.
    EXPECT_EQ(extractText(*zip, String("bad.txt"), &result), "");
    EXPECT_EQ(result.getMessage().toStdString(), "KO");
    EXPECT_TRUE(result.failed());
    // One bad member does not spoil the archive: its neighbour still extracts afterwards.
    EXPECT_EQ(extractText(*zip, String("good.txt"), &result), "intact");
    EXPECT_TRUE(result.wasOk());
}

TEST_P(ZipFileSourceTest, NamesThatLeaveTheFolderAreNotListed)
{
    // Both slash and backslash count as separators, and absolute paths and drive prefixes are
    // refused as well. A ".." component is enough by itself: "ok/.." is refused though it would
    // not climb above the start.
    const char* escaping[] = {"../evil.txt", "a/../../evil.txt", "..\\evil.txt", "a\\..\\..\\evil.txt", "..",
                              "/etc/evil",   "\\evil.txt",       "C:/evil.txt",  "c:evil.txt",          "ok/.."};
    // Dots are harmless when they are only part of a component, as in "a..b.txt" or "...".
    const char* harmless[] = {"a..b.txt", "dots/..hidden", "x/y..", "...", ".hidden"};
    std::vector<Member> members;
    for (const char* name : escaping)
        members.push_back({name, "x", true});
    for (const char* name : harmless)
        members.push_back({name, "y", true});

    auto zip = open(build(members));
    ASSERT_EQ(zip->getNumEntries(), static_cast<int32_t>(std::size(harmless)));
    for (int i = 0; i < zip->getNumEntries(); ++i)
        EXPECT_EQ(zip->getEntry(i)->name.toStdString(), harmless[i]);
    // The refused names were added first, so they have archive indices 0 to 9. extract() takes an
    // archive index and not a list position, so it must refuse these members itself even though
    // the list hides them.
    for (uint32_t index = 0; index < std::size(escaping); ++index) {
        EXPECT_EQ(zip->getEntry(String(escaping[index])), nullptr) << escaping[index];
        HeapBlock<unsigned char> block;
        Vantor::MemoryOutputStream stream(block);
        EXPECT_EQ(zip->extract(index, stream).getMessage().toStdString(), "KO") << escaping[index];
        EXPECT_EQ(block.size(), 0);
    }
    const uint32_t firstHarmless = static_cast<uint32_t>(std::size(escaping));
    // The first listed entry has position 0 but archive index 10. Code that extracts by number has
    // to pass entry->index.
    EXPECT_EQ(zip->getEntry(0)->index, firstHarmless) << "list positions and archive indices differ";
}

TEST_P(ZipFileSourceTest, NamesThatAreNotWellFormedAreNotListed)
{
    // Overlong forms of "../", of "/" and a broken sequence; each would be listed under another name.
    const std::string malformed[] = {"\xC0\xAE\xC0\xAE\x2F", "\xC0\xAE\xC0\xAE/evil.txt",
                                     "\xC0\xAF"
                                     "etc",
                                     "\xD2\x87\x87\x77"};
    // A name that ends in a slash is written as a folder entry, the others as files.
    std::vector<Member> members;
    for (const std::string& name : malformed)
        members.push_back({name, "x", true, "", name.back() == '/'});
    // A well-formed two-byte character is kept, and its name comes back with the same bytes.
    members.push_back({"caf\xC3\xA9.txt", "y", true});

    auto zip = open(build(members));
    ASSERT_EQ(zip->getNumEntries(), 1);
    EXPECT_EQ(zip->getEntry(0)->name.toStdString(), "caf\xC3\xA9.txt");
    // Had the overlong bytes been decoded leniently, the first member would be found under this
    // name.
    EXPECT_EQ(zip->getEntry(String("../")), nullptr);
    // The malformed members come first, so their archive indices start at 0; extracting by index
    // is refused as well.
    for (uint32_t index = 0; index < std::size(malformed); ++index) {
        HeapBlock<unsigned char> block;
        Vantor::MemoryOutputStream stream(block);
        EXPECT_EQ(zip->extract(index, stream).getMessage().toStdString(), "KO");
    }
}

TEST_P(ZipFileSourceTest, EveryMemberIsCheckedAgainstItsDeclaredChecksum)
{
    struct Case
    {
        const char* name;
        std::string data;
        bool stored;
    };
    // The empty member matters because there are no bytes to read: its true CRC-32 is 0, and a
    // false declared value must still be noticed.
    const Case cases[] = {{"empty.txt", "", true}, {"five.txt", "12345", true}, {"deflated.txt", "abcabcabc", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = build({{c.name, c.data, c.stored}});
        auto intact = open(bytes);
        Vantor::Result result = Vantor::Result::failure("not run");
        // Extracting the untouched archive first proves that the later failure comes from the
        // patched checksum alone.
        EXPECT_EQ(extractText(*intact, String(c.name), &result), c.data);
        EXPECT_TRUE(result.wasOk());

        // The CRC-32 field of the local header (offset 14) and of the central directory record (offset 16).
        patchField(bytes, "PK\x03\x04", 14, 0x12345678u);
        // Both headers get the same value, so they agree with each other and only the data
        // contradicts them.
        patchField(bytes, "PK\x01\x02", 16, 0x12345678u);
        auto damaged = open(bytes);
        ASSERT_EQ(damaged->getNumEntries(), 1);
        EXPECT_EQ(damaged->getEntry(0)->crc32, 0x12345678u);
        EXPECT_EQ(extractText(*damaged, String(c.name), &result), "");
        EXPECT_EQ(result.getMessage().toStdString(), "KO");
    }
}

// The two limits act at different points. Exceeding the archive limit leaves the list empty, while
// a member above its own limit is still listed and fails only when extracted.
TEST_P(ZipFileSourceTest, SizesAreCheckedAgainstTheLimitsBeforeExtracting)
{
    const std::string bytes = build({{"a.bin", std::string(1000, 'a')}, {"b.bin", std::string(2000, 'b')}});
    struct Case
    {
        uint64_t maxMember;
        uint64_t maxArchive;
        int32_t listed;
        bool aExtracts;
        bool bExtracts;
    };
    // The members unpack to 1000 and 2000 bytes, 3000 together, and both limits are inclusive.
    // With 1000 / 3000 the first member just fits and the second does not; with 999 neither does.
    // At 2999 the total is one byte too large, so nothing is listed, however generous the member
    // limit.
    const Case cases[] = {
        {1000, 3000, 2, true, false},  {999, 3000, 2, false, false}, {2000, 3000, 2, true, true},
        {2000, 2999, 0, false, false}, {5000, 999, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.maxMember) + " / " + std::to_string(c.maxArchive));
        auto zip = open(bytes, ZipFile::Limits{c.maxMember, c.maxArchive});
        EXPECT_EQ(zip->getNumEntries(), c.listed);
        Vantor::Result result = Vantor::Result::success();
        EXPECT_EQ(extractText(*zip, String("a.bin"), &result).size(), c.aExtracts ? 1000u : 0u);
        EXPECT_EQ(extractText(*zip, String("b.bin"), &result).size(), c.bExtracts ? 2000u : 0u);
    }
}

TEST_P(ZipFileSourceTest, DeclaredSizesThatLieAreRefused)
{
    std::string original = build({{"small.bin", "12345", true}});
    struct Case
    {
        uint32_t declared;
        int32_t listed;
    };
    // 4 and 6 bytes: the data is longer or shorter than declared. 300 MiB: above the member limit. Nearly 4 GiB:
    // above the archive limit, so the archive opens without entries.
    const Case cases[] = {{4, 1}, {6, 1}, {300u << 20, 1}, {0xfffffff0u, 0}};
    for (const Case& c : cases) {
        std::string bytes = original;
        patchField(bytes, "PK\x03\x04", 22, c.declared);
        // The uncompressed size is at offset 22 of the local header and 24 of the central record.
        // Patching both keeps them consistent, so the false size shows only against the five real
        // bytes or the limits.
        patchField(bytes, "PK\x01\x02", 24, c.declared);
        auto zip = open(bytes);
        ASSERT_EQ(zip->getNumEntries(), c.listed) << c.declared;
        if (c.listed == 1) {
            // The list repeats the declared size unchecked, so it is a claim of the archive and
            // not a measured length.
            EXPECT_EQ(zip->getEntry(0)->uncompressedSize, c.declared);
        }
        Vantor::Result result = Vantor::Result::success();
        EXPECT_EQ(extractText(*zip, String("small.bin"), &result), "") << c.declared;
        EXPECT_TRUE(result.failed()) << c.declared;
    }
}

// Runs each TEST_P of the fixture twice: false opens the file, true the bytes in memory.
INSTANTIATE_TEST_SUITE_P(FileAndMemory, ZipFileSourceTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "FromMemory" : "FromFile"; });

TEST(ZipFileTest, MissingFileOrFolderGivesNoEntries)
{
    TempFolder folder;
    // The second path is the folder itself, which exists but cannot be read as an archive.
    for (const std::string& path : {folder.child("missing.zip"), folder.path().string()}) {
        ZipFile zip{Vantor::File(String(path))};
        EXPECT_EQ(zip.getNumEntries(), 0) << path;
        HeapBlock<unsigned char> block;
        Vantor::MemoryOutputStream stream(block);
        EXPECT_EQ(zip.extract(0u, stream).getMessage().toStdString(), "KO");
    }
    // The braces are needed: with parentheses this line would declare a function.
    ZipFile nameless{Vantor::File()};
    EXPECT_EQ(nameless.getNumEntries(), 0);
}

TEST(ZipFileTest, MemoryArchiveNeedsNoLongerTheSourceBlock)
{
    TempFolder folder;
    auto block =
        std::make_unique<HeapBlock<unsigned char>>(toBlock(makeArchive(folder.child("a.zip"), packageMembers)));
    ZipFile zip(*block);
    // The source is overwritten before it is freed, so an archive that still pointed into it would
    // fail here for certain instead of perhaps reading leftover bytes.
    std::memset(block->data(), 0, static_cast<std::size_t>(block->size()));
    block.reset();
    EXPECT_EQ(extractText(zip, String("hello.txt")), "hello");
}

TEST(ZipFileTest, TemporaryFileHoldsTheBytesFromItsStart)
{
    // The explicit length 10 keeps the two zero bytes, at which a plain C string would end. The
    // other cases are an empty file and a larger one.
    for (const std::string& bytes : {std::string(), std::string("RIFF\0\0WAVE", 10), std::string(70000, 'z')}) {
        std::FILE* file = Vantor::openTemporaryFileWithData(bytes.data(), bytes.size());
        ASSERT_NE(file, nullptr);
        // The file comes back positioned at its start, so callers can read without rewinding.
        EXPECT_EQ(std::ftell(file), 0);
        // One byte more than expected is requested, so surplus data in the file would show up as a
        // larger count.
        std::string read(bytes.size() + 1, '?');
        EXPECT_EQ(std::fread(read.data(), 1, read.size(), file), bytes.size());
        EXPECT_EQ(read.substr(0, bytes.size()), bytes);
        std::fclose(file);
    }
}

} // namespace
