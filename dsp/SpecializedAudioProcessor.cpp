/*
 * Lets a processor that computes in one precision take blocks of the other. Each entry point below
 * packs its channel pointers into small arrays and names its layout by number, and
 * processConverted does the rest: check the scratch, convert in, run the installed routine,
 * convert out. The scratch belongs to the processor and is shared by these layouts, so a block
 * overwrites what the previous one left there.
 */
#include "dsp/SpecializedAudioProcessor.h"

#include <cstring>
#include <type_traits>

namespace Vantor {

namespace {

// Converts one sample at a time by cast; a count of zero or less leaves the destination untouched.
template <typename From, typename To>
void convertSamples(const From* source, To* destination, int32_t n) noexcept
{
    for (int32_t i = 0; i < n; ++i)
        destination[i] = static_cast<To>(source[i]);
}

} // namespace

// Layout selects both the channel counts and the routine: 0 mono, 1 mono to dual mono, 2 mono to
// stereo, 3 stereo, 4 alternative stereo. Other is the caller's sample type, T the one computed
// in. As the template body sits in this source file, the calls further down are what instantiate
// it.
template <typename T>
template <int Layout, typename Other>
void BaseSpecializedAudioProcessor<T>::processConverted(const Other* const* inputs, Other* const* outputs,
                                                        int32_t n) noexcept
{
    // Layouts 0 to 2 read one input and only layout 0 writes one output, so layout 2 gives numIn 1
    // and numOut 2.
    constexpr int numIn = Layout >= 3 ? 2 : 1;
    constexpr int numOut = Layout == 0 ? 1 : 2;
    // Both the length and the number of buffers are checked before any pointer is taken from the
    // scratch. The n > 0 test below matters because a negative count cast to size_t would become a
    // huge size.
    if (n > scratchLength || static_cast<int>(inputScratch.size()) < numIn ||
        static_cast<int>(outputScratch.size()) < numOut) {
        // Converting would run past the buffers the owner prepared; silence is the one safe answer.
        for (int c = 0; c < numOut; ++c)
            if (n > 0)
                std::memset(outputs[c], 0, static_cast<size_t>(n) * sizeof(Other));
        return;
    }
    // Entries beyond the layout's channel count stay null and are not passed to a routine.
    T* in[2] = {};
    T* out[2] = {};
    for (int c = 0; c < numIn; ++c) {
        in[c] = inputScratch[static_cast<size_t>(c)].get();
        // All inputs are read here, before any output is written, so a caller may pass the same
        // buffer for input and output.
        convertSamples(inputs[c], in[c], n);
    }
    for (int c = 0; c < numOut; ++c)
        out[c] = outputScratch[static_cast<size_t>(c)].get();

    // The set is fetched for each block, so a routine installed since the last block takes effect
    // here.
    const RoutineSet& set = currentRoutines();
    // if constexpr drops the branch for the other precision, so both returns can name tables of
    // different types.
    const LayoutRoutines<T>& routines = [&]() -> const LayoutRoutines<T>& {
        if constexpr (std::is_same_v<T, double>)
            return set.doubleLayouts;
        else
            return set.floatLayouts;
    }();
    // Resolved at compile time: each instantiation contains a single routine call.
    if constexpr (Layout == 0)
        routines.mono(*this, in[0], out[0], n);
    else if constexpr (Layout == 1)
        routines.monoToDualMono(*this, in[0], out[0], out[1], n);
    else if constexpr (Layout == 2)
        routines.monoToStereo(*this, in[0], out[0], out[1], n);
    else if constexpr (Layout == 3)
        routines.stereo(*this, in[0], in[1], out[0], out[1], n);
    else
        routines.stereoAlternative(*this, in[0], in[1], out[0], out[1], n);

    // Results go back only after the routine has finished with the whole block.
    for (int c = 0; c < numOut; ++c)
        convertSamples(out[c], outputs[c], n);
}

SpecializedAudioProcessor<double>::SpecializedAudioProcessor(int32_t numIn, int32_t numOut, float rate)
    : BaseSpecializedAudioProcessor<double>(numIn, numOut, rate)
{}

void SpecializedAudioProcessor<double>::processMonoFloat(const float* in, float* out, int32_t n) noexcept
{
    // The array sizes must match the channel counts processConverted derives from the layout
    // number: one input and one output for layout 0.
    const float* ins[1] = {in};
    float* outs[1] = {out};
    processConverted<0>(ins, outs, n);
}

void SpecializedAudioProcessor<double>::processMonoToDualMonoFloat(const float* in, float* out0, float* out1,
                                                                   int32_t n) noexcept
{
    const float* ins[1] = {in};
    float* outs[2] = {out0, out1};
    processConverted<1>(ins, outs, n);
}

void SpecializedAudioProcessor<double>::processMonoToStereoFloat(const float* in, float* out0, float* out1,
                                                                 int32_t n) noexcept
{
    // Same arrays as for dual mono; only the layout number differs, and it decides which routine
    // runs.
    const float* ins[1] = {in};
    float* outs[2] = {out0, out1};
    processConverted<2>(ins, outs, n);
}

void SpecializedAudioProcessor<double>::processStereoFloat(const float* inL, const float* inR, float* outL, float* outR,
                                                           int32_t n) noexcept
{
    // Left comes first in both arrays, since processConverted passes entry 0 as left and entry 1
    // as right.
    const float* ins[2] = {inL, inR};
    float* outs[2] = {outL, outR};
    processConverted<3>(ins, outs, n);
}

void SpecializedAudioProcessor<double>::processStereoAlternativeFloat(const float* inL, const float* inR, float* outL,
                                                                      float* outR, int32_t n) noexcept
{
    const float* ins[2] = {inL, inR};
    float* outs[2] = {outL, outR};
    processConverted<4>(ins, outs, n);
}

SpecializedAudioProcessor<float>::SpecializedAudioProcessor(int32_t numIn, int32_t numOut, float rate)
    : BaseSpecializedAudioProcessor<float>(numIn, numOut, rate)
{}

void SpecializedAudioProcessor<float>::processMonoDouble(const double* in, double* out, int32_t n) noexcept
{
    const double* ins[1] = {in};
    double* outs[1] = {out};
    // Here T is float, so the same template narrows on the way in and widens on the way out.
    processConverted<0>(ins, outs, n);
}

void SpecializedAudioProcessor<float>::processMonoToDualMonoDouble(const double* in, double* out0, double* out1,
                                                                   int32_t n) noexcept
{
    const double* ins[1] = {in};
    double* outs[2] = {out0, out1};
    processConverted<1>(ins, outs, n);
}

void SpecializedAudioProcessor<float>::processMonoToStereoDouble(const double* in, double* out0, double* out1,
                                                                 int32_t n) noexcept
{
    const double* ins[1] = {in};
    double* outs[2] = {out0, out1};
    processConverted<2>(ins, outs, n);
}

void SpecializedAudioProcessor<float>::processStereoDouble(const double* inL, const double* inR, double* outL,
                                                           double* outR, int32_t n) noexcept
{
    const double* ins[2] = {inL, inR};
    double* outs[2] = {outL, outR};
    processConverted<3>(ins, outs, n);
}

void SpecializedAudioProcessor<float>::processStereoAlternativeDouble(const double* inL, const double* inR,
                                                                      double* outL, double* outR, int32_t n) noexcept
{
    const double* ins[2] = {inL, inR};
    double* outs[2] = {outL, outR};
    processConverted<4>(ins, outs, n);
}

} // namespace Vantor
