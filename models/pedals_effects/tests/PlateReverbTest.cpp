/*
 * Exercises the plate reverb from its declared parameters down to the values its cores hold, with
 * most weight on how it starts, stops and rings out. A harness owns one reverb, prepares it for
 * 128-sample blocks and feeds it whole signals, while the tests change parameters between runs and
 * read the processing mode or the core. Many tests compare two harnesses fed with the same seeded
 * noise, so the expected signal comes from a second run and not from stored samples. Those
 * comparisons depend on both harnesses receiving the same calls in the same order up to the point
 * where they are meant to differ.
 */
#include "models/pedals_effects/PlateReverb.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace {

using Vantor::ChannelLayout;
using Vantor::PlateReverb;
using Vantor::ProcessingMode;
using Core = PlateReverb::Core;

constexpr int32_t blockSize = 128;
constexpr int32_t activeMode = static_cast<int32_t>(ProcessingMode::Active);
constexpr int32_t bypassedMode = static_cast<int32_t>(ProcessingMode::Bypassed);
constexpr int32_t tailMode = static_cast<int32_t>(ProcessingMode::Tail);

struct Out
{
    std::vector<double> left;
    std::vector<double> right;
};

// The effect prepared for 128-sample blocks in one layout, run over whole signals.
class Harness
{
public:
    // The reverb is always built at 44100 and then moved to the requested rate, so a harness at
    // 96000 goes through a real rate change.
    explicit Harness(ChannelLayout layout_ = ChannelLayout::Stereo, float rate = 44100.0f)
        : reverb(std::make_unique<PlateReverb>(Vantor::String("Reverb"), 44100.0f)), layout(layout_)
    {
        reverb->setSampleRate(rate);
        reverb->setBlockSize(blockSize);
        reverb->setChannelLayout(layout);
    }

    // Cuts the signal into blocks and joins the results. The last block may be short: 300 samples
    // run as 128, 128 and 44. In stereo, right must be at least as long as left, and in plain mono
    // the right output stays at zero.
    Out run(const std::vector<double>& left, const std::vector<double>& right)
    {
        Out out{std::vector<double>(left.size()), std::vector<double>(left.size())};
        for (size_t start = 0; start < left.size(); start += blockSize) {
            const auto n = static_cast<int32_t>(std::min<size_t>(blockSize, left.size() - start));
            if (layout == ChannelLayout::Stereo)
                reverb->processStereoDouble(&left[start], &right[start], &out.left[start], &out.right[start], n);
            else if (layout == ChannelLayout::MonoToStereo)
                reverb->processMonoToStereoDouble(&left[start], &out.left[start], &out.right[start], n);
            else
                reverb->processMonoDouble(&left[start], &out.left[start], n);
        }
        return out;
    }

    Out run(const std::vector<double>& input) { return run(input, input); }

    // Runs n samples of silence in whole blocks without keeping the output.
    void runSilence(int64_t n)
    {
        // The count is rounded up to whole blocks, so 44100 runs 345 blocks or 44160 samples. The
        // stereo call is used whatever the layout member says, so this belongs with a stereo
        // harness.
        std::vector<double> zeros(blockSize, 0.0), outL(blockSize), outR(blockSize);
        for (int64_t done = 0; done < n; done += blockSize)
            reverb->processStereoDouble(zeros.data(), zeros.data(), outL.data(), outR.data(), blockSize);
    }

    // Takes normalised values from 0 to 1, which the reverb maps onto the plain range of the
    // parameter.
    void set(int index, float value) { reverb->setParameterValue(index, value); }
    // Looks up the current core on each call, because the crossfader holds two and a reference
    // kept across a fade could point at the idle one.
    const Core& core() const { return reverb->getCrossfader().getCurrent(); }

    std::unique_ptr<PlateReverb> reverb;
    ChannelLayout layout;
};

// The same seed and length give the same samples, which lets two harnesses be fed identically
// without sharing a buffer.
std::vector<double> noise(size_t length, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> u(-0.5, 0.5);
    std::vector<double> x(length);
    for (double& v : x)
        v = u(random);
    return x;
}

double energy(const std::vector<double>& x, size_t from = 0)
{
    double e = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        e += x[i] * x[i];
    return e;
}

