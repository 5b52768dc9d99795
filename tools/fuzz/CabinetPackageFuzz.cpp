// Feeds cabinet packages to ZelvikCabinet in two modes, chosen by the first byte:
//   even: the remaining bytes are the archive itself, read from memory;
//   odd:  the bytes are a "Config.json" text (two length bytes, little-endian, then the text), an entry number and
//         the bytes of that wave entry, placed into a small generated package that is zipped again, so mutations
//         reach the configuration and wave readers behind an intact archive.
// Beyond not crashing: a success has a handler whose every cell holds at least `length` readable samples (each one
// is read, so a short buffer shows under the address sanitizer); a failure has no handler.
#include "cabinet/ZelvikCabinet.h"
#include "core/HeapBlock.h"
#include "core/ZipFile.h"
#include "tools/cabinets/CabinetPackageGenerator.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

Vantor::cabinets::PackageSettings smallPackage()
{
    Vantor::cabinets::PackageSettings settings;
    settings.name = "Fuzz";
    settings.numCircles = 2;
    settings.numAngles = 1;
    settings.numDistances = 2;
    settings.numRotations = 2;
    settings.length = 64;
    return settings;
}

void loadAndCheck(const unsigned char* data, size_t size)
{
    Vantor::HeapBlock<unsigned char> block(static_cast<int64_t>(size));
    if (size > 0)
        std::memcpy(block.data(), data, size);
    Vantor::ZipFile zip(block);
    ZelvikCabinet cabinet(zip);
    if (cabinet.status.failed()) {
        check(cabinet.irHandler == nullptr);
        return;
    }
    check(cabinet.irHandler != nullptr);
    const Vantor::RadialIR4DCabinetProcessor::IRHandler& grid = *cabinet.irHandler;
    check(grid.length >= 64 && grid.getNumCells() >= 8 && grid.getNumCells() <= 4096);
    // Reading every sample lets the address sanitizer see a response shorter than the grid claims.
    volatile float sum = 0.0f;
    for (int32_t c = 0; c < grid.numCircles; ++c)
        for (int32_t a = 0; a < grid.numAngles; ++a)
            for (int32_t d = 0; d < grid.numDistances; ++d)
                for (int32_t r = 0; r < grid.numRotations; ++r) {
                    const float* samples = grid.getResponse(c, a, d, r);
                    check(samples != nullptr);
                    for (int32_t i = 0; i < grid.length; ++i)
                        sum = sum + samples[i];
                }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    if ((data[0] & 1) == 0) {
        loadAndCheck(data + 1, size - 1);
        return 0;
    }

    static const Vantor::cabinets::Package base = Vantor::cabinets::generatePackage(smallPackage());
    size_t at = 1;
    if (size < at + 2)
        return 0;
    const size_t configLength = std::min<size_t>(data[at] | size_t{data[at + 1]} << 8, size - at - 2);
    at += 2;
    std::vector<Vantor::cabinets::ZipMember> members = base.members;
    members[0].data.assign(data + at, data + at + configLength);
    at += configLength;
    if (at < size) {
        const size_t entry = 1 + data[at] % (members.size() - 1);
        ++at;
        members[entry].data.assign(data + at, data + size);
    }
    const Vantor::cabinets::Bytes archive = Vantor::cabinets::writeZip(members);
    loadAndCheck(archive.data(), archive.size());
    return 0;
}
