/*
 * Drives the whole Amp1 processor through its public controls and compares what arrives inside:
 * filter parameters, circuit components per lane, selected variant, gains and latency. The control
 * cases build a processor, set a parameter, render a block where the change is taken up there, and
 * read the internals back. Cases about sound run two or more processors on related input and
 * compare the outputs, often bit for bit. State carries over from one run to the next on the same
 * processor, so the order of calls matters within a case.
 */
#include "models/amp1/Amp1.h"

#include "app_framework/ProgrammableComponent.h"
#include "testing/AllocationCounter.h"
#include "testing/AmpTestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

using Vantor::Amp1;
using Vantor::Amp1LeadCircuit;
using Vantor::Amp1RhythmCircuit;
using Variant = Vantor::AmpSimulatorProcessor<double>::Variant;

constexpr int blockSize = 64;

// Each caller gets its own processor at the declared defaults, which means channel 1, the full amp
// and status on. The block size is set before any processing and matches the slices that run()
// asks for.
std::unique_ptr<Amp1> makeAmp(float rate = 44100.0f)
{
    auto amp = std::make_unique<Amp1>(Vantor::String("Amp 1"), rate);
    amp->setBlockSize(blockSize);
    return amp;
}

// The processor keeps its state between calls, so two runs act like one longer signal. A test that
// needs the rest state has to build a new processor or call reset().
std::vector<double> run(Amp1& amp, const std::vector<double>& in)
{
    return Vantor::testing::runInBlocks(amp, in, blockSize);
}

// One silent block: lets the processor take up pending control changes.
void settle(Amp1& amp)
{
    run(amp, std::vector<double>(blockSize, 0.0));
}

// Copies the eleven load entries out of the filter into a std::array, so that a whole load can be
// compared with one ==.
std::array<double, 11> reactiveLoad(const Amp1::Reactive& wrapper)
{
    std::array<double, 11> load{};
    for (std::size_t i = 0; i < load.size(); ++i)
        load[i] = wrapper.filter->speakerLoad[i];
    return load;
}

TEST(Amp1Test, NewProcessorHasItsDeclaredParametersAndSettings)
{
    const struct
    {
        const char* name;
        float defaultValue;
    } expected[] = {
        {"Status", 1.0f},        {"Channel", 1.0f},       {"Input Mode", 1.0f},        {"Rhythm Pre Gain", 0.5f},
        {"Rhythm Bright", 0.0f}, {"Rhythm Crunch", 1.0f}, {"Lead Pre Gain", 0.5f},     {"Low", 0.5f},
        {"Mid", 0.5f},           {"High", 0.5f},          {"Rhythm Post Gain", 0.25f}, {"Lead Post Gain", 0.25f},
        {"Presence", 0.5f},      {"Resonance", 0.5f},     {"Circuit Mode", 0.0f},      {"Load Mix", 1.0f},
    };
    const auto amp = makeAmp();
    // Stops on a wrong count, because the loop below indexes both the processor and expected[] up
    // to 15.
    ASSERT_EQ(amp->getNumParameters(), 16);
    for (int index = 0; index < 16; ++index) {
        EXPECT_EQ(amp->getParameter(index).name.toStdString(), expected[index].name) << index;
        EXPECT_EQ(amp->getParameterDefaultValue(index), expected[index].defaultValue) << index;
        EXPECT_EQ(amp->getParameterValue(index), expected[index].defaultValue) << index;
        EXPECT_EQ(amp->getParameterRange(index), Vantor::ParameterRange<float>()) << index;
    }
    // The object comes from make_unique, so the heap allocation itself has to honour the 32-byte
    // boundary.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(amp.get()) % 32, 0u);
    EXPECT_EQ(amp->getProcessingLatency(), 3.0f);
    EXPECT_EQ(amp->getLatency(), 3.0f);
    EXPECT_EQ(amp->getProcessingMode(), static_cast<int32_t>(Vantor::ProcessingMode::Active));
    EXPECT_EQ(amp->getProcessingVariant(), Variant::FullAmp);
    EXPECT_EQ(amp->getChannel(), 1);
    EXPECT_EQ(amp->getVariantGain(Variant::FullAmp), 0.0025);
    EXPECT_EQ(amp->getVariantGain(Variant::PreampOnly), 1.0);
    EXPECT_EQ(amp->getVariantGain(Variant::PowerAmpOnly), 0.00015);

    // Entry 0 is the raw channel value, and entries 4 and 5 are the rhythm and lead post gains;
    // later cases write those controls and read the same entries back.
    const std::array<float, 6> toneStack{1.0f, 0.5f, 0.5f, 0.5f, 0.25f, 0.25f};
    for (std::size_t i = 0; i < toneStack.size(); ++i)
        EXPECT_EQ(amp->getToneStack().filter->parameters[i], toneStack[i]) << i;
    EXPECT_EQ(amp->getInputFilter().parameters[0], 1.0f);
    const std::array<double, 11> load{32.0, 4.1, 117.5, 117.5, 1e-12, 14382.0, 0.0105, 0.0002, 0.000135, 0.0135, 1.0};
    for (const Amp1::Reactive* reactive : {&amp->getReactiveFilterA(), &amp->getReactiveFilterB()}) {
        EXPECT_EQ(reactive->filter->parameters[0], 0.5f);
        EXPECT_EQ(reactive->filter->parameters[1], 0.5f);
        // Entry 2 is the master scale. It starts at 1.0 because the default post gain of 0.25 lies
        // on the flat part of the taper.
        EXPECT_EQ(reactive->filter->parameters[2], 1.0f);
        EXPECT_EQ(reactiveLoad(*reactive), load);
        // Fade lengths are held in samples: 0.15 s * 44100 = 6615 here, and 0.01 s * 44100 = 441
        // for the tone stack below.
        EXPECT_EQ(reactive->crossfadeLength, 6615);
        EXPECT_EQ(reactive->sectionStateMode, 2);
        EXPECT_EQ(reactive->crossfadeMode, 2);
        EXPECT_EQ(reactive->rootChangeThreshold, 2.0);
    }
    // The two filters differ in this selector, while the parameters and the load checked above are
    // the same for both.
    EXPECT_EQ(amp->getReactiveFilterA().filter->variantSelector, 0);
    EXPECT_EQ(amp->getReactiveFilterB().filter->variantSelector, 2);
    EXPECT_EQ(amp->getToneStack().crossfadeLength, 441);

    // Rhythm lane 0 at the taper's 0.05, bright off, crunch on; lead lane 0 at 0.125.
    const auto& rhythm = amp->getPreamp().getRhythmStages();
    // Resistors are stored as conductances, so the reciprocal is compared: taper 0.05 of 1e6 plus
    // 1 is about 50001 ohms. The cb, ca and cs entries are read without inverting.
    EXPECT_DOUBLE_EQ(1.0 / rhythm.getComponent(Amp1RhythmCircuit::rl, 0), 0.05000000074505806 * 1e6 + 1.0);
    EXPECT_EQ(rhythm.getComponent(Amp1RhythmCircuit::cb, 0), 0.0);
    EXPECT_EQ(rhythm.getComponent(Amp1RhythmCircuit::ra, 0), 4.545454545454545e-07);
    EXPECT_EQ(rhythm.getComponent(Amp1RhythmCircuit::ca, 0), 4.7e-10);
    EXPECT_EQ(rhythm.getComponent(Amp1RhythmCircuit::cs, 0), 0.0);
    EXPECT_DOUBLE_EQ(1.0 / amp->getPreamp().getLeadStages().getComponent(Amp1LeadCircuit::rl, 0), 125001.0);
}

