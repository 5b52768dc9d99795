#pragma once

#include "product/ZelvikAssembly.h"
#include "product/ZelvikModuleTable.h"

/** The product as the deliverables build it: the one module table, the main editor and the shared look-and-feel.

    A new model is one row of the table in ZelvikProductAssembly.cpp (its descriptor, module type, processor factory
    and panel factory), its processors under models/ and its panel under ui/panels/; nothing else lists models.
*/
namespace ZelvikProductAssembly {

/** The module table: one row for each Zelvik::Model value, in that order. Constant data; any thread. */
ZelvikModuleTable moduleTable() noexcept;

/** The table, the main editor's factory and the look-and-feel hold, for ZelvikAudioApplication's constructor.
    Constant; any thread. */
const ZelvikAssembly& get() noexcept;

} // namespace ZelvikProductAssembly
