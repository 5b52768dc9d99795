// Draws the built-in cabinets' magnitude responses and writes the table of their figures:
//   make_cabinet_plots <cabinet folder> <output folder> [--table-only]
// The plots of cabinets are taken at the default program's microphone (cabinet 1), 48 kHz, smoothed to 1/12 octave
// and shown relative to their mean level from 500 to 3000 Hz: one per cabinet with its four microphones
// ("cabinet-<n>.png") and one of the six cabinets with the first microphone ("cabinets.png"). "microphones.png" shows
// the first cabinet with its four microphones as the pairwise differences compare them (microphone centred, low-pass
// open, 1/6 octave). "figures.md" holds the figures at both microphones and the pairwise differences.
#include "tools/cabinets/CabinetMeasurement.h"
#include "tools/cabinets/CabinetPlot.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace Vantor::cabinets;

// What one built-in cabinet file yields, gathered once so that the tables and the plots draw on
// the same measurement. `spectrum` and `figures` belong to the default program's microphone,
// `centred` and `comparison` to the centred one, so the two pairs must not be mixed in one table
// or plot.
struct Measured
{
    std::string name;
    Spectrum spectrum;
    Figures figures;
    Figures centred;
    Spectrum comparison;
    // Level at 100 Hz relative to 1 kHz, at the default microphone minus at z = 1; positive when
    // the default position has more bass.
    double zRaisesBassDb = 0.0;
    // Level at 6 kHz relative to 1 kHz, at the default microphone minus at w = 1; positive when
    // turning the microphone loses treble.
    double angleDarkensDb = 0.0;
};

// Level at `hz` relative to 1 kHz of a response.
double relativeTo1k(const std::vector<float>& response, double hz)
{
    // Both levels come from the same spectrum, so a change of overall gain cancels out and only
    // the change of tone is left.
    const Spectrum s = smoothedResponse(response, 48000.0, 1.0 / 12.0);
    return s.at(hz) - s.at(1000.0);
}

std::string fixed(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f", value);
    return text;
}

// Joins seven cells without the outer bars, which the callers add. The order and number must match
// the headings of both tables built in main.
std::string figureCells(const Figures& f)
{
    return fixed(f.at20Hz) + " | " + fixed(f.at40Hz) + " | " + fixed(f.at100Hz) + " | " + fixed(f.lowPeakDb) + " at " +
           fixed(f.lowPeakHz) + " Hz | " + fixed(f.at8kHz) + " | " + fixed(f.at12kHz) + " | " +
           fixed(f.deepestNotchDb) + " at " + fixed(f.deepestNotchHz) + " Hz";
}

