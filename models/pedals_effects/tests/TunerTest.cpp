// The detector's FFT plans take about a second to make in each test process, so the tuner's cases are walked as
// tables inside a few tests rather than one process per row.

#include "models/pedals_effects/Tuner.h"
#include "models/pedals_effects/BufferedAccumulator.h"
#include "models/pedals_effects/CircularBuffer.h"
#include "models/pedals_effects/GuitarTuner.h"
#include "models/pedals_effects/PitchDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

using Vantor::GuitarTuner;
using Vantor::ProcessingMode;

// At this rate 441 Hz has a period of exactly 100 samples, which the detector check below relies
// on.
constexpr float rate = 44100.0f;
constexpr int32_t blockSize = 128;

// The phase starts at zero in each call, so two signals fed one after the other generally meet
// with a jump in the waveform.
std::vector<double> sine(double hz, int n, float sampleRate = rate, double amplitude = 0.5)
{
    std::vector<double> signal(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        signal[static_cast<size_t>(i)] = amplitude * std::sin(2.0 * std::numbers::pi * hz * i / sampleRate);
    return signal;
}

// Signed distance in cents, 100 to a semitone. The tolerance of 2 used below is about 0.5 Hz at
// 440 Hz. A detected frequency of 0 gives minus infinity and so fails the comparison.
double cents(double detected, double expected)
{
    return 1200.0 * std::log2(detected / expected);
}

// Feeds the tuner in 128-sample blocks through the per-layout entry the application uses, with a view reading the
// result before every block (the detector runs only while something reads).
class Feeder
{
public:
    // Sets the block size and layout on the tuner before anything is processed. The tuner is held
    // by reference and has to outlive the feeder.
    explicit Feeder(GuitarTuner& tuner_, bool stereo_ = true) : tuner(tuner_), stereo(stereo_)
    {
        tuner.setBlockSize(blockSize);
        tuner.setChannelLayout(stereo ? Vantor::ChannelLayout::Stereo : Vantor::ChannelLayout::Mono);
    }

    // Returns whether every output sample was zero and whether every output sample equalled its input.
    void feed(const std::vector<double>& left, const std::vector<double>& right)
    {
        // The flags describe one feed() call, so they are set again here and then only ever
        // cleared.
        allZero = true;
        allPassed = true;
        std::vector<double> outL(blockSize), outR(blockSize);
        // A last partial block is dropped: 22050 samples give 172 blocks, and the remaining 34 are
        // not fed. The length comes from left alone, so right must be at least as long.
        for (size_t start = 0; start + blockSize <= left.size(); start += blockSize) {
            // The value is discarded; the call is made because reading is what keeps detection
            // running.
            if (shown)
                (void)tuner.getFrequency();
            if (stereo)
                tuner.processStereoDouble(left.data() + start, right.data() + start, outL.data(), outR.data(),
                                          blockSize);
            else
                tuner.processMonoDouble(left.data() + start, outL.data(), blockSize);
            for (int32_t i = 0; i < blockSize; ++i) {
                // outR is not written in mono, so the right channel counts as passing both checks.
                const bool rightZero = !stereo || outR[i] == 0.0;
                const bool rightPassed = !stereo || outR[i] == right[start + i];
                allZero = allZero && outL[i] == 0.0 && rightZero;
                allPassed = allPassed && outL[i] == left[start + i] && rightPassed;
            }
        }
    }

    void feed(const std::vector<double>& both) { feed(both, both); }

    bool allZero = true;
    bool allPassed = true;
    // Set to false to feed audio while nothing reads the result.
    bool shown = true;

private:
    GuitarTuner& tuner;
    bool stereo;
};

// Counts as a read although the tuner is const: in the detection test below, one call to this is
// enough to make the next block detect.
GuitarTuner::TuningState stateOf(const GuitarTuner& tuner)
{
    GuitarTuner::TuningState state;
    tuner.getTuningState(state);
    return state;
}

// window is the index into the 88-note table, noteClass the pitch class that follows from it.
struct SineCase
{
    const char* name;
    double hz;
    int32_t window;
    int32_t noteClass;
};

// Window 0 is an A, and A is class 9, so the class is (window + 9) mod 12: window 19 gives 28 mod
// 12 = 4, an E. The 1.3 kHz tone lies about 78.75 semitones above 13.75 Hz and so falls in window
// 79. The last row is 45 cents sharp, still inside the half semitone that belongs to window 48.
TEST(GuitarTunerTest, SinesAcrossTheGuitarRangeGiveFrequencyWindowAndNoteClass)
{
    // Window i is centred on 13.75 Hz x 2^(i/12); class 0 is C.
    const SineCase cases[] = {
        {"low E", 41.2034, 19, 4},
        {"A 55", 55.0, 24, 9},
        {"E 82", 82.4069, 31, 4},
        {"A 110", 110.0, 36, 9},
        {"D 147", 146.832, 41, 2},
        {"G 196", 195.998, 46, 7},
        {"B 247", 246.942, 50, 11},
        {"E 330", 329.628, 55, 4},
        {"A 440", 440.0, 60, 9},
        {"C# 554", 554.365, 64, 1},
        {"B 988", 987.767, 74, 11},
        {"1.3 kHz", 1300.0, 79, 4},
        {"quarter tone above A 220", 220.0 * std::pow(2.0, 0.45 / 12.0), 48, 9},
    };
    GuitarTuner tuner(Vantor::String("Guitar Tuner"), rate);
    Feeder feeder(tuner);
    for (const SineCase& c : cases) {
        // Clears the previous case, so its samples cannot remain in the analysis window. The 8192
        // samples that follow cover the first window of 4096 and four hops of 1024.
        tuner.reset();
        feeder.feed(sine(c.hz, 8192));
        const GuitarTuner::TuningState state = stateOf(tuner);
        EXPECT_NEAR(cents(state.frequency, c.hz), 0.0, 2.0) << c.name;
        EXPECT_EQ(state.noteIndex, c.window) << c.name;
        EXPECT_EQ(state.noteClass, c.noteClass) << c.name;
        EXPECT_EQ(Vantor::Tuner<double>::getNoteClass(c.window), c.noteClass) << c.name;
    }

    tuner.reset();
    feeder.feed(sine(110.0, 8192));
    const GuitarTuner::TuningState a3 = stateOf(tuner);
    EXPECT_EQ(a3.noteIndex, 36);
    EXPECT_EQ(Vantor::Tuner<double>::getNoteNames()[36].toStdString(), "A3");
    // Position 0.5 is the middle of a window, which means in tune.
    EXPECT_NEAR(a3.position, 0.5, 0.01);
}

TEST(GuitarTunerTest, EdgeStatesBeforeTheFirstAnalysisAndOnSilence)
{
    GuitarTuner tuner(Vantor::String("Guitar Tuner"), rate);
    Feeder feeder(tuner);

    // Fewer than 4096 samples: no analysis yet, frequency 0.
    feeder.feed(sine(110.0, 4096 - blockSize));
    EXPECT_EQ(tuner.getAnalysedSampleCount(), 0);
    GuitarTuner::TuningState state = stateOf(tuner);
    EXPECT_EQ(state.frequency, 0.0);
    EXPECT_EQ(state.noteIndex, 0);
    // Index 0 is an A, so the class reads 9 even though no note was found.
    EXPECT_EQ(state.noteClass, 9);
    EXPECT_EQ(state.position, 0.0);

    // Silence finds no minimum: lag 1, so the frequency is the rate itself, above the top window.
    tuner.reset();
    feeder.feed(std::vector<double>(4096, 0.0));
    state = stateOf(tuner);
    EXPECT_EQ(state.frequency, static_cast<double>(rate));
    // 44100 Hz is far above the table, so the index stays on the last window, C8, and the position
    // on its upper end.
    EXPECT_EQ(state.noteIndex, 87);
    EXPECT_EQ(state.noteClass, 0);
    EXPECT_EQ(state.position, 1.0);

    Vantor::PitchDetector<double> detector(4096, rate);
    Vantor::PitchDetector<double>::Estimate estimate;
    const std::vector<double> zeros(4096, 0.0);
    // The return value is the lag in samples, and the normalised frequency is its reciprocal, so
    // lag 1 goes with 1.0. Zero confidence is what tells this apart from a real note.
    EXPECT_EQ(detector.detect(zeros.data(), 3, estimate), 1);
    EXPECT_EQ(estimate.normalisedFrequency, 1.0);
    EXPECT_EQ(estimate.confidence, 0.0);

    // A sine is found with high confidence at its period.
    const std::vector<double> a = sine(441.0, 4096);
    EXPECT_EQ(detector.detect(a.data(), 3, estimate), 100);
    EXPECT_GT(estimate.confidence, 0.9);
    EXPECT_NEAR(estimate.normalisedFrequency, 0.01, 1e-6);
    // An unsupported method returns lag 0 and also resets the estimate, so the result of the call
    // before does not linger in it.
    EXPECT_EQ(detector.detect(a.data(), 2, estimate), 0) << "only method 3 exists";
    EXPECT_EQ(estimate.normalisedFrequency, 0.0);
}

struct ModeCase
{
    const char* name;
    bool stereo;
};

// Walks one tuner through three states: on, muted and bypassed. On and muted both follow the input
// and differ in the output; bypass passes the audio and stops the analysis.
TEST(GuitarTunerTest, MuteSilencesWhileFollowingAndStatusOffPassesAndHolds)
{
    GuitarTuner tuner(Vantor::String("Guitar Tuner"), rate);
    for (const ModeCase c : {ModeCase{"stereo", true}, ModeCase{"mono", false}}) {
        // Both parameters are set again for each layout, because the previous turn of the loop
        // ends with status off and mute on.
        tuner.setParameterValue(GuitarTuner::status, 1.0f);
        tuner.setParameterValue(GuitarTuner::mute, 0.0f);
        tuner.reset();
        Feeder feeder(tuner, c.stereo);
        // The right channel carries a quieter tone of another pitch, so a swapped or mixed output
        // would fail the pass-through check. The detected note stays that of the louder left
        // channel.
        const std::vector<double> right = sine(1000.0, 8192, rate, 0.1);

        feeder.feed(sine(110.0, 8192), right);
        EXPECT_TRUE(feeder.allPassed) << c.name;
        EXPECT_NEAR(cents(tuner.getFrequency(), 110.0), 0.0, 2.0) << c.name;

        tuner.setParameterValue(GuitarTuner::mute, 1.0f);
        EXPECT_EQ(tuner.getProcessingMode(), static_cast<int32_t>(ProcessingMode::Muted)) << c.name;
        // A new note arrives while muted; finding 220 Hz shows that the analysis saw it although
        // the output was zero.
        feeder.feed(sine(220.0, 8192), right);
        EXPECT_TRUE(feeder.allZero) << c.name;
        EXPECT_NEAR(cents(tuner.getFrequency(), 220.0), 0.0, 2.0) << c.name;

        tuner.setParameterValue(GuitarTuner::mute, 0.0f);
        tuner.setParameterValue(GuitarTuner::status, 0.0f);
        EXPECT_EQ(tuner.getProcessingMode(), static_cast<int32_t>(ProcessingMode::Bypassed)) << c.name;
        // Taken before the third tone is fed. Frequency and sample count must both stay at these
        // values, since the count would move on if the bypassed input still reached the analysis.
        const double held = tuner.getFrequency();
        const int64_t analysed = tuner.getAnalysedSampleCount();
        feeder.feed(sine(330.0, 8192), right);
        EXPECT_TRUE(feeder.allPassed) << c.name;
        EXPECT_EQ(tuner.getFrequency(), held) << c.name;
        EXPECT_EQ(tuner.getAnalysedSampleCount(), analysed) << c.name;

        // Mute without Status is still bypass.
        tuner.setParameterValue(GuitarTuner::mute, 1.0f);
        EXPECT_EQ(tuner.getProcessingMode(), static_cast<int32_t>(ProcessingMode::Bypassed)) << c.name;
    }
}

// Changing the reference scales the whole window table. At 432 Hz window 0 is centred on 13.5 Hz,
// and 13.5 * 2^5 is 432, so the reference stays in window 60.
TEST(GuitarTunerTest, ReferenceMovesTheWindowsAndReadsBack)
{
    GuitarTuner tuner(Vantor::String("Guitar Tuner"), rate);
    EXPECT_EQ(tuner.getReferenceFrequency(), 440.0) << "the table is built for 220 and read back through 0.5";

    Feeder feeder(tuner);
    const double references[] = {432.0, 446.5, 400.0};
    for (double reference : references) {
        tuner.setReferenceFrequency(reference);
        EXPECT_NEAR(tuner.getReferenceFrequency(), reference, 1e-4) << reference;
        // The reference pitch itself now sits in the middle of window 60 ("A4" of the name table's count).
        tuner.reset();
        feeder.feed(sine(reference, 8192));
        const GuitarTuner::TuningState state = stateOf(tuner);
        EXPECT_EQ(state.noteIndex, 60) << reference;
        EXPECT_NEAR(state.position, 0.5, 0.01) << reference;
    }
    const double before = tuner.getReferenceFrequency();
    // Values that are not positive are ignored and the old reference stays. NaN is listed because
    // it compares false with everything, so a plain test for zero or below would let it through.
    for (double bad : {0.0, -440.0, std::nan("")}) {
        tuner.setReferenceFrequency(bad);
        EXPECT_EQ(tuner.getReferenceFrequency(), before) << bad;
    }
}

struct SmoothingCase
{
    const char* name;
    float sensitivity;
    double expected;
};

TEST(GuitarTunerTest, SmoothingFollowsSensitivityStepsPerCallAndKeepsItsCutoff)
{
    GuitarTuner tuner(Vantor::String("Guitar Tuner"), rate);
    const SmoothingCase cases[] = {{"200 Hz", 0.0f, 0.0277}, {"500 Hz", 0.5f, 0.0665}, {"800 Hz", 1.0f, 0.1023}};
    for (const SmoothingCase& c : cases) {
        tuner.setParameterValue(GuitarTuner::sensitivity, c.sensitivity);
        EXPECT_NEAR(tuner.getSmoothingCoefficient(), c.expected, 5e-5) << c.name;
    }
    EXPECT_NEAR(tuner.getSmoothingCoefficient(), 0.1023, 5e-5) << "the last setting stays";

    tuner.setParameterValue(GuitarTuner::sensitivity, 0.5f);
    Feeder feeder(tuner);
    // 112 Hz lies about 31 cents above A at 110 Hz, so the position is clearly right of the middle
    // and not near the edge of the window.
    feeder.feed(sine(112.0, 8192));
    const double p = stateOf(tuner).position;
    ASSERT_GT(p, 0.5);
    const double a = tuner.getSmoothingCoefficient();
    // The filter advances once per call, not per sample, so the order and number of these calls
    // matter. It starts from zero. With a = 0.0665 and a position of 0.8, the first call gives
    // about 0.053 and the second about 0.103.
    const double first = tuner.getSmoothedTuningPosition();
    const double second = tuner.getSmoothedTuningPosition();
    EXPECT_DOUBLE_EQ(first, a * p);
    EXPECT_DOUBLE_EQ(second, a * p + (1.0 - a) * first);
    tuner.reset();
    EXPECT_DOUBLE_EQ(tuner.getSmoothedTuningPosition(), 0.0) << "reset clears the needle and the result";

    const float rates[] = {96000.0f, 48000.0f, 22050.0f};
    for (float next : rates) {
        tuner.setSampleRate(next);
        // The cutoff in Hz must stay at 500 while the rate changes, so the coefficient has to be
        // worked out again: about 0.0614 at 48 kHz.
        const double w = 2.0 * std::numbers::pi * 500.0 / next;
        EXPECT_NEAR(tuner.getSmoothingCoefficient(), w / (w + 1.0), 1e-6) << next;
    }
}

// Nothing reading: the window is fed but no note is detected. The first read (the tuner view opening) makes the very
// next block detect on the latest window, without waiting for its hop; a second after the last read it stops again.
TEST(GuitarTunerTest, DetectsOnlyWhileReadAndAtOnceWhenShown)
{
    for (const bool stereo : {true, false}) {
        GuitarTuner tuner(Vantor::String("Guitar Tuner"), rate);
        Feeder feeder(tuner, stereo);
        feeder.shown = false;
        // One block longer than what is fed first. The last 128 samples continue the same sine
        // without a jump and are used for the single block after the view opens.
        const std::vector<double> note = sine(110.0, 16384 + blockSize);
        feeder.feed(std::vector<double>(note.begin(), note.end() - blockSize));
        EXPECT_FALSE(tuner.isDetecting());
        EXPECT_EQ(tuner.getAnalysedSampleCount(), 4096 + 12 * 1024) << "the hops go on";

        // The view opens: one read, then one block; the block need not contain a hop.
        GuitarTuner::TuningState state = stateOf(tuner);
        EXPECT_EQ(state.frequency, 0.0) << "nothing was detected while nothing read";
        // After 16384 samples the next hop is due at 17408, and this block ends at 16512. A
        // correct note here therefore comes from the detection started by the read and not from a
        // regular hop.
        std::vector<double> block(note.end() - blockSize, note.end()), out(blockSize), outR(blockSize);
        if (stereo)
            tuner.processStereoDouble(block.data(), block.data(), out.data(), outR.data(), blockSize);
        else
            tuner.processMonoDouble(block.data(), out.data(), blockSize);
        state = stateOf(tuner);
        EXPECT_NEAR(cents(state.frequency, 110.0), 0.0, 2.0) << stereo;
        EXPECT_EQ(state.noteIndex, 36) << stereo;
        EXPECT_TRUE(tuner.isDetecting());

        // Read once more, then a second and a half of another note unread: detection follows it for the first
        // second (the note is found) and then pauses, holding the last detection.
        feeder.feed(sine(220.0, static_cast<int>(rate * 0.5)));
        EXPECT_NEAR(cents(tuner.getFrequency(), 220.0), 0.0, 2.0) << stereo;
        // The read in the line above restarts the second. Detection runs through the first second
        // of this tone, finds 330 Hz and stops before the feed ends.
        feeder.feed(sine(330.0, static_cast<int>(rate * 1.5)));
        EXPECT_FALSE(tuner.isDetecting()) << stereo;
        // Fed without a read, so 440 Hz must not appear. The getFrequency() call in the check
        // comes after the audio and cannot wake the detector in time to hear it.
        feeder.feed(sine(440.0, 8192));
        EXPECT_NEAR(cents(tuner.getFrequency(), 330.0), 0.0, 2.0) << "held while unread " << stereo;
    }
}

TEST(GuitarTunerTest, AnalysesAfterTheFirstWindowThenEveryHop)
{
    GuitarTuner tuner(Vantor::String("Guitar Tuner"), rate);
    // The largest block below is 5000 samples, so the tuner is prepared for that size once, before
    // the loop.
    tuner.setBlockSize(5000);
    tuner.setChannelLayout(Vantor::ChannelLayout::Mono);
    // Covers blocks shorter than a hop, blocks that do not divide it, one longer than a hop, one
    // longer than the whole window, and single samples.
    const int32_t blocks[] = {128, 100, 1500, 5000, 1};
    for (int32_t block : blocks) {
        tuner.reset();
        // The same block is sent again and again, so the signal is not a continuous sine. That
        // does no harm, as just the sample counts are checked.
        const std::vector<double> input = sine(220.0, block);
        std::vector<double> output(static_cast<size_t>(block));
        int64_t total = 0;
        while (total < 12000) {
            tuner.processMonoDouble(input.data(), output.data(), block);
            total += block;
            // Integer division rounds down to whole hops. After 6000 samples it is 4096 + 1904 /
            // 1024 * 1024 = 5120, and at 5000 it is still 4096. Blocks of 5000 go from 4096 to
            // 9216 in one call, so several hops can fall inside one block.
            const int64_t expected = total < 4096 ? 0 : 4096 + (total - 4096) / 1024 * 1024;
            ASSERT_EQ(tuner.getAnalysedSampleCount(), expected) << "blocks of " << block << " after " << total;
        }
    }
}

// Records every analysed window so the feeding can be checked on a small window.
class RecordingAccumulator : public Vantor::BufferedAccumulator<double, double>
{
public:
    using BufferedAccumulator::BufferedAccumulator;
    // Reports the number of windows recorded so far; the test itself reads the windows directly.
    void getResult(double& out) const noexcept override { out = static_cast<double>(windows.size()); }
    std::vector<std::vector<double>> windows;

protected:
    // Copies the samples, so each recorded window stays as it was when more input arrives.
    void process(const double* window, int32_t size) noexcept override { windows.emplace_back(window, window + size); }
};

// effectiveHop is what the accumulator should report and use: a hop of 0, or one longer than the
// window, becomes the window length.
struct HopCase
{
    const char* name;
    int32_t window;
    int32_t hop;
    int32_t effectiveHop;
};

TEST(BufferedAccumulatorTest, EachAnalysisSeesTheLatestWindowOldestFirst)
{
    const HopCase cases[] = {{"hop 2 of 8", 8, 2, 2},
                             {"hop 0 means the window", 8, 0, 8},
                             {"hop 3 of 8", 8, 3, 3},
                             {"hop above the window", 4, 9, 4}};
    // 13 samples exceed both window lengths, so one call has to run several analyses and still
    // show each of them the right samples.
    const int32_t pieces[] = {1, 5, 13};
    for (const HopCase& c : cases) {
        for (int32_t piece : pieces) {
            RecordingAccumulator accumulator(c.window, c.hop);
            EXPECT_EQ(accumulator.getHopSize(), c.effectiveHop) << c.name;
            // The values run from 1 to 60, so each sample equals its one-based place in the stream
            // and the expected windows can be computed directly.
            std::vector<double> stream(60);
            for (size_t i = 0; i < stream.size(); ++i)
                stream[i] = static_cast<double>(i + 1);
            for (size_t start = 0; start < stream.size(); start += static_cast<size_t>(piece)) {
                // The last piece may be shorter: pieces of 13 leave 8 samples after four full
                // ones.
                const auto n = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(piece), 60 - start));
                accumulator.accumulate(stream.data() + start, n);
            }
            // One analysis for the first full window and one for each whole hop after it. For a
            // hop of 3 and a window of 8 that is 52 / 3 + 1 = 18.
            const size_t expectedCount = (60 - c.window) / c.effectiveHop + 1;
            ASSERT_EQ(accumulator.windows.size(), expectedCount) << c.name << " pieces of " << piece;
            for (size_t k = 0; k < accumulator.windows.size(); ++k) {
                // The newest value in window k. With window 8 and hop 3, window 1 ends at 11 and
                // starts at 4, oldest sample first.
                const double last = static_cast<double>(c.window + k * c.effectiveHop);
                for (int32_t j = 0; j < c.window; ++j)
                    ASSERT_EQ(accumulator.windows[k][static_cast<size_t>(j)], last - (c.window - 1 - j))
                        << c.name << " window " << k << " sample " << j;
            }
            // Counts stream samples up to the end of the last analysis, not samples received: 18 *
            // 3 + 8 - 3 = 59 of the 60 here.
            EXPECT_EQ(accumulator.getAnalysedSampleCount(),
                      static_cast<int64_t>(expectedCount) * c.effectiveHop + c.window - c.effectiveHop);
            accumulator.reset();
            EXPECT_EQ(accumulator.getAnalysedSampleCount(), 0);
            EXPECT_EQ(accumulator.getAnalysisCount(), 0);
        }
    }
}