TEST(PlateReverbTest, DefaultsAt44100ReachTheCores)
{
    Harness h;
    // One block is run first, so the assertions see the values as they stand after processing.
    h.run(noise(blockSize, 1));
    // Both cores are checked, since the idle one must hold the same settings when a fade brings it
    // in.
    for (const Core* core : {&h.reverb->getCrossfader().getCurrent(), &h.reverb->getCrossfader().getIdle()}) {
        // 5 ms at 44100 Hz is 220.5 samples, which becomes 221.
        EXPECT_EQ(core->getPendingPreDelaySamples(), 221);
        EXPECT_DOUBLE_EQ(core->getParameter(Core::PreDelay), 5.0);
        // The default 0.5 lies halfway between 0.45 and 0.75, giving 0.6. The tolerance allows for
        // the float arithmetic on the way.
        EXPECT_NEAR(core->getParameter(Core::Time), 0.6, 1e-6);
        // The value travels as a float, and 0.7f widened to double is not equal to the double 0.7,
        // so the expectation is widened in the same way.
        EXPECT_EQ(core->getParameter(Core::Density), static_cast<double>(0.7f));
        EXPECT_EQ(core->getParameter(Core::DryLevel), 1.0);
        EXPECT_EQ(core->getParameter(Core::WetLevel), 0.5);
        EXPECT_EQ(core->getParameter(Core::EarlyReflections), 0.0);
        EXPECT_EQ(core->getParameter(Core::Damping), 0.5);
        EXPECT_EQ(core->getParameter(Core::ModulationDepth), 0.0);
        EXPECT_EQ(core->getParameter(Core::ModulationRate), 0.0);
        EXPECT_EQ(core->getParameter(Core::HighPassFrequency), 10.0);
        EXPECT_EQ(core->getParameter(Core::LowPassFrequency), 22050.0);
    }
    EXPECT_EQ(h.core().getLine(Core::Line::PreDelay).delaySamples, 221);
    EXPECT_EQ(h.core().getLfo().getFrequency(), 0.0);
    // A copy, so stepping it does not advance the oscillator inside the core.
    Vantor::LFO<double> lfo = h.core().getLfo();
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(lfo.nextValue(), 0.5) << "amplitude 0 leaves the offset alone";
    EXPECT_EQ(h.reverb->getInputGain(), 1.0);
    EXPECT_EQ(h.reverb->getOutputGain(), 1.0);
    // Half a second at 44100 Hz.
    EXPECT_EQ(h.reverb->getCrossfader().getLength(), 22050);
    EXPECT_FALSE(h.reverb->getCrossfader().isFading());
}

TEST(PlateReverbTest, ModulationAndTimeControlsMapOntoTheCore)
{
    Harness h;
    h.set(PlateReverb::modulationRateIndex, 1.0f);
    h.set(PlateReverb::modulationDepthIndex, 1.0f);
    h.set(PlateReverb::timeIndex, 1.0f);
    h.run(noise(blockSize, 2));
    EXPECT_DOUBLE_EQ(h.core().getLfo().getFrequency(), 5.0);
    Vantor::LFO<double> lfo = h.core().getLfo();
    double low = 1.0, high = 0.0;
    // One full period at 5 Hz is 8820 samples, enough to meet both extremes. The bounds start at
    // the opposite ends so that the first sample already replaces them.
    for (int i = 0; i < 44100 / 5; ++i) {
        const double v = lfo.nextValue();
        low = std::min(low, v);
        high = std::max(high, v);
    }
    EXPECT_NEAR(low, 0.0, 1e-6);
    EXPECT_NEAR(high, 1.0, 1e-6);
    EXPECT_NEAR(h.core().getParameter(Core::Time), 0.75, 1e-6);
    EXPECT_EQ(h.core().getDiffuser(5).getCoefficient(), 0.5);
    EXPECT_EQ(h.core().getDiffuser(7).getCoefficient(), 0.5);
}

TEST(PlateReverbTest, InputLevelScalesTheDryPathAndOutputLevelEverythingActive)
{
    const std::vector<double> x = noise(4096, 3);
    Harness reference;
    // With the wet level at zero only the dry path is left, so the input level must show up as a
    // plain factor on each sample.
    reference.set(PlateReverb::wetLevelIndex, 0.0f);
    const Out plain = reference.run(x);

    Harness quieter;
    quieter.set(PlateReverb::wetLevelIndex, 0.0f);
    quieter.set(PlateReverb::inputLevelIndex, 0.0f);
    const Out in = quieter.run(x);
    // The lowest setting is -18 dB, and 10 to the power of -18/20 is about 0.12589. The tolerance
    // is relative because that constant is rounded, with a tiny absolute part for samples close to
    // zero.
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR(in.left[i], plain.left[i] * 0.12589, 1e-5 * std::abs(plain.left[i]) + 1e-15) << i;

    Harness wet;
    const Out full = wet.run(x);
    Harness wetQuieter;
    wetQuieter.set(PlateReverb::outputLevelIndex, 0.0f);
    const Out out = wetQuieter.run(x);
    // Here the wet signal is left in, so the same factor must hold for dry and reverb together.
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR(out.right[i], full.right[i] * 0.12589, 1e-5 * std::abs(full.right[i]) + 1e-15) << i;
}

