/*
 * Builds a cabinet package in memory and writes it to disk: a zip archive with a JSON
 * configuration and one mono wave file per microphone position, plus a text manifest with a digest
 * of each cell's samples. The settings drive everything: the name selects the physical model, the
 * grid sizes give the positions, and each response is encoded as a wave file while its decoded
 * samples are kept for the manifest. Malformed packages start from the same valid member list,
 * change members or configuration text, and are zipped again. They rely on the member order that
 * generation fixes: configuration first, then the responses.
 */
#include "tools/cabinets/CabinetPackageGenerator.h"

#include "tools/cabinets/CabinetModel.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace Vantor::cabinets {
namespace {

// Hashes byte by byte with 64-bit FNV-1a; the multiplication wraps modulo 2^64, which unsigned
// arithmetic defines. Passing an earlier result as `hash` continues it over further data.
uint64_t fnv1a(const void* data, size_t size, uint64_t hash = 0xCBF29CE484222325ull)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001B3ull;
    }
    return hash;
}

// Writes the shortest text that reads back as the same double, independent of the locale, so a
// decimal comma can never get into the JSON: 0.025 gives "0.025" and 48000.0 gives "48000".
std::string number(double value)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof(text), value);
    return std::string(text, result.ptr);
}

// Appends the low `numBytes` bytes, least significant first, as both RIFF and zip need; higher
// bytes are dropped. put(out, 0x0102, 2) appends 02 01.
void put(Bytes& out, uint64_t value, int numBytes)
{
    for (int i = 0; i < numBytes; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// Reads exactly four characters, so `tag` must have at least four; the space in "fmt " is part of
// the tag.
void putTag(Bytes& out, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(tag[i]));
}

// The response of one placement, from the physical model the package's name selects (CabinetModel.h).
std::vector<double> synthesise(const PackageSettings& s, int32_t circle, int32_t angle, int32_t distance,
                               int32_t rotation)
{
    Placement placement;
    // Maps the index to 0 .. 1 with the last circle on the rim: of 5 circles, circle 2 gives 2 / 4
    // = 0.5. The lower bound of 1 on the divisor turns an axis with a single step into position 0
    // instead of a division by zero; distance and rotation do the same.
    placement.radius = static_cast<double>(circle) / std::max(1, s.numCircles - 1);
    placement.side = angle % 2;
    placement.depth = static_cast<double>(distance) / std::max(1, s.numDistances - 1);
    // Linear between the two ends: with 0.02 m and 0.10 m, a depth of 0.5 gives 0.06 m. The ends
    // come from the settings, not from the model, so they must match what the configuration states
    // as zmin and zmax.
    placement.metres = s.zMinMetres + (s.zMaxMetres - s.zMinMetres) * placement.depth;
    placement.rotation = static_cast<double>(rotation) / std::max(1, s.numRotations - 1);
    return modelResponse(cabinetModelFor(s.name), placement, std::max(1, s.length), s.sampleRate);
}

// What the reader decodes from a stored sample.
float decoded(double value, bool floatSamples)
{
    // Float samples are stored as they are, so narrowing to float is the whole round trip.
    if (floatSamples)
        return static_cast<float>(value);
    // The same rounding and clamping as in waveFile; the two must change together, or the manifest
    // digests no longer describe the stored samples.
    const long q = std::clamp(std::lround(value * 8388607.0), -8388608L, 8388607L);
    // Writing scales by 2^23 - 1 but reading divides by 2^23, so 1.0 is stored as 8388607 and
    // comes back as about 0.99999988. The cast to float is exact, because a float holds every
    // integer up to 2^24.
    return static_cast<float>(q) * (1.0f / 8388608.0f);
}

} // namespace

