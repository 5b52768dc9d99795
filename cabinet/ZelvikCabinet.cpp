/*
 * Builds a cabinet from a zip archive, or a pass-through one from a load alone. loadPackage checks
 * the whole configuration first, then creates the response grid and hands over to readResponses,
 * which checks the names and declared sizes of the response entries, decodes them and confirms
 * that no cell is left empty or short. A fault at any step goes through fail, which drops the grid
 * and records the reason in status. The grid holds pointers into the samples of the decoded files,
 * so irFiles must live at least as long as irHandler.
 */
#include "cabinet/ZelvikCabinet.h"

#include "core/HeapBlock.h"
#include "core/JSON.h"
#include "core/MemoryOutputStream.h"
#include "core/Variant.h"

#include <cmath>
#include <string>
#include <vector>

const ZelvikCabinet::SpeakerLoad ZelvikCabinet::defaultSpeakerLoad = {0.0,    4.0,   0.001, 0.001, 0.001, 14382.0,
                                                                      0.0105, 1e-12, 1e-12, 1e-12, 1e-12};

const ZelvikCabinet::SpeakerLoad ZelvikCabinet::initialSpeakerLoad = {
    32.0, 0.9425, 63.685, 8.84, 3.75, 14382.0, 0.0105, 0.00044, 0.0004875, 0.00275, 0.003};

const std::array<const char*, ZelvikCabinet::speakerLoadSize> ZelvikCabinet::speakerLoadKeys = {
    "R0", "R1", "R2", "R3", "R4", "RP", "RX", "C1", "L1", "L2", "L3"};

