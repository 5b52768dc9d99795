#pragma once

#include "core/String.h"
#include "product/ZelvikModule.h"

/** The processor factories of the product's models (ZelvikModule::ProcessorFactory), one each; model 8 has none.
    Each builds the model's two processors at 44100 Hz (the chain prepares them at the running rate when it places
    them) with the model's own adjustments of ranges, starting values and flags; flags go to processor 0 only. A
    constructor's failure propagates, and whatever was built so far is deleted. Message thread; allocates.
*/
namespace ZelvikModuleProcessors {

ZelvikModule::Processors basicCompressor(const Vantor::String& name);
ZelvikModule::Processors sovrelle(const Vantor::String& name);
ZelvikModule::Processors grelvane(const Vantor::String& name);
ZelvikModule::Processors ostrovel(const Vantor::String& name);
ZelvikModule::Processors amp3(const Vantor::String& name);
ZelvikModule::Processors amp2(const Vantor::String& name);
ZelvikModule::Processors amp1(const Vantor::String& name);
/** Processor 1 is a stereo wrapper of two further equalisers. */
ZelvikModule::Processors parametricEq(const Vantor::String& name);
ZelvikModule::Processors digitalDelay(const Vantor::String& name);
ZelvikModule::Processors digitalReverb(const Vantor::String& name);

} // namespace ZelvikModuleProcessors
