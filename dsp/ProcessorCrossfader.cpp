/*
 * Emits the float delay mixer instantiation that the header declares extern.
 */
#include "dsp/ProcessorCrossfaderImpl.h"

#include "dsp/DelayMixer.h"

namespace Vantor {

template class ProcessorCrossfader<DelayMixer<float>, float>;

} // namespace Vantor
