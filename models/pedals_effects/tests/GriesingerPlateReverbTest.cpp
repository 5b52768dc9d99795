/*
 * Checks the plate reverb core in double precision: the delay lengths, tap positions and
 * coefficients it derives from sample rate and parameters, and the audio it gives in mono,
 * mono-to-stereo and stereo. A typical audio test builds a core with makeCore, sets parameters,
 * sends an impulse or seeded noise through run and compares the result with a reference worked out
 * here or with another core's output. The core carries its state from block to block and from one
 * run to the next, so comparisons depend on fresh cores, a reset or a copied state. Bit-exact
 * promises use strict equality, the rest a tolerance.
 */
#include "models/pedals_effects/GriesingerPlateReverb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

using Core = Vantor::GriesingerPlateReverb<double>;
using Line = Core::Line;

// The core gets default settings, so a test states just what it changes. Building at 48 kHz and
// moving there with setSampleRate are not interchangeable: some delay lengths then differ by one
// sample.
std::unique_ptr<Core> makeCore(float rate = 44100.0f)
{
    return std::make_unique<Core>(Core::Settings{}, rate);
}

// The length must be at least 1, since the first sample is written unconditionally.
std::vector<double> impulse(size_t length, double amplitude = 1.0)
{
    std::vector<double> x(length, 0.0);
    x[0] = amplitude;
    return x;
}

// The seed fixes the sequence, so two calls with the same length and seed give equal signals. The
// dry-path test relies on this when it builds its right channel twice.
std::vector<double> noise(size_t length, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> u(-0.5, 0.5);
    std::vector<double> x(length);
    for (double& v : x)
        v = u(random);
    return x;
}

// Chooses which of the core's three process calls run makes, and so which of the inputs and
// outputs take part.
enum class Layout
{
    Mono,
    MonoToStereo,
    Stereo
};

struct Out
{
    std::vector<double> left;
    std::vector<double> right;
};

// Runs the core over a whole signal in blocks of 128 samples.
Out run(Core& core, Layout layout, const std::vector<double>& left, const std::vector<double>& right)
{
    // Both outputs are sized from the left input and start at zero. In stereo the right input must
    // be at least as long as the left; in mono the right output keeps its zeros.
    Out out{std::vector<double>(left.size()), std::vector<double>(left.size())};
    for (size_t start = 0; start < left.size(); start += 128) {
        // The last block is cut to what is left: 6000 samples give 46 blocks of 128 and one of
        // 112.
        const auto n = static_cast<int32_t>(std::min<size_t>(128, left.size() - start));
        switch (layout) {
        case Layout::Mono:
            core.processMono(&left[start], &out.left[start], n);
            break;
        case Layout::MonoToStereo:
            core.processMonoToStereo(&left[start], &out.left[start], &out.right[start], n);
            break;
        case Layout::Stereo:
            core.processStereo(&left[start], &right[start], &out.left[start], &out.right[start], n);
            break;
        }
    }
    return out;
}

// Stereo hears the same signal on both sides here; the other two layouts do not read the second
// argument.
Out run(Core& core, Layout layout, const std::vector<double>& input)
{
    return run(core, layout, input, input);
}

const std::vector<Layout> allLayouts = {Layout::Mono, Layout::MonoToStereo, Layout::Stereo};

TEST(GriesingerPlateReverbTest, NetworkAt44100HasTheStandardLengthsTapsAndModulationRange)
{
    const auto core = makeCore();
    // Index k holds the diffuser labelled AP k + 1 in the failure message, so getDiffuser(4) is
    // AP5 and getDiffuser(6) is AP7.
    const int32_t diffuserLengths[8] = {211, 159, 562, 411, 1020, 2668, 1370, 3936};
    for (int32_t k = 0; k < 8; ++k)
        EXPECT_EQ(core->getDiffuser(k).line.delaySamples, diffuserLengths[k]) << "AP" << k + 1;
    EXPECT_EQ(core->getLine(Line::D1).delaySamples, 6599);
    EXPECT_EQ(core->getLine(Line::D2).delaySamples, 5513);
    EXPECT_EQ(core->getLine(Line::D3).delaySamples, 6249);
    EXPECT_EQ(core->getLine(Line::D4).delaySamples, 4687);
    EXPECT_EQ(core->getExcursion(), 24);
    // The modulated read spans the excursion above this base and ends at the diffuser's length:
    // 996 + 24 = 1020 for AP5 on the left, 1346 + 24 = 1370 for AP7 on the right.
    EXPECT_EQ(core->getModulationBaseLeft(), 996);
    EXPECT_EQ(core->getModulationBaseRight(), 1346);
    EXPECT_NEAR(core->getTapPosition(0), 394.16, 0.005);
    EXPECT_NEAR(core->getTapPosition(13), 179.30, 0.005);
    // The early-reflection lines run at their own fixed rate with a one-second nominal delay.
    EXPECT_EQ(core->getLine(Line::EarlyLeft).delaySamples, 44100);
    EXPECT_EQ(core->getLine(Line::EarlyLeft).size, 88200);
    // Early taps are given in milliseconds and read at fractional positions: 19.7 ms x 44.1 =
    // 868.77 samples.
    EXPECT_NEAR(core->getEarlyReflections(false).tapPositions[0], 19.7 * 44.1, 1e-9);
    // A one-pole corner at 1 kHz: w = 2 pi x 1000 / 44100 = 0.142476, and b = w / (w + 1) =
    // 0.124708.
    EXPECT_NEAR(core->getLowPassCoefficient(Core::earlyLowPassLeft), 0.124708, 1e-6);
}

