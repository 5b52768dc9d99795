/*
 * Tests the whole amplifier processor through its 26 parameters and looks at what they change in
 * the preamp, tone stacks and power amp. Pots, the supply and the circuit mode act as soon as
 * setParameterValue returns, while a channel request is carried out at the start of the next
 * block. That is why many tests run a silent block, or call the publication directly, before they
 * read the result. Settings of an unselected channel's mode wait until that channel is chosen.
 * Other tests cover rate changes, reset, allocation and deletion through the base classes.
 */
#include "models/amp3/Amp3.h"

#include "app_framework/ProgrammableComponent.h"
#include "testing/AllocationCounter.h"
#include "testing/AmpTestSignals.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

using Vantor::Amp3;
using Vantor::Channel1FirstCircuit;
using Vantor::QuadTriodeStageCircuit;
using Variant = Vantor::AmpSimulatorProcessor<double>::Variant;
using Supply = Vantor::Amp3PowerAmp::Supply;

// Used both by makeAmp for setBlockSize and by run for cutting the signal, so the two agree.
// Signal lengths in these tests are multiples of it.
constexpr int blockSize = 64;
// Compares false with everything, so it tests that a parameter falls to its lowest setting instead
// of passing the NaN on.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// Exposes the block-start publication, so a test can see a channel request carried out without playing a block.
class Amp3Probe : public Amp3
{
public:
    using Amp3::Amp3;
    using Amp3::publishPendingCoefficients;
};

std::unique_ptr<Amp3Probe> makeAmp(float rate = 44100.0f)
{
    auto amp = std::make_unique<Amp3Probe>(Vantor::String("Amp 3"), rate);
    amp->setBlockSize(blockSize);
    return amp;
}

// Also the way to let pending changes take effect, since they are published when a block starts; a
// block of silence is enough for that.
std::vector<double> run(Amp3& amp, const std::vector<double>& in)
{
    return Vantor::testing::runInBlocks(amp, in, blockSize);
}

// Control 0 is the channel-1 flag, 1 the presence, 2 the mode-2 flag and 3 the master factor, all
// of the selected channel. Filters A and B must hold the same values, so tests read both.
float reactiveControl(Amp3& amp, int index, bool second = false)
{
    auto& wrapper = second ? amp.getPowerAmp().getPowerAmpFilterB() : amp.getPowerAmp().getPowerAmpFilterA();
    return wrapper.filter->getParameter(index);
}

// Held values are conductances; compare as ohms.
double ohms(double conductance)
{
    return 1.0 / conductance;
}

// The stage before a high-pass rests at a high DC voltage. At rest the filter therefore remembers
// that voltage as its last input and 0 as its last output; a remembered input of 0 would turn the
// DC into a click.
bool atRest(const Vantor::OnePoleHighPassFilter& highPass, double restInput)
{
    return highPass.previousInput == restInput && highPass.previousOutput == 0.0;
}

