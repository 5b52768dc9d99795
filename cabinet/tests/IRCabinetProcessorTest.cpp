/*
 * Tests a cabinet signal path built around a convolver, alone and as a pair with pan: gain and
 * phase, colour filters, pre-delay, block-size changes and reset. Most tests build a path, set its
 * block size, switch the filters off with makeTransparent and push noise or an impulse through
 * run. A path without a loaded response passes its input on, so the expected output is mostly a
 * short formula on the input samples. Two tests change settings from a second thread, and the last
 * one counts allocations.
 */
#include "cabinet/IRCabinetProcessor.h"
#include "cabinet/IRCabinetDualChannelProcessor.h"
#include "dsp/MatchedBiquadCoefficients.h"

#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

using Path = Vantor::IRCabinetProcessor<float, 1>;
using DualPath = Vantor::IRCabinetDualChannelProcessor<float, 1>;

// The delays in samples expected below, such as 441, 882 and 2205, are worked out for this rate
// and change with it.
constexpr float rate = 44100.0f;
constexpr int blockSize = 64;

std::vector<float> noise(int n, unsigned seed)
{
    std::vector<float> out(static_cast<size_t>(n));
    unsigned state = seed;
    for (float& v : out) {
        // Unsigned arithmetic wraps by definition, so the sequence is the same wherever unsigned
        // has 32 bits. The upper 24 bits fit a float exactly, which puts the result in [-0.5,
        // 0.5).
        state = state * 1664525u + 1013904223u;
        v = static_cast<float>(state >> 8) / static_cast<float>(1u << 24) - 0.5f;
    }
    return out;
}

// A decaying response whose last sample stays well above the trimming threshold.
std::vector<float> decayingResponse(int n)
{
    std::vector<float> out = noise(n, 7u);
    // The alternating offset of 0.6 outweighs the noise, so each tap has a magnitude of about 0.1
    // or more before the envelope. That ends near exp(-3) = 0.05, leaving the last tap at 0.005 or
    // above.
    for (int i = 0; i < n; ++i)
        out[static_cast<size_t>(i)] = (out[static_cast<size_t>(i)] + (i % 2 == 0 ? 0.6f : -0.6f)) *
                                      std::exp(-3.0f * static_cast<float>(i) / static_cast<float>(n));
    return out;
}

// Turns off just the two colour filters. Gain, phase and pre-delay stay as the test has set them.
void makeTransparent(Path& path)
{
    path.setHighPassEnabled(false);
    path.setLowPassEnabled(false);
}

// Feeds the input in calls of at most block samples. The path keeps its state between calls to
// run, which tests use to leave a tail behind or to flush one with silence.
std::vector<float> run(Path& path, const std::vector<float>& input, int block = blockSize)
{
    std::vector<float> output(input.size());
    for (size_t done = 0; done < input.size();) {
        const int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(block), input.size() - done));
        path.processMonoFloat(input.data() + done, output.data() + done, n);
        done += static_cast<size_t>(n);
    }
    return output;
}

TEST(IRCabinetProcessorTest, UnitImpulseWithoutColourFiltersAndPreDelayPassesTheInput)
{
    // The path is set up for 200 samples and gets calls of that size or shorter, including 37,
    // which does not divide it.
    for (const int block : {64, 37, 200}) {
        Path path(rate);
        path.setBlockSize(200);
        makeTransparent(path);
        const std::vector<float> input = noise(3000, 1u);
        const std::vector<float> output = run(path, input, block);
        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_NEAR(output[i], input[i], 1e-6f) << "block " << block << " sample " << i;
    }
}

