/*
 * Tests the voice against known answers and against slower or simpler ways of reaching the same
 * result. Sines and single bins go through processSpectrum and must land at ratio times their
 * position. PlainVoice recomputes whole frames bin by bin, and voices run in pairs must match
 * voices run alone sample for sample. Rotations and the frame counter carry over from frame to
 * frame, so two computations are comparable only when both start fresh and take the same frames in
 * the same order. The parameter tables hold the cases, and makeVoice gives the tests one common
 * configuration.
 */
#include "models/pedals_effects/PhaseLockedVocoder.h"
#include "dsp/OouraFFTProcessor.h"
#include "models/pedals_effects/SpectralPeaks.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace Vantor {

// Reads and disturbs the accumulated rotations, which the output alone cannot show (every shifted bin is scaled
// to its resampled magnitude).
struct PhaseLockedVocoderTestAccess
{
    static void scaleRotations(PhaseLockedVocoder<double>& voice, double factor)
    {
        // Both parts take the same factor, so a positive factor changes a rotation's size and
        // leaves its angle alone.
        for (double& r : voice.rotationReal)
            r *= factor;
        for (double& i : voice.rotationImaginary)
            i *= factor;
    }
    // The bin count of the frame the voice last analysed itself; 0 while it has only taken a leader's analyses.
    static int32_t ownAnalysisBins(const PhaseLockedVocoder<double>& voice) { return voice.analysedBins; }
    static double rotationSize(const PhaseLockedVocoder<double>& voice, int32_t bin)
    {
        return std::abs(std::complex<double>(voice.rotationReal[static_cast<std::size_t>(bin)],
                                             voice.rotationImaginary[static_cast<std::size_t>(bin)]));
    }
};

} // namespace Vantor

