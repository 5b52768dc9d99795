/*
 * Serves one immutable descriptor per model, built on demand from a module table that is installed
 * once. setModuleTable checks the rows and publishes their address atomically; getDescriptor then
 * goes through an array of function pointers to the template instance for that value, which builds
 * its static from the matching row. The table's address is the only state that is reassigned, and
 * lookups made before it is set give null and can be repeated later. The rows are not copied, so
 * the array passed in must outlive every use of the registry.
 */
#include "product/Model.h"

#include "cabinet/ZelvikResourceFolders.h"
#include "cabinet/resources/ZelvikResourceLoader.h"
#include "core/File.h"
#include "product/ZelvikModuleTable.h"

#include <array>
#include <atomic>
#include <stdexcept>
#include <string>
#include <utility>

namespace Zelvik {

namespace {

// The rows handed in by setModuleTable, Model::count of them; null until then.
std::atomic<const ZelvikModuleRow*> installedRows{nullptr};

// A missing archive or entry gives a null image, and the model selector then draws no picture for the model.
juce::Image selectorImageFromArchive(const char* archiveName)
{
    return ZelvikResourceLoader::getInstance().getImage(Vantor::String(archiveName), Vantor::String("Selector.png"));
}

template <int32_t value>
juce::Image selectorImageOf()
{
    // Needs no null test: this function is reached through a descriptor, and a descriptor is built
    // only once the rows are installed.
    return selectorImageFromArchive(installedRows.load(std::memory_order_acquire)[value].name);
}

// One static per value, so asking for one model builds (and tests the archive of) that model alone.
template <int32_t value>
const Model::Descriptor* descriptorOf()
{
    const ZelvikModuleRow* rows = installedRows.load(std::memory_order_acquire);
    // This test must stay ahead of the static. A call made too early returns without initialising
    // it, so a later call can still build the descriptor.
    if (rows == nullptr)
        return nullptr;
    static const Model::Descriptor descriptor = [rows] {
        const ZelvikModuleRow& entry = rows[value];
        // Tested once, during construction, so an archive added or removed afterwards does not
        // change the descriptor.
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

// Entry i points to descriptorOf<i>, turning a runtime value into a template argument: value 7
// calls descriptorOf<7>, which reads rows[7].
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
    // Must precede the cast below, which would turn -1 into a huge index.
    if (model < 0 || model >= count)
        return nullptr;
    return descriptorFunctions[static_cast<size_t>(model)]();
}

void Model::setModuleTable(std::span<const ZelvikModuleRow> table)
{
    if (table.size() != static_cast<size_t>(count))
        throw std::invalid_argument("The module table must have one row for each model");
    // All rows are checked before the address is published, so a rejected table leaves the
    // registry as it was and readers can index by value: row 3 must carry model 3.
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].model != static_cast<int32_t>(i) || table[i].name == nullptr || table[i].description == nullptr ||
            table[i].searchTags == nullptr)
            throw std::invalid_argument("The module table's row " + std::to_string(i) +
                                        " must be that model's, with its three texts");
    const ZelvikModuleRow* expected = nullptr;
    // On failure the exchange writes the installed address into expected. Tables are compared by
    // address, so a second array with equal contents is refused too.
    if (!installedRows.compare_exchange_strong(expected, table.data(), std::memory_order_acq_rel) &&
        expected != table.data())
        throw std::logic_error("The model registry already has another module table");
}

std::span<const ZelvikModuleRow> Model::getModuleTable() noexcept
{
    const ZelvikModuleRow* rows = installedRows.load(std::memory_order_acquire);
    return rows != nullptr ? std::span<const ZelvikModuleRow>(rows, static_cast<size_t>(count))
                           : std::span<const ZelvikModuleRow>();
}

Model::Value Model::fromName(const juce::String& name)
{
    for (int32_t value = 0; value < count; ++value)
        if (const Descriptor* descriptor = getDescriptor(static_cast<Value>(value));
            descriptor != nullptr && descriptor->name == name)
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