namespace {

constexpr const char* configName = "Config.json";
constexpr const char* noConfig = "Error retrieving Cabinet config file, content may be corrupted";
constexpr const char* configUnreadable = "Error reading cabinet file";
constexpr const char* configUnparsable = "Error parsing Cabinet config file";
constexpr const char* configIncomplete = "Cabinet config file is missing mandatory data";
constexpr const char* entryUnreadable = "Error extracting IR, data may be corrupted";
constexpr const char* entryUndecodable = "Error loading IR, data may be corrupted";

constexpr const char* configTooLarge = "Cabinet config file is larger than 1 MB";
constexpr const char* sectionsNotObjects = "Cabinet config file: \"IRs\", \"Load\" and \"Render\" must be objects";
constexpr const char* badGrid =
    "Cabinet config file: \"nc\", \"nd\" and \"nr\" must be integers of 2 or more and \"na\" "
    "1 or 2, with at most 4096 cells";
constexpr const char* badLength = "Cabinet config file: \"ns\" must be an integer from 64 to 65536";
constexpr const char* badRate = "Cabinet config file: \"sr\" must be a number from 8000 to 384000 Hz";
constexpr const char* badRender =
    "Cabinet config file: \"Render\" needs 0 <= zmin <= zmax <= 10 m and gain laws within "
    "60 dB";
constexpr const char* badLoad = "Cabinet config file: every \"Load\" value must be a finite number of 0 or more";
constexpr const char* badEntryName = "IR entry name does not give a position inside the cabinet grid";
constexpr const char* incompleteGrid = "Cabinet grid incomplete: a cell has no IR of \"ns\" samples or more";
constexpr const char* entryTooLarge = "IR entry larger than 16 MB";
constexpr const char* entriesTooLarge = "IR entries larger than 64 MB in total";

// The first sample is 1 and the other 63 are zero, so convolving with it returns the input. The
// count must match the length given to the transparent grid.
constexpr float unitImpulse[64] = {1.0f};

// A response entry lies at the archive's top level, begins with "P" and ends with ".wav", case included.
bool isResponseEntry(const Vantor::String& name)
{
    // "P.wav", five characters, passes here and is then refused by readResponses for its length,
    // whereas "readme.txt" or "P/a.wav" is passed over without an error.
    const std::string text = name.toStdString();
    if (text.size() < 5 || text[0] != 'P' || text.compare(text.size() - 4, 4, ".wav") != 0)
        return false;
    return text.find_first_of("/\\") == std::string::npos;
}

// The centre has no angle, so its letter cannot place it outside the grid.
ZelvikCabinet::GridPosition cellOf(const Vantor::String& name)
{
    ZelvikCabinet::GridPosition position = ZelvikCabinet::parseGridPosition(name);
    if (position.circle == 0)
        position.angle = 0;
    return position;
}

bool withinGainLaw(double value)
{
    return std::isfinite(value) && std::fabs(value) <= ZelvikCabinet::maxGainLawDb;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

// The success set here is what loadPackage returns if it finds no fault, so it must be in place
// before the call.
ZelvikCabinet::ZelvikCabinet(Vantor::ZipFile& package)
    : speakerLoad(initialSpeakerLoad), status(true, Vantor::String("Not initialized"))
{
    loadPackage(package);
}

ZelvikCabinet::ZelvikCabinet(const SpeakerLoad& load)
    : speakerLoad(load), irHandler(std::make_unique<Vantor::RadialIR4DCabinetProcessor::IRHandler>(2, 2, 2, 2, 64, 44100.0f)),
      status(true, Vantor::String("Transparent Cabinet"))
{
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t a = 0; a < 2; ++a)
            for (int32_t d = 0; d < 2; ++d)
                for (int32_t r = 0; r < 2; ++r)
                    irHandler->setResponse(unitImpulse, c, a, d, r);
}

ZelvikCabinet::~ZelvikCabinet()
{
    // The grid points into irFiles, so it goes first; the explicit reset keeps that true even if
    // the members are declared in another order.
    irHandler.reset();
}

// Callers share this one object, so none of them may delete or alter it.
ZelvikCabinet* ZelvikCabinet::getTransparentCabinet()
{
    static ZelvikCabinet transparent(defaultSpeakerLoad);
    return &transparent;
}

Vantor::Result ZelvikCabinet::fail(const char* message)
{
    // A grid that is not complete and checked must never be handed out, not even by mistake.
    irHandler.reset();
    status = Vantor::Result::failure(Vantor::String(message));
    return status;
}

// A sign uses up one of the two characters, so results run from -9 to 99. A blank then 7 gives 7,
// "-3" gives -3, "4x" stops at the x and gives 4, and "x4" gives 0.
int32_t ZelvikCabinet::parseTwoDigits(char first, char second) noexcept
{
    const char window[2] = {first, second};
    int i = 0;
    while (i < 2 && isBlank(window[i]))
        ++i;
    bool negative = false;
    if (i < 2 && (window[i] == '+' || window[i] == '-')) {
        negative = window[i] == '-';
        ++i;
    }
    int32_t value = 0;
    for (; i < 2 && window[i] >= '0' && window[i] <= '9'; ++i)
        value = value * 10 + (window[i] - '0');
    return negative ? -value : value;
}

// For "P_D03_AL02_W01.wav" characters 3-4 give distance 3, the L at 7 angle 1, 8-9 circle 2 and
// 12-13 rotation 1. Nothing is checked here: the letters around the fields are ignored and a
// malformed name still gives a position, so the caller must test it against the grid.
ZelvikCabinet::GridPosition ZelvikCabinet::parseGridPosition(const Vantor::String& name) noexcept
{
    const char* text = name.toRawUTF8();
    const int64_t size = text != nullptr ? name.getNumBytes(false) : 0;
    auto at = [&](int64_t index) { return index < size ? text[index] : ' '; };
    GridPosition position;
    position.distance = parseTwoDigits(at(3), at(4));
    position.angle = at(7) == 'R' || at(7) == 'C' ? 0 : 1;
    position.circle = parseTwoDigits(at(8), at(9));
    position.rotation = parseTwoDigits(at(12), at(13));
    return position;
}

// The order matters: limits are tested before the memory they bound is allocated, and members are
// changed only after the configuration has passed, apart from what fail changes. A failure in
// readResponses thus leaves the package's load in speakerLoad, an earlier one the load set by the
// constructor.
Vantor::Result ZelvikCabinet::loadPackage(Vantor::ZipFile& package)
{
    const Vantor::ZipFile::Entry* config = package.getEntry(Vantor::String(configName));
    if (config == nullptr)
        return fail(noConfig);
    if (config->uncompressedSize > maxConfigBytes)
        return fail(configTooLarge);

    Vantor::HeapBlock<unsigned char> configBytes;
    {
        Vantor::MemoryOutputStream stream(configBytes);
        if (!package.extract(config->index, stream).wasOk())
            return fail(configUnreadable);
    }
    // The first test saw only the size the archive declares; this one counts the bytes that were
    // extracted.
    if (static_cast<uint64_t>(configBytes.size()) > maxConfigBytes)
        return fail(configTooLarge);

    const std::string text(reinterpret_cast<const char*>(configBytes.data()), static_cast<size_t>(configBytes.size()));
    Vantor::Variant root;
    if (!Vantor::JSON::parse(Vantor::String(text), root).wasOk() || !root.isObject())
        return fail(configUnparsable);

    const Vantor::VariantObject& members = root.asObject();
    const Vantor::String irsKey("IRs"), loadKey("Load"), renderKey("Render");
    if (!members.hasProperty(irsKey) || !members.hasProperty(loadKey) || !members.hasProperty(renderKey))
        return fail(configIncomplete);
    const Vantor::Variant& irs = members.getProperty(irsKey);
    const Vantor::Variant& load = members.getProperty(loadKey);
    const Vantor::Variant& render = members.getProperty(renderKey);
    if (!irs.isObject() || !load.isObject() || !render.isObject())
        return fail(sectionsNotObjects);

    auto value = [](const Vantor::Variant& section, const char* key) -> const Vantor::Variant& {
        return section.asObject().getProperty(Vantor::String(key));
    };
    const Vantor::Variant* sizes[5] = {&value(irs, "nc"), &value(irs, "na"), &value(irs, "nd"), &value(irs, "nr"),
                                       &value(irs, "ns")};
    for (int i = 0; i < 4; ++i)
        if (!sizes[i]->isInt())
            return fail(badGrid);
    // 8 x 2 x 16 x 16 makes exactly 4096 cells and passes; with nr 17 it would be 4352 and fail.
    const int32_t nc = sizes[0]->getInt(), na = sizes[1]->getInt(), nd = sizes[2]->getInt(), nr = sizes[3]->getInt();
    // Each size is bounded first, so the product cannot overflow.
    if (nc < 2 || nd < 2 || nr < 2 || na < 1 || na > 2 || nc > maxCells || nd > maxCells || nr > maxCells ||
        int64_t{nc} * na * nd * nr > maxCells)
        return fail(badGrid);
    if (!sizes[4]->isInt() || sizes[4]->getInt() < minLength || sizes[4]->getInt() > maxLength)
        return fail(badLength);
    const int32_t ns = sizes[4]->getInt();
    const double sr = value(irs, "sr").toDouble();
    // Written as a negated range so that NaN, for which these comparisons are false, is refused as
    // well.
    if (!(sr >= minSampleRate && sr <= maxSampleRate))
        return fail(badRate);

    // Gathered in a local array, so one bad value leaves speakerLoad untouched.
    SpeakerLoad packageLoad{};
    for (int k = 0; k < speakerLoadSize; ++k) {
        packageLoad[static_cast<size_t>(k)] = value(load, speakerLoadKeys[static_cast<size_t>(k)]).toDouble();
        if (!std::isfinite(packageLoad[static_cast<size_t>(k)]) || packageLoad[static_cast<size_t>(k)] < 0.0)
            return fail(badLoad);
    }

    const bool distanceDelay = value(render, "sdd").getBool();
    const double zMin = value(render, "zmin").toDouble(), zMax = value(render, "zmax").toDouble();
    const double laws[3] = {value(render, "rgl").toDouble(), value(render, "zgl").toDouble(),
                            value(render, "wgl").toDouble()};
    if (!(zMin >= 0.0 && zMin <= zMax && zMax <= maxDistanceMetres) || !withinGainLaw(laws[0]) ||
        !withinGainLaw(laws[1]) || !withinGainLaw(laws[2]))
        return fail(badRender);

    irHandler = std::make_unique<Vantor::RadialIR4DCabinetProcessor::IRHandler>(nc, na, nd, nr, ns, static_cast<float>(sr));
    speakerLoad = packageLoad;

    const Vantor::Result responses = readResponses(package);
    if (!responses.wasOk())
        return responses;

    irHandler->distanceDelay = distanceDelay;
    irHandler->zMin = static_cast<float>(zMin);
    irHandler->zMax = static_cast<float>(zMax);
    irHandler->rGainLaw = static_cast<float>(laws[0]);
    irHandler->zGainLaw = static_cast<float>(laws[1]);
    irHandler->wGainLaw = static_cast<float>(laws[2]);
    irHandler->baseLevel = 0.0f;
    return status;
}

// Two passes over the same entries: the first costs no extraction, the second decodes and fills
// the grid. fail destroys the handler that grid refers to, so each call to it has to be followed
// by a return at once.
Vantor::Result ZelvikCabinet::readResponses(Vantor::ZipFile& package)
{
    Vantor::RadialIR4DCabinetProcessor::IRHandler& grid = *irHandler;

    // Names and declared sizes are all checked before anything is extracted.
    uint64_t declaredTotal = 0;
    for (int32_t i = 0; i < package.getNumEntries(); ++i) {
        const Vantor::ZipFile::Entry& entry = *package.getEntry(i);
        if (!isResponseEntry(entry.name))
            continue;
        const GridPosition p = cellOf(entry.name);
        if (entry.name.getNumBytes(false) < minEntryNameBytes ||
            !grid.contains(p.circle, p.angle, p.distance, p.rotation))
            return fail(badEntryName);
        if (entry.uncompressedSize > maxEntryBytes)
            return fail(entryTooLarge);
        // An entry adds at most 16 MB and the sum is tested each time, so it cannot overflow. Four
        // entries of 16 MB reach 64 MB and pass, a fifth fails.
        declaredTotal += entry.uncompressedSize;
        if (declaredTotal > maxTotalEntryBytes)
            return fail(entriesTooLarge);
    }

    // Zero marks a cell without an entry, which the final scan then finds too short.
    std::vector<uint32_t> framesPerCell(static_cast<size_t>(grid.getNumCells()), 0);
    uint64_t actualTotal = 0;
    for (int32_t i = 0; i < package.getNumEntries(); ++i) {
        const Vantor::ZipFile::Entry& entry = *package.getEntry(i);
        if (!isResponseEntry(entry.name))
            continue;
        const GridPosition p = cellOf(entry.name);

        Vantor::HeapBlock<unsigned char> bytes;
        {
            Vantor::MemoryOutputStream stream(bytes);
            if (!package.extract(entry.index, stream).wasOk())
                return fail(entryUnreadable);
        }
        const uint64_t size = static_cast<uint64_t>(bytes.size());
        if (size > maxEntryBytes)
            return fail(entryTooLarge);
        actualTotal += size;
        if (actualTotal > maxTotalEntryBytes)
            return fail(entriesTooLarge);

        // irFiles owns the file before decoding starts, so a failed decode leaks nothing. Each
        // file is its own heap object, so the grid's pointers into it survive the growth of the
        // array.
        auto* file = new Vantor::AudioFile;
        irFiles.add(file);
        if (file->loadFromMemory(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(size), 0, 0, 0) !=
            0)
            return fail(entryUndecodable);
        // Only the first channel is used, whatever the file holds.
        grid.setResponse(file->getChannel(0, false), p.circle, p.angle, p.distance, p.rotation);
        // An entry for circle 0 counts for each angle: with two angles, one centre file sets the
        // frame count at angles 0 and 1. Otherwise the scan below, which visits both, could find 0
        // frames at angle 1 and fail.
        const int32_t firstAngle = p.circle == 0 ? 0 : p.angle;
        const int32_t lastAngle = p.circle == 0 ? grid.numAngles - 1 : p.angle;
        for (int32_t a = firstAngle; a <= lastAngle; ++a)
            framesPerCell[static_cast<size_t>(grid.cellIndex(p.circle, a, p.distance, p.rotation))] =
                file->getNumFrames();
    }

    // setResponse is given no frame count, so a file shorter than grid.length has to be caught
    // here; a longer one passes.
    for (int32_t c = 0; c < grid.numCircles; ++c)
        for (int32_t a = 0; a < grid.numAngles; ++a)
            for (int32_t d = 0; d < grid.numDistances; ++d)
                for (int32_t r = 0; r < grid.numRotations; ++r)
                    if (grid.getResponse(c, a, d, r) == nullptr ||
                        framesPerCell[static_cast<size_t>(grid.cellIndex(c, a, d, r))] <
                            static_cast<uint32_t>(grid.length))
                        return fail(incompleteGrid);
    return status;
}