// Writes the configuration as JSON after applying the edits in list order. An edit with a key
// replaces, appends or, without a value, removes one field; an edit without a key replaces or
// removes its whole section. Values go in as raw text, so an edit can give a field the wrong type
// or a number no setting could hold; a JSON string must bring its own quotes. An edit that names
// none of the sections has no effect.
std::string configText(const PackageSettings& s, const std::vector<Edit>& edits)
{
    using Fields = std::vector<std::pair<std::string, std::string>>;
    std::vector<std::pair<std::string, Fields>> sections = {{"IRs",
                                                             {{"nc", std::to_string(s.numCircles)},
                                                              {"na", std::to_string(s.numAngles)},
                                                              {"nd", std::to_string(s.numDistances)},
                                                              {"nr", std::to_string(s.numRotations)},
                                                              {"ns", std::to_string(s.length)},
                                                              {"sr", number(s.sampleRate)}}},
                                                            {"Load", {}},
                                                            {"Render",
                                                             {{"sdd", s.distanceDelay ? "true" : "false"},
                                                              {"zmin", number(s.zMinMetres)},
                                                              {"zmax", number(s.zMaxMetres)},
                                                              {"rgl", number(s.rGainLawDb)},
                                                              {"zgl", number(s.zGainLawDb)},
                                                              {"wgl", number(s.wGainLawDb)}}}};
    // Key k names load[k], so this order must follow that of the settings' array. The fields go
    // into sections[1], which ties the position of "Load" in the list above.
    const char* loadKeys[11] = {"R0", "R1", "R2", "R3", "R4", "RP", "RX", "C1", "L1", "L2", "L3"};
    for (int k = 0; k < 11; ++k)
        sections[1].second.push_back({loadKeys[k], number(s.load[static_cast<size_t>(k)])});

    std::string text = "{ ";
    bool firstSection = true;
    for (auto& [section, fields] : sections) {
        std::optional<std::string> whole;
        bool removed = false;
        for (const Edit& e : edits) {
            // Sections are matched one at a time, so edits to different sections may be mixed in
            // any order.
            if (e.section != section)
                continue;
            if (e.key.empty()) {
                // The last whole-section edit wins: a value after a removal brings the section
                // back, and a removal after a value drops it. Field edits to a section replaced
                // this way do not show.
                whole = e.value;
                removed = !e.value;
                continue;
            }
            auto it = std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.first == e.key; });
            if (!e.value) {
                if (it != fields.end())
                    fields.erase(it);
            } else if (it != fields.end()) {
                it->second = *e.value;
            } else {
                // A key the section does not have yet is added at its end, which also restores a
                // field that an earlier edit removed.
                fields.push_back({e.key, *e.value});
            }
        }
        if (removed)
            continue;
        // The separator depends on what has been written, not on the position in the list, so
        // removing the first section leaves no leading comma.
        text += firstSection ? "" : ", ";
        firstSection = false;
        text += "\"" + section + "\" : ";
        if (whole) {
            text += *whole;
            continue;
        }
        text += "{ ";
        for (size_t i = 0; i < fields.size(); ++i)
            text += (i > 0 ? ", \"" : "\"") + fields[i].first + "\" : " + fields[i].second;
        text += " }";
    }
    return text + " }";
}

namespace {

Bytes textBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// Compresses in one call. The negative window size asks zlib for a raw deflate stream without its
// own header and checksum, which is the form zip members hold.
Bytes deflated(const Bytes& data)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    // The bound depends on the stream's parameters, so it is taken after initialisation. A buffer
    // of this size lets a single deflate call with Z_FINISH complete; it is then cut to the bytes
    // produced.
    Bytes out(deflateBound(&stream, static_cast<uLong>(data.size())));
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

} // namespace

// Circle 0 gets the letter C whatever the angle, because all angles meet in the centre and share
// one file. Elsewhere angle 0 is R and any other is L: circle 2, angle 1, distance 3, rotation 0
// gives "P_D03_AL02_W00.wav".
std::string entryName(int32_t circle, int32_t angle, int32_t distance, int32_t rotation)
{
    const char letter = circle == 0 ? 'C' : angle == 0 ? 'R' : 'L';
    char text[32];
    std::snprintf(text, sizeof(text), "P_D%02d_A%c%02d_W%02d.wav", distance, letter, circle, rotation);
    return text;
}

