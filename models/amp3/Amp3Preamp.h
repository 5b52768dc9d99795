#pragma once

#include "dsp/OnePoleHighPassFilter.h"
#include "dsp/RaisedCosineFade.h"
#include "models/amp3/Amp3Channel1FirstNetwork.h"
#include "models/amp3/Amp3Channel1SecondNetwork.h"
#include "models/amp3/Amp3QuadTriodeStageNetwork.h"

#include <atomic>
#include <cmath>

namespace Vantor {

/** Amp 3's three preamp channel paths, over a block: the input filter, the channel's networks (channel 1 two
    scalar networks, channels 2 and 3 one four-lane network each, three samples of delay), a 10 Hz high-pass that
    starts at the network's resting output, and the channel's tone filter.

    The circuit filters belong to the processor and are passed to processPreamp as one object `filters` with members
    `inputFilter`, `channel1PresenceMaster`, `channel2Tonestack` and `channel3Tonestack`, each with
    `void processBlock(const double* in, double* out, int n)` (in place allowed). Channels that are not selected keep
    their state.

    Threads: setChannel and the networks' setComponent may be called from any thread (relaxed atomics); selectChannel,
    setSampleRate and reset while the audio thread does not process. processPreamp never allocates, locks or throws.
*/
class Amp3Preamp
{
public:
    /** Samples of delay of channels 2 and 3 (channel 1 has none). */
    static constexpr int fourLaneLatencySamples = 3;
    /** Resting network outputs that the high-passes start from (T3's plate; the cathode follower). */
    static constexpr double channel1RestOutput = 281.9800205192199;
    static constexpr double fourLaneRestOutput = 204.42937837099123;

    /** Networks at rest, high-passes at their resting states, 44100 Hz, channel 2 (index 1) selected. */
    Amp3Preamp() noexcept;
    Amp3Preamp(const Amp3Preamp&) = delete;
    Amp3Preamp& operator=(const Amp3Preamp&) = delete;

    /** Gives every network the rate as a float and the high-passes their rate, and sizes the channel crossfade;
        the states are kept. */
    void setSampleRate(double rateHz) noexcept;

    /** How long a change of channel crossfades from the channel left to the channel taken; 0 (the default)
        switches at once. Not while the audio thread processes. */
    void setChannelFadeTime(double seconds) noexcept;

    /** Every network and high-pass back to rest; a crossfade in progress ends. */
    void reset() noexcept;

    /** Resets channel's networks and high-pass, then publishes it (0, 1 or 2) as the selected channel; a change of
        channel crossfades from the channel left over channelFadeSeconds, that channel running on meanwhile. The
       processing thread between blocks (the processor runs channel switches at block start), or while no block runs. */
    void selectChannel(int channel) noexcept;

    /** Publishes the channel without touching any state; any other value than 0 to 2 makes processPreamp a no-op.
        Any thread. */
    void setChannel(int channel) noexcept { currentChannel.store(channel, std::memory_order_relaxed); }
    int getChannel() const noexcept { return currentChannel.load(std::memory_order_relaxed); }

    /** out[i] = the selected channel's path of in[i] for i < count (in place allowed); the channel is read once.
        Only the networks and their high-pass run sample by sample; the input and tone filters run over the whole
        block with out as their buffer, which gives the same arithmetic as filtering each sample in turn. Another
        channel value than 0 to 2 leaves out untouched. Audio thread. */
    template <typename Filters>
    void processPreamp(const double* in, double* out, int count, Filters& filters) noexcept
    {
        const int channel = getChannel();
        if (count <= 0 || channel < 0 || channel > 2)
            return;
        filters.inputFilter.processBlock(in, out, count);
        // Right after a switch the channel left and the channel taken both run on the filtered input, and the output
        // crossfades from one to the other (a raised cosine), so the change is heard without a tick.
        int start = 0;
        if (fadeFrom >= 0 && fadeFrom != channel) {
            start = crossfadeTwoPaths(out, count, fadePosition, fadeLength, [&](int at, int length, double* left) {
                for (int i = 0; i < length; ++i)
                    left[i] = out[at + i];
                runChannel(fadeFrom, left, length, filters);
                runChannel(channel, out + at, length, filters);
            });
            if (fadePosition >= fadeLength)
                fadeFrom = -1;
        }
        if (start < count)
            runChannel(channel, out + start, count - start, filters);
    }

    Channel1FirstNetwork& getChannel1FirstNetwork() noexcept { return channel1FirstNetwork; }
    Channel1SecondNetwork& getChannel1SecondNetwork() noexcept { return channel1SecondNetwork; }
    QuadTriodeStageNetwork& getChannel2Network() noexcept { return channel2Network; }
    QuadTriodeStageNetwork& getChannel3Network() noexcept { return channel3Network; }
    /** The high-pass behind channel 0, 1 or 2 (inspection; audio-thread state). */
    const OnePoleHighPassFilter& getHighPass(int channel) const noexcept
    {
        return channel == 0 ? channel1HighPass : channel == 1 ? channel2HighPass : channel3HighPass;
    }

private:
    template <typename Filters>
    void runChannel(int channel, double* buffer, int count, Filters& filters) noexcept
    {
        switch (channel) {
        case 0:
            for (int i = 0; i < count; ++i)
                buffer[i] = channel1HighPass.process(
                    channel1SecondNetwork.processSample(channel1FirstNetwork.processSample(buffer[i])));
            filters.channel1PresenceMaster.processBlock(buffer, buffer, count);
            break;
        case 1:
            for (int i = 0; i < count; ++i)
                buffer[i] = fourLaneSample(channel2Network, channel2HighPass, buffer[i]);
            filters.channel2Tonestack.processBlock(buffer, buffer, count);
            break;
        default:
            for (int i = 0; i < count; ++i)
                buffer[i] = fourLaneSample(channel3Network, channel3HighPass, buffer[i]);
            filters.channel3Tonestack.processBlock(buffer, buffer, count);
            break;
        }
    }

    static double fourLaneSample(QuadTriodeStageNetwork& network, OnePoleHighPassFilter& highPass, double x) noexcept
    {
        network.processSample(x);
        return highPass.process(network.handOverLaneOutputs());
    }

    std::atomic<int> currentChannel{1};
    Channel1FirstNetwork channel1FirstNetwork;
    Channel1SecondNetwork channel1SecondNetwork;
    QuadTriodeStageNetwork channel2Network;
    QuadTriodeStageNetwork channel3Network;
    OnePoleHighPassFilter channel1HighPass;
    OnePoleHighPassFilter channel2HighPass;
    OnePoleHighPassFilter channel3HighPass;
    // Audio thread: the channel faded out after a switch (-1 for none), how far the fade has come, and its length.
    int fadeFrom = -1;
    int fadePosition = 0;
    int fadeLength = 0;
    double fadeSeconds = 0.0;
    double sampleRateHz = 44100.0;
};

} // namespace Vantor