// An empty list reports 0.0 as least and most, since there would be no element to dereference.
std::string pairRow(const char* pairs, const std::vector<double>& values)
{
    const double lowest = values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
    const double highest = values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
    return std::string("| ") + pairs + " | " + std::to_string(values.size()) + " | " + fixed(median(values)) + " | " +
           fixed(lowest) + " | " + fixed(highest) + " |\n";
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
    // The switch counts only as the third argument; in another place it would be taken for a
    // folder.
    const bool tableOnly = argc > 3 && std::string(argv[3]) == "--table-only";
    fs::create_directories(output);

    std::vector<Measured> measured;
    for (const std::string& name : builtInCabinetNames()) {
        const auto cabinet = loadCabinetFile((folder / (name + ".zvc")).string());
        // A cabinet that does not load ends the run before any table or plot is written, so the
        // output is not left with a partial set.
        if (!cabinet->status.wasOk() || cabinet->irHandler == nullptr) {
            std::fprintf(stderr, "%s: %s\n", name.c_str(), cabinet->status.getMessage().toRawUTF8());
            return 1;
        }
        const MicrophoneSettings mic = defaultProgramMicrophone();
        const std::vector<float> response = measureImpulseResponse(*cabinet->irHandler, mic);
        Measured m;
        m.name = name;
        m.spectrum = smoothedResponse(response, 48000.0, 1.0 / 12.0);
        m.figures = figuresOf(response, 48000.0);
        m.centred = figuresOf(measureImpulseResponse(*cabinet->irHandler, MicrophoneSettings{}), 48000.0);
        m.comparison = comparisonCurve(*cabinet->irHandler);
        // Both copies start from the default program's microphone and change one setting each, so
        // each difference below shows the effect of that setting alone.
        MicrophoneSettings far = mic, offAxis = mic;
        far.z = 1.0f;
        offAxis.w = 1.0f;
        m.zRaisesBassDb =
            relativeTo1k(response, 100.0) - relativeTo1k(measureImpulseResponse(*cabinet->irHandler, far), 100.0);
        // With -4 dB at the default microphone and -10 dB at w = 1 this gives 6. The table prints
        // it negated, as -6.0, because its column reads from angle 0 to 1.
        m.angleDarkensDb =
            relativeTo1k(response, 6000.0) - relativeTo1k(measureImpulseResponse(*cabinet->irHandler, offAxis), 6000.0);
        measured.push_back(m);
    }

    std::string table = "| Cabinet | 20 Hz | 40 Hz | 100 Hz | low peak | 8 kHz | 12 kHz | deepest notch | Z 1 to 0, "
                        "100 Hz | angle 0 to 1, 6 kHz |\n|---|---|---|---|---|---|---|---|---|---|\n";
    for (const Measured& m : measured)
        table += "| " + m.name + " | " + figureCells(m.figures) + " | " + fixed(m.zRaisesBassDb) + " | " +
                 fixed(-m.angleDarkensDb) + " |\n";
    std::string centredTable = "| Cabinet | 20 Hz | 40 Hz | 100 Hz | low peak | 8 kHz | 12 kHz | deepest notch |\n"
                               "|---|---|---|---|---|---|---|---|\n";
    for (const Measured& m : measured)
        centredTable += "| " + m.name + " | " + figureCells(m.centred) + " |\n";

    // `names` and `curves` run in parallel: index k means the same cabinet file in both, here and
    // in the loops over pairs below.
    std::vector<std::string> names;
    std::vector<Spectrum> curves;
    for (const Measured& m : measured) {
        names.push_back(m.name);
        curves.push_back(m.comparison);
    }
    const PairwiseDifferences d = pairwiseDifferences(names, curves);
    const std::string pairs = "| Pairs | count | median | least | most |\n|---|---|---|---|---|\n" +
                              pairRow("all pairs", d.all) + pairRow("same cabinet, other microphone", d.sameCabinet) +
                              pairRow("same microphone, other cabinet", d.sameMicrophone);

    // The mean difference of each pair of microphones over the cabinets, and of each pair of cabinets over the
    // microphones.
    const auto partOf = [](const std::string& name, bool microphone) {
        // Names read as cabinet, " - ", microphone, and are split at the first separator. The
        // offsets rely on it being present: 3 is its length.
        const size_t separator = name.find(" - ");
        return microphone ? name.substr(separator + 3) : name.substr(0, separator);
    };
    std::string means;
    // The first pass builds the table of microphones, the second the table of cabinets. The same
    // code serves both by swapping which part of the name is grouped and which is held equal.
    for (const bool microphone : {true, false}) {
        // Unique parts in order of first appearance, so that rows and columns follow the order of
        // the cabinet names rather than the alphabet.
        std::vector<std::string> parts;
        for (const std::string& name : names)
            if (std::find(parts.begin(), parts.end(), partOf(name, microphone)) == parts.end())
                parts.push_back(partOf(name, microphone));
        means += microphone ? "\n| Microphones, mean over the cabinets |" : "\n| Cabinets, mean over the microphones |";
        for (const std::string& part : parts)
            means.append(" ").append(part).append(" |");
        means += "\n|---|";
        for (size_t k = 0; k < parts.size(); ++k)
            means += "---|";
        means += "\n";
        for (const std::string& row : parts) {
            means.append("| ").append(row).append(" |");
            for (const std::string& column : parts) {
                // Averages over the pairs whose grouped parts are this row and column and whose
                // other part agrees. With six cabinets of four microphones, a cell of the
                // microphone table averages 6 differences and a cell of the cabinet table 4.
                double sum = 0.0;
                int count = 0;
                for (size_t a = 0; a < names.size(); ++a)
                    for (size_t b = 0; b < names.size(); ++b)
                        if (partOf(names[a], microphone) == row && partOf(names[b], microphone) == column &&
                            partOf(names[a], !microphone) == partOf(names[b], !microphone)) {
                            sum += rmsDifferenceDb(curves[a], curves[b], 100.0, 5000.0);
                            ++count;
                        }
                // The diagonal stays blank, as it would compare each curve with itself.
                // Combinations without a pair divide by 1 instead of 0 and show 0.0.
                means.append(" ").append(row == column ? "" : fixed(sum / std::max(count, 1))).append(" |");
            }
            means += "\n";
        }
    }

    const std::string text =
        "Built-in cabinets at the default program's microphone, 48 kHz, 1/12 octave, dB relative to the mean level "
        "from 500 to 3000 Hz.\n\n" +
        table + "\nThe same with the microphone centred and the low-pass open.\n\n" + centredTable +
        "\nHow far apart they sound: RMS difference in dB from 100 to 5000 Hz of two cabinets' 1/6-octave curves, "
        "microphone centred, low-pass open, each relative to its mean level from 500 to 3000 Hz.\n\n" +
        pairs + means;
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before the same text goes to standard output and before any plot is drawn.
    std::ofstream(output / "figures.md") << text;
    std::fputs(text.c_str(), stdout);
    if (tableOnly)
        return 0;

    std::vector<PlotCurve> cabinets;
    // Relies on the name list keeping a cabinet's four microphones next to each other, since
    // groups are formed by position and not by name. The inner loop also stops at the end of the
    // list, for a last group of fewer than four.
    for (size_t first = 0; first < measured.size(); first += 4) {
        std::vector<PlotCurve> curvesOfCabinet;
        for (size_t k = first; k < first + 4 && k < measured.size(); ++k)
            curvesOfCabinet.push_back({measured[k].name, measured[k].spectrum});
        // The first microphone of each group stands for its cabinet in the combined plot.
        cabinets.push_back(curvesOfCabinet.front());
        // Numbers start at 1: the group that begins at index 8 becomes "cabinet-3.png".
        const std::string file = "cabinet-" + std::to_string(first / 4 + 1) + ".png";
        if (!writePlot((output / file).string(), curvesOfCabinet))
            return 1;
    }
    std::vector<PlotCurve> microphones;
    // Draws the comparison curves, not the spectra of the cabinet plots, and says so in the legend
    // because the names are otherwise the same.
    for (size_t k = 0; k < 4 && k < measured.size(); ++k)
        microphones.push_back({measured[k].name + " (centred)", measured[k].comparison});
    // The second plot is only attempted when the first was written; either failure gives exit code
    // 1.
    return writePlot((output / "cabinets.png").string(), cabinets) &&
                   writePlot((output / "microphones.png").string(), microphones)
               ? 0
               : 1;
}