// Hashes the floats' bytes in memory, so two sample sets match only when they are bit-identical;
// 0.0 and -0.0 differ. The text is 16 hexadecimal digits with leading zeros, hence 17 characters
// with the terminator.
std::string digest(const float* samples, size_t count)
{
    char text[17];
    std::snprintf(text, sizeof(text), "%016llx",
                  static_cast<unsigned long long>(fnv1a(samples, count * sizeof(float))));
    return text;
}

std::string configText(const PackageSettings& settings)
{
    return configText(settings, {});
}

// Writes a 44-byte header and one channel of samples, as 32-bit float or 24-bit integer. With one
// channel the block size equals the sample width, which is why `width` also serves as block
// alignment and as the factor of the byte rate.
Bytes waveFile(const std::vector<double>& samples, double sampleRate, bool floatSamples)
{
    const uint32_t width = floatSamples ? 4 : 3;
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size()) * width;
    const uint32_t rate = static_cast<uint32_t>(std::lround(sampleRate));
    Bytes out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    // Counts everything after this field: "WAVE" (4), the format chunk's header (8) and body (16),
    // the data chunk's header (8) and the samples. 100 samples of 24 bits give 36 + 300 = 336.
    put(out, 4 + 8 + 16 + 8 + dataBytes, 4);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put(out, 16, 4);
    // Format tag 3 is IEEE float, 1 is integer PCM.
    put(out, floatSamples ? 3 : 1, 2);
    put(out, 1, 2);
    put(out, rate, 4);
    put(out, rate * width, 4);
    put(out, width, 2);
    put(out, width * 8, 2);
    putTag(out, "data");
    put(out, dataBytes, 4);
    for (double v : samples) {
        if (floatSamples) {
            const float f = static_cast<float>(v);
            uint32_t bits;
            // Copies the bit pattern, so that put can write it in little-endian order on any host;
            // a cast would convert the value instead.
            std::memcpy(&bits, &f, 4);
            put(out, bits, 4);
        } else {
            const long q = std::clamp(std::lround(v * 8388607.0), -8388608L, 8388607L);
            // The low 24 bits of the two's complement value are the stored sample: -1 becomes FF
            // FF FF.
            put(out, static_cast<uint32_t>(q) & 0xFFFFFFu, 3);
        }
    }
    return out;
}

// Writes each member behind its local header and collects the central directory in a second
// buffer, since the directory has to follow all members. Sizes and offsets are 32-bit and the
// member count 16-bit, so the archive must stay within the limits of plain zip.
Bytes writeZip(const std::vector<ZipMember>& members)
{
    // A constant date and time keep the clock out of the archive, so regenerating a package does
    // not change it for that reason.
    constexpr uint16_t dosDate = (0 << 9) | (1 << 5) | 1; // 1980-01-01
    Bytes out, directory;
    for (const ZipMember& m : members) {
        // The checksum covers the uncompressed data. Flipping its lowest bit makes it wrong in
        // both headers while the data stays intact, so the checksum alone is at fault.
        const uint32_t crc = static_cast<uint32_t>(crc32(0, m.data.data(), static_cast<uInt>(m.data.size()))) ^
                             (m.damageChecksum ? 1u : 0u);
        const Bytes stored = m.deflate ? deflated(m.data) : m.data;
        // Taken before the local header is appended, because the directory must point at that
        // header and not at the data behind it.
        const uint32_t offset = static_cast<uint32_t>(out.size());
        // Local and central headers share these fields in the same order; the central one adds its
        // own before, between and after them. One function for both keeps the two descriptions of
        // a member from disagreeing.
        auto header = [&](Bytes& b, bool central) {
            put(b, central ? 0x02014B50 : 0x04034B50, 4);
            if (central)
                put(b, 20, 2); // made by
            put(b, 20, 2);     // needed to extract
            put(b, 0, 2);      // flags
            put(b, m.deflate ? 8 : 0, 2);
            put(b, 0, 2); // time
            put(b, dosDate, 2);
            put(b, crc, 4);
            // Stored size first, then uncompressed size; the two are equal for a member that is
            // not deflated.
            put(b, stored.size(), 4);
            put(b, m.data.size(), 4);
            put(b, m.name.size(), 2);
            put(b, 0, 2); // extra
            if (central) {
                put(b, 0, 2); // comment
                put(b, 0, 2); // disk
                put(b, 0, 2); // internal attributes
                put(b, 0, 4); // external attributes
                put(b, offset, 4);
            }
            b.insert(b.end(), m.name.begin(), m.name.end());
        };
        header(out, false);
        out.insert(out.end(), stored.begin(), stored.end());
        header(directory, true);
    }
    // The end record needs the directory's start and size, so the start is noted before the
    // directory is appended.
    const uint32_t directoryOffset = static_cast<uint32_t>(out.size());
    out.insert(out.end(), directory.begin(), directory.end());
    put(out, 0x06054B50, 4);
    // This disk's number and the disk where the directory starts, both 0 for an archive in one
    // piece. The two equal counts below are the entries on this disk and in total.
    put(out, 0, 2);
    put(out, 0, 2);
    put(out, members.size(), 2);
    put(out, members.size(), 2);
    put(out, directory.size(), 4);
    put(out, directoryOffset, 4);
    put(out, 0, 2);
    return out;
}

