/*
 * Tests the complete Amp2 processor: how control values become selectors, resistances and filter
 * coefficients, how state survives channel changes and resets, and what the audio path produces.
 * Tests set controls through Probe, then process blocks, since pending filter coefficients are
 * taken over during processing. Several tests detect such a takeover by comparing the address of
 * the first active filter section before and after a block. Others rebuild the signal path from
 * separate stages, or run it in another arrangement, and demand identical samples.
 */
#include "models/amp2/Amp2.h"

#include "core/ConsoleLogger.h"
#include "models/amp2/Amp2Tapers.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Vantor::Amp2;
using Vantor::String;
using Clean1 = Vantor::Amp2CleanCircuit1Netlist;

// Opens the protected hooks the chain and the component framework call.
class Probe : public Amp2
{
public:
    explicit Probe(float rate = 44100.0f) : Amp2(String("Amp 2"), rate) {}

    using Amp2::applyParameterValue;
    // Reads the protected variant table, so the index must be a valid variant; the tests use 0 to
    // 2.
    double variantGain(int v) const { return variants[static_cast<std::size_t>(v)].gain; }
    int32_t variant() const { return currentVariant.load(); }
};

// Makes a decaying tone of 110 Hz with a weaker part at 330 Hz. It starts at zero and stays within
// 1.4 times the amplitude. The decay is slow: after 4096 samples at 44100 Hz the envelope is still
// at about 0.57, so the later part of a run carries signal too.
std::vector<double> pluck(int n, double amplitude = 0.5, double rate = 44100.0)
{
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = i / rate;
        x[static_cast<std::size_t>(i)] =
            amplitude * std::exp(-6.0 * t) * (std::sin(2 * M_PI * 110.0 * t) + 0.4 * std::sin(2 * M_PI * 330.0 * t));
    }
    return x;
}

// Feeds the input in consecutive blocks and keeps the amp's state between them. The last block
// takes what is left: 300 samples in blocks of 128 run as 128, 128 and 44.
void run(Amp2& amp, const std::vector<double>& in, std::vector<double>& out, int block = 128)
{
    out.resize(in.size());
    for (std::size_t i = 0; i < in.size(); i += static_cast<std::size_t>(block)) {
        const int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(block), in.size() - i));
        amp.processMonoDouble(in.data() + i, out.data() + i, n);
    }
}

// Drops the output; its use is to let the amp process and so take over pending changes. With n =
// 64 the default block length of 128 shrinks to a single block of 64.
void runSilence(Amp2& amp, int n)
{
    std::vector<double> in(static_cast<std::size_t>(n), 0.0), out;
    run(amp, in, out);
}

// Redirects std::cout for its lifetime and keeps the text. The stream is declared before the saved
// pointer because its buffer is needed to initialise that pointer, and the destructor restores
// std::cout before the stream goes away.
class CapturedStandardOutput
{
public:
    CapturedStandardOutput() : previous(std::cout.rdbuf(captured.rdbuf())) {}
    ~CapturedStandardOutput() { std::cout.rdbuf(previous); }
    std::string text() const { return captured.str(); }

private:
    std::stringstream captured;
    std::streambuf* previous;
};

TEST(Amp2Test, NewProcessorHasItsParametersAndPlaysUltraInTheFullAmp)
{
    // The position in this list is the parameter index, so reordering the names means reordering
    // the index constants as well.
    const char* names[Amp2::numParameters] = {
        "Status",       "Channel",      "Clean Bass",    "Clean Mid",     "Clean Treble", "Clean Volume", "Crunch Gain",
        "Crunch Bass",  "Crunch Mid",   "Crunch Treble", "Crunch Volume", "Ultra Gain",   "Ultra Bass",   "Ultra Mid",
        "Ultra Treble", "Ultra Volume", "Master",        "Damping",       "Circuit Mode"};
    // Channel 1.0 falls in the top third and selects ultra; circuit mode 0.0 falls in the lowest
    // and selects variant 0. The 0.2 is the master, which both reactive filters must already hold
    // after construction.
    const float defaults[Amp2::numParameters] = {1.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f,
                                                 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.2f, 0.0f, 0.0f};
    auto amp = std::make_unique<Probe>();
    // A heap-allocated amp has to sit on a 32-byte boundary, which is why it is made with
    // make_unique here and not placed on the stack.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(amp.get()) % 32, 0u);
    ASSERT_EQ(amp->getNumParameters(), Amp2::numParameters);
    for (int i = 0; i < Amp2::numParameters; ++i) {
        EXPECT_EQ(amp->getParameter(i).name.toStdString(), names[i]) << i;
        EXPECT_EQ(amp->getParameterDefaultValue(i), defaults[i]) << i;
        EXPECT_EQ(amp->getParameterRange(i), Vantor::ParameterRange<float>{}) << i;
    }
    EXPECT_EQ(amp->getChannel(), Amp2::Channel::ultra);
    EXPECT_EQ(amp->variant(), 0);
    EXPECT_EQ(amp->getProcessingMode(), static_cast<int32_t>(Vantor::ProcessingMode::Active));
    EXPECT_EQ(amp->variantGain(0), 0.01);
    EXPECT_EQ(amp->variantGain(1), 0.5);
    EXPECT_EQ(amp->variantGain(2), 0.00015);
    EXPECT_EQ(amp->getPreStageReactive().parameters[0], 0.2f);
    EXPECT_EQ(amp->getPostStageReactive().parameters[0], 0.2f);
    EXPECT_EQ(amp->getPreStageReactive().speakerLoad[2], 117.5);
    EXPECT_EQ(amp->getPostStageReactive().speakerLoad[10], 1.0);
}