TEST(Amp3Test, NewProcessorHasItsParametersAndPlaysChannelTwoInModeOne)
{
    // The position in this list is the parameter index, and defaults follows the same order, so
    // inserting or moving a name changes what an index means.
    const char* names[] = {
        "Status",     "Channel",      "Ch1 Mode",          "Ch1 Gain",       "Ch1 Bass",    "Ch1 Mid", "Ch1 Treble",
        "Ch1 Master", "Ch1 Presence", "Ch2 Mode",          "Ch2 Gain",       "Ch2 Bass",    "Ch2 Mid", "Ch2 Treble",
        "Ch2 Master", "Ch2 Presence", "Ch3 Mode",          "Ch3 Gain",       "Ch3 Bass",    "Ch3 Mid", "Ch3 Treble",
        "Ch3 Master", "Ch3 Presence", "Power Supply Mode", "Rectifier Mode", "Circuit Mode"};
    const float defaults[] = {1.0f, 0.5f,  0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.25f, 0.5f,  0.5f, 0.5f, 0.5f, 0.5f,
                              0.5f, 0.25f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f,  0.25f, 0.5f, 1.0f, 1.0f, 0.0f};
    const auto amp = makeAmp();
    ASSERT_EQ(amp->getNumParameters(), 26);
    for (int index = 0; index < 26; ++index) {
        EXPECT_EQ(amp->getParameter(index).name.toStdString(), names[index]) << index;
        EXPECT_EQ(amp->getParameterDefaultValue(index), defaults[index]) << index;
        EXPECT_EQ(amp->getParameterValue(index), defaults[index]) << index;
    }
    // The object needs 32-byte alignment, and it must have it when created on the heap too.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(amp.get()) % 32, 0u);
    EXPECT_EQ(amp->getCurrentChannel(), 1);
    EXPECT_EQ(amp->getChannelMode(0), 0);
    EXPECT_EQ(amp->getChannelMode(1), 1);
    EXPECT_EQ(amp->getChannelMode(2), 1);
    EXPECT_EQ(amp->getLatency(), 3.0f);
    EXPECT_EQ(amp->getProcessingMode(), static_cast<int32_t>(Vantor::ProcessingMode::Active));
    EXPECT_EQ(amp->getProcessingVariant(), Variant::FullAmp);
    EXPECT_EQ(amp->getVariantGain(Variant::FullAmp), 0.0075);
    EXPECT_EQ(amp->getVariantGain(Variant::PreampOnly), 0.125);
    EXPECT_EQ(amp->getVariantGain(Variant::PowerAmpOnly), 0.00025);
    // Channel 2 in mode 1 leaves both flags at 0. The 0.5 is the default presence, and 0.857 is
    // the factor for the default master of 0.25.
    const float expected[] = {0.0f, 0.5f, 0.0f, 0.8571428656578064f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(reactiveControl(*amp, i), expected[i]) << i;
        EXPECT_EQ(reactiveControl(*amp, i, true), expected[i]) << i;
    }
    EXPECT_EQ(amp->getPowerAmp().getOutputShelf().frequency, 630.0f);
    // Compares addresses, so it shows which of the two sets of stages is active, not merely that
    // they are alike.
    EXPECT_EQ(&amp->getPowerAmp().getActivePushPull(), &amp->getPowerAmp().getPushPull(Supply::nominal));
    // Channel 1 prepared in mode 0, channel 3 in mode 1.
    EXPECT_EQ(amp->getChannel1PresenceMaster().filter->getParameter(0), 0.0f);
    EXPECT_DOUBLE_EQ(
        ohms(amp->getPreamp().getChannel1FirstNetwork().getComponent(Channel1FirstCircuit::plateResistanceA)), 150.0e3);
    EXPECT_DOUBLE_EQ(
        ohms(amp->getPreamp().getChannel3Network().getComponent(QuadTriodeStageCircuit::seriesResistance1, 0)),
        520.0e3);
    EXPECT_EQ(amp->getTonestack(2).filter->getParameter(0), 0.0f);
    // 6615 samples are 0.15 s at 44100 Hz.
    EXPECT_EQ(amp->getPowerAmp().getPowerAmpFilterA().crossfadeLength, 6615);
    EXPECT_EQ(amp->getTonestack(1).crossfadeLength, 6615);
}

TEST(Amp3Test, ChannelValueSelectsTheChannelAndItsLatency)
{
    // The rows fit floor(3 * value) limited to 0 to 2: 0.3 gives 0.9 and channel 0, 0.34 gives
    // 1.02 and channel 1, and 1.0 gives 3, limited to 2. NaN and negative values end at channel 0.
    const struct
    {
        float value;
        int channel;
        float latency;
    } cases[] = {{0.0f, 0, 0.0f}, {0.3f, 0, 0.0f}, {0.34f, 1, 3.0f}, {0.5f, 1, 3.0f}, {0.7f, 2, 3.0f},
                 {1.0f, 2, 3.0f}, {1.7f, 2, 3.0f}, {-0.5f, 0, 0.0f}, {nan, 0, 0.0f}};
    for (const auto& c : cases) {
        const auto amp = makeAmp();
        amp->setParameterValue(Amp3::channel, c.value);
        // The latency follows the request at once, before any block has run, while the current
        // channel, the reactive flag and the shelf are checked after a block. The latency must
        // then still be the same.
        EXPECT_EQ(amp->getLatency(), c.latency) << c.value;
        run(*amp, std::vector<double>(blockSize, 0.0));
        EXPECT_EQ(amp->getCurrentChannel(), c.channel) << c.value;
        EXPECT_EQ(amp->getPreamp().getChannel(), c.channel) << c.value;
        EXPECT_EQ(amp->getLatency(), c.latency) << c.value;
        EXPECT_EQ(reactiveControl(*amp, 0), c.channel == 0 ? 1.0f : 0.0f) << c.value;
        EXPECT_EQ(amp->getPowerAmp().getOutputShelf().frequency, c.channel == 0 ? 10.0f : 630.0f) << c.value;
    }
}

