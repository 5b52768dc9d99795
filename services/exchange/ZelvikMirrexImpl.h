#pragma once

#include "services/exchange/MirrexPluginInterface.h"

class ZelvikAudioApplication;

/** Scaffolding of the product's binding to the preset-sharing service: it keeps the processor it serves, which the
    service's program serialisation will use once it exists.
*/
class ZelvikMirrexImpl final : public MirrexPluginInterface
{
public:
    /** Keeps `processor` (not owned; it outlives the binding). */
    explicit ZelvikMirrexImpl(ZelvikAudioApplication* processor) noexcept : processor(processor) {}

    /** The processor given at construction. */
    ZelvikAudioApplication* getProcessor() const noexcept { return processor; }

private:
    ZelvikAudioApplication* processor;
};