TEST(GriesingerPlateReverbTest, RateChangesKeepDurationsInWholeSamplesAndRecomputeTapsFromTheSettings)
{
    // Starts at 44.1 kHz and then changes rate, so the new lengths come from the old whole-sample
    // ones, rounded up: 1020 x 48000 / 44100 = 1110.2 becomes 1111.
    const auto changed = makeCore();
    changed->setSampleRate(48000.0f);
    EXPECT_EQ(changed->getDiffuser(4).line.delaySamples, 1111);
    EXPECT_EQ(changed->getDiffuser(6).line.delaySamples, 1492);
    EXPECT_EQ(changed->getLine(Line::D1).delaySamples, 7183);
    EXPECT_EQ(changed->getLine(Line::D2).delaySamples, 6001);
    EXPECT_EQ(changed->getExcursion(), 26);
    EXPECT_EQ(changed->getModulationBaseLeft(), 1084);
    EXPECT_EQ(changed->getModulationBaseRight(), 1465);

    // Built at 48 kHz from the settings, the same lines come out one sample shorter than after the
    // rate change: 1110 against 1111, 1491 against 1492 and 6000 against 6001.
    const auto direct = makeCore(48000.0f);
    EXPECT_EQ(direct->getDiffuser(4).line.delaySamples, 1110);
    EXPECT_EQ(direct->getDiffuser(6).line.delaySamples, 1491);
    EXPECT_EQ(direct->getLine(Line::D2).delaySamples, 6000);

    // Going there and back does not restore a length: 211 samples become 229.66, rounded up to
    // 230, and 230 x 44100 / 48000 = 211.3 becomes 212. The taps do return to their first values,
    // because they are recomputed from the settings.
    const auto roundTrip = makeCore();
    EXPECT_EQ(roundTrip->getDiffuser(0).line.delaySamples, 211);
    EXPECT_NEAR(roundTrip->getDiffuser(0).line.delayMs, 4.78458, 1e-5);
    roundTrip->setSampleRate(48000.0f);
    EXPECT_EQ(roundTrip->getDiffuser(0).line.delaySamples, 230);
    roundTrip->setSampleRate(44100.0f);
    EXPECT_EQ(roundTrip->getDiffuser(0).line.delaySamples, 212);
    EXPECT_NEAR(roundTrip->getTapPosition(0), 394.16, 0.005);
    // The early-reflection taps follow the rate and come back.
    EXPECT_NEAR(roundTrip->getEarlyReflections(true).tapPositions[0], 13.3 * 44.1, 1e-9);
}

TEST(GriesingerPlateReverbTest, RateChangeRetunesTheDampingFromItsCoefficient)
{
    const auto core = makeCore();
    core->setParameter(Core::Damping, 0.4);
    // The coefficient is one minus the damping, so more damping means a smaller b and a darker
    // tail.
    EXPECT_DOUBLE_EQ(core->getLowPassCoefficient(Core::dampingLeft), 0.6);
    core->setSampleRate(96000.0f);
    // b = 0.6 at 44.1 kHz is a corner of 0.6 / (0.4 x 2 pi / 44100) Hz; at 96 kHz that corner gives a smaller b.
    const double f = static_cast<float>(0.6 / (0.4 * 2.0 * std::numbers::pi / 44100.0));
    // With b = 0.6, w is 0.6 / 0.4 = 1.5 at 44.1 kHz. The same corner at 96 kHz gives w = 1.5 x
    // 44100 / 96000 = 0.689 and b = 0.408. The corner above is narrowed to float on purpose of
    // matching: float rounding is coarser than the 1e-12 allowed below.
    const double w = f * 2.0 * std::numbers::pi / 96000.0;
    EXPECT_NEAR(core->getLowPassCoefficient(Core::dampingLeft), w / (w + 1.0), 1e-12);
    EXPECT_LT(core->getLowPassCoefficient(Core::dampingLeft), 0.6);
}