struct ShiftCase
{
    const char* name;
    std::vector<double> written;
    std::vector<double> expected;
};

TEST(CircularBufferTest, WritesShiftTheNewestToTheEnd)
{
    // A new buffer holds zeros, so after a short write they fill the older places in front of the
    // new samples.
    const ShiftCase cases[] = {{"short write", {1, 2}, {0, 0, 1, 2}},
                               {"exact fill", {1, 2, 3, 4}, {1, 2, 3, 4}},
                               {"longer than the buffer keeps the last", {1, 2, 3, 4, 5, 6}, {3, 4, 5, 6}}};
    for (const ShiftCase& c : cases) {
        Vantor::CircularBuffer<double> buffer(4);
        buffer.write(c.written.data(), static_cast<int32_t>(c.written.size()));
        EXPECT_EQ(std::vector<double>(buffer.data(), buffer.data() + 4), c.expected) << c.name;
    }
    Vantor::CircularBuffer<double> buffer(3);
    // Four pushes into three places: 7 is the oldest and drops out.
    for (double v : {7.0, 8.0, 9.0, 10.0})
        buffer.push(v);
    EXPECT_EQ(std::vector<double>(buffer.data(), buffer.data() + 3), (std::vector<double>{8, 9, 10}));
    buffer.clear();
    EXPECT_EQ(std::vector<double>(buffer.data(), buffer.data() + 3), (std::vector<double>{0, 0, 0}));
}

