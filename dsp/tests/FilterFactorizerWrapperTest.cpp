/*
 * Tests that a high-order analog filter, split into first- and second-order sections, keeps its
 * response and switches between coefficient sets without audible or numerical damage. A control
 * change or explicit publication only offers a new set; the next processing call takes it over,
 * either at once or through a crossfade from the spare to the active cascade. Most checks drive
 * two or more identically built wrappers with the same input, so state, calls and control changes
 * must be kept in step. Others compare the active sections with the analog formula, or count
 * allocations and random draws.
 */
#include "dsp/FilterFactorizerWrapper.h"

#include "dsp/SpeakerResonanceFilter.h"
#include "dsp/tests/FactorizerTestSupport.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <thread>
#include <utility>

namespace {

std::atomic<int> randCalls{0};

} // namespace

// Counts every call of the C library's generator made anywhere in this test program, so a test can prove that the
// factorization path never draws from it.
extern "C" int rand() noexcept
{
    // Only the total matters and no other data is published through the counter, so relaxed order
    // is enough.
    randCalls.fetch_add(1, std::memory_order_relaxed);
    using Generator = int (*)();
    // RTLD_NEXT finds the next definition after this one, so the wrapper forwards to the C library
    // instead of calling itself. The lookup runs once, on the first call.
    static const auto real = reinterpret_cast<Generator>(dlsym(RTLD_NEXT, "rand"));
    return real != nullptr ? real() : 0;
}

