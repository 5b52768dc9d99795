// Writes the seeds of the cabinet package fuzz target into two folders, raw archives and structured inputs:
//   build/fuzz/cabinet_package_seeds build/fuzz/corpus-cabinet-raw build/fuzz/corpus-cabinet-structured
// Both come from the generator's small valid package and its malformed variants (those that fit a fuzz input).
#include "tools/cabinets/CabinetPackageGenerator.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

bool write(const std::filesystem::path& path, unsigned char mode, const Vantor::cabinets::Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.put(static_cast<char>(mode));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// A structured input: the configuration text, then the first response entry's wave bytes.
Vantor::cabinets::Bytes structured(const std::string& config, const Vantor::cabinets::Bytes& wave)
{
    Vantor::cabinets::Bytes out = {static_cast<unsigned char>(config.size()),
                                   static_cast<unsigned char>(config.size() >> 8)};
    out.insert(out.end(), config.begin(), config.end());
    out.push_back(0);
    out.insert(out.end(), wave.begin(), wave.end());
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <raw folder> <structured folder>\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path raw = argv[1], shaped = argv[2];
    fs::create_directories(raw);
    fs::create_directories(shaped);
    Vantor::cabinets::PackageSettings settings;
    settings.name = "Fuzz";
    settings.numCircles = 2;
    settings.numAngles = 1;
    settings.numDistances = 2;
    settings.numRotations = 2;
    settings.length = 64;
    const Vantor::cabinets::Package package = Vantor::cabinets::generatePackage(settings);
    bool ok = write(raw / "valid", 0, package.archive);
    const std::string config(package.members[0].data.begin(), package.members[0].data.end());
    ok = ok && write(shaped / "valid", 1, structured(config, package.members[1].data));
    for (const auto& variant : Vantor::cabinets::malformedPackages(settings)) {
        if (variant.archive.size() > 65536)
            continue;
        ok = ok && write(raw / variant.name, 0, variant.archive);
    }
    return ok ? 0 : 1;
}
