/*
 * Maps the amp's normalised parameters onto circuit components, filter controls and power amp
 * controls, and runs audio through the preamp and then the power amp. Component values are written
 * as soon as a parameter is applied, while channel set-ups and master changes are only flagged and
 * carried out later by publishPendingCoefficients. The three channels have their own preamp
 * networks and tone filters but share the power amp's reactive controls and shelf, which therefore
 * follow the channel set up last. For that reason a mode or presence change can run a whole
 * channel set-up again, and the power amp's master is refreshed after each one.
 */
#include "models/amp3/Amp3.h"

#include "dsp/ControlValue.h"
#include "models/amp3/Amp3TubeModels.h"

#include <cmath>

namespace Vantor {

namespace {

struct Declaration
{
    const char* name;
    float defaultValue;
};

// The position in this table is the parameter index. Each channel takes seven entries in the same
// order, starting at 2, 9 and 16, and updatePowerAmpMaster computes the master's index from that
// layout, so entries cannot be moved freely.
constexpr Declaration declarations[Amp3::numParameters] = {
    {"Status", 1.0f},         {"Channel", 0.5f},      {"Ch1 Mode", 0.0f},     {"Ch1 Gain", 0.5f},
    {"Ch1 Bass", 0.5f},       {"Ch1 Mid", 0.5f},      {"Ch1 Treble", 0.5f},   {"Ch1 Master", 0.25f},
    {"Ch1 Presence", 0.5f},   {"Ch2 Mode", 0.5f},     {"Ch2 Gain", 0.5f},     {"Ch2 Bass", 0.5f},
    {"Ch2 Mid", 0.5f},        {"Ch2 Treble", 0.5f},   {"Ch2 Master", 0.25f},  {"Ch2 Presence", 0.5f},
    {"Ch3 Mode", 0.5f},       {"Ch3 Gain", 0.5f},     {"Ch3 Bass", 0.5f},     {"Ch3 Mid", 0.5f},
    {"Ch3 Treble", 0.5f},     {"Ch3 Master", 0.25f},  {"Ch3 Presence", 0.5f}, {"Power Supply Mode", 1.0f},
    {"Rectifier Mode", 1.0f}, {"Circuit Mode", 0.0f},
};

// The filters the preamp's sample path runs, as the preamp template expects them.
struct PreampFilters
{
    Amp3InputFilter& inputFilter;
    Amp3::PresenceMaster& channel1PresenceMaster;
    Amp3::Tonestack& channel2Tonestack;
    Amp3::Tonestack& channel3Tonestack;
};

// The channel-1 tone pots: 0.2 x up to mid travel, then steeper, in single precision.
float toneTaper(float x) noexcept
{
    // Both halves meet at 0.1 for x = 0.5 and the upper one ends at 1. For example, x = 0.75 gives
    // 0.1 + 1.8 * 0.25 = 0.55.
    return x <= 0.5f ? 0.2f * x : 0.1f + 1.8f * (x - 0.5f);
}

// A pot part in ohms: its share of the track plus the 1 ohm that keeps every part above 0 ohm.
double potPart(float share, double trackOhms) noexcept
{
    return static_cast<double>(share) * trackOhms + 1.0;
}

// Takes the rate from the wrapper itself, so the wrapper must be constructed first. Rounding up
// keeps the fade from being shorter than the set time.
template <typename Wrapper>
void setToneCrossfade(Wrapper& wrapper)
{
    wrapper.crossfadePosition = 0.0;
    // Formed in single precision: 6615 samples at 44100 Hz, 7200 at 48000 Hz.
    wrapper.crossfadeLength =
        static_cast<std::int32_t>(std::ceil(wrapper.sampleRate * Amp3::toneCrossfadeMs / 1000.0f));
}

} // namespace

Amp3::Amp3(const String& name, float sampleRate) : AmpSimulatorProcessor<double>(name, numParameters, 1, 1, sampleRate)
{
    preamp.setSampleRate(static_cast<double>(sampleRate));
    // The power amp and the tone filters must exist before the channel set-ups below, which write
    // to both.
    powerAmp = std::make_unique<Amp3PowerAmp>(sampleRate);
    createToneFilters(sampleRate);

    // Every filter gets valid controls before the parameters exist: channel 2 in mode 1 (reset, as currentChannel
    // still names channel 1), channel 1 prepared in mode 0, channel 3 in mode 1.
    selectChannel(1);
    setChannel1Mode(0);
    setChannel2Mode(1);
    setChannel3Mode(1);

    // Registers each parameter under its table index, the same number that applyParameterValue
    // later switches on.
    for (int32_t index = 0; index < numParameters; ++index)
        addParameter(index, String(declarations[index].name), declarations[index].defaultValue, {});

    setSpeakerLoad(constructionSpeakerLoad.data());
    for (std::size_t v = 0; v < variants.size(); ++v)
        variants[v].gain = variantGains[v];
    applyAllValues();
    // No block runs yet, so the constructing thread carries out the channel request and computes the coefficients.
    publishPendingCoefficients();
    // Comes second because the call above may still change the power amp's reactive controls and
    // shelf.
    powerAmp->publishPendingCoefficients();
}

Amp3::~Amp3() = default;

// Channel 1 gets a presence and master filter; channels 2 and 3 each get a tonestack of the same
// type but their own instance, so neither one's signal history or controls reach the other.
void Amp3::createToneFilters(float sampleRate)
{
    auto presenceMaster = std::make_unique<Amp3Ch1PresenceMaster>(presenceMasterSourceResistance, sampleRate);
    channel1PresenceMaster = std::make_unique<PresenceMaster>(presenceMaster, 1, 0, 0, 1, 1000.0);
    setToneCrossfade(*channel1PresenceMaster);
    for (std::unique_ptr<Tonestack>* wrapper : {&channel2Tonestack, &channel3Tonestack}) {
        auto tonestack = std::make_unique<Amp3Ch2Ch3Tonestack>(tonestackSourceResistance, sampleRate);
        *wrapper = std::make_unique<Tonestack>(tonestack, 1, 0, 0, 1, 1000.0);
        setToneCrossfade(**wrapper);
    }
}

// Channel 0 reports no delay; the other two run the four-lane networks and report their fixed
// latency.
float Amp3::getProcessingLatency() const
{
    // The request, not the running channel: a host asking right after a switch gets the latency it will see.
    return requestedChannel.load(std::memory_order_relaxed) == 0
               ? 0.0f
               : static_cast<float>(Amp3Preamp::fourLaneLatencySamples);
}

void Amp3::applySpeakerLoad(const double* load) noexcept
{
    (void)powerAmp->setSpeakerLoad(load);
}

// Carries out what the parameter code has queued. Several requests made between two calls collapse
// into one, and the latest channel wins.
void Amp3::publishPendingCoefficients() noexcept
{
    // The exchange reads and clears the flag in one step, so a request arriving just afterwards
    // stays pending for the next call. Its acquire pairs with the release in requestChannel, which
    // makes the channel number stored before the flag visible here.
    const bool channelRequest = channelRequestPending.exchange(false, std::memory_order_acquire);
    if (channelRequest)
        selectChannel(requestedChannel.load(std::memory_order_relaxed));
    // A new channel brings its own master setting, so a channel request also forces this update,
    // and it must follow selectChannel because it reads currentChannel. The exchange stands first
    // so that the flag is cleared even when a channel request alone would be enough.
    if (masterUpdatePending.exchange(false, std::memory_order_acquire) || channelRequest)
        updatePowerAmpMaster();
    // The tone filters come after the channel set-up, which sets their mode control and may reset
    // them.
    channel1PresenceMaster->publishPendingCoefficients();
    channel2Tonestack->publishPendingCoefficients();
    channel3Tonestack->publishPendingCoefficients();
}

void Amp3::prepareSampleRate(float rate)
{
    // Pending requests are settled first, so the channel, its mode and the master are in place
    // when the parts below take the new rate.
    publishPendingCoefficients();
    powerAmp->setSampleRate(rate);
    channel1PresenceMaster->setSampleRate(rate);
    channel2Tonestack->setSampleRate(rate);
    channel3Tonestack->setSampleRate(rate);
    preamp.setSampleRate(static_cast<double>(rate));
}

// Resets the signal path only; the selected channel, the modes and the parameter values are not
// written here.
void Amp3::resetState() noexcept
{
    channel1PresenceMaster->reset();
    channel2Tonestack->reset();
    channel3Tonestack->reset();
    preamp.reset();
    powerAmp->reset();
}

void Amp3::processPreamp(const double* in, double* out, int32_t n) noexcept
{
    // The bundle holds references and lives for this call only. The input filter is borrowed from
    // the power amp although the preamp path runs it.
    PreampFilters filters{powerAmp->getInputFilter(), *channel1PresenceMaster, *channel2Tonestack, *channel3Tonestack};
    preamp.processPreamp(in, out, n, filters);
}

void Amp3::processPowerAmp(const double* in, double* out, int32_t n) noexcept
{
    powerAmp->processPowerAmp(in, out, n);
}

int Amp3::steppedChannel() const noexcept
{
    return ControlValue::steppedSelector(getParameterValue(channel), 3);
}

// The channel number must be stored before the flag: the release store publishes it, and in the
// other order a reader could see the flag with the old number.
void Amp3::requestChannel(int c) noexcept
{
    requestedChannel.store(c, std::memory_order_relaxed);
    channelRequestPending.store(true, std::memory_order_release);
}

void Amp3::applyParameterValue(int index, float value) noexcept
{
    // Every reading goes through the clamped control rules, so no selector leaves its table (a "Channel" or
    // "Circuit Mode" past 1 steps to the last position) and no NaN reaches a resistance or a filter control.
    const bool on = ControlValue::isSwitchOn(value);
    value = ControlValue::clampNormalised(value);
    switch (index) {
    case status:
        setProcessingMode(on ? ProcessingMode::Active : ProcessingMode::Bypassed);
        break;
    case channel:
        requestChannel(ControlValue::steppedSelector(value, 3));
        break;
    // The request names the selected channel, not the one whose mode changed. selectChannel reads
    // the mode from the parameter when it runs, so a mode changed on an idle channel takes effect
    // once that channel is selected.
    case ch1Mode:
    case ch2Mode:
    case ch3Mode:
        requestChannel(steppedChannel());
        break;
    // The taper output h splits the 1 Mohm track: h = 0.25 gives about 750001 ohm above the wiper
    // and 250001 ohm below. The sum stays near 1000002 ohm at every setting, so both parts have to
    // be written together.
    case ch1Gain: {
        const float h = Amp3TubeModels::channel1GainTaper.lookup(value);
        Channel1FirstNetwork& network = preamp.getChannel1FirstNetwork();
        network.setComponent(Channel1FirstCircuit::gainUpperResistance, potPart(1.0f - h, 1.0e6));
        network.setComponent(Channel1FirstCircuit::gainLowerResistance, potPart(h, 1.0e6));
        break;
    }
    // The pot acts as a single variable resistance: at mid travel the taper gives 0.1, hence about
    // 25001 ohm.
    case ch1Bass:
        preamp.getChannel1FirstNetwork().setComponent(Channel1FirstCircuit::bassResistance,
                                                      potPart(toneTaper(value), 250.0e3));
        break;
    case ch1Mid:
        preamp.getChannel1FirstNetwork().setComponent(Channel1FirstCircuit::midResistance,
                                                      potPart(toneTaper(value), 25.0e3));
        break;
    // Split like the gain pot but through the tone taper: a value of 0.75 gives b = 0.55, so about
    // 112501 ohm above the wiper and 137501 ohm below.
    case ch1Treble: {
        const float b = toneTaper(value);
        Channel1FirstNetwork& network = preamp.getChannel1FirstNetwork();
        network.setComponent(Channel1FirstCircuit::trebleUpperResistance, potPart(1.0f - b, 250.0e3));
        network.setComponent(Channel1FirstCircuit::trebleLowerResistance, potPart(b, 250.0e3));
        break;
    }
    case ch1Master:
        channel1PresenceMaster->setParameter(2, value);
        // The master also drives a reactive control of the power amp. That part is deferred,
        // because it depends on which channel is current when the update runs.
        masterUpdatePending.store(true, std::memory_order_release);
        break;
    case ch1Presence:
        channel1PresenceMaster->setParameter(1, value);
        break;
    // Only lane 0 holds the gain pot, so the other three lanes keep their values.
    case ch2Gain:
    case ch3Gain: {
        const float h = Amp3TubeModels::channel23GainTaper.lookup(value);
        QuadTriodeStageNetwork& network = index == ch2Gain ? preamp.getChannel2Network() : preamp.getChannel3Network();
        network.setComponent(QuadTriodeStageCircuit::seriesResistance2, 0, potPart(1.0f - h, 250.0e3));
        network.setComponent(QuadTriodeStageCircuit::nodeShuntResistance, 0, potPart(h, 250.0e3));
        break;
    }
    case ch2Bass:
    case ch2Mid:
    case ch2Treble:
        // Relies on bass, mid and treble having consecutive indices, which map to filter controls
        // 1, 2 and 3. Control 0 is the mode flag, 4 the presence and 5 the master.
        channel2Tonestack->setParameter(index - ch2Bass + 1, value);
        break;
    case ch3Bass:
    case ch3Mid:
    case ch3Treble:
        channel3Tonestack->setParameter(index - ch3Bass + 1, value);
        break;
    case ch2Master:
    case ch3Master:
        (index == ch2Master ? *channel2Tonestack : *channel3Tonestack).setParameter(5, value);
        masterUpdatePending.store(true, std::memory_order_release);
        break;
    case ch2Presence:
    case ch3Presence:
        // The reactive filters follow the presence of the channel set up last, so the set-up runs again.
        (index == ch2Presence ? *channel2Tonestack : *channel3Tonestack).setParameter(4, value);
        requestChannel(steppedChannel());
        break;
    case powerSupplyMode:
        setSupply(on);
        break;
    case circuitMode:
        // Stores only the position, 0 to 2. Relaxed order is enough because no other data is
        // handed over with it.
        currentVariant.store(ControlValue::steppedSelector(value, 3), std::memory_order_relaxed);
        break;
    default:
        break;
    }
}

// Scales the preamp supplies by 1 or 0.9, so 402 V becomes 361.8 V. The networks of all three
// channels are written, not just the selected one's, so a later channel switch needs no supply
// update.
void Amp3::setSupply(bool nominal) noexcept
{
    const double g = nominal ? 1.0 : 0.9;
    Channel1FirstNetwork& first = preamp.getChannel1FirstNetwork();
    first.setComponent(Channel1FirstCircuit::supplyVoltageA, 402.0 * g);
    first.setComponent(Channel1FirstCircuit::supplyVoltageB, 406.0 * g);
    Channel1SecondNetwork& second = preamp.getChannel1SecondNetwork();
    second.setComponent(Channel1SecondCircuit::supplyVoltageA, 406.0 * g);
    second.setComponent(Channel1SecondCircuit::supplyVoltageB, 406.0 * g);
    static constexpr double supply[4] = {402.0, 406.0, 406.0, 415.0};
    static constexpr double loadSupply[4] = {406.0, 406.0, 415.0, 415.0};
    for (QuadTriodeStageNetwork* network : {&preamp.getChannel2Network(), &preamp.getChannel3Network()})
        for (int lane = 0; lane < 4; ++lane) {
            network->setComponent(QuadTriodeStageCircuit::supplyVoltage, lane, supply[lane] * g);
            network->setComponent(QuadTriodeStageCircuit::loadSupplyVoltage, lane, loadSupply[lane] * g);
        }
    // The power amp is only told which supply applies, as its own voltages are not scaled here.
    powerAmp->selectSupply(nominal ? Amp3PowerAmp::Supply::nominal : Amp3PowerAmp::Supply::reduced);
}

// Applies the channel's stored mode in every case, but resets signal state only on a real change
// of channel, so changing a mode on the running channel keeps its history. An index outside 0 to 2
// returns before anything is written.
void Amp3::selectChannel(int c) noexcept
{
    switch (c) {
    case 0:
        setChannel1Mode(ControlValue::steppedSelector(getParameterValue(ch1Mode), 2));
        break;
    case 1:
        setChannel2Mode(ControlValue::steppedSelector(getParameterValue(ch2Mode), 3));
        break;
    case 2:
        setChannel3Mode(ControlValue::steppedSelector(getParameterValue(ch3Mode), 3));
        break;
    default:
        return;
    }
    if (c != currentChannel.load(std::memory_order_relaxed)) {
        // The incoming channel's tone filter may still hold signal from its last use, so it is
        // reset before the preamp starts to feed it.
        if (c == 0)
            channel1PresenceMaster->reset();
        else
            (c == 1 ? *channel2Tonestack : *channel3Tonestack).reset();
        // Resets the channel's networks and high-pass, then hands the channel to the sample path.
        preamp.selectChannel(c);
    } else {
        preamp.setChannel(c);
    }
    // Written last because the comparison above needs the previous channel.
    currentChannel.store(c, std::memory_order_relaxed);
}

// Mode 1 selects the second set of parts and any other value the first.
void Amp3::setChannel1Mode(int mode) noexcept
{
    const bool second = mode == 1;
    Channel1FirstNetwork& first = preamp.getChannel1FirstNetwork();
    first.setComponent(Channel1FirstCircuit::plateResistanceA, second ? 220.0e3 : 150.0e3);
    first.setComponent(Channel1FirstCircuit::trebleCapacitance, second ? 2.2e-9 : 250.0e-12);
    preamp.getChannel1SecondNetwork().setComponent(Channel1SecondCircuit::seriesCapacitance,
                                                   second ? 2.2e-9 : 39.0e-12);
    channel1PresenceMaster->setParameter(0, second ? 1.0f : 0.0f);
    // These power amp settings are shared, so each channel set-up has to write its own values even
    // where they do not depend on the mode. Otherwise the shelf of 50 or 630 Hz from channel 2 or
    // 3 would stay in force here.
    powerAmp->setReactiveControl(2, 0.0f);
    powerAmp->setReactiveControl(0, 1.0f);
    (void)powerAmp->setShelfFrequency(10.0f);
    channelModes[0].store(mode, std::memory_order_relaxed);
}

void Amp3::setChannel2Mode(int mode) noexcept
{
    setFourLaneMode(1, mode);
}

void Amp3::setChannel3Mode(int mode) noexcept
{
    setFourLaneMode(2, mode);
}

// Expects a channelIndex of 1 or 2, since the value also indexes channelModes. Mode 0 has its own
// series resistor and capacitor in lane 0. Modes 1 and 2 share theirs and differ in the flag and
// the shelf: mode 1 gives flag 0 and 630 Hz, mode 2 gives flag 1 and 50 Hz.
void Amp3::setFourLaneMode(int channelIndex, int mode) noexcept
{
    const bool thirdChannel = channelIndex == 2;
    QuadTriodeStageNetwork& network = thirdChannel ? preamp.getChannel3Network() : preamp.getChannel2Network();
    network.setComponent(QuadTriodeStageCircuit::seriesResistance1, 0, mode == 0 ? 2.2e6 : 520.0e3);
    network.setComponent(QuadTriodeStageCircuit::seriesCapacitance1, 0, mode == 0 ? 82.0e-12 : 2.2e-9);
    const float flag = mode == 2 ? 1.0f : 0.0f;
    (thirdChannel ? *channel3Tonestack : *channel2Tonestack).setParameter(0, flag);
    powerAmp->setReactiveControl(2, flag);
    powerAmp->setReactiveControl(0, 0.0f);
    // The presence is read at set-up time, so a later presence change reaches the power amp only
    // through another set-up.
    powerAmp->setReactiveControl(1, getParameterValue(thirdChannel ? ch3Presence : ch2Presence));
    (void)powerAmp->setShelfFrequency(mode == 2 ? 50.0f : 630.0f);
    channelModes[static_cast<std::size_t>(channelIndex)].store(mode, std::memory_order_relaxed);
}

void Amp3::updatePowerAmpMaster() noexcept
{
    const int c = currentChannel.load(std::memory_order_relaxed);
    // The index 7 * c + 7 gives 7, 14 and 21, the master entries of the three channels. A channel
    // outside that range counts as a fully open master.
    const float v = c >= 0 && c <= 2 ? ControlValue::clampNormalised(getParameterValue(7 * c + 7)) : 1.0f;
    powerAmp->setReactiveControl(3, Amp3TubeModels::masterTaper.lookup(v));
}

} // namespace Vantor