namespace Vantor {
namespace {

using testing::analogResponse;
using testing::expandRoots;
using testing::largestResponseError;
using testing::makeWrapper;
using testing::randomRoots;
using testing::TestWrapper;
using testing::twoPi;

constexpr float rate44 = 44100.0f;

// A tone-stack-like order-6 function whose middle resonance and notch move with the control.
void toneStackDesign(float control, std::array<double, 7>& numerator, std::array<double, 7>& denominator)
{
    const double c = control;
    // Returns both conjugates, since expandRoots needs the two listed to give real coefficients. Q
    // must be above 0.5 for the square root to be real.
    const auto pair = [](double hz, double q) {
        const double w = twoPi * hz;
        const double re = -w / (2.0 * q);
        const double im = w * std::sqrt(1.0 - 1.0 / (4.0 * q * q));
        return std::pair{std::complex<double>(re, im), std::complex<double>(re, -im)};
    };
    // Control 0 puts this resonance at 200 Hz and control 1 at 2000 Hz, while the zeros travel
    // from 300 to 1800 Hz; at 0.5 they stand at 1100 and 1050 Hz.
    const auto [p1, p2] = pair(200.0 + 1800.0 * c, 0.8);
    const auto [p3, p4] = pair(3000.0, 1.2);
    const auto [z1, z2] = pair(300.0 + 1500.0 * c, 2.0);
    denominator = expandRoots<double, 6>({{-twoPi * 50.0, 0.0}, p1, p2, p3, p4, {-twoPi * 8000.0, 0.0}}, 1.0);
    // Four zeros against six poles, so the top two numerator coefficients are zero and the
    // factorizer also meets an analog numerator of lower degree.
    numerator = expandRoots<double, 6>({z1, z2, {-twoPi * 100.0, 0.0}, {-twoPi * 5000.0, 0.0}}, 1.0 + c);
}

// The same structure at order 9 with every pole moving, for the refactorization benchmarks and thread tests.
void wideDesign(float control, std::array<double, 10>& numerator, std::array<double, 10>& denominator)
{
    const double c = control;
    const auto pair = [](double hz, double q) {
        const double w = twoPi * hz;
        const double re = -w / (2.0 * q);
        const double im = w * std::sqrt(1.0 - 1.0 / (4.0 * q * q));
        return std::pair{std::complex<double>(re, im), std::complex<double>(re, -im)};
    };
    // At control 0 the pairs lie at 100, 900, 4000 and 9000 Hz; at control 1 they lie at 500,
    // 1800, 4000 and 6000 Hz, so the order of the pole magnitudes never changes.
    const auto [p1, p2] = pair(100.0 + 400.0 * c, 0.7);
    const auto [p3, p4] = pair(900.0 + 900.0 * c, 1.5);
    const auto [p5, p6] = pair(4000.0, 0.9);
    const auto [p7, p8] = pair(9000.0 - 3000.0 * c, 0.6);
    const auto [z1, z2] = pair(700.0 + 800.0 * c, 3.0);
    // One real pole and four conjugate pairs make nine, an odd order that needs a first-order
    // section.
    denominator = expandRoots<double, 9>({{-twoPi * 30.0, 0.0}, p1, p2, p3, p4, p5, p6, p7, p8}, 1.0);
    numerator = expandRoots<double, 9>(
        {z1, z2, {-twoPi * 60.0, 0.0}, {-twoPi * (200.0 + 100.0 * c), 0.0}, {-twoPi * 2500.0, 0.0}}, 2.0);
}

template <int N>
void expectRandomPrototypesMatchAnalogResponse(unsigned seed)
{
    // A fixed seed makes the twenty prototypes repeatable, so a failing trial number can be run
    // again.
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> zeroCount(0, N);
    for (int trial = 0; trial < 20; ++trial) {
        // The count runs from no zeros at all up to as many zeros as poles, which covers both ends
        // of what a proper function allows.
        const int nZ = zeroCount(rng);
        // The sign alternates and the size steps through 0.01 to 100: trial 3 gives -10, trial 4
        // gives 100. Both the sign and the scale must survive the split into sections.
        const double gain = (trial % 2 == 0 ? 1.0 : -1.0) * std::pow(10.0, trial % 5 - 2);
        const auto denominator = expandRoots<double, N>(randomRoots(rng, N, false), 1.0);
        // Zeros may lie in the right half plane; poles may not, as the line above keeps them
        // stable.
        const auto numerator = expandRoots<double, N>(randomRoots(rng, nZ, true), gain);
        for (const float rate : {44100.0f, 96000.0f}) {
            const auto wrapper = makeWrapper<double, N>(rate, numerator, denominator);
            EXPECT_LT((largestResponseError<double, N>(*wrapper, numerator, denominator, rate)), 1e-9)
                << "order " << N << " trial " << trial << " zeros " << nZ << " rate " << rate;
        }
    }
}

TEST(FilterFactorizerWrapperTest, CascadeMatchesAnalogResponseOfRandomPrototypesOfOrdersFourToNine)
{
    expectRandomPrototypesMatchAnalogResponse<4>(4);
    expectRandomPrototypesMatchAnalogResponse<5>(5);
    expectRandomPrototypesMatchAnalogResponse<6>(6);
    expectRandomPrototypesMatchAnalogResponse<7>(7);
    expectRandomPrototypesMatchAnalogResponse<8>(8);
    expectRandomPrototypesMatchAnalogResponse<9>(9);
}

TEST(FilterFactorizerWrapperTest, RunningCascadeReachesTheAnalogResponseInSteadyState)
{
    std::mt19937 rng(99);
    const auto denominator = expandRoots<double, 9>(randomRoots(rng, 9, false), 1.0);
    const auto numerator = expandRoots<double, 9>(randomRoots(rng, 7, true), 0.5);
    // The scan stops just below pi, where the tangent in analogResponse diverges. Its maximum sets
    // the absolute floor of the tolerance below.
    double peak = 0.0;
    for (int i = 0; i < 400; ++i)
        peak = std::max(peak, std::abs(analogResponse<double, 9>(numerator, denominator, rate44, 3.1 * i / 400.0)));
    for (const double hz : {40.0, 700.0, 12000.0}) {
        // A cosine through processSample and a sine through processBlock give the complex response once the
        // transients (slowest decay about 20 per second) have died away after four seconds.
        const auto viaSample = makeWrapper<double, 9>(rate44, numerator, denominator);
        const auto viaBlock = makeWrapper<double, 9>(rate44, numerator, denominator);
        const double omega = twoPi * hz / rate44;
        const int length = 4 * 44100;
        std::vector<double> sine(length);
        double lastCosine = 0.0;
        for (int i = 0; i < length; ++i) {
            sine[i] = std::sin(omega * i);
            lastCosine = viaSample->processSample(std::cos(omega * i));
        }
        // The sine is overwritten by its own output, so sine.back() is the filtered last sample.
        viaBlock->processBlock(sine.data(), sine.data(), length);
        // Cosine plus j times sine is exp(j omega n), which a linear filter returns multiplied by
        // H. Dividing by the input's phase at the last index, length - 1, leaves H itself.
        const std::complex<double> measured =
            std::complex<double>(lastCosine, sine.back()) / std::exp(std::complex<double>(0.0, omega * (length - 1)));
        const auto expected = analogResponse<double, 9>(numerator, denominator, rate44, omega);
        // Relative to the response itself, except where it lies far below its peak and rounding sets the floor.
        EXPECT_LT(std::abs(measured - expected), 1e-8 * std::abs(expected) + 1e-12 * peak) << hz << " Hz";
    }
}

// processBlock runs the sections of a cascade two at a time; whatever the mix of first- and second-order sections
// and their count, and whatever the block lengths, it must give processSample's values bit for bit.
template <int N>
void expectBlocksMatchSamples(std::mt19937& rng)
{
    for (int trial = 0; trial < 6; ++trial) {
        const auto denominator = expandRoots<double, N>(randomRoots(rng, N, false), 1.0);
        // The number of zeros cycles through N - 1, N - 2 and N - 3, which changes how zeros are
        // shared out among the sections.
        const auto numerator = expandRoots<double, N>(randomRoots(rng, N - 1 - trial % 3, true), 0.5);
        const auto viaSample = makeWrapper<double, N>(rate44, numerator, denominator);
        const auto viaBlock = makeWrapper<double, N>(rate44, numerator, denominator);
        int n = 0;
        // The lengths add up to 441 samples in one continuous run, so state handed from one block
        // to the next is tested along with the loops.
        for (int length : {1, 2, 3, 128, 7, 300}) {
            std::vector<double> block(static_cast<std::size_t>(length));
            // The sine starts at 0, so an added unit impulse at sample 0 excites the filters from
            // the first value on.
            for (int i = 0; i < length; ++i)
                block[static_cast<std::size_t>(i)] = std::sin(0.05 * (n + i)) + (n + i == 0 ? 1.0 : 0.0);
            // Kept aside because processBlock overwrites the block, and the single-sample wrapper
            // needs the original input.
            const std::vector<double> input = block;
            viaBlock->processBlock(block.data(), block.data(), length);
            for (int i = 0; i < length; ++i, ++n)
                ASSERT_EQ(block[static_cast<std::size_t>(i)],
                          viaSample->processSample(input[static_cast<std::size_t>(i)]))
                    << "order " << N << " trial " << trial << " sample " << n << " sections "
                    << viaBlock->activeSectionCount;
        }
    }
}

TEST(FilterFactorizerWrapperTest, BlocksGiveTheSingleSampleValuesForEverySectionMix)
{
    // One generator serves all six orders in turn, so adding draws for one order changes the
    // prototypes of the later ones.
    std::mt19937 rng(2024);
    expectBlocksMatchSamples<4>(rng);
    expectBlocksMatchSamples<5>(rng);
    expectBlocksMatchSamples<6>(rng);
    expectBlocksMatchSamples<7>(rng);
    expectBlocksMatchSamples<8>(rng);
    expectBlocksMatchSamples<9>(rng);
}

// During a crossfade processBlock runs both cascades block-wise in chunks and mixes afterwards; through the whole
// fade, its end inside a block included, the values must be processSample's bit for bit, for both curves.
TEST(FilterFactorizerWrapperTest, BlockCrossfadesGiveTheSingleSampleValues)
{
    struct Case
    {
        int sectionStateMode, crossfadeMode;
    };
    // The two cases pair different state handling with the two curves. The threshold of 2 is small
    // beside the root movement of a 0.3 control step, so these changes do fade.
    for (const Case c : {Case{0, 1}, Case{2, 2}}) {
        auto viaSample = makeWrapper<double, 9>(rate44, wideDesign, c.sectionStateMode, c.crossfadeMode, 2.0);
        auto viaBlock = makeWrapper<double, 9>(rate44, wideDesign, c.sectionStateMode, c.crossfadeMode, 2.0);
        // A round has 763 samples. The fade of 700 passes the first four blocks, 260 samples in
        // total, and finishes after 440 samples of the 500-sample block, hence inside a block and
        // before the next round's change.
        viaSample->crossfadeLength = 700;
        viaBlock->crossfadeLength = 700;
        int n = 0;
        bool faded = false;
        for (int round = 0; round < 3; ++round) {
            // Both wrappers get the change before the round's first sample, so both take it over
            // at the same position in the signal.
            viaSample->setParameter(0, 0.3f * static_cast<float>(round + 1));
            viaBlock->setParameter(0, 0.3f * static_cast<float>(round + 1));
            for (int length : {1, 130, 64, 65, 500, 3}) {
                std::vector<double> block(static_cast<std::size_t>(length));
                for (int i = 0; i < length; ++i)
                    block[static_cast<std::size_t>(i)] = std::sin(0.02 * (n + i));
                const std::vector<double> input = block;
                viaBlock->processBlock(block.data(), block.data(), length);
                // Remembers that a fade was seen running after some block; without this the test
                // could pass on plain cascades alone.
                faded = faded || viaBlock->crossfading;
                for (int i = 0; i < length; ++i, ++n)
                    ASSERT_EQ(block[static_cast<std::size_t>(i)],
                              viaSample->processSample(input[static_cast<std::size_t>(i)]))
                        << "mode " << c.crossfadeMode << " sample " << n;
            }
        }
        EXPECT_TRUE(faded) << "the control changes crossfade";
    }
}

TEST(FilterFactorizerWrapperTest, FloatSpeakerResonanceRunsStablyAsSections)
{
    std::unique_ptr<IIRFilter<float, 4, TDFII, 0>> filter = std::make_unique<SpeakerResonanceFilter<float>>(rate44);
    // The arrays are copied before the wrapper is built, because its constructor leaves the filter
    // pointer null.
    const auto numerator = filter->analogNumerator;
    const auto denominator = filter->analogDenominator;
    FilterFactorizerWrapper<float, IIRFilter<float, 4, TDFII, 0>, 4> wrapper(filter, 1, 0, 0, 1, 1000.0f);
    EXPECT_EQ(filter, nullptr);
    ASSERT_GT(wrapper.activeSectionCount, 0);

    double worst = 0.0;
    for (int i = 0; i < 200; ++i) {
        // Spans 10 Hz to 20 kHz, which is about 0.45 of the rate.
        const double omega = twoPi * 10.0 * std::pow(2000.0, i / 199.0) / rate44;
        const auto expected = analogResponse<float, 4>(numerator, denominator, rate44, omega);
        worst = std::max(worst,
                         std::abs(testing::cascadeResponse<float, 4>(wrapper, omega) - expected) / std::abs(expected));
    }
    // Float coefficients carry far fewer digits than the double tests, so the bound is 1e-3
    // instead of 1e-9.
    EXPECT_LT(worst, 1e-3);

    // Two seconds of impulse response decay to nothing instead of growing.
    std::vector<float> block(512, 0.0f);
    block[0] = 1.0f;
    float tail = 0.0f;
    // 172 blocks of 512 are 88064 samples, just under two seconds.
    for (int b = 0; b < 172; ++b) {
        wrapper.processBlock(block.data(), block.data(), 512);
        for (float v : block) {
            ASSERT_TRUE(std::isfinite(v));
            tail = std::max(tail, std::abs(v));
        }
        // Clears the maximum after each block but the last, so the final tail is the peak of the
        // last 512 samples only.
        if (b < 171)
            tail = 0.0f;
        // The block holds the output after in-place processing; left uncleared it would be fed
        // back as input and the impulse response would be lost.
        std::fill(block.begin(), block.end(), 0.0f);
    }
    EXPECT_LT(tail, 1e-6f);
}

TEST(FilterFactorizerWrapperTest, CrossfadeLastsTenMillisecondsAndKeepsItsDurationAcrossRates)
{
    struct Case
    {
        float rate;
        int length;
    };
    for (const Case c : {Case{44100.0f, 441}, Case{48000.0f, 480}, Case{96000.0f, 960}}) {
        auto wrapper = makeWrapper<double, 6>(c.rate, toneStackDesign);
        EXPECT_EQ(wrapper->crossfadeLength, c.length) << c.rate;
        // Moving the control across its whole travel shifts roots far beyond the default threshold
        // of 1000, so a crossfade is certain to start.
        wrapper->setParameter(0, 1.0f);
        int samples = 0;
        // This call both takes the new set over and counts as the first sample of the fade, so the
        // loop below starts its count at 1.
        wrapper->processSample(0.0);
        ASSERT_TRUE(wrapper->crossfading);
        // The cap of 10000 ends the loop if the fade never finishes, and the equality check then
        // fails.
        for (samples = 1; wrapper->crossfading && samples < 10000; ++samples)
            wrapper->processSample(0.0);
        EXPECT_EQ(samples, c.length) << c.rate;
    }

    auto wrapper = makeWrapper<double, 6>(44100.0f, toneStackDesign);
    // Sections are compared by address: a takeover makes another set of section objects active.
    const auto* before = wrapper->activeSections[0];
    wrapper->setSampleRate(48000.0f);
    EXPECT_EQ(wrapper->crossfadeLength, 480);
    EXPECT_EQ(wrapper->sampleRate, 48000.0f);
    // The rate change recomputes the fade length at once, but the running sections are exchanged
    // only by the next processing call.
    wrapper->processSample(0.0);
    EXPECT_NE(wrapper->activeSections[0], before) << "a rate change must refactorize";
    EXPECT_FALSE(wrapper->crossfading) << "unchanged roots and pairing switch at once";
    // The analog coefficients do not depend on the rate, so the reference can be read from the
    // filter and mapped at 48 kHz.
    EXPECT_LT((largestResponseError<double, 6>(*wrapper, wrapper->filter->analogNumerator,
                                               wrapper->filter->analogDenominator, 48000.0f)),
              1e-9);
}

TEST(FilterFactorizerWrapperTest, UnchangedCoefficientsPublishNothing)
{
    auto wrapper = makeWrapper<double, 6>(rate44, toneStackDesign);
    wrapper->setParameter(0, 0.5f);
    wrapper->processSample(0.0);
    // The first change may fade, and a set offered during a fade has to wait; running it out makes
    // the following checks depend on their own publication alone.
    while (wrapper->crossfading)
        wrapper->processSample(0.0);
    // A copy of the pointers, so later takeovers show as a difference.
    const auto sections = wrapper->activeSections;

    wrapper->setParameter(0, 0.5f);
    wrapper->processSample(0.0);
    EXPECT_EQ(wrapper->activeSections, sections) << "equal coefficients must not refactorize";

    // Bypasses the comparison of coefficients. The roots have not moved, so the exchange happens
    // without a fade.
    wrapper->publishCoefficients();
    wrapper->processSample(0.0);
    EXPECT_NE(wrapper->activeSections, sections) << "an explicit publication always refactorizes";
    EXPECT_FALSE(wrapper->crossfading);
}

TEST(FilterFactorizerWrapperTest, RootMovingByExactlyTheThresholdStartsACrossfade)
{
    struct Case
    {
        double newPole;
        int crossfadeMode;
        bool fades;
    };
    // A first-order function inside an order-4 wrapper: the root finder's closed form gives the pole exactly.
    for (const Case c :
         {Case{1100.0, 1, true}, Case{1099.5, 1, false}, Case{1100.0, 0, false}, Case{100.0 + 4000.0, 2, true}}) {
        // The denominator 100 + s has its only pole at magnitude 100, and the trailing zeros leave
        // the order-4 arrays otherwise empty. Moving it to 1100 is a distance of exactly 1000,
        // which fades; 1099.5 gives 999.5, which does not. In mode 0 even the full 1000 switches
        // at once.
        auto wrapper = makeWrapper<double, 4>(rate44, {1.0, 0.0, 0.0, 0.0, 0.0}, {100.0, 1.0, 0.0, 0.0, 0.0}, 0,
                                              c.crossfadeMode, 1000.0);
        // setPrototype belongs to the test filter, not to the base type the wrapper stores, and it
        // does not publish; the explicit publication below is what offers the set.
        static_cast<testing::TestCircuitFilter<double, 4>&>(*wrapper->filter)
            .setPrototype({1.0, 0.0, 0.0, 0.0, 0.0}, {c.newPole, 1.0, 0.0, 0.0, 0.0});
        wrapper->publishCoefficients();
        wrapper->processSample(1.0);
        EXPECT_EQ(wrapper->crossfading, c.fades) << c.newPole << " mode " << c.crossfadeMode;
        // The stored magnitudes must follow the new set whether it was faded in or switched
        // directly.
        EXPECT_DOUBLE_EQ(wrapper->poleMagnitudes[0], c.newPole);
    }
}

TEST(FilterFactorizerWrapperTest, CrossfadeMixesPreviousAndNewCascadeWithItsCurve)
{
    struct Case
    {
        int crossfadeMode;
        std::vector<double> weights;
    };
    // With t = k / 4 the linear mode weighs the new cascade by t, and the curved mode's values
    // follow t / (9 - 8t): at t = 0.25 that is 0.25 / 7. The last two weights are 1 because the
    // fade lasts four samples and the new cascade then runs alone.
    for (const Case& c :
         {Case{2, {0.0, 0.25 / 7.0, 0.5 / 5.0, 0.75 / 3.0, 1.0, 1.0}}, Case{1, {0.0, 0.25, 0.5, 0.75, 1.0, 1.0}}}) {
        // State mode 2 and a threshold of 0 make the coming change fade with a cleared new
        // cascade.
        auto wrapper = makeWrapper<double, 6>(rate44, toneStackDesign, 2, c.crossfadeMode, 0.0);
        auto previous = makeWrapper<double, 6>(rate44, toneStackDesign);
        wrapper->crossfadeLength = 4;
        std::mt19937 rng(3);
        std::normal_distribution<double> noise;
        // Fills the old cascade's histories with noise, so a wrong hand-over of state would show
        // in the mix.
        for (int i = 0; i < 300; ++i) {
            const double x = noise(rng);
            ASSERT_DOUBLE_EQ(wrapper->processSample(x), previous->processSample(x));
        }
        wrapper->setParameter(0, 0.8f);
        // With state mode 2 the new cascade starts from rest, like a freshly built one.
        auto fresh = makeWrapper<double, 6>(rate44, toneStackDesign);
        // Lets the second reference finish its own fade on silent input before reset clears it;
        // the reference then has the new coefficients and no history.
        fresh->setParameter(0, 0.8f);
        fresh->processSample(0.0);
        while (fresh->crossfading)
            fresh->processSample(0.0);
        fresh->reset();
        for (std::size_t k = 0; k < c.weights.size(); ++k) {
            const double x = noise(rng);
            // This reference never gets the control change, so it keeps giving what the outgoing
            // cascade should give.
            const double yOld = previous->processSample(x);
            const double yNew = fresh->processSample(x);
            // In the curved mode at k = 2 the weight is 0.1, so the expected value is a tenth of
            // the new output and nine tenths of the old.
            const double expected = c.weights[k] * yNew + (1.0 - c.weights[k]) * yOld;
            // The tolerance grows with the two outputs, and the small constant keeps it above zero
            // when both are near silence.
            EXPECT_NEAR(wrapper->processSample(x), expected, 1e-9 * (std::abs(yOld) + std::abs(yNew) + 1e-3))
                << "mode " << c.crossfadeMode << " sample " << k;
        }
        EXPECT_FALSE(wrapper->crossfading);
    }
}

TEST(FilterFactorizerWrapperTest, PublicationsDuringACrossfadeWaitAndOnlyTheLastCounts)
{
    auto wrapper = makeWrapper<double, 6>(rate44, toneStackDesign);
    wrapper->setParameter(0, 1.0f);
    wrapper->processSample(0.0);
    ASSERT_TRUE(wrapper->crossfading);
    // During a fade the active sections are already the new cascade, so these pointers must stay
    // put until the next takeover.
    const auto fading = wrapper->activeSections;
    // Two sets are offered while the fade runs; the second replaces the first, and the control
    // value 0.2 must never be heard.
    wrapper->setParameter(0, 0.2f);
    wrapper->setParameter(0, 0.6f);
    // One sample of the fade is already done, so 440 more complete the 441. The waiting set must
    // not be taken even on the last of them.
    for (int i = 1; i < 441; ++i) {
        wrapper->processSample(0.0);
        ASSERT_EQ(wrapper->activeSections, fading) << "taken over during the crossfade at sample " << i;
    }
    ASSERT_FALSE(wrapper->crossfading);
    // The first sample after the fade takes the waiting set over.
    wrapper->processSample(0.0);
    EXPECT_NE(wrapper->activeSections, fading);
    // The reference is designed afresh from 0.6, so a cascade built from 0.2 would fail the
    // comparison.
    std::array<double, 7> numerator{}, denominator{};
    toneStackDesign(0.6f, numerator, denominator);
    EXPECT_LT((largestResponseError<double, 6>(*wrapper, numerator, denominator, rate44)), 1e-9);
}

TEST(FilterFactorizerWrapperTest, BlockCrossfadeEndsAtTheEndOfTheBlockItCompletesIn)
{
    auto wrapper = makeWrapper<double, 6>(rate44, toneStackDesign);
    auto fresh = makeWrapper<double, 6>(rate44, toneStackDesign);
    fresh->setParameter(0, 1.0f);
    std::vector<double> settle(2048, 0.0);
    fresh->processBlock(settle.data(), settle.data(), 2048);
    wrapper->setParameter(0, 1.0f);
    std::vector<double> block(512, 0.25), expected(512, 0.25);
    // The 441-sample fade fits into this one block, so the flag and the position must both be back
    // at rest when the call returns.
    wrapper->processBlock(block.data(), block.data(), 512);
    EXPECT_FALSE(wrapper->crossfading);
    EXPECT_EQ(wrapper->crossfadePosition, 0.0);
    // After the block the running cascade alone carries on with the new response.
    std::vector<double> next(4096, 0.25);
    // 4096 samples are about 93 ms. The slowest pole, at 50 Hz, decays by about exp(-29) in that
    // time, so the last value is the settled one.
    wrapper->processBlock(next.data(), next.data(), 4096);
    // At omega = 1e-9 the variable s is practically zero, and the ratio becomes the gain for a
    // constant input.
    const double dcGain = std::real(
        analogResponse<double, 6>(wrapper->filter->analogNumerator, wrapper->filter->analogDenominator, rate44, 1e-9));
    EXPECT_NEAR(next.back(), 0.25 * dcGain, 1e-6);
}

template <int N>
void expectBlocksOfEverySizeGiveThePerSampleNumbers(typename testing::TestCircuitFilter<double, N>::Design design)
{
    auto viaBlocks = makeWrapper<double, N>(rate44, design);
    auto viaSamples = makeWrapper<double, N>(rate44, design);
    std::mt19937 rng(5);
    std::normal_distribution<double> noise;
    // Short blocks come before and after the long ones, so tails left by one block size are picked
    // up by another.
    for (const int size : {1, 2, 3, 7, 64, 300, 1, 5}) {
        std::vector<double> block(static_cast<std::size_t>(size));
        for (double& x : block)
            x = noise(rng);
        std::vector<double> expected(block.size());
        // Must run before processBlock, which overwrites the input in place.
        for (std::size_t i = 0; i < block.size(); ++i)
            expected[i] = viaSamples->processSample(block[i]);
        viaBlocks->processBlock(block.data(), block.data(), size);
        ASSERT_EQ(block, expected) << "order " << N << " block of " << size;
    }
}

TEST(FilterFactorizerWrapperTest, BlocksOfEverySizeGiveThePerSampleNumbers)
{
    // Four sections (two first-order, two second-order) and five (one first-order, four second-order); the block
    // loops run sections in groups of three and two, so a group of three followed by one and by two, and blocks
    // shorter than a group, are covered.
    auto wide = makeWrapper<double, 9>(rate44, wideDesign);
    auto tone = makeWrapper<double, 6>(rate44, toneStackDesign);
    // Guards the coverage described above: if a changed design gave another parity of sections,
    // the test would stop here instead of quietly skipping a loop remainder.
    ASSERT_EQ(wide->activeSectionCount % 2, 1);
    ASSERT_EQ(tone->activeSectionCount % 2, 0);
    expectBlocksOfEverySizeGiveThePerSampleNumbers<9>(wideDesign);
    expectBlocksOfEverySizeGiveThePerSampleNumbers<6>(toneStackDesign);
}

// The cascade forms a second-order section's output in its own order of terms; against the same sections run through
// their own processSample it must agree to -100 dB of the signal, over the controls' travel, at the base and the
// oversampled rate (where the poles crowd towards z = 1 and rounding matters most).
template <int N>
void expectCascadeMatchesTheSectionsOwnArithmetic(typename testing::TestCircuitFilter<double, N>::Design design)
{
    for (const float rate : {rate44, 192000.0f}) {
        for (const float control : {0.0f, 0.5f, 1.0f}) {
            // The design is evaluated once and passed on as a fixed prototype, so no control
            // change or fade can blur the comparison of arithmetic.
            std::array<double, N + 1> numerator{}, denominator{};
            design(control, numerator, denominator);
            auto cascade = makeWrapper<double, N>(rate, numerator, denominator);
            auto reference = makeWrapper<double, N>(rate, numerator, denominator);
            // A single section would leave the chaining of sections untested.
            ASSERT_GT(reference->activeSectionCount, 1);
            std::mt19937 rng(11);
            std::normal_distribution<double> noise;
            std::vector<double> block(128);
            double signal = 0.0, error = 0.0;
            for (int round = 0; round < 150; ++round) {
                // The sample index runs on across rounds, so the slow sine has no phase jump at
                // block edges. It supplies low-frequency content, and the noise covers the rest of
                // the band.
                for (std::size_t i = 0; i < block.size(); ++i)
                    block[i] = 0.3 * noise(rng) + std::sin(0.002 * static_cast<double>(round * 128 + i));
                std::vector<double> expected(block.size());
                for (std::size_t i = 0; i < block.size(); ++i) {
                    double x = block[i];
                    // Runs the sections in series, the output of one being the input of the next,
                    // as the cascade does internally.
                    for (int k = 0; k < reference->activeSectionCount; ++k)
                        x = reference->activeSections[static_cast<std::size_t>(k)]->processSample(x);
                    expected[i] = x;
                }
                cascade->processBlock(block.data(), block.data(), static_cast<int>(block.size()));
                for (std::size_t i = 0; i < block.size(); ++i) {
                    signal += expected[i] * expected[i];
                    error += (block[i] - expected[i]) * (block[i] - expected[i]);
                }
            }
            EXPECT_GT(signal, 0.0);
            // Both sums are energies, so -100 dB is a ratio of 1e-10, equal to an amplitude ratio
            // of 1e-5.
            EXPECT_LT(error, 1e-10 * signal) << "order " << N << ", rate " << rate << ", control " << control;
        }
    }
}

TEST(FilterFactorizerWrapperTest, CascadeMatchesTheSectionsOwnArithmeticToMinus100Decibels)
{
    expectCascadeMatchesTheSectionsOwnArithmetic<9>(wideDesign);
    expectCascadeMatchesTheSectionsOwnArithmetic<6>(toneStackDesign);
}

TEST(FilterFactorizerWrapperTest, BlockCrossfadeGivesThePerSampleCrossfadesNumbers)
{
    // Blocks of 300 cross the block loop's internal chunks at uneven points; the 441-sample crossfade starts at a
    // block's first sample and ends inside the second block after it.
    struct Case
    {
        int sectionStateMode;
        int crossfadeMode;
    };
    for (const Case& c : {Case{2, 2}, Case{0, 1}}) {
        auto viaBlocks = makeWrapper<double, 6>(rate44, toneStackDesign, c.sectionStateMode, c.crossfadeMode, 0.0);
        auto viaSamples = makeWrapper<double, 6>(rate44, toneStackDesign, c.sectionStateMode, c.crossfadeMode, 0.0);
        std::mt19937 rng(11);
        std::normal_distribution<double> noise;
        std::vector<double> block(300);
        int crossfadingBlocks = 0;
        for (int round = 0; round < 8; ++round) {
            // Two rounds of noise pass first, so the outgoing cascade has a real history when the
            // fade begins.
            if (round == 2) {
                viaBlocks->setParameter(0, 0.9f);
                viaSamples->setParameter(0, 0.9f);
            }
            for (double& x : block)
                x = noise(rng);
            std::vector<double> expected(block.size());
            for (std::size_t i = 0; i < block.size(); ++i)
                expected[i] = viaSamples->processSample(block[i]);
            viaBlocks->processBlock(block.data(), block.data(), static_cast<int>(block.size()));
            // After round 2 the fade has done 300 of 441 samples and is still running; the
            // remaining 141 end within round 3. The count over the rounds must therefore be
            // exactly 1.
            crossfadingBlocks += viaBlocks->crossfading ? 1 : 0;
            for (std::size_t i = 0; i < block.size(); ++i)
                ASSERT_EQ(block[i], expected[i]) << "mode " << c.crossfadeMode << " round " << round << " sample " << i;
        }
        EXPECT_EQ(crossfadingBlocks, 1) << "mode " << c.crossfadeMode;
        EXPECT_FALSE(viaBlocks->crossfading);
    }
}

TEST(FilterFactorizerWrapperTest, ConstantTransferFunctionRunsAsItsGain)
{
    // 3 / -1.5 is a gain of -2 with no poles or zeros, so there is nothing to split into sections
    // and 0.5 must come out as -1.
    auto wrapper = makeWrapper<double, 5>(rate44, {3.0, 0, 0, 0, 0, 0}, {-1.5, 0, 0, 0, 0, 0});
    EXPECT_EQ(wrapper->activeSectionCount, 0);
    EXPECT_DOUBLE_EQ(wrapper->processSample(0.5), -1.0);
    // The block path must apply the same gain as the single-sample path, including to a zero
    // sample.
    std::array<double, 4> block{1.0, 2.0, -4.0, 0.0};
    wrapper->processBlock(block.data(), block.data(), 4);
    EXPECT_EQ(block, (std::array<double, 4>{-2.0, -4.0, 8.0, 0.0}));
}

TEST(FilterFactorizerWrapperTest, UnfactorizableSetsKeepTheRunningCascade)
{
    struct Case
    {
        const char* name;
        std::array<double, 7> numerator;
        std::array<double, 7> denominator;
    };
    const double nan = std::nan("");
    // The first case has numerator degree 3 over denominator degree 1; the other two hold values
    // that are not finite. None of them can replace a running cascade.
    for (const Case& c : {Case{"more zeros than poles", {1, 2, 3, 1, 0, 0, 0}, {1, 1, 0, 0, 0, 0, 0}},
                          Case{"NaN coefficient", {1, nan, 0, 0, 0, 0, 0}, {1, 2, 1, 0, 0, 0, 0}},
                          Case{"infinite coefficient", {1, 0, 0, 0, 0, 0, 0}, {1, INFINITY, 1, 0, 0, 0, 0}}}) {
        auto wrapper = makeWrapper<double, 6>(rate44, toneStackDesign);
        // The pointers and the good coefficients are copied first, because setPrototype overwrites
        // the filter's own arrays even though the cascade keeps running the old set.
        const auto sections = wrapper->activeSections;
        const auto numerator = wrapper->filter->analogNumerator;
        const auto denominator = wrapper->filter->analogDenominator;
        static_cast<testing::TestCircuitFilter<double, 6>&>(*wrapper->filter).setPrototype(c.numerator, c.denominator);
        wrapper->publishCoefficients();
        // The first of these calls meets the rejected set; the others show that it has not damaged
        // the state of the running sections.
        for (int i = 0; i < 64; ++i)
            ASSERT_TRUE(std::isfinite(wrapper->processSample(std::sin(0.1 * i)))) << c.name;
        EXPECT_EQ(wrapper->activeSections, sections) << c.name;
        EXPECT_LT((largestResponseError<double, 6>(*wrapper, numerator, denominator, rate44)), 1e-9) << c.name;
    }
}

TEST(FilterFactorizerWrapperTest, InPlaceBlocksEqualSeparateBuffersAcrossACrossfade)
{
    auto inPlace = makeWrapper<double, 9>(rate44, wideDesign);
    auto separate = makeWrapper<double, 9>(rate44, wideDesign);
    std::vector<double> input(300), output(300), buffer(300);
    for (int round = 0; round < 6; ++round) {
        // The fade begins with round 2 and ends 141 samples into round 3, so in-place operation is
        // tested before, during and after it.
        if (round == 2) {
            inPlace->setParameter(0, 1.0f);
            separate->setParameter(0, 1.0f);
        }
        // Both arrays are refilled in each round, since the in-place buffer holds output after the
        // call.
        for (int i = 0; i < 300; ++i)
            input[i] = buffer[i] = std::sin(0.01 * (300 * round + i));
        inPlace->processBlock(buffer.data(), buffer.data(), 300);
        separate->processBlock(input.data(), output.data(), 300);
        ASSERT_EQ(buffer, output) << "round " << round;
    }
}

TEST(FilterFactorizerWrapperTest, ResetDuringACrossfadeClearsOnlyTheRunningCascade)
{
    auto wrapper = makeWrapper<double, 6>(rate44, toneStackDesign);
    // Builds up history in the cascade that the control change will turn into the outgoing one.
    for (int i = 0; i < 500; ++i)
        wrapper->processSample(std::sin(0.03 * i));
    wrapper->setParameter(0, 1.0f);
    wrapper->processSample(0.0);
    ASSERT_TRUE(wrapper->crossfading);
    // Clears the active sections without ending the fade, so the outgoing cascade in the spare
    // slots must keep sounding and ringing.
    wrapper->reset();
    EXPECT_TRUE(wrapper->crossfading);
    for (int k = 0; k < wrapper->activeSectionCount; ++k)
        EXPECT_EQ(wrapper->activeSections[k]->outputHistory[1], 0.0);
    double previousEnergy = 0.0;
    // Sums magnitudes over the spare sections, so histories of opposite sign cannot cancel to
    // zero.
    for (int k = 0; k < wrapper->spareSectionCount; ++k)
        previousEnergy += std::abs(wrapper->spareSections[k]->outputHistory[1]);
    EXPECT_GT(previousEnergy, 0.0) << "the previous cascade keeps its history";
}

// Largest sample-to-sample step of a 220 Hz sine through the tone stack while its control sweeps (or stays).
double largestStep(int sectionStateMode, int crossfadeMode, float from, float to, int blocks)
{
    auto wrapper = makeWrapper<double, 6>(rate44, toneStackDesign, sectionStateMode, crossfadeMode);
    wrapper->setParameter(0, from);
    double previous = 0.0, largest = 0.0;
    long n = 0;
    // The 200 negative blocks, 6400 samples or about 145 ms, let the filter and its first fade
    // settle before anything is measured.
    for (int b = -200; b < blocks; ++b) {
        // Dividing by blocks - 1 makes the last block land exactly on the end value, so at least
        // two blocks are needed. With equal end points the control simply stays where it is.
        if (b >= 0)
            wrapper->setParameter(0, from + (to - from) * static_cast<float>(b) / static_cast<float>(blocks - 1));
        for (int i = 0; i < 32; ++i, ++n) {
            const double y = wrapper->processSample(0.5 * std::sin(twoPi * 220.0 * n / rate44));
            // The first measured step is taken against the last settling sample, because previous
            // is updated during the warm-up too.
            if (b >= 0)
                largest = std::max(largest, std::abs(y - previous));
            previous = y;
        }
    }
    return largest;
}

TEST(FilterFactorizerWrapperTest, ControlSweepDuringASineStepsNoFurtherThanTheSignalItself)
{
    // The signal's own step: the largest step of the steady output at any setting along the sweep.
    double steady = 0.0;
    // Eleven fixed settings, each measured over about 32 periods of the sine, give the largest
    // step that the signal has by itself.
    for (int k = 0; k <= 10; ++k)
        steady = std::max(steady, largestStep(0, 1, k / 10.0f, k / 10.0f, 200));
    // A quarter above the steady maximum leaves room for the moving response while still being low
    // enough for a click to exceed it.
    const double bound = 1.25 * steady;

    struct Case
    {
        const char* name;
        int sectionStateMode;
        int crossfadeMode;
        bool clicks;
    };
    // The last case clears the state without any fade and is expected to click. It shows that the
    // bound can tell a click from a smooth sweep, so passing the other three means something.
    for (const Case& c :
         {Case{"carried state, linear fade", 0, 1, false}, Case{"cleared at fade, curved fade", 2, 2, false},
          Case{"carried state, no fade", 0, 0, false}, Case{"cleared state, no fade", 1, 0, true}}) {
        const double up = largestStep(c.sectionStateMode, c.crossfadeMode, 0.0f, 1.0f, 1400);
        const double down = largestStep(c.sectionStateMode, c.crossfadeMode, 1.0f, 0.0f, 1400);
        // A click in either direction is enough here, while the other cases must stay within the
        // bound both ways.
        if (c.clicks)
            EXPECT_GT(std::max(up, down), bound) << c.name << ": the test must see a click where there is one";
        else
            EXPECT_LE(std::max(up, down), bound) << c.name;
    }
}

TEST(FilterFactorizerWrapperTest, RefactorizingAndRunningNeitherAllocateNorDrawRandomNumbers)
{
    auto sampleWrapper = makeWrapper<double, 9>(rate44, wideDesign);
    auto blockWrapper = makeWrapper<double, 9>(rate44, wideDesign, 2, 2, 2.0);
    std::vector<double> block(256, 0.1);
    // The baselines are taken after the wrappers and the buffer are built, because construction
    // may allocate; only changes and processing are counted.
    const int randBefore = randCalls.load();
    Vantor::testing::ScopedAllocationCounter allocations;
    for (int step = 0; step <= 100; ++step) {
        // Steps of 0.05 from 0 to 1, then a jump back to 0 at every 21st step. The block wrapper
        // travels the opposite way.
        const float control = static_cast<float>(step % 21) / 20.0f;
        sampleWrapper->setParameter(0, control);
        blockWrapper->setParameter(0, 1.0f - control);
        // 256 samples are shorter than the default fade of 441, so new sets also arrive while a
        // fade is running, and that path is counted as well.
        for (int i = 0; i < 256; ++i)
            sampleWrapper->processSample(0.1);
        blockWrapper->processBlock(block.data(), block.data(), 256);
    }
    EXPECT_EQ(allocations.count(), 0u);
    EXPECT_EQ(randCalls.load(), randBefore);
}

TEST(FilterFactorizerWrapperTest, WriterPublishingWhileReaderProcessesNeverLosesTheLastSet)
{
    auto wrapper = makeWrapper<double, 9>(rate44, wideDesign, 2, 2, 2.0);
    // A fade as long as one block lets the reader take over new sets often while the writer is
    // still busy.
    wrapper->crossfadeLength = 64;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int k = 0; k < 3000; ++k)
            wrapper->setParameter(0, static_cast<float>(k % 101) / 100.0f);
        // The value that must win in the end, sent after the long run of changes.
        wrapper->setParameter(0, 0.37f);
        // Pairs with the acquire load in the loop: once the reader sees the flag, the last
        // setParameter has completed and its effects are visible.
        done.store(true, std::memory_order_release);
    });
    std::vector<double> block(64);
    // Collected here and checked after the join, because leaving the test early with the writer
    // still joinable would terminate the program.
    bool finite = true;
    long n = 0;
    while (!done.load(std::memory_order_acquire)) {
        for (double& v : block)
            v = std::sin(0.05 * static_cast<double>(n++));
        wrapper->processBlock(block.data(), block.data(), 64);
        for (double v : block)
            finite = finite && std::isfinite(v);
    }
    writer.join();
    // Four blocks are enough to finish a fade in progress, take the last set and complete its
    // fade.
    for (int b = 0; b < 4; ++b)
        wrapper->processBlock(block.data(), block.data(), 64);
    EXPECT_TRUE(finite);
    std::array<double, 10> numerator{}, denominator{};
    // The reference comes from the last control value alone, so a lost or mixed-up final set shows
    // as a response error.
    wideDesign(0.37f, numerator, denominator);
    EXPECT_LT((largestResponseError<double, 9>(*wrapper, numerator, denominator, rate44)), 1e-9);
}