TEST(Amp3Test, ModeSetUpsWriteTheirComponentsAndFlags)
{
    // The shelf is 10 Hz for channel 1, 50 Hz for mode 2 of the other channels and 630 Hz for the
    // rest. The value 7.0 checks the upper limit and must give mode 2.
    const struct
    {
        float channel;
        int modeParameter;
        float value;
        int mode;
        double resistance;  // channel 1: plate A; channels 2 and 3: lane-0 series resistance 1 (ohms)
        double capacitance; // channel 1: treble; channels 2 and 3: lane-0 series capacitance 1 (farads)
        float toneFlag;
        float reactiveChannel1Flag;
        float reactiveMode2Flag;
        float shelfHz;
    } cases[] = {
        {0.0f, Amp3::ch1Mode, 0.0f, 0, 150.0e3, 250.0e-12, 0.0f, 1.0f, 0.0f, 10.0f},
        {0.0f, Amp3::ch1Mode, 0.6f, 1, 220.0e3, 2.2e-9, 1.0f, 1.0f, 0.0f, 10.0f},
        {0.5f, Amp3::ch2Mode, 0.0f, 0, 2.2e6, 82.0e-12, 0.0f, 0.0f, 0.0f, 630.0f},
        {0.5f, Amp3::ch2Mode, 0.5f, 1, 520.0e3, 2.2e-9, 0.0f, 0.0f, 0.0f, 630.0f},
        {0.5f, Amp3::ch2Mode, 0.9f, 2, 520.0e3, 2.2e-9, 1.0f, 0.0f, 1.0f, 50.0f},
        {1.0f, Amp3::ch3Mode, 0.0f, 0, 2.2e6, 82.0e-12, 0.0f, 0.0f, 0.0f, 630.0f},
        {1.0f, Amp3::ch3Mode, 1.0f, 2, 520.0e3, 2.2e-9, 1.0f, 0.0f, 1.0f, 50.0f},
        {1.0f, Amp3::ch3Mode, 7.0f, 2, 520.0e3, 2.2e-9, 1.0f, 0.0f, 1.0f, 50.0f},
    };
    for (const auto& c : cases) {
        // A new processor for every row, so no row can pass on what an earlier one left behind.
        const auto amp = makeAmp();
        amp->setParameterValue(Amp3::channel, c.channel);
        amp->setParameterValue(c.modeParameter, c.value);
        run(*amp, std::vector<double>(blockSize, 0.0));
        const int channel = amp->getCurrentChannel();
        EXPECT_EQ(amp->getChannelMode(channel), c.mode) << c.channel << " " << c.value;
        auto& preamp = amp->getPreamp();
        if (channel == 0) {
            // The network holds 1 / R, so converting back rounds; the tolerance is one millionth
            // of the expected value. Capacitances are stored as given and compared exactly.
            EXPECT_NEAR(ohms(preamp.getChannel1FirstNetwork().getComponent(Channel1FirstCircuit::plateResistanceA)),
                        c.resistance, 1e-6 * c.resistance);
            EXPECT_EQ(preamp.getChannel1FirstNetwork().getComponent(Channel1FirstCircuit::trebleCapacitance),
                      c.capacitance);
            EXPECT_EQ(preamp.getChannel1SecondNetwork().getComponent(Vantor::Channel1SecondCircuit::seriesCapacitance),
                      c.mode == 1 ? 2.2e-9 : 39.0e-12);
            EXPECT_EQ(amp->getChannel1PresenceMaster().filter->getParameter(0), c.toneFlag);
        } else {
            // Channels 2 and 3 have their own networks of the same type, so one set of checks
            // serves both.
            auto& network = channel == 1 ? preamp.getChannel2Network() : preamp.getChannel3Network();
            EXPECT_NEAR(ohms(network.getComponent(QuadTriodeStageCircuit::seriesResistance1, 0)), c.resistance,
                        1e-6 * c.resistance);
            EXPECT_EQ(network.getComponent(QuadTriodeStageCircuit::seriesCapacitance1, 0), c.capacitance);
            EXPECT_EQ(amp->getTonestack(channel).filter->getParameter(0), c.toneFlag);
        }
        EXPECT_EQ(reactiveControl(*amp, 0), c.reactiveChannel1Flag);
        EXPECT_EQ(reactiveControl(*amp, 2), c.reactiveMode2Flag);
        EXPECT_EQ(reactiveControl(*amp, 2, true), c.reactiveMode2Flag);
        EXPECT_EQ(amp->getPowerAmp().getOutputShelf().frequency, c.shelfHz);
    }
}

