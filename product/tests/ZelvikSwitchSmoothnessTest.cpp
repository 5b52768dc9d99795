#include "app_framework/juce/tests/EditorTestSupport.h"
#include "assembly/ZelvikProductAssembly.h"
#include "product/ZelvikHostParameters.h"
#include "product/tests/ControllerTestApplication.h"
#include "product/tests/ZelvikApplicationTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// A player's switches while a note sustains through the whole default program: each must be heard as a change of
// sound, not as a tick. Every model is available here (one process per test, as ctest runs them).
namespace {

using Zelvik::Slot;

constexpr double rateHz = 48000.0;
constexpr int blockSize = 128;
constexpr double twoPi = 6.283185307179586;
// A note played softly: the amplifier's own distortion then leaves a tick standing out above its high band.
constexpr double noteLevel = 0.05;
// A quieter note: a channel switch's jump then stands out further above what the amplifier's distortion adds.
constexpr double softLevel = 0.03;
// A note so quiet that the amplifier hardly distorts it: little of its own above 4 kHz, where a zipper is heard.
constexpr double quietLevel = 0.001;
// The switch falls on a block boundary 0.3 s in; the windows around it are what the measures compare.
constexpr int switchSample = 112 * blockSize;
constexpr int totalSamples = switchSample + static_cast<int>(0.12 * rateHz);
constexpr int burstWindow = static_cast<int>(0.012 * rateHz);
constexpr int steadyBefore = static_cast<int>(0.1 * rateHz);
constexpr int settleAfter = static_cast<int>(0.05 * rateHz);

// Host parameter indices of the default program's switches.
constexpr int stompsStatus = 1;
constexpr int amplifierStatus = 2;
constexpr int cabinetStatus = 3;
constexpr int effectsStatus = 4;
constexpr int compressorStatus = 5;
constexpr int octaverStatus = 17;
constexpr int grelvaneStatus = 29;
constexpr int ostrovelStatus = 41;
constexpr int ampChannel = 54;
constexpr int eqStatus = 101;
constexpr int delayStatus = 119;
constexpr int reverbStatus = 137;
constexpr int cabsBalance = 191;
constexpr int cab1Level = 181;
constexpr int cab2Level = 190;
constexpr int outputLevel = 192;
constexpr int hostBypass = -1;

/** A 4 kHz fourth-order Butterworth high-pass (two biquads), what the measures listen through for ticks. */
std::vector<double> highPassed(const std::vector<float>& x)
{
    std::vector<double> y(x.begin(), x.end());
    for (const double q : {0.54119610, 1.30656296}) {
        const double w = twoPi * 4000.0 / rateHz;
        const double alpha = std::sin(w) / (2.0 * q);
        const double c = std::cos(w);
        const double a0 = 1.0 + alpha;
        const double b0 = (1.0 + c) / 2.0 / a0, b1 = -(1.0 + c) / a0, b2 = b0;
        const double a1 = -2.0 * c / a0, a2 = (1.0 - alpha) / a0;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& v : y) {
            const double out = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = v;
            y2 = y1;
            y1 = out;
            v = out;
        }
    }
    return y;
}

double peak(const std::vector<double>& v, int from, int to)
{
    double m = 0.0;
    for (int i = from; i < to; ++i)
        m = std::max(m, std::abs(v[static_cast<size_t>(i)]));
    return m;
}

struct Figures
{
    double burstDb;
    double step;
};

/** The two figures of a render switched at sample `at`: the high-passed peak within 12 ms of the switch over the
    steady high-passed peak, and the largest sample-to-sample jump there over the steady 99.9th percentile of the
    jumps (steady: the 100 ms before the switch and the time from 50 ms after it, the louder of the two). */