TEST(PlateReverbTest, SwitchingOffWithoutSpilloverPassesTheInputAndRestartsSilent)
{
    const std::vector<double> x = noise(8192, 4);
    Harness h;
    h.run(x);
    h.set(PlateReverb::statusIndex, 0.0f);
    EXPECT_EQ(h.reverb->getProcessingMode(), bypassedMode);
    const std::vector<double> next = noise(1024, 5);
    const Out bypassed = h.run(next, next);
    // Exact equality is required, so no trace of the reverb from the first 8192 samples may remain
    // in the output.
    EXPECT_EQ(bypassed.left, next);
    EXPECT_EQ(bypassed.right, next);

    h.set(PlateReverb::statusIndex, 1.0f);
    Harness fresh;
    // The output must match a reverb that has never run, sample for sample, which holds only if
    // the old state is gone by the time it is switched on again.
    EXPECT_EQ(h.run(next).left, fresh.run(next).left);
}

TEST(PlateReverbTest, SpilloverRingsForThirtySecondsOverTheDryInputThenBypasses)
{
    Harness h;
    // Spillover has to be on before the status goes off, since the switch-off is what chooses
    // between ringing out and plain bypass.
    h.set(PlateReverb::tailSpilloverIndex, 1.0f);
    h.set(PlateReverb::outputLevelIndex, 0.0f);
    h.run(noise(8192, 6));
    h.set(PlateReverb::statusIndex, 0.0f);
    EXPECT_EQ(h.reverb->getProcessingMode(), tailMode);

    // The tail carries the unprocessed input plus the reverb's response to silence, scaled by the output level.
    Harness twin;
    twin.set(PlateReverb::tailSpilloverIndex, 1.0f);
    twin.set(PlateReverb::outputLevelIndex, 0.0f);
    twin.run(noise(8192, 6));
    twin.set(PlateReverb::statusIndex, 0.0f);
    const std::vector<double> dry = noise(1024, 7);
    const Out tail = h.run(dry);
    const Out ringing = twin.run(std::vector<double>(dry.size(), 0.0));
    double reverbEnergy = 0.0;
    for (size_t i = 0; i < dry.size(); ++i) {
        // The twin went through the same history but hears silence, so its output is the ringing
        // alone. Subtracting the dry input must leave that same signal, which also shows that the
        // input is not reduced by the -18 dB output level.
        ASSERT_NEAR(tail.left[i] - dry[i], ringing.left[i], 1e-12) << i;
        reverbEnergy += ringing.left[i] * ringing.left[i];
    }
    // Rules out a tail of zeros, for which the comparison above would prove little.
    EXPECT_GT(reverbEnergy, 1e-8);

    // 1,323,000 samples from the switch-off (1024 already run), then bypassed.
    const int64_t remaining = 1323000 - 1024;
    // Rounds down to 10327 blocks, or 1321856 samples, which stops 120 samples before the 30
    // seconds are over, so the mode must still be the tail.
    h.runSilence(remaining / blockSize * blockSize);
    EXPECT_EQ(h.reverb->getProcessingMode(), tailMode);
    // The first of these blocks crosses the end of the tail, and the second leaves room for the
    // change of mode.
    h.runSilence(2 * blockSize);
    EXPECT_EQ(h.reverb->getProcessingMode(), bypassedMode);
}

TEST(PlateReverbTest, SwitchingOnDuringTheTailContinuesIt)
{
    const std::vector<double> x = noise(8192, 8);
    const std::vector<double> silence(4096, 0.0);
    Harness h;
    h.set(PlateReverb::tailSpilloverIndex, 1.0f);
    h.run(x);
    h.set(PlateReverb::statusIndex, 0.0f);
    h.run(silence);
    h.set(PlateReverb::statusIndex, 1.0f);
    EXPECT_EQ(h.reverb->getProcessingMode(), activeMode);
    const Out continued = h.run(silence);
    EXPECT_GT(energy(continued.left), 1e-8);

    // The same ringing as if it had never been switched off, where the tail's own routine carried it.
    Harness reference;
    // Same signal and same total length as the other harness, but the status is never touched. A
    // tail that cleared, skipped or repeated any samples would put the two out of step.
    reference.run(x);
    reference.run(silence);
    const Out expected = reference.run(silence);
    for (size_t i = 0; i < silence.size(); ++i)
        ASSERT_NEAR(continued.left[i], expected.left[i], 1e-12) << i;
}