TEST(Amp3Test, PotsWriteThePartsResistances)
{
    using C = Channel1FirstCircuit;
    // Every part keeps 1 ohm at the end of its travel, so the conductance stays finite. The gain
    // pot is not linear: at half travel the lower part is 200001 ohms and the upper 800001, adding
    // up to the same 1000002 ohms as at either end. Treble at half gives 225001 and 25001. NaN
    // acts like 0 and 2.0 like 1.
    const struct
    {
        int parameter;
        float value;
        int component;
        double expectedOhms;
    } cases[] = {
        {Amp3::ch1Gain, 0.0f, C::gainUpperResistance, 1000001.0},
        {Amp3::ch1Gain, 0.0f, C::gainLowerResistance, 1.0},
        {Amp3::ch1Gain, 1.0f, C::gainUpperResistance, 1.0},
        {Amp3::ch1Gain, 1.0f, C::gainLowerResistance, 1000001.0},
        {Amp3::ch1Gain, 0.5f, C::gainUpperResistance, 800001.0},
        {Amp3::ch1Gain, 0.5f, C::gainLowerResistance, 200001.0},
        {Amp3::ch1Bass, 0.5f, C::bassResistance, 25001.0},
        {Amp3::ch1Bass, 0.0f, C::bassResistance, 1.0},
        {Amp3::ch1Mid, 0.5f, C::midResistance, 2501.0},
        {Amp3::ch1Treble, 0.5f, C::trebleUpperResistance, 225001.0},
        {Amp3::ch1Treble, 0.5f, C::trebleLowerResistance, 25001.0},
        {Amp3::ch1Bass, nan, C::bassResistance, 1.0},
        {Amp3::ch1Gain, 2.0f, C::gainLowerResistance, 1000001.0},
    };
    const auto amp = makeAmp();
    for (const auto& c : cases) {
        // No block is run: a pot's resistance must be in the network as soon as the call returns.
        amp->setParameterValue(c.parameter, c.value);
        EXPECT_NEAR(ohms(amp->getPreamp().getChannel1FirstNetwork().getComponent(c.component)), c.expectedOhms,
                    1e-6 * c.expectedOhms)
            << c.parameter << " " << c.value;
    }
}

TEST(Amp3Test, FourLaneGainWritesLaneZeroOnly)
{
    for (const int parameter : {Amp3::ch2Gain, Amp3::ch3Gain}) {
        const auto amp = makeAmp();
        auto& own =
            parameter == Amp3::ch2Gain ? amp->getPreamp().getChannel2Network() : amp->getPreamp().getChannel3Network();
        auto& other =
            parameter == Amp3::ch2Gain ? amp->getPreamp().getChannel3Network() : amp->getPreamp().getChannel2Network();
        // Taken before the pot moves, so the other lanes can be compared exactly with their own
        // old conductances afterwards.
        std::array<double, 3> otherLanes{};
        for (int lane = 1; lane < 4; ++lane)
            otherLanes[static_cast<std::size_t>(lane - 1)] =
                own.getComponent(QuadTriodeStageCircuit::seriesResistance2, lane);
        const double otherBefore = other.getComponent(QuadTriodeStageCircuit::seriesResistance2, 0);
        // 0.5 is already the default, so moving to 0.8 first makes the second call a real change.
        // At 0.5 the two parts are 237501 and 12501 ohms, which puts about 5 percent of the pot
        // below the tap.
        amp->setParameterValue(parameter, 0.8f);
        amp->setParameterValue(parameter, 0.5f);
        EXPECT_NEAR(ohms(own.getComponent(QuadTriodeStageCircuit::seriesResistance2, 0)), 237501.0, 1e-2);
        EXPECT_NEAR(ohms(own.getComponent(QuadTriodeStageCircuit::nodeShuntResistance, 0)), 12501.0, 1e-3);
        for (int lane = 1; lane < 4; ++lane)
            EXPECT_EQ(own.getComponent(QuadTriodeStageCircuit::seriesResistance2, lane),
                      otherLanes[static_cast<std::size_t>(lane - 1)]);
        EXPECT_EQ(other.getComponent(QuadTriodeStageCircuit::seriesResistance2, 0), otherBefore);
    }
}

