/*
 * Brings the three preamp paths to rest, passes them the sample rate and prepares channel changes
 * for processPreamp to carry out. A switch only arms the fade here: selectChannel stores the
 * channel left and position 0, and the audio loop then runs both paths. The fade length depends on
 * time and rate, so both setters recompute it.
 */
#include "models/amp3/Amp3Preamp.h"

#include "models/amp3/Amp3TubeModels.h"

#include <algorithm>
#include <cmath>

namespace Vantor {

Amp3Preamp::Amp3Preamp() noexcept
    : channel2Network(Amp3TubeModels::channel2TubeA, Amp3TubeModels::channel2TubeB),
      channel3Network(Amp3TubeModels::channel3TubeA, Amp3TubeModels::channel3TubeB)
{
    // Starting each high-pass at its network's resting output keeps the DC of the plates out of the first samples.
    channel1HighPass.init(10.0, 44100.0);
    channel1HighPass.setState(channel1RestOutput, 0.0, true);
    // Both four-lane networks start from the same tables, so one resting value serves both: lane
    // 3's cathode voltage, 204.43 V.
    for (OnePoleHighPassFilter* highPass : {&channel2HighPass, &channel3HighPass}) {
        highPass->init(10.0, 44100.0);
        highPass->setState(fourLaneRestOutput, 0.0, true);
    }
}

void Amp3Preamp::setSampleRate(double rateHz) noexcept
{
    const float rate = static_cast<float>(rateHz);
    channel1FirstNetwork.setSampleRate(rate);
    channel1SecondNetwork.setSampleRate(rate);
    channel2Network.setSampleRate(rate);
    channel3Network.setSampleRate(rate);
    for (OnePoleHighPassFilter* highPass : {&channel1HighPass, &channel2HighPass, &channel3HighPass})
        highPass->setSampleRate(rateHz);
    sampleRateHz = rateHz;
    setChannelFadeTime(fadeSeconds);
}

void Amp3Preamp::setChannelFadeTime(double seconds) noexcept
{
    // NaN, infinite, zero and negative times become 0, which makes selectChannel switch without a
    // fade. The length rounds up: 0.0001 s at 44100 Hz is 4.41, hence 5 samples.
    fadeSeconds = std::isfinite(seconds) && seconds > 0.0 ? seconds : 0.0;
    fadeLength = static_cast<int>(std::ceil(fadeSeconds * sampleRateHz));
}

void Amp3Preamp::reset() noexcept
{
    channel1FirstNetwork.reset();
    channel1SecondNetwork.reset();
    channel2Network.reset();
    channel3Network.reset();
    for (OnePoleHighPassFilter* highPass : {&channel1HighPass, &channel2HighPass, &channel3HighPass})
        highPass->restoreState();
    fadeFrom = -1;
}

void Amp3Preamp::selectChannel(int channel) noexcept
{
    const int previous = getChannel();
    if (fadeLength > 0 && previous != channel && previous >= 0 && previous <= 2 && channel >= 0 && channel <= 2) {
        fadeFrom = previous;
        fadePosition = 0;
    }
    // Only the channel taken goes back to rest; the one left keeps its state and can sound on
    // through the fade. Selecting the current channel again still resets it, but starts no fade.
    switch (channel) {
    case 0:
        channel1FirstNetwork.reset();
        channel1SecondNetwork.reset();
        channel1HighPass.restoreState();
        break;
    case 1:
        channel2Network.reset();
        channel2HighPass.restoreState();
        break;
    case 2:
        channel3Network.reset();
        channel3HighPass.restoreState();
        break;
    default:
        break;
    }
    setChannel(channel);
}

} // namespace Vantor