// Renders the grid once and derives archive, cells and manifest from the same responses. Members
// hold one file per distinct position, while cells cover the full grid: 3 circles, 2 angles, 3
// distances and 2 rotations make 36 cells but (1 + 2 * 2) * 3 * 2 = 30 responses, as the centre
// has no angles.
Package generatePackage(const PackageSettings& s)
{
    Package package;
    package.members.push_back({"Config.json", textBytes(configText(s))});
    package.cells.resize(
        static_cast<size_t>(std::max(0, s.numCircles * s.numAngles * s.numDistances * s.numRotations)));
    for (int32_t c = 0; c < s.numCircles; ++c)
        for (int32_t a = 0; a < (c == 0 ? 1 : s.numAngles); ++a)
            for (int32_t d = 0; d < s.numDistances; ++d)
                for (int32_t r = 0; r < s.numRotations; ++r) {
                    const std::vector<double> response = synthesise(s, c, a, d, r);
                    const std::string name = entryName(c, a, d, r);
                    package.members.push_back({name, waveFile(response, s.sampleRate, s.floatSamples)});
                    // Cells keep what a reader gets back after quantisation, not the model's
                    // doubles, so the digests can be compared with decoded files.
                    std::vector<float> samples(response.size());
                    std::transform(response.begin(), response.end(), samples.begin(),
                                   [&](double v) { return decoded(v, s.floatSamples); });
                    // The centre's response fills the cells of every angle; elsewhere the loop
                    // runs once, for its own angle.
                    for (int32_t angle = (c == 0 ? 0 : a); angle <= (c == 0 ? s.numAngles - 1 : a); ++angle) {
                        // Rotation varies fastest, then distance, angle and circle. With 2 angles,
                        // 3 distances and 2 rotations, circle 1, angle 0, distance 2, rotation 1
                        // is cell ((2 + 0) * 3 + 2) * 2 + 1 = 17.
                        Cell& cell = package.cells[static_cast<size_t>(
                            ((c * s.numAngles + angle) * s.numDistances + d) * s.numRotations + r)];
                        cell = {c, angle, d, r, name, samples};
                    }
                }
    package.archive = writeZip(package.members);
    package.manifest = "# " + s.name + " nc " + std::to_string(s.numCircles) + " na " + std::to_string(s.numAngles) +
                       " nd " + std::to_string(s.numDistances) + " nr " + std::to_string(s.numRotations) + " ns " +
                       std::to_string(s.length) + " sr " + number(s.sampleRate) + "\n";
    // One line per cell in index order. The centre's entry name and digest therefore repeat for
    // each angle.
    for (const Cell& cell : package.cells)
        package.manifest += std::to_string(cell.circle) + " " + std::to_string(cell.angle) + " " +
                            std::to_string(cell.distance) + " " + std::to_string(cell.rotation) + " " + cell.entryName +
                            " " + std::to_string(cell.samples.size()) + " " +
                            digest(cell.samples.data(), cell.samples.size()) + "\n";
    return package;
}