TEST(Amp3Test, SelectedChannelsMasterSetsTheReactiveMasterFactor)
{
    // From 0.8 to 1.0 the three factors fall evenly, 0.02, 0.015, 0.01, while a master of 0 gives
    // 1. The last row turns channel 3's master while channel 2 plays, so the factor must stay at
    // that of channel 2's default of 0.25.
    const struct
    {
        float channel;
        int master;
        float value;
        float expected;
    } cases[] = {
        {0.5f, Amp3::ch2Master, 0.25f, 0.8571428656578064f},
        {0.5f, Amp3::ch2Master, 0.8f, 0.02f},
        {0.5f, Amp3::ch2Master, 0.9f, 0.015f},
        {0.5f, Amp3::ch2Master, 1.0f, 0.01f},
        {0.0f, Amp3::ch1Master, 0.8f, 0.02f},
        {1.0f, Amp3::ch3Master, 1.0f, 0.01f},
        {1.0f, Amp3::ch3Master, 0.0f, 1.0f},
        {0.5f, Amp3::ch3Master, 1.0f, 0.8571428656578064f},
    };
    for (const auto& c : cases) {
        const auto amp = makeAmp();
        amp->setParameterValue(Amp3::channel, c.channel);
        amp->setParameterValue(c.master, c.value);
        run(*amp, std::vector<double>(blockSize, 0.0));
        EXPECT_FLOAT_EQ(reactiveControl(*amp, 3), c.expected) << c.master << " " << c.value;
        EXPECT_FLOAT_EQ(reactiveControl(*amp, 3, true), c.expected) << c.master << " " << c.value;
    }
}

TEST(Amp3Test, ReducedSupplyScalesEverySupplyAndSelectsTheReducedStages)
{
    const auto amp = makeAmp();
    // The rows run on one processor and alternate between the supplies, so each must really
    // switch. They also show that the factor applies to the nominal voltage and does not pile up:
    // 402 goes to 361.8 and back to 402. The limit is 0.5, and NaN counts as reduced.
    const struct
    {
        float value;
        double g;
        Supply supply;
    } cases[] = {{0.49f, 0.9, Supply::reduced},
                 {1.0f, 1.0, Supply::nominal},
                 {nan, 0.9, Supply::reduced},
                 {0.5f, 1.0, Supply::nominal}};
    for (const auto& c : cases) {
        amp->setParameterValue(Amp3::powerSupplyMode, c.value);
        auto& preamp = amp->getPreamp();
        EXPECT_DOUBLE_EQ(preamp.getChannel1FirstNetwork().getComponent(Channel1FirstCircuit::supplyVoltageA),
                         402.0 * c.g);
        EXPECT_DOUBLE_EQ(preamp.getChannel1FirstNetwork().getComponent(Channel1FirstCircuit::supplyVoltageB),
                         406.0 * c.g);
        EXPECT_DOUBLE_EQ(preamp.getChannel1SecondNetwork().getComponent(Vantor::Channel1SecondCircuit::supplyVoltageA),
                         406.0 * c.g);
        // Nominal volts for lanes 0 to 3. A lane's two supplies can differ: lane 0 has 402 and
        // 406, lane 2 has 406 and 415.
        const double supply[4] = {402.0, 406.0, 406.0, 415.0};
        const double load[4] = {406.0, 406.0, 415.0, 415.0};
        for (auto* network : {&preamp.getChannel2Network(), &preamp.getChannel3Network()})
            for (int lane = 0; lane < 4; ++lane) {
                EXPECT_DOUBLE_EQ(network->getComponent(QuadTriodeStageCircuit::supplyVoltage, lane),
                                 supply[lane] * c.g);
                EXPECT_DOUBLE_EQ(network->getComponent(QuadTriodeStageCircuit::loadSupplyVoltage, lane),
                                 load[lane] * c.g);
            }
        EXPECT_EQ(&amp->getPowerAmp().getActivePushPull(), &amp->getPowerAmp().getPushPull(c.supply)) << c.value;
    }
    // Written-out voltages check the scaling without repeating the multiplication by 0.9 used
    // above.
    amp->setParameterValue(Amp3::powerSupplyMode, 0.49f);
    EXPECT_DOUBLE_EQ(amp->getPreamp().getChannel2Network().getComponent(QuadTriodeStageCircuit::supplyVoltage, 0),
                     361.8);
    EXPECT_DOUBLE_EQ(amp->getPreamp().getChannel2Network().getComponent(QuadTriodeStageCircuit::supplyVoltage, 1),
                     365.4);
    EXPECT_DOUBLE_EQ(amp->getPreamp().getChannel2Network().getComponent(QuadTriodeStageCircuit::supplyVoltage, 3),
                     373.5);
}

