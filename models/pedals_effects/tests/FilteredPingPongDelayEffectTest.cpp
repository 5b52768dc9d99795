/*
 * Feeds a ping-pong delay with impulses, noise and silence, and compares its output sample by
 * sample with echoes worked out here. A Harness owns one prepared delay and passes whole signals
 * through it in blocks; the delay's state carries over from one run to the next, so a test can
 * start echoes, switch something and listen to what remains. Small helpers build the expected echo
 * and measure the output against it. An echo is expected one sample before the nominal delay,
 * because the line is read after the current input has been written. Tail lengths, tempo sync and
 * switching off are checked from tables of rows.
 */
#include "models/pedals_effects/FilteredPingPongDelayEffect.h"
#include "dsp/MatchedBiquadCoefficients.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Delay = Vantor::FilteredPingPongDelayEffect<double, Vantor::DelayLine>;
using Vantor::ChannelLayout;
using Vantor::ProcessingMode;

constexpr int32_t blockSize = 128;
constexpr int32_t defaultDelay = 44123; // ceil(1000.5 ms x 44.1)

// In the mono layout only the left side is written, and the right side keeps its zeros.
struct Output
{
    std::vector<double> left;
    std::vector<double> right;
};

// Runs the delay over whole signals in fixed blocks, in the layout asked for.
class Harness
{
public:
    // The delay is built at 44100 Hz and then moved to the asked rate, so a harness at another
    // rate has already been through a rate change. Rate, block size and layout are all set before
    // the first run.
    explicit Harness(float rate = 44100.0f, ChannelLayout layout_ = ChannelLayout::Stereo)
        : delay(std::make_unique<Delay>(Vantor::String("Delay"), 1.0, 2000.0, 44100.0f)), layout(layout_)
    {
        delay->setSampleRate(rate);
        delay->setBlockSize(blockSize);
        delay->setChannelLayout(layout);
    }

    // The right input must be at least as long as the left, and is read in the stereo layout only.
    // The last block may be short: 132432 samples make 1034 blocks of 128 and one of 80. Nothing
    // is reset here, so a second call continues where the first stopped.
    Output run(const std::vector<double>& left, const std::vector<double>& right)
    {
        Output out{std::vector<double>(left.size()), std::vector<double>(left.size())};
        for (size_t start = 0; start < left.size(); start += blockSize) {
            const auto n = static_cast<int32_t>(std::min<size_t>(blockSize, left.size() - start));
            if (layout == ChannelLayout::Stereo)
                delay->processStereoDouble(&left[start], &right[start], &out.left[start], &out.right[start], n);
            else if (layout == ChannelLayout::MonoToStereo)
                delay->processMonoToStereoDouble(&left[start], &out.left[start], &out.right[start], n);
            else
                delay->processMonoDouble(&left[start], &out.left[start], n);
        }
        return out;
    }

    Output run(const std::vector<double>& input) { return run(input, input); }

    void set(int index, float value) { delay->setParameterValue(index, value); }

    std::unique_ptr<Delay> delay;
    ChannelLayout layout;
};

// The position must lie inside the length; it is not checked.
std::vector<double> impulse(size_t length, size_t at = 0)
{
    std::vector<double> x(length, 0.0);
    x[at] = 1.0;
    return x;
}

// What the echo of a unit impulse sounds like: the default low-pass (22000 Hz) and high-pass (10 Hz), in that order.
std::vector<double> echoShape(int length, float rate = 44100.0f)
{
    Vantor::MatchedBiquadCoefficients lowPass, highPass;
    lowPass.type = Vantor::MatchedBiquadCoefficients::Type::lowPass;
    highPass.type = Vantor::MatchedBiquadCoefficients::Type::highPass;
    lowPass.sampleRate = highPass.sampleRate = rate;
    lowPass.frequency = 22000.0f;
    highPass.frequency = 10.0f;
    // The coefficients are computed from the fields set above, so the update has to come before
    // the first sample.
    lowPass.update();
    highPass.update();
    std::vector<double> h(static_cast<size_t>(length));
    // Both filters keep state from sample to sample, so the loop must run in order from the single
    // 1.0 at index 0.
    for (int i = 0; i < length; ++i)
        h[static_cast<size_t>(i)] = highPass.processSample(lowPass.processSample(i == 0 ? 1.0 : 0.0));
    return h;
}

