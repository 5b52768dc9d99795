#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/** Deterministic synthetic cabinet packages: a zip archive holding "Config.json" and one impulse response per
    microphone placement, from the physical cabinet model of CabinetModel.h, named "P_Ddd_ALcc_Wrr.wav", plus a manifest
   of per-cell digests and, on request, malformed variants that each break one rule a package must keep.

    Every response is derived from its grid indices and the package name only; the archive is written by hand with
    fixed timestamps and entry order, so two runs give byte-identical files. Runs on any thread; allocates.
*/
namespace Vantor::cabinets {

using Bytes = std::vector<unsigned char>;

/** What a package declares and how its responses are stored. */
struct PackageSettings
{
    std::string name = "Synthetic Cabinet";
    int32_t numCircles = 3;
    int32_t numAngles = 2;
    int32_t numDistances = 3;
    int32_t numRotations = 2;
    int32_t length = 2048;
    double sampleRate = 48000.0;
    /** 32-bit float entries instead of 24-bit integer PCM. */
    bool floatSamples = false;
    /** "Load": R0, R1, R2, R3, R4, RP, RX, C1, L1, L2, L3. */
    std::array<double, 11> load = {32.0,   0.9425,  63.685,    8.84,    3.75, 14382.0,
                                   0.0105, 0.00044, 0.0004875, 0.00275, 0.003};
    bool distanceDelay = true;
    double zMinMetres = 0.5;
    double zMaxMetres = 2.0;
    double rGainLawDb = 6.0;
    double zGainLawDb = 3.0;
    double wGainLawDb = 2.0;
};

/** One cell of the grid: where it lies, the entry that fills it and the samples a reader decodes from it. */
struct Cell
{
    int32_t circle = 0;
    int32_t angle = 0;
    int32_t distance = 0;
    int32_t rotation = 0;
    std::string entryName;
    std::vector<float> samples;
};

/** One member of an archive as the writer stores it. */
struct ZipMember
{
    std::string name;
    Bytes data;
    /** Deflated instead of stored. */
    bool deflate = false;
    /** Stores a wrong checksum, so that extraction fails. */
    bool damageChecksum = false;
};

/** A generated package. */
struct Package
{
    /** The members in archive order: "Config.json" first, then the responses. */
    std::vector<ZipMember> members;
    /** Every grid cell in table order (circle, angle, distance, rotation). */
    std::vector<Cell> cells;
    /** The archive bytes. */
    Bytes archive;
    /** One line per cell: circle, angle, distance, rotation, entry name, frames and digest. */
    std::string manifest;
};

/** A package that breaks one rule, by a short stable name. */
struct MalformedPackage
{
    std::string name;
    Bytes archive;
};

/** The entry name of a placement: "P_D" distance "_A" letter circle "_W" rotation ".wav", with letter "C" at circle 0
    and otherwise "R" for angle 0 and "L" for angle 1. */
std::string entryName(int32_t circle, int32_t angle, int32_t distance, int32_t rotation);

/** 64-bit FNV-1a over the samples' bit patterns, as 16 hexadecimal digits. */
std::string digest(const float* samples, size_t count);

/** A change to the configuration text: a key's value, or a whole section when `key` is empty. */
struct Edit
{
    std::string section;
    std::string key;
    /** The value's JSON text; none removes the key or the section. */
    std::optional<std::string> value;
};

/** The "Config.json" text of the settings. */
std::string configText(const PackageSettings& settings);

/** The "Config.json" text of the settings with the edits applied in order (a key not present is appended). */
std::string configText(const PackageSettings& settings, const std::vector<Edit>& edits);

/** A mono wave file of the samples: 24-bit PCM, or 32-bit float. */
Bytes waveFile(const std::vector<double>& samples, double sampleRate, bool floatSamples);

/** A zip archive of the members in order, with fixed dates (1980-01-01 00:00). */
Bytes writeZip(const std::vector<ZipMember>& members);

/** The package of the settings. */
Package generatePackage(const PackageSettings& settings);

/** The settings of a shipped cabinet: the defaults with the microphone distances and level laws of the model that
    `name` selects (CabinetModel.h). */
PackageSettings builtInSettings(const std::string& name);

/** The malformed variants of the settings' package, each breaking one rule once: all of them, or only the one
    named `only`. */
std::vector<MalformedPackage> malformedPackages(const PackageSettings& settings, const std::string& only = {});

/** The names of the malformed variants, without building them. */
std::vector<std::string> malformedPackageNames();

/** Writes "<name>.zvc" and "<name>.manifest" into `folder` and, with `malformed`, every variant (or only the one
    named `onlyVariant`) as "<name>-<variant>.zvc" into `folder`/malformed. Answers an empty string or what could
    not be written. */
std::string writePackage(const std::string& folder, const PackageSettings& settings, bool malformed,
                         const std::string& onlyVariant = {});

} // namespace Vantor::cabinets