TEST(Amp2Test, ThreeWaySelectorsSplitAtTheSinglePrecisionThirds)
{
    struct Case
    {
        float value;
        int32_t expected;
    };
    // A boundary belongs to the upper choice: the float nearest to one third gives 1, and the last
    // float below the one nearest to two thirds still gives 1. Computing the limits in double
    // precision could move these edge values to the other side.
    const Case cases[] = {{0.0f, 0},
                          {0.3333333f, 0},
                          {static_cast<float>(1.0 / 3.0), 1},
                          {std::nextafter(static_cast<float>(2.0 / 3.0), 0.0f), 1},
                          {static_cast<float>(2.0 / 3.0), 2},
                          {1.0f, 2},
                          // Outside values are clamped and NaN counts as 0, so the selectors stay in their tables.
                          {1.7f, 2},
                          {-0.2f, 0},
                          {std::numeric_limits<float>::quiet_NaN(), 0}};
    Probe amp;
    // Indices outside the table change nothing.
    amp.applyParameterValue(-1, 0.0f);
    // numParameters is one past the last valid index, and the earlier -1 is one before the first.
    amp.applyParameterValue(Amp2::numParameters, 0.0f);
    EXPECT_EQ(amp.getChannel(), Amp2::Channel::ultra);
    EXPECT_EQ(amp.variant(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        amp.applyParameterValue(Amp2::channelIndex, c.value);
        EXPECT_EQ(static_cast<int32_t>(amp.getChannel()), c.expected);
        amp.applyParameterValue(Amp2::circuitModeIndex, c.value);
        EXPECT_EQ(amp.variant(), c.expected);
    }
}

TEST(Amp2Test, StatusBypassesBelowOneHalf)
{
    struct Case
    {
        float value;
        Vantor::ProcessingMode expected;
    };
    // One half itself is active and the next smaller float is bypassed. NaN ends up on the
    // bypassed side, in line with NaN counting as 0 elsewhere.
    const Case cases[] = {{0.5f, Vantor::ProcessingMode::Active},
                          {std::nextafter(0.5f, 0.0f), Vantor::ProcessingMode::Bypassed},
                          {1.0f, Vantor::ProcessingMode::Active},
                          {std::numeric_limits<float>::quiet_NaN(), Vantor::ProcessingMode::Bypassed}};
    Probe amp;
    for (const Case& c : cases) {
        amp.applyParameterValue(Amp2::statusIndex, c.value);
        EXPECT_EQ(amp.getProcessingMode(), static_cast<int32_t>(c.expected)) << c.value;
    }
}

TEST(Amp2Test, PotentiometerControlsGiveTheirResistances)
{
    struct Case
    {
        int index;
        float value;
        int component; // of clean circuit 1, or -1 for lane 0 R5 of the crunch (6) or ultra (11) preamp
        double ohms;
    };
    // Each pot half carries an extra ohm, so the two clean volume halves add up to 1000002 ohms at
    // each setting listed. Treble is linear: 0.25 of 250000 plus 1 is 62501. Volume and gain are
    // tapered: at 0.5 the lower volume half has only about 200001 ohms and the gain pot about
    // 50001.
    const Case cases[] = {
        {Amp2::cleanVolumeIndex, 0.0f, Clean1::volumeUpper, 1000001.0},
        {Amp2::cleanVolumeIndex, 0.0f, Clean1::volumeLower, 1.0},
        {Amp2::cleanVolumeIndex, 0.25f, Clean1::volumeUpper, 970001.0006705523},
        {Amp2::cleanVolumeIndex, 0.25f, Clean1::volumeLower, 30000.999329447746},
        {Amp2::cleanVolumeIndex, 0.5f, Clean1::volumeUpper, 800000.9970197678},
        {Amp2::cleanVolumeIndex, 0.5f, Clean1::volumeLower, 200001.00298023224},
        {Amp2::cleanBassIndex, 0.0f, Clean1::bassPot, 10000.0},
        {Amp2::cleanBassIndex, 0.5f, Clean1::bassPot, 32500.0},
        {Amp2::cleanBassIndex, 1.0f, Clean1::bassPot, 260000.0},
        {Amp2::cleanMidIndex, 0.5f, Clean1::midPot, 25001.0},
        {Amp2::cleanTrebleIndex, 0.25f, Clean1::trebleUpper, 187501.0},
        {Amp2::cleanTrebleIndex, 0.25f, Clean1::trebleLower, 62501.0},
        {Amp2::crunchGainIndex, 0.0f, -1, 1.0},
        {Amp2::crunchGainIndex, 0.5f, -1, 50001.00074505806},
        {Amp2::crunchGainIndex, 1.0f, -1, 1000001.0},
        {Amp2::ultraGainIndex, 0.5f, -1, 50001.00074505806},
        // NaN counts as 0: the pot goes to its end, no NaN reaches a conductance.
        {Amp2::cleanBassIndex, std::numeric_limits<float>::quiet_NaN(), Clean1::bassPot, 10000.0},
    };
    // One amp serves the whole table. Each case sets the control it then reads, so settings left
    // by earlier cases don't disturb it.
    Probe amp;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " " << c.value << " " << c.component);
        amp.applyParameterValue(c.index, c.value);
        double conductance = 0.0;
        if (c.component >= 0)
            conductance = amp.getCleanChannel().getCircuit1().getComponent(c.component);
        else if (c.index == Amp2::crunchGainIndex)
            conductance = amp.getCrunchPreamp().getGainConductance();
        else
            conductance = amp.getUltraPreamp().getGainConductance();
        // Components are stored as conductances. The expected value comes from the same division,
        // so exact equality is fair.
        EXPECT_EQ(conductance, 1.0 / c.ohms);
    }
    // The two gain controls are independent.
    amp.applyParameterValue(Amp2::crunchGainIndex, 1.0f);
    amp.applyParameterValue(Amp2::ultraGainIndex, 0.0f);
    EXPECT_EQ(amp.getCrunchPreamp().getGainConductance(), 1.0 / 1000001.0);
    EXPECT_EQ(amp.getUltraPreamp().getGainConductance(), 1.0);
}