namespace {

using Voice = Vantor::PhaseLockedVocoder<double>;
using Spectrum = Vantor::SplitSpectrum<double>;
using Access = Vantor::PhaseLockedVocoderTestAccess;

// A frame of 1024 samples padded by 4 gives a 4096-point real transform, which has 4096 / 2 + 1 =
// 2049 bins; the top one is bin 2048.
constexpr int32_t bins = 2049;

// The octaver's voice: 1024-sample frames, hop 64, zero padding 4, Lanczos windows, 250 merged bands.
std::unique_ptr<Voice> makeVoice(double ratio, float rate = 44100.0f)
{
    auto voice = std::make_unique<Voice>(1024, 64, 4, rate);
    voice->setMaxRegions(250);
    voice->setAnalysisWindow(static_cast<int32_t>(Vantor::WindowType::Lanczos), 1.0);
    voice->setSynthesisWindow(static_cast<int32_t>(Vantor::WindowType::Lanczos), 1.0);
    voice->setRatio(ratio);
    return voice;
}

Spectrum emptySpectrum()
{
    return Spectrum{std::vector<double>(bins, 0.0), std::vector<double>(bins, 0.0)};
}

// The spectrum of one analysis frame holding a sine at the given (fractional) bin position.
Spectrum sineFrameSpectrum(const Voice& voice, double binPosition)
{
    // Only the window's length is filled below; the zeros after it are the padding, so binPosition
    // counts bins of the 4096-point transform and may lie between two of them.
    std::vector<double> frame(4096, 0.0);
    const std::vector<double>& window = voice.getAnalysisWindow();
    for (std::size_t k = 0; k < window.size(); ++k)
        frame[k] = window[k] * std::sin(2.0 * M_PI * binPosition * static_cast<double>(k) / 4096.0 + 0.3);
    Spectrum spectrum = emptySpectrum();
    Vantor::OouraFFTProcessor fft(4096);
    fft.forwardSplit(frame.data(), spectrum.real.data(), spectrum.imaginary.data());
    return spectrum;
}

double magnitude(const Spectrum& s, std::size_t k)
{
    return std::hypot(s.real[k], s.imaginary[k]);
}

std::size_t strongestBin(const Spectrum& s)
{
    // The strict comparison keeps the lowest bin on a tie, and a silent spectrum gives bin 0.
    std::size_t best = 0;
    for (std::size_t k = 1; k < s.real.size(); ++k)
        if (magnitude(s, k) > magnitude(s, best))
            best = k;
    return best;
}

struct ShiftRow
{
    const char* name;
    double ratio;
    double binPosition;
    double expectedBin; // negative: the peak is shifted out of the spectrum
};

// GoogleTest finds this overload by argument lookup and shows the row's name; without it the row
// would be printed as raw bytes, pointer included.
void PrintTo(const ShiftRow& row, std::ostream* os)
{
    *os << row.name;
}

class SineShiftTest : public ::testing::TestWithParam<ShiftRow>
{};

TEST_P(SineShiftTest, MovesTheSinePeakToRatioTimesItsBin)
{
    const ShiftRow& row = GetParam();
    auto voice = makeVoice(row.ratio);
    const Spectrum input = sineFrameSpectrum(*voice, row.binPosition);
    Spectrum output = emptySpectrum();
    voice->processSpectrum(input, output, bins);
    const double inputPeak = magnitude(input, strongestBin(input));
    // A dropped peak leaves no single bin to look for, so the loudest output bin, wherever it is,
    // must stay below a thousandth of the input peak.
    if (row.expectedBin < 0.0) {
        EXPECT_LT(magnitude(output, strongestBin(output)), 1e-3 * inputPeak);
    } else {
        EXPECT_NEAR(static_cast<double>(strongestBin(output)), row.expectedBin, 1.0);
        // The peak keeps its size: magnitudes are resampled, not stretched.
        EXPECT_NEAR(magnitude(output, strongestBin(output)), inputPeak, 0.05 * inputPeak);
    }
}

// The top bin is 2048, so bin 1100 at ratio 2 would land on 2200 and is dropped, while 700 lands
// on 1400. Bin 250.5 at ratio 0.5 belongs at 125.25; the tolerance of one bin accepts 125 or 126
// as the strongest.
const ShiftRow shiftRows[] = {
    {"UpFromBin100", 2.0, 100.0, 200.0},           {"UpFromBin250Half", 2.0, 250.5, 501.0},
    {"UpFromBin700", 2.0, 700.0, 1400.0},          {"UpFromBin1100IsDropped", 2.0, 1100.0, -1.0},
    {"UpFromBin1500IsDropped", 2.0, 1500.0, -1.0}, {"DownFromBin100", 0.5, 100.0, 50.0},
    {"DownFromBin250Half", 0.5, 250.5, 125.25},    {"DownFromBin1900", 0.5, 1900.0, 950.0},
};

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Sines, SineShiftTest, ::testing::ValuesIn(shiftRows),
                         [](const auto& info) { return std::string(info.param.name); });

struct SingleBinRow
{
    const char* name;
    double ratio;
    std::size_t bin;
    int32_t targetBin; // negative: silent output
};

void PrintTo(const SingleBinRow& row, std::ostream* os)
{
    *os << row.name;
}

class SingleBinTest : public ::testing::TestWithParam<SingleBinRow>
{};

TEST_P(SingleBinTest, APeakAtPositionZeroDropsItsRegion)
{
    const SingleBinRow& row = GetParam();
    auto voice = makeVoice(row.ratio);
    Spectrum input = emptySpectrum();
    input.real[row.bin] = 1.0;
    Spectrum output = emptySpectrum();
    voice->processSpectrum(input, output, bins);
    // Silence is compared exactly: the input is zero outside one bin, so nothing but that bin
    // could put energy into the output.
    if (row.targetBin < 0) {
        for (std::size_t k = 0; k < static_cast<std::size_t>(bins); ++k)
            ASSERT_EQ(magnitude(output, k), 0.0) << k;
    } else {
        EXPECT_EQ(strongestBin(output), static_cast<std::size_t>(row.targetBin));
        EXPECT_NEAR(magnitude(output, static_cast<std::size_t>(row.targetBin)), 1.0, 1e-12);
    }
}

