/*
 * Turns a cabinet's response grid into numbers that can be compared. An impulse goes through a
 * cabinet core with the microphone held still, the output is transformed to a power spectrum, and
 * the power is averaged over fractional-octave bands on one fixed logarithmic axis, in dB against
 * the mid band. The figures, the RMS differences and the pairwise lists are all read from such
 * curves. They pair points by index, so they rely on every curve having been sampled at the same
 * frequencies.
 */
#include "tools/cabinets/CabinetMeasurement.h"

#include "cabinet/Azimut4Core.h"
#include "cabinet/ZelvikCabinetManager.h"
#include "core/File.h"
#include "core/ZipFile.h"
#include "tools/cabinets/CabinetModel.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace Vantor::cabinets {
namespace {

// Shared by smoothed(), which lays out the frequency axis, and Spectrum::at(), which inverts it to
// find an index; the two agree only while both use this value.
constexpr int pointsPerOctave = 48;
constexpr int measureBlock = 256;

} // namespace

MicrophoneSettings defaultProgramMicrophone()
{
    // "Cab1 Mic X Position" 0.329167, "Cab1 Mic Y Position" 0.516667, Z and angle 0, "Cab1 LPF" 0.44675, "Cab1 HPF" 0.
    MicrophoneSettings settings;
    settings.x = 0.329167f;
    settings.y = 0.516667f;
    settings.lowPass = 0.44675f;
    return settings;
}

// The length must be at least 1, because the impulse is written to the first input sample.
std::vector<float> measureImpulseResponse(const RadialIR4DCabinetProcessor::IRHandler& handler,
                                          const MicrophoneSettings& microphone, int length, float sampleRate)
{
    Azimut4::Core core(nullptr, sampleRate);
    core.setSampleRate(sampleRate);
    core.setBlockSize(measureBlock);
    // Handed over as the chain hands a chosen cabinet over, so that the grid's render settings apply.
    core.setIRHandler(&handler);
    core.takeHandedOverHandler();
    core.setParameterValue(Azimut4::xIndex, microphone.x);
    core.setParameterValue(Azimut4::yIndex, microphone.y);
    core.setParameterValue(Azimut4::zIndex, microphone.z);
    core.setParameterValue(Azimut4::wIndex, microphone.w);
    core.setParameterValue(Azimut4::lowPassIndex, microphone.lowPass);
    core.setParameterValue(Azimut4::highPassIndex, microphone.highPass);
    core.getRadial().runPendingRebuild();
    // The new pre-delay fades in over 10 ms; the measurement starts once it is in force.
    std::vector<float> silence(measureBlock, 0.0f), ignored(measureBlock);
    // Eight blocks are 2048 samples, about 43 ms at 48 kHz, which outlasts the 10 ms fade at any
    // rate up to 204.8 kHz.
    for (int b = 0; b < 8; ++b)
        core.processMonoFloat(silence.data(), ignored.data(), measureBlock);
    core.reset();

    // Rounded up so the core is fed whole blocks only; a length of 1000 gives 4 blocks, 1024
    // samples, and the last 24 are cut off after the run.
    const int blocks = (length + measureBlock - 1) / measureBlock;
    std::vector<float> input(static_cast<size_t>(blocks * measureBlock), 0.0f);
    std::vector<float> output(input.size(), 0.0f);
    input[0] = 1.0f;
    for (int b = 0; b < blocks; ++b)
        core.processMonoFloat(input.data() + b * measureBlock, output.data() + b * measureBlock, measureBlock);
    output.resize(static_cast<size_t>(length));
    return output;
}

double Spectrum::at(double frequencyHz) const
{
    if (hz.empty())
        return 0.0;
    if (frequencyHz <= hz.front())
        return db.front();
    if (frequencyHz >= hz.back())
        return db.back();
    // The index follows directly from the fixed spacing, without a search: 40 Hz is one octave
    // above 20 Hz, so position 48. A curve with another spacing would be misread. The clamp below
    // keeps the upper neighbour inside the vectors.
    const double position = std::log2(frequencyHz / hz.front()) * pointsPerOctave;
    const size_t below = std::min(static_cast<size_t>(position), hz.size() - 2);
    const double t = position - static_cast<double>(below);
    return db[below] + t * (db[below + 1] - db[below]);
}