// Writes of every length, many times round the ring, read the same window as a plain shift of the whole buffer.
TEST(CircularBufferTest, ReadsAsAShiftBufferAcrossManyWrapArounds)
{
    // A small odd size, so that the write position wraps often and at changing places.
    constexpr int32_t size = 7;
    Vantor::CircularBuffer<double> buffer(size);
    std::vector<double> shifted(size, 0.0);
    double next = 1.0;
    for (int32_t round = 0; round < 40; ++round) {
        // 5 and 11 share no factor, so any eleven rounds in a row use each length from 0 to 10
        // once. That includes empty writes and writes longer than the buffer.
        const int32_t n = (round * 5) % (size + 4); // 0 .. size + 3
        std::vector<double> values(static_cast<std::size_t>(n));
        for (double& v : values)
            v = next++;
        buffer.write(values.data(), n);
        // The model drops the oldest value and appends the new one. It is slow but simple enough
        // to serve as the reference for the ring.
        for (double v : values) {
            shifted.erase(shifted.begin());
            shifted.push_back(v);
        }
        ASSERT_EQ(std::vector<double>(buffer.data(), buffer.data() + size), shifted)
            << "write " << round << " of " << n;
    }
    // Clears a ring whose write position has moved on many times. The next push must still be read
    // as the newest sample, behind six zeros.
    buffer.clear();
    buffer.push(3.0);
    EXPECT_EQ(std::vector<double>(buffer.data(), buffer.data() + size), (std::vector<double>{0, 0, 0, 0, 0, 0, 3}));
}