TEST(Amp1Test, ChannelSwitchesAtTheMiddleAndPassesTheRawValueToTheToneStack)
{
    // The middle itself belongs to channel 1: 0.49 stays on 0 while 0.5 gives 1. The tone stack
    // must receive the control as it was set, so 0.49 arrives there as 0.49 and not as the channel
    // number 0.
    const struct
    {
        float value;
        int channel;
    } cases[] = {{0.49f, 0}, {0.5f, 1}, {1.0f, 1}, {0.0f, 0}};
    const auto amp = makeAmp();
    for (const auto& c : cases) {
        amp->setParameterValue(Amp1::channel, c.value);
        settle(*amp);
        EXPECT_EQ(amp->getChannel(), c.channel) << c.value;
        EXPECT_EQ(amp->getToneStack().filter->parameters[0], c.value) << c.value;
    }
}

TEST(Amp1Test, CircuitModeSelectsTheVariantAndItsGain)
{
    // Seen as three equal parts of the range, 0.0 and 0.2 lie in the first, 0.5 in the second, 0.7
    // and 1.0 in the third. Ending on 0.2 also checks the way back from the power amp.
    const struct
    {
        float value;
        Variant variant;
        double gain;
    } cases[] = {{0.0f, Variant::FullAmp, 0.0025},
                 {0.5f, Variant::PreampOnly, 1.0},
                 {0.7f, Variant::PowerAmpOnly, 0.00015},
                 {1.0f, Variant::PowerAmpOnly, 0.00015},
                 {0.2f, Variant::FullAmp, 0.0025}};
    const auto amp = makeAmp();
    for (const auto& c : cases) {
        amp->setParameterValue(Amp1::circuitMode, c.value);
        // No block is rendered between setting and reading, so the new variant has to be visible
        // as soon as setParameterValue() returns.
        EXPECT_EQ(amp->getProcessingVariant(), c.variant) << c.value;
        EXPECT_EQ(amp->getVariantGain(amp->getProcessingVariant()), c.gain) << c.value;
    }
}

// Follows the potentiometers past the taper functions into the circuits: the control becomes a
// taper, then ohms, then the conductance held in lane 0.
TEST(Amp1Test, PreGainPotentiometersGiveTheirExactResistances)
{
    const struct
    {
        int parameter;
        float value;
        double upperOhms;
        double lowerOhms;
    } cases[] = {
        {Amp1::rhythmPreGain, 0.0f, 1000001.0, 1.0},
        {Amp1::rhythmPreGain, 0.5f, 950000.9992549419, 50001.00074505806},
        {Amp1::rhythmPreGain, 1.0f, 1.0, 1000001.0},
        {Amp1::leadPreGain, 0.0f, 500000.249999875, 1.0},
        {Amp1::leadPreGain, 0.5f, 875001.0 * 1e6 / (875001.0 + 1e6), 125001.0},
        {Amp1::leadPreGain, 1.0f, 0.999999000001, 1000001.0},
    };
    const auto amp = makeAmp();
    for (const auto& c : cases) {
        amp->setParameterValue(c.parameter, c.value);
        settle(*amp);
        const bool rhythm = c.parameter == Amp1::rhythmPreGain;
        const double gu = rhythm ? amp->getPreamp().getRhythmStages().getComponent(Amp1RhythmCircuit::ru, 0)
                                 : amp->getPreamp().getLeadStages().getComponent(Amp1LeadCircuit::ru, 0);
        const double gl = rhythm ? amp->getPreamp().getRhythmStages().getComponent(Amp1RhythmCircuit::rl, 0)
                                 : amp->getPreamp().getLeadStages().getComponent(Amp1LeadCircuit::rl, 0);
        // The tolerance is relative, because the value has been inverted twice: it allows 1e-9 at
        // 1 ohm and about 1e-3 at 1000001 ohms.
        EXPECT_NEAR(1.0 / gu, c.upperOhms, 1e-9 * c.upperOhms) << c.parameter << " at " << c.value;
        EXPECT_NEAR(1.0 / gl, c.lowerOhms, 1e-9 * c.lowerOhms) << c.parameter << " at " << c.value;
    }
}