namespace {

// Zero-pads to a power of two, which transform() needs, and of at least 65536, which at 48 kHz
// puts bins 0.73 Hz apart. The input is real, so the upper half mirrors the lower and only size /
// 2 + 1 bins are kept. The caller needs the padded size to work out the bin width.
std::vector<double> powerSpectrum(const std::vector<float>& response, size_t& size)
{
    size = 1;
    while (size < response.size() || size < 65536)
        size <<= 1;
    std::vector<std::complex<double>> values(size);
    for (size_t i = 0; i < response.size(); ++i)
        values[i] = response[i];
    transform(values, false);
    std::vector<double> power(size / 2 + 1);
    for (size_t k = 0; k < power.size(); ++k)
        power[k] = std::norm(values[k]);
    return power;
}

Spectrum smoothed(const std::vector<double>& power, size_t size, double sampleRate, double fraction)
{
    Spectrum s;
    const double binHz = sampleRate / static_cast<double>(size);
    // Half the band as a frequency ratio, so the band runs from f / half to f * half. For 1/12
    // octave at 1000 Hz that is about 971.5 to 1029.3 Hz, or bins 1327 to 1405 at 0.73 Hz each.
    const double half = std::pow(2.0, 0.5 * fraction);
    for (int i = 0;; ++i) {
        const double f = 20.0 * std::pow(2.0, static_cast<double>(i) / pointsPerOctave);
        if (f > 20000.0 * 1.0001)
            break;
        // The upper bin is held at the last one of the spectrum. Both are unsigned, so the test
        // below adds to the first rather than subtracting, which would wrap when a narrow band
        // holds no bin at all.
        const size_t first = static_cast<size_t>(std::ceil(f / half / binHz));
        const size_t last = std::min(static_cast<size_t>(std::floor(f * half / binHz)), power.size() - 1);
        double sum = 0.0;
        size_t count = 0;
        if (last >= first + 8) {
            for (size_t k = first; k <= last; ++k, ++count)
                sum += power[k];
        } else {
            // A band of few bins: the power interpolated between bins at evenly spread points of the band, so that
            // the level does not step from bin to bin.
            for (int j = 0; j < 16; ++j, ++count) {
                const double hz = f / half * std::pow(half * half, (j + 0.5) / 16.0);
                const double position = hz / binHz;
                const size_t below = std::min(static_cast<size_t>(position), power.size() - 2);
                const double t = position - static_cast<double>(below);
                sum += power[below] + t * (power[below + 1] - power[below]);
            }
        }
        s.hz.push_back(f);
        // The floor keeps a silent response at -300 dB instead of minus infinity.
        s.db.push_back(10.0 * std::log10(std::max(sum / static_cast<double>(count), 1e-30)));
    }
    return s;
}

// Averages dB values, not power, over logarithmically spaced points, so each octave weighs the
// same and a single strong peak pulls the reference up less.
double referenceOf(const Spectrum& twelfth)
{
    double sum = 0.0;
    int count = 0;
    for (size_t i = 0; i < twelfth.hz.size(); ++i) {
        if (twelfth.hz[i] >= 500.0 && twelfth.hz[i] <= 3000.0) {
            sum += twelfth.db[i];
            ++count;
        }
    }
    return count > 0 ? sum / count : 0.0;
}

} // namespace

Spectrum smoothedResponse(const std::vector<float>& impulseResponse, double sampleRate, double fraction)
{
    size_t size = 0;
    const std::vector<double> power = powerSpectrum(impulseResponse, size);
    // The reference comes from the 1/12-octave curve whatever the requested fraction, so curves of
    // different smoothing share one zero and can be subtracted. A plain gain on the response
    // raises curve and reference alike and cancels out.
    const double reference = referenceOf(smoothed(power, size, sampleRate, 1.0 / 12.0));
    Spectrum s = smoothed(power, size, sampleRate, fraction);
    for (double& v : s.db)
        v -= reference;
    return s;
}