// A lone bin has equal neighbours, so its interpolated position is the bin itself: 3 goes to 6 and
// 8 goes to 4. Position 0 stays 0 at either ratio, and its region is dropped. Bin 2048 would go to
// 4096, beyond the spectrum.
const SingleBinRow singleBinRows[] = {
    {"UpFromDC", 2.0, 0, -1},    {"DownFromDC", 0.5, 0, -1},         {"UpFromBin3", 2.0, 3, 6},
    {"DownFromBin8", 0.5, 8, 4}, {"UpFromTheTopBin", 2.0, 2048, -1},
};

INSTANTIATE_TEST_SUITE_P(Bins, SingleBinTest, ::testing::ValuesIn(singleBinRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The per-frame work written out plainly, bin by bin, with a square root and a division for every bin and levels
// in decimal logarithms. The voice reaches the same spectra by shorter ways (magnitudes and their reciprocals once
// per frame, several bins at a time, climbs that share their paths, natural-log levels), which must not change
// them beyond rounding.
class PlainVoice
{
public:
    // Ratio, phase increment and band edges are copied once, so the voice must be fully configured
    // before this runs. Rotations of 1 and a frame counter of 0 match only a voice that has not
    // yet processed a frame.
    explicit PlainVoice(const Voice& voice, Voice::PeakPicking mode, int32_t maxRegions)
        : ratio(voice.getRatio()), increment(voice.getPhaseIncrement()), mode(mode), maxRegions(maxRegions),
          edges(voice.getBandEdges(), voice.getBandEdges() + voice.getRegionCount()),
          rotation(static_cast<std::size_t>(bins), {1.0, 0.0})
    {}

    // Computes one frame in two passes: the first finds the position and new rotation of each
    // region's peak, the second moves the regions' bins and stores the rotations for the next
    // frame.
    Spectrum process(const Spectrum& input)
    {
        // Two zero bins on each side let p[-1] and p[bins] be read when a peak or a climb stands
        // at the edge of the spectrum.
        std::vector<double> guarded(static_cast<std::size_t>(bins) + 4, 0.0);
        double* p = guarded.data() + 2;
        std::vector<std::complex<double>> x(static_cast<std::size_t>(bins));
        for (int32_t k = 0; k < bins; ++k) {
            // The work is done on the conjugate spectrum and the sign is turned back when the
            // output is filled. A turn by -shift * increment here is therefore a turn by +shift *
            // increment in the input's own sign convention.
            x[at(k)] = {input.real[at(k)], -input.imaginary[at(k)]};
            p[k] = input.real[at(k)] * input.real[at(k)] + input.imaginary[at(k)] * input.imaginary[at(k)];
        }
        std::vector<int32_t> boundaries(static_cast<std::size_t>(std::max(maxRegions, bins)), 0);
        std::vector<int32_t> peaks(static_cast<std::size_t>(bins), 0);
        int32_t n = 0;
        if (mode == Voice::PeakPicking::Bands) {
            n = static_cast<int32_t>(edges.size());
            pickBands(p, n, boundaries, peaks);
        } else {
            n = Vantor::SpectralPeaks::pickLocalMaximaRegions(p, bins, maxRegions, peaks.data(), boundaries.data());
        }

        std::vector<std::complex<double>> g(static_cast<std::size_t>(n));
        std::vector<double> positions(static_cast<std::size_t>(n));
        for (int32_t i = 0; i < n; ++i) {
            const int32_t k = peaks[at(i)];
            // The floor of -100 dB keeps the level of a zero bin finite; the logarithm alone would
            // give minus infinity.
            const auto level = [&](int32_t b) { return std::max(-100.0, 10.0 * std::log10(p[b])); };
            // Vertex of the parabola through the peak's level and its two neighbours. Levels of
            // -6, 0 and -2 dB give 0.5 * (-4) / (-8) = 0.25, so the peak lies a quarter bin
            // towards the louder neighbour.
            const double position =
                k + 0.5 * (level(k - 1) - level(k + 1)) / (level(k - 1) - 2.0 * level(k) + level(k + 1));
            // Three equal levels, as in silence, make the quotient 0 / 0; the bin itself then
            // serves as the position.
            positions[at(i)] = std::isfinite(position) ? position : static_cast<double>(k);
            const double shift = ratio * positions[at(i)] - positions[at(i)];
            g[at(i)] = rotation[at(k)] * std::polar(1.0, -shift * increment);
            // Repeated products let the size of a rotation drift from 1, so it is brought back on
            // frames where the counter is 0. A rotation of size 0 has no direction to keep and is
            // left as it is.
            if (frameCounter == 0 && std::abs(g[at(i)]) > 0.0)
                g[at(i)] /= std::abs(g[at(i)]);
        }
        std::vector<std::complex<double>> y(static_cast<std::size_t>(bins));
        // Runs only after the first pass is complete, because it overwrites the rotations that
        // pass reads; each peak thus continues from the previous frame's value.
        for (int32_t i = 0; i < n; ++i) {
            const int32_t start = i == 0 ? 0 : boundaries[at(i - 1)];
            const int32_t end = i == n - 1 ? bins : boundaries[at(i)];
            const double position = positions[at(i)];
            // An empty region or one whose peak is not above position 0 moves nothing, and its
            // bins keep their old rotations.
            if (start >= end || !(ratio * position > 0.0))
                continue;
            const double shift = ratio * position - position;
            for (int32_t j = start; j < end; ++j) {
                // Rounds to the nearest bin, but truncation goes towards zero: a sum of -0.2 also
                // lands on bin 0 and is not rejected as negative.
                const auto t = static_cast<int32_t>(std::trunc(j + shift + 0.5));
                if (t < 0 || t >= bins)
                    continue;
                // Looks back from the target bin to its source position. With a peak at 250.5 and
                // ratio 2 the shift is 250.5; bin 250 goes to t = 501, whose source is 250.5, so
                // the magnitude is halfway between those of bins 250 and 251.
                const double o = t - shift;
                const auto below = static_cast<int32_t>(std::trunc(o));
                const double m = std::sqrt(p[below]) + (o - below) * (std::sqrt(p[below + 1]) - std::sqrt(p[below]));
                std::complex<double> a = x[at(j)] * g[at(i)];
                // The phase comes from the rotated source bin and the size from the resampled
                // magnitude. A zero bin has no phase, and dividing by its size would give NaN.
                if (std::abs(a) > 0.0)
                    a *= m / std::abs(a);
                // Adds instead of assigning, since regions moved by different shifts can overlap
                // in the output.
                y[at(t)] += a;
            }
            // The whole region takes the peak's rotation, so a peak that moves to another bin of
            // the region in the next frame carries on from the same phase.
            for (int32_t j = start; j < end; ++j)
                rotation[at(j)] = g[at(i)];
        }
        // The counter is 0 on the first frame and on each twentieth one after it: frames 1, 21 and
        // 41.
        frameCounter = (frameCounter + 1) % 20;
        Spectrum out = emptySpectrum();
        for (int32_t k = 0; k < bins; ++k) {
            out.real[at(k)] = y[at(k)].real();
            out.imaginary[at(k)] = -y[at(k)].imag();
        }
        return out;
    }

private:
    static std::size_t at(int32_t i) { return static_cast<std::size_t>(i); }

    // Walks uphill from b to a local peak, stepping towards the louder neighbour. Equal neighbours
    // end the walk at once, which also covers silence.
    int32_t climb(const double* p, int32_t b) const
    {
        for (;;) {
            // The left comparison is strict and the right one is not, so a flat top resolves to
            // its left bin. With powers 1, 4, 4, 2 a climb at the second 4 steps left and stops at
            // the first.
            if (p[b - 1] == p[b + 1] || (p[b + 1] <= p[b] && p[b - 1] < p[b]))
                return b;
            if (p[b - 1] > p[b + 1]) {
                if (b == 0)
                    return b;
                --b;
            } else {
                if (b == bins - 1)
                    return b;
                ++b;
            }
        }
    }

    // Places each boundary in the quietest spot near its band edge, then takes the strongest bin
    // between boundaries as the start of a climb. A boundary is the first bin of the region to its
    // right.
    void pickBands(const double* p, int32_t n, std::vector<int32_t>& boundaries, std::vector<int32_t>& peaks) const
    {
        for (int32_t i = 0; i + 1 < n; ++i) {
            // The search runs between the midpoints to the neighbouring edges. For edges 100, 110
            // and 121 it covers bins 106 to 115, and the next boundary's search starts at 117 at
            // the earliest, so the searches do not overlap and boundaries stay in order.
            const int32_t lo = i == 0 ? 1 : (edges[at(i - 1)] + edges[at(i)] + 1) / 2;
            const int32_t hi = i == n - 2 ? bins - 2 : (edges[at(i)] + edges[at(i + 1)]) / 2;
            double lowest = 1e30;
            // Stands when the search range is empty.
            boundaries[at(i)] = edges[at(i)];
            for (int32_t b = lo + 1; b <= hi; ++b)
                if (p[b - 1] + p[b] < lowest) {
                    lowest = p[b - 1] + p[b];
                    boundaries[at(i)] = b;
                }
        }
        for (int32_t i = 0; i < n; ++i) {
            const int32_t start = i == 0 ? 0 : boundaries[at(i - 1)];
            const int32_t end = i == n - 1 ? bins - 1 : boundaries[at(i)];
            // The middle is the starting point if the region holds no bins to compare.
            int32_t b = (start + end) / 2;
            // Below any power, so that even a silent region picks its first bin.
            double greatest = -1.0;
            for (int32_t k = start; k < end; ++k)
                if (p[k] > greatest) {
                    greatest = p[k];
                    b = k;
                }
            // The climb may leave the band, and neighbouring bands can end on the same peak, which
            // is why the merge follows.
            peaks[at(i)] = climb(p, b);
        }
        // The number of regions stays n after this; process passes over those with start >= end.
        Vantor::SpectralPeaks::mergeRegions(bins, n, peaks.data(), boundaries.data());
    }

    double ratio;
    double increment;
    Voice::PeakPicking mode;
    int32_t maxRegions;
    std::vector<int32_t> edges;
    std::vector<std::complex<double>> rotation;
    int32_t frameCounter = 0;
};

enum class Material
{
    plucked, // decaying harmonics of 110 Hz, struck anew
    chord,   // three detuned strings with a slow vibrato
    noise    // white noise
};

struct PlainRow
{
    const char* name;
    double ratio;
    Material material;
    Voice::PeakPicking mode;
    int32_t maxRegions;
};

void PrintTo(const PlainRow& row, std::ostream* os)
{
    *os << row.name;
}

std::vector<double> materialSignal(Material material, std::size_t count)
{
    std::vector<double> signal(count);
    std::mt19937 random(11);
    std::normal_distribution<double> noise(0.0, 0.3);
    for (std::size_t n = 0; n < count; ++n) {
        // Only the plucked material uses this restarting time; the chord below runs on continuous
        // time, so its phases never jump.
        const double t = static_cast<double>(n % 20000) / 44100.0;
        double v = 0.0;
        if (material == Material::plucked) {
            for (int h = 1; h <= 8; ++h)
                v += std::sin(2.0 * M_PI * 110.0 * h * t) * std::exp(-(2.0 + h) * t) / h;
        } else if (material == Material::chord) {
            // The 5 Hz phase swing of 2 radians moves each string's frequency by up to 2 * 5 = 10
            // Hz either way, so peaks wander between bins from frame to frame.
            const double s = static_cast<double>(n) / 44100.0;
            for (double f : {146.83, 185.0, 220.4})
                v += 0.3 * std::sin(2.0 * M_PI * f * s + 2.0 * std::sin(2.0 * M_PI * 5.0 * s));
        } else {
            v = noise(random);
        }
        signal[n] = v;
    }
    return signal;
}

class PlainVoiceTest : public ::testing::TestWithParam<PlainRow>
{};

TEST_P(PlainVoiceTest, FrameAfterFrameGivesTheSpectraOfThePlainComputation)
{
    const PlainRow& row = GetParam();
    auto voice = makeVoice(row.ratio);
    voice->setPeakPickingMode(row.mode);
    voice->setMaxRegions(row.maxRegions);
    // Built after the last setter, because the band edges it copies depend on the number of
    // regions.
    PlainVoice plain(*voice, row.mode, row.maxRegions);
    // 45 frames: past two renormalisations of the rotations.
    constexpr int32_t frames = 45;
    const std::vector<double> signal = materialSignal(row.material, 1024 + 64 * frames);
    const std::vector<double>& window = voice->getAnalysisWindow();
    Vantor::OouraFFTProcessor fft(4096);
    std::vector<double> frame(4096, 0.0);
    Spectrum input = emptySpectrum();
    Spectrum output = emptySpectrum();
    double worst = 0.0;
    double loudest = 0.0;
    for (int32_t f = 0; f < frames; ++f) {
        // Only the windowed part is rewritten for each frame; the rest of the buffer stays zero as
        // padding.
        for (std::size_t k = 0; k < window.size(); ++k)
            frame[k] = window[k] * signal[static_cast<std::size_t>(64 * f) + k];
        fft.forwardSplit(frame.data(), input.real.data(), input.imaginary.data());
        voice->processSpectrum(input, output, bins);
        const Spectrum expected = plain.process(input);
        for (std::size_t k = 0; k < static_cast<std::size_t>(bins); ++k) {
            worst = std::max(
                worst, std::hypot(output.real[k] - expected.real[k], output.imaginary[k] - expected.imaginary[k]));
            loudest = std::max(loudest, magnitude(expected, k));
        }
    }
    // Guards the relative bound below, which says little if the reference itself is silent.
    EXPECT_GT(loudest, 1.0) << "the plain computation produced nothing";
    EXPECT_LT(worst, 1e-10 * loudest);
}

const PlainRow plainRows[] = {
    {"UpPlucked", 2.0, Material::plucked, Voice::PeakPicking::Bands, 250},
    {"DownPlucked", 0.5, Material::plucked, Voice::PeakPicking::Bands, 250},
    {"UpChord", 2.0, Material::chord, Voice::PeakPicking::Bands, 250},
    {"DownChord", 0.5, Material::chord, Voice::PeakPicking::Bands, 250},
    {"UpNoise", 2.0, Material::noise, Voice::PeakPicking::Bands, 250},
    {"DownNoise", 0.5, Material::noise, Voice::PeakPicking::Bands, 250},
    {"FifthUpInFewBands", 1.5, Material::chord, Voice::PeakPicking::Bands, 40},
    {"UpAroundLocalMaxima", 2.0, Material::chord, Voice::PeakPicking::LocalMaxima, 60},
    {"DownAroundLocalMaxima", 0.5, Material::noise, Voice::PeakPicking::LocalMaxima, 300},
};

INSTANTIATE_TEST_SUITE_P(Material, PlainVoiceTest, ::testing::ValuesIn(plainRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Two voices fed the same stream run as a pair (the follower taking the leader's transform and regions) and give
// the very samples each gives alone, in every block pattern, also after the follower ran alone for a while (the
// pair then no longer stands in step) and after both are reset.
struct PairRow
{
    const char* name;
    std::vector<int32_t> blocks; // block sizes, repeated to the end of the signal
    int32_t preparedBlockSize;
    int32_t followerAloneFrom; // blocks from this index on (up to followerAloneTo) reach the follower alone
    int32_t followerAloneTo;
};

void PrintTo(const PairRow& row, std::ostream* os)
{
    *os << row.name;
}

class VoicePairTest : public ::testing::TestWithParam<PairRow>
{};

TEST_P(VoicePairTest, APairGivesWhatEachVoiceGivesAlone)
{
    const PairRow& row = GetParam();
    auto leader = makeVoice(2.0);
    auto follower = makeVoice(0.5);
    auto leaderAlone = makeVoice(2.0);
    auto followerAlone = makeVoice(0.5);
    for (Voice* v : {leader.get(), follower.get(), leaderAlone.get(), followerAlone.get()})
        v->setMaximumBlockSize(row.preparedBlockSize);
    const std::vector<double> signal = materialSignal(Material::chord, 12000);
    std::vector<double> out(signal.size()), followerOut(signal.size());
    std::vector<double> expected(signal.size()), followerExpected(signal.size());
    std::size_t t = 0;
    for (int32_t block = 0; t < signal.size(); ++block) {
        // With blocks of 300 the 12000 samples end after 40 blocks, so that row never gets here;
        // the other rows do, after any stretch with the follower alone has ended.
        if (block == 60) {
            // A reset of all four puts the pair back in step.
            for (Voice* v : {leader.get(), follower.get(), leaderAlone.get(), followerAlone.get()})
                v->reset();
        }
        const auto size = static_cast<std::size_t>(row.blocks[static_cast<std::size_t>(block) % row.blocks.size()]);
        const auto n = static_cast<int32_t>(std::min(size, signal.size() - t));
        const double* in = signal.data() + t;
        // Created inside the loop so that building the voices and buffers is not counted; the
        // processing calls of each block must allocate nothing.
        Vantor::testing::ScopedAllocationCounter allocations;
        if (block >= row.followerAloneFrom && block < row.followerAloneTo) {
            std::fill(out.begin() + static_cast<std::ptrdiff_t>(t), out.begin() + static_cast<std::ptrdiff_t>(t) + n,
                      0.0);
            std::fill(expected.begin() + static_cast<std::ptrdiff_t>(t),
                      expected.begin() + static_cast<std::ptrdiff_t>(t) + n, 0.0);
            // Neither leader receives this block, so their histories remain equal, while the
            // follower and its reference both take it.
            follower->processBlock(in, followerOut.data() + t, n);
        } else {
            leader->processBlockPair(*follower, in, out.data() + t, followerOut.data() + t, n);
            leaderAlone->processBlock(in, expected.data() + t, n);
        }
        followerAlone->processBlock(in, followerExpected.data() + t, n);
        ASSERT_EQ(allocations.count(), 0u) << "block " << block;
        t += static_cast<std::size_t>(n);
    }
    // Compared without a tolerance: sharing the leader's work must not change even the rounding.
    EXPECT_EQ(out, expected);
    EXPECT_EQ(followerOut, followerExpected);
    // In step, the follower never analyses a frame itself; after running alone it has.
    EXPECT_EQ(Access::ownAnalysisBins(*follower), row.followerAloneTo > 0 ? bins : 0);
    const double loudest = *std::max_element(followerOut.begin(), followerOut.end());
    EXPECT_GT(loudest, 0.05) << "the follower produced nothing";
}

const PairRow pairRows[] = {
    {"Blocks128", {128}, 128, 0, 0},
    {"Blocks64", {64}, 64, 0, 0},
    {"Blocks100", {100}, 100, 0, 0},
    {"Blocks32DivideTheHop", {32}, 32, 0, 0},
    {"VaryingBlocksBelowThePreparedSize", {128, 37, 64, 5, 100}, 128, 0, 0},
    {"LongerBlocksThanPrepared", {300}, 128, 0, 0},
    {"FollowerAloneForAWhile", {128}, 128, 10, 20},
    {"FollowerAloneInOddBlocks", {100, 37}, 100, 5, 30},
};

INSTANTIATE_TEST_SUITE_P(Patterns, VoicePairTest, ::testing::ValuesIn(pairRows),
                         [](const auto& info) { return std::string(info.param.name); });

// At ratio 1 the shift is 0, so rotations stay at 1 and bins stay in place; what remains is
// analysis, synthesis and overlap-add, which must rebuild the input.
TEST(PhaseLockedVocoderTest, RatioOneReturnsTheInputDelayedByTheFrames)
{
    auto voice = makeVoice(1.0);
    voice->setMaximumBlockSize(128);
    std::vector<double> input(8192);
    for (std::size_t t = 0; t < input.size(); ++t) {
        const double s = static_cast<double>(t) / 44100.0;
        input[t] = 0.5 * std::sin(2.0 * M_PI * 220.0 * s) + 0.3 * std::sin(2.0 * M_PI * 1234.5 * s) +
                   0.1 * std::sin(2.0 * M_PI * 5000.0 * s + 1.0);
    }
    std::vector<double> output(input.size());
    for (std::size_t t = 0; t < input.size(); t += 128)
        voice->processBlock(input.data() + t, output.data() + t, 128);
    double worst = 0.0;
    // The delay is a frame less one hop, 1024 - 64 = 960 samples. The first 1024 + 960 output
    // samples are skipped, so the comparison begins with input sample 1024, past the start-up.
    for (std::size_t t = 1024 + 960; t < input.size(); ++t)
        worst = std::max(worst, std::abs(output[t] - input[t - 960]));
    EXPECT_LT(worst, 1e-9);
}

TEST(PhaseLockedVocoderTest, RotationsAreRenormalisedEveryTwentyFramesCountingFromAReset)
{
    auto voice = makeVoice(2.0);
    const Spectrum input = sineFrameSpectrum(*voice, 100.0);
    Spectrum output = emptySpectrum();
    const int32_t peakBin = 100;

    // Every frame doubles nothing by itself; a disturbed rotation keeps its size until a renormalising frame.
    const auto frameAfterDoubling = [&] {
        Access::scaleRotations(*voice, 2.0);
        voice->processSpectrum(input, output, bins);
        return Access::rotationSize(*voice, peakBin);
    };
    // The second run begins with the count part-way through a period, so it passes only if the
    // reset restarts the count.
    for (int run = 0; run < 2; ++run) {
        voice->reset();
        EXPECT_EQ(voice->getFrameCounter(), 0);
        EXPECT_NEAR(frameAfterDoubling(), 1.0, 1e-12) << "first frame after a reset";
        // Each call doubles the rotations before its frame: frame 2 gives 2, frame 3 gives 4, and
        // frame 20 reaches 2^19 = 524288. The tolerance is therefore relative to the expected
        // size.
        for (int frame = 2; frame <= 20; ++frame) {
            const double expected = std::pow(2.0, frame - 1);
            ASSERT_NEAR(frameAfterDoubling(), expected, 1e-9 * expected) << "frame " << frame;
        }
        EXPECT_NEAR(frameAfterDoubling(), 1.0, 1e-12) << "frame 21";
        // Part-way through a period: the count starts again at the reset.
        for (int frame = 0; frame < 7; ++frame)
            frameAfterDoubling();
    }
}

TEST(PhaseLockedVocoderTest, LocalMaximaModeShiftsEachPeak)
{
    auto voice = makeVoice(2.0);
    voice->setPeakPickingMode(Voice::PeakPicking::LocalMaxima);
    voice->setMaxRegions(8);
    const Spectrum input = sineFrameSpectrum(*voice, 300.0);
    Spectrum output = emptySpectrum();
    voice->processSpectrum(input, output, bins);
    EXPECT_EQ(voice->getRegionCount(), 8);
    EXPECT_NEAR(static_cast<double>(strongestBin(output)), 600.0, 1.0);
}

TEST(PhaseLockedVocoderTest, FramingFollowsTheRateScale)
{
    auto voice = makeVoice(2.0);
    EXPECT_EQ(voice->getRegionCount(), 249);
    EXPECT_NEAR(voice->getPhaseIncrement(), 2.0 * M_PI / 64.0, 1e-15);
    // Changes the framing of an existing voice: 8193 bins mean a 16384-point transform, so buffers
    // sized by the constant bins would be too short from here on.
    voice->setSampleRate(96000.0f);
    EXPECT_EQ(voice->getNumBins(), 8193);
    // Z · O = 8 · 16.
    EXPECT_NEAR(voice->getPhaseIncrement(), 2.0 * M_PI / 128.0, 1e-15);
    EXPECT_EQ(voice->getBandEdges()[0], 8);
    const Spectrum input = [] {
        Spectrum s{std::vector<double>(8193, 0.0), std::vector<double>(8193, 0.0)};
        // A lone bin at 40 must come out at 80 with its size kept, which shows that the shift
        // still works in the new framing.
        s.real[40] = 1.0;
        return s;
    }();
    Spectrum output{std::vector<double>(8193, 0.0), std::vector<double>(8193, 0.0)};
    voice->processSpectrum(input, output, 8193);
    EXPECT_NEAR(std::hypot(output.real[80], output.imaginary[80]), 1.0, 1e-12);
}

} // namespace
