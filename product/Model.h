#pragma once

#include "core/String.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>
#include <span>

struct ZelvikModuleRow;

namespace Zelvik {

/** The registry of the eleven models the product knows: their identities and fixed descriptors.

    A model is usable when its descriptor is `available` and bit 0 of its `flags` is set; placing and listing
    models go by that rule, registering a model's module by `available` alone. The display name is also the name of
    the model's resource archive and the name under which the slot controller registers and finds its module.

    The fixed properties come from the module table (ZelvikModuleTable.h), which the assembly layer hands in with
    setModuleTable before the first descriptor is asked for; until then there are none. Apart from that one hand-over
    the registry holds no mutable state: each descriptor is a function-local static built on the first request for
    its value (thread-safe; a second thread waits for it) and never changes afterwards.
*/
class Model
{
public:
    /** Model identities 0 to 10, iterated in this order by consumers. The amplifiers run backwards. Any other int32
        can travel in it and is answered as the functions below say. */
    enum Value : int32_t
    {
        BasicCompressor = 0,
        Sovrelle = 1,
        Grelvane = 2,
        Ostrovel = 3,
        Amp3 = 4,
        Amp2 = 5,
        Amp1 = 6,
        ParametricEq = 7,
        Brantiq = 8,
        DigitalDelay = 9,
        DigitalReverb = 10
    };

    /** The number of models. */
    static constexpr int32_t count = 11;

    /** Bit 0 of Descriptor::flags: the model is enabled. No other bit has a meaning. */
    static constexpr uint8_t enabledFlag = 1;

    /** The fixed properties of one model. Reached only through a pointer to const; the registry owns it. */
    struct Descriptor
    {
        /** The model's picture for the model selector; captures nothing. Message thread. */
        using ImageFunction = std::function<juce::Image()>;

        /** Copies the texts and the image function and stores the rest; nothing else. */
        Descriptor(const juce::String& name, const juce::String& description, const juce::String& searchTags,
                   const uint64_t& slotKinds, bool oversampled, bool available, uint8_t flags,
                   ImageFunction selectorImage);

        /** Whether the model may be placed and listed: `available` and the enabled bit of `flags`. Any thread. */
        bool isUsable() const noexcept { return available && (flags & enabledFlag) != 0; }

        /** The display name (UTF-8). */
        juce::String name;
        /** One line shown with the name in the model selector (UTF-8). */
        juce::String description;
        /** Words describing the kind of device the model is based on, matched by the model selector's search; empty
            where the model is based on no particular kind of device. */
        juce::String searchTags;
        /** SlotKind bits of the slots the model may occupy. */
        uint64_t slotKinds;
        /** The model runs inside the chain's oversampled section. */
        bool oversampled;
        /** The model's resource archive existed when the descriptor was built. */
        bool available;
        /** Bit 0 is the enabled bit (enabledFlag). */
        uint8_t flags;
        /** The picture for the model selector. */
        ImageFunction selectorImage;
    };

    /** Hands the registry the module table: exactly `count` rows, row i for model i. The first table handed in is
        kept for the life of the process; handing in the same table again does nothing. Throws
        std::invalid_argument for a table of another size or order, and std::logic_error for a second, different
        table (the descriptors built from the first stay). Any thread but the audio thread. */
    static void setModuleTable(std::span<const ZelvikModuleRow> table);
    /** The table handed in, or an empty one. Any thread; allocates nothing. */
    static std::span<const ZelvikModuleRow> getModuleTable() noexcept;

    /** The descriptor of `model`, built on the first call for that value (which tests the model's resource archive
        on the calling thread); every later call returns the same pointer without allocating, locking or touching the
        file system, so the audio thread may call it once the descriptor exists. Null for a value outside 0 to 10
        and while no module table has been handed in. */
    static const Descriptor* getDescriptor(Value model);

    /** The first value, 0 to 10 in order, whose display name equals `name` exactly (case-sensitive); 0 when none
        does (also without a module table). Builds every descriptor it has to compare. Message thread. */
    static Value fromName(const juce::String& name);

    /** Whether the resource archive of the model named `name` is installed: "<name>.rsc" below the product's
        Resources folder exists and is not a folder. The archive is not opened. A name that is not a single file
        name (empty, "..", containing a separator) and an undeterminable Resources folder answer false. Touches the
        file system; allocates; any thread but the audio thread. */
    static bool isResourceArchivePresent(const Vantor::String& name);

    Model() = delete;
};

} // namespace Zelvik
