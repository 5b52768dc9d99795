#pragma once

#include "dsp/ConcurrentObject.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Vantor {

namespace processor_crossfader_detail {

/** A copy with the three block kernels, which the two-output layouts need. */
template <typename P, typename T>
concept BlockCopy = requires(P& p, const T* in, T* out)
{
    p.processMono(in, out, int32_t{});
    p.processMonoToStereo(in, out, out, int32_t{});
    p.processStereo(in, in, out, out, int32_t{});
};

} // namespace processor_crossfader_detail

/** Changes parameters of an object that is not a processor (a delay mixer, a reverb core) without a click, by
    holding two copies of it.

    A change of a registered parameter type is published from the control thread and picked up at the start of the
    next block that finds no fade running: when it differs from the current copy's value it is applied to the idle
    copy, both copies run side by side while the output fades from the current to the idle copy along a gain curve
    (CrossfadeCurve), and after length samples the copies swap roles: the old copy takes the new value and its state
    is cleared. Changes published during a fade wait for its end; several changes of one type collapse to the last.

    P must offer getSampleRate, setSampleRate (rate), getParameter (type), setParameter (type, value), clear and
    copyStateFrom (other), and either a per-sample processFunction (P&, sample), which serves the mono layout only,
    or the block kernels processMono, processMonoToStereo and processStereo, which serve all three layouts. Its
    parameter setter is called on the audio thread, so P must not allocate there (a delay mixer must have reserved
    its longest delay).

    Threads: publishParameterChange on one control thread; processing on the audio thread; construction,
    addCrossfadedParameter, setSampleRate and setBlockSize outside processing. Processing allocates nothing.
*/
template <typename P, typename T>
class ProcessorCrossfader
{
public:
    /** One published change: the parameter type and its new value. */
    struct ParameterChange
    {
        int32_t parameter = 0;
        T value = T(-1);
    };

    /** Takes ownership of both copies; the fade lasts crossfadeMs at the current copy's rate, rounded up to whole
        samples and at least one sample; curve picks the gain curve. No scratch memory until setBlockSize. */
    ProcessorCrossfader(std::unique_ptr<P> current, std::unique_ptr<P> idle, float crossfadeMs, int32_t curve);

    virtual ~ProcessorCrossfader();

    ProcessorCrossfader(const ProcessorCrossfader&) = delete;
    ProcessorCrossfader& operator=(const ProcessorCrossfader&) = delete;

    /** Registers a parameter type to be crossfaded (once; repeats are ignored). Allocates; outside processing. */
    void addCrossfadedParameter(int32_t type);

    /** Publishes a change of a registered type for the audio thread and answers true; answers false, doing
        nothing, for an unregistered type or when crossfading is off: the owner then sets the value on both copies
        itself, outside processing. Control thread; wait-free, allocates nothing. */
    bool publishParameterChange(int32_t type, T value) noexcept;

    /** Sets the rate of both copies (current first) and rescales the fade to keep its duration; a running fade
        restarts from its beginning. Outside processing. */
    void setSampleRate(float rate);

    /** Grows both scratch buffers to the power of two at or above size (never shrinks). Allocates; outside
        processing. */
    void setBlockSize(int32_t size);

    /** Runs one mono block through the copies, fading when a change is picked up or a fade runs; input and output
        may be the same buffer. Audio thread; allocates nothing. */
    void processMono(const T* input, T* output, int32_t numSamples) noexcept;

    /** The same for one input and two outputs. A copy without block kernels runs its mono kernel and gives the
        result on both outputs. */
    void processMonoToStereo(const T* input, T* outputL, T* outputR,
                             int32_t numSamples) noexcept;

    /** The same for two inputs and two outputs. A copy without block kernels runs its mono kernel on the left
        input and gives the result on both outputs. */
    void processStereo(const T* inputL, const T* inputR, T* outputL, T* outputR,
                       int32_t numSamples) noexcept;

    /** Whether crossfading is on (default); when off every change is the owner's to apply to both copies. Outside
        processing. */
    void setCrossfadeParameterChanges(bool on) noexcept { crossfadeParameterChanges = on; }

    /** Whether the idle copy takes the current copy's state when a fade starts (default off). Outside processing. */
    void setCopyStateOnStart(bool on) noexcept { copyStateOnStart = on; }

    P& getCurrent() noexcept { return *current; }
    P& getIdle() noexcept { return *idle; }
    const P& getCurrent() const noexcept { return *current; }
    const P& getIdle() const noexcept { return *idle; }
    bool isFading() const noexcept { return fading; }
    int32_t getLength() const noexcept { return length; }
    int32_t getPosition() const noexcept { return position; }

    /** A crossfader adds no latency of its own, whatever its copies do. */
    float getLatency() const noexcept { return 0.0f; }

private:
    struct Registered
    {
        int32_t type;
        std::unique_ptr<ConcurrentObject<ParameterChange>> changes;
    };

    void pickUpChanges() noexcept;
    void finishFade() noexcept;
    void runCopy(P& copy, const T* input, T* output, int32_t numSamples) noexcept;
    template <typename Run>
    void runLayout(int32_t numSamples, int32_t numOutputs, T* const* outputs, Run&& run) noexcept;

    std::unique_ptr<P> current;
    std::unique_ptr<P> idle;
    std::vector<Registered> parameterChanges;
    bool crossfadeParameterChanges = true;
    bool fading = false;
    bool copyStateOnStart = false;
    int32_t curve;
    int32_t length;
    int32_t position = 0;
    T step;
    struct AlignedDelete
    {
        void operator()(T* p) const noexcept;
    };
    std::unique_ptr<T[], AlignedDelete> scratch[2];
    int32_t scratchCapacity = 0;
};

template <typename T>
class DelayMixer;

extern template class ProcessorCrossfader<DelayMixer<float>, float>;

} // namespace Vantor
