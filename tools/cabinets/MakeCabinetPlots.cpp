// Draws the built-in cabinets' magnitude responses and writes the table of their figures:
//   make_cabinet_plots <cabinet folder> <output folder> [--table-only]
// Every response is taken at the default program's microphone (cabinet 1), 48 kHz, smoothed to 1/12 octave and
// shown relative to its mean level from 500 to 3000 Hz. One plot per cabinet with its four microphones
// ("cabinet-<n>.png"), one of the six cabinets with the first microphone ("cabinets.png"), and "figures.md".
#include "tools/cabinets/CabinetMeasurement.h"
#include "tools/cabinets/CabinetPlot.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace Vantor::cabinets;

struct Measured
{
    std::string name;
    Spectrum spectrum;
    Figures figures;
    double zRaisesBassDb = 0.0;
    double angleDarkensDb = 0.0;
};

// Level at `hz` relative to 1 kHz of a response.
double relativeTo1k(const std::vector<float>& response, double hz)
{
    const Spectrum s = smoothedResponse(response, 48000.0, 1.0 / 12.0);
    return s.at(hz) - s.at(1000.0);
}

std::string fixed(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f", value);
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <cabinet folder> <output folder> [--table-only]\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path folder = argv[1], output = argv[2];
    const bool tableOnly = argc > 3 && std::string(argv[3]) == "--table-only";
    fs::create_directories(output);

    std::vector<Measured> measured;
    for (const std::string& name : builtInCabinetNames()) {
        const auto cabinet = loadCabinetFile((folder / (name + ".zvc")).string());
        if (!cabinet->status.wasOk() || cabinet->irHandler == nullptr) {
            std::fprintf(stderr, "%s: %s\n", name.c_str(), cabinet->status.getMessage().toRawUTF8());
            return 1;
        }
        const MicrophoneSettings mic = defaultProgramMicrophone();
        const std::vector<float> response = measureImpulseResponse(*cabinet->irHandler, mic);
        Measured m{name, smoothedResponse(response, 48000.0, 1.0 / 12.0), figuresOf(response, 48000.0)};
        MicrophoneSettings far = mic, offAxis = mic;
        far.z = 1.0f;
        offAxis.w = 1.0f;
        m.zRaisesBassDb =
            relativeTo1k(response, 100.0) - relativeTo1k(measureImpulseResponse(*cabinet->irHandler, far), 100.0);
        m.angleDarkensDb =
            relativeTo1k(response, 6000.0) - relativeTo1k(measureImpulseResponse(*cabinet->irHandler, offAxis), 6000.0);
        measured.push_back(m);
    }

    std::string table = "| Cabinet | 20 Hz | 40 Hz | 100 Hz | low peak | 8 kHz | 12 kHz | deepest notch | Z 1 to 0, "
                        "100 Hz | angle 0 to 1, 6 kHz |\n|---|---|---|---|---|---|---|---|---|---|\n";
    for (const Measured& m : measured) {
        const Figures& f = m.figures;
        table += "| " + m.name + " | " + fixed(f.at20Hz) + " | " + fixed(f.at40Hz) + " | " + fixed(f.at100Hz) + " | " +
                 fixed(f.lowPeakDb) + " at " + fixed(f.lowPeakHz) + " Hz | " + fixed(f.at8kHz) + " | " +
                 fixed(f.at12kHz) + " | " + fixed(f.deepestNotchDb) + " at " + fixed(f.deepestNotchHz) + " Hz | " +
                 fixed(m.zRaisesBassDb) + " | " + fixed(-m.angleDarkensDb) + " |\n";
    }
    std::ofstream(output / "figures.md") << "Built-in cabinets at the default program's microphone, 48 kHz, 1/12 "
                                            "octave, dB relative to the mean level from 500 to 3000 Hz.\n\n"
                                         << table;
    std::fputs(table.c_str(), stdout);
    if (tableOnly)
        return 0;

    std::vector<PlotCurve> cabinets;
    for (size_t first = 0; first < measured.size(); first += 4) {
        std::vector<PlotCurve> curves;
        for (size_t k = first; k < first + 4 && k < measured.size(); ++k)
            curves.push_back({measured[k].name, measured[k].spectrum});
        cabinets.push_back(curves.front());
        const std::string file = "cabinet-" + std::to_string(first / 4 + 1) + ".png";
        if (!writePlot((output / file).string(), curves))
            return 1;
    }
    return writePlot((output / "cabinets.png").string(), cabinets) ? 0 : 1;
}