TEST(TunerTest, WindowTableTilesWithoutGapsAndTheBoundaryBelongsAbove)
{
    // With 220.0 the centre of window 36 is 110 Hz, the tuning for a reference of 440 Hz.
    Vantor::Tuner<double> tuner(3, 4096, rate, 1024, 220.0);
    const auto& names = Vantor::Tuner<double>::getNoteNames();
    ASSERT_EQ(names.count(), 88);
    // The octave digit changes at C, not at A, so index 2 is B0 and index 3 is C1. The sharp sign
    // comes after the digit.
    const std::pair<int, const char*> named[] = {{0, "A0"},   {1, "A0#"},  {2, "B0"},  {3, "C1"},
                                                 {4, "C1#"},  {11, "G1#"}, {12, "A1"}, {84, "A7"},
                                                 {85, "A7#"}, {86, "B7"},  {87, "C8"}};
    for (const auto& [index, name] : named) {
        EXPECT_EQ(names[index].toStdString(), name) << index;
        EXPECT_EQ(tuner.getWindow(index).name.toStdString(), name) << index;
    }
    // 88 is one past the last note. Counting on would give class 1, but the result expected is 0.
    EXPECT_EQ(Vantor::Tuner<double>::getNoteClass(88), 0);

    EXPECT_DOUBLE_EQ(tuner.getWindow(0).base, 13.75);
    EXPECT_DOUBLE_EQ(tuner.getWindow(36).centre, 110.0);
    // The ends must match bit for bit. With even the smallest gap, a frequency could fall between
    // two windows and belong to neither.
    for (int32_t i = 0; i + 1 < 88; ++i)
        ASSERT_EQ(tuner.getWindow(i).frequency.end, tuner.getWindow(i + 1).frequency.start) << i;

    for (int32_t i : {1, 19, 36, 60, 87}) {
        const double boundary = tuner.getWindow(i).frequency.start;
        const auto at = tuner.locate(boundary);
        EXPECT_EQ(at.index, i) << i;
        // The closest double below the boundary already belongs to the window beneath, so each
        // window includes its start and excludes its end.
        EXPECT_EQ(tuner.locate(std::nextafter(boundary, 0.0)).index, i - 1) << i;
    }
    const double bottom = tuner.getWindow(0).frequency.start;
    const double top = tuner.getWindow(87).frequency.end;
    EXPECT_EQ(tuner.locate(bottom).index, 0);
    const auto below = tuner.locate(std::nextafter(bottom, 0.0));
    EXPECT_EQ(below.index, 0);
    EXPECT_EQ(below.position, 0.0);
    // The end of the last window has no window above it, so it is treated as out of range: the
    // index is held at 87 and the position at 1. Below the table the index is 0 and the position
    // 0.
    const auto above = tuner.locate(top);
    EXPECT_EQ(above.index, 87);
    EXPECT_EQ(above.position, 1.0);
    // NaN must still give an index that is valid for the table.
    EXPECT_EQ(tuner.locate(std::nan("")).index, 0);
    EXPECT_DOUBLE_EQ(tuner.locate(110.0).position, 0.5);
}