struct OverrideCase
{
    const char* name;
    bool spillover;
    bool status;
    bool force;
    // The reverb's own mode while the section is bypassed. It can still read as active, because
    // the override does not replace what the status says.
    int32_t modeDuringBypass;
    int32_t modeAfterTail;
    // Audible means that at least one left output sample differs from the input.
    bool audibleWhenSectionReturns;
};

void PrintTo(const OverrideCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlateReverbOverrideTest : public ::testing::TestWithParam<OverrideCase>
{};

// A section bypass imposed by the chain: without spillover (or forced) the reverb stops and clears; with spillover
// it rings out and then returns to what "Status" says, so the section's return brings the effect back.
TEST_P(PlateReverbOverrideTest, SectionBypassAndReturn)
{
    const OverrideCase& c = GetParam();
    Harness h;
    // Set before the status, because in the case with the status off that switch already starts a
    // tail of its own.
    h.set(PlateReverb::tailSpilloverIndex, c.spillover ? 1.0f : 0.0f);
    h.set(PlateReverb::statusIndex, c.status ? 1.0f : 0.0f);
    h.run(noise(8192, 9));
    h.reverb->setOverrideMode(ProcessingMode::Bypassed, c.force);
    EXPECT_EQ(h.reverb->getProcessingMode(), c.modeDuringBypass);
    // Covers the whole 30 second tail at 44100 Hz plus two blocks. Cases without a tail simply
    // stay in their mode.
    h.runSilence(1323000 + 2 * blockSize);
    EXPECT_EQ(h.reverb->getProcessingMode(), c.modeAfterTail);

    h.reverb->setOverrideMode(ProcessingMode::Active, false);
    const std::vector<double> x = noise(4096, 10);
    const Out out = h.run(x);
    bool equalsInput = true;
    for (size_t i = 0; i < x.size(); ++i)
        equalsInput = equalsInput && out.left[i] == x[i];
    EXPECT_EQ(!equalsInput, c.audibleWhenSectionReturns);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlateReverbOverrideTest,
    ::testing::Values(OverrideCase{"NoSpillover", false, true, false, activeMode, activeMode, true},
                      OverrideCase{"SpilloverReturnsActive", true, true, false, tailMode, activeMode, true},
                      OverrideCase{"ForcedClears", true, true, true, activeMode, activeMode, true},
                      OverrideCase{"SpilloverWhileOffKeepsItsOwnTail", true, false, false, tailMode, bypassedMode,
                                   false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlateReverbTest, SectionReturningDuringTheTailResumesActive)
{
    Harness h;
    h.set(PlateReverb::tailSpilloverIndex, 1.0f);
    h.run(noise(8192, 11));
    h.reverb->setOverrideMode(ProcessingMode::Bypassed, false);
    // About one second, well inside the 30 second tail.
    h.runSilence(44100);
    h.reverb->setOverrideMode(ProcessingMode::Active, false);
    EXPECT_EQ(h.reverb->getProcessingMode(), activeMode);
}

TEST(PlateReverbTest, LatencyIsZeroInEveryMode)
{
    Harness h;
    h.set(PlateReverb::tailSpilloverIndex, 1.0f);
    EXPECT_EQ(h.reverb->getLatency(), 0.0f);
    // With spillover on, this switch-off enters the tail.
    h.set(PlateReverb::statusIndex, 0.0f);
    EXPECT_EQ(h.reverb->getLatency(), 0.0f);
    h.set(PlateReverb::tailSpilloverIndex, 0.0f);
    // The status has to go on and off again, now without spillover, to reach the bypassed mode.
    h.set(PlateReverb::statusIndex, 1.0f);
    h.set(PlateReverb::statusIndex, 0.0f);
    EXPECT_EQ(h.reverb->getLatency(), 0.0f);
    EXPECT_EQ(h.reverb->getProcessingLatency(), 0.0f);
    EXPECT_EQ(h.reverb->getBypassLatency(), 0.0f);
}

TEST(PlateReverbTest, ARateChangeKeepsTheFadeDurationAndTheLines)
{
    Harness h(ChannelLayout::Stereo, 96000.0f);
    EXPECT_EQ(h.reverb->getCrossfader().getLength(), 48000);
    // D1 keeps its 44.1 kHz duration of 6599 samples (149.637 ms), rounded up at 96 kHz.
    EXPECT_EQ(h.core().getLine(Core::Line::D1).delaySamples, 14366);
    // The pre-delay storage follows the rate, so 200 ms still needs no growth.
    const int32_t capacity = h.core().getLine(Core::Line::PreDelay).size;
    // The longest setting, 200 ms, is 19200 samples at 96 kHz. An unchanged size shows that the
    // line could take it without new storage.
    h.set(PlateReverb::preDelayIndex, 1.0f);
    h.run(noise(blockSize, 12));
    EXPECT_EQ(h.core().getLine(Core::Line::PreDelay).delaySamples, 19200);
    EXPECT_EQ(h.core().getLine(Core::Line::PreDelay).size, capacity);
}

TEST(PlateReverbTest, ParameterChangesOnAnotherThreadWhileProcessingAllocateNothingOnTheAudioThread)
{
    Harness h;
    const std::vector<double> x = noise(blockSize, 13);
    std::vector<double> outL(blockSize), outR(blockSize);
    // Created after the harness and buffers, so their allocations are not counted. Parameter
    // changes and processing take turns in the loop, and both fall under the count.
    Vantor::testing::ScopedAllocationCounter counter;
    for (int round = 0; round < 50; ++round) {
        // The cycle lengths 11, 7 and 5 share no factor, so the 50 rounds never repeat a
        // combination, and each control still reaches both 0 and 1.
        h.set(PlateReverb::preDelayIndex, static_cast<float>(round % 11) / 10.0f);
        h.set(PlateReverb::modulationRateIndex, static_cast<float>(round % 7) / 6.0f);
        h.set(PlateReverb::lowPassIndex, static_cast<float>(round % 5) / 4.0f);
        h.reverb->processStereoDouble(x.data(), x.data(), outL.data(), outR.data(), blockSize);
    }
    EXPECT_EQ(counter.count(), 0u);
}

} // namespace

namespace {

// What stored programs and the module factories rely on: every parameter's name, plain range, curve and default.
TEST(PlateReverbTest, DeclaresItsFifteenParameters)
{
    struct Declared
    {
        const char* name;
        float min;
        float max;
        float defaultValue;
    };
    // Rows are in index order. Ranges are in plain units but defaults are normalised: 0.5 for
    // Input Level means 0 dB, and 0 for Pre Delay means 5 ms.
    const Declared expected[PlateReverb::numParameters] = {
        {"Status", 0, 1, 1},           {"Input Level", -18, 18, 0.5f}, {"Output Level", -18, 18, 0.5f},
        {"Dry Level", 0, 1, 1},        {"Wet Level", 0, 1, 0.5f},      {"Pre Delay", 5, 200, 0},
        {"Early Reflections", 0, 1, 0}, {"Damping", 0, 1, 0.5f},       {"Density", 0, 1, 0.7f},
        {"Time", 0.45f, 0.75f, 0.5f},  {"Modulation Depth", 0, 1, 0},  {"Modulation Rate", 0, 1, 0},
        {"HPF Frequency", 10, 1000, 0}, {"LPF Frequency", 100, 22050, 1}, {"Tail Spillover", 0, 1, 0},
    };
    const PlateReverb reverb(Vantor::String("Model"), 44100.0f);
    // An assertion that ends the test, so the loop below does not ask for parameters the reverb
    // lacks.
    ASSERT_EQ(reverb.getNumParameters(), PlateReverb::numParameters);
    EXPECT_EQ(reverb.getNumInputs(), 2);
    EXPECT_EQ(reverb.getNumOutputs(), 2);
    for (int index = 0; index < PlateReverb::numParameters; ++index) {
        const Declared& d = expected[index];
        EXPECT_EQ(reverb.getParameter(index).name.toStdString(), d.name) << index;
        const auto& range = reverb.getParameterRange(index);
        EXPECT_EQ(range.min, d.min) << d.name;
        EXPECT_EQ(range.max, d.max) << d.name;
        EXPECT_EQ(range.curveType, 0) << d.name;
        EXPECT_EQ(reverb.getParameterDefaultValue(index), d.defaultValue) << d.name;
    }
}

} // namespace
