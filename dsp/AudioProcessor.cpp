/*
 * Runs an audio block through one constant set of routines, taken from a table by kernel group
 * (what happens to the signal) and block kind (a channel layout, a plain copy or silence). The
 * control methods store mode, override and layout in atomics, and selectRoutines turns them into a
 * set that is published as a single pointer. processDouble and processFloat load that pointer
 * once, pin it in blockRoutines, and reach the virtual kernels through the layout entry points and
 * Dispatch::runGroup. Settling, tails and fades count samples while blocks run, and the block that
 * completes the count publishes the follow-up set itself.
 */
#include "dsp/AudioProcessor.h"

#include "dsp/RaisedCosineFade.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

namespace Vantor {

namespace {

// The values are the first index into Dispatch::sets and are also stored in each set as
// kernelGroup, from which startSwitchFade learns what is running. The table is generated from
// numKernelGroups, so a new group goes before it and also needs its own branch in runGroup, whose
// last branch treats whatever is left as the tail.
enum KernelGroup : int
{
    activeGroup,
    bypassedGroup,
    mutedGroup,
    // The kernels run on the real input so that their state builds up, while the output is
    // silenced.
    settlingGroup,
    // The input is passed on and the kernels' response to silence is added to it.
    tailGroup,
    fadeInGroup,  ///< from the input copy to the kernels' output, then active
    fadeOutGroup, ///< from the kernels' output to the input copy, then bypassed
    numKernelGroups
};

// Block kinds 0 to 4 equal the ChannelLayout index, so a supported layout index serves directly as
// the second table index. Copy is 5 and silence is 6, which makes 7 kinds and, with 7 groups, 49
// sets.
constexpr int numLayouts = 5;
constexpr int copyBlock = numLayouts;
constexpr int zeroBlock = numLayouts + 1;
constexpr int numBlockKinds = numLayouts + 2;

// Longest run of samples a kernel gets per call in the tail. Two channels of 32 doubles take 512
// bytes, small enough for the stack, so the tail needs no allocated buffer.
constexpr int32_t tailFrameLength = 32;

// Tests the processor's own mode, not the override. While it holds, layout changes are merely
// stored, because selectRoutines looks the layout up again when the mode is left.
constexpr bool isBypassedOrMuted(int32_t m) noexcept
{
    return m == static_cast<int32_t>(ProcessingMode::Bypassed) || m == static_cast<int32_t>(ProcessingMode::Muted);
}

// Rounds a sample count up and keeps it representable: a NaN, negative or overflowing time must not turn into an
// arbitrary integer.
template <typename Real>
int32_t toSampleCount(Real value) noexcept
{
    // Rounding up keeps a short but non-zero time at one sample or more: 0.2 becomes 1, and 250 ms
    // at 44100 Hz gives exactly 11025.
    const Real rounded = std::ceil(value);
    // Written as a negated comparison because a NaN fails every comparison and so ends up here as
    // well, together with zero and negative values.
    if (!(rounded > 0))
        return 0;
    // As a float the int32_t maximum rounds up to 2147483648, which no longer fits the integer.
    // Comparing with >= catches that value too, so the cast below sees only numbers it can
    // represent.
    if (rounded >= static_cast<Real>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(rounded);
}

// In-place processing passes the same pointer twice and costs nothing here; memmove also allows
// partly overlapping buffers. The test on n matters because a negative count would turn into a
// huge size_t.
template <typename S>
void copySamples(const S* source, S* destination, int32_t n) noexcept
{
    if (n > 0 && source != destination)
        std::memmove(destination, source, static_cast<size_t>(n) * sizeof(S));
}

// Clearing the bytes gives 0.0 in IEEE floating point. As in copySamples, a count of zero or less
// must not reach the size conversion.
template <typename S>
void zeroSamples(S* destination, int32_t n) noexcept
{
    if (n > 0)
        std::memset(destination, 0, static_cast<size_t>(n) * sizeof(S));
}

// Relies on the two stereo-input layouts being the last ones in ChannelLayout: indices 3 and 4
// read two channels, 0 to 2 read one.
constexpr int inputsOf(int layoutIndex) noexcept
{
    return layoutIndex >= static_cast<int>(ChannelLayout::Stereo) ? 2 : 1;
}

// Mono is the single layout with one output; the other four write two.
constexpr int outputsOf(int layoutIndex) noexcept
{
    return layoutIndex == static_cast<int>(ChannelLayout::Mono) ? 1 : 2;
}

} // namespace

// Every routine and base kernel lives here, templated on sample type, layout and kernel group, so that float and
// double take identical steps and the constant routine sets can be built at compile time.
struct AudioProcessor::Dispatch
{
    // The layout is a template argument, so the choice is made at compile time, and the sample
    // type S picks the double or float overload of the virtual kernel. Settling, tail and fades
    // call this too, so a processor's own kernel runs in those states as well.
    template <int L, typename S>
    static void runActive(AudioProcessor& p, const S* const* in, S* const* out, int32_t n) noexcept
    {
        if constexpr (L == 0)
            p.processMono(in[0], out[0], n);
        else if constexpr (L == 1)
            p.processMonoToDualMono(in[0], out[0], out[1], n);
        else if constexpr (L == 2)
            p.processMonoToStereo(in[0], out[0], out[1], n);
        else if constexpr (L == 3)
            p.processStereo(in[0], in[1], out[0], out[1], n);
        else
            p.processStereoAlternative(in[0], in[1], out[0], out[1], n);
    }

    // Touches just the outputs the layout owns, since out may be a one-element array for mono.
    template <int L, typename S>
    static void mute(S* const* out, int32_t n) noexcept
    {
        for (int c = 0; c < outputsOf(L); ++c)
            zeroSamples(out[c], n);
    }

    // Two-input layouts copy left to left and right to right; one-input layouts copy the single
    // input to each output. A channel processed in place is left as it is by copySamples.
    template <int L, typename S>
    static void bypass(const S* const* in, S* const* out, int32_t n) noexcept
    {
        if constexpr (inputsOf(L) == 2) {
            copySamples(in[0], out[0], n);
            copySamples(in[1], out[1], n);
        } else {
            for (int c = 0; c < outputsOf(L); ++c)
                copySamples(in[0], out[c], n);
        }
    }

    // The order matters: the kernel writes its result into out, so the silence has to come after
    // it, and the count is advanced last because it may change the mode and publish other
    // routines.
    template <int L, typename S>
    static void settle(AudioProcessor& p, const S* const* in, S* const* out, int32_t n) noexcept
    {
        runActive<L>(p, in, out, n);
        mute<L>(out, n);
        p.advanceSettleCount(n);
    }