TEST(GriesingerPlateReverbTest, SilenceAfterResetIsExactlyZeroAndDryOnlyIsTheIdentity)
{
    const std::vector<double> loud = noise(8192, 7);
    const std::vector<double> silence(8192, 0.0);
    const std::vector<double> signal = noise(4096, 11);
    for (const Layout layout : allLayouts) {
        const auto core = makeCore();
        // Fills the delay lines and filters first, so that the zeros expected after the reset show
        // that old signal has been cleared.
        run(*core, layout, loud);
        core->reset();
        const Out quiet = run(*core, layout, silence);
        for (size_t i = 0; i < silence.size(); ++i) {
            ASSERT_EQ(quiet.left[i], 0.0) << static_cast<int>(layout) << " at " << i;
            ASSERT_EQ(quiet.right[i], 0.0) << static_cast<int>(layout) << " at " << i;
        }

        // With the dry level at one and the wet at zero the output must equal the input bit for
        // bit, hence the strict comparison.
        core->setParameter(Core::DryLevel, 1.0);
        core->setParameter(Core::WetLevel, 0.0);
        const Out dry = run(*core, layout, signal, noise(4096, 12));
        // The expected right side: stereo passes its own right input, while mono-to-stereo repeats
        // the single input on both sides. Mono writes no right output, so the loop skips it there.
        const std::vector<double> right = layout == Layout::Stereo ? noise(4096, 12) : signal;
        for (size_t i = 0; i < signal.size(); ++i) {
            ASSERT_EQ(dry.left[i], signal[i]) << static_cast<int>(layout) << " at " << i;
            if (layout != Layout::Mono) {
                ASSERT_EQ(dry.right[i], right[i]) << static_cast<int>(layout) << " at " << i;
            }
        }
    }
}

