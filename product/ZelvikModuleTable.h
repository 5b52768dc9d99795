#pragma once

#include "product/Model.h"
#include "product/ZelvikModule.h"
#include "product/ZelvikModulePanel.h"

#include <cstdint>
#include <span>

/** One row of the module table: everything the product knows of one model. The table holds one row for each
    Zelvik::Model value, in that order (row i is model i), and it is the only list of models: the model registry
    takes the descriptors from it and the slot controller registers the modules from it.

    The descriptor fields are those of Zelvik::Model::Descriptor except `available`, which the registry works out
    when it builds the descriptor. A model with a module has its module type and all three factories; a model that
    has a descriptor but no module has none (null factories, type unused).

    The rows are constant data; the assembly layer, the one place that sees the models, the cabinets and the
    panels, puts the table together and hands it on.
*/
struct ZelvikModuleRow
{
    Zelvik::Model::Value model;
    /** The display name (UTF-8), also the name of the model's resource archive. */
    const char* name;
    /** One line shown with the name in the model selector (UTF-8). */
    const char* description;
    /** Words describing the kind of device the model is based on; empty for none. */
    const char* searchTags;
    /** SlotKind bits of the slots the model may occupy. */
    uint64_t slotKinds;
    /** The model runs inside the chain's oversampled section. */
    bool oversampled;
    /** Bit 0 is the enabled bit (Zelvik::Model::enabledFlag). */
    uint8_t flags;
    /** The kind of slot the module serves. */
    ZelvikModule::Type type;
    /** The number of parameters both processors carry: the module's share of its slot's host parameters, which must
        have room for them. 0 for a model without a module. */
    int32_t parameterCount;
    /** Builds an instance: the panel, then the processors; null for a model without a module. */
    ZelvikModule::Factory factory;
    /** Builds the two processors alone; null for a model without a module. */
    ZelvikModule::ProcessorFactory processors;
    /** Builds the panel alone; null for a model without a module. */
    ZelvikModule::PanelFactory panel;

    /** Whether the model has a module (and so all three factories). */
    constexpr bool hasModule() const noexcept
    {
        return factory != nullptr && processors != nullptr && panel != nullptr;
    }
};

/** The rows of all models, row i for model i. */
using ZelvikModuleTable = std::span<const ZelvikModuleRow>;