TEST(Amp2Test, ReactiveWrappersRepublishOnlyChangedControlsButEverySpeakerLoad)
{
    Probe amp;
    amp.setBlockSize(64);
    // Processes one block first, so that the addresses recorded below come from a running filter.
    runSilence(amp, 64);
    auto sections = [&amp] {
        return std::pair{amp.getPreStageFilter().activeSections[0], amp.getPostStageFilter().activeSections[0]};
    };
    // A refactorization builds the new cascade in the other half of the section pool, so the first active section
    // moves whenever a coefficient set was taken over.
    const auto start = sections();
    // These are the default values, so neither filter may rebuild.
    amp.applyParameterValue(Amp2::masterIndex, 0.2f);
    amp.applyParameterValue(Amp2::dampingIndex, 0.0f);
    runSilence(amp, 64);
    EXPECT_EQ(sections(), start);

    // The same load again still counts as a change, unlike a control set to its old value, and it
    // must reach both filters.
    amp.setSpeakerLoad(Amp2::defaultSpeakerLoad.data());
    runSilence(amp, 64);
    const auto afterLoad = sections();
    EXPECT_NE(afterLoad.first, start.first);
    EXPECT_NE(afterLoad.second, start.second);
    amp.setSpeakerLoad(Amp2::defaultSpeakerLoad.data());
    runSilence(amp, 64);
    EXPECT_NE(sections().first, afterLoad.first);

    // Refused loads publish nothing and keep the last good one.
    auto bad = Amp2::defaultSpeakerLoad;
    // Entry 3 is spoiled first with NaN and then with a negative value. Both loads must be refused
    // whole, which leaves the entry at 117.5 and the filter sections where they were.
    bad[3] = std::numeric_limits<double>::quiet_NaN();
    const auto beforeBad = sections();
    amp.setSpeakerLoad(bad.data());
    bad[3] = -1.0;
    amp.setSpeakerLoad(bad.data());
    runSilence(amp, 64);
    EXPECT_EQ(sections(), beforeBad);
    EXPECT_EQ(amp.getPreStageReactive().speakerLoad[3], 117.5);

    // A real change after the refused loads shows that publishing still works.
    amp.applyParameterValue(Amp2::masterIndex, 0.7f);
    runSilence(amp, 64);
    EXPECT_EQ(amp.getPreStageReactive().parameters[0], 0.7f);
    EXPECT_NE(sections().first, beforeBad.first);
}