// A quick switch away from a channel and back must never reset a channel under a running block: the reset happens
// at the start of the block that first plays the channel, and only for a changed selection.
TEST(Amp3Test, OtherChannelsModeWaitsUntilThatChannelIsSelectedWhichThenResetsIt)
{
    // Channel 3 plays first and is then left, so that its network and high-pass hold signal state
    // for a later reset to clear.
    const auto amp = makeAmp();
    amp->setParameterValue(Amp3::channel, 1.0f);
    run(*amp, Vantor::testing::decayingGuitarSignal(2048, 1.0));
    amp->setParameterValue(Amp3::channel, 0.5f);
    run(*amp, Vantor::testing::decayingGuitarSignal(512, 1.0));
    ASSERT_FALSE(atRest(amp->getPreamp().getHighPass(2), Vantor::Amp3Preamp::fourLaneRestOutput));
    // The last output of the idle channel; it must stay exactly this while channel 2 plays and
    // change once channel 3 is reset.
    const double laneOutput = amp->getPreamp().getChannel3Network().getLaneOutput(3);

    // Channel 3 is not selected, so after a further 256 samples its mode, tone flag and the
    // reactive flag must be unchanged.
    amp->setParameterValue(Amp3::ch3Mode, 1.0f);
    run(*amp, Vantor::testing::decayingGuitarSignal(256, 1.0));
    EXPECT_EQ(amp->getChannelMode(2), 1);
    EXPECT_EQ(amp->getTonestack(2).filter->getParameter(0), 0.0f);
    EXPECT_DOUBLE_EQ(
        ohms(amp->getPreamp().getChannel3Network().getComponent(QuadTriodeStageCircuit::seriesResistance1, 0)),
        520.0e3);
    EXPECT_EQ(reactiveControl(*amp, 2), 0.0f);
    EXPECT_EQ(amp->getPreamp().getChannel3Network().getLaneOutput(3), laneOutput);

    amp->setParameterValue(Amp3::channel, 1.0f);
    EXPECT_EQ(amp->getCurrentChannel(), 1) << "the switch waits for the audio thread";
    // Carries out the switch without processing a sample, so the state seen below is that right
    // after the reset. A played block would already have moved the high-pass.
    amp->publishPendingCoefficients();
    EXPECT_EQ(amp->getCurrentChannel(), 2);
    EXPECT_EQ(amp->getChannelMode(2), 2);
    EXPECT_EQ(amp->getTonestack(2).filter->getParameter(0), 1.0f);
    // Modes 1 and 2 share this 520 kilohm value, so the resistance cannot tell them apart; the
    // tone flag and the reactive flag do.
    EXPECT_DOUBLE_EQ(
        ohms(amp->getPreamp().getChannel3Network().getComponent(QuadTriodeStageCircuit::seriesResistance1, 0)),
        520.0e3);
    EXPECT_EQ(reactiveControl(*amp, 2), 1.0f);
    EXPECT_EQ(reactiveControl(*amp, 2, true), 1.0f);
    EXPECT_TRUE(atRest(amp->getPreamp().getHighPass(2), Vantor::Amp3Preamp::fourLaneRestOutput));
    EXPECT_NE(amp->getPreamp().getChannel3Network().getLaneOutput(3), laneOutput);
    // The power amp takes over a new shelf frequency in its own block processing, so this check
    // needs a block where the others did not.
    run(*amp, std::vector<double>(blockSize, 0.0));
    EXPECT_EQ(amp->getPowerAmp().getOutputShelf().frequency, 50.0f);
}

TEST(Amp3Test, ReselectingTheChannelRerunsItsSetUpAndResetsNothing)
{
    const auto amp = makeAmp();
    run(*amp, Vantor::testing::decayingGuitarSignal(1024, 1.0));
    // A copy, not a reference, so it keeps the filter state from before the reselection.
    const Vantor::OnePoleHighPassFilter before = amp->getPreamp().getHighPass(1);
    // These two values contradict the parameters on purpose. Only a rerun of the channel's set-up
    // can bring back the presence of 0.5 and the channel-1 flag of 0.
    amp->getPowerAmp().setReactiveControl(1, 0.9f);
    amp->getPowerAmp().setReactiveControl(0, 1.0f);
    // A different parameter value that still means channel 2, so there is a new request but no
    // change of channel.
    amp->setParameterValue(Amp3::channel, 0.6f);
    amp->publishPendingCoefficients();
    EXPECT_EQ(reactiveControl(*amp, 1), 0.5f);
    EXPECT_EQ(reactiveControl(*amp, 0), 0.0f);
    EXPECT_EQ(amp->getPreamp().getHighPass(1).previousInput, before.previousInput);
    EXPECT_EQ(amp->getPreamp().getHighPass(1).previousOutput, before.previousOutput);
}