TEST(Amp1Test, MasterScaleFollowsTheSelectedChannelsPostGain)
{
    const struct
    {
        float postGain;
        double masterScale;
    } cases[] = {{0.0f, 1.0},
                 {0.25f, 1.0},
                 {0.35f, 1.0},
                 {0.5f, 1.0},
                 {0.6f, 0.5249998569488525},
                 {0.7f, 0.05000000074505806},
                 {0.75f, 0.03500000014901161},
                 {0.8f, 0.019999999552965164},
                 {1.0f, 0.009999999776482582}};
    const auto amp = makeAmp();
    // While one channel is swept, the other post gain rests: lead at its default 0.25 (scale 1.0)
    // in the first pass, rhythm left at 1.0 (scale 0.01) in the second. Reading the wrong control
    // would therefore show from 0.6 upward in the first pass and up to 0.8 in the second.
    for (const int channel : {0, 1}) {
        amp->setParameterValue(Amp1::channel, static_cast<float>(channel));
        const int postGain = channel == 0 ? Amp1::rhythmPostGain : Amp1::leadPostGain;
        for (const auto& c : cases) {
            amp->setParameterValue(postGain, c.postGain);
            settle(*amp);
            EXPECT_EQ(static_cast<double>(amp->getReactiveFilterA().filter->parameters[2]), c.masterScale)
                << channel << " " << c.postGain;
            EXPECT_EQ(static_cast<double>(amp->getReactiveFilterB().filter->parameters[2]), c.masterScale)
                << channel << " " << c.postGain;
        }
    }
}

TEST(Amp1Test, UnselectedPostGainMovesOnlyItsToneStackControlUntilTheChannelSwitches)
{
    const auto amp = makeAmp();
    // The lead channel is selected by default, so its post gain of 0.8 sets the scale to 0.02 and
    // gives the test a starting point other than 1.0.
    amp->setParameterValue(Amp1::leadPostGain, 0.8f);
    settle(*amp);
    ASSERT_EQ(amp->getReactiveFilterA().filter->parameters[2], 0.02f);

    // A rhythm post gain of 0.7 would give a scale of 0.05 if it were taken up now; 0.02 has to
    // stay because channel 1 is still selected.
    amp->setParameterValue(Amp1::rhythmPostGain, 0.7f);
    settle(*amp);
    EXPECT_EQ(amp->getToneStack().filter->parameters[4], 0.7f);
    EXPECT_EQ(amp->getToneStack().filter->parameters[5], 0.8f);
    EXPECT_EQ(amp->getReactiveFilterA().filter->parameters[2], 0.02f);
    EXPECT_EQ(amp->getReactiveFilterB().filter->parameters[2], 0.02f);

    // No post gain is touched here, so the channel change itself has to bring in the scale that
    // belongs to the rhythm gain set earlier.
    amp->setParameterValue(Amp1::channel, 0.0f);
    settle(*amp);
    EXPECT_EQ(static_cast<double>(amp->getReactiveFilterA().filter->parameters[2]), 0.05000000074505806);
    EXPECT_EQ(static_cast<double>(amp->getReactiveFilterB().filter->parameters[2]), 0.05000000074505806);
}

TEST(Amp1Test, ChannelControlsWriteLaneZeroOnly)
{
    // Each value differs from the control's default, for instance crunch 0.0 against 1.0. Setting
    // the default again would leave lane 0 as it was, and the EXPECT_NE below would fail.
    const struct
    {
        int parameter;
        float value;
        bool rhythm;
        std::vector<int> components;
    } cases[] = {
        {Amp1::rhythmCrunch, 0.0f, true, {Amp1RhythmCircuit::ra, Amp1RhythmCircuit::ca, Amp1RhythmCircuit::cs}},
        {Amp1::rhythmBright, 1.0f, true, {Amp1RhythmCircuit::cb}},
        {Amp1::rhythmPreGain, 0.9f, true, {Amp1RhythmCircuit::ru, Amp1RhythmCircuit::rl}},
        {Amp1::leadPreGain, 0.9f, false, {Amp1LeadCircuit::ru, Amp1LeadCircuit::rl}},
    };
    for (const auto& c : cases) {
        // A new processor for each case keeps the changes of earlier cases out of the recorded
        // values.
        const auto amp = makeAmp();
        // Reads the live circuit on each call, so the same lambda serves before and after the
        // change. The values in before[] must be taken ahead of setParameterValue() and settle().
        const auto component = [&](int index, int lane) {
            return c.rhythm ? amp->getPreamp().getRhythmStages().getComponent(index, lane)
                            : amp->getPreamp().getLeadStages().getComponent(index, lane);
        };
        std::vector<std::array<double, 4>> before;
        for (const int index : c.components)
            before.push_back({component(index, 0), component(index, 1), component(index, 2), component(index, 3)});
        amp->setParameterValue(c.parameter, c.value);
        settle(*amp);
        for (std::size_t k = 0; k < c.components.size(); ++k) {
            EXPECT_NE(component(c.components[k], 0), before[k][0]) << c.parameter << " component " << k;
            for (int lane = 1; lane < 4; ++lane)
                EXPECT_EQ(component(c.components[k], lane), before[k][static_cast<std::size_t>(lane)])
                    << c.parameter << " component " << k << " lane " << lane;
        }
    }
}