TEST(Amp2Test, RateChangesKeepTheReactiveCrossfadeDuration)
{
    Probe amp;
    EXPECT_EQ(amp.getPreStageFilter().crossfadeLength, 6615);
    // The length is 0.15 times the rate: 7200, 6615 and 13230 samples. Going back to 44100 must
    // give 6615 again, so the length has to follow from the rate and not from the previous length.
    const struct
    {
        float rate;
        int32_t length;
    } steps[] = {{48000.0f, 7200}, {44100.0f, 6615}, {88200.0f, 13230}};
    for (const auto& s : steps) {
        amp.setSampleRate(s.rate);
        EXPECT_EQ(amp.getPreStageFilter().crossfadeLength, s.length) << s.rate;
        EXPECT_EQ(amp.getPostStageFilter().crossfadeLength, s.length) << s.rate;
        EXPECT_EQ(amp.getPreStageFilter().sampleRate, s.rate);
        // The tone stacks keep their 10 ms crossfade.
        EXPECT_EQ(amp.getUltraToneStack().crossfadeLength, static_cast<int32_t>(std::ceil(s.rate * 0.01)));
        EXPECT_EQ(amp.getCrunchToneStack().crossfadeLength, static_cast<int32_t>(std::ceil(s.rate * 0.01)));
        // The new rate must also reach the stages outside the reactive wrappers: high-pass, clean
        // circuit and input filter.
        EXPECT_EQ(amp.getCrunchHighPass().sampleRate, s.rate);
        EXPECT_EQ(amp.getCleanChannel().getCircuit2().getSampleRate(), s.rate);
        EXPECT_EQ(amp.getInputFilter().getSampleRate(), s.rate);
    }
}

TEST(Amp2Test, HighPassesStartAtTheConstructionRate)
{
    // A rate other than the Probe default, so that a stage left at 44100 Hz would show.
    Probe amp(48000.0f);
    Vantor::OnePoleHighPassFilter reference;
    reference.init(10.0, 48000.0);
    for (const Vantor::OnePoleHighPassFilter* f :
         {&amp.getCrunchHighPass(), &amp.getUltraHighPass(), &amp.getCleanChannel().getHighPass()}) {
        EXPECT_EQ(f->sampleRate, 48000.0);
        EXPECT_EQ(f->cutoff, 10.0);
        // Exact equality holds only if the amp's filters reach the same coefficient as one
        // initialised directly at 10 Hz and this rate.
        EXPECT_EQ(f->coefficient, reference.coefficient);
    }
    EXPECT_EQ(amp.getCleanChannel().getCircuit1().getSampleRate(), 48000.0f);
    EXPECT_EQ(amp.getUltraPreamp().getSampleRate(), 48000.0f);
    EXPECT_EQ(amp.getPreStageFilter().crossfadeLength, 7200);
}

TEST(Amp2Test, LatencyFollowsTheChannelInEveryVariant)
{
    Probe amp;
    const struct
    {
        float channel;
        float latency;
    } channels[] = {{0.0f, 0.0f}, {0.5f, 2.0f}, {1.0f, 2.0f}};
    // The clean channel reports no latency and both drive channels report 2 samples. The inner
    // loop shows that the circuit mode plays no part in it.
    for (const auto& c : channels) {
        for (float mode : {0.0f, 0.5f, 1.0f}) {
            amp.applyParameterValue(Amp2::channelIndex, c.channel);
            amp.applyParameterValue(Amp2::circuitModeIndex, mode);
            EXPECT_EQ(amp.getProcessingLatency(), c.latency) << c.channel << " " << mode;
            EXPECT_EQ(amp.getLatency(), c.latency);
        }
    }
}