Figures measure(const std::vector<float>& y, int at = switchSample)
{
    const std::vector<double> hp = highPassed(y);
    const int afterFrom = at + settleAfter;
    const int end = static_cast<int>(y.size());
    const double steadyHf = std::max(peak(hp, at - steadyBefore, at), peak(hp, afterFrom, end));
    const double burstHf = peak(hp, at, at + burstWindow);

    auto jumps = [&](int from, int to) {
        std::vector<double> d;
        for (int i = std::max(from, 1); i < to; ++i)
            d.push_back(std::abs(static_cast<double>(y[static_cast<size_t>(i)]) - y[static_cast<size_t>(i - 1)]));
        return d;
    };
    auto percentile = [](std::vector<double> d) {
        std::sort(d.begin(), d.end());
        return d.empty() ? 0.0 : d[static_cast<size_t>(0.999 * static_cast<double>(d.size() - 1))];
    };
    const double steadyStep = std::max(percentile(jumps(at - steadyBefore, at)), percentile(jumps(afterFrom, end)));
    const std::vector<double> burstJumps = jumps(at, at + burstWindow);
    const double burstStep = *std::max_element(burstJumps.begin(), burstJumps.end());
    return {20.0 * std::log10(burstHf / std::max(steadyHf, 1e-12)), burstStep / std::max(steadyStep, 1e-12)};
}

class Rig
{
public:
    Rig()
    {
        application = std::make_unique<ZelvikAudioApplication>(ZelvikProductAssembly::get());
        application->setPlayConfigDetails(2, 2, rateHz, blockSize);
        application->setNonRealtime(true);
        application->prepareToPlay(rateHz, blockSize);
    }

    void setHost(int index, float value) { application->getParameters()[index]->setValueNotifyingHost(value); }

    /** Renders a sine of `hz` at `level` in blocks, calling `atBlock(start)` before each block; with `bypassed(start)`
       true the block goes through the host's bypass. The left output. */
    template <typename AtBlock, typename Bypassed>
    std::vector<float> render(double hz, int length, AtBlock&& atBlock, Bypassed&& bypassed, double level = noteLevel)
    {
        std::vector<float> out;
        juce::AudioBuffer<float> buffer(2, blockSize);
        juce::MidiBuffer midi;
        for (int start = 0; start < length; start += blockSize) {
            atBlock(start, midi);
            for (int i = 0; i < blockSize; ++i) {
                const float x = static_cast<float>(level * std::sin(twoPi * hz * (start + i) / rateHz));
                buffer.setSample(0, i, x);
                buffer.setSample(1, i, x);
            }
            if (bypassed(start))
                application->processBlockBypassed(buffer, midi);
            else
                application->processBlock(buffer, midi);
            midi.clear();
            out.insert(out.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + blockSize);
        }
        return out;
    }

    std::unique_ptr<ZelvikAudioApplication> application;
};

struct SwitchCase
{
    const char* name;
    int ampModel; // the amplifier model put in place first; -1 keeps the default program's
    int parameter;
    float from;
    float to;
    double level = noteLevel;
    int32_t routing = ZelvikAudioApplication::Mono;
};

class ZelvikSwitchSmoothnessTest : public ::testing::TestWithParam<SwitchCase>
{};

