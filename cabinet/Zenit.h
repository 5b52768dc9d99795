#pragma once

#include "cabinet/ConcurrentFFTConvolver.h"
#include "cabinet/IRCabinetDualChannelProcessor.h"
#include "dsp/ProgrammableSpecializedAudioProcessor.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace Vantor {

/** The cabinet processor for an impulse response the user picks from a WAV or AIFF file: one channel (channel 0)
    with eleven parameters and the metadata key "IRPath0" naming the file.

    A file is read when the key is set and again when the sample rate changes: at most its first 20000 frames of its
    first channel, converted to the processing rate when its own differs, normalised to a magnitude sum of 4 with its
    earlier extreme peak positive, and loaded into the four cabinet paths (two that process, two that only render the
    consolidated response). The empty text, a file that cannot be read after all, and a response that is entirely
    zero load the 64-sample unit impulse, so the paths then pass the signal through their filters and gains.

    Parameters (normalised 0 ... 1): 0 "Status0" and 9 "Solo0" (audible when either is at 0.5 or more, silent
    otherwise), 1 "Input Level0" (-18 ... 18 dB), 2 "Resonance0" (the resonance mix), 3 "HPF Frequency0" (10 ... 400
    Hz, off at exactly 0), 4 "LPF Frequency0" (6000 ... 22000 Hz, off at exactly 1), 5 "Delay0" (0 ... 20 ms, skewed
    towards short times), 6 "Panning0", 7 "Output Level0" (linear), 8 "Phase0" (inverted from 0.5), 10
    "Consolidate" (from 0.5: one fixed response rendered from the settings of that moment replaces the mono path).
    Declared, not applied: until a parameter is set, the paths keep their construction state (filters in use at
    10 Hz and 22000 Hz, unity gains, no pre-delay, no resonance).

    Stereo layouts: mono to stereo pans the first path; stereo runs the first path on the left input and the second
    on the right, each panned onto its side; the second stereo form does the same without the pan. The consolidated
    response serves the mono layout only; the others keep their normal routines.

    Threads: kernels and resetState on the audio thread (allocation-free). Metadata, sample rate and block size come
    from threads other than the audio thread (checked in debug builds for the file reading); every convolver they
    build is published under one builder-side mutex that the audio thread never takes. Parameters from the thread
    that changes them; only "Consolidate" switched on renders, allocating, on that thread. Only Inputs = Outputs = 1
    in single precision is built.
*/
template <typename T, int Inputs, int Outputs>
class Zenit : public ProgrammableSpecializedAudioProcessor<T>
{
    static_assert(Inputs == 1 && Outputs == 1, "only the one-channel processor exists");

public:
    /** Parameter indices. */
    static constexpr int32_t statusIndex = 0;
    static constexpr int32_t inputLevelIndex = 1;
    static constexpr int32_t resonanceIndex = 2;
    static constexpr int32_t highPassIndex = 3;
    static constexpr int32_t lowPassIndex = 4;
    static constexpr int32_t delayIndex = 5;
    static constexpr int32_t panningIndex = 6;
    static constexpr int32_t outputLevelIndex = 7;
    static constexpr int32_t phaseIndex = 8;
    static constexpr int32_t soloIndex = 9;
    static constexpr int32_t consolidateIndex = 10;
    static constexpr int32_t numParameters = 11;

    /** Frames of a file that are read at most. */
    static constexpr uint32_t maximumFrames = 20000;

    /** Lowest and highest file sample rates accepted, in Hz. */
    static constexpr uint32_t minimumFileRate = 8000;
    static constexpr uint32_t maximumFileRate = 768000;

    /** Two inputs and two outputs at sampleRate (Hz), named name, with the eleven parameters declared and the key
        "IRPath0" holding the empty text; the unit impulse is loaded and the processor is audible. Allocates. */
    Zenit(const String& name, float sampleRate);

    ~Zenit() override;

    /** The key of channel 0's impulse-response file: "IRPath0". */
    static String irPathKey();

    /** A key not beginning with "IRPath": "Unknown Metadata key: " + key. Void or the empty text: "OK". A value
        that is neither is refused with "Metadata value of " + key + " is not a file path". Otherwise the text is a
        path, judged by ImpulseResponsePath and the file's header: nothing (or a folder) there gives "File: " + path +
        " does not exist"; a text that breaks a path rule, an entry that is no regular file, bytes that are no
        readable WAV or AIFF, or a sample rate of 0 or outside 8000 ... 768000 Hz give "File: " + path + " is not a
        valid audio format"; no channels or no frames give "File: " + path + " is empty". Not the audio thread;
        allocates. */
    Result validateMetadata(const String& key, const Variant& value) override;

    /** For "IRPath" followed by a decimal channel number that is 0: reads the file (see the class) and loads it;
        for any other key nothing. Not the audio thread; allocates. */
    void applyMetadata(const String& key, const Variant& value) override;

    /** Maps the value through the parameter's range and curve and hands it to the processing paths. Switching
        "Consolidate" on renders first, allocating. Any thread. */
    void applyParameterValue(int index, float value) noexcept override;

protected:
    void processMono(const T* input, T* output, int32_t numSamples) noexcept override;
    void processMonoToStereo(const T* input, T* outputL, T* outputR, int32_t numSamples) noexcept override;
    void processStereo(const T* inputL, const T* inputR, T* outputL, T* outputR, int32_t numSamples) noexcept override;
    void processStereoAlternative(const T* inputL, const T* inputR, T* outputL, T* outputR,
                                  int32_t numSamples) noexcept override;
    using ProgrammableSpecializedAudioProcessor<T>::processMono;
    using ProgrammableSpecializedAudioProcessor<T>::processMonoToStereo;
    using ProgrammableSpecializedAudioProcessor<T>::processStereo;
    using ProgrammableSpecializedAudioProcessor<T>::processStereoAlternative;

    /** Both path sets take the rate; then the file named by the key is read again for it. When the file no longer
        passes validateMetadata, the response loaded before stays. Not the audio thread; allocates. */
    void prepareSampleRate(float rate) override;

    /** The processing paths re-partition for the block size, and so does the consolidated response. Allocates. */
    void prepareBlockSize(int32_t size) override;

    /** Clears the processing paths and the consolidated convolver's history. Audio thread; allocates nothing. */
    void resetState() noexcept override;

private:
    using DualChannel = IRCabinetDualChannelProcessor<T, 1>;

    Result validatePath(const String& text);
    void loadLocked(const String& text);
    void loadUnitImpulseLocked();
    void updateModes() noexcept;
    void applyToPaths(DualChannel& set, int index, float value) noexcept;
    void renderConsolidated();

    DualChannel processing;
    DualChannel rendering;
    ConcurrentObject<FFTConvolver<T, 1>> consolidatedConvolver;
    std::atomic<bool> status{true};
    std::atomic<bool> solo{false};
    std::atomic<bool> consolidated{false};

    // Builder side, under builderMutex: the file path last applied and the consolidated partition.
    std::mutex builderMutex;
    String loadedPath;
    int32_t consolidatedBlockSize = unitImpulseLength;
};

extern template class Zenit<float, 1, 1>;

} // namespace Vantor