TEST(Amp3Test, PresenceOfAnUnselectedChannelMovesOnlyItsToneStack)
{
    const auto amp = makeAmp();
    // Makes channel 2 unselected before its presence moves; it is the default channel.
    amp->setParameterValue(Amp3::channel, 0.0f);
    run(*amp, std::vector<double>(blockSize, 0.0));
    amp->setParameterValue(Amp3::ch2Presence, 0.9f);
    run(*amp, std::vector<double>(blockSize, 0.0));
    // Parameter 4 of the tone stack is the presence. Channel 3's stack and the reactive control,
    // which follows channel 1 here, must both keep 0.5.
    EXPECT_EQ(amp->getTonestack(1).filter->getParameter(4), 0.9f);
    EXPECT_EQ(amp->getTonestack(2).filter->getParameter(4), 0.5f);
    EXPECT_EQ(reactiveControl(*amp, 1), 0.5f);
    EXPECT_EQ(reactiveControl(*amp, 0), 1.0f);

    // Selected, the channel hands its presence to the reactive filters.
    amp->setParameterValue(Amp3::channel, 0.5f);
    amp->publishPendingCoefficients();
    EXPECT_EQ(reactiveControl(*amp, 1), 0.9f);
    EXPECT_EQ(reactiveControl(*amp, 1, true), 0.9f);
}

TEST(Amp3Test, CircuitModeAndStatusStepWithinTheirTables)
{
    // Three variants share the range as the channels do: 0.5 picks the second, 0.7 and above the
    // third. Values outside the range stop at the ends, and NaN gives the first.
    const struct
    {
        float value;
        Variant variant;
    } variants[] = {{0.0f, Variant::FullAmp},      {0.5f, Variant::PreampOnly},   {0.7f, Variant::PowerAmpOnly},
                    {1.0f, Variant::PowerAmpOnly}, {1.5f, Variant::PowerAmpOnly}, {nan, Variant::FullAmp},
                    {-1.0f, Variant::FullAmp}};
    const auto amp = makeAmp();
    for (const auto& c : variants) {
        amp->setParameterValue(Amp3::circuitMode, c.value);
        EXPECT_EQ(amp->getProcessingVariant(), c.variant) << c.value;
    }
    const struct
    {
        float value;
        // From 0.5 upwards the processor is active; 0.49 and NaN bypass it.
        Vantor::ProcessingMode mode;
    } statuses[] = {{0.5f, Vantor::ProcessingMode::Active},
                    {0.49f, Vantor::ProcessingMode::Bypassed},
                    {nan, Vantor::ProcessingMode::Bypassed},
                    {1.0f, Vantor::ProcessingMode::Active}};
    for (const auto& c : statuses) {
        amp->setParameterValue(Amp3::status, c.value);
        EXPECT_EQ(amp->getProcessingMode(), static_cast<int32_t>(c.mode)) << c.value;
    }
}

TEST(Amp3Test, RectifierModeIsStoredAndChangesNothing)
{
    const auto a = makeAmp();
    const auto b = makeAmp();
    // The default is 1.0, so the two processors differ in this parameter alone.
    a->setParameterValue(Amp3::rectifierMode, 0.0f);
    EXPECT_EQ(a->getParameterValue(Amp3::rectifierMode), 0.0f);
    const std::vector<double> in = Vantor::testing::decayingGuitarSignal(2048, 0.5);
    const std::vector<double> outA = run(*a, in);
    const std::vector<double> outB = run(*b, in);
    EXPECT_EQ(std::memcmp(outA.data(), outB.data(), outA.size() * sizeof(double)), 0);
    // Two silent outputs would also be equal, so the peak shows that a signal really came through.
    double peak = 0.0;
    for (const double y : outA)
        peak = std::max(peak, std::abs(y));
    EXPECT_GT(peak, 1e-3);
}

TEST(Amp3Test, RateChangesKeepCrossfadeDurations)
{
    const auto amp = makeAmp();
    // The crossfade lasts 0.15 s at both rates: 0.15 * 48000 is 7200 and 0.15 * 44100 is 6615.
    // Going back to 48000 Hz must give 7200 again, so repeated changes may not add up rounding
    // errors.
    for (const auto& [rate, samples] :
         {std::pair{48000.0f, 7200}, std::pair{44100.0f, 6615}, std::pair{48000.0f, 7200}}) {
        amp->setSampleRate(rate);
        EXPECT_EQ(amp->getPowerAmp().getPowerAmpFilterA().crossfadeLength, samples) << rate;
        EXPECT_EQ(amp->getPowerAmp().getPowerAmpFilterB().crossfadeLength, samples) << rate;
        EXPECT_EQ(amp->getChannel1PresenceMaster().crossfadeLength, samples) << rate;
        EXPECT_EQ(amp->getTonestack(1).crossfadeLength, samples) << rate;
        EXPECT_EQ(amp->getTonestack(2).crossfadeLength, samples) << rate;
        EXPECT_EQ(amp->getTonestack(2).filter->getSampleRate(), rate);
    }
}