    // The kernel sees an uninterrupted stream of silence in frames of its own, so its response rings out over the dry
    // signal without the dry signal (or anything non-finite in it) ever reaching its state.
    template <int L, typename S>
    static void tail(AudioProcessor& p, const S* const* in, S* const* out, int32_t n) noexcept
    {
        // The dry signal goes out first, so the input has been read by the time the kernel
        // response is added on top, also when in and out are the same buffers.
        bypass<L>(in, out, n);
        S frames[2][tailFrameLength];
        // Input and output point to the same frames, so the kernels run in place here and must
        // allow it.
        const S* frameIn[2] = {frames[0], frames[1]};
        S* frameOut[2] = {frames[0], frames[1]};
        // A block of 100 samples is handled as frames of 32, 32, 32 and 4.
        for (int32_t start = 0; start < n; start += tailFrameLength) {
            const int32_t length = n - start < tailFrameLength ? n - start : tailFrameLength;
            // Needed for each frame, because the previous kernel call left its output in the same
            // memory and would otherwise be fed its own result instead of silence.
            std::memset(frames, 0, sizeof(frames));
            runActive<L>(p, frameIn, frameOut, length);
            for (int c = 0; c < outputsOf(L); ++c) {
                S* o = out[c] + start;
                for (int32_t i = 0; i < length; ++i)
                    o[i] += frames[c][i];
            }
        }
        // Counted once for the whole block, after the last frame, so a mode change triggered here
        // cannot fall between two frames.
        p.advanceSettleCount(n);
    }

    // The kernels run on the block while the input copy kept beforehand is blended in; the kernels' share follows a
    // raised cosine over the fade, whose slope is zero at both ends, so neither end of the fade is heard as a corner.
    template <int L, bool TowardActive, typename S>
    static void switchFade(AudioProcessor& p, const S* const* in, S* const* out, int32_t n) noexcept
    {
        // Blocks longer than the dry buffer are cut into pieces of at most this many samples.
        // startSwitchFade refuses to fade while the capacity is zero, because the loop below would
        // then not advance.
        const int32_t capacity = p.switchFadeCapacity;
        S* const dry = p.switchFadeDry<S>();
        const int32_t length = p.switchFadeSamples.load(std::memory_order_relaxed);
        for (int32_t start = 0; start < n; start += capacity) {
            const int32_t len = n - start < capacity ? n - start : capacity;
            const S* ins[2] = {in[0] + start, inputsOf(L) == 2 ? in[1] + start : nullptr};
            S* outs[2] = {out[0] + start, outputsOf(L) == 2 ? out[1] + start : nullptr};
            // The copy has to be made before the kernels run: when the caller processes in place,
            // they overwrite the input that the blend still needs. Channel c starts at c *
            // capacity in the buffer, which holds two channels.
            for (int c = 0; c < inputsOf(L); ++c)
                std::memcpy(dry + c * capacity, ins[c], static_cast<size_t>(len) * sizeof(S));
            runActive<L>(p, ins, outs, len);
            const int32_t position = p.switchFadePosition.load(std::memory_order_relaxed);
            for (int c = 0; c < outputsOf(L); ++c) {
                // With one input both outputs blend against the same dry channel; with two inputs
                // each output has its own.
                const S* d = dry + (inputsOf(L) == 2 ? c * capacity : 0);
                S* o = outs[c];
                for (int32_t i = 0; i < len; ++i) {
                    const double progress = raisedCosineRise(position + i, length);
                    // The kernels' share, rising when fading in and falling when fading out. At
                    // position 0 of a fade in it is 0, so the first sample equals the input and
                    // joins the bypassed signal without a step.
                    const S wet = static_cast<S>(TowardActive ? progress : 1.0 - progress);
                    // Linear blend from dry to processed: with a dry sample of 0.2, a processed
                    // one of 0.6 and a share of 0.25 the result is 0.2 + 0.25 * 0.4 = 0.3.
                    o[i] = d[i] + wet * (o[i] - d[i]);
                }
            }
            // The position stops at the fade length. A fade of 480 samples at position 448 with a
            // piece of 64 samples ends at 480, not at 512.
            const int32_t next = position + len < length ? position + len : length;
            p.switchFadePosition.store(next, std::memory_order_relaxed);
            // May be called again for later pieces of the same block, since the loop keeps running
            // this fade to the block's end. finishSwitchFade then finds that the fade is no longer
            // installed and returns.
            if (next >= length)
                p.finishSwitchFade(TowardActive);
        }
    }

    // The meeting point of all layout routines. Active and fading groups go straight to the
    // processor's main kernels, while the other four groups take the virtual kernel named after
    // the group, whose base version comes back into Dispatch to mute, bypass, settle or tail.
    template <int G, int L, typename S>
    static void runGroup(AudioProcessor& p, const S* const* in, S* const* out, int32_t n) noexcept
    {
        if constexpr (G == activeGroup) {
            runActive<L>(p, in, out, n);
        } else if constexpr (G == fadeInGroup || G == fadeOutGroup) {
            switchFade<L, G == fadeInGroup>(p, in, out, n);
        } else {
            // Through the virtual kernels, so that a processor replacing one of them (a muted kernel that keeps
            // analysing its input, say) is reached.
            if constexpr (L == 0) {
                if constexpr (G == bypassedGroup)
                    p.processMonoBypassed(in[0], out[0], n);
                else if constexpr (G == mutedGroup)
                    p.processMonoMuted(in[0], out[0], n);
                else if constexpr (G == settlingGroup)
                    p.processMonoSettling(in[0], out[0], n);
                else
                    p.processMonoTail(in[0], out[0], n);
            } else if constexpr (L == 1) {
                if constexpr (G == bypassedGroup)
                    p.processMonoToDualMonoBypassed(in[0], out[0], out[1], n);
                else if constexpr (G == mutedGroup)
                    p.processMonoToDualMonoMuted(in[0], out[0], out[1], n);
                else if constexpr (G == settlingGroup)
                    p.processMonoToDualMonoSettling(in[0], out[0], out[1], n);
                else
                    p.processMonoToDualMonoTail(in[0], out[0], out[1], n);
            } else if constexpr (L == 2) {
                if constexpr (G == bypassedGroup)
                    p.processMonoToStereoBypassed(in[0], out[0], out[1], n);
                else if constexpr (G == mutedGroup)
                    p.processMonoToStereoMuted(in[0], out[0], out[1], n);
                else if constexpr (G == settlingGroup)
                    p.processMonoToStereoSettling(in[0], out[0], out[1], n);
                else
                    p.processMonoToStereoTail(in[0], out[0], out[1], n);
            } else if constexpr (L == 3) {
                if constexpr (G == bypassedGroup)
                    p.processStereoBypassed(in[0], in[1], out[0], out[1], n);
                else if constexpr (G == mutedGroup)
                    p.processStereoMuted(in[0], in[1], out[0], out[1], n);
                else if constexpr (G == settlingGroup)
                    p.processStereoSettling(in[0], in[1], out[0], out[1], n);
                else
                    p.processStereoTail(in[0], in[1], out[0], out[1], n);
            } else {
                if constexpr (G == bypassedGroup)
                    p.processStereoAlternativeBypassed(in[0], in[1], out[0], out[1], n);
                else if constexpr (G == mutedGroup)
                    p.processStereoAlternativeMuted(in[0], in[1], out[0], out[1], n);
                else if constexpr (G == settlingGroup)
                    p.processStereoAlternativeSettling(in[0], in[1], out[0], out[1], n);
                else
                    p.processStereoAlternativeTail(in[0], in[1], out[0], out[1], n);
            }
        }
    }