// The colour filters against a high pass and a low pass designed here and run one after the other over the whole
// stream, the samples rounded to single precision between them; the unit response passes the signal through.
TEST(IRCabinetProcessorTest, ColourFiltersMatchAHighPassThenALowPass)
{
    Path path(rate);
    path.setBlockSize(blockSize);
    path.setHighPassFrequency(120.0f);
    path.setHighPassEnabled(true);
    path.setLowPassFrequency(5000.0f);
    path.setLowPassEnabled(true);
    const std::vector<float> input = noise(4000, 3u);
    // Calls of 37 samples make the filters carry their state across many call boundaries, while
    // the reference runs over the stream in one go.
    const std::vector<float> output = run(path, input, 37);

    std::vector<float> expected = input;
    const std::pair<Vantor::MatchedBiquadCoefficients::Type, float> designs[] = {
        {Vantor::MatchedBiquadCoefficients::Type::highPass, 120.0f},
        {Vantor::MatchedBiquadCoefficients::Type::lowPass, 5000.0f}};
    for (const auto& [type, hz] : designs) {
        // A new filter for each design starts with fresh state. The result of the high pass,
        // rounded to float, is the input of the low pass.
        Vantor::MatchedBiquadCoefficients filter;
        filter.type = type;
        filter.sampleRate = rate;
        filter.frequency = hz;
        // This is 1/sqrt(2), the Q of a second-order Butterworth filter.
        filter.q = 0.70710677f;
        filter.update();
        for (float& x : expected)
            x = static_cast<float>(filter.processSample(static_cast<double>(x)));
    }
    // The error is judged by energy over the whole stream, not sample by sample.
    double signal = 0.0, error = 0.0;
    for (size_t i = 0; i < expected.size(); ++i) {
        signal += static_cast<double>(expected[i]) * expected[i];
        const double d = static_cast<double>(output[i]) - expected[i];
        error += d * d;
    }
    ASSERT_GT(signal, 0.0);
    // The limit of -100 dB is an RMS error of 1e-5 of the signal. The tiny addend keeps the
    // logarithm finite if both streams agree exactly; the result is then -3000 dB.
    EXPECT_LT(10.0 * std::log10(error / signal + 1e-300), -100.0);
}

struct GainCase
{
    const char* name;
    // Applied to a transparent path before any processing.
    std::function<void(Path&)> change;
    float expectedFactor;
};

class IRCabinetGainTest : public ::testing::TestWithParam<GainCase>
{};

TEST_P(IRCabinetGainTest, ScalesTheSignalByTheSignedGain)
{
    Path path(rate);
    path.setBlockSize(blockSize);
    makeTransparent(path);
    GetParam().change(path);
    const std::vector<float> input = noise(512, 2u);
    const std::vector<float> output = run(path, input);
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR(output[i], GetParam().expectedFactor * input[i], 2e-6f) << i;
}

// Inversion is a state, not a toggle: setting it twice still gives -1. It combines with the input
// gain in either order, and gain and output level multiply, 0.5 * 0.25 = 0.125.
const GainCase gainCases[] = {
    {"InvertedOnce", [](Path& p) { p.setPhaseInverted(true); }, -1.0f},
    {"InvertedTwiceWithTheSameValue",
     [](Path& p) {
         p.setPhaseInverted(true);
         p.setPhaseInverted(true);
     },
     -1.0f},
    {"InversionSurvivesALaterGain",
     [](Path& p) {
         p.setPhaseInverted(true);
         p.setInputGain(0.5f);
     },
     -0.5f},
    {"GainThenInversion",
     [](Path& p) {
         p.setInputGain(2.0f);
         p.setPhaseInverted(true);
     },
     -2.0f},
    {"InvertedAndBack",
     [](Path& p) {
         p.setPhaseInverted(true);
         p.setPhaseInverted(false);
     },
     1.0f},
    {"OutputLevelAfterInput",
     [](Path& p) {
         p.setInputGain(0.5f);
         p.setOutputLevel(0.25f);
     },
     0.125f},
};

