/*
 * Measures the seven-section equaliser from outside, mostly through its impulse response, and
 * checks the bands, the level, the bypass, the block handling, rate changes and changes made while
 * it runs. Helpers build an equaliser, push a signal through it in blocks and turn an impulse
 * response into a level at one frequency. A band is judged as a ratio to an equaliser left at its
 * defaults, which removes the high-pass and low-pass that are part of every response. Where the
 * state matters, the output is compared sample by sample with a second equaliser or with a plain
 * chain built from the same filter classes.
 */
#include "models/pedals_effects/ParametricEqV2.h"
#include "dsp/MatchedBiquadCoefficients.h"
#include "models/pedals_effects/RBJFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace {

using Eq = Vantor::ParametricEqV2;
using Matched = Vantor::MatchedBiquadCoefficients;
using Complex = std::complex<double>;

constexpr int32_t blockSize = 128;

std::unique_ptr<Eq> makeEq(float rate = 44100.0f)
{
    auto eq = std::make_unique<Eq>(Vantor::String("Eq"), 44100.0f);
    eq->setSampleRate(rate);
    eq->setBlockSize(blockSize);
    return eq;
}

// Processes in blocks of at most 128 samples, the size announced in makeEq, with a shorter last
// one if needed. The filter state is not cleared, so consecutive calls continue one stream; the
// tests of bypass and rate change rely on this.
std::vector<double> run(Eq& eq, const std::vector<double>& input)
{
    std::vector<double> out(input.size());
    for (size_t start = 0; start < input.size(); start += blockSize) {
        const auto n = static_cast<int32_t>(std::min<size_t>(blockSize, input.size() - start));
        eq.processMonoDouble(&input[start], &out[start], n);
    }
    return out;
}

std::vector<double> impulseResponse(Eq& eq, size_t length = 44100)
{
    // Clears whatever earlier runs left behind, so the result depends on the settings alone. The
    // length must be at least 1, since the first sample carries the impulse.
    eq.reset();
    std::vector<double> x(length, 0.0);
    x[0] = 1.0;
    return run(eq, x);
}

std::vector<double> noise(size_t length, uint32_t seed)
{
    std::vector<double> x(length);
    for (double& v : x) {
        // A multiply-add generator that relies on unsigned wrap-around, so a seed gives the same
        // sequence on every platform.
        seed = seed * 1664525u + 1013904223u;
        // Drops the low 8 bits, which are the least random in such a generator, and maps the other
        // 24 to [-1, 1): 0 gives -1, 8388608 gives 0, and the largest value, 16777215, stays just
        // below 1.
        v = static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
    }
    return x;
}

// The Fourier sum of the impulse response at a single frequency. It is accurate only if the
// response has died away by the end of h; the default of one second at 44.1 kHz leaves the 10 Hz
// high-pass time for that.
Complex responseAt(const std::vector<double>& h, double hz, double rate)
{
    Complex sum = 0.0;
    for (size_t n = 0; n < h.size(); ++n)
        sum += h[n] * std::polar(1.0, -2.0 * std::numbers::pi * hz * static_cast<double>(n) / rate);
    return sum;
}

double db(Complex c)
{
    return 20.0 * std::log10(std::abs(c));
}

double maxDifference(const std::vector<double>& a, const std::vector<double>& b)
{
    double worst = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, std::abs(a[i] - b[i]));
    return worst;
}

TEST(ParametricEqV2Test, DefaultsAreTheTenHertzHighPassAndTheLowPassAlone)
{
    auto eq = makeEq();
    const std::vector<double> h = impulseResponse(*eq, 4096);
    // The expected response comes from two separate filters in series. It matches only if the
    // shelves and peaks do nothing at their defaults and the level is a factor of 1.
    Matched highPass, lowPass;
    highPass.type = Matched::Type::highPass;
    highPass.frequency = 10.0f;
    lowPass.type = Matched::Type::lowPass;
    lowPass.frequency = 22000.0f;
    highPass.sampleRate = lowPass.sampleRate = 44100.0f;
    highPass.update();
    lowPass.update();
    std::vector<double> expected(h.size());
    for (size_t i = 0; i < h.size(); ++i)
        expected[i] = lowPass.processSample(highPass.processSample(i == 0 ? 1.0 : 0.0));
    EXPECT_LT(maxDifference(h, expected), 1e-12);
}

struct BandRow
{
    const char* name;
    int frequencyIndex;
    float frequencyHz;
    // A negative index marks a band without a Q parameter, as in the shelf rows; q is then
    // ignored.
    int qIndex;
    float q;
    int gainIndex;
    float gainDb;
    double probeHz;
    double expectedDb;
    double toleranceDb;
};