TEST(Amp1Test, CrunchAndBrightSwitchesWriteTheirComponentValues)
{
    const auto amp = makeAmp();
    const auto& rhythm = amp->getPreamp().getRhythmStages();
    // Crunch at 0.3 counts as off and bright at 0.5 as on. The second half turns both round with
    // 0.5 and 0.49, which shows that each switch flips at the middle and that 0.5 belongs to the
    // upper side.
    amp->setParameterValue(Amp1::rhythmCrunch, 0.3f);
    amp->setParameterValue(Amp1::rhythmBright, 0.5f);
    settle(*amp);
    // As a conductance this is 470 kilohms, against 2.2 megohms with crunch on.
    EXPECT_EQ(rhythm.getComponent(Amp1RhythmCircuit::ra, 0), 2.1276595744680853e-06);
    EXPECT_EQ(rhythm.getComponent(Amp1RhythmCircuit::ca, 0), 2.7e-10);
    EXPECT_EQ(rhythm.getComponent(Amp1RhythmCircuit::cs, 0), 1e-07);
    EXPECT_EQ(rhythm.getComponent(Amp1RhythmCircuit::cb, 0), 4.7e-10);
    amp->setParameterValue(Amp1::rhythmCrunch, 0.5f);
    amp->setParameterValue(Amp1::rhythmBright, 0.49f);
    settle(*amp);
    EXPECT_EQ(rhythm.getComponent(Amp1RhythmCircuit::ra, 0), 4.545454545454545e-07);
    EXPECT_EQ(rhythm.getComponent(Amp1RhythmCircuit::ca, 0), 4.7e-10);
    EXPECT_EQ(rhythm.getComponent(Amp1RhythmCircuit::cs, 0), 0.0);
    EXPECT_EQ(rhythm.getComponent(Amp1RhythmCircuit::cb, 0), 0.0);
}

TEST(Amp1Test, LoadMixChangesNothing)
{
    const auto a = makeAmp();
    const auto b = makeAmp();
    const std::vector<double> in = Vantor::testing::decayingGuitarSignal(2048, 0.5);
    for (const float v : {0.0f, 0.3f, 0.5f, 1.0f}) {
        // Just a gets the control, while b keeps its default of 1.0. Both keep their state through
        // the four rounds, so a difference that arose in one round could still surface in the
        // next.
        a->setParameterValue(Amp1::loadMix, v);
        const std::vector<double> outA = run(*a, in);
        const std::vector<double> outB = run(*b, in);
        ASSERT_EQ(std::memcmp(outA.data(), outB.data(), outA.size() * sizeof(double)), 0) << v;
    }
}

TEST(Amp1Test, BypassCopiesTheInputWithoutLatencyAndResumesFromTheHeldState)
{
    const auto bypassed = makeAmp();
    const auto reference = makeAmp();
    const std::vector<double> first = Vantor::testing::decayingGuitarSignal(1024, 0.5);
    const std::vector<double> second = Vantor::testing::decayingGuitarSignal(1024, 0.3);
    run(*bypassed, first);
    run(*reference, first);

    // 0.2 lies below the middle and means off. The latency has to drop to 0 before any block is
    // rendered.
    bypassed->setParameterValue(Amp1::status, 0.2f);
    EXPECT_EQ(bypassed->getLatency(), 0.0f);
    const std::vector<double> dry = Vantor::testing::decayingGuitarSignal(512, 0.8);
    // Exact equality with the input rules out both a delay of three samples and any gain on the
    // dry path.
    EXPECT_EQ(run(*bypassed, dry), dry);

    bypassed->setParameterValue(Amp1::status, 1.0f);
    EXPECT_EQ(bypassed->getLatency(), 3.0f);
    // The reference never saw the dry signal. Equal bits therefore show that bypassing neither
    // advanced the circuit state nor reset it.
    const std::vector<double> resumed = run(*bypassed, second);
    const std::vector<double> expected = run(*reference, second);
    EXPECT_EQ(std::memcmp(resumed.data(), expected.data(), resumed.size() * sizeof(double)), 0);
}

TEST(Amp1Test, EverySpeakerLoadIsPublishedAtTheNextBlockEvenWhenUnchanged)
{
    const auto amp = makeAmp();
    // Counting from here leaves out whatever was published during construction.
    const std::uint64_t start = amp->getSpeakerLoadPublications();
    // Posting a load equal to an earlier one must still count, so a publication may not be skipped
    // by comparing values.
    ASSERT_TRUE(amp->setSpeakerLoad(Amp1::constructionSpeakerLoad.data()));
    settle(*amp);
    EXPECT_EQ(amp->getSpeakerLoadPublications(), start + 1);
    ASSERT_TRUE(amp->setSpeakerLoad(Amp1::constructionSpeakerLoad.data()));
    settle(*amp);
    EXPECT_EQ(amp->getSpeakerLoadPublications(), start + 2);
    settle(*amp);
    EXPECT_EQ(amp->getSpeakerLoadPublications(), start + 2) << "no load posted, nothing published";

    // Loads posted between two blocks collapse into the newest.
    std::array<double, 11> other = Amp1::constructionSpeakerLoad;
    // One changed entry makes the two posted loads distinguishable, so the filters show which of
    // them was taken. The count then rises by one for the two posts.
    other[2] = 80.0;
    ASSERT_TRUE(amp->setSpeakerLoad(Amp1::constructionSpeakerLoad.data()));
    ASSERT_TRUE(amp->setSpeakerLoad(other.data()));
    settle(*amp);
    EXPECT_EQ(amp->getSpeakerLoadPublications(), start + 3);
    EXPECT_EQ(reactiveLoad(amp->getReactiveFilterA()), other);
    EXPECT_EQ(reactiveLoad(amp->getReactiveFilterB()), other);
}