    // Per-layout routines: adapt the entry-point argument lists to runGroup.
    template <int G, typename S>
    static void monoRoutine(AudioProcessor& p, const S* in, S* out, int32_t n) noexcept
    {
        // One-element arrays are enough for mono, as the helpers touch index 1 only when inputsOf
        // or outputsOf reports two channels.
        const S* ins[1] = {in};
        S* outs[1] = {out};
        runGroup<G, 0>(p, ins, outs, n);
    }

    // Serves layouts 1 and 2, which share an argument list; L keeps them apart, so each still
    // reaches its own kernel.
    template <int G, int L, typename S>
    static void monoToTwoRoutine(AudioProcessor& p, const S* in, S* out0, S* out1, int32_t n) noexcept
    {
        const S* ins[1] = {in};
        S* outs[2] = {out0, out1};
        runGroup<G, L>(p, ins, outs, n);
    }

    // Serves layouts 3 and 4 in the same way.
    template <int G, int L, typename S>
    static void stereoRoutine(AudioProcessor& p, const S* inL, const S* inR, S* outL, S* outR, int32_t n) noexcept
    {
        const S* ins[2] = {inL, inR};
        S* outs[2] = {outL, outR};
        runGroup<G, L>(p, ins, outs, n);
    }

    // Silences the channels the caller really passed, numOut of them, whatever the layout
    // expected.
    template <typename S>
    static void zeroOutputs(S* const* outputs, int32_t numOut, int32_t n) noexcept
    {
        for (int32_t c = 0; c < numOut; ++c)
            zeroSamples(outputs[c], n);
    }

    // Whole-block routines. The layout ones check that the caller passed the channels they read and write; a block
    // with fewer channels is answered with silence rather than a read past the caller's pointer arrays.
    template <int B, typename S>
    static void blockRoutine(AudioProcessor& p, const S* const* inputs, S* const* outputs, int32_t numIn,
                             int32_t numOut, int32_t n) noexcept
    {
        constexpr bool isDouble = std::is_same_v<S, double>;
        if constexpr (B == copyBlock) {
            // Channel c goes to channel c, as far as both sides have one. No kernel and no layout
            // entry point is involved.
            for (int32_t c = 0; c < numIn && c < numOut; ++c)
                copySamples(inputs[c], outputs[c], n);
        } else if constexpr (B == zeroBlock) {
            zeroOutputs(outputs, numOut, n);
        } else if constexpr (B == 0) {
            // The mono layouts read a selectable channel. The index is checked against this call's
            // channel counts, because the caller may pass fewer channels than the processor was
            // configured for.
            const int32_t mi = p.monoInputChannel;
            const int32_t mo = p.monoOutputChannel;
            if (mi < 0 || mi >= numIn || mo < 0 || mo >= numOut)
                return zeroOutputs(outputs, numOut, n);
            // Calls the public entry point rather than the layout routine itself. It comes back
            // through currentRoutines, which returns the set pinned for this block, and so reaches
            // the kernel group that belongs to it.
            if constexpr (isDouble)
                p.processMonoDouble(inputs[mi], outputs[mo], n);
            else
                p.processMonoFloat(inputs[mi], outputs[mo], n);
        } else if constexpr (B == 1 || B == 2) {
            const int32_t mi = p.monoInputChannel;
            // The input may be any channel in range, but the outputs are fixed to channels 0 and
            // 1.
            if (mi < 0 || mi >= numIn || numOut < 2)
                return zeroOutputs(outputs, numOut, n);
            if constexpr (B == 1 && isDouble)
                p.processMonoToDualMonoDouble(inputs[mi], outputs[0], outputs[1], n);
            else if constexpr (B == 1)
                p.processMonoToDualMonoFloat(inputs[mi], outputs[0], outputs[1], n);
            else if constexpr (isDouble)
                p.processMonoToStereoDouble(inputs[mi], outputs[0], outputs[1], n);
            else
                p.processMonoToStereoFloat(inputs[mi], outputs[0], outputs[1], n);
        } else {
            // Stereo uses channels 0 and 1 on both sides, so two of each must be present. Further
            // channels are not touched by this branch.
            if (numIn < 2 || numOut < 2)
                return zeroOutputs(outputs, numOut, n);
            if constexpr (B == 3 && isDouble)
                p.processStereoDouble(inputs[0], inputs[1], outputs[0], outputs[1], n);
            else if constexpr (B == 3)
                p.processStereoFloat(inputs[0], inputs[1], outputs[0], outputs[1], n);
            else if constexpr (isDouble)
                p.processStereoAlternativeDouble(inputs[0], inputs[1], outputs[0], outputs[1], n);
            else
                p.processStereoAlternativeFloat(inputs[0], inputs[1], outputs[0], outputs[1], n);
        }
    }

    // The entries are positional and follow the layout index: mono, dual mono, mono to stereo,
    // stereo, stereo alternative. They must match the member order of LayoutRoutines; the three
    // two-output kinds could not all be told apart by type.
    template <int G, typename S>
    static constexpr LayoutRoutines<S> layoutRoutines() noexcept
    {
        return {&monoRoutine<G, S>, &monoToTwoRoutine<G, 1, S>, &monoToTwoRoutine<G, 2, S>, &stereoRoutine<G, 3, S>,
                &stereoRoutine<G, 4, S>};
    }

