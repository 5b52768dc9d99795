#include "assembly/ZelvikModuleProcessors.h"

#include "dsp/SpecializedAudioProcessorStereoWrapper.h"
#include "models/amp1/Amp1.h"
#include "models/amp2/Amp2.h"
#include "models/amp3/Amp3.h"
#include "models/pedals_effects/Bioctaver.h"
#include "models/pedals_effects/FilteredPingPongDelayEffect.h"
#include "models/pedals_effects/Grelvane.h"
#include "models/pedals_effects/Ostrovel.h"
#include "models/pedals_effects/ParametricEqV2.h"
#include "models/pedals_effects/PlateReverb.h"
#include "models/pedals_effects/SimpleCompressor.h"

#include <memory>
#include <utility>

namespace ZelvikModuleProcessors {

namespace {

using Processors = ZelvikModule::Processors;
constexpr uint64_t notStoredFlag = ZelvikModule::notStoredFlag;
constexpr uint64_t lockedFlag = ZelvikModule::lockedFlag;

// Processors are built at this rate and prepared at the running rate when the chain places them.
constexpr float constructionRate = 44100.0f;

// A channel switch crossfades from the channel left over 5 ms, both channels running meanwhile: long enough that the
// jump between two preamp voicings is not heard as a tick, short enough to follow the footswitch at once.
constexpr double channelFadeSeconds = 0.005;

Vantor::ParameterRange<float> linearRange(float min, float max)
{
    return {min, max, 0, 0.0f, 0.0f, true, true};
}

// Processor 0, then processor 1; processor 0 is deleted when the second constructor throws.
template <typename Kind>
struct Pair
{
    std::unique_ptr<Kind> processor0;
    std::unique_ptr<Kind> processor1;

    explicit Pair(const Vantor::String& name)
        : processor0(std::make_unique<Kind>(name, constructionRate)),
          processor1(std::make_unique<Kind>(name, constructionRate))
    {}

    Processors finish() { return {std::move(processor0), std::move(processor1)}; }
};

} // namespace

Processors basicCompressor(const Vantor::String& name)
{
    Pair<Vantor::SimpleCompressor> pair(name);
    Vantor::SimpleCompressor* both[] = {pair.processor0.get(), pair.processor1.get()};
    // The range comes first, so that the value -6 is stored against -48..6 (42/54), not against the own -24..6.
    for (auto* processor : both) {
        processor->setParameterRange(1, linearRange(-48.0f, 6.0f));
        processor->setParameterPlainValue(1, -6.0f);
    }
    for (auto* processor : both)
        processor->setParameterPlainValue(4, 200.0f);
    for (auto* processor : both)
        processor->storeCurrentAsDefaults();
    return pair.finish();
}

Processors sovrelle(const Vantor::String& name)
{
    Pair<Vantor::Bioctaver> pair(name);
    pair.processor0->storeCurrentAsDefaults();
    pair.processor1->storeCurrentAsDefaults();
    return pair.finish();
}

Processors grelvane(const Vantor::String& name)
{
    Pair<Vantor::Grelvane> pair(name);
    pair.processor0->addParameterFlags(2, notStoredFlag | lockedFlag);
    return pair.finish();
}

Processors ostrovel(const Vantor::String& name)
{
    return Pair<Vantor::Ostrovel>(name).finish();
}

Processors amp3(const Vantor::String& name)
{
    Pair<Vantor::Amp3> pair(name);
    pair.processor0->addParameterFlags(Vantor::Amp3::circuitModeIndex, notStoredFlag | lockedFlag);
    pair.processor0->setChannelFadeTime(channelFadeSeconds);
    pair.processor1->setChannelFadeTime(channelFadeSeconds);
    return pair.finish();
}

Processors amp2(const Vantor::String& name)
{
    Pair<Vantor::Amp2> pair(name);
    pair.processor0->addParameterFlags(Vantor::Amp2::circuitModeIndex, notStoredFlag | lockedFlag);
    pair.processor0->setChannelFadeTime(channelFadeSeconds);
    pair.processor1->setChannelFadeTime(channelFadeSeconds);
    return pair.finish();
}

Processors amp1(const Vantor::String& name)
{
    Pair<Vantor::Amp1> pair(name);
    pair.processor0->addParameterFlags(Vantor::Amp1::circuitModeIndex, notStoredFlag | lockedFlag);
    pair.processor0->setChannelFadeTime(channelFadeSeconds);
    pair.processor1->setChannelFadeTime(channelFadeSeconds);
    return pair.finish();
}

Processors parametricEq(const Vantor::String& name)
{
    auto processor0 = std::make_unique<Vantor::ParametricEqV2>(name, constructionRate);
    auto second = std::make_unique<Vantor::ParametricEqV2>(name, constructionRate);
    auto third = std::make_unique<Vantor::ParametricEqV2>(name, constructionRate);
    // The third equaliser leads the wrapper; mono-input layouts are off, so processor 1 always runs in stereo.
    auto processor1 = std::make_unique<Vantor::SpecializedAudioProcessorStereoWrapper<double>>(
        std::move(third), std::move(second), false);
    return {std::move(processor0), std::move(processor1)};
}

Processors digitalDelay(const Vantor::String& name)
{
    using Delay = Vantor::FilteredPingPongDelayEffect<double, Vantor::DelayLine>;
    auto processor0 = std::make_unique<Delay>(name, 1.0, 2000.0, constructionRate);
    auto processor1 = std::make_unique<Delay>(name, 1.0, 2000.0, constructionRate);
    for (Delay* processor : {processor0.get(), processor1.get()}) {
        processor->setParameterRange(Delay::hpfFrequencyIndex, linearRange(20.0f, 400.0f));
        processor->setParameterRange(Delay::lpfFrequencyIndex, linearRange(800.0f, 22000.0f));
    }
    processor0->storeCurrentAsDefaults();
    processor1->storeCurrentAsDefaults();
    processor0->addParameterFlags(Delay::modulationTypeIndex, notStoredFlag | lockedFlag);
    return {std::move(processor0), std::move(processor1)};
}

Processors digitalReverb(const Vantor::String& name)
{
    Pair<Vantor::PlateReverb> pair(name);
    const struct
    {
        int index;
        float value;
    } values[] = {{6, 0.05f}, {7, 0.65f}, {8, 0.25f}, {10, 0.0f}, {11, 0.5f}};
    for (auto* processor : {pair.processor0.get(), pair.processor1.get()})
        for (const auto& v : values)
            processor->setParameterValue(v.index, v.value);
    pair.processor0->storeCurrentAsDefaults();
    pair.processor1->storeCurrentAsDefaults();
    // These keep the factory's values for good: processor 0's program never stores them and refuses changes.
    for (int index : {6, 7, 8})
        pair.processor0->addParameterFlags(index, notStoredFlag | lockedFlag);
    return pair.finish();
}

} // namespace ZelvikModuleProcessors