TEST(Amp1Test, UnusableSpeakerLoadsAreRefusedAndTheLastGoodOneStays)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // NaN, either infinity and a negative number are refused when the load is posted, while 0.0
    // and 1e-3 are accepted at that point.
    const struct
    {
        int entry;
        double value;
        bool accepted;
    } cases[] = {{2, nan, false}, {3, inf, false}, {7, -1.0, false}, {0, -inf, false},
                 {1, 0.0, true},  {6, nan, false}, {9, 1e-3, true}};
    for (const auto& c : cases) {
        const auto amp = makeAmp();
        std::array<double, 11> good = Amp1::constructionSpeakerLoad;
        // A new processor has 117.5 in this entry, so 90.0 tells staying on the last good load
        // from falling back to the one set at construction.
        good[2] = 90.0;
        ASSERT_TRUE(amp->setSpeakerLoad(good.data()));
        // The good load has to be published before the next one is posted. Otherwise an accepted
        // second load, such as the one with 0.0 in entry 1, would replace it before the filters
        // had seen it.
        settle(*amp);
        std::array<double, 11> load = good;
        load[static_cast<std::size_t>(c.entry)] = c.value;
        EXPECT_EQ(amp->setSpeakerLoad(load.data()), c.accepted) << c.entry << " = " << c.value;
        const std::vector<double> out = run(*amp, Vantor::testing::decayingGuitarSignal(1024, 0.5));
        // An entry the filters read at 0 passes the processor's check but is refused by the filters themselves.
        const bool used = c.accepted && !(c.entry == 1 && c.value == 0.0);
        EXPECT_EQ(reactiveLoad(amp->getReactiveFilterA()), used ? load : good) << c.entry << " = " << c.value;
        EXPECT_EQ(reactiveLoad(amp->getReactiveFilterB()), used ? load : good) << c.entry << " = " << c.value;
        for (const double v : out)
            ASSERT_TRUE(std::isfinite(v)) << c.entry << " = " << c.value;
    }
    const auto amp = makeAmp();
    // A null pointer has to be answered with false and not read.
    EXPECT_FALSE(amp->setSpeakerLoad(nullptr));
}

TEST(Amp1Test, OutOfRangeAndNaNControlsStayInsideEveryTable)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float values[] = {-1.0f, 2.0f, nan, inf, -inf, 1.0f};
    for (const float v : values) {
        const auto amp = makeAmp();
        // Status stays at 1.0 so that the processor really computes. In bypass the finite input
        // would be copied, and the check on the output would prove nothing about the other
        // controls.
        for (int index = 0; index < Amp1::numParameters; ++index)
            amp->setParameterValue(index, index == Amp1::status ? 1.0f : v);
        const std::vector<double> out = run(*amp, Vantor::testing::decayingGuitarSignal(2048, 0.5));
        for (const double y : out)
            ASSERT_TRUE(std::isfinite(y)) << v;
        EXPECT_GE(amp->getChannel(), 0) << v;
        EXPECT_LE(amp->getChannel(), 1) << v;
        const int variant = static_cast<int>(amp->getProcessingVariant());
        EXPECT_GE(variant, 0) << v;
        EXPECT_LE(variant, 2) << v;
        // A NaN makes both comparisons false, so it is rejected here along with values outside 0
        // to 1.
        const auto inRange = [](float p) { return p >= 0.0f && p <= 1.0f; };
        for (const float p : amp->getToneStack().filter->parameters)
            EXPECT_TRUE(inRange(p)) << v << " gives " << p;
        for (const Amp1::Reactive* reactive : {&amp->getReactiveFilterA(), &amp->getReactiveFilterB()})
            for (const float p : reactive->filter->parameters)
                EXPECT_TRUE(inRange(p)) << v << " gives " << p;
        EXPECT_TRUE(inRange(amp->getInputFilter().parameters[0])) << v;
        // Lane 0 is the lane the channel controls write to, so this is where a bad control value
        // would land.
        for (int c = 0; c < Amp1RhythmCircuit::componentCount; ++c)
            EXPECT_TRUE(std::isfinite(amp->getPreamp().getRhythmStages().getComponent(c, 0))) << v << " " << c;
        for (int c = 0; c < Amp1LeadCircuit::componentCount; ++c)
            EXPECT_TRUE(std::isfinite(amp->getPreamp().getLeadStages().getComponent(c, 0))) << v << " " << c;
    }

    // NaN reads as 0 (below the middle for switches); above 1 reads as 1.
    const auto amp = makeAmp();
    amp->setParameterValue(Amp1::channel, nan);
    amp->setParameterValue(Amp1::circuitMode, 2.0f);
    amp->setParameterValue(Amp1::rhythmPreGain, nan);
    amp->setParameterValue(Amp1::leadPreGain, 7.0f);
    settle(*amp);
    EXPECT_EQ(amp->getChannel(), 0);
    EXPECT_EQ(amp->getToneStack().filter->parameters[0], 0.0f);
    EXPECT_EQ(amp->getProcessingVariant(), Variant::PowerAmpOnly);
    // A gain read as 0 leaves 1 ohm in the lower leg, and one read as 1 gives 1e6 + 1 ohms.
    EXPECT_DOUBLE_EQ(1.0 / amp->getPreamp().getRhythmStages().getComponent(Amp1RhythmCircuit::rl, 0), 1.0);
    EXPECT_DOUBLE_EQ(1.0 / amp->getPreamp().getLeadStages().getComponent(Amp1LeadCircuit::rl, 0), 1000001.0);
    // The variant was PowerAmpOnly until now, so FullAmp is a change made by the NaN and not a
    // leftover.
    amp->setParameterValue(Amp1::circuitMode, nan);
    EXPECT_EQ(amp->getProcessingVariant(), Variant::FullAmp);
    amp->setParameterValue(Amp1::status, nan);
    EXPECT_EQ(amp->getProcessingMode(), static_cast<int32_t>(Vantor::ProcessingMode::Bypassed));
}

