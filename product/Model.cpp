#include "product/Model.h"

#include "cabinet/ZelvikResourceFolders.h"
#include "cabinet/resources/ZelvikResourceLoader.h"
#include "core/File.h"
#include "product/Slot.h"

#include <array>
#include <utility>

namespace Zelvik {

namespace {

struct Entry
{
    const char* name;
    const char* description;
    const char* searchTags;
    uint64_t slotKinds;
    bool oversampled;
    uint8_t flags;
};

// The search tags are shown to users, so they describe the kind of device a model is based on, never a maker or
// a product.
constexpr Entry table[Model::count] = {
    {"Basic Compressor", "Simple Guitar Compressor", "", SlotKind::Stompbox, false, Model::enabledFlag},
    {"Sovrelle", "Dual Voice Octaver", "", SlotKind::Stompbox, false, Model::enabledFlag},
    {"Grelvane", "Advanced boutique overdrive", "Boutique Overdrive", SlotKind::Stompbox, true, Model::enabledFlag},
    {"Ostrovel", "Boutique green overdrive", "Green Overdrive", SlotKind::Stompbox, true, Model::enabledFlag},
    {"Amp 3", "This model is based on a three-channel high-gain rectifier amplifier.", "Rectifier High Gain",
     SlotKind::Amplifier, true, Model::enabledFlag},
    {"Amp 2", "This model is based on a three-channel high-gain amplifier.", "Three Channel High Gain",
     SlotKind::Amplifier, true, Model::enabledFlag},
    {"Amp 1", "This model is based on a two-channel high-gain amplifier.", "Two Channel High Gain", SlotKind::Amplifier,
     true, Model::enabledFlag},
    {"Parametric Eq", "Parametric Eq", "", SlotKind::Effect, false, Model::enabledFlag},
    {"Brantiq", "7 band graphic eq", "Seven Band Graphic Equalizer", SlotKind::Effect, false, Model::enabledFlag},
    {"Digital Delay", "Stereo Delay with filters and modulation", "", SlotKind::Effect, false, Model::enabledFlag},
    {"Digital Reverb", "Stereo Reverb with filters and modulation", "", SlotKind::Effect, false, Model::enabledFlag},
};

// A missing archive or entry gives a null image, and the model selector then draws no picture for the model.
juce::Image selectorImageFromArchive(const char* archiveName)
{
    return ZelvikResourceLoader::getInstance().getImage(Vantor::String(archiveName), Vantor::String("Selector.png"));
}

template <int32_t value>
juce::Image selectorImageOf()
{
    return selectorImageFromArchive(table[value].name);
}

// One static per value, so asking for one model builds (and tests the archive of) that model alone.
template <int32_t value>
const Model::Descriptor* descriptorOf()
{
    static const Model::Descriptor descriptor = [] {
        const Entry& entry = table[value];
        const bool available = Model::isResourceArchivePresent(Vantor::String(entry.name));
        return Model::Descriptor(juce::String::fromUTF8(entry.name), juce::String::fromUTF8(entry.description),
                                 juce::String::fromUTF8(entry.searchTags), entry.slotKinds, entry.oversampled,
                                 available, entry.flags, &selectorImageOf<value>);
    }();
    return &descriptor;
}

template <int32_t... values>
constexpr std::array<const Model::Descriptor* (*)(), sizeof...(values)>
makeDescriptorFunctions(std::integer_sequence<int32_t, values...>)
{
    return {&descriptorOf<values>...};
}

constexpr auto descriptorFunctions = makeDescriptorFunctions(std::make_integer_sequence<int32_t, Model::count>());

} // namespace

Model::Descriptor::Descriptor(const juce::String& name_, const juce::String& description_,
                              const juce::String& searchTags_, const uint64_t& slotKinds_, bool oversampled_,
                              bool available_, uint8_t flags_, ImageFunction selectorImage_)
    : name(name_), description(description_), searchTags(searchTags_), slotKinds(slotKinds_), oversampled(oversampled_),
      available(available_), flags(flags_), selectorImage(std::move(selectorImage_))
{}

const Model::Descriptor* Model::getDescriptor(Value model)
{
    if (model < 0 || model >= count)
        return nullptr;
    return descriptorFunctions[static_cast<size_t>(model)]();
}

Model::Value Model::fromName(const juce::String& name)
{
    for (int32_t value = 0; value < count; ++value)
        if (getDescriptor(static_cast<Value>(value))->name == name)
            return static_cast<Value>(value);
    return BasicCompressor;
}

bool Model::isResourceArchivePresent(const Vantor::String& name)
{
    // The user's resources folder, then the deliverable's built-in one, as the resource loader reads them; a name
    // that would leave a folder finds nothing.
    return !ZelvikResourceFolders::findResourceArchive(name).getPath().isNullOrEmpty();
}

} // namespace Zelvik