// The largest deviation of out[start + k] from scale x shape[k].
double deviation(const std::vector<double>& out, size_t start, const std::vector<double>& shape, double scale)
{
    double worst = 0.0;
    // There is no bounds check on the output, so a signal must reach the shape's full length past
    // the start. This is why the inputs below are 64 samples longer than the position of their
    // last echo.
    for (size_t k = 0; k < shape.size(); ++k)
        worst = std::max(worst, std::abs(out[start + k] - scale * shape[k]));
    return worst;
}

bool silentBefore(const std::vector<double>& out, size_t end)
{
    // The comparison is with exact zero, not a tolerance: before the first echo not even rounding
    // noise may appear.
    return std::all_of(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(end), [](double v) { return v == 0.0; });
}

double peak(const std::vector<double>& out, size_t start, size_t length)
{
    double p = 0.0;
    // A window reaching past the end of the signal is cut off there, and one lying wholly outside
    // gives 0.
    for (size_t i = start; i < start + length && i < out.size(); ++i)
        p = std::max(p, std::abs(out[i]));
    return p;
}

TEST(FilteredPingPongDelayEffectTest, DefaultsEchoOneSampleEarlyThenEveryDelayHalvingEachTime)
{
    Harness h;
    h.set(Delay::dryLevelIndex, 0.0f);
    h.set(Delay::pingPongIndex, 0.0f);
    EXPECT_EQ(h.delay->getDelaySamples(), defaultDelay);
    const std::vector<double> shape = echoShape(64);
    // After input n is written, a whole delay D reads input n + 1 - D, so the impulse at 0 comes
    // out at n = D - 1 = 44122. Later echoes follow a full D apart.
    const size_t first = defaultDelay - 1;
    const Output out = h.run(impulse(first + 2 * defaultDelay + 64));
    EXPECT_TRUE(silentBefore(out.left, first));
    for (int echo = 0; echo < 3; ++echo) {
        // Wet level times feedback once per repeat: 0.5, 0.25, 0.125. The shape is the same for
        // each echo, so the filters may colour an echo once only and not again on every trip
        // through the feedback.
        const double scale = 0.5 * std::pow(0.5, echo);
        EXPECT_LT(deviation(out.left, first + static_cast<size_t>(echo) * defaultDelay, shape, scale), 1e-12) << echo;
        EXPECT_LT(deviation(out.right, first + static_cast<size_t>(echo) * defaultDelay, shape, scale), 1e-12) << echo;
    }
}

// One mono impulse must appear left at 0.5, right at 0.25 and left again at 0.125. At each of
// these echoes the other side has to be silent, which a plain stereo echo would fail.
TEST(FilteredPingPongDelayEffectTest, PingPongAlternatesSidesForMonoInputAndNormalRoutingEchoesAlike)
{
    const std::vector<double> shape = echoShape(64);
    const size_t first = defaultDelay - 1;
    const std::vector<double> input = impulse(first + 2 * defaultDelay + 64);
    {
        Harness h(44100.0f, ChannelLayout::MonoToStereo);
        h.set(Delay::dryLevelIndex, 0.0f);
        const Output out = h.run(input);
        EXPECT_LT(deviation(out.left, first, shape, 0.5), 1e-12);
        EXPECT_LT(peak(out.right, 0, first + defaultDelay), 1e-15);
        EXPECT_LT(deviation(out.right, first + defaultDelay, shape, 0.25), 1e-12);
        EXPECT_LT(peak(out.left, first + defaultDelay, 64), 1e-15);
        EXPECT_LT(deviation(out.left, first + 2 * defaultDelay, shape, 0.125), 1e-12);
        EXPECT_LT(peak(out.right, first + 2 * defaultDelay, 64), 1e-15);
    }
    {
        Harness h(44100.0f, ChannelLayout::MonoToStereo);
        h.set(Delay::dryLevelIndex, 0.0f);
        h.set(Delay::pingPongIndex, 0.0f);
        const Output out = h.run(input);
        // With ping-pong off both sides must match bit for bit, so checking the left level alone
        // is enough below.
        EXPECT_EQ(out.left, out.right);
        EXPECT_LT(deviation(out.left, first + defaultDelay, shape, 0.25), 1e-12);
    }
}