TEST(Amp2Test, InactiveChannelsKeepTheirStateAcrossChannelChanges)
{
    Probe amp;
    amp.setBlockSize(128);
    std::vector<double> out;
    const std::vector<double> signal = pluck(2048);
    run(amp, signal, out);
    // Gathers the node outputs and staging inputs of the four lanes and the high-pass memory, so
    // that one vector comparison covers the ultra channel's preamp state.
    auto ultraState = [&amp] {
        std::vector<double> s;
        for (int lane = 0; lane < 4; ++lane) {
            for (int node = 0; node < Vantor::Amp2CrunchUltraPreamp::nodeCount; ++node)
                s.push_back(amp.getUltraPreamp().getNodeOutput(node, lane));
            s.push_back(amp.getUltraPreamp().getStagingInput(lane));
        }
        s.push_back(amp.getUltraHighPass().previousInput);
        s.push_back(amp.getUltraHighPass().previousOutput);
        return s;
    };
    const std::vector<double> left = ultraState();
    // Taken before crunch has played, to prove later that the crunch run did change something.
    const double crunchRest = amp.getCrunchPreamp().getOutputVoltage();
    amp.applyParameterValue(Amp2::channelIndex, 0.5f);
    run(amp, signal, out);
    // Exact equality means the ultra stages were neither run nor reset while crunch was playing.
    EXPECT_EQ(ultraState(), left);
    EXPECT_NE(amp.getCrunchPreamp().getOutputVoltage(), crunchRest);
    amp.applyParameterValue(Amp2::channelIndex, 1.0f);
    // Recorded after the switch to ultra but before the next run, so the comparison at the end
    // covers the time in which crunch is inactive.
    const std::vector<double> crunchLeft = {amp.getCrunchPreamp().getOutputVoltage(),
                                            amp.getCrunchHighPass().previousOutput};
    run(amp, signal, out);
    EXPECT_NE(ultraState(), left);
    EXPECT_EQ(crunchLeft,
              (std::vector<double>{amp.getCrunchPreamp().getOutputVoltage(), amp.getCrunchHighPass().previousOutput}));
}

TEST(Amp2Test, ResetReturnsEveryStageToItsConstructionState)
{
    Probe amp;
    amp.setBlockSize(256);
    std::vector<double> out;
    // Eight times the default amplitude, to push the stages far from rest before the reset.
    const std::vector<double> loud = pluck(4096, 4.0);
    // Ends on ultra, the channel a new amp starts on. The comparison with a fresh amp further down
    // depends on that.
    for (float channel : {0.0f, 0.5f, 1.0f}) {
        amp.applyParameterValue(Amp2::channelIndex, channel);
        run(amp, loud, out, 256);
    }
    amp.reset();
    struct Expected
    {
        const Vantor::OnePoleHighPassFilter* filter;
        double input;
    };
    // The drive channels' high-passes rest with the preamp's plate voltage of about 203.7 V as
    // their previous input. If reset() cleared it to zero, the first sample would look like a jump
    // of that size.
    const Expected highPasses[] = {{&amp.getCrunchHighPass(), 203.7262991523232},
                                   {&amp.getUltraHighPass(), 203.7262991523232},
                                   {&amp.getCleanChannel().getHighPass(), -1.958873e-16}};
    for (const auto& h : highPasses) {
        EXPECT_EQ(h.filter->previousInput, h.input);
        EXPECT_EQ(h.filter->previousOutput, 0.0);
    }
    const auto rest = Vantor::Amp2CrunchUltraPreamp::storedInitialVoltages(2);
    EXPECT_EQ(amp.getUltraPreamp().getNodeOutput(7, 2), rest[7]);
    EXPECT_EQ(amp.getCrunchPreamp().getNodeOutput(7, 2), rest[7]);
    EXPECT_EQ(amp.getTriodePreStage().getVoltages().plate, 203.7262991522961);
    EXPECT_EQ(amp.getPushPullStages().getVariant(1).getOutputBlocker().previousOutput, 0.0);
    const auto point = amp.getCleanOperatingPoint();
    // Entry 5 of the stored point is vp2, the sixth value in the order the destructor logs them.
    EXPECT_EQ(point.vp2, Vantor::Amp2CleanCircuit2::storedOperatingPoint()[5]);
    // After the reset, the processor answers silence exactly as a new one does, on the channel it left on.
    Probe fresh;
    fresh.setBlockSize(256);
    std::vector<double> silence(1024, 0.0), freshOut;
    // Both amps run the same silence in the same block lengths, so their outputs can be compared
    // exactly.
    run(amp, silence, out, 256);
    run(fresh, silence, freshOut, 256);
    EXPECT_EQ(out, freshOut);
    // Equality alone would also hold if both amps gave the same start-up transient; this bound
    // rules that out.
    for (double v : out)
        ASSERT_LT(std::abs(v), 1e-7);
}

TEST(Amp2Test, DestructorLogsTheCleanOperatingPoint)
{
    // The whole text is fixed, including the 15 decimals, the signs and the closing carriage
    // return. A negative value too small for 15 decimals prints as -0.000000000000000, so the sign
    // of a tiny residue matters here.
    const std::string expected = "[INFO ] \n"
                                 "vp1 = 166.473292542080003;\n"
                                 "vk1 = 1.327900611872006;\n"
                                 "vo1 = -0.000000000023925;\n"
                                 "vn1 = -0.000000000000909;\n"
                                 "vg2 = -0.000000000000000;\n"
                                 "vp2 = 203.726299152296264;\n"
                                 "vk2 = 1.624105512715557;\n"
                                 "vo2 = -0.000000000000192;\n"
                                 "\r\n";
    // Creates the logger before the first capture, so that whatever its creation does stays out of
    // the compared text.
    Vantor::ConsoleLogger::getInstance();
    for (int round = 0; round < 2; ++round) {
        CapturedStandardOutput captured;
        {
            // The inner scope destroys the amp while the capture is active, and its log is
            // complete when the text is read below.
            Probe amp;
            amp.setBlockSize(128);
            runSilence(amp, 512); // ultra only: the clean circuits stay at their operating point
        }
        EXPECT_EQ(captured.text(), expected) << round;
    }
}