// Takes distances and gain laws from the model the name selects and leaves the other settings at
// their defaults. Synthesis looks the model up again by name, so changing the name afterwards
// changes the sound but not these distances and laws.
PackageSettings builtInSettings(const std::string& name)
{
    const CabinetModel model = cabinetModelFor(name);
    PackageSettings settings;
    settings.name = name;
    settings.zMinMetres = model.nearMetres;
    settings.zMaxMetres = model.farMetres;
    settings.rGainLawDb = model.radiusLawDb;
    settings.zGainLawDb = model.distanceLawDb;
    settings.wGainLawDb = model.rotationLawDb;
    return settings;
}

namespace {
// Declared ahead because the two public functions below call it before its definition.
std::vector<MalformedPackage> variants(const PackageSettings& s, const std::string& only,
                                       std::vector<std::string>* names);
} // namespace

std::vector<MalformedPackage> malformedPackages(const PackageSettings& s, const std::string& only)
{
    return variants(s, only, nullptr);
}

// Runs the same code as the build, so the list cannot drift from the variants that exist. The
// default settings serve just to make the base package, from which nothing is built here.
std::vector<std::string> malformedPackageNames()
{
    std::vector<std::string> names;
    variants(PackageSettings(), {}, &names);
    return names;
}

namespace {

// Builds the variants that `only` names (all when empty), or with `names` only lists them.
std::vector<MalformedPackage> variants(const PackageSettings& s, const std::string& only,
                                       std::vector<std::string>* names)
{
    // Decides for each variant whether it is built. When listing, it records the name and answers
    // false, so the bodies below do not run; each variant must therefore ask exactly once, with
    // the same name it is added under.
    auto want = [&](const char* name) {
        if (names != nullptr)
            names->push_back(name);
        return names == nullptr && (only.empty() || only == name);
    };
    const Package valid = generatePackage(s);
    const std::vector<ZipMember>& base = valid.members;
    std::vector<MalformedPackage> out;
    auto add = [&](const std::string& name, std::vector<ZipMember> members) {
        out.push_back({name, writeZip(members)});
    };
    // Replaces the configuration's text and keeps the responses. Its checksum and sizes are
    // computed afresh by writeZip, so the archive itself stays valid and the text is the sole
    // fault.
    auto withConfig = [&](const std::string& text) {
        std::vector<ZipMember> members = base;
        members[0].data = textBytes(text);
        return members;
    };
    auto edited = [&](std::vector<Edit> edits) { return withConfig(configText(s, edits)); };
    // A silent wave file with about this many bytes of samples; the division rounds down to whole
    // samples and the 44-byte header comes on top.
    auto zeros = [&](size_t bytes) {
        return waveFile(std::vector<double>(bytes / (s.floatSamples ? 4 : 3), 0.0), s.sampleRate, s.floatSamples);
    };

    // The reader's own faults.
    if (want("no-config"))
        add("no-config", std::vector<ZipMember>(base.begin() + 1, base.end()));
    if (want("lower-case-config")) {
        std::vector<ZipMember> members = base;
        members[0].name = "config.json";
        add("lower-case-config", members);
    }
    if (want("config-checksum")) {
        std::vector<ZipMember> members = base;
        members[0].damageChecksum = true;
        add("config-checksum", members);
    }
    // Ends inside the literal `true` with both objects still open.
    if (want("invalid-json"))
        add("invalid-json", withConfig("{ \"IRs\" : { \"nc\" : tru"));
    if (want("array-root"))
        add("array-root", withConfig("[ 1, 2, 3 ]"));
    if (want("no-render"))
        add("no-render", edited({{"Render", "", std::nullopt}}));
    if (want("response-checksum")) {
        std::vector<ZipMember> members = base;
        // Member 0 is the configuration, so member 2 is the second response. This and the variants
        // that borrow its data need a grid with at least two responses.
        members[2].damageChecksum = true;
        add("response-checksum", members);
    }
    if (want("response-not-audio")) {
        std::vector<ZipMember> members = base;
        members[2].data = textBytes("not a wave file, only text");
        add("response-not-audio", members);
    }

    // One broken rule each.
    if (want("irs-not-object"))
        add("irs-not-object", edited({{"IRs", "", "[ 3, 2, 3, 2 ]"}}));
    if (want("load-not-object"))
        add("load-not-object", edited({{"Load", "", "\"heavy\""}}));
    if (want("render-not-object"))
        add("render-not-object", edited({{"Render", "", "5"}}));
    if (want("nc-below-two"))
        add("nc-below-two", edited({{"IRs", "nc", "1"}}));
    if (want("na-above-two"))
        add("na-above-two", edited({{"IRs", "na", "3"}}));
    // Equal to a whole number but written with a fraction, which tests the type and not the value.
    if (want("nd-double"))
        add("nd-double", edited({{"IRs", "nd", "3.0"}}));
    if (want("nr-missing"))
        add("nr-missing", edited({{"IRs", "nr", std::nullopt}}));
    // 65 * 8 * 4 = 2080 cells per angle, or 4160 with two angles; 64 circles would give 4096.
    if (want("too-many-cells"))
        add("too-many-cells", edited({{"IRs", "nc", "65"}, {"IRs", "nd", "8"}, {"IRs", "nr", "4"}}));
    // Each count fits a signed 32-bit integer, but their product, about 4.6e18, does not.
    if (want("cells-overflow"))
        add("cells-overflow", edited({{"IRs", "nc", "2147483647"}, {"IRs", "nd", "2147483647"}}));
    if (want("ns-short"))
        add("ns-short", edited({{"IRs", "ns", "63"}}));
    if (want("ns-long"))
        add("ns-long", edited({{"IRs", "ns", "65537"}}));
    if (want("ns-string"))
        add("ns-string", edited({{"IRs", "ns", "\"2048\""}}));
    if (want("sr-missing"))
        add("sr-missing", edited({{"IRs", "sr", std::nullopt}}));
    if (want("sr-low"))
        add("sr-low", edited({{"IRs", "sr", "7999.5"}}));
    if (want("sr-high"))
        add("sr-high", edited({{"IRs", "sr", "384001"}}));
    if (want("sr-string"))
        add("sr-string", edited({{"IRs", "sr", "\"48000\""}}));
    // Well-formed as a JSON number, yet beyond the largest double of about 1.8e308.
    if (want("sr-overflowing"))
        add("sr-overflowing", edited({{"IRs", "sr", "1e999"}}));
    if (want("zmin-negative"))
        add("zmin-negative", edited({{"Render", "zmin", "-0.1"}}));
    // Breaks the order of the two distances only while the settings' zmax is below 2.5.
    if (want("zmin-above-zmax"))
        add("zmin-above-zmax", edited({{"Render", "zmin", "2.5"}}));
    if (want("zmax-beyond-ten"))
        add("zmax-beyond-ten", edited({{"Render", "zmax", "10.5"}}));
    if (want("gain-law-beyond-sixty"))
        add("gain-law-beyond-sixty", edited({{"Render", "rgl", "60.5"}}));
    if (want("gain-law-below-minus-sixty"))
        add("gain-law-below-minus-sixty", edited({{"Render", "zgl", "-60.5"}}));
    if (want("load-negative"))
        add("load-negative", edited({{"Load", "R3", "-0.5"}}));
    if (want("load-negative-exponent"))
        add("load-negative-exponent", edited({{"Load", "L2", "-2e-3"}}));
    if (want("name-short")) {
        std::vector<ZipMember> members = base;
        // An additional entry with valid audio: the grid stays complete, so the name is what is
        // wrong. The next two variants work the same way.
        members.push_back({"P.wav", base[2].data});
        add("name-short", members);
    }
    if (want("name-outside-grid")) {
        std::vector<ZipMember> members = base;
        // Distances run from 0 to numDistances - 1, so this is one past the end: 3 distances give
        // "P_D03_AR01_W00.wav".
        members.push_back({entryName(1, 0, s.numDistances, 0), base[2].data});
        add("name-outside-grid", members);
    }
    if (want("name-negative")) {
        std::vector<ZipMember> members = base;
        // "-1" takes the same two characters as a valid index, so the name has the right length
        // and layout.
        members.push_back({"P_D-1_AR01_W00.wav", base[2].data});
        add("name-negative", members);
    }
    if (want("name-traversal")) {
        // Names that would lead out of a folder: the archive reader does not list them, so their cells stay empty.
        std::vector<ZipMember> members = base;
        // The first name begins with a complete valid entry name before it climbs out; the second
        // uses a backslash. Renaming member 3 requires at least three responses.
        members[2].name = "P_D00_AC00_W00.wav/../../escape.wav";
        members[3].name = "P..\\" + base[3].name;
        add("name-traversal", members);
    }
    if (want("cell-missing"))
        add("cell-missing", [&] {
            std::vector<ZipMember> members = base;
            // Drops the last response, the one at the highest circle, angle, distance and
            // rotation.
            members.pop_back();
            return members;
        }());
    if (want("cell-short")) {
        std::vector<ZipMember> members = base;
        // One sample fewer than the configuration's ns, in an otherwise valid wave file.
        std::vector<double> shortResponse(static_cast<size_t>(std::max(0, s.length - 1)), 0.25);
        members.back().data = waveFile(shortResponse, s.sampleRate, s.floatSamples);
        add("cell-short", members);
    }
    if (want("config-too-large")) {
        // The reader stops after the root value, so the padding leaves the configuration itself intact.
        std::vector<ZipMember> members = base;
        // One byte more than 1 MiB. Deflating shrinks the run of spaces to very little, so the
        // size shows in the uncompressed length and not in the file on disk.
        members[0].data.resize((size_t{1} << 20) + 1, ' ');
        members[0].deflate = true;
        add("config-too-large", members);
    }
    if (want("response-too-large")) {
        std::vector<ZipMember> members = base;
        members.back().data = zeros((size_t{16} << 20) + 64);
        members.back().deflate = true;
        add("response-too-large", members);
    }
    if (want("responses-too-large")) {
        std::vector<ZipMember> members = base;
        // Five responses of 13 MiB make 65 MiB together, while each stays below the 16 MiB of the
        // variant before, so it is their sum that is large. The second bound keeps small grids
        // within the list.
        for (size_t i = 2; i < 7 && i < members.size(); ++i) {
            members[i].data = zeros(size_t{13} << 20);
            members[i].deflate = true;
        }
        add("responses-too-large", members);
    }
    return out;
}

} // namespace