TEST(FilteredPingPongDelayEffectTest, ZeroFeedbackGivesASingleEcho)
{
    Harness h;
    h.set(Delay::dryLevelIndex, 0.0f);
    h.set(Delay::feedbackIndex, 0.0f);
    const size_t first = defaultDelay - 1;
    const Output out = h.run(impulse(first + 3 * defaultDelay));
    EXPECT_LT(deviation(out.left, first, echoShape(64), 0.5), 1e-12);
    // The window starts 10 samples before the second echo would arrive and is two delays long, so
    // it also covers the place of a third.
    EXPECT_LT(peak(out.left, first + defaultDelay - 10, 2 * defaultDelay), 1e-15);
}

struct TailRow
{
    const char* name;
    float feedback;
    float wet;
    int32_t count;
    float ms;
};

class DelayTailLengthTest : public ::testing::TestWithParam<TailRow>
{};

// Feedback and wet level both enter the echo count, and the length in milliseconds follows from
// that count and the delay time. For the default row this is 20 x 4 x 1000.52 = 80041.7 ms.
TEST_P(DelayTailLengthTest, CountsEchoesAboveTheFloor)
{
    const TailRow& row = GetParam();
    Harness h;
    h.set(Delay::feedbackIndex, row.feedback);
    h.set(Delay::wetLevelIndex, row.wet);
    EXPECT_EQ(h.delay->getTailCount(), row.count);
    EXPECT_NEAR(h.delay->getTailLengthMs(), row.ms, 0.5f);
}

