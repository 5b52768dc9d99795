/*
 * Joins the processor and programmable bases and compiles the double and float versions declared
 * extern in the header.
 */
#include "dsp/ProgrammableSpecializedAudioProcessor.h"

namespace Vantor {

// The bases are built in the order of the class's base list, whatever the order written here.
template <typename T>
ProgrammableSpecializedAudioProcessor<T>::ProgrammableSpecializedAudioProcessor(int32_t numInputs, int32_t numOutputs,
                                                                                float sampleRate, const String& name,
                                                                                int32_t numParameters)
    : SpecializedAudioProcessor<T>(numInputs, numOutputs, sampleRate), ProgrammableComponent(name, numParameters)
{}

template <typename T>
ProgrammableSpecializedAudioProcessor<T>::~ProgrammableSpecializedAudioProcessor() = default;

// Another sample type needs its own instantiation here, since the member definitions are not in
// the header.
template class ProgrammableSpecializedAudioProcessor<double>;
template class ProgrammableSpecializedAudioProcessor<float>;

} // namespace Vantor