TEST(Amp2Test, DeletingThroughEitherBaseFreesOnce)
{
    {
        CapturedStandardOutput quiet;
        // Amp2 is deleted through each of its two bases. A pointer to a second base may differ
        // from the address that was allocated, so both bases need a virtual destructor for the
        // memory to be released correctly. The log text shows that deletion reached Amp2's own
        // destructor.
        Vantor::AudioProcessor* processor = new Amp2(String("Amp 2"), 44100.0f);
        delete processor;
        Vantor::ProgrammableComponent* component = new Amp2(String("Amp 2"), 44100.0f);
        delete component;
        EXPECT_NE(quiet.text().find("vp1 = "), std::string::npos);
    }
}

TEST(Amp2Test, ProcessingAllocatesNothingWithControlAndLoadChanges)
{
    Probe amp;
    amp.setBlockSize(128);
    // The vectors and the load are created before the counter, because their own allocations would
    // otherwise be counted.
    const std::vector<double> signal = pluck(128);
    std::vector<double> out(128);
    auto load = Amp2::defaultSpeakerLoad;
    Vantor::testing::ScopedAllocationCounter counter;
    // The channel changes with each block and the circuit mode after every third, so the nine
    // combinations come round every 9 blocks. The controls stay within range: over 48 blocks the
    // clean volume rises from 0 to 0.94 and the master from 0.1 to 0.57.
    for (int block = 0; block < 48; ++block) {
        amp.applyParameterValue(Amp2::channelIndex, static_cast<float>(block % 3) / 2.0f);
        amp.applyParameterValue(Amp2::circuitModeIndex, static_cast<float>((block / 3) % 3) / 2.0f);
        amp.applyParameterValue(Amp2::masterIndex, 0.1f + 0.01f * static_cast<float>(block));
        amp.applyParameterValue(Amp2::dampingIndex, static_cast<float>(block % 2));
        amp.applyParameterValue(Amp2::cleanVolumeIndex, 0.02f * static_cast<float>(block));
        amp.applyParameterValue(Amp2::ultraGainIndex, 0.02f * static_cast<float>(block));
        // A different value per block gives the reactive filters a new load each time, so their
        // rebuilding is part of what is counted.
        load[2] = 100.0 + block;
        amp.setSpeakerLoad(load.data());
        amp.processMonoDouble(signal.data(), out.data(), 128);
    }
    EXPECT_EQ(counter.count(), 0u);
    for (double v : out)
        ASSERT_TRUE(std::isfinite(v));
}

