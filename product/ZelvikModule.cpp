#include "product/ZelvikModule.h"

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
#include "product/Model.h"
#include "ui/panels/Amp1Component.h"
#include "ui/panels/Amp2Component.h"
#include "ui/panels/Amp3Component.h"
#include "ui/panels/BasicCompressorComponent.h"
#include "ui/panels/BioctaverComponent.h"
#include "ui/panels/DigitalDelayComponent.h"
#include "ui/panels/DigitalReverbComponent.h"
#include "ui/panels/GrelvaneComponent.h"
#include "ui/panels/OstrovelComponent.h"
#include "ui/panels/ParametricEqComponent.h"
#include "ui/toolkit/ZelvikModuleEditor.h"

#include <utility>

namespace {

using Instance = ZelvikModule::Instance;
using Processor = ZelvikModule::Processor;
using Zelvik::Model;

// Processors are built at this rate and prepared at the running rate when the chain places them.
constexpr float constructionRate = 44100.0f;

Vantor::ParameterRange<float> linearRange(float min, float max)
{
    return {min, max, 0, 0.0f, 0.0f, true, true};
}

// The panel first, then processor 0, then processor 1, as every factory builds them; whatever was made is deleted
// when a later constructor throws.
template <typename Panel, typename Kind>
struct Parts
{
    std::unique_ptr<ZelvikModuleEditor> panel = std::make_unique<Panel>(nullptr);
    std::unique_ptr<Kind> processor0;
    std::unique_ptr<Kind> processor1;

    explicit Parts(const Vantor::String& name)
        : processor0(std::make_unique<Kind>(name, constructionRate)),
          processor1(std::make_unique<Kind>(name, constructionRate))
    {}

    std::unique_ptr<Instance> finish(Model::Value model)
    {
        return std::make_unique<Instance>(model, std::move(panel), std::move(processor0), std::move(processor1));
    }
};

} // namespace

ZelvikModule::ZelvikModule(int32_t model_, Type type_, const Vantor::String& name_, Factory factory_)
    : model(model_), type(type_), name(name_), factory(factory_)
{}

std::unique_ptr<ZelvikModule::Instance> ZelvikModule::createInstance() const
{
    return factory(name);
}

ZelvikModule::Instance::Instance(int32_t model_, std::unique_ptr<ZelvikModuleEditor> editor_,
                                 std::unique_ptr<Processor> processor0, std::unique_ptr<Processor> processor1)
    : editor(std::move(editor_)), model(model_)
{
    // The array has room for both, so storing them cannot fail; from here on the members own everything, and a
    // throwing preparation below destroys the processors and then the panel.
    processors.add(processor0.release());
    processors.add(processor1.release());
    editor->setBindingMode(Vantor::juce_ext::AudioProcessorEditor::componentBinding);
    editor->removeAllProgrammableComponents();
    editor->addProgrammableComponent(processors[0]);
    editor->addProgrammableComponent(processors[1]);
}

ZelvikModule::Instance::~Instance()
{
    // The panel holds plain pointers to the processors' programmable parts and does not use them when it goes.
    processors.clear();
    editor.reset();
}

Processor* ZelvikModule::Instance::getProcessor(int index) const noexcept
{
    if (index < 0 || index >= processors.count())
        return nullptr;
    return processors[index];
}

std::unique_ptr<Instance> ZelvikModule::createBasicCompressor(const Vantor::String& name)
{
    Parts<BasicCompressorComponent, Vantor::SimpleCompressor> parts(name);
    Vantor::SimpleCompressor* both[] = {parts.processor0.get(), parts.processor1.get()};
    // The range comes first, so that the value -6 is stored against -48..6 (42/54), not against the own -24..6.
    for (auto* processor : both) {
        processor->setParameterRange(1, linearRange(-48.0f, 6.0f));
        processor->setParameterPlainValue(1, -6.0f);
    }
    for (auto* processor : both)
        processor->setParameterPlainValue(4, 200.0f);
    for (auto* processor : both)
        processor->storeCurrentAsDefaults();
    return parts.finish(Model::BasicCompressor);
}

std::unique_ptr<Instance> ZelvikModule::createSovrelle(const Vantor::String& name)
{
    Parts<BioctaverComponent, Vantor::Bioctaver> parts(name);
    parts.processor0->storeCurrentAsDefaults();
    parts.processor1->storeCurrentAsDefaults();
    return parts.finish(Model::Sovrelle);
}