TEST(Amp3Test, ResetKeepsSettingsAndRestoresTheHighPasses)
{
    const auto amp = makeAmp();
    amp->setParameterValue(Amp3::ch3Mode, 0.0f);
    amp->setParameterValue(Amp3::ch2Bass, 0.8f);
    // Plays all three channels so that every high-pass leaves its rest state, and makes channel 3
    // take its waiting mode 0. Channel 2 comes last and is therefore the one that must remain
    // selected.
    for (const float channel : {0.0f, 1.0f, 0.5f}) {
        amp->setParameterValue(Amp3::channel, channel);
        run(*amp, Vantor::testing::decayingGuitarSignal(1024, 1.0));
    }
    // Crossfades between section sets (queued ones included) are not state a reset clears; let them end first.
    run(*amp, std::vector<double>(32768, 0.0));
    // The silence above lasts 32768 samples, almost five crossfades of 6615.
    amp->reset();
    EXPECT_EQ(amp->getCurrentChannel(), 1);
    EXPECT_EQ(amp->getChannelMode(0), 0);
    EXPECT_EQ(amp->getChannelMode(1), 1);
    EXPECT_EQ(amp->getChannelMode(2), 0);
    EXPECT_EQ(amp->getParameterValue(Amp3::ch2Bass), 0.8f);
    // The rest voltages differ because channel 1 has its own circuit, while channels 2 and 3 share
    // the four-lane one.
    EXPECT_TRUE(atRest(amp->getPreamp().getHighPass(0), 281.9800205192199));
    EXPECT_TRUE(atRest(amp->getPreamp().getHighPass(1), 204.42937837099123));
    EXPECT_TRUE(atRest(amp->getPreamp().getHighPass(2), 204.42937837099123));

    // After the reset the processor plays like one that was only set the same way.
    const auto fresh = makeAmp();
    fresh->setParameterValue(Amp3::ch3Mode, 0.0f);
    fresh->setParameterValue(Amp3::ch2Bass, 0.8f);
    // The bass change starts a crossfade here too; it must be over before the two outputs can be
    // compared.
    run(*fresh, std::vector<double>(32768, 0.0));
    fresh->reset();
    const std::vector<double> in = Vantor::testing::decayingGuitarSignal(1024, 0.5);
    const std::vector<double> afterReset = run(*amp, in);
    const std::vector<double> expected = run(*fresh, in);
    for (std::size_t i = 0; i < in.size(); ++i)
        ASSERT_NEAR(afterReset[i], expected[i], 1e-9 + 1e-6 * std::abs(expected[i])) << i;
}

TEST(Amp3Test, ProcessingAndControlChangesDoNotAllocate)
{
    const auto amp = makeAmp();
    const std::vector<double> in = Vantor::testing::decayingGuitarSignal(512, 0.5);
    std::vector<double> out(in.size());
    // Starts after the signal and the output buffer have been allocated, since those would be
    // counted otherwise.
    Vantor::testing::ScopedAllocationCounter counter;
    for (const float channel : {0.0f, 0.5f, 1.0f}) {
        amp->setParameterValue(Amp3::channel, channel);
        amp->setParameterValue(Amp3::ch2Mode, 1.0f);
        amp->setParameterValue(Amp3::ch3Master, 0.6f);
        // Reusing the channel value moves the supply as well: 0.0 selects the reduced one, 0.5 and
        // 1.0 the nominal one, so a supply switch in both directions is counted.
        amp->setParameterValue(Amp3::powerSupplyMode, channel);
        amp->setParameterValue(Amp3::ch2Presence, channel);
        // Calls the processor directly, because run returns its output in a new vector and that
        // allocation would be counted.
        for (std::size_t i = 0; i < in.size(); i += blockSize)
            amp->processMonoDouble(in.data() + i, out.data() + i, blockSize);
    }
    EXPECT_EQ(counter.count(), 0u);
}

TEST(Amp3Test, DeletingThroughEitherBaseReleasesTheProcessor)
{
    // Both bases need a virtual destructor, or deleting through them is undefined. At most one of
    // them can begin at the object's own address if neither is empty, so the other pointer relies
    // on it to find the whole object.
    std::unique_ptr<Vantor::AudioProcessor> asProcessor = makeAmp();
    asProcessor.reset();
    std::unique_ptr<Vantor::ProgrammableComponent> asComponent = makeAmp();
    EXPECT_EQ(asComponent->getNumParameters(), 26);
    asComponent.reset();
}

} // namespace
