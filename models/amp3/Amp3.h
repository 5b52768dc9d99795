#pragma once

#include "dsp/AmpSimulatorProcessor.h"
#include "dsp/FilterFactorizerWrapper.h"
#include "models/amp3/Amp3Ch1PresenceMaster.h"
#include "models/amp3/Amp3Ch2Ch3Tonestack.h"
#include "models/amp3/Amp3PowerAmp.h"
#include "models/amp3/Amp3Preamp.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace Vantor {

/** The "Amp 3" amplifier: a circuit-level model of a three-channel rectifier head on one mono double-precision
    channel. The preamp (input filter, the selected channel's triode networks, its high-pass and its factorized tone
    filter) feeds the power amp (reactive filter, push-pull stages of the selected supply, reactive filter, output
    shelf). "Circuit Mode" selects the full amp, the preamp alone or the power amp alone.

    26 parameters, normalised 0..1 (index, name, default): 0 "Status" 1, 1 "Channel" 0.5, 2 "Ch1 Mode" 0,
    3 "Ch1 Gain" 0.5, 4 "Ch1 Bass" 0.5, 5 "Ch1 Mid" 0.5, 6 "Ch1 Treble" 0.5, 7 "Ch1 Master" 0.25,
    8 "Ch1 Presence" 0.5, 9 "Ch2 Mode" 0.5, 10 "Ch2 Gain" 0.5, 11 "Ch2 Bass" 0.5, 12 "Ch2 Mid" 0.5,
    13 "Ch2 Treble" 0.5, 14 "Ch2 Master" 0.25, 15 "Ch2 Presence" 0.5, 16 "Ch3 Mode" 0.5, 17 "Ch3 Gain" 0.5,
    18 "Ch3 Bass" 0.5, 19 "Ch3 Mid" 0.5, 20 "Ch3 Treble" 0.5, 21 "Ch3 Master" 0.25, 22 "Ch3 Presence" 0.5,
    23 "Power Supply Mode" 1, 24 "Rectifier Mode" 1 (stored only), 25 "Circuit Mode" 0.

    Threads. Parameter changes and setSpeakerLoad may come from any thread while blocks run; they only store relaxed
    values. A channel change (or a re-run of the selected channel's set-up after a mode or presence change) is
    recorded as a request; the audio thread carries it out at the start of its next block, resetting the newly
    selected channel before that block plays it, so no state is reset under a running block. The master factor is
    derived there too. Construction, prepareSampleRate and resetState run while no block is processed. Nothing
    allocates after construction. Instances are 32-byte aligned for the four-lane solver vectors.
*/
class alignas(32) Amp3 : public AmpSimulatorProcessor<double>
{
public:
    /** The number of parameters. */
    static constexpr int32_t numParameters = 26;
    /** Parameter indices. */
    enum Parameter : int32_t
    {
        status,
        channel,
        ch1Mode,
        ch1Gain,
        ch1Bass,
        ch1Mid,
        ch1Treble,
        ch1Master,
        ch1Presence,
        ch2Mode,
        ch2Gain,
        ch2Bass,
        ch2Mid,
        ch2Treble,
        ch2Master,
        ch2Presence,
        ch3Mode,
        ch3Gain,
        ch3Bass,
        ch3Mid,
        ch3Treble,
        ch3Master,
        ch3Presence,
        powerSupplyMode,
        rectifierMode,
        circuitMode
    };
    /** Index of "Circuit Mode" (normalised; default 0). */
    static constexpr int32_t circuitModeIndex = circuitMode;
    /** Gains of the full-amp, preamp-only and power-amp-only variants. */
    static constexpr std::array<double, 3> variantGains{0.0075, 0.125, 0.00025};
    /** The speaker load the processor starts with, in the cabinets' order. */
    static constexpr std::array<double, speakerLoadSize> constructionSpeakerLoad{
        32.0, 4.1, 117.5, 117.5, 1e-12, 14382.0, 0.0105, 0.0002, 0.000135, 0.0135, 1.0};
    /** Source resistances (ohms) of the stages driving the channel-1 presence/master filter and the tone stacks. */
    static constexpr double presenceMasterSourceResistance = 68152.86624203822;
    static constexpr double tonestackSourceResistance = 2720.9246327955693;
    /** Crossfade of the tone filters (ms). */
    static constexpr float toneCrossfadeMs = 150.0f;