    // The block routines depend only on the block kind and the layout routines only on the group.
    // Each set therefore has all five layouts, so a layout entry point called directly works even
    // when the set's block kind is copy or silence. The two numbers at the end let the control
    // code read back what is installed.
    template <int G, int B>
    static constexpr RoutineSet makeSet() noexcept
    {
        return {&blockRoutine<B, double>,   &blockRoutine<B, float>, layoutRoutines<G, double>(),
                layoutRoutines<G, float>(), static_cast<int8_t>(G),  static_cast<int8_t>(B)};
    }

    // Expands to one row of the table, the block kinds 0 to 6 for a fixed group, so the column
    // index equals the kind.
    template <int G, int... B>
    static constexpr std::array<RoutineSet, numBlockKinds> makeGroup(std::integer_sequence<int, B...>) noexcept
    {
        return {makeSet<G, B>()...};
    }

    // Expands to the rows in KernelGroup order, so sets[group][kind] can be indexed with the enum
    // values directly.
    template <int... G>
    static constexpr std::array<std::array<RoutineSet, numBlockKinds>, numKernelGroups>
    makeAll(std::integer_sequence<int, G...>) noexcept
    {
        return {makeGroup<G>(std::make_integer_sequence<int, numBlockKinds>())...};
    }

    // Only declared here; the definition follows the struct, because its initialiser calls
    // constexpr members that can be evaluated only once the struct is complete.
    static const std::array<std::array<RoutineSet, numBlockKinds>, numKernelGroups> sets;
};

// Built at compile time: publishing a mode or layout change is then one pointer store into constant data.
constexpr std::array<std::array<AudioProcessor::RoutineSet, numBlockKinds>, numKernelGroups>
    AudioProcessor::Dispatch::sets = makeAll(std::make_integer_sequence<int, numKernelGroups>());

// --- construction and configuration -------------------------------------------------------------------------------

AudioProcessor::AudioProcessor(int32_t numIn, int32_t numOut, float rate)
    : sampleRate(rate), numInputs(numIn > 0 ? numIn : 0), numOutputs(numOut > 0 ? numOut : 0), settleRate(rate),
      channelInfos(static_cast<size_t>(numInputs))
{
    // The settle time starts at 250 ms, for example 12000 samples at 48000 Hz.
    settleSamples.store(toSampleCount(rate * 250.0f / 1000.0f), std::memory_order_relaxed);
    // A valid set must be in place before selectRoutines runs, as that method reads the previous
    // set through this pointer to decide on fades and block kinds.
    routines.store(&Dispatch::sets[activeGroup][0], std::memory_order_release);
    // Replaces the provisional set by the one for the initial mode, layout and channel counts.
    // Virtual calls made from here reach the versions of this class, since the derived object does
    // not exist yet.
    selectRoutines();
}

AudioProcessor::~AudioProcessor() = default;

// Settle time first, then the checks, then the stored rate, then the hooks. prepareSampleRate and
// sampleRateChanged can therefore read the new rate from the member. A settle time of 12000
// samples at 48000 Hz stands for 250 ms and becomes 24000 samples at 96000 Hz.
void AudioProcessor::setSampleRate(float rate)
{
    // The settle time is kept in samples, so it is carried over to the new rate on every call, also when the rate is
    // then found unchanged or rejected.
    const double milliseconds = settleSamples.load(std::memory_order_relaxed) * 1000.0 / settleRate;
    settleSamples.store(toSampleCount(rate * milliseconds / 1000.0), std::memory_order_relaxed);
    // Kept apart from sampleRate, because it names the rate that settleSamples currently refers
    // to, and this is updated even when the new rate is refused below.
    settleRate = rate;

    if (rate == sampleRate)
        return;
    if (!validateSampleRate(rate).wasOk())
        return;
    const float oldRate = sampleRate;
    sampleRate = rate;
    // The fade is configured in milliseconds, so its sample count is derived anew: 10 ms is 480
    // samples at 48000 Hz and 960 at 96000 Hz.
    switchFadeSamples.store(toSampleCount(switchFadeMs * rate / 1000.0f), std::memory_order_relaxed);
    prepareSampleRate(rate);
    sampleRateChanged(oldRate, rate);
}

// An unchanged or refused size leaves everything as it was. The member is set before
// allocateSwitchFade, which sizes the dry buffers from it, and the buffers exist before the hooks
// run.
void AudioProcessor::setBlockSize(int32_t size)
{
    if (size == blockSize)
        return;
    if (!validateBlockSize(size).wasOk())
        return;
    const int32_t oldSize = blockSize;
    blockSize = size;
    allocateSwitchFade();
    prepareBlockSize(size);
    blockSizeChanged(oldSize, size);
}

void AudioProcessor::reset() noexcept
{
    resetState();
}

// Leaves the copying to doCopyState, which does nothing unless a processor overrides it.
void AudioProcessor::copyStateFrom(const AudioProcessor& other)
{
    doCopyState(other);
}

void AudioProcessor::copyBuffersFrom(const AudioProcessor& other)
{
    doCopyBuffers(other);
}

// --- entry points ---------------------------------------------------------------------------------------------------

const AudioProcessor::RoutineSet& AudioProcessor::currentRoutines() const noexcept
{
    // Inside a block this is the pinned set, so a mode change in the middle of the block, by
    // another thread or by advanceSettleCount, takes effect at the next block. An entry point
    // called on its own finds no pinned set and loads the published one.
    return blockRoutines != nullptr ? *blockRoutines : *routines.load(std::memory_order_acquire);
}

void AudioProcessor::processDouble(const double* const* inputs, double* const* outputs, int32_t numIn, int32_t numOut,
                                   int32_t numSamples) noexcept
{
    // The earlier value is kept and put back at the end, so a nested block call on the same
    // processor does not drop the outer block's set. blockRoutines is a plain pointer, so blocks
    // of one processor must not run on two threads at once.
    const RoutineSet* outer = blockRoutines;
    const RoutineSet* set = routines.load(std::memory_order_acquire);
    blockRoutines = set;
    set->doubleBlock(*this, inputs, outputs, numIn, numOut, numSamples);
    blockRoutines = outer;
}

void AudioProcessor::processFloat(const float* const* inputs, float* const* outputs, int32_t numIn, int32_t numOut,
                                  int32_t numSamples) noexcept
{
    // Same pinning as in processDouble, with the float routines of the set.
    const RoutineSet* outer = blockRoutines;
    const RoutineSet* set = routines.load(std::memory_order_acquire);
    blockRoutines = set;
    set->floatBlock(*this, inputs, outputs, numIn, numOut, numSamples);
    blockRoutines = outer;
}

void AudioProcessor::processMonoDouble(const double* in, double* out, int32_t n) noexcept
{
    // Works alone as well as from blockRoutine. It checks no channel counts, so the caller must
    // pass valid buffers of n samples; the same goes for the other layout entry points.
    currentRoutines().doubleLayouts.mono(*this, in, out, n);
}

void AudioProcessor::processMonoFloat(const float* in, float* out, int32_t n) noexcept
{
    currentRoutines().floatLayouts.mono(*this, in, out, n);
}

void AudioProcessor::processMonoToDualMonoDouble(const double* in, double* out0, double* out1, int32_t n) noexcept
{
    currentRoutines().doubleLayouts.monoToDualMono(*this, in, out0, out1, n);
}

void AudioProcessor::processMonoToDualMonoFloat(const float* in, float* out0, float* out1, int32_t n) noexcept
{
    currentRoutines().floatLayouts.monoToDualMono(*this, in, out0, out1, n);
}

void AudioProcessor::processMonoToStereoDouble(const double* in, double* out0, double* out1, int32_t n) noexcept
{
    currentRoutines().doubleLayouts.monoToStereo(*this, in, out0, out1, n);
}

void AudioProcessor::processMonoToStereoFloat(const float* in, float* out0, float* out1, int32_t n) noexcept
{
    currentRoutines().floatLayouts.monoToStereo(*this, in, out0, out1, n);
}

void AudioProcessor::processStereoDouble(const double* inL, const double* inR, double* outL, double* outR,
                                         int32_t n) noexcept
{
    currentRoutines().doubleLayouts.stereo(*this, inL, inR, outL, outR, n);
}

void AudioProcessor::processStereoFloat(const float* inL, const float* inR, float* outL, float* outR,
                                        int32_t n) noexcept
{
    currentRoutines().floatLayouts.stereo(*this, inL, inR, outL, outR, n);
}

void AudioProcessor::processStereoAlternativeDouble(const double* inL, const double* inR, double* outL, double* outR,
                                                    int32_t n) noexcept
{
    currentRoutines().doubleLayouts.stereoAlternative(*this, inL, inR, outL, outR, n);
}

void AudioProcessor::processStereoAlternativeFloat(const float* inL, const float* inR, float* outL, float* outR,
                                                   int32_t n) noexcept
{
    currentRoutines().floatLayouts.stereoAlternative(*this, inL, inR, outL, outR, n);
}

// --- queries --------------------------------------------------------------------------------------------------------

bool AudioProcessor::getLayoutSupport(int32_t layoutIndex) const
{
    // Without at least one input and one output no layout is possible, and blockKindForLayout then
    // answers with silence.
    if (numInputs <= 0 || numOutputs <= 0)
        return false;
    switch (static_cast<ChannelLayout>(layoutIndex)) {
    case ChannelLayout::Mono:
        // One channel on each side is enough, which the test above has already established.
        return true;
    case ChannelLayout::MonoToDualMono:
    case ChannelLayout::MonoToStereo:
        return numOutputs >= 2;
    case ChannelLayout::Stereo:
    case ChannelLayout::StereoAlternative:
        return numInputs >= 2 && numOutputs >= 2;
    }
    // Reached for an index that matches no layout.
    return false;
}

// A bypass in either the override or the own mode is enough to report the bypass latency. It
// depends on the stored modes, not on the installed routines, so the value changes as soon as the
// mode does, while a fade may still be running.
float AudioProcessor::getLatency() const
{
    constexpr int32_t bypassed = static_cast<int32_t>(ProcessingMode::Bypassed);
    if (overrideMode.load(std::memory_order_relaxed) == bypassed || mode.load(std::memory_order_relaxed) == bypassed)
        return getBypassLatency();
    return getProcessingLatency();
}

// Null for an index outside the inputs. The pointer refers into channelInfos and becomes invalid
// when setNumInputs refills that vector.
const AudioProcessor::ChannelInfo* AudioProcessor::getChannelInfo(int32_t index) const
{
    if (index < 0 || index >= static_cast<int32_t>(channelInfos.size()))
        return nullptr;
    return &channelInfos[static_cast<size_t>(index)];
}

float AudioProcessor::getProcessingLatency() const
{
    return 0.0f;
}

float AudioProcessor::getBypassLatency() const
{
    return 0.0f;
}

// --- control --------------------------------------------------------------------------------------------------------

void AudioProcessor::publish(int kernelGroup, int blockKind) noexcept
{
    // The release store pairs with the acquire loads at the start of a block. The pointed-to sets
    // are constant and live as long as the program, so a block still using the previous one needs
    // no protection.
    routines.store(&Dispatch::sets[static_cast<size_t>(kernelGroup)][static_cast<size_t>(blockKind)],
                   std::memory_order_release);
}

// For example, layout 3 (stereo) with one input and two outputs is not supported and yields
// zeroBlock, while with two inputs it yields 3.
int8_t AudioProcessor::blockKindForLayout(int32_t layoutIndex) const noexcept
{
    // A layout the channel counts cannot serve would make the specialised processors convert into scratch channels
    // they do not have; it is answered with silence instead.
    if (layoutIndex < 0 || layoutIndex >= numLayouts || !getLayoutSupport(layoutIndex))
        return zeroBlock;
    return static_cast<int8_t>(layoutIndex);
}

// Turns the stored modes and layout into one published set. Modes 11 and 12 choose their own block
// kind and return early; modes 10, 13 and 14 need the layout and go on to the end. An unknown mode
// leaves the installed routines in place.
void AudioProcessor::selectRoutines() noexcept
{
    // 10 in the override means "no override", so the processor's own mode decides; other values
    // take precedence over it.
    const int32_t effective = overrideMode.load(std::memory_order_relaxed) != 10
                                  ? overrideMode.load(std::memory_order_relaxed)
                                  : mode.load(std::memory_order_relaxed);
    // Read before anything is published, because the set being left decides whether a fade is
    // possible and in which layout it runs.
    const RoutineSet* const previous = routines.load(std::memory_order_relaxed);
    int group = 0;
    switch (effective) {
    case 10:
        group = startSwitchFade(previous, true) ? fadeInGroup : activeGroup;
        break;
    case 11:
        if (startSwitchFade(previous, false))
            publish(fadeOutGroup, previous->blockKind);
        else
            publish(bypassedGroup, copyBlock);
        return;
    case 12:
        // Muting takes effect without a fade and without running the main kernels.
        publish(mutedGroup, zeroBlock);
        return;
    case 13:
    case 14:
        // Settling and tail are timed from their start, so a count left over from an earlier run
        // must not shorten this one.
        settleCount.store(0, std::memory_order_relaxed);
        group = effective == 13 ? settlingGroup : tailGroup;
        break;
    default:
        return;
    }
    if (isBypassedOrMuted(mode.load(std::memory_order_relaxed))) {
        publish(group, routines.load(std::memory_order_relaxed)->blockKind);
        return;
    }
    // The layout may have been changed while the mode was bypassed or muted, where it is only
    // stored, so the block kind is worked out afresh and layoutChanged reports it after
    // publishing.
    const int32_t current = layout.load(std::memory_order_relaxed);
    publish(group, blockKindForLayout(current));
    layoutChanged(current);
}

// Decides from the set being left whether the switch is faded and prepares the position; the
// caller publishes the fade set. Fades exist between active and bypassed only. Coming from muted,
// settling or tail the result is false and the switch is immediate.
bool AudioProcessor::startSwitchFade(const RoutineSet* previous, bool towardActive) noexcept
{
    // No fade without a length, and none before the dry buffers have been allocated.
    const int32_t length = switchFadeSamples.load(std::memory_order_relaxed);
    if (length <= 0 || switchFadeCapacity <= 0)
        return false;
    const int from = previous->kernelGroup;
    const int32_t position = switchFadePosition.load(std::memory_order_relaxed);
    // A fade turned back halfway starts from the blend it has reached: the raised cosine is symmetric, so the
    // position mirrored about the middle gives the same share.
    if (from == (towardActive ? fadeOutGroup : fadeInGroup)) {
        // With a length of 480, a fade in stopped at 120 continues as a fade out at 360. The
        // kernels' share is about 0.146 in both cases, so the level does not jump.
        switchFadePosition.store(length - (position < length ? position : length), std::memory_order_relaxed);
        return true;
    }
    // The fade already runs in the wanted direction, so it carries on from its present position.
    if (from == (towardActive ? fadeInGroup : fadeOutGroup))
        return true;
    if (from == (towardActive ? bypassedGroup : activeGroup)) {
        switchFadePosition.store(0, std::memory_order_relaxed);
        return true;
    }
    return false;
}

void AudioProcessor::finishSwitchFade(bool towardActive) noexcept
{
    // Only the fade that is still installed ends here: a mode change made meanwhile by another thread has published
    // its own routines, which stay.
    const RoutineSet* expected = routines.load(std::memory_order_relaxed);
    // Also ends repeated calls from the later pieces of a long block, when the follow-up set is
    // already installed.
    if (expected->kernelGroup != (towardActive ? fadeInGroup : fadeOutGroup))
        return;
    // Going active keeps the block kind, which may have changed with the layout during the fade.
    // Going bypassed replaces it by the plain copy.
    const RoutineSet* target = towardActive ? &Dispatch::sets[activeGroup][static_cast<size_t>(expected->blockKind)]
                                            : &Dispatch::sets[bypassedGroup][copyBlock];
    // If another thread publishes between the load above and this exchange, the pointer no longer
    // equals expected, the exchange fails and the newer set stays.
    routines.compare_exchange_strong(expected, target, std::memory_order_release, std::memory_order_relaxed);
}

void AudioProcessor::setSwitchFadeTime(float milliseconds)
{
    // A NaN, infinite, zero or negative time becomes 0, which startSwitchFade takes as "switch
    // without a fade".
    switchFadeMs = std::isfinite(milliseconds) && milliseconds > 0.0f ? milliseconds : 0.0f;
    switchFadeSamples.store(toSampleCount(switchFadeMs * sampleRate / 1000.0f), std::memory_order_relaxed);
    // Block size and fade time may be set in either order, as both setters call the allocation and
    // it acts once both values are known.
    allocateSwitchFade();
}

void AudioProcessor::allocateSwitchFade()
{
    // Two channels of input copy per precision; the capacity only grows, so a processor that may be running keeps
    // valid buffers when the time is set again.
    if (switchFadeMs <= 0.0f || blockSize <= switchFadeCapacity)
        return;
    // Twice the block size, as the two channels lie one after the other in a single vector.
    switchFadeDryDouble.assign(static_cast<size_t>(blockSize) * 2, 0.0);
    switchFadeDryFloat.assign(static_cast<size_t>(blockSize) * 2, 0.0f);
    switchFadeCapacity = blockSize;
}

bool AudioProcessor::isSwitchFading() const noexcept
{
    // Looks at the installed set rather than the modes, so it turns false as soon as
    // finishSwitchFade has replaced the fade.
    const int group = routines.load(std::memory_order_relaxed)->kernelGroup;
    return group == fadeInGroup || group == fadeOutGroup;
}

// Changes just the block kind and keeps the kernel group, so a settling, tail or fade in progress
// continues in the new layout with its count or position unchanged.
void AudioProcessor::installBlockRoutineForLayout() noexcept
{
    if (isBypassedOrMuted(mode.load(std::memory_order_relaxed)))
        return;
    publish(routines.load(std::memory_order_relaxed)->kernelGroup,
            blockKindForLayout(layout.load(std::memory_order_relaxed)));
}

void AudioProcessor::setChannelLayout(int32_t newLayout) noexcept
{
    // Stored in any case, so that a layout set while bypassed or muted is picked up by
    // selectRoutines later, which then also calls layoutChanged.
    layout.store(newLayout, std::memory_order_relaxed);
    if (isBypassedOrMuted(mode.load(std::memory_order_relaxed)))
        return;
    installBlockRoutineForLayout();
    layoutChanged(newLayout);
}

// modeWillChange still sees the old mode and modeChanged runs with the new routines published.
// advanceSettleCount calls this from within a block, so both hooks can run on the audio thread.
// Setting the current mode again does nothing and does not restart a settle count.
void AudioProcessor::setProcessingMode(int32_t newMode) noexcept
{
    if (newMode == mode.load(std::memory_order_relaxed))
        return;
    modeWillChange(newMode);
    mode.store(newMode, std::memory_order_relaxed);
    selectRoutines();
    modeChanged(newMode);
}

void AudioProcessor::setOverrideMode(int32_t newMode, bool force) noexcept
{
    if (newMode == overrideMode.load(std::memory_order_relaxed))
        return;
    // The hook may put the own mode into Tail first; then the override waits for the tail to end instead of
    // replacing its routines.
    overrideModeWillChange(newMode, force);
    // Stored even when the routines stay as they are. When the tail or settling ends,
    // setProcessingMode calls selectRoutines, which then finds this override and applies it.
    overrideMode.store(newMode, std::memory_order_relaxed);
    const int32_t own = mode.load(std::memory_order_relaxed);
    // force replaces the routines at once, cutting a running tail or settling short.
    if (force ||
        (own != static_cast<int32_t>(ProcessingMode::Settling) && own != static_cast<int32_t>(ProcessingMode::Tail)))
        selectRoutines();
    overrideModeChanged(newMode);
}

float AudioProcessor::getSettleTimeMs() const noexcept
{
    // Converts back with settleRate, the rate the sample count refers to: 12000 samples at 48000
    // Hz give 250 ms. A rate of zero or less gives 0 instead of a division by zero.
    return settleRate > 0.0f ? static_cast<float>(settleSamples.load(std::memory_order_relaxed) * 1000.0 / settleRate)
                             : 0.0f;
}

// Sets how long settling and tail last and which mode follows them. It does not start them: that
// takes a mode or override change. With restart false, a count in progress is kept and measured
// against the new length.
void AudioProcessor::setSettleTime(float milliseconds, int32_t targetMode, bool restart) noexcept
{
    settleSamples.store(toSampleCount(milliseconds * settleRate / 1000.0f), std::memory_order_relaxed);
    settleTargetMode.store(targetMode, std::memory_order_relaxed);
    if (restart)
        settleCount.store(0, std::memory_order_relaxed);
}

void AudioProcessor::advanceSettleCount(int32_t numSamples) noexcept
{
    // Adds only while the sum still fits, so the count cannot wrap to a negative value and seem to
    // start again.
    if (numSamples > 0 &&
        settleCount.load(std::memory_order_relaxed) <= std::numeric_limits<int32_t>::max() - numSamples)
        settleCount.fetch_add(numSamples, std::memory_order_relaxed);
    const int32_t target = settleTargetMode.load(std::memory_order_relaxed);
    // With 12000 settle samples and blocks of 512, the count is 11776 after 23 blocks and 12288
    // after 24, so the mode changes at the end of the 24th. The second test avoids a call when the
    // target is already the current mode.
    if (settleCount.load(std::memory_order_relaxed) >= settleSamples.load(std::memory_order_relaxed) &&
        mode.load(std::memory_order_relaxed) != target)
        setProcessingMode(target);
}

void AudioProcessor::setNumInputs(int32_t n)
{
    if (n < 0 || n == numInputs)
        return;
    // With a single channel any other index would be out of range, and blockRoutine would answer
    // the mono layouts with silence.
    if (n == 1)
        monoInputChannel = 0;
    // Resets the info of all channels to defaults, also of those that remain, so it has to be set
    // again afterwards.
    channelInfos.assign(static_cast<size_t>(n), ChannelInfo{});
    // The new count must be stored before the block routine is chosen, as getLayoutSupport reads
    // it, and the scratch channels are allocated before the routine that may use them is
    // published. Going from two inputs to one turns the stereo layouts into silence.
    numInputs = n;
    allocateInputScratch(n);
    installBlockRoutineForLayout();
}

void AudioProcessor::setNumOutputs(int32_t n)
{
    if (n < 0 || n == numOutputs)
        return;
    // Same reason as for the mono input in setNumInputs.
    if (n == 1)
        monoOutputChannel = 0;
    numOutputs = n;
    allocateOutputScratch(n);
    installBlockRoutineForLayout();
}

// The hook runs only for a value that differs from the stored one, and finds the new tempo already
// stored. setTransportState follows the same pattern.
void AudioProcessor::setTempo(float bpm) noexcept
{
    if (bpm == tempo.load(std::memory_order_relaxed))
        return;
    tempo.store(bpm, std::memory_order_relaxed);
    tempoChanged(bpm);
}

void AudioProcessor::setTransportState(int64_t value) noexcept
{
    if (value == transportState.load(std::memory_order_relaxed))
        return;
    transportState.store(value, std::memory_order_relaxed);
    transportChanged(value);
}

void AudioProcessor::setChannelInfo(int32_t index, const ChannelInfo& info)
{
    if (index < 0 || index >= static_cast<int32_t>(channelInfos.size()))
        return;
    // The info is stored before the hook, so an override may read it back through getChannelInfo.
    // An index outside the inputs is ignored and the hook does not run.
    channelInfos[static_cast<size_t>(index)] = info;
    channelInfoChanged(index, info);
}

// --- hooks ----------------------------------------------------------------------------------------------------------

Result AudioProcessor::validateSampleRate(float)
{
    // Accepts any rate. An override that returns a failure makes setSampleRate keep the current
    // rate and skip the prepare and change hooks.
    return Result::success();
}
Result AudioProcessor::validateBlockSize(int32_t)
{
    return Result::success();
}
// Empty defaults, so a processor overrides only what it needs. For the rate and the block size the
// prepare hook runs first and the changed hook second, the latter with the old and the new value.
void AudioProcessor::sampleRateChanged(float, float) {}
void AudioProcessor::prepareSampleRate(float) {}
void AudioProcessor::blockSizeChanged(int32_t, int32_t) {}
void AudioProcessor::prepareBlockSize(int32_t) {}
void AudioProcessor::resetState() noexcept {}
void AudioProcessor::doCopyState(const AudioProcessor&) {}
void AudioProcessor::doCopyBuffers(const AudioProcessor& other)
{
    // A processor that overrides doCopyState alone gets the same copy through copyBuffersFrom; one
    // with extra buffers to copy overrides this hook too.
    doCopyState(other);
}
void AudioProcessor::tempoChanged(float) noexcept {}
void AudioProcessor::transportChanged(int64_t) noexcept {}
void AudioProcessor::overrideModeWillChange(int32_t, bool) noexcept {}
void AudioProcessor::overrideModeChanged(int32_t) noexcept {}
void AudioProcessor::modeWillChange(int32_t) noexcept {}
void AudioProcessor::modeChanged(int32_t) noexcept {}
void AudioProcessor::layoutChanged(int32_t) noexcept {}
void AudioProcessor::allocateInputScratch(int32_t) {}
void AudioProcessor::allocateOutputScratch(int32_t) {}
void AudioProcessor::channelInfoChanged(int32_t, const ChannelInfo&) {}

// --- kernels --------------------------------------------------------------------------------------------------------

void AudioProcessor::processMono(const double*, double*, int32_t) noexcept {}
// The base kernels write nothing, so the output keeps its former content. A processor overrides
// them for the precisions and layouts it serves.
void AudioProcessor::processMono(const float*, float*, int32_t) noexcept {}
void AudioProcessor::processStereo(const double*, const double*, double*, double*, int32_t) noexcept {}
void AudioProcessor::processStereo(const float*, const float*, float*, float*, int32_t) noexcept {}
void AudioProcessor::processStereoAlternative(const double*, const double*, double*, double*, int32_t) noexcept {}
void AudioProcessor::processStereoAlternative(const float*, const float*, float*, float*, int32_t) noexcept {}

void AudioProcessor::processMonoToStereo(const double* in, double* out0, double* out1, int32_t n) noexcept
{
    // The mono kernel runs once and its result is duplicated. A second run for the other channel
    // would advance the kernel's state twice per sample.
    processMono(in, out0, n);
    copySamples(out0, out1, n);
}

void AudioProcessor::processMonoToStereo(const float* in, float* out0, float* out1, int32_t n) noexcept
{
    processMono(in, out0, n);
    copySamples(out0, out1, n);
}

void AudioProcessor::processMonoToDualMono(const double* in, double* out0, double* out1, int32_t n) noexcept
{
    // Same default as processMonoToStereo; the two layouts differ only when a processor overrides
    // one of them.
    processMono(in, out0, n);
    copySamples(out0, out1, n);
}

void AudioProcessor::processMonoToDualMono(const float* in, float* out0, float* out1, int32_t n) noexcept
{
    processMono(in, out0, n);
    copySamples(out0, out1, n);
}

// The base kernels of the muted, settling, tail and bypassed groups, each a double and a float overload per layout.
#define VANTOR_MODE_KERNELS(Suffix, call)                                                                              \
    void AudioProcessor::processMono##Suffix(const double* in, double* out, int32_t n) noexcept                        \
    {                                                                                                                  \
        const double* ins[1] = {in};                                                                                   \
        double* outs[1] = {out};                                                                                       \
        call(0);                                                                                                       \
    }                                                                                                                  \
    void AudioProcessor::processMono##Suffix(const float* in, float* out, int32_t n) noexcept                          \
    {                                                                                                                  \
        const float* ins[1] = {in};                                                                                    \
        float* outs[1] = {out};                                                                                        \
        call(0);                                                                                                       \
    }                                                                                                                  \
    void AudioProcessor::processMonoToDualMono##Suffix(const double* in, double* o0, double* o1, int32_t n) noexcept   \
    {                                                                                                                  \
        const double* ins[1] = {in};                                                                                   \
        double* outs[2] = {o0, o1};                                                                                    \
        call(1);                                                                                                       \
    }                                                                                                                  \
    void AudioProcessor::processMonoToDualMono##Suffix(const float* in, float* o0, float* o1, int32_t n) noexcept      \
    {                                                                                                                  \
        const float* ins[1] = {in};                                                                                    \
        float* outs[2] = {o0, o1};                                                                                     \
        call(1);                                                                                                       \
    }                                                                                                                  \
    void AudioProcessor::processMonoToStereo##Suffix(const double* in, double* o0, double* o1, int32_t n) noexcept     \
    {                                                                                                                  \
        const double* ins[1] = {in};                                                                                   \
        double* outs[2] = {o0, o1};                                                                                    \
        call(2);                                                                                                       \
    }                                                                                                                  \
    void AudioProcessor::processMonoToStereo##Suffix(const float* in, float* o0, float* o1, int32_t n) noexcept        \
    {                                                                                                                  \
        const float* ins[1] = {in};                                                                                    \
        float* outs[2] = {o0, o1};                                                                                     \
        call(2);                                                                                                       \
    }                                                                                                                  \
    void AudioProcessor::processStereo##Suffix(const double* inL, const double* inR, double* oL, double* oR,           \
                                               int32_t n) noexcept                                                     \
    {                                                                                                                  \
        const double* ins[2] = {inL, inR};                                                                             \
        double* outs[2] = {oL, oR};                                                                                    \
        call(3);                                                                                                       \
    }                                                                                                                  \
    void AudioProcessor::processStereo##Suffix(const float* inL, const float* inR, float* oL, float* oR,               \
                                               int32_t n) noexcept                                                     \
    {                                                                                                                  \
        const float* ins[2] = {inL, inR};                                                                              \
        float* outs[2] = {oL, oR};                                                                                     \
        call(3);                                                                                                       \
    }                                                                                                                  \
    void AudioProcessor::processStereoAlternative##Suffix(const double* inL, const double* inR, double* oL,            \
                                                          double* oR, int32_t n) noexcept                              \
    {                                                                                                                  \
        const double* ins[2] = {inL, inR};                                                                             \
        double* outs[2] = {oL, oR};                                                                                    \
        call(4);                                                                                                       \
    }                                                                                                                  \
    void AudioProcessor::processStereoAlternative##Suffix(const float* inL, const float* inR, float* oL, float* oR,    \
                                                          int32_t n) noexcept                                          \
    {                                                                                                                  \
        const float* ins[2] = {inL, inR};                                                                              \
        float* outs[2] = {oL, oR};                                                                                     \
        call(4);                                                                                                       \
    }