Figures figuresOf(const std::vector<float>& impulseResponse, double sampleRate)
{
    const Spectrum twelfth = smoothedResponse(impulseResponse, sampleRate, 1.0 / 12.0);
    const Spectrum octave = smoothedResponse(impulseResponse, sampleRate, 1.0);
    Figures f;
    f.at20Hz = twelfth.at(20.0);
    f.at40Hz = twelfth.at(40.0);
    f.at100Hz = twelfth.at(100.0);
    f.at8kHz = twelfth.at(8000.0);
    f.at12kHz = twelfth.at(12000.0);
    // Starts far below any level, so the first point under 300 Hz is taken even when it is
    // negative.
    f.lowPeakDb = -1e9;
    for (size_t i = 0; i < twelfth.hz.size(); ++i) {
        const double hz = twelfth.hz[i];
        if (hz < 300.0 && twelfth.db[i] > f.lowPeakDb) {
            f.lowPeakDb = twelfth.db[i];
            f.lowPeakHz = hz;
        }
        // Both curves have the same axis, so one index serves both. With the octave curve at -2 dB
        // and the fine one at -11 dB the dip is 9 dB; the figure stays 0 if the fine curve never
        // falls below the broad one.
        if (hz >= 80.0 && hz <= 6000.0 && octave.db[i] - twelfth.db[i] > f.deepestNotchDb) {
            f.deepestNotchDb = octave.db[i] - twelfth.db[i];
            f.deepestNotchHz = hz;
        }
    }
    return f;
}

// Only the first curve's frequencies are tested against the range. An empty range gives 0, the
// same result as two identical curves.
double rmsDifferenceDb(const Spectrum& a, const Spectrum& b, double fromHz, double toHz)
{
    double sum = 0.0;
    int count = 0;
    for (size_t i = 0; i < a.hz.size() && i < b.hz.size(); ++i) {
        if (a.hz[i] >= fromHz && a.hz[i] <= toHz) {
            const double d = a.db[i] - b.db[i];
            sum += d * d;
            ++count;
        }
    }
    return count > 0 ? std::sqrt(sum / count) : 0.0;
}

Spectrum comparisonCurve(const RadialIR4DCabinetProcessor::IRHandler& handler)
{
    // The rate given here has to match the default rate of measureImpulseResponse(), or the
    // frequency axis would be scaled wrongly.
    return smoothedResponse(measureImpulseResponse(handler, MicrophoneSettings{}), 48000.0, 1.0 / 6.0);
}

PairwiseDifferences pairwiseDifferences(const std::vector<std::string>& names, const std::vector<Spectrum>& curves)
{
    // Splits at the first " - "; a name without one is all cabinet and has an empty microphone.
    const auto cabinetOf = [](const std::string& name) { return name.substr(0, name.find(" - ")); };
    const auto microphoneOf = [](const std::string& name) {
        const size_t separator = name.find(" - ");
        return separator == std::string::npos ? std::string() : name.substr(separator + 3);
    };
    PairwiseDifferences d;
    for (size_t a = 0; a < names.size() && a < curves.size(); ++a) {
        // Starting past a visits each pair once and never a curve with itself. A pair that shares
        // neither part goes into the full list alone, and the cabinet is tested first, so two
        // equal names count as the same cabinet.
        for (size_t b = a + 1; b < names.size() && b < curves.size(); ++b) {
            const double difference = rmsDifferenceDb(curves[a], curves[b], 100.0, 5000.0);
            d.all.push_back(difference);
            if (cabinetOf(names[a]) == cabinetOf(names[b]))
                d.sameCabinet.push_back(difference);
            else if (microphoneOf(names[a]) == microphoneOf(names[b]))
                d.sameMicrophone.push_back(difference);
        }
    }
    return d;
}

// Takes a copy, so sorting leaves the caller's order alone.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

std::unique_ptr<ZelvikCabinet> loadCabinetFile(const std::string& path)
{
    // The archive object ends with this call, while the returned cabinet lives on with the caller.
    ZipFile zip(File(String(path.c_str())));
    return std::make_unique<ZelvikCabinet>(zip);
}

std::vector<std::string> builtInCabinetNames()
{
    using Comparator = ZelvikCabinetManager::CabinetReference::NameComparator;
    // Microphones vary fastest, so cabinet c with microphone m sits at c times the microphone
    // count plus m. The joining " - " is what pairwiseDifferences() splits on.
    std::vector<std::string> names;
    for (int c = 0; c < Comparator::cabinetOrder().count(); ++c)
        for (int m = 0; m < Comparator::microphoneOrder().count(); ++m)
            names.push_back(std::string(Comparator::cabinetOrder()[c].toRawUTF8()) + " - " +
                            Comparator::microphoneOrder()[m].toRawUTF8());
    return names;
}

} // namespace Vantor::cabinets