std::unique_ptr<Instance> ZelvikModule::createGrelvane(const Vantor::String& name)
{
    Parts<GrelvaneComponent, Vantor::Grelvane> parts(name);
    parts.processor0->addParameterFlags(2, notStoredFlag | lockedFlag);
    return parts.finish(Model::Grelvane);
}

std::unique_ptr<Instance> ZelvikModule::createOstrovel(const Vantor::String& name)
{
    Parts<OstrovelComponent, Vantor::Ostrovel> parts(name);
    return parts.finish(Model::Ostrovel);
}

std::unique_ptr<Instance> ZelvikModule::createAmp3(const Vantor::String& name)
{
    Parts<Amp3Component, Vantor::Amp3> parts(name);
    parts.processor0->addParameterFlags(Vantor::Amp3::circuitModeIndex, notStoredFlag | lockedFlag);
    return parts.finish(Model::Amp3);
}

std::unique_ptr<Instance> ZelvikModule::createAmp2(const Vantor::String& name)
{
    Parts<Amp2Component, Vantor::Amp2> parts(name);
    parts.processor0->addParameterFlags(Vantor::Amp2::circuitModeIndex, notStoredFlag | lockedFlag);
    return parts.finish(Model::Amp2);
}

std::unique_ptr<Instance> ZelvikModule::createAmp1(const Vantor::String& name)
{
    Parts<Amp1Component, Vantor::Amp1> parts(name);
    parts.processor0->addParameterFlags(Vantor::Amp1::circuitModeIndex, notStoredFlag | lockedFlag);
    return parts.finish(Model::Amp1);
}

std::unique_ptr<Instance> ZelvikModule::createParametricEq(const Vantor::String& name)
{
    std::unique_ptr<ZelvikModuleEditor> panel = std::make_unique<ParametricEqComponent>(nullptr);
    auto processor0 = std::make_unique<Vantor::ParametricEqV2>(name, constructionRate);
    auto second = std::make_unique<Vantor::ParametricEqV2>(name, constructionRate);
    auto third = std::make_unique<Vantor::ParametricEqV2>(name, constructionRate);
    // The third equaliser leads the wrapper; mono-input layouts are off, so processor 1 always runs in stereo.
    auto processor1 = std::make_unique<Vantor::SpecializedAudioProcessorStereoWrapper<double>>(
        std::move(third), std::move(second), false);
    return std::make_unique<Instance>(Model::ParametricEq, std::move(panel), std::move(processor0),
                                      std::move(processor1));
}

std::unique_ptr<Instance> ZelvikModule::createDigitalDelay(const Vantor::String& name)
{
    using Delay = Vantor::FilteredPingPongDelayEffect<double, Vantor::DelayLine>;
    std::unique_ptr<ZelvikModuleEditor> panel = std::make_unique<DigitalDelayComponent>(nullptr);
    auto processor0 = std::make_unique<Delay>(name, 1.0, 2000.0, constructionRate);
    auto processor1 = std::make_unique<Delay>(name, 1.0, 2000.0, constructionRate);
    for (Delay* processor : {processor0.get(), processor1.get()}) {
        processor->setParameterRange(Delay::hpfFrequencyIndex, linearRange(20.0f, 400.0f));
        processor->setParameterRange(Delay::lpfFrequencyIndex, linearRange(800.0f, 22000.0f));
    }
    processor0->storeCurrentAsDefaults();
    processor1->storeCurrentAsDefaults();
    processor0->addParameterFlags(Delay::modulationTypeIndex, notStoredFlag | lockedFlag);
    return std::make_unique<Instance>(Model::DigitalDelay, std::move(panel), std::move(processor0),
                                      std::move(processor1));
}

std::unique_ptr<Instance> ZelvikModule::createDigitalReverb(const Vantor::String& name)
{
    Parts<DigitalReverbComponent, Vantor::PlateReverb> parts(name);
    const struct
    {
        int index;
        float value;
    } values[] = {{6, 0.05f}, {7, 0.65f}, {8, 0.25f}, {10, 0.0f}, {11, 0.5f}};
    for (auto* processor : {parts.processor0.get(), parts.processor1.get()})
        for (const auto& v : values)
            processor->setParameterValue(v.index, v.value);
    parts.processor0->storeCurrentAsDefaults();
    parts.processor1->storeCurrentAsDefaults();
    // These keep the factory's values for good: processor 0's program never stores them and refuses changes.
    for (int index : {6, 7, 8})
        parts.processor0->addParameterFlags(index, notStoredFlag | lockedFlag);
    return parts.finish(Model::DigitalReverb);
}
