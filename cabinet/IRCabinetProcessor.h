#pragma once

#include "cabinet/ConcurrentFFTConvolver.h"
#include "dsp/DelayMixer.h"
#include "dsp/FilterFactorizerWrapper.h"
#include "dsp/IIRFilter.h"
#include "dsp/LinearGainGlide.h"
#include "dsp/MatchedBiquadCoefficients.h"
#include "dsp/ProcessorCrossfader.h"
#include "dsp/SpecializedAudioProcessor.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Vantor {

/** One mono impulse-response cabinet path: a speaker-resonance colouring blended in by resonanceMix, a pre-delay, an
    input gain (negative when the phase is inverted), zero-latency convolution with a cabinet response, a high-pass
    and a low-pass second-order filter, each of which can be bypassed, and an output level. Processing is single
    precision and in place; the path adds no latency. A changed input gain or output level moves per sample along a
    straight line over the block that brings it and at least 5 ms, so that a level automated by a host is not heard
    as a zipper; at rest each is the bare product. The input gain that comes with a new response is taken at once.

    The path has no parameters of its own: its owner calls the setters from the thread that changes a control. Every
    control is a relaxed atomic that the audio thread reads at the next block (the filter designs are recomputed
    there when their frequency or the rate changed, which allocates nothing). The pre-delay fades into a new time
    over 10 ms, starting at the next block; switching it off (0 ms) or on again (the mix) is immediate.

    Responses: setImpulseResponse, resetImpulseResponse and prepareBlockSize build convolvers on the calling thread
    and hand them to the audio thread, which takes them at its next block. All three publish under one builder-side
    mutex, so the metadata thread and the preparing thread may both build; the audio thread never takes it. An owner
    that builds its responses itself (setOwnerBuildsResponses) partitions them for the block size it chooses and
    sends the pre-delay and input gain along with each, which the audio thread applies, as setDelay and setInputGain
    do, at the block that starts the new response.

    The pre-delay lines hold 50 ms from construction on, at every rate (20 ms of an owner's delay control plus the
    longest distance delay of a cabinet, about 29.2 ms), and longer requests are limited to it, so a delay change never
    allocates on the audio thread.

    Threads: processMono and resetState on the audio thread (allocation-free); the setters on any one control thread;
    prepareSampleRate and prepareBlockSize while the audio thread does not process. Only <float, 1> is built.
*/
template <typename T, int Channels>
class IRCabinetProcessor : public SpecializedAudioProcessor<T>
{
    static_assert(Channels == 1, "only the mono path exists");

public:
    /** The longest pre-delay in milliseconds. */
    static constexpr float maximumDelayMs = 50.0f;

    /** Builds the path for sampleRate (Hz) with the unit impulse, pre-delay off (its lines at 10 ms), both filters in
        use at 10 Hz and 22000 Hz (Q 1/sqrt 2), resonance mix 0 and unity gains. Allocates. */
    explicit IRCabinetProcessor(float sampleRate);

    ~IRCabinetProcessor() override;

    /** Loads length samples of response (copied), dropping trailing samples below 1e-6 in magnitude but keeping at
        least 64, partitioned for the current block size; the audio thread changes over at its next block, with empty
        history. A null or empty response loads the unit impulse. Any thread but the audio thread; allocates. */
    void setImpulseResponse(const T* samples, int32_t length);

    /** Loads the 64-sample unit impulse, as setImpulseResponse. Any thread but the audio thread; allocates. */
    void resetImpulseResponse();

    /** Loads a response as setImpulseResponse does, but partitioned for blockSize, together with its pre-delay in
        milliseconds and its input gain: the audio thread applies both, as setDelay and setInputGain do, at the block
        that starts the new response, so the three change together. For an owner that builds every response itself
        (setOwnerBuildsResponses) and is then the only caller of this, setDelay and setInputGain. Any thread but the
        audio thread; allocates. */
    void setImpulseResponse(const T* samples, int32_t length, int32_t blockSize, float preDelayMs, float inputGain);

    /** When on, prepareBlockSize no longer re-partitions the response: the owner publishes every response, at the
        block size it chooses, through the setImpulseResponse above. Off by default. Outside processing. */
    void setOwnerBuildsResponses(bool on) noexcept { ownerBuildsResponses = on; }

    /** Installs routine as the per-sample routine of both pre-delay mixers. Outside processing. */
    void setPreDelayRoutine(typename DelayMixer<T>::ProcessFunction routine) noexcept;