TEST(GriesingerPlateReverbTest, MonoHearsHalfTheInputAndAddsBothSides)
{
    // Feeding x in mono must equal the sum of both sides when x / 2 is fed in mono-to-stereo.
    // Halving is exact in binary, so the scaled input adds no rounding of its own.
    const std::vector<double> x = noise(6000, 3);
    std::vector<double> half(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        half[i] = x[i] / 2.0;
    // Both cores go through the same setup, which leaves layout and input scale as the sole
    // differences.
    auto configure = [](Core& core) {
        core.setParameter(Core::DryLevel, 0.0);
        core.setParameter(Core::WetLevel, 1.0);
        core.setParameter(Core::EarlyReflections, 0.0);
    };
    const auto mono = makeCore();
    const auto stereo = makeCore();
    configure(*mono);
    configure(*stereo);
    const Out m = run(*mono, Layout::Mono, x);
    const Out s = run(*stereo, Layout::MonoToStereo, half);
    double peak = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
        peak = std::max(peak, std::abs(m.left[i]));
    // Guards against two silent outputs agreeing. The tolerance below scales with this peak,
    // because summing the sides in a different order may change the last bits.
    ASSERT_GT(peak, 1e-3);
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR(m.left[i], s.left[i] + s.right[i], 1e-12 * peak) << i;
}

TEST(GriesingerPlateReverbTest, ModulationDepthZeroHoldsTheDiffuserReadMidwayWhateverTheRate)
{
    const std::vector<double> x = noise(4096, 5);
    std::vector<Out> outputs;
    for (const double rate : {0.0, 0.3, 1.0}) {
        const auto core = makeCore();
        core->setParameter(Core::ModulationDepth, 0.0);
        core->setParameter(Core::ModulationRate, rate);
        outputs.push_back(run(*core, Layout::Stereo, x));
        // Works on a copy, so asking for a value does not advance the core's own modulator.
        Vantor::LFO<double> lfo = core->getLfo();
        const double value = lfo.nextValue();
        EXPECT_DOUBLE_EQ(value, 0.5);
        // At depth zero the modulator stays at 0.5, the middle of the excursion: 996 + 0.5 x 24 =
        // 1008.
        EXPECT_DOUBLE_EQ(core->modulatedPositionLeft(value), 1008.0);
    }
    EXPECT_EQ(outputs[0].left, outputs[1].left);
    EXPECT_EQ(outputs[0].left, outputs[2].left);
}

TEST(GriesingerPlateReverbTest, TimeSetsTheDecayDiffusersWithinTheirLimits)
{
    const auto core = makeCore();
    // Pairs of Time and expected coefficient, which is Time + 0.15 held between 0.25 and 0.5: 0.1
    // gives 0.25, 0.2 gives 0.35 and 0.45 would give 0.6 but stops at 0.5.
    const double cases[][2] = {{0.0, 0.25}, {0.1, 0.25}, {0.2, 0.35}, {0.3, 0.45},
                               {0.45, 0.5}, {0.6, 0.5},  {0.75, 0.5}};
    for (const auto& c : cases) {
        core->setParameter(Core::Time, c[0]);
        EXPECT_NEAR(core->getDiffuser(5).getCoefficient(), c[1], 1e-15) << c[0];
        EXPECT_NEAR(core->getDiffuser(7).getCoefficient(), c[1], 1e-15) << c[0];
        // The limits apply to the coefficient; the parameter reads back as it was set.
        EXPECT_EQ(core->getParameter(Core::Time), c[0]);
    }
    // Density drives the other pair of tank diffusers, AP5 and AP7, with its sign reversed.
    core->setParameter(Core::Density, 0.9);
    EXPECT_EQ(core->getDiffuser(4).getCoefficient(), -0.9);
    EXPECT_EQ(core->getDiffuser(6).getCoefficient(), -0.9);
}

// The difference of two runs that differ only in the early-reflection level is the early reflections alone: five
// taps per side, each read at a fractional position, through the 1 kHz low-pass.
TEST(GriesingerPlateReverbTest, EarlyReflectionsAreFiveLowPassedTapsPerSide)
{
    // Long enough for the latest tap, 67.1 ms or about 2959 samples, and part of its low-pass
    // tail.
    const std::vector<double> x = impulse(4096);
    // A fresh core for each level keeps the tail of one run out of the other. The rest of the
    // reverb is then the same in both and cancels in the difference.
    auto runWith = [&](double level) {
        const auto core = makeCore();
        core->setParameter(Core::DryLevel, 0.0);
        core->setParameter(Core::WetLevel, 1.0);
        core->setParameter(Core::EarlyReflections, level);
        return run(*core, Layout::Stereo, x);
    };
    const Out with = runWith(1.0);
    const Out without = runWith(0.0);

    const double w = 2.0 * std::numbers::pi * 1000.0 / 44100.0;
    const double b = w / (w + 1.0);
    auto expected = [&](const double(&timesMs)[5], const double(&gains)[5]) {
        std::vector<double> sum(x.size(), 0.0);
        for (int k = 0; k < 5; ++k) {
            const double p = timesMs[k] * 44.1;
            const auto i = static_cast<size_t>(p);
            // Linear interpolation seen from the impulse: a tap at 868.77 puts 0.23 of its gain on
            // sample 868 and 0.77 on sample 869.
            sum[i] += gains[k] * (1.0 - (p - i));
            sum[i + 1] += gains[k] * (p - i);
        }
        double y = 0.0;
        // The one-pole low-pass runs over the summed taps in time order, starting from a zero
        // state as in a fresh core.
        for (double& v : sum) {
            y = b * v + (1.0 - b) * y;
            v = y;
        }
        return sum;
    };
    const std::vector<double> left = expected({19.7, 29.3, 37.8, 42.2, 67.1}, {0.51, 0.44, 0.32, 0.25, 0.17});
    const std::vector<double> right = expected({13.3, 18.2, 20.9, 24.3, 43.1}, {0.47, 0.33, 0.22, 0.15, 0.05});
    for (size_t i = 0; i < x.size(); ++i) {
        ASSERT_NEAR(with.left[i] - without.left[i], left[i], 1e-12) << i;
        ASSERT_NEAR(with.right[i] - without.right[i], right[i], 1e-12) << i;
    }
    // Nothing arrives before the first tap.
    EXPECT_EQ(with.left[867] - without.left[867], 0.0);
    // The first left tap lies at 868.77, so sample 868 already holds its smaller share, 0.51 x
    // 0.23 = 0.117 before the low-pass.
    EXPECT_GT(with.left[868] - without.left[868], 0.0);
}

// The decay time measured on the impulse response: the time after which the remaining energy is 60 dB below the
// total (a backward integration), at the effect's damping.
double decayTimeSeconds(double time)
{
    const auto core = makeCore();
    core->setParameter(Core::DryLevel, 0.0);
    core->setParameter(Core::WetLevel, 1.0);
    core->setParameter(Core::Damping, 0.5);
    core->setParameter(Core::Time, time);
    // Twelve seconds of output, longer than the 11 second limit the caller sets.
    const Out out = run(*core, Layout::MonoToStereo, impulse(44100 * 12));
    // One extra element holds the zero that the backward sum starts from.
    std::vector<double> remaining(out.left.size() + 1, 0.0);
    for (size_t i = out.left.size(); i-- > 0;)
        remaining[i] = remaining[i + 1] + out.left[i] * out.left[i] + out.right[i] * out.right[i];
    // An energy ratio of 1e-6 is 60 dB. The comparison is strict, so a silent response finds no
    // such sample either.
    for (size_t i = 0; i < out.left.size(); ++i)
        if (remaining[i] < remaining[0] * 1e-6)
            return i / 44100.0;
    // Reached when the tail does not fall far enough; the result is then the full 12 seconds,
    // which fails the caller's limit.
    return out.left.size() / 44100.0;
}

TEST(GriesingerPlateReverbTest, DecayTimeRisesWithTime)
{
    double previous = 0.0;
    for (const double time : {0.45, 0.55, 0.65, 0.75}) {
        const double decay = decayTimeSeconds(time);
        EXPECT_GT(decay, previous) << time;
        EXPECT_LT(decay, 11.0) << time;
        previous = decay;
    }
}

TEST(GriesingerPlateReverbTest, PreDelayIsRaisedToFiveMillisecondsAndNeverGrowsTheLine)
{
    const auto core = makeCore();
    // Read before a delay is set, as the reference for the check that later changes leave the
    // line's storage alone.
    const int32_t capacity = core->getLine(Line::PreDelay).size;
    EXPECT_GT(capacity, 8820);
    // Milliseconds against samples: 1 ms is raised to 5 ms, and 5 x 44.1 = 220.5 rounds to 221.
    // The longest, 200 ms, needs 8820.
    const double cases[][2] = {{1.0, 221}, {5.0, 221}, {10.0, 441}, {200.0, 8820}};
    const std::vector<double> x = impulse(9000);
    for (const auto& c : cases) {
        core->setParameter(Core::PreDelay, c[0]);
        EXPECT_EQ(core->getPendingPreDelaySamples(), static_cast<int32_t>(c[1])) << c[0];
        // The set value is visible at once as pending, whereas the line's own delay is checked
        // after audio has been processed.
        run(*core, Layout::Mono, x);
        EXPECT_EQ(core->getLine(Line::PreDelay).delaySamples, static_cast<int32_t>(c[1])) << c[0];
        EXPECT_EQ(core->getLine(Line::PreDelay).size, capacity);
    }
}

TEST(GriesingerPlateReverbTest, CopiedStateContinuesExactly)
{
    const std::vector<double> first = noise(3000, 21);
    const std::vector<double> second = noise(3000, 22);
    const auto a = makeCore();
    const auto b = makeCore();
    a->setParameter(Core::ModulationRate, 0.5);
    b->setParameter(Core::ModulationRate, 0.5);
    run(*a, Layout::Stereo, first);
    // Core a has filled lines and a moving modulator by now, while b has processed nothing. Equal
    // output from here on means the copy carried what the sound depends on.
    b->copyStateFrom(*a);
    const Out outA = run(*a, Layout::Stereo, second);
    const Out outB = run(*b, Layout::Stereo, second);
    EXPECT_EQ(outA.left, outB.left);
    EXPECT_EQ(outA.right, outB.right);
}

} // namespace