TEST(PitchDetectorTest, AutocorrelationMatchesTheDirectSum)
{
    constexpr int32_t n = 4096;
    Vantor::PitchDetector<double> detector(n, rate);
    // The fixed seed makes the noise the same in each run. Noise has no period, so an error at one
    // lag is not hidden by a repeating pattern.
    std::mt19937 random(48);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    std::vector<double> x(n);
    for (double& v : x)
        v = uniform(random);
    std::vector<double> r(n);
    detector.autocorrelate(x.data(), r.data());
    // Relative to the zero-lag value, the largest the function takes.
    double zeroLag = 0.0;
    // The sum of squares bounds the autocorrelation at any lag, so it sets the scale for the
    // tolerance. Large lags sum few products and can come close to zero, where an error relative
    // to the value itself would mean little.
    for (double v : x)
        zeroLag += v * v;
    for (int32_t t = 0; t < n; ++t) {
        double direct = 0.0;
        // The sum stops where j + t reaches the end, so nothing wraps round. A transform without
        // enough zero padding would add products of the end with the start and fail here.
        for (int32_t j = 0; j + t < n; ++j)
            direct += x[static_cast<size_t>(j)] * x[static_cast<size_t>(j + t)];
        ASSERT_NEAR(r[static_cast<size_t>(t)], direct, 1e-9 * zeroLag) << t;
    }
}

} // namespace
