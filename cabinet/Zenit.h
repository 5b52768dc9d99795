#pragma once

#include "dsp/ProgrammableSpecializedAudioProcessor.h"

#include <cstdint>

namespace Vantor {

/** The impulse-response cabinet processor: convolves one channel with a response the user picks from a file.

    Scaffolding: this class carries the interface the signal chain drives (eleven parameters, the metadata key
    "IRPath0" with its check, latency 0) and passes audio unchanged until the convolution model exists. Since no
    audio-file reader exists yet either, every path that names a regular file is refused as not a valid audio format,
    so the key only ever holds the empty text or void, the pass-through impulse.

    The path check never opens what the path names: anything but a regular file (a folder, a device, a pipe) is
    refused from its file-system status alone, so a path from a bank, a host state or a shared preset cannot make the
    message thread block on a pipe or read a device.

    Threads: blocks on the audio thread; metadata on the message thread; parameters as ProgrammableComponent allows.
    Only Inputs = Outputs = 1 in single precision is built.
*/
template <typename T, int Inputs, int Outputs>
class Zenit : public ProgrammableSpecializedAudioProcessor<T>
{
    static_assert(Inputs == 1 && Outputs == 1, "only the one-channel processor exists");

public:
    /** Parameter indices the chain drives. */
    static constexpr int32_t inputLevelIndex = 1;
    static constexpr int32_t resonanceIndex = 2;
    static constexpr int32_t highPassIndex = 3;
    static constexpr int32_t lowPassIndex = 4;
    static constexpr int32_t phaseIndex = 8;
    static constexpr int32_t numParameters = 11;

    /** Two inputs and two outputs at sampleRate (Hz), named name, with the eleven parameters of channel 0 and the
        key "IRPath0" holding the empty text. Allocates. */
    Zenit(const String& name, float sampleRate);

    /** The key of channel 0's impulse-response file: "IRPath0". */
    static String irPathKey();

    /** A key not beginning with "IRPath": "Unknown Metadata key: " + key. Void or the empty text: "OK". Otherwise
        the text is a path: no file-system entry there, or a folder, gives "File: " + path + " does not exist";
        anything else (another kind of entry, or a regular file, which no reader can decode yet) gives "File: " +
        path + " is not a valid audio format". A value that is neither void nor text is refused with "Metadata value
        of " + key + " is not a file path". Nothing is opened. Message thread; allocates. */
    Result validateMetadata(const String& key, const Variant& value) override;

protected:
    /** Copies input to output (scaffolding). Audio thread. */
    void processMono(const T* input, T* output, int32_t numSamples) noexcept override;
    using ProgrammableSpecializedAudioProcessor<T>::processMono;
};

extern template class Zenit<float, 1, 1>;

} // namespace Vantor