namespace {

// The tank must decay at its longest decay gain whatever the diffusers' feedback and modulation: the energy of the
// impulse response's eighth second is far below that of its first.
TEST(GriesingerPlateReverbTest, TheTankDecaysAtTheLongestTimeForEveryDensityAndDepth)
{
    for (const double density : {0.0, 0.7, 1.0}) {
        for (const double depth : {0.0, 1.0}) {
            const auto core = makeCore();
            core->setParameter(Core::DryLevel, 0.0);
            core->setParameter(Core::WetLevel, 1.0);
            core->setParameter(Core::Damping, 0.0);
            core->setParameter(Core::Time, 0.75);
            core->setParameter(Core::Density, density);
            core->setParameter(Core::ModulationDepth, depth);
            core->setParameter(Core::ModulationRate, 1.0);
            // Eight whole seconds, 352800 samples, so the window of energy(7) ends exactly at the
            // end of the output.
            const Out out = run(*core, Layout::MonoToStereo, impulse(44100 * 8));
            auto energy = [&](int second) {
                double e = 0.0;
                for (size_t i = static_cast<size_t>(second) * 44100; i < static_cast<size_t>(second + 1) * 44100; ++i)
                    e += out.left[i] * out.left[i] + out.right[i] * out.right[i];
                return e;
            };
            // Seconds count from zero, so this compares the eighth with the first and asks for a
            // drop of at least 40 dB.
            EXPECT_LT(energy(7), 1e-4 * energy(0)) << "density " << density << " depth " << depth;
        }
    }
}

// The taps read over stretches of samples against every sample reading its own taps in turn: the same output, bit
// for bit, in every layout, for blocks shorter and longer than a stretch, at two rates and across the Size range
// (which moves the taps within their lines), the decay and the modulation.
TEST(GriesingerPlateReverbTest, StretchedTapReadsGiveTheSampleBySampleOutput)
{
    struct Case
    {
        float rate;
        double size;
        double time;
        double depth;
    };
    const Case cases[] = {
        {44100.0f, 1.0, 0.5, 0.5}, {48000.0f, 0.35, 0.9, 1.0}, {96000.0f, 2.0, 0.99, 0.0}, {48000.0f, 0.002, 0.5, 0.5}};
    const std::vector<double> left = noise(6000, 3);
    const std::vector<double> right = noise(6000, 4);
    for (const Case& c : cases) {
        for (const Layout layout : allLayouts) {
            // Block lengths that do not divide the signal also exercise a short last block: 6000
            // samples in blocks of 37 end with one of 6.
            for (const int32_t block : {1, 37, 128, 300}) {
                Out outs[2];
                // Pass 0 reads taps in stretches where the size allows it, pass 1 forces
                // sample-by-sample reads. Each pass has its own core, so both start from the same
                // state.
                for (int pass = 0; pass < 2; ++pass) {
                    const auto core = makeCore(c.rate);
                    core->setParameter(Core::Size, c.size);
                    core->setParameter(Core::Time, c.time);
                    core->setParameter(Core::ModulationDepth, c.depth);
                    core->setParameter(Core::EarlyReflections, 0.7);
                    core->setSampleBySample(pass == 1);
                    // Confirms which path pass 0 takes; without it, two passes that both read
                    // sample by sample would agree and show nothing.
                    if (pass == 0) {
                        // The smallest Size brings taps next to their lines' write positions: no stretches then.
                        if (c.size < 0.01)
                            EXPECT_EQ(core->stretchLength(), 0);
                        else
                            EXPECT_EQ(core->stretchLength(), Core::maxStretch);
                    }
                    Out& out = outs[pass];
                    // Clears and sizes both sides, so the right outputs compare as equal zeros in
                    // mono, where nothing writes them.
                    out.left.assign(left.size(), 0.0);
                    out.right.assign(left.size(), 0.0);
                    for (size_t start = 0; start < left.size(); start += static_cast<size_t>(block)) {
                        const auto n =
                            static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(block), left.size() - start));
                        switch (layout) {
                        case Layout::Mono:
                            // In place, as a chain slot runs it.
                            std::copy(&left[start], &left[start] + n, &out.left[start]);
                            // Input and output are the same buffer here, so the core must read a
                            // sample before overwriting it.
                            core->processMono(&out.left[start], &out.left[start], n);
                            break;
                        case Layout::MonoToStereo:
                            core->processMonoToStereo(&left[start], &out.left[start], &out.right[start], n);
                            break;
                        case Layout::Stereo:
                            core->processStereo(&left[start], &right[start], &out.left[start], &out.right[start], n);
                            break;
                        }
                    }
                }
                ASSERT_EQ(outs[0].left, outs[1].left) << c.rate << " Hz, Size " << c.size << ", block " << block;
                ASSERT_EQ(outs[0].right, outs[1].right) << c.rate << " Hz, Size " << c.size << ", block " << block;
            }
        }
    }
}

} // namespace