// Muting needs no input, so the comma expression marks ins as used and avoids a warning about an
// unused variable. The macro bodies have no final semicolon, as the place of the call supplies it.
#define VANTOR_CALL_MUTE(L) Dispatch::mute<L>(outs, n), (void)ins
#define VANTOR_CALL_BYPASS(L) Dispatch::bypass<L>(ins, outs, n)
// Settling and tail need the processor itself, both to run its main kernels and to advance its
// settle count.
#define VANTOR_CALL_SETTLE(L) Dispatch::settle<L>(*this, ins, outs, n)
#define VANTOR_CALL_TAIL(L) Dispatch::tail<L>(*this, ins, outs, n)

// Each line defines ten members, two precisions for five layouts, so 40 in total. They must come
// after Dispatch, whose templates they instantiate. An override of one of them can call the base
// version to keep the standard output and add its own work.
VANTOR_MODE_KERNELS(Muted, VANTOR_CALL_MUTE)
VANTOR_MODE_KERNELS(Bypassed, VANTOR_CALL_BYPASS)
VANTOR_MODE_KERNELS(Settling, VANTOR_CALL_SETTLE)
VANTOR_MODE_KERNELS(Tail, VANTOR_CALL_TAIL)

#undef VANTOR_CALL_MUTE
#undef VANTOR_CALL_BYPASS
#undef VANTOR_CALL_SETTLE
#undef VANTOR_CALL_TAIL
#undef VANTOR_MODE_KERNELS

} // namespace Vantor
