#include "core/ZipFile.h"

#include "core/Utf.h"

#include <zip.h>

#include <array>
#include <cstdlib>
#include <cstring>

namespace Vantor {
namespace {

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

// Whether a member name, used as a relative path on any platform, names something inside the folder it is placed
// in (an empty name names the folder itself, and no member can be asked for by it).
bool staysInsideFolder(const char* name)
{
    if (name == nullptr || name[0] == 0 || isSeparator(name[0]))
        return false;
    if (name[0] != 0 && name[1] == ':')
        return false;
    const char* component = name;
    for (const char* p = name;; ++p) {
        if (*p == 0 || isSeparator(*p)) {
            if (p - component == 2 && component[0] == '.' && component[1] == '.')
                return false;
            if (*p == 0)
                return true;
            component = p + 1;
        }
    }
}

// A member name is used as the text it normalises to, so a name whose bytes are not that text (ill-formed UTF-8,
// such as an overlong '.' or '/') would be checked in one form and listed in another.
bool isWellFormedName(const char* name)
{
    int64_t codePoints = 0;
    return name != nullptr && utf8EndIfWellFormed(name, codePoints) != nullptr;
}

// The archive format's CRC-32 (reflected polynomial 0xEDB88320). The reader leaves some members unchecked (a stored
// empty one), so every extracted member is checked here.
uint32_t crc32Of(const unsigned char* data, uint64_t size) noexcept
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (uint64_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

Result notExtracted()
{
    return Result::failure("KO");
}

} // namespace

ZipFile::ZipFile(const File& source, const Limits& limits) : file(source.getPath()), limits(limits)
{
    if (file.isNullOrEmpty())
        return;
    int error = 0;
    archive = zip_open(file.toRawUTF8(), ZIP_RDONLY, &error);
    listEntries();
}

ZipFile::ZipFile(const HeapBlock<unsigned char>& data, const Limits& limits) : file("IN_MEMORY_FILE"), limits(limits)
{
    // The reader frees the copy with free() when the archive is closed.
    const std::size_t size = data.size() > 0 ? static_cast<std::size_t>(data.size()) : 0;
    void* copy = nullptr;
    if (size > 0) {
        copy = std::malloc(size);
        if (copy == nullptr)
            return;
        std::memcpy(copy, data.data(), size);
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(copy, size, 1, &error);
    if (source == nullptr) {
        std::free(copy);
        zip_error_fini(&error);
        return;
    }
    archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (archive == nullptr)
        zip_source_free(source);
    zip_error_fini(&error);
    listEntries();
}

ZipFile::~ZipFile()
{
    entries.clear();
    if (archive != nullptr)
        zip_discard(archive);
}

void ZipFile::listEntries()
{
    if (archive == nullptr)
        return;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    uint64_t declaredBytes = 0;
    for (zip_int64_t i = 0; i < count && i <= zip_int64_t(UINT32_MAX); ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &stat) != 0 ||
            (stat.valid & ZIP_STAT_NAME) == 0 || !isWellFormedName(stat.name) || !staysInsideFolder(stat.name))
            continue;

        auto* entry = new Entry;
        entry->owner = this;
        entry->index = static_cast<uint32_t>(i);
        entry->name = String(stat.name);
        zip_uint32_t commentLength = 0;
        const char* comment =
            zip_file_get_comment(archive, static_cast<zip_uint64_t>(i), &commentLength, ZIP_FL_ENC_RAW);
        entry->comment = comment != nullptr ? String(std::string(comment, commentLength)) : String::empty;
        entry->uncompressedSize = (stat.valid & ZIP_STAT_SIZE) != 0 ? stat.size : 0;
        entry->compressedSize = (stat.valid & ZIP_STAT_COMP_SIZE) != 0 ? stat.comp_size : 0;
        entry->crc32 = (stat.valid & ZIP_STAT_CRC) != 0 ? stat.crc : 0;
        entry->method = (stat.valid & ZIP_STAT_COMP_METHOD) != 0 ? stat.comp_method : 0;
        entry->time = (stat.valid & ZIP_STAT_MTIME) != 0 ? static_cast<int64_t>(stat.mtime) : 0;
        entries.add(entry);

        declaredBytes += entry->uncompressedSize;
        if (entry->uncompressedSize > limits.maxArchiveBytes || declaredBytes > limits.maxArchiveBytes) {
            // The archive as a whole claims more than may be unpacked: treat it as damaged.
            entries.clear();
            zip_discard(archive);
            archive = nullptr;
            return;
        }
    }
}

const ZipFile::Entry* ZipFile::getEntry(const String& name) const noexcept
{
    for (const Entry* entry : entries)
        if (entry->name == name)
            return entry;
    return nullptr;
}

Result ZipFile::extract(uint32_t index, OutputStream& destination)
{
    if (archive == nullptr)
        return notExtracted();
    const Entry* entry = nullptr;
    for (const Entry* candidate : entries)
        if (candidate->index == index)
            entry = candidate;
    if (entry == nullptr || entry->uncompressedSize > limits.maxMemberBytes)
        return notExtracted();

    const uint64_t size = entry->uncompressedSize;
    HeapBlock<unsigned char> buffer(static_cast<int64_t>(size));
    if (size > 0 && buffer.data() == nullptr)
        return notExtracted();

    zip_file_t* member = zip_fopen_index(archive, index, 0);
    if (member == nullptr)
        return notExtracted();
    uint64_t done = 0;
    while (done < size) {
        const zip_int64_t n = zip_fread(member, buffer.data() + done, size - done);
        if (n <= 0)
            break;
        done += static_cast<uint64_t>(n);
    }
    // Reading past the declared end makes the reader compare the checksum, and shows data longer than declared.
    unsigned char extra = 0;
    const bool complete = done == size && zip_fread(member, &extra, 1) == 0;
    const bool closed = zip_fclose(member) == 0;
    if (!complete || !closed || crc32Of(buffer.data(), size) != entry->crc32)
        return notExtracted();

    if (size > 0)
        destination.write(buffer.data(), static_cast<int64_t>(size));
    return destination.getStatus();
}

Result ZipFile::extract(const String& name, OutputStream& destination)
{
    const Entry* entry = getEntry(name);
    if (entry == nullptr)
        return Result::failure("File not found");
    return extract(entry->index, destination);
}

std::FILE* openTemporaryFileWithData(const void* data, uint64_t length)
{
    std::FILE* temporary = std::tmpfile();
    if (temporary == nullptr)
        return nullptr;
    if (length > 0 &&
        (data == nullptr || std::fwrite(data, 1, static_cast<std::size_t>(length), temporary) != length)) {
        std::fclose(temporary);
        return nullptr;
    }
    std::rewind(temporary);
    return temporary;
}

} // namespace Vantor