TEST(Amp1Test, NonFiniteInputSamplesAreCountedAndDoNotPoisonTheCircuit)
{
    const auto amp = makeAmp();
    std::vector<double> in = Vantor::testing::decayingGuitarSignal(4096, 0.5);
    // Sample 10 lies in the first block, 300 and 301 in the fifth (samples 256 to 319). The
    // circuit thus has to come through two separate disturbances, the second with infinities of
    // both signs back to back.
    in[10] = std::numeric_limits<double>::quiet_NaN();
    in[300] = std::numeric_limits<double>::infinity();
    in[301] = -std::numeric_limits<double>::infinity();
    const std::vector<double> out = run(*amp, in);
    EXPECT_EQ(amp->getNonFiniteInputCount(), 3);
    double peak = 0.0;
    for (const double y : out) {
        ASSERT_TRUE(std::isfinite(y));
        peak = std::max(peak, std::abs(y));
    }
    // Output of zeros throughout would also be finite, so some level is required as well.
    EXPECT_GT(peak, 0.01);
}

TEST(Amp1Test, RateChangeKeepsCrossfadeDurationsAndRetunesTheHighPasses)
{
    const auto amp = makeAmp();
    amp->setSampleRate(88200.0f);
    // The sample counts double with the rate, 0.15 s * 88200 = 13230 and 0.01 s * 88200 = 882, so
    // the fades last as long as they did at 44100.
    EXPECT_EQ(amp->getReactiveFilterA().crossfadeLength, 13230);
    EXPECT_EQ(amp->getReactiveFilterB().crossfadeLength, 13230);
    EXPECT_EQ(amp->getToneStack().crossfadeLength, 882);
    // 62.831853 is 2 * pi * 10 to eight digits, so this is a 10 Hz corner; k comes to about
    // 1403.75 and the coefficient to about 0.99929. The comparison below is exact, so using more
    // digits of pi here can change the last bits and fail it.
    const double k = 88200.0 / 62.831853;
    EXPECT_EQ(amp->getPreamp().getOutputHighPass().coef, k / (1.0 + k));
    EXPECT_EQ(amp->getPowerAmp().getInputHighPass().coef, k / (1.0 + k));
    // A separately initialised filter supplies the expected coefficient, so its formula need not
    // be repeated here.
    Vantor::OnePoleHighPassFilter coupling;
    coupling.init(10.0, 88200.0);
    EXPECT_EQ(amp->getPreamp().getCouplingHighPass().coefficient, coupling.coefficient);
    // The circuit solvers have to run at the processor's own rate, not at a multiple of it.
    EXPECT_EQ(amp->getPreamp().getRhythmStages().getSolver().getSampleRate(), 88200.0f);
    EXPECT_EQ(amp->getPreamp().getSharedStages().getSolver().getSampleRate(), 88200.0f);
}

// The coupling high-pass once took its coefficient from a fixed 44100 Hz; a processor built at another rate kept it,
// because the rate never changed afterwards.
TEST(Amp1Test, ProcessorBuiltAtAnotherRateTunesEveryFilterToIt)
{
    // One processor starts at the rate and the other is moved there; both routes have to end with
    // the same coefficients.
    const auto built = makeAmp(96000.0f);
    const auto moved = makeAmp(44100.0f);
    moved->setSampleRate(96000.0f);
    Vantor::OnePoleHighPassFilter coupling;
    coupling.init(10.0, 96000.0);
    EXPECT_EQ(built->getPreamp().getCouplingHighPass().coefficient, coupling.coefficient);
    EXPECT_EQ(built->getPreamp().getCouplingHighPass().coefficient,
              moved->getPreamp().getCouplingHighPass().coefficient);
    EXPECT_EQ(built->getPreamp().getOutputHighPass().coef, moved->getPreamp().getOutputHighPass().coef);
    // 0.15 s * 96000 = 14400, so the constructor has to count the fade from the rate it was given.
    EXPECT_EQ(built->getReactiveFilterA().crossfadeLength, 14400);
    EXPECT_EQ(built->getPreamp().getLeadStages().getSolver().getSampleRate(), 96000.0f);
}

