#pragma once

#include "app_framework/ProgrammableComponent.h"
#include "dsp/SpecializedAudioProcessor.h"

#include <cstdint>

namespace Vantor {

/** A processor computing in T with parameters and programs: the base of every model (double for amplifiers,
    pedals, effects and the stereo wrapper; float for the cabinet processors with parameters and the crossfader).

    The processor part is built first (channel counts and rate, then the conversion entries), the programmable part
    after it (name and parameter count). A model reacts to parameter and metadata changes by overriding the
    ProgrammableComponent hooks applyParameterValue and applyMetadata (and validateParameterValue and
    validateMetadata where it must refuse values). Destruction releases the programmable part first.
*/
template <typename T>
class ProgrammableSpecializedAudioProcessor : public SpecializedAudioProcessor<T>, public ProgrammableComponent
{
public:
    /** Allocates the channel records, the conversion entries and both programs. */
    ProgrammableSpecializedAudioProcessor(int32_t numInputs, int32_t numOutputs, float sampleRate, const String& name,
                                          int32_t numParameters);

    ~ProgrammableSpecializedAudioProcessor() override;
};

extern template class ProgrammableSpecializedAudioProcessor<double>;
extern template class ProgrammableSpecializedAudioProcessor<float>;

} // namespace Vantor