TEST(FilterFactorizerWrapperTest, ABlockRunInPartsGivesTheWholeBlocksNumbers)
{
    // One owner runs whole blocks, the other runs each block as processBlock on a first part and continueBlock on
    // the rest. In the second block a crossfade ends while a newer set waits: a whole block takes that set only at
    // the next block, so the continued parts must not take it either.
    auto whole = makeWrapper<double, 6>(rate44, toneStackDesign);
    auto parts = makeWrapper<double, 6>(rate44, toneStackDesign);
    std::mt19937 rng(11);
    std::normal_distribution<double> noise;
    // Drives both owners with the same noise. A block of 300 is split into 100 and four parts of
    // 50; one of 700 into 233, nine parts of 50 and a last part of 17.
    const auto runBlock = [&](int length) {
        std::vector<double> a(static_cast<std::size_t>(length));
        for (double& x : a)
            x = noise(rng);
        std::vector<double> b = a;
        whole->processBlock(a.data(), a.data(), length);
        const int first = length / 3;
        parts->processBlock(b.data(), b.data(), first);
        for (int start = first; start < length; start += 50)
            parts->continueBlock(b.data() + start, b.data() + start, std::min(50, length - start));
        EXPECT_EQ(a, b);
        EXPECT_EQ(whole->crossfading, parts->crossfading);
    };
    whole->setParameter(0, 1.0f);
    parts->setParameter(0, 1.0f);
    runBlock(300);
    ASSERT_TRUE(whole->crossfading);
    // Offered while 141 samples of the first fade remain. In the split run that fade ends within
    // the first continued part, samples 100 to 149 of the next block.
    whole->setParameter(0, 0.2f);
    parts->setParameter(0, 0.2f);
    const auto fading = whole->activeSections;
    runBlock(300);
    ASSERT_FALSE(whole->crossfading);
    // The fade is over, yet the same sections must still be active, although a newer set has been
    // waiting for part of the block.
    EXPECT_EQ(whole->activeSections, fading);
    // A new block begins here, so both owners may take the waiting set; 300 of its 441 fade
    // samples then leave the crossfade running.
    runBlock(300);
    EXPECT_TRUE(whole->crossfading);
    // The longer block covers the end of that second fade and plain running after it, again in
    // uneven parts.
    runBlock(700);
}

} // namespace
} // namespace Vantor