    using PresenceMaster = FilterFactorizerWrapper<double, Amp3Ch1PresenceMaster, Amp3Ch1PresenceMaster::order>;
    using Tonestack = FilterFactorizerWrapper<double, Amp3Ch2Ch3Tonestack, Amp3Ch2Ch3Tonestack::order>;

    /** Builds the complete processor at sampleRate (Hz) with every default applied: active, channel 2 in mode 1,
        nominal supply, full amp, the construction speaker load. Message thread; allocates; a failed allocation
        propagates and releases what was built. */
    Amp3(const String& name, float sampleRate);
    ~Amp3() override;

    /** 0 samples on channel 1, 3 on channels 2 and 3 (their four-lane networks hand the signal on from lane to
        lane), for the channel the next block runs. Any thread. */
    float getProcessingLatency() const override;

    /** How long a channel switch crossfades from the channel left (both run meanwhile); 0, the default, switches
        at once. Not while the audio thread processes. */
    void setChannelFadeTime(double seconds) noexcept { preamp.setChannelFadeTime(seconds); }
    /** The channel the blocks run: 0, 1, 2 for channels 1, 2, 3. Any thread. */
    int getCurrentChannel() const noexcept { return currentChannel.load(std::memory_order_relaxed); }
    /** The stored mode of channel 0, 1 or 2 (the mode its last set-up applied). Any thread. */
    int getChannelMode(int channelIndex) const noexcept
    {
        return channelModes[static_cast<std::size_t>(channelIndex)].load(std::memory_order_relaxed);
    }
    /** The variant gains in use (full amp, preamp only, power amp only). */
    double getVariantGain(Variant variant) const noexcept { return variants[static_cast<std::size_t>(variant)].gain; }

    /** Inspection for tests and the benchmark; change nothing through them while blocks run. */
    Amp3Preamp& getPreamp() noexcept { return preamp; }
    Amp3PowerAmp& getPowerAmp() noexcept { return *powerAmp; }
    const PresenceMaster& getChannel1PresenceMaster() const noexcept { return *channel1PresenceMaster; }
    const Tonestack& getTonestack(int channelIndex) const noexcept
    {
        return channelIndex == 2 ? *channel3Tonestack : *channel2Tonestack;
    }

protected:
    void prepareSampleRate(float rate) override;
    void resetState() noexcept override;
    void processPreamp(const double* in, double* out, int32_t n) noexcept override;
    void processPowerAmp(const double* in, double* out, int32_t n) noexcept override;
    void applyParameterValue(int index, float value) noexcept override;
    /** Hands an accepted load to the power amp's reactive filters. Any thread. */
    void applySpeakerLoad(const double* load) noexcept override;
    /** Carries out a recorded channel request and the master factor, then lets every filter publish. Audio thread
        at block start; the constructing or preparing thread otherwise. */
    void publishPendingCoefficients() noexcept override;

private:
    void createToneFilters(float sampleRate);
    /** Records a set-up of channel c (0..2) for the publishing thread. Any thread. */
    void requestChannel(int c) noexcept;
    /** The channel's mode set-up and, when the channel changes, the reset of its preamp state; then publishes it.
        The publishing thread only. */
    void selectChannel(int c) noexcept;
    void setChannel1Mode(int mode) noexcept;
    void setChannel2Mode(int mode) noexcept;
    void setChannel3Mode(int mode) noexcept;
    void setFourLaneMode(int channelIndex, int mode) noexcept;
    void updatePowerAmpMaster() noexcept;
    void setSupply(bool nominal) noexcept;
    int steppedChannel() const noexcept;

    std::atomic<int> currentChannel{0};
    std::array<std::atomic<int>, 3> channelModes{};
    std::atomic<int> requestedChannel{0};
    std::atomic<bool> channelRequestPending{false};
    std::atomic<bool> masterUpdatePending{false};
    std::unique_ptr<PresenceMaster> channel1PresenceMaster;
    std::unique_ptr<Tonestack> channel2Tonestack;
    std::unique_ptr<Tonestack> channel3Tonestack;
    std::unique_ptr<Amp3PowerAmp> powerAmp;
    Amp3Preamp preamp;
};

} // namespace Vantor