class ParametricEqBandTest : public ::testing::TestWithParam<BandRow>
{};

// The band's own response: the equaliser with it over the equaliser without it.
TEST_P(ParametricEqBandTest, BandResponseAtTheProbe)
{
    const BandRow& row = GetParam();
    auto flat = makeEq();
    auto eq = makeEq();
    eq->setParameterPlainValue(row.frequencyIndex, row.frequencyHz);
    if (row.qIndex >= 0)
        eq->setParameterPlainValue(row.qIndex, row.q);
    eq->setParameterPlainValue(row.gainIndex, row.gainDb);
    // The division is done on complex responses at one frequency, where sections in series
    // multiply, so everything the two equalisers have in common cancels and only the band under
    // test remains.
    const Complex band = responseAt(impulseResponse(*eq), row.probeHz, 44100.0) /
                         responseAt(impulseResponse(*flat), row.probeHz, 44100.0);
    EXPECT_NEAR(db(band), row.expectedDb, row.toleranceDb);
}

INSTANTIATE_TEST_SUITE_P(Bands, ParametricEqBandTest,
                         ::testing::Values(BandRow{"Peak2BoostAtItsCentre", Eq::peak2FreqIndex, 1000.0f,
                                                   Eq::peak2QIndex, 1.0f, Eq::peak2GainIndex, 12.0f, 1000.0, 12.0,
                                                   0.01},
                                           BandRow{"Peak2BoostNearDc", Eq::peak2FreqIndex, 1000.0f, Eq::peak2QIndex,
                                                   1.0f, Eq::peak2GainIndex, 12.0f, 1.0, 0.0, 0.01},
                                           BandRow{"Peak1CutAtItsCentre", Eq::peak1FreqIndex, 200.0f, Eq::peak1QIndex,
                                                   3.0f, Eq::peak1GainIndex, -9.0f, 200.0, -9.0, 0.01},
                                           BandRow{"Peak3BoostAtItsCentre", Eq::peak3FreqIndex, 8000.0f,
                                                   Eq::peak3QIndex, 0.7f, Eq::peak3GainIndex, 6.0f, 8000.0, 6.0, 0.01},
                                           BandRow{"LowShelfLiftsBelowItsFrequency", Eq::lsfFreqIndex, 520.0f, -1, 0.0f,
                                                   Eq::lsfGainIndex, 18.0f, 30.0, 18.0, 0.3},
                                           BandRow{"LowShelfLeavesTheTopAlone", Eq::lsfFreqIndex, 520.0f, -1, 0.0f,
                                                   Eq::lsfGainIndex, 18.0f, 12000.0, 0.0, 0.05},
                                           BandRow{"HighShelfCutsAboveItsFrequency", Eq::hsfFreqIndex, 2000.0f, -1,
                                                   0.0f, Eq::hsfGainIndex, -12.0f, 15000.0, -12.0, 0.3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ParametricEqV2Test, CutCancelsTheBoostOfTheSameBandOverTheAudioRange)
{
    auto flat = makeEq();
    auto boost = makeEq();
    auto cut = makeEq();
    for (Eq* eq : {boost.get(), cut.get()}) {
        eq->setParameterPlainValue(Eq::peak2FreqIndex, 1000.0f);
        eq->setParameterPlainValue(Eq::peak2QIndex, 1.0f);
    }
    boost->setParameterPlainValue(Eq::peak2GainIndex, 12.0f);
    cut->setParameterPlainValue(Eq::peak2GainIndex, -12.0f);
    const auto hFlat = impulseResponse(*flat), hBoost = impulseResponse(*boost), hCut = impulseResponse(*cut);
    // Steps of a factor 1.25 give 31 frequencies, the last near 16.2 kHz. The boost and the cut
    // are each divided by the default response, and if they are exact inverses their levels in dB
    // add up to 0.
    for (double hz = 20.0; hz <= 20000.0; hz *= 1.25) {
        const Complex f = responseAt(hFlat, hz, 44100.0);
        const double sum = db(responseAt(hBoost, hz, 44100.0) / f) + db(responseAt(hCut, hz, 44100.0) / f);
        EXPECT_NEAR(sum, 0.0, 0.01) << hz << " Hz";
    }
}

TEST(ParametricEqV2Test, LevelScalesTheOutput)
{
    auto flat = makeEq();
    const std::vector<double> reference = impulseResponse(*flat, 2048);
    // The factors are 10^(dB / 20), for example 10^(-18 / 20) = 0.12589.
    for (auto [db, factor] : {std::pair{-18.0f, 0.12589254}, std::pair{18.0f, 7.9432823}, std::pair{0.0f, 1.0}}) {
        auto eq = makeEq();
        eq->setParameterPlainValue(Eq::levelIndex, db);
        const std::vector<double> h = impulseResponse(*eq, 2048);
        // The tolerance is relative to the sample, since the response spans many orders of
        // magnitude; the tiny absolute part is for values near 0. Every 97th sample is enough for
        // a plain factor.
        for (size_t i = 0; i < h.size(); i += 97)
            ASSERT_NEAR(h[i], factor * reference[i], 1e-6 * std::abs(factor * reference[i]) + 1e-15) << db << " " << i;
    }
}

TEST(ParametricEqV2Test, ShelvesAtZeroDbAreTransparent)
{
    auto flat = makeEq();
    auto eq = makeEq();
    // The corners are moved away from their defaults, so the shelves must be flat because of their
    // gain and not because of where they sit.
    eq->setParameterPlainValue(Eq::lsfFreqIndex, 300.0f);
    eq->setParameterPlainValue(Eq::hsfFreqIndex, 3000.0f);
    eq->setParameterPlainValue(Eq::lsfGainIndex, 0.0f);
    eq->setParameterPlainValue(Eq::hsfGainIndex, 0.0f);
    EXPECT_LT(maxDifference(impulseResponse(*eq, 4096), impulseResponse(*flat, 4096)), 1e-15);
}

// The seven sections run skewed by one sample each within a block, so the state each leaves behind and the short
// blocks (shorter than the skew) are where a fault would show: any split of the stream, in place or not, must give
// exactly the output of whole blocks.
TEST(ParametricEqV2Test, EveryBlockSplitGivesTheSameOutputAsWholeBlocks)
{
    // Gives each of the seven sections and the level a real effect. A section left flat could hide
    // a state that is carried over wrongly between blocks.
    const auto configure = [](Eq& eq) {
        eq.setParameterPlainValue(Eq::hpfFreqIndex, 80.0f);
        eq.setParameterPlainValue(Eq::lsfFreqIndex, 200.0f);
        eq.setParameterPlainValue(Eq::lsfGainIndex, 6.0f);
        eq.setParameterPlainValue(Eq::peak1GainIndex, -9.0f);
        eq.setParameterPlainValue(Eq::peak2GainIndex, 12.0f);
        eq.setParameterPlainValue(Eq::peak3GainIndex, 4.0f);
        eq.setParameterPlainValue(Eq::hsfFreqIndex, 5000.0f);
        eq.setParameterPlainValue(Eq::hsfGainIndex, -6.0f);
        eq.setParameterPlainValue(Eq::lpfFreqIndex, 9000.0f);
        eq.setParameterPlainValue(Eq::levelIndex, -3.0f);
    };
    const std::vector<double> input = noise(2000, 7u);
    auto whole = makeEq();
    configure(*whole);
    const std::vector<double> reference = run(*whole, input);

    for (bool inPlace : {false, true}) {
        auto eq = makeEq();
        configure(*eq);
        // Refilled with the input on both passes; the in-place pass reads its samples from here.
        std::vector<double> out = input;
        // The sizes lie below, at and above the number of sections, up to the full 128. One cycle
        // adds up to 342 samples, so the 2000 samples go through it almost six times and the same
        // size starts at different points of the stream.
        const int32_t sizes[] = {1, 2, 3, 5, 6, 7, 8, 13, 64, 1, 128, 4, 100};
        size_t start = 0;
        for (size_t k = 0; start < input.size(); ++k) {
            const auto n = static_cast<int32_t>(
                std::min<size_t>(static_cast<size_t>(sizes[k % std::size(sizes)]), input.size() - start));
            eq->processMonoDouble(inPlace ? &out[start] : &input[start], &out[start], n);
            start += static_cast<size_t>(n);
        }
        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_EQ(out[i], reference[i]) << (inPlace ? "in place, " : "") << "sample " << i;
    }
}

TEST(ParametricEqV2Test, StatusOffPassesTheInputAndOnResumesWithTheBandsState)
{
    auto eq = makeEq();
    auto reference = makeEq();
    for (Eq* e : {eq.get(), reference.get()}) {
        e->setParameterPlainValue(Eq::peak1GainIndex, 9.0f);
        e->setParameterPlainValue(Eq::lsfGainIndex, -6.0f);
    }
    const auto first = noise(1024, 1), bypassed = noise(512, 2), last = noise(1024, 3);
    run(*eq, first);
    run(*reference, first);
    eq->setParameterValue(Eq::statusIndex, 0.0f);
    EXPECT_EQ(run(*eq, bypassed), bypassed);
    eq->setParameterValue(Eq::statusIndex, 1.0f);
    // The reference never sees the 512 bypassed samples. Exact equality therefore shows that the
    // bands keep their state untouched while bypassed: had they gone on filtering, or been
    // cleared, the first samples here would differ.
    EXPECT_EQ(run(*eq, last), run(*reference, last));
}

// The seven stages, built from the same parts, with their states cleared as asked at a rate change.
class ReferenceChain
{
public:
    // Reads the settings back from the equaliser in plain units, so both sides use the same
    // rounded values. The level is not modelled, so the comparison holds only while it is at 0 dB.
    explicit ReferenceChain(const Eq& eq)
    {
        for (int i = 0; i < 5; ++i) {
            static const int frequencyIndex[5] = {Eq::hpfFreqIndex, Eq::peak1FreqIndex, Eq::peak2FreqIndex,
                                                  Eq::peak3FreqIndex, Eq::lpfFreqIndex};
            Matched& m = sections[i];
            m.type = i == 0 ? Matched::Type::highPass : i == 4 ? Matched::Type::lowPass : Matched::Type::peakAdjustedQ;
            m.frequency = eq.getParameterPlainValue(frequencyIndex[i]);
            if (i >= 1 && i <= 3) {
                // Relies on the order of the parameters within a peak band: frequency, then gain,
                // then Q. Reordering them in the equaliser would silently feed wrong values in
                // here.
                m.q = eq.getParameterPlainValue(frequencyIndex[i] + 2);
                m.gain = std::pow(10.0f, 0.05f * eq.getParameterPlainValue(frequencyIndex[i] + 1));
            }
        }
        shelves[0].settings.kind = Shelf::LowShelf;
        shelves[0].settings.frequencyHz = eq.getParameterPlainValue(Eq::lsfFreqIndex);
        shelves[0].settings.gainDb = eq.getParameterPlainValue(Eq::lsfGainIndex);
        shelves[1].settings.kind = Shelf::HighShelf;
        shelves[1].settings.frequencyHz = eq.getParameterPlainValue(Eq::hsfFreqIndex);
        shelves[1].settings.gainDb = eq.getParameterPlainValue(Eq::hsfGainIndex);
        design(44100.0f, false, false);
    }

    // The rate has to be set before the coefficients are updated, since they are computed from it.
    // Clearing is chosen separately for the two kinds of filter, so a test can try each possible
    // behaviour at a rate change.
    void design(float rate, bool clearMatched, bool clearShelves)
    {
        for (Matched& m : sections) {
            m.sampleRate = rate;
            m.update();
            if (clearMatched)
                m.reset();
        }
        for (Shelf& s : shelves) {
            s.settings.q = 0.5;
            s.sampleRate = rate;
            s.updateCoefficients();
            if (clearShelves)
                s.state.reset();
        }
    }

    std::vector<double> run(const std::vector<double>& input)
    {
        std::vector<double> out(input.size());
        // One sample goes through all stages before the next enters: high-pass, low shelf, three
        // peaks, high shelf, low-pass. This is the plain order that the equaliser's skewed
        // processing has to reproduce.
        for (size_t i = 0; i < input.size(); ++i) {
            double x = sections[0].processSample(input[i]);
            shelves[0].processBlock(&x, &x, 1);
            for (int p = 1; p <= 3; ++p)
                x = sections[p].processSample(x);
            shelves[1].processBlock(&x, &x, 1);
            out[i] = sections[4].processSample(x);
        }
        return out;
    }

private:
    using Shelf = Vantor::RBJFilter<double, Vantor::TDFII>;
    // Index 0 is the high-pass, 1 to 3 are the peaks and 4 is the low-pass; the low shelf runs
    // after index 0 and the high shelf after index 3.
    Matched sections[5];
    Shelf shelves[2] = {Shelf(44100.0f, {}), Shelf(44100.0f, {})};
};

TEST(ParametricEqV2Test, RedesignAtANewRateClearsOnlyTheShelves)
{
    auto eq = makeEq();
    eq->setParameterPlainValue(Eq::lsfGainIndex, 15.0f);
    eq->setParameterPlainValue(Eq::hsfGainIndex, -10.0f);
    eq->setParameterPlainValue(Eq::peak1GainIndex, 8.0f);
    eq->setParameterPlainValue(Eq::hpfFreqIndex, 120.0f);
    const auto before = noise(2048, 5), after = noise(2048, 6);
    struct Case
    {
        bool clearMatched;
        bool clearShelves;
        bool matches;
    };
    // Only the middle case is the behaviour; the others show the comparison can tell.
    for (const Case c : {Case{false, true, true}, Case{false, false, false}, Case{true, true, false}}) {
        // A new equaliser for each case, because the rate change and the processed noise alter it.
        // The copy starts at 1 and so leaves the status at its default.
        auto e = makeEq();
        for (int i = 1; i < Eq::numParameters; ++i)
            e->setParameterValue(i, eq->getParameterValue(i));
        ReferenceChain reference(*e);
        // Agreement before the change matters: it ties any later difference to what was cleared at
        // the new rate.
        EXPECT_LT(maxDifference(run(*e, before), reference.run(before)), 1e-12);
        e->setSampleRate(48000.0f);
        reference.design(48000.0f, c.clearMatched, c.clearShelves);
        const double difference = maxDifference(run(*e, after), reference.run(after));
        if (c.matches)
            EXPECT_LT(difference, 1e-12);
        else
            EXPECT_GT(difference, 1e-6);
    }
}

TEST(ParametricEqV2Test, AtHalfTheRateTheTopBandsStopAtSevenTenthsOfIt)
{
    auto designedAt = [](float peak3Hz, float lowPassHz) {
        auto eq = makeEq(22050.0f);
        // The peak needs a gain other than 0 dB, or moving its frequency would leave no trace in
        // the response.
        eq->setParameterPlainValue(Eq::peak3GainIndex, 6.0f);
        eq->setParameterPlainValue(Eq::peak3FreqIndex, peak3Hz);
        eq->setParameterPlainValue(Eq::lpfFreqIndex, lowPassHz);
        return impulseResponse(*eq, 2048);
    };
    // Above the limit the design is the limit's; 15435 / 22050 itself rounds to a neighbour of 0.7 in single
    // precision, hence the small tolerance there.
    const auto atLimit = designedAt(22000.0f, 22000.0f);
    EXPECT_EQ(designedAt(19000.0f, 20000.0f), atLimit);
    EXPECT_LT(maxDifference(designedAt(15435.0f, 15435.0f), atLimit), 1e-6);
    // The limit is 0.7 * 22050 = 15435 Hz. Settings below it, such as 14000, must still change the
    // response, which shows that the bands are not held at a fixed frequency.
    EXPECT_GT(maxDifference(designedAt(14000.0f, 14000.0f), atLimit), 1e-3);
}

// Run under the thread sanitizer too: a band redesigned over and over on another thread while blocks run.
TEST(ParametricEqV2Test, RedesigningABandWhileItProcessesHandsOverWholeSets)
{
    auto eq = makeEq();
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        // All three parameters of one band change in each round, with the gain jumping between 0.1
        // and 0.9, so mixing coefficients of two designs would combine very different filters.
        for (int i = 0; !stop.load(std::memory_order_relaxed); ++i) {
            eq->setParameterValue(Eq::peak2FreqIndex, static_cast<float>(i % 100) / 100.0f);
            eq->setParameterValue(Eq::peak2GainIndex, (i & 1) != 0 ? 0.9f : 0.1f);
            eq->setParameterValue(Eq::peak2QIndex, static_cast<float>(i % 7) / 7.0f);
        }
    });
    const auto input = noise(blockSize, 9);
    std::vector<double> out(blockSize);
    bool finite = true;
    for (int block = 0; block < 4000; ++block) {
        eq->processMonoDouble(input.data(), out.data(), blockSize);
        finite = finite && std::all_of(out.begin(), out.end(), [](double v) { return std::isfinite(v); });
    }
    stop.store(true, std::memory_order_relaxed);
    // Joined before the parameters are read back, so the values copied below are the final ones.
    writer.join();
    EXPECT_TRUE(finite);

    // The last set posted is the one in use.
    auto fresh = makeEq();
    for (int i = 0; i < Eq::numParameters; ++i)
        fresh->setParameterValue(i, eq->getParameterValue(i));
    // The writer may have posted its last change after the final block, so this also shows that a
    // waiting set is still taken up. Both responses begin with a reset, which removes the noise
    // left in the first equaliser and makes exact equality possible.
    EXPECT_EQ(impulseResponse(*eq, 1024), impulseResponse(*fresh, 1024));
}

} // namespace
