#include "product/ZelvikAudioProcessor.h"

#include "product/Model.h"

ZelvikAudioProcessor::ZelvikAudioProcessor(ZelvikCabinetManager* cabinetManager, float sampleRate)
    : ZelvikSignalChain(cabinetManager, sampleRate)
{
    slots.setCount(numSlots);
    // The slot controller keeps every instance it ever made until it goes, so one that left its slot outlives its
    // fade; it reuses one only once the fade is over.
    setReplacementFades(true);
}

ZelvikAudioProcessor::~ZelvikAudioProcessor() = default;

bool ZelvikAudioProcessor::isOversampled(const ZelvikModule::Instance& instance) const
{
    const Zelvik::Model::Descriptor* descriptor =
        Zelvik::Model::getDescriptor(static_cast<Zelvik::Model::Value>(instance.getModel()));
    return descriptor != nullptr && descriptor->oversampled;
}

void ZelvikAudioProcessor::setSlotInstance(int slot, ZelvikModule::Instance* instance)
{
    slots.data()[slot] = instance;
    if (instance == nullptr)
        setSlotProcessors(slot, nullptr, nullptr, false);
    else
        setSlotProcessors(slot, instance->getProcessor(0), instance->getProcessor(1), isOversampled(*instance));
}

void ZelvikAudioProcessor::clearSlotInstance(int slot)
{
    slots.data()[slot] = nullptr;
    clearSlotProcessors(slot);
}

void ZelvikAudioProcessor::moveSlotInstance(int from, int to)
{
    slots.move(from, to, true);
    moveSlotProcessors(from, to);
}

ZelvikModule::Instance* ZelvikAudioProcessor::getSlotInstance(int slot) const noexcept
{
    if (slot < 0 || slot >= numSlots)
        return nullptr;
    return slots.data()[slot];
}