TEST(Amp1Test, ResetAfterLoudInputRestoresEveryRestState)
{
    const auto amp = makeAmp();
    amp->setParameterValue(Amp1::leadPreGain, 0.9f);
    amp->setParameterValue(Amp1::channel, 0.0f);
    amp->setParameterValue(Amp1::circuitMode, 0.0f);
    // Both channels are driven in turn, at six times the 0.5 used in other cases, so that the
    // rhythm and the lead stages have each been moved away from rest before the reset. The full
    // amp is selected so that the power amp takes part too.
    run(*amp, Vantor::testing::decayingGuitarSignal(4096, 3.0));
    amp->setParameterValue(Amp1::channel, 1.0f);
    run(*amp, Vantor::testing::decayingGuitarSignal(4096, 3.0));
    amp->reset();

    const auto fresh = makeAmp();
    // The fresh processor takes up the same lead gain in one block and is then reset as well, so
    // both enter the comparison with equal controls and straight after a reset.
    fresh->setParameterValue(Amp1::leadPreGain, 0.9f);
    settle(*fresh);
    fresh->reset();

    const auto& preamp = amp->getPreamp();
    // The high-passes have to remember their resting input, not 0. Starting from 0, the first
    // resting value, about 4.08 here and 272 in the power amp, would look like a step and be heard
    // as a click.
    EXPECT_EQ(preamp.getOutputHighPass().x1, 4.079101373538514);
    EXPECT_EQ(preamp.getOutputHighPass().y1, 0.0);
    EXPECT_EQ(amp->getPowerAmp().getInputHighPass().x1, 272.18717367338684);
    EXPECT_EQ(amp->getPowerAmp().getInputHighPass().y1, 0.0);
    EXPECT_EQ(preamp.getCouplingHighPass().previousInput, 233.02866021403835);
    EXPECT_EQ(preamp.getCouplingHighPass().previousOutput, 0.0);
    for (int lane = 0; lane < 4; ++lane) {
        for (int node = 0; node < Amp1RhythmCircuit::nodeCount; ++node)
            EXPECT_EQ(preamp.getRhythmStages().getNodeVoltage(node, lane),
                      Vantor::Amp1RhythmStages::storedRestVoltages(lane)[static_cast<std::size_t>(node)]);
        for (int node = 0; node < Amp1LeadCircuit::nodeCount; ++node)
            EXPECT_EQ(preamp.getLeadStages().getNodeVoltage(node, lane),
                      Vantor::Amp1LeadStages::storedRestVoltages(lane)[static_cast<std::size_t>(node)]);
    }
    for (int node = 0; node < Vantor::Amp1SharedStages::nodeCount; ++node)
        EXPECT_EQ(preamp.getSharedStages().getNodeVoltage(node),
                  Vantor::Amp1SharedStages::storedRestVoltages()[static_cast<std::size_t>(node)]);
    // Reset is about signal state: the channel, the variant and the parameter values have to
    // survive it.
    EXPECT_EQ(amp->getChannel(), 1);
    EXPECT_EQ(amp->getProcessingVariant(), Variant::FullAmp);
    EXPECT_EQ(amp->getParameterValue(Amp1::leadPreGain), 0.9f);

    // From rest, the reset processor and a fresh one at the same settings give the same output.
    const std::vector<double> in = Vantor::testing::decayingGuitarSignal(2048, 0.5);
    const std::vector<double> a = run(*amp, in);
    const std::vector<double> b = run(*fresh, in);
    EXPECT_FALSE(fresh->getReactiveFilterA().crossfading);
    EXPECT_FALSE(fresh->getReactiveFilterB().crossfading);
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(double)), 0);
}

TEST(Amp1Test, SilenceGivesSilenceInEveryVariant)
{
    // The two variants that contain the preamp may leave up to 1e-9. For the power amp alone the
    // bound of 0.0 demands exact zeros.
    const struct
    {
        float circuitMode;
        double bound;
    } cases[] = {{0.0f, 1e-9}, {0.5f, 1e-9}, {1.0f, 0.0}};
    for (const auto& c : cases) {
        const auto amp = makeAmp();
        amp->setParameterValue(Amp1::circuitMode, c.circuitMode);
        const std::vector<double> out = run(*amp, std::vector<double>(8192, 0.0));
        for (std::size_t i = 0; i < out.size(); ++i)
            ASSERT_LE(std::abs(out[i]), c.bound) << c.circuitMode << " at " << i;
    }
}

TEST(Amp1Test, FullAmpIsThePreampFollowedByThePowerAmp)
{
    const auto full = makeAmp();
    const auto pre = makeAmp();
    const auto power = makeAmp();
    pre->setParameterValue(Amp1::circuitMode, 0.5f);
    power->setParameterValue(Amp1::circuitMode, 1.0f);
    const std::vector<double> in = Vantor::testing::decayingGuitarSignal(4096, 0.5);
    // The preamp variant has a gain of 1.0, so its output can feed the power amp without being
    // rescaled.
    const std::vector<double> preOut = run(*pre, in);
    const std::vector<double> powerOut = run(*power, preOut);
    const std::vector<double> fullOut = run(*full, in);
    double peak = 0.0;
    for (std::size_t i = 0; i < in.size(); ++i) {
        // The outputs carry different variant gains, 0.0025 for the full amp and 0.00015 for the
        // power amp. The quotient, about 16.67, brings the chained result to the full amp's scale.
        ASSERT_NEAR(fullOut[i], powerOut[i] * 0.0025 / 0.00015, 1e-9) << i;
        peak = std::max(peak, std::abs(fullOut[i]));
    }
    EXPECT_GT(peak, 0.01);
}