TEST(Amp2Test, ToneStackControlsReachTheirChannelsToneStack)
{
    Probe amp;
    struct Case
    {
        int index;
        bool crunch;
        int control;
    };
    const Case cases[] = {{Amp2::crunchBassIndex, true, 0},   {Amp2::crunchMidIndex, true, 1},
                          {Amp2::crunchTrebleIndex, true, 2}, {Amp2::crunchVolumeIndex, true, 3},
                          {Amp2::ultraBassIndex, false, 0},   {Amp2::ultraMidIndex, false, 1},
                          {Amp2::ultraTrebleIndex, false, 2}, {Amp2::ultraVolumeIndex, false, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        amp.applyParameterValue(c.index, 0.8f);
        // The same control is read on both tone stacks: the addressed one must have the new value,
        // and the other must keep its default. This catches a control wired to the wrong channel.
        auto& mine = c.crunch ? amp.getCrunchToneStack() : amp.getUltraToneStack();
        auto& other = c.crunch ? amp.getUltraToneStack() : amp.getCrunchToneStack();
        EXPECT_EQ(mine.filter->getParameter(c.control), 0.8f);
        EXPECT_EQ(other.filter->getParameter(c.control), 0.5f);
        // Back to the default, so that the next case again finds 0.5 on the stack it doesn't
        // address.
        amp.applyParameterValue(c.index, 0.5f);
    }
    // A NaN control reaches the tone stack as 0.
    amp.applyParameterValue(Amp2::ultraTrebleIndex, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(amp.getUltraToneStack().filter->getParameter(2), 0.0f);
}

TEST(Amp2Test, UnchangedToneStackControlPublishesNothing)
{
    Probe amp;
    amp.setBlockSize(64);
    // One block first, so the recorded address is that of a filter already in use.
    runSilence(amp, 64);
    auto& wrapper = amp.getUltraToneStack();
    const auto* start = wrapper.activeSections[0];
    // Both controls already stand at 0.5, so setting them again must not lead to a new cascade.
    amp.applyParameterValue(Amp2::ultraBassIndex, 0.5f);
    amp.applyParameterValue(Amp2::ultraVolumeIndex, 0.5f);
    runSilence(amp, 64);
    EXPECT_EQ(wrapper.activeSections[0], start);
    amp.applyParameterValue(Amp2::ultraBassIndex, 0.9f);
    // The new cascade is taken over while this block is processed; before it, the address could
    // not be expected to have moved.
    runSilence(amp, 64);
    EXPECT_NE(wrapper.activeSections[0], start);
    EXPECT_EQ(wrapper.filter->parameters[0], 0.9f);
}

TEST(Amp2Test, ChannelVolumeScalesTheDriveChannelsOutput)
{
    // Preamp only, so the tone stack's output is the block's output.
    auto energy = [](float channel, int volumeIndex, float volume) {
        // A new amp for each measurement, so that no state from an earlier volume leaks into the
        // next.
        Probe amp;
        amp.setBlockSize(256);
        amp.applyParameterValue(Amp2::circuitModeIndex, 0.5f);
        amp.applyParameterValue(Amp2::channelIndex, channel);
        amp.applyParameterValue(volumeIndex, volume);
        std::vector<double> out;
        run(amp, pluck(4096), out, 256);
        double sum = 0.0;
        // Leaves out the first 2048 samples, well beyond the tone stack's 10 ms crossfade of about
        // 441 samples, so the sum reflects the volume that was set.
        for (std::size_t i = 2048; i < out.size(); ++i)
            sum += out[i] * out[i];
        return sum;
    };
    for (const auto& [channel, index] : {std::pair{0.5f, Amp2::crunchVolumeIndex}, {1.0f, Amp2::ultraVolumeIndex}}) {
        const double full = energy(channel, index, 1.0f);
        const double half = energy(channel, index, 0.5f);
        const double off = energy(channel, index, 0.0f);
        EXPECT_GT(full, half) << channel;
        EXPECT_GT(half, 0.0) << channel;
        // Zero volume needn't be exactly silent; its energy only has to lie at least 30 dB below
        // that of half volume.
        EXPECT_LT(off, 1e-3 * half) << channel;
    }
}

TEST(Amp2Test, DriveChannelPlaysItsStagesInOrderSampleForSample)
{
    // The ultra preamp rebuilt from its parts, one sample at a time: input filter, triode cascade with its
    // hand-over, 10 Hz blocker from the resting plate voltage, tone stack. The processor runs the same stages on
    // whole blocks; a tone change between blocks starts a crossfade that ends inside a later block.
    constexpr float rate = 44100.0f;
    Probe amp(rate);
    amp.setBlockSize(128);
    amp.applyParameterValue(Amp2::circuitModeIndex, 0.5f);

    Vantor::Amp2InputFilter input(Amp2::inputSourceResistance, rate);
    Vantor::Amp2CrunchUltraPreamp preamp(Vantor::Amp2CrunchUltraPreamp::Channel::ultra);
    preamp.setSampleRate(rate);
    // Gain control 0.5 is the amp's default, so the rebuilt preamp matches without touching the
    // amp.
    preamp.setGainResistance(Vantor::Amp2Tapers::gainOhms(0.5f));
    Vantor::OnePoleHighPassFilter highPass;
    highPass.init(1.0, rate);
    highPass.setCutoff(10.0);
    // Reads the amp's resting voltage, so it must run before the amp processes anything.
    highPass.setState(amp.getUltraPreamp().getOutputVoltage(), 0.0, true);
    std::unique_ptr<Vantor::ParametricIIRFilter<double, 8, 4, Vantor::TDFII, 0>> filter =
        std::make_unique<Vantor::Amp2CrunchUltraTonestack>(rate);
    Amp2::ToneStackWrapper toneStack(filter, 1, 0, 0, 1, 1000.0);
    for (int control = 0; control < 4; ++control)
        toneStack.setParameter(control, 0.5f);
    // Publishes the default settings before the first sample, so both sides start from the same
    // tone stack.
    toneStack.publishPendingCoefficients();

    const std::vector<double> signal = pluck(4096, 1.0);
    std::vector<double> out(128);
    bool crossfaded = false;
    for (std::size_t start = 0; start < signal.size(); start += 128) {
        // The change falls between two blocks for both sides. The crossfade of about 441 samples
        // then ends near sample 1465, inside the block that starts at 1408.
        if (start == 1024) {
            amp.applyParameterValue(Amp2::ultraTrebleIndex, 0.9f);
            toneStack.setParameter(2, 0.9f);
        }
        amp.processMonoDouble(signal.data() + start, out.data(), 128);
        crossfaded = crossfaded || amp.getUltraToneStack().crossfading;
        for (std::size_t i = 0; i < 128; ++i) {
            // The order is part of the check: input filter and preamp solve first, then the
            // hand-over of grid voltages, then the high-pass and tone stack on the output voltage.
            // The hand-over runs once per sample because it prepares the preamp for the next one.
            preamp.processSample(input.processSample(signal[start + i]));
            preamp.handOverGridVoltages();
            const double expected = toneStack.processSample(highPass.process(preamp.getOutputVoltage()));
            // 0.5 is the gain of variant 1, which circuit mode 0.5 selects.
            ASSERT_EQ(out[i], 0.5 * expected) << start + i;
        }
    }
    // Together with the check below, this proves that the comparison covered a complete crossfade,
    // from a block boundary to its end.
    EXPECT_TRUE(crossfaded);
    EXPECT_FALSE(amp.getUltraToneStack().crossfading);
}

} // namespace

namespace {

// The full amp with the preamp and the power amp run one after the other, as the base processor runs them.
class StagesInTurn : public Probe
{
protected:
    void processFullAmp(const double* in, double* out, int32_t n) noexcept override
    {
        // The qualified name calls the base version directly and so steps around Amp2's own
        // override.
        Vantor::AmpSimulatorProcessor<double>::processFullAmp(in, out, n);
    }
};

TEST(Amp2Test, FullAmpOnADriveChannelGivesItsStagesInTurnExactly)
{
    // On a drive channel the full amp solves the pre-stage together with the preamp, on parts of the block; it must
    // give exactly the preamp and then the power amp, over blocks that do and do not fill a part, and through a
    // tone-stack crossfade that starts at a block boundary and ends inside a later block.
    const std::vector<double> signal = pluck(6000, 1.5);
    // One cycle is 1108 samples, so the 6000 samples take a little over five cycles. The last
    // block is cut short: at position 5717 the list asks for 333 samples, but 283 remain.
    const int lengths[] = {1, 15, 16, 17, 128, 333, 64, 3, 500, 31};
    for (const float channel : {0.5f, 1.0f}) {
        Probe together;
        StagesInTurn inTurn;
        together.applyParameterValue(Amp2::channelIndex, channel);
        inTurn.applyParameterValue(Amp2::channelIndex, channel);
        const int treble = channel == 1.0f ? Amp2::ultraTrebleIndex : Amp2::crunchTrebleIndex;
        // Must hold the longest block in the list, which is 500.
        std::vector<double> a(512), b(512);
        bool crossfaded = false;
        double largest = 0.0;
        std::size_t position = 0;
        for (int k = 0; position < signal.size(); ++k) {
            const int n = static_cast<int>(std::min<std::size_t>(
                static_cast<std::size_t>(lengths[static_cast<std::size_t>(k) % std::size(lengths)]),
                signal.size() - position));
            // Block 6 starts at sample 510, so a 441-sample crossfade ends near 951, inside the
            // 500-sample block that starts at 577. The flag is read after the shorter blocks
            // before it, while the crossfade is still running.
            if (k == 6) {
                together.applyParameterValue(treble, 0.9f);
                inTurn.applyParameterValue(treble, 0.9f);
            }
            together.processMonoDouble(signal.data() + position, a.data(), n);
            inTurn.processMonoDouble(signal.data() + position, b.data(), n);
            const auto& toneStack = channel == 1.0f ? together.getUltraToneStack() : together.getCrunchToneStack();
            crossfaded = crossfaded || toneStack.crossfading;
            for (int i = 0; i < n; ++i) {
                ASSERT_EQ(a[static_cast<std::size_t>(i)], b[static_cast<std::size_t>(i)])
                    << "channel " << channel << " sample " << position + static_cast<std::size_t>(i);
                largest = std::max(largest, std::abs(a[static_cast<std::size_t>(i)]));
            }
            position += static_cast<std::size_t>(n);
        }
        EXPECT_TRUE(crossfaded) << channel;
        // Guards against agreement by silence: two outputs that stay near zero would pass the
        // sample comparison as well.
        EXPECT_GT(largest, 0.01) << channel;
        // The pre-stage solver must also fail equally often in both arrangements, a difference
        // that matching samples alone might not reveal.
        EXPECT_EQ(together.getTriodePreStage().getFailedSolveCount(), inTurn.getTriodePreStage().getFailedSolveCount());
    }
}

} // namespace