// Writes the package and its manifest, then on request the malformed variants into a subfolder.
// Returns an empty string on success or the first error, after which nothing more is written. A
// variant name that matches none writes no variant and is not an error.
std::string writePackage(const std::string& folder, const PackageSettings& settings, bool malformed,
                         const std::string& onlyVariant)
{
    namespace fs = std::filesystem;
    auto write = [](const fs::path& path, const void* data, size_t size) -> std::string {
        // A failed open leaves the stream in its failed state, so the write does nothing and the
        // check below reports the path.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        return out ? std::string() : "cannot write " + path.string();
    };
    std::error_code ignored;
    // The error code keeps this from throwing; a folder that could not be made shows up as a
    // failed write below.
    fs::create_directories(folder, ignored);
    const Package package = generatePackage(settings);
    std::string error =
        write(fs::path(folder) / (settings.name + ".zvc"), package.archive.data(), package.archive.size());
    if (error.empty())
        error =
            write(fs::path(folder) / (settings.name + ".manifest"), package.manifest.data(), package.manifest.size());
    if (!error.empty() || !malformed)
        return error;
    const fs::path malformedFolder = fs::path(folder) / "malformed";
    fs::create_directories(malformedFolder, ignored);
    for (const MalformedPackage& variant : malformedPackages(settings, onlyVariant)) {
        error = write(malformedFolder / (settings.name + "-" + variant.name + ".zvc"), variant.archive.data(),
                      variant.archive.size());
        if (!error.empty())
            return error;
    }
    return {};
}

} // namespace Vantor::cabinets