TEST(Amp1Test, ProcessingAndControlChangesAllocateNothing)
{
    const auto amp = makeAmp();
    const std::vector<double> in = Vantor::testing::decayingGuitarSignal(blockSize, 0.5);
    std::vector<double> out(blockSize);
    const std::array<double, 11> load{8.0, 5.0, 100.0, 90.0, 1e-9, 10000.0, 0.01, 0.0003, 0.0002, 0.01, 2.0};
    // Starts after the processor and the buffers exist, so their own allocations are not counted.
    Vantor::testing::ScopedAllocationCounter allocations;
    for (int round = 0; round < 4; ++round) {
        for (int index = 0; index < Amp1::numParameters; ++index) {
            amp->setParameterValue(index, (round % 2 == 0) ? 0.8f : 0.3f);
            // Called directly, because run() returns a new vector and that allocation would be
            // counted.
            amp->processMonoDouble(in.data(), out.data(), blockSize);
        }
        // In odd rounds the loop has set status to 0.3, which means bypass. Without switching it
        // on again, the blocks below would just copy their input and leave the load and rate
        // changes untested.
        amp->setParameterValue(Amp1::status, 1.0f);
        amp->setSpeakerLoad(round % 2 == 0 ? load.data() : Amp1::constructionSpeakerLoad.data());
        amp->processMonoDouble(in.data(), out.data(), blockSize);
        // Rounds end alternately at 88200 and 44100, starting from a processor at 44100, so each
        // call is a real change of rate.
        amp->setSampleRate(round % 2 == 0 ? 88200.0f : 44100.0f);
        amp->reset();
        amp->processMonoDouble(in.data(), out.data(), blockSize);
    }
    EXPECT_EQ(allocations.count(), 0u);
}

TEST(Amp1Test, DeletingThroughEitherBaseReleasesTheProcessor)
{
    // Just a base pointer is kept, so the delete has to reach the complete object through a
    // virtual destructor. The second half does the same through the other base.
    std::unique_ptr<Vantor::AudioProcessor> asProcessor = makeAmp();
    asProcessor.reset();
    std::unique_ptr<Vantor::ProgrammableComponent> asComponent = makeAmp();
    EXPECT_EQ(asComponent->getNumParameters(), 16);
    asComponent.reset();
}

} // namespace

// With a fade time a channel switch runs the channel left on its own preamp for the fade, on the same input. A switch
// taken back before the fade ends turns the fade round, so the preamp output never jumps, and once it is over the
// output is the unswitched one sample for sample: the channel left never missed a sample.
TEST(Amp1ChannelFadeTest, SwitchTakenBackWithinTheFadeRejoinsTheUnswitchedOutput)
{
    constexpr float rate = 44100.0f;
    constexpr int switchBlock = 40;
    constexpr int blocks = 80;
    std::vector<double> in(static_cast<std::size_t>(blocks * blockSize));
    // A quiet 110 Hz sine moves by small steps from sample to sample, so a jump caused by
    // switching stands out against it.
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = 0.03 * std::sin(2.0 * 3.141592653589793 * 110.0 * static_cast<double>(i) / rate);

    auto render = [&](bool switchBack) {
        auto amp = makeAmp(rate);
        // 0.005 s is about 220 samples, more than three blocks of 64. A fade begun at block 40 is
        // therefore still running one block later, when the switch is taken back.
        amp->setChannelFadeTime(0.005);
        amp->setParameterValue(Amp1::circuitMode, 0.5f); // the preamp alone: its output is what is compared
        std::vector<double> out(in.size());
        bool fadedAtTurn = false;
        for (int b = 0; b < blocks; ++b) {
            if (switchBack && b == switchBlock)
                amp->setParameterValue(Amp1::channel, 0.0f);
            if (switchBack && b == switchBlock + 1) {
                // Read before the control goes back, as proof that the turn falls inside the fade.
                // In the unswitched run the flag stays false, which is why it is compared with
                // switchBack below.
                fadedAtTurn = amp->isChannelFading();
                amp->setParameterValue(Amp1::channel, 1.0f);
            }
            const auto at = static_cast<std::size_t>(b * blockSize);
            amp->processMonoDouble(in.data() + at, out.data() + at, blockSize);
        }
        EXPECT_EQ(fadedAtTurn, switchBack);
        EXPECT_FALSE(amp->isChannelFading());
        return out;
    };
    const std::vector<double> unswitched = render(false);
    const std::vector<double> switched = render(true);

    // Gives the largest step between neighbouring samples in [from, to); from must be at least 1,
    // as each step looks at the sample before it.
    auto largestJump = [](const std::vector<double>& y, int from, int to) {
        double m = 0.0;
        for (int i = from; i < to; ++i)
            m = std::max(m, std::abs(y[static_cast<std::size_t>(i)] - y[static_cast<std::size_t>(i - 1)]));
        return m;
    };
    const int switchSample = switchBlock * blockSize;
    // The switch is at sample 2560 and the turn one block later. A further block and a full fade
    // are allowed after that, so fadeEnd is 2560 + 128 + 220 = 2908.
    const int fadeEnd = switchSample + 2 * blockSize + static_cast<int>(0.005 * rate);
    // The unswitched output sets the measure over the same span: a step up to half as large again
    // as its steepest one is tolerated.
    EXPECT_LE(largestJump(switched, switchSample, fadeEnd), 1.5 * largestJump(unswitched, switchSample, fadeEnd));
    for (int i = fadeEnd; i < static_cast<int>(in.size()); ++i)
        ASSERT_EQ(switched[static_cast<std::size_t>(i)], unswitched[static_cast<std::size_t>(i)]) << i;
    // Up to the switch both runs had the same input and settings, so a difference here would mean
    // that the output depends on something besides these, and the comparison after the fade would
    // lose its worth.
    for (int i = 0; i < switchSample; ++i)
        ASSERT_EQ(switched[static_cast<std::size_t>(i)], unswitched[static_cast<std::size_t>(i)]) << i;
}
