#include "product/ZelvikServices.h"

#include "product/Model.h"
#include "product/ZelvikAudioApplication.h"
#include "product/ZelvikMirrexImpl.h"
#include "services/exchange/AccountSignIn.h"

#include <chrono>

ZelvikServices::ZelvikServices(ZelvikAudioApplication& application)
    : owner(&application), manager(std::make_unique<ZelvikMirrexImpl>(application), application.getServiceWindows()),
      reporter(manager.getReportHandler())
{
    static_assert(std::tuple_size_v<decltype(packNames)> == Zelvik::Model::count);
    for (int32_t model = 0; model < Zelvik::Model::count; ++model)
        if (const Zelvik::Model::Descriptor* descriptor =
                Zelvik::Model::getDescriptor(static_cast<Zelvik::Model::Value>(model)))
            packNames[static_cast<size_t>(model)] = descriptor->name.toStdString();
}

ZelvikServices::~ZelvikServices() = default;

void ZelvikServices::reportBlock(const juce::AudioBuffer<float>& buffer) noexcept
{
    reporter.report(makeBlockReport(buffer));
}

PluginProcReport ZelvikServices::makeBlockReport(const juce::AudioBuffer<float>& buffer) const noexcept
{
    PluginProcReport record;
    // The controller publishes its slot table atomically and keeps every instance alive while it lives, so the
    // instance and its fixed model can be read here while the message thread replaces the slot's module.
    if (const ZelvikModule::Instance* amplifier = owner->controller.getSlotInstance(Zelvik::Slot::Amplifier)) {
        const int32_t model = amplifier->getModel();
        if (model >= 0 && model < Zelvik::Model::count)
            record.setPackName(packNames[static_cast<size_t>(model)]);
    }
    record.sampleRate = static_cast<int32_t>(owner->getSampleRate());
    record.numSamples = buffer.getNumSamples();
    // The account as a number: the handler's insert thread looks up its e-mail, so no text is copied here.
    record.accountGeneration = AccountSignIn::getCurrentGeneration();
    record.timestamp =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    return record;
}