// One echo lasts 44123 / 44.1 = 1000.52 ms; the tail is four times that per counted echo, at most 120 s.
INSTANTIATE_TEST_SUITE_P(Tails, DelayTailLengthTest,
                         ::testing::Values(TailRow{"Defaults", 0.5f, 0.5f, 20, 80041.7f},
                                           TailRow{"NoFeedback", 0.0f, 0.5f, 2, 8004.2f},
                                           TailRow{"NoFeedbackNoWet", 0.0f, 0.0f, 1, 4002.1f},
                                           TailRow{"FullFeedbackIsCapped", 1.0f, 1.0f, 1376, 120000.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TempoRow
{
    const char* name;
    float bpm;
    float tempo; // normalised "Delay Tempo"
    int32_t expected;
};

class DelayTempoTest : public ::testing::TestWithParam<TempoRow>
{};

// The delay must follow the note value and the tempo as soon as they are set, without a block
// being processed in between.
TEST_P(DelayTempoTest, SyncedDelayFollowsTheTableAndTheTempo)
{
    const TempoRow& row = GetParam();
    Harness h;
    h.set(Delay::bpmSyncIndex, 1.0f);
    EXPECT_EQ(h.delay->getDelaySamples(), 22050); // 1/4 at the initial 120 BPM
    h.set(Delay::delayTempoIndex, row.tempo);
    h.delay->setTempo(row.bpm);
    EXPECT_EQ(h.delay->getDelaySamples(), row.expected);
    // While synced, the millisecond delay time has no say, so changing it must leave the result
    // alone.
    h.set(Delay::delayTimeIndex, 0.1f);
    EXPECT_EQ(h.delay->getDelaySamples(), row.expected);
}

// At 120 BPM a quarter lasts 500 ms. A dotted double whole is 12 quarters, 6000 ms or 264600
// samples; a thirty-second triplet is 500 / 12 = 41.67 ms, 1837.5 samples rounded up to 1838. At
// 20 BPM the dotted double whole would last 36 s and is held at 8 s, 352800 samples. Zero,
// negative and non-finite tempos are ignored, so the 120 BPM set before stays in force.
INSTANTIATE_TEST_SUITE_P(
    Tempos, DelayTempoTest,
    ::testing::Values(TempoRow{"QuarterAt120", 120.0f, 0.5f, 22050}, TempoRow{"QuarterAt60", 60.0f, 0.5f, 44100},
                      TempoRow{"DottedDoubleWholeAt120", 120.0f, 1.0f, 264600},
                      TempoRow{"ThirtySecondTripletAt120", 120.0f, 0.0f, 1838},
                      TempoRow{"DottedDoubleWholeAt20IsClampedTo8s", 20.0f, 1.0f, 352800},
                      TempoRow{"ZeroTempoKeepsTheDelay", 0.0f, 0.5f, 22050},
                      TempoRow{"NegativeTempoKeepsTheDelay", -30.0f, 0.5f, 22050},
                      TempoRow{"NaNTempoKeepsTheDelay", std::numeric_limits<float>::quiet_NaN(), 0.5f, 22050},
                      TempoRow{"InfiniteTempoKeepsTheDelay", std::numeric_limits<float>::infinity(), 0.5f, 22050}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FilteredPingPongDelayEffectTest, LongSyncedDelayEchoesOnTimeWithoutAllocating)
{
    Harness h;
    h.set(Delay::dryLevelIndex, 0.0f);
    h.set(Delay::bpmSyncIndex, 1.0f);
    h.set(Delay::delayTempoIndex, 1.0f);
    h.run(impulse(blockSize)); // a block at the short delay first
    {
        // The counter covers just the two tempo changes. 60 BPM asks for 12 s and is held at the 8
        // s limit, so the change goes up to the longest synced delay and back without new memory.
        Vantor::testing::ScopedAllocationCounter counter;
        h.delay->setTempo(60.0f);
        h.delay->setTempo(120.0f);
        EXPECT_EQ(counter.count(), 0u);
    }
    EXPECT_EQ(h.delay->getDelaySamples(), 264600);
    // The impulse of the first run is still in the line; without the reset its echo would arrive
    // early and break the silence check.
    h.delay->reset();
    const Output out = h.run(impulse(264600 + 64));
    EXPECT_TRUE(silentBefore(out.left, 264599));
    EXPECT_LT(deviation(out.left, 264599, echoShape(64), 0.5), 1e-12);
}

TEST(FilteredPingPongDelayEffectTest, WithoutSyncTheTempoIsIgnored)
{
    Harness h;
    h.set(Delay::delayTempoIndex, 0.9f);
    // The tempo has no effect on the delay yet but is remembered: switching sync on below gives
    // the length for 60 BPM, not for 120.
    h.delay->setTempo(60.0f);
    EXPECT_EQ(h.delay->getDelaySamples(), defaultDelay);
    h.set(Delay::bpmSyncIndex, 1.0f);
    // Row 18 at 60 BPM: 4000 ms x 4/3 in single precision (1.3333334) is 5333.3335 ms, 235200.01 samples.
    EXPECT_EQ(h.delay->getDelaySamples(), 235201);
    // Leaving sync brings back the millisecond delay, which the synced length must not have
    // overwritten.
    h.set(Delay::bpmSyncIndex, 0.0f);
    EXPECT_EQ(h.delay->getDelaySamples(), defaultDelay);
}

// Compares the modulated delay with a model of it written out here: a cosine sweep of the read
// position, linear interpolation, then the two filters. Full wet, no dry and no feedback leave a
// single filtered echo at scale 1.
TEST(FilteredPingPongDelayEffectTest, FullDepthAtATenthOfAHertzPullsTheReadBy18SamplesOncePerTenSeconds)
{
    const float rate = 44100.0f;
    // One turn of 0.1 Hz takes 441000 samples at 44100 Hz; the 64 extra samples go past the point
    // where the sweep starts again.
    const int32_t length = 441000 + 64;
    Harness h(rate, ChannelLayout::Stereo);
    h.set(Delay::dryLevelIndex, 0.0f);
    h.set(Delay::wetLevelIndex, 1.0f);
    h.set(Delay::feedbackIndex, 0.0f);
    h.set(Delay::pingPongIndex, 0.0f);
    h.set(Delay::modulationDepthIndex, 1.0f);
    ASSERT_EQ(h.delay->getMaxModulationSamples(), 18);
    // Noise from a fixed seed, in the range -1 to below 1, so that a read position off by a
    // fraction of a sample shows in the output and every run gets the same input.
    std::vector<double> input(static_cast<size_t>(length));
    uint32_t state = 7u;
    for (double& v : input) {
        state = state * 1664525u + 1013904223u;
        v = static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    }
    const Output out = h.run(input);

    // The read delay d = D - 18 (0.5 - 0.5 cos(2 pi 0.1 n / fs)) in samples before the next write; after the write
    // of input n, whole delay k reads input n + 1 - k.
    Vantor::MatchedBiquadCoefficients lowPass, highPass;
    lowPass.type = Vantor::MatchedBiquadCoefficients::Type::lowPass;
    highPass.type = Vantor::MatchedBiquadCoefficients::Type::highPass;
    lowPass.sampleRate = highPass.sampleRate = rate;
    lowPass.frequency = 22000.0f;
    highPass.frequency = 10.0f;
    lowPass.update();
    highPass.update();
    // Reads before the start of the input give zero, as a freshly prepared line does.
    auto at = [&](int64_t i) { return i >= 0 ? input[static_cast<size_t>(i)] : 0.0; };
    double worst = 0.0;
    double smallestDelay = defaultDelay;
    for (int64_t n = 0; n < length; ++n) {
        // The sweep starts at the full delay and only ever shortens it, by up to 18 samples
        // halfway through at n = 220500. The rate is the float 0.1f on purpose of precision: a
        // double 0.1 would move d by several 1e-7 samples late in the sweep, too much for the 1e-9
        // bound.
        const double d = defaultDelay - 18.0 * (0.5 - 0.5 * std::cos(2.0 * M_PI * 0.1f * n / rate));
        smallestDelay = std::min(smallestDelay, d);
        const auto k = static_cast<int64_t>(d);
        const double c = at(n + 1 - k);
        // The fraction leans towards the older sample. With d = 44122.75, k is 44122 and the
        // result is a quarter of input n - 44121 plus three quarters of input n - 44122.
        const double t = c + (at(n - k) - c) * (d - k);
        const double expected = highPass.processSample(lowPass.processSample(t));
        worst = std::max(worst, std::abs(out.left[static_cast<size_t>(n)] - expected));
    }
    EXPECT_LT(worst, 1e-9);
    // Makes sure the sweep compared above really went to its full depth within the signal.
    EXPECT_NEAR(smallestDelay, defaultDelay - 18.0, 1e-6);
    EXPECT_EQ(out.left, out.right);
}

TEST(FilteredPingPongDelayEffectTest, RateChangeKeepsTheMillisecondDelay)
{
    Harness h;
    // The plain value is in milliseconds, unlike the normalised 0 to 1 that set() takes. 500 ms
    // are 22050 samples at 44.1 kHz and 24000 at 48 kHz.
    h.delay->setParameterPlainValue(Delay::delayTimeIndex, 500.0f);
    ASSERT_EQ(h.delay->getDelaySamples(), 22050);
    h.delay->setSampleRate(48000.0f);
    EXPECT_EQ(h.delay->getDelaySamples(), 24000);
    EXPECT_EQ(h.delay->getMaxModulationSamples(), 19);
    h.set(Delay::dryLevelIndex, 0.0f);
    const Output out = h.run(impulse(24000 + 64));
    EXPECT_TRUE(silentBefore(out.left, 23999));
    // At 48 kHz the default filters have other coefficients.
    std::vector<double> shape = echoShape(64, 48000.0f);
    EXPECT_LT(deviation(out.left, 23999, shape, 0.5), 1e-12);
}

// --- switching off, with and without the tail ---------------------------------------------------------------------

enum class Switch
{
    Status,        // "Status" off, later on
    Override,      // the section bypass, later lifted
    ForcedOverride // the same, forced
};

struct SpilloverRow
{
    const char* name;
    // Which of the three ways turns the delay off, and later on again.
    Switch how;
    bool spillover;
    bool ringsOut;         // echoes go on over the dry signal once switched off
    int32_t modeAfterTail; // the own mode once the tail time is over
};

class DelaySpilloverTest : public ::testing::TestWithParam<SpilloverRow>
{};

// Follows one delay through its whole cycle: echoes ringing, switched off, tail time over,
// switched on again. The steps depend on each other, as each starts from the state the last run
// left.
TEST_P(DelaySpilloverTest, SwitchingOffAndOnAgain)
{
    const SpilloverRow& row = GetParam();
    Harness h;
    // 1 ms is 44.1 samples, rounded up to 45. With so short a delay the tail is soon over, even at
    // 0.8 feedback.
    h.delay->setParameterPlainValue(Delay::delayTimeIndex, 1.0f); // 45 samples
    h.set(Delay::feedbackIndex, 0.8f);
    h.set(Delay::dryLevelIndex, 0.0f);
    h.set(Delay::tailSpilloverIndex, row.spillover ? 1.0f : 0.0f);
    ASSERT_EQ(h.delay->getDelaySamples(), 45);
    h.run(impulse(1000)); // echoes ringing

    if (row.how == Switch::Status)
        h.set(Delay::statusIndex, 0.0f);
    else
        h.delay->setOverrideMode(ProcessingMode::Bypassed, row.how == Switch::ForcedOverride);
    // The tail mode has to be entered by the switch itself, before any further block, and only in
    // the rows that ring out.
    EXPECT_EQ(h.delay->getProcessingMode() == static_cast<int32_t>(ProcessingMode::Tail), row.ringsOut);

    // The dry input passes; the echoes go on over it or stop at once.
    const std::vector<double> dry(256, 0.25);
    // The dry level is 0, yet the input must pass at full level once the delay is off. Any
    // difference from 0.25 therefore counts as echo, and where nothing rings out it must be
    // exactly zero.
    const Output during = h.run(dry);
    double echo = 0.0;
    for (double v : during.left)
        echo = std::max(echo, std::abs(v - 0.25));
    if (row.ringsOut)
        EXPECT_GT(echo, 1e-3);
    else
        EXPECT_EQ(echo, 0.0);

    const float tailMs = h.delay->getTailLengthMs();
    // Two blocks more than the tail time, so that a tail counted in whole blocks has surely ended.
    h.run(std::vector<double>(static_cast<size_t>(tailMs * 44.1f) + 2 * blockSize, 0.0));
    EXPECT_EQ(h.delay->getProcessingMode(), row.modeAfterTail);

    if (row.how == Switch::Status)
        h.set(Delay::statusIndex, 1.0f);
    else
        h.delay->setOverrideMode(ProcessingMode::Active, false);
    EXPECT_EQ(h.delay->getProcessingMode(), static_cast<int32_t>(ProcessingMode::Active));
    // Back on, the effect works again: an impulse echoes 44 samples later, and nothing older is left (a cleared
    // line, or a tail decayed below its floor).
    const Output after = h.run(impulse(200));
    EXPECT_LT(peak(after.left, 0, 44), 1e-5);
    EXPECT_NEAR(after.left[44], 0.5 * echoShape(1)[0], 1e-5);
}

INSTANTIATE_TEST_SUITE_P(
    Spillover, DelaySpilloverTest,
    ::testing::Values(
        SpilloverRow{"StatusOffClears", Switch::Status, false, false, static_cast<int32_t>(ProcessingMode::Bypassed)},
        SpilloverRow{"StatusOffRingsOut", Switch::Status, true, true, static_cast<int32_t>(ProcessingMode::Bypassed)},
        SpilloverRow{"SectionBypassClears", Switch::Override, false, false,
                     static_cast<int32_t>(ProcessingMode::Active)},
        // The tail a section bypass starts returns to the active mode it interrupted.
        SpilloverRow{"SectionBypassRingsOutAndReturns", Switch::Override, true, true,
                     static_cast<int32_t>(ProcessingMode::Active)},
        SpilloverRow{"ForcedSectionBypassClears", Switch::ForcedOverride, true, false,
                     static_cast<int32_t>(ProcessingMode::Active)}),
    [](const auto& info) { return std::string(info.param.name); });

// Here the section comes back long before the tail is over. Returning must end the tail mode but
// not clear the line: the last run has silent input, so whatever it puts out comes from the old
// echoes.
TEST(FilteredPingPongDelayEffectTest, SectionReturningDuringItsTailResumesWithTheEchoesLeft)
{
    Harness h;
    h.delay->setParameterPlainValue(Delay::delayTimeIndex, 1.0f);
    h.set(Delay::feedbackIndex, 0.8f);
    h.set(Delay::dryLevelIndex, 0.0f);
    h.set(Delay::tailSpilloverIndex, 1.0f);
    h.run(impulse(100));
    h.delay->setOverrideMode(ProcessingMode::Bypassed, false);
    h.run(std::vector<double>(128, 0.0));
    h.delay->setOverrideMode(ProcessingMode::Active, false);
    EXPECT_EQ(h.delay->getProcessingMode(), static_cast<int32_t>(ProcessingMode::Active));
    const Output out = h.run(std::vector<double>(128, 0.0));
    EXPECT_GT(peak(out.left, 0, 128), 1e-3);
}

// The section bypass starts a tail that would end in the active mode. Switching the status off
// meanwhile changes that end to bypassed, and lifting the section bypass must neither cut the tail
// short nor bring the active mode back. No signal is needed, as the tail starts and runs out by
// time even with an empty line.
TEST(FilteredPingPongDelayEffectTest, StatusOffDuringASectionTailKeepsBypassedAsItsEnd)
{
    Harness h;
    h.delay->setParameterPlainValue(Delay::delayTimeIndex, 1.0f); // a short tail
    h.set(Delay::tailSpilloverIndex, 1.0f);
    h.delay->setOverrideMode(ProcessingMode::Bypassed, false);
    ASSERT_EQ(h.delay->getProcessingMode(), static_cast<int32_t>(ProcessingMode::Tail));
    h.set(Delay::statusIndex, 0.0f);
    h.delay->setOverrideMode(ProcessingMode::Active, false);
    EXPECT_EQ(h.delay->getProcessingMode(), static_cast<int32_t>(ProcessingMode::Tail));
    h.run(std::vector<double>(static_cast<size_t>(h.delay->getTailLengthMs() * 44.1f) + 2 * blockSize, 0.0));
    EXPECT_EQ(h.delay->getProcessingMode(), static_cast<int32_t>(ProcessingMode::Bypassed));
}

// Copies a delay with an echo still to come and expects both to go on identically, bit for bit.
TEST(FilteredPingPongDelayEffectTest, CopyingStateOrBuffersCarriesTheEchoesAcrossCapacities)
{
    for (bool withPositions : {true, false}) {
        for (float rate : {44100.0f, 96000.0f}) {
            Harness source;
            source.set(Delay::dryLevelIndex, 0.0f);
            source.delay->setParameterPlainValue(Delay::delayTimeIndex, 100.0f); // 4410 samples
            source.run(impulse(1000));
            // A copy once prepared at another rate has lines of another capacity: the most recent samples still
            // line up.
            Harness copy;
            copy.delay->setSampleRate(rate);
            copy.delay->setSampleRate(44100.0f);
            copy.set(Delay::dryLevelIndex, 0.0f);
            if (withPositions) {
                // This copy brings the delay time along as well, since the copy was never given
                // the 100 ms itself.
                copy.delay->copyStateFrom(*source.delay);
            } else {
                // Copying the buffers alone is tried on a delay that already has the same delay
                // time but stands 300 samples into its line, while the source stands at 1000. The
                // echoes must still come at the source's times.
                copy.delay->setParameterPlainValue(Delay::delayTimeIndex, 100.0f);
                copy.run(std::vector<double>(300, 0.0)); // positions of its own
                copy.delay->copyBuffersFrom(*source.delay);
            }
            EXPECT_EQ(copy.delay->getDelaySamples(), 4410);
            const std::vector<double> silence(8000, 0.0);
            const std::vector<double> expected = source.run(silence).left;
            // Guards against comparing silence with silence. The echo due at sample 4409 falls at
            // 3409 of this run, after the 1000 samples already played.
            EXPECT_GT(peak(expected, 0, expected.size()), 0.1);
            EXPECT_EQ(copy.run(silence).left, expected) << "positions " << withPositions << " rate " << rate;
        }
    }
}

// Run under the thread sanitizer too: every parameter changed on another thread while stereo blocks run.
TEST(FilteredPingPongDelayEffectTest, ParameterChangesOnAnotherThreadWhileProcessing)
{
    Harness h;
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        // Values step through 0 to 1 in tenths while the index goes round all parameters, the
        // status included, so the delay is also switched off and on between and during blocks.
        for (int i = 0; !stop.load(std::memory_order_relaxed); ++i)
            h.set(i % Delay::numParameters, static_cast<float>(i % 11) / 10.0f);
    });
    const std::vector<double> input = impulse(blockSize * 150, 5);
    const Output out = h.run(input);
    stop.store(true, std::memory_order_relaxed);
    // The writer uses the harness, so it must be joined before the harness goes out of scope. What
    // the output sounds like depends on the timing of the threads, so only finite values are asked
    // for.
    writer.join();
    EXPECT_TRUE(std::all_of(out.left.begin(), out.left.end(), [](double v) { return std::isfinite(v); }));
    EXPECT_TRUE(std::all_of(out.right.begin(), out.right.end(), [](double v) { return std::isfinite(v); }));
}

} // namespace