INSTANTIATE_TEST_SUITE_P(Changes, IRCabinetGainTest, ::testing::ValuesIn(gainCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The inversion is set on one thread while another keeps changing the gain, as the parameter side and the rebuild
// side of an owner do: the inversion must never be lost.
TEST(IRCabinetProcessorTest, InversionFromOneThreadSurvivesGainChangesFromAnother)
{
    Path path(rate);
    path.setBlockSize(blockSize);
    makeTransparent(path);
    // The inversion set below lands somewhere among these changes. A gain change that wrote back
    // an old sign would leave the output positive.
    std::thread gains([&path] {
        for (int i = 0; i < 20000; ++i)
            path.setInputGain(i % 2 == 0 ? 1.0f : 0.5f);
        // The loop ends on an odd index and thus on a gain of 0.5. This brings the gain back to 1,
        // so the output must be exactly the negated input.
        path.setInputGain(1.0f);
    });
    path.setPhaseInverted(true);
    // After the join both settings are final, so no processing overlaps with a change in this
    // test.
    gains.join();
    const std::vector<float> input = noise(256, 3u);
    const std::vector<float> output = run(path, input);
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR(output[i], -input[i], 2e-6f) << i;
}

// Pre-delay changes come from a control thread while the audio thread runs and swaps the delay lines.
TEST(IRCabinetProcessorTest, DelayChangesFromAnotherThreadEndInTheLastTime)
{
    Path path(rate);
    path.setBlockSize(blockSize);
    makeTransparent(path);
    std::atomic<bool> done{false};
    std::thread control([&] {
        // A time of 0 switches the pre-delay off, so the cycle also crosses between off and on.
        const float times[] = {0.0f, 5.0f, 20.0f, 1.0f};
        for (int i = 0; i < 4000; ++i)
            path.setDelay(times[i % 4]);
        path.setDelay(20.0f);
        // Set after the last setDelay, so the audio loop cannot end before the final time has been
        // requested.
        done.store(true);
    });
    // The block is processed in place over and over, each output being the next input. Its values
    // are therefore hard to predict, and the loop checks only that they stay finite.
    std::vector<float> block = noise(blockSize, 12u);
    while (!done.load()) {
        path.processMonoFloat(block.data(), block.data(), blockSize);
        for (float& v : block)
            ASSERT_TRUE(std::isfinite(v));
    }
    control.join();
    // The silence is longer than the 882-sample delay and a 441-sample fade together, so neither
    // old signal nor a running fade reaches the impulse.
    run(path, std::vector<float>(4096, 0.0f));
    std::vector<float> impulse(2048, 0.0f);
    impulse[0] = 1.0f;
    const std::vector<float> out = run(path, impulse);
    // 20 ms at 44100 Hz are 882 samples. A single peak there also shows that no second delay line
    // is still mixed in.
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR(out[i], i == 882 ? 1.0f : 0.0f, 1e-5f) << i;
}

struct PanCase
{
    const char* name;
    int layout; // 2 mono to stereo, 3 stereo, 4 second stereo
    float pan;
    // Both gains are given without the sign that the second path's inversion adds.
    float leftGain;
    float rightGain;
};

class IRCabinetPanTest : public ::testing::TestWithParam<PanCase>
{};

TEST_P(IRCabinetPanTest, SpreadsThePathsOverTheOutputs)
{
    const PanCase& c = GetParam();
    DualPath dual(48000.0f);
    dual.setBlockSize(blockSize);
    makeTransparent(dual.getFirst());
    makeTransparent(dual.getSecond());
    dual.getSecond().setPhaseInverted(true);
    dual.setPan(c.pan);
    const std::vector<float> left = noise(blockSize, 4u);
    const std::vector<float> right = noise(blockSize, 5u);
    // The value 9 lies far outside the noise range, so an output sample left unwritten fails the
    // comparison.
    std::vector<float> outL(blockSize, 9.0f);
    std::vector<float> outR(blockSize, 9.0f);
    if (c.layout == 2)
        dual.processMonoToStereoFloat(left.data(), outL.data(), outR.data(), blockSize);
    else if (c.layout == 3)
        dual.processStereoFloat(left.data(), right.data(), outL.data(), outR.data(), blockSize);
    else
        dual.processStereoAlternativeFloat(left.data(), right.data(), outL.data(), outR.data(), blockSize);
    // The second path inverts, so a right output that came from the first path would show the wrong sign.
    const float rightSource = c.layout == 2 ? 1.0f : -1.0f;
    // From mono, both outputs carry the first path's signal, so the right one is expected
    // uninverted and made from the left input. In the stereo layouts it is the second path's
    // inverted output.
    const std::vector<float>& rightInput = c.layout == 2 ? left : right;
    for (int i = 0; i < blockSize; ++i) {
        const auto k = static_cast<size_t>(i);
        ASSERT_NEAR(outL[k], c.leftGain * left[k], 2e-6f) << i;
        ASSERT_NEAR(outR[k], c.rightGain * rightSource * rightInput[k], 2e-6f) << i;
    }
}

const PanCase panCases[] = {
    {"MonoToStereoPanLeft", 2, 0.0f, 1.0f, 0.0f},  {"MonoToStereoPanCentre", 2, 0.5f, 0.5f, 0.5f},
    {"MonoToStereoPanRight", 2, 1.0f, 0.0f, 1.0f}, {"StereoPanCentre", 3, 0.5f, 0.5f, 0.5f},
    {"StereoPanQuarter", 3, 0.25f, 0.75f, 0.25f},  {"SecondStereoIgnoresPan", 4, 0.25f, 1.0f, 1.0f},
};

INSTANTIATE_TEST_SUITE_P(Layouts, IRCabinetPanTest, ::testing::ValuesIn(panCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IRCabinetProcessorTest, ABlockSizeChangeKeepsTheResponseAndStartsWithoutTheOldTail)
{
    Path path(rate);
    path.setBlockSize(blockSize);
    makeTransparent(path);
    const std::vector<float> response = decayingResponse(300);
    path.setImpulseResponse(response.data(), static_cast<int32_t>(response.size()));

    std::vector<float> impulse(128, 0.0f);
    impulse[0] = 1.0f;
    run(path, impulse); // leaves most of the response's tail pending

    // After 128 samples, taps 128 to 299 are still to come. If that tail survived the change, it
    // would be added to the first 172 outputs of the next run.
    path.setBlockSize(256);
    std::vector<float> input(1024, 0.0f);
    input[0] = 1.0f;
    const std::vector<float> output = run(path, input, 256);
    for (size_t i = 0; i < output.size(); ++i)
        ASSERT_NEAR(output[i], i < response.size() ? response[i] : 0.0f, 1e-5f) << i;
}

// An owner that builds the responses itself: its response, pre-delay and input gain start at the same block, and a
// block-size change leaves the convolver alone (the owner re-partitions), so the old tail keeps sounding.
TEST(IRCabinetProcessorTest, OwnerBuiltResponsesBringTheirDelayAndGainAndSurviveABlockSizeChange)
{
    Path path(rate);
    path.setOwnerBuildsResponses(true);
    // Without the crossfade the delay changes in one step, so the expected output is a single
    // delayed copy of the response.
    path.setPreDelayCrossfade(false);
    path.setBlockSize(blockSize);
    makeTransparent(path);
    const std::vector<float> response = decayingResponse(300);
    // The last two arguments are a pre-delay of 2 ms and an input gain of -0.5. The gain counts by
    // magnitude here: the expected output is +0.5 times the response.
    path.setImpulseResponse(response.data(), static_cast<int32_t>(response.size()), blockSize, 2.0f, -0.5f);
    // 441 samples are the 10 ms of a newly built path. The response, delay and gain just passed
    // wait until processing picks them up together.
    EXPECT_EQ(path.getPreDelaySamples(), 441) << "nothing changes before the next block";

    std::vector<float> input(1024, 0.0f);
    input[0] = 1.0f;
    std::vector<float> output(input.size());
    constexpr int delay = 89; // ceil(2 ms at 44100 Hz)
    constexpr int firstPart = 128;
    // Two blocks of 64 bring out the 89 samples of delay and the first 39 taps.
    for (int done = 0; done < firstPart; done += blockSize)
        path.processMonoFloat(input.data() + done, output.data() + done, blockSize);
    EXPECT_EQ(path.getPreDelaySamples(), delay);

    // The response is still sounding here. The next 256 samples must go on with taps 39 to 294
    // without a break, which a rebuilt convolver could not deliver.
    path.setBlockSize(256);
    path.processMonoFloat(input.data() + firstPart, output.data() + firstPart, 256);
    for (int i = 0; i < firstPart + 256; ++i) {
        const float expected = i >= delay && i - delay < static_cast<int>(response.size())
                                   ? 0.5f * response[static_cast<size_t>(i - delay)]
                                   : 0.0f;
        ASSERT_NEAR(output[static_cast<size_t>(i)], expected, 1e-5f) << i << ": gain magnitude, delay and tail";
    }
}

TEST(IRCabinetProcessorTest, AResetAfterANonFiniteBlockGivesSilenceAtOnce)
{
    Path path(rate);
    path.setBlockSize(blockSize);
    // The resonance and the delay are switched on and the colour filters are not switched off, so
    // the reset has to clear more than the convolver. A recursive filter that has taken in a NaN
    // keeps producing it until its state is cleared.
    path.setResonanceMix(0.5f);
    path.setDelay(5.0f);
    const std::vector<float> response = decayingResponse(3000);
    path.setImpulseResponse(response.data(), static_cast<int32_t>(response.size()));
    run(path, noise(2048, 6u));

    std::vector<float> poisoned = noise(blockSize, 8u);
    poisoned[10] = std::numeric_limits<float>::quiet_NaN();
    poisoned[20] = std::numeric_limits<float>::infinity();
    run(path, poisoned);
    path.reset();

    // 4096 samples outlast the 3000 taps plus the 221-sample delay, so anything left in either
    // would come out within this run. The check is for exact zero.
    const std::vector<float> output = run(path, std::vector<float>(4096, 0.0f));
    for (size_t i = 0; i < output.size(); ++i)
        ASSERT_EQ(output[i], 0.0f) << i;
}

// One pre-delay change and the history of changes that leads up to it.
struct PreDelayCase
{
    const char* name;
    std::vector<float> earlierMs; // each followed by settleSamples of signal
    float ms;
    int heardDelay;  // delay of the line heard before the change, -1 for none (pre-delay off)
    int targetDelay; // delay heard after it, -1 for none
    bool fades;
};

// Longer than a fade, so each earlier change has finished before the next. It is also a multiple
// of the block size, so changes fall on block boundaries.
constexpr int settleSamples = 2048;
constexpr int fadeSamples = 441; // 10 ms at 44.1 kHz

class IRCabinetPreDelayTest : public ::testing::TestWithParam<PreDelayCase>
{};

TEST_P(IRCabinetPreDelayTest, DelaysAndFadesSampleBySample)
{
    const PreDelayCase& c = GetParam();
    Path path(rate);
    path.setBlockSize(blockSize);
    makeTransparent(path);
    // One settling period more than there are earlier times: with an empty list the path runs 2048
    // samples in its construction state, otherwise the last earlier time runs for two periods.
    const int start = settleSamples * static_cast<int>(c.earlierMs.size() + 1);
    const int total = start + 3000;
    const std::vector<float> x = noise(total, 9u);
    std::vector<float> y(static_cast<size_t>(total));
    // Input and output share one time axis over all phases, so index k means the same moment in x
    // and y. The last call is shorter, 3000 being 46 * 64 + 56.
    auto process = [&](int from, int to) {
        for (int i = from; i < to; i += blockSize)
            path.processMonoFloat(x.data() + i, y.data() + i, std::min(blockSize, to - i));
    };
    int at = 0;
    for (const float ms : c.earlierMs) {
        path.setDelay(ms);
        process(at, at + settleSamples);
        at += settleSamples;
    }
    process(at, start);
    // Set between two blocks, so the change takes effect at sample start, where j is 0.
    path.setDelay(c.ms);
    process(start, total);

    auto sample = [&](int k) { return k >= 0 ? x[static_cast<size_t>(k)] : 0.0f; };
    for (int k = start; k < total; ++k) {
        const int j = k - start;
        float expected = 0.0f;
        if (c.fades) {
            // The line faded in starts empty at the change; the line heard so far has the whole history.
            const float incoming = k - c.targetDelay >= start ? sample(k - c.targetDelay) : 0.0f;
            const float heard = c.heardDelay < 0 ? sample(k) : sample(k - c.heardDelay);
            // Linear weight from 0 at the change to 1 after 441 samples. In
            // OffToFiveMsSetsTheMixAtOnceThenFades, at j = 100 the new line is still empty, so the
            // output is (1 - 100/441), about 0.77, times the input 441 samples back.
            const float w = std::min(1.0f, static_cast<float>(j) / fadeSamples);
            expected = (1.0f - w) * heard + w * incoming;
        } else {
            expected = c.targetDelay < 0 ? sample(k) : sample(k - c.targetDelay);
        }
        ASSERT_NEAR(y[static_cast<size_t>(k)], expected, 2e-5f) << "sample " << j << " after the change";
    }
    // When the pre-delay ends up off there is no delay to compare, so the reported length is not
    // checked.
    if (c.targetDelay >= 0) {
        EXPECT_EQ(path.getPreDelaySamples(), c.targetDelay);
    }
}

// Delays round up to whole samples: 5 ms is 220.5 and gives 221, and 80 ms is held to 50 ms, 2205
// samples. The last row fades between two lines of equal delay. As the new one starts empty, the
// level sinks to about half by j = 220 and is back in full at 221.
const PreDelayCase preDelayCases[] = {
    // From the construction state (off, its line at 10 ms): the mix is on at once, so the first sample is already
    // the 10 ms line's, which then fades into the new one.
    {"OffToFiveMsSetsTheMixAtOnceThenFades", {}, 5.0f, 441, 221, true},
    {"TwentyMsNeeds882Samples", {}, 20.0f, 441, 882, true},
    {"LongerThanFiftyMsIsLimited", {}, 80.0f, 441, 2205, true},
    {"FiveMsToTwenty", {5.0f}, 20.0f, 221, 882, true},
    {"FiveMsToOffIsImmediate", {5.0f}, 0.0f, -1, -1, false},
    {"OffToFiveMsAgainSetsTheMixAtOnceThenFades", {5.0f, 0.0f}, 5.0f, 221, 221, true},
};

INSTANTIATE_TEST_SUITE_P(Changes, IRCabinetPreDelayTest, ::testing::ValuesIn(preDelayCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IRCabinetProcessorTest, ProcessingAndDelayChangesAllocateNothing)
{
    DualPath dual(48000.0f);
    dual.setBlockSize(128);
    const std::vector<float> response = decayingResponse(5000);
    dual.getFirst().setImpulseResponse(response.data(), static_cast<int32_t>(response.size()));
    std::vector<float> left = noise(128, 10u);
    std::vector<float> right = noise(128, 11u);
    // Starts after the construction, the block size and the response loading, which are free to
    // allocate.
    Vantor::testing::ScopedAllocationCounter counter;
    for (int block = 0; block < 400; ++block) {
        if (block % 40 == 0) {
            // The block numbers 0, 40 and 80 give 0, 24 and 48 ms, and then the cycle repeats. The
            // first path thus goes through off, on and longer delays, with 40 blocks of 128
            // samples between changes.
            dual.getFirst().setDelay(static_cast<float>(block % 3) * 24.0f);
            dual.getSecond().setDelay(49.0f);
            dual.getFirst().setHighPassFrequency(10.0f + static_cast<float>(block));
        }
        // Each output is written over its own input, so the noise is reshaped from block to block.
        // Only the allocation count matters here.
        dual.processStereoFloat(left.data(), right.data(), left.data(), right.data(), 128);
    }
    dual.reset();
    EXPECT_EQ(counter.count(), 0u);
}

} // namespace