    /** Linear gain before the convolution; its sign is the phase's, so the magnitude is what counts. Any thread. */
    void setInputGain(float gain) noexcept;

    /** Inverts the signal before the convolution when set. Any thread. */
    void setPhaseInverted(bool inverted) noexcept;

    /** Share of the resonance-coloured signal, 0 to 1. Any thread. */
    void setResonanceMix(float mix) noexcept;

    /** High-pass corner in Hz, designed again at the next block. Any thread. */
    void setHighPassFrequency(float hz) noexcept;

    /** Low-pass corner in Hz, designed again at the next block. Any thread. */
    void setLowPassFrequency(float hz) noexcept;

    /** Whether the high-pass is in use (otherwise its input passes unchanged). Any thread. */
    void setHighPassEnabled(bool enabled) noexcept;

    /** Whether the low-pass is in use. Any thread. */
    void setLowPassEnabled(bool enabled) noexcept;

    /** Linear gain at the end of the path. Any thread. */
    void setOutputLevel(float level) noexcept;

    /** Pre-delay in milliseconds, limited to 0 ... maximumDelayMs (NaN counts as 0). 0 switches the pre-delay off at
        once, leaving its time as it was. Any other time switches it on at once and, with crossfading on, fades from
        the previous time into the new one over 10 ms from the next block; with crossfading off the new time is set
        at once, which then must happen while the audio thread does not process this path. One control thread;
        allocates nothing. */
    void setDelay(float ms) noexcept;

    /** Whether pre-delay changes are crossfaded (default on). Outside processing. */
    void setPreDelayCrossfade(bool on) noexcept;

    /** Delay of the pre-delay line now heard, in samples, for owners and tests. Outside processing. */
    int32_t getPreDelaySamples() const noexcept;

protected:
    /** Resonance blend, pre-delay, input gain, convolution, high-pass, low-pass, output level; input and output may
        be the same buffer. Audio thread; allocates nothing. */
    void processMono(const T* input, T* output, int32_t numSamples) noexcept override;
    using SpecializedAudioProcessor<T>::processMono;

    /** Filter designs, resonance filter and pre-delay take the rate (the pre-delay keeps its time). */
    void prepareSampleRate(float rate) override;

    /** Re-partitions the response for the block size (the next block starts without the previous tail) and grows
        the scratch memory to the next power of two at or above it. */
    void prepareBlockSize(int32_t size) override;

    /** Clears the resonance filter, the convolver's whole history, both pre-delay lines and both filter states, so
        the next output depends on the next input only. Audio thread; allocates nothing. */
    void resetState() noexcept override;

private:
    using ResonanceFilter = FilterFactorizerWrapper<T, IIRFilter<T, 4, TDFII, 0>, 4>;
    using PreDelay = ProcessorCrossfader<DelayMixer<T>, T>;

    void refreshFilter(MatchedBiquadCoefficients& filter, const std::atomic<float>& frequency,
                       const std::atomic<bool>& enabled) noexcept;
    void processChunk(FFTConvolver<T, 1>& convolver, T* buffer, int32_t numSamples) noexcept;
    FFTConvolver<T, 1>& takeConvolver() noexcept;
    void growScratch(int32_t size);

    std::unique_ptr<ResonanceFilter> resonanceFilter;
    ConcurrentObject<FFTConvolver<T, 1>> convolvers;
    MatchedBiquadCoefficients highPass;
    MatchedBiquadCoefficients lowPass;
    std::unique_ptr<PreDelay> preDelay;
    // Both mixers of the pre-delay, in no particular order: they keep their addresses when the crossfader swaps them.
    DelayMixer<T>* preDelayMixers[2];
    std::vector<T> scratch;
    std::mutex builderMutex;
    bool ownerBuildsResponses = false;

    // Audio thread: the gains as they are applied.
    LinearGainGlide inputGlide;
    LinearGainGlide outputGlide;
    std::atomic<float> inputGain{1.0f};
    std::atomic<bool> phaseInverted{false};
    std::atomic<float> outputLevel{1.0f};
    std::atomic<float> resonanceMix{0.0f};
    std::atomic<float> highPassFrequency{10.0f};
    std::atomic<float> lowPassFrequency{22000.0f};
    std::atomic<bool> highPassEnabled{true};
    std::atomic<bool> lowPassEnabled{true};
};

extern template class IRCabinetProcessor<float, 1>;

} // namespace Vantor
