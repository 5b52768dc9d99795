// Writes synthetic cabinet packages with their manifests, and optionally their malformed variants:
//   make_cabinet_packages <folder> [--name N] [--nc N] [--na N] [--nd N] [--nr N] [--ns N] [--sr HZ] [--float]
//                         [--load R0,R1,...,L3] [--render sdd,zmin,zmax,rgl,zgl,wgl] [--builtin] [--malformed]
// --builtin takes the microphone distances and level laws of the shipped cabinet the name selects (before --render).
// Without --sr it writes the 48000 Hz package and its 44100 Hz variant ("<name> 44100").
#include "tools/cabinets/CabinetPackageGenerator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Appends the comma-separated numbers to `values` and answers false at the first item that is not
// wholly a number: "1,,2" fails on the empty item, "1,2x" on the trailing letter. The number of
// items is not judged here, so callers compare the size themselves. After a failure `values` holds
// a partial list.
bool parseList(const char* text, std::vector<double>& values)
{
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ',')) {
        char* end = nullptr;
        values.push_back(std::strtod(item.c_str(), &end));
        if (end == item.c_str() || *end != 0)
            return false;
    }
    return true;
}

// Answers the exit code 2 so that callers can print and leave in one statement. A package that
// cannot be written exits with 1 instead.
int usage(const char* program)
{
    std::fprintf(stderr,
                 "usage: %s <folder> [--name N] [--nc N] [--na N] [--nd N] [--nr N] [--ns N] [--sr HZ] [--float]\n"
                 "       [--load R0,R1,R2,R3,R4,RP,RX,C1,L1,L2,L3] [--render sdd,zmin,zmax,rgl,zgl,wgl] [--builtin]\n"
                 "       [--malformed]\n",
                 program);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // The folder has to come first; an option in its place prints the usage.
    if (argc < 2 || argv[1][0] == '-')
        return usage(argv[0]);
    Vantor::cabinets::PackageSettings settings;
    bool malformed = false;
    bool rateGiven = false;
    bool builtIn = false;
    bool renderGiven = false;
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--float") {
            settings.floatSamples = true;
            continue;
        }
        if (option == "--malformed") {
            malformed = true;
            continue;
        }
        if (option == "--builtin") {
            builtIn = true;
            continue;
        }
        // The flags above have already continued, so whatever arrives here consumes the next
        // argument as its value. An unknown name is rejected only at the end of the chain.
        if (i + 1 >= argc)
            return usage(argv[0]);
        const char* value = argv[++i];
        // Text that is not a number becomes 0 in the integer options, which the check for positive
        // sizes after the loop turns away.
        if (option == "--name")
            settings.name = value;
        else if (option == "--nc")
            settings.numCircles = std::atoi(value);
        else if (option == "--na")
            settings.numAngles = std::atoi(value);
        else if (option == "--nd")
            settings.numDistances = std::atoi(value);
        else if (option == "--nr")
            settings.numRotations = std::atoi(value);
        else if (option == "--ns")
            settings.length = std::atoi(value);
        else if (option == "--sr") {
            settings.sampleRate = std::strtod(value, nullptr);
            rateGiven = true;
        } else if (option == "--load") {
            std::vector<double> values;
            // The list must fill the load array exactly, 11 values in its order; a shorter one is
            // not topped up with defaults.
            if (!parseList(value, values) || values.size() != settings.load.size())
                return usage(argv[0]);
            for (size_t k = 0; k < values.size(); ++k)
                settings.load[k] = values[k];
        } else if (option == "--render") {
            std::vector<double> values;
            if (!parseList(value, values) || values.size() != 6)
                return usage(argv[0]);
            renderGiven = true;
            // The first of the six values is a switch: anything but 0 turns the distance delay on.
            settings.distanceDelay = values[0] != 0.0;
            settings.zMinMetres = values[1];
            settings.zMaxMetres = values[2];
            settings.rGainLawDb = values[3];
            settings.zGainLawDb = values[4];
            settings.wGainLawDb = values[5];
        } else {
            return usage(argv[0]);
        }
    }
    // Waits until all options are read, because the name that selects the cabinet may follow
    // --builtin. An explicit --render wins wherever it stands. Only the distances and level laws
    // are copied, so grid, length, load and the distance delay stay as they were set.
    if (builtIn && !renderGiven) {
        const Vantor::cabinets::PackageSettings shipped = Vantor::cabinets::builtInSettings(settings.name);
        settings.zMinMetres = shipped.zMinMetres;
        settings.zMaxMetres = shipped.zMaxMetres;
        settings.rGainLawDb = shipped.rGainLawDb;
        settings.zGainLawDb = shipped.zGainLawDb;
        settings.wGainLawDb = shipped.wGainLawDb;
    }
    if (settings.numCircles < 1 || settings.numAngles < 1 || settings.numDistances < 1 || settings.numRotations < 1 ||
        settings.length < 1 ||
        settings.numCircles * settings.numAngles * settings.numDistances *
                static_cast<long long>(settings.numRotations) >
            65536) {
        std::fprintf(stderr, "grid sizes must be positive, with at most 65536 cells\n");
        return 2;
    }

    std::vector<Vantor::cabinets::PackageSettings> packages = {settings};
    // The variant differs in name and rate alone. The name has to change because the output files
    // are named after it, and both packages go to the same folder.
    if (!rateGiven) {
        Vantor::cabinets::PackageSettings variant = settings;
        variant.name += " 44100";
        variant.sampleRate = 44100.0;
        packages.push_back(variant);
    }
    for (const auto& package : packages) {
        // No variant is singled out, so with --malformed each package gets all of them. The first
        // error ends the run, and packages written before it stay in the folder.
        const std::string error = Vantor::cabinets::writePackage(argv[1], package, malformed);
        if (!error.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