TEST_P(ZelvikSwitchSmoothnessTest, SwitchIsHeardWithoutATick)
{
    ASSERT_TRUE(ControllerTesting::installEveryArchive());
    const SwitchCase& c = GetParam();
    for (const double hz : {110.0, 220.0}) {
        Rig rig;
        rig.application->routingMode.store(c.routing);
        if (c.ampModel >= 0)
            rig.application->controller.setSlotModel(c.ampModel, Slot::Amplifier);
        if (c.parameter >= 0)
            rig.setHost(c.parameter, c.from);
        const bool bypassFirst = c.parameter == hostBypass && c.from > 0.5f;
        const std::vector<float> y = rig.render(
            hz, totalSamples,
            [&](int start, juce::MidiBuffer&) {
                if (start == switchSample && c.parameter >= 0)
                    rig.setHost(c.parameter, c.to);
            },
            [&](int start) { return c.parameter == hostBypass && ((start >= switchSample) != bypassFirst); }, c.level);
        const Figures f = measure(y);
        EXPECT_LE(f.burstDb, 3.0) << c.name << " at " << hz << " Hz";
        EXPECT_LE(f.step, 2.0) << c.name << " at " << hz << " Hz";
        std::fprintf(stderr, "%s %.0f Hz: burst %+.2f dB, step %.2f\n", c.name, hz, f.burstDb, f.step);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EverySwitch, ZelvikSwitchSmoothnessTest,
    ::testing::Values(
        SwitchCase{"Amp3Channel", 4, ampChannel, 0.5f, 1.0f}, SwitchCase{"Amp2Channel", 5, ampChannel, 0.0f, 0.5f},
        SwitchCase{"Amp1Channel", -1, ampChannel, 1.0f, 0.0f},
        SwitchCase{"Amp3ChannelSoft", 4, ampChannel, 0.5f, 1.0f, softLevel},
        SwitchCase{"Amp2ChannelSoft", 5, ampChannel, 0.0f, 0.5f, softLevel},
        SwitchCase{"Amp1ChannelSoft", -1, ampChannel, 1.0f, 0.0f, softLevel},
        SwitchCase{"Amp1ChannelBackSoft", -1, ampChannel, 0.0f, 1.0f, softLevel},
        SwitchCase{"HostBypassOn", -1, hostBypass, 0.0f, 1.0f}, SwitchCase{"HostBypassOff", -1, hostBypass, 1.0f, 0.0f},
        SwitchCase{"OutputLevelStep", -1, outputLevel, 0.5f, 0.8f},
        SwitchCase{"CabinetSectionOff", -1, cabinetStatus, 1.0f, 0.0f},
        SwitchCase{"CabinetSectionOn", -1, cabinetStatus, 0.0f, 1.0f},
        SwitchCase{"EffectsSectionOff", -1, effectsStatus, 1.0f, 0.0f},
        SwitchCase{"EqualiserOff", -1, eqStatus, 1.0f, 0.0f}, SwitchCase{"EqualiserOn", -1, eqStatus, 0.0f, 1.0f},
        SwitchCase{"EqualiserOffStereo", -1, eqStatus, 1.0f, 0.0f, noteLevel, ZelvikAudioApplication::Stereo},
        SwitchCase{"EqualiserOnStereo", -1, eqStatus, 0.0f, 1.0f, noteLevel, ZelvikAudioApplication::Stereo},
        SwitchCase{"CabsBalance", -1, cabsBalance, 0.0f, 1.0f},
        SwitchCase{"GrelvaneOn", -1, grelvaneStatus, 0.0f, 1.0f},
        SwitchCase{"AmplifierSectionOff", -1, amplifierStatus, 1.0f, 0.0f},
        SwitchCase{"AmplifierSectionOn", -1, amplifierStatus, 0.0f, 1.0f},
        SwitchCase{"StompsSectionOff", -1, stompsStatus, 1.0f, 0.0f},
        SwitchCase{"OstrovelOff", -1, ostrovelStatus, 1.0f, 0.0f},
        SwitchCase{"OstrovelOn", -1, ostrovelStatus, 0.0f, 1.0f},
        SwitchCase{"CompressorOff", -1, compressorStatus, 1.0f, 0.0f},
        SwitchCase{"OctaverOff", -1, octaverStatus, 1.0f, 0.0f}, SwitchCase{"DelayOff", -1, delayStatus, 1.0f, 0.0f},
        SwitchCase{"ReverbOff", -1, reverbStatus, 1.0f, 0.0f}),
    [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

struct LevelSweepCase
{
    const char* name;
    std::array<int, 2> parameters; // host parameters swept together; -1 for none
    double dbPerUnit;              // the level's dB per unit of the normalised value
    int block;
};

// An automation sweep of a level, as a host sends it, one value per block: a volume pedal, not a zipper.
class ZelvikLevelSweepTest : public ::testing::TestWithParam<LevelSweepCase>
{};

TEST_P(ZelvikLevelSweepTest, LevelSweepAddsNoZipperNoise)
{
    ASSERT_TRUE(ControllerTesting::installEveryArchive());
    const LevelSweepCase& c = GetParam();
    const int block = c.block;
    const int sweepStart = static_cast<int>(0.2 * rateHz);
    const int sweepLength = static_cast<int>(1.0 * rateHz);
    const int length = sweepStart + sweepLength;
    auto levelAt = [&](int n) {
        return 0.3 + 0.5 * std::clamp(static_cast<double>(n - sweepStart) / sweepLength, 0.0, 1.0);
    };
    // The gain at a level over the gain at 0.5.
    auto gainOf = [&](double level) { return std::pow(10.0, c.dbPerUnit * (level - 0.5) / 20.0); };
    auto setLevel = [&](Rig& rig, double level) {
        for (const int parameter : c.parameters)
            if (parameter >= 0)
                rig.setHost(parameter, static_cast<float>(level));
    };

    // The same note twice: with the level swept as a host automates it, one value per block, and at a fixed level.
    // Only linear stages follow the swept levels, so the fixed render times the swept gain is the sweep without a
    // zipper; what the swept render has more above 4 kHz is what the level changes add.
    auto render = [&](bool sweep) {
        Rig rig;
        rig.application->prepareToPlay(rateHz, block);
        setLevel(rig, sweep ? 0.3 : 0.5);
        std::vector<float> y;
        juce::AudioBuffer<float> buffer(2, block);
        juce::MidiBuffer midi;
        for (int start = 0; start < length; start += block) {
            if (sweep)
                setLevel(rig, levelAt(start));
            for (int i = 0; i < block; ++i) {
                const float x = static_cast<float>(quietLevel * std::sin(twoPi * 110.0 * (start + i) / rateHz));
                buffer.setSample(0, i, x);
                buffer.setSample(1, i, x);
            }
            rig.application->processBlock(buffer, midi);
            y.insert(y.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + block);
        }
        return y;
    };
    const std::vector<float> swept = render(true);
    const std::vector<float> fixed = render(false);
    std::vector<float> smooth(fixed.size());
    std::vector<float> added(fixed.size());
    for (size_t n = 0; n < fixed.size(); ++n) {
        smooth[n] = static_cast<float>(fixed[n] * gainOf(levelAt(static_cast<int>(n))));
        added[n] = swept[n] - smooth[n];
    }
    const std::vector<double> steadyHf = highPassed(smooth);
    const std::vector<double> addedHf = highPassed(added);
    double worstDb = -100.0;
    const int window = static_cast<int>(0.01 * rateHz);
    for (int start = sweepStart; start + window <= sweepStart + sweepLength; start += window) {
        double steadyEnergy = 0.0;
        double addedEnergy = 0.0;
        for (int n = start; n < start + window; ++n) {
            steadyEnergy += steadyHf[static_cast<size_t>(n)] * steadyHf[static_cast<size_t>(n)];
            addedEnergy += addedHf[static_cast<size_t>(n)] * addedHf[static_cast<size_t>(n)];
        }
        worstDb = std::max(worstDb, 10.0 * std::log10(1.0 + addedEnergy / std::max(steadyEnergy, 1e-30)));
    }
    EXPECT_LE(worstDb, 3.0) << c.name;
    std::fprintf(stderr, "%s: %+.2f dB HF added\n", c.name, worstDb);
}

// "Output Level" spans -24 ... +24 dB, each cabinet's "Cab Level" -36 ... 0 dB; both cabinets are swept together so
// that their mix stays as it is.
INSTANTIATE_TEST_SUITE_P(EveryLevel, ZelvikLevelSweepTest,
                         ::testing::Values(LevelSweepCase{"OutputLevelBlock32", {outputLevel, -1}, 48.0, 32},
                                           LevelSweepCase{"OutputLevelBlock128", {outputLevel, -1}, 48.0, 128},
                                           LevelSweepCase{"CabLevelsBlock32", {cab1Level, cab2Level}, 36.0, 32},
                                           LevelSweepCase{"CabLevelsBlock128", {cab1Level, cab2Level}, 36.0, 128}),
                         [](const ::testing::TestParamInfo<LevelSweepCase>& info) {
                             return std::string(info.param.name);
                         });

constexpr int programChange = 3;

/** Leaves the current bank with two programs, the current one and a copy of it with Amp 2, and binds program change
    3 to "Preset - Next". */
void setUpTwoProgramsAndPresetNext(ZelvikAudioApplication& application)
{
    Vantor::ProgramBank* bank = application.getProgramBankAggregator().getCurrentProgramBank();
    while (bank->getNumPrograms() > 1)
        bank->removeProgram(bank->getCurrentProgramIndex() == 0 ? 1 : 0);
    Vantor::Program second(*bank->getCurrentProgram());
    second.setName(Vantor::String("Amp 2 Rhythm"));
    Vantor::Variant amplifier(Vantor::Variant::Type::Object);
    amplifier.asObject().setProperty(Vantor::String("Model"), Vantor::Variant("Amp 2"));
    second.setMetadataValue(Vantor::String("Amplifier"), amplifier);
    bank->addProgram(second, false);

    application.startMidiLearn(1, Vantor::MidiBinding::presetNext, 0.0f, 1.0f, {}, false);
    juce::AudioBuffer<float> buffer(2, blockSize);
    buffer.clear();
    juce::MidiBuffer learn;
    learn.addEvent(juce::MidiMessage::programChange(1, programChange), 0);
    application.processBlock(buffer, learn);
    application.dispatchPendingMidiActions();
}

/** The longest run of exact zeros from `from` on. */
int longestZeroRun(const std::vector<float>& y, int from)
{
    int run = 0;
    int longest = 0;
    for (size_t i = static_cast<size_t>(std::max(from, 0)); i < y.size(); ++i) {
        run = y[i] == 0.0f ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// A song rendered offline that switches between two programs differing only in the amplifier ("Preset - Next" on a
// MIDI program change): the change lands in the block that brings it, every time, with no gap.
TEST(ZelvikOfflineProgramChangeTest, PresetNextLandsInItsBlockWithoutAGapAndRendersAlike)
{
    ASSERT_TRUE(ControllerTesting::installEveryArchive());
    const int firstChange = 60 * blockSize;
    const int secondChange = 120 * blockSize;
    const int length = 180 * blockSize;

    struct Render
    {
        std::vector<float> output;
        std::vector<int32_t> amplifierAfterBlock;
    };
    auto render = [&](bool change) {
        Rig rig;
        ZelvikAudioApplication& application = *rig.application;
        setUpTwoProgramsAndPresetNext(application);

        Render result;
        result.output = rig.render(
            110.0, length,
            [&](int start, juce::MidiBuffer& midi) {
                if (start == firstChange + blockSize || start == secondChange + blockSize) {
                    const ZelvikModule::Instance* amp = application.controller.getSlotInstance(Slot::Amplifier);
                    result.amplifierAfterBlock.push_back(amp != nullptr ? amp->getModel() : -1);
                }
                if (change && (start == firstChange || start == secondChange))
                    midi.addEvent(juce::MidiMessage::programChange(1, programChange), 17);
            },
            [](int) { return false; });
        return result;
    };

    const Render first = render(true);
    const Render again = render(true);
    const Render unchanged = render(false);
    ASSERT_EQ(first.output.size(), again.output.size());
    EXPECT_TRUE(first.output == again.output) << "two offline renders differ";

    EXPECT_LT(longestZeroRun(first.output, firstChange - blockSize), static_cast<int>(0.001 * rateHz))
        << "a run of zeros";

    // The first change after loading is heard within 100 ms: the output leaves the unchanged render's there.
    double difference = 0.0;
    double energy = 0.0;
    for (int i = firstChange; i < firstChange + static_cast<int>(0.1 * rateHz); ++i) {
        const double d = first.output[static_cast<size_t>(i)] - unchanged.output[static_cast<size_t>(i)];
        difference += d * d;
        energy +=
            static_cast<double>(unchanged.output[static_cast<size_t>(i)]) * unchanged.output[static_cast<size_t>(i)];
    }
    EXPECT_GT(difference, 0.1 * energy) << "the first change is not heard within 100 ms";
    // Each change is in place once its block has played: the second amplifier, then the first one again.
    ASSERT_EQ(first.amplifierAfterBlock.size(), 2u);
    ASSERT_EQ(unchanged.amplifierAfterBlock.size(), 2u);
    EXPECT_NE(first.amplifierAfterBlock[0], unchanged.amplifierAfterBlock[0]);
    EXPECT_EQ(first.amplifierAfterBlock[1], unchanged.amplifierAfterBlock[1]);
}

// The same change played live: the message thread loads the program while the audio thread goes on at the pace of
// a real device. The first change after loading (Amp 1 to Amp 2, a new instance) and one back to an amplifier used
// before (Amp 2 to Amp 1) are heard within 100 ms, without a gap, the old amplifier fading into the new one.
class ZelvikRealtimeProgramChangeTest : public ::testing::TestWithParam<bool>
{};

TEST_P(ZelvikRealtimeProgramChangeTest, PresetNextFadesIntoTheNewAmplifierWithoutAGap)
{
    ASSERT_TRUE(ControllerTesting::installEveryArchive());
    const bool backToAmp1 = GetParam();
    const int changeBlock = 112;
    const int changeSample = changeBlock * blockSize + 17;
    const int length = changeBlock * blockSize + static_cast<int>(0.3 * rateHz);
    const int heardWithin = static_cast<int>(0.1 * rateHz);

    for (const double hz : {110.0, 220.0}) {
        // paced: blocks at the rate of a device, the program change sent and the message loop run meanwhile.
        auto render = [&](bool change) {
            Rig rig;
            ZelvikAudioApplication& application = *rig.application;
            application.setNonRealtime(false);
            setUpTwoProgramsAndPresetNext(application);
            if (backToAmp1)
                application.setCurrentProgram(1, false);
            std::atomic<bool> finished{false};
            std::vector<float> y;
            std::thread audio([&] {
                const auto period = std::chrono::duration<double>(blockSize / rateHz);
                const auto begin = std::chrono::steady_clock::now();
                int index = 0;
                y = rig.render(
                    hz, length,
                    [&](int start, juce::MidiBuffer& midi) {
                        if (change) {
                            std::this_thread::sleep_until(
                                begin +
                                std::chrono::duration_cast<std::chrono::steady_clock::duration>(index * period));
                            if (start == changeBlock * blockSize)
                                midi.addEvent(juce::MidiMessage::programChange(1, programChange), 17);
                        }
                        ++index;
                    },
                    [](int) { return false; });
                finished.store(true);
            });
            while (!finished.load())
                Vantor::juce_ext::testing::runMessageLoop(2);
            audio.join();
            return y;
        };
        const std::vector<float> changed = render(true);
        const std::vector<float> unchanged = render(false);
        ASSERT_EQ(changed.size(), unchanged.size());

        // The change is heard from the first sample at which the two renders part.
        int onset = changeSample;
        while (onset < length && changed[static_cast<size_t>(onset)] == unchanged[static_cast<size_t>(onset)])
            ++onset;
        ASSERT_LT(onset, length - static_cast<int>(0.1 * rateHz)) << hz << " Hz: the change is not heard";
        EXPECT_LE(onset - changeSample, heardWithin)
            << hz << " Hz: heard after " << (onset - changeSample) << " samples";
        double difference = 0.0;
        double energy = 0.0;
        for (int i = changeSample; i < changeSample + heardWithin; ++i) {
            const double d = changed[static_cast<size_t>(i)] - unchanged[static_cast<size_t>(i)];
            difference += d * d;
            energy += static_cast<double>(unchanged[static_cast<size_t>(i)]) * unchanged[static_cast<size_t>(i)];
        }
        EXPECT_GT(difference, 0.1 * energy) << hz << " Hz: the new amplifier is not heard within 100 ms";
        EXPECT_LT(longestZeroRun(changed, changeSample - blockSize), static_cast<int>(0.001 * rateHz))
            << hz << " Hz: a run of zeros";

        // Measured from the block in which the new amplifier started.
        const Figures f = measure(changed, onset - onset % blockSize);
        EXPECT_LE(f.burstDb, 3.0) << hz << " Hz";
        EXPECT_LE(f.step, 2.0) << hz << " Hz";
        std::printf("%s at %.0f Hz: heard after %.1f ms, HF burst %+.1f dB, step %.2f\n",
                    backToAmp1 ? "Amp 2 to Amp 1" : "Amp 1 to Amp 2", hz, 1000.0 * (onset - changeSample) / rateHz,
                    f.burstDb, f.step);
    }
}

INSTANTIATE_TEST_SUITE_P(BothWays, ZelvikRealtimeProgramChangeTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Amp2ToAmp1" : "Amp1ToAmp2");
                         });

} // namespace
