#pragma once

#include "dsp/BaseSpecializedAudioProcessor.h"

#include <cstdint>

namespace Vantor {

/** A processor computing in T that also accepts blocks in the other precision.

    The five per-layout entry points of the other precision convert the block into the conversion buffers (float to
    double exactly, double to float rounding to nearest), run the installed routine of precision T (so the current
    mode applies) and convert the results back. The whole-block entry points of the other precision reach them too;
    in Bypassed and Muted modes the whole-block copy and zeroing work in the caller's precision without conversion.
    The conversion buffers are sized by setBlockSize: until then, or for more samples than the block size, a
    conversion entry point writes silence. One processor must not process two blocks at once.
*/
template <typename T>
class SpecializedAudioProcessor;

/** The double-precision processor: amplifiers, pedals, effects, the graph and the oversampler. */
template <>
class SpecializedAudioProcessor<double> : public BaseSpecializedAudioProcessor<double>
{
public:
    SpecializedAudioProcessor(int32_t numInputs, int32_t numOutputs, float sampleRate);

    /** Float blocks converted to double and back. Audio thread; allocates nothing. */
    void processMonoFloat(const float* input, float* output, int32_t numSamples) noexcept override;
    void processMonoToDualMonoFloat(const float* input, float* output0, float* output1,
                                    int32_t numSamples) noexcept override;
    void processMonoToStereoFloat(const float* input, float* output0, float* output1,
                                  int32_t numSamples) noexcept override;
    void processStereoFloat(const float* inputL, const float* inputR, float* outputL, float* outputR,
                            int32_t numSamples) noexcept override;
    void processStereoAlternativeFloat(const float* inputL, const float* inputR, float* outputL, float* outputR,
                                       int32_t numSamples) noexcept override;
};

/** The single-precision processor: the cabinet stage and its crossfader. */
template <>
class SpecializedAudioProcessor<float> : public BaseSpecializedAudioProcessor<float>
{
public:
    SpecializedAudioProcessor(int32_t numInputs, int32_t numOutputs, float sampleRate);

    /** Double blocks rounded to float and widened back. Audio thread; allocates nothing. */
    void processMonoDouble(const double* input, double* output, int32_t numSamples) noexcept override;
    void processMonoToDualMonoDouble(const double* input, double* output0, double* output1,
                                     int32_t numSamples) noexcept override;
    void processMonoToStereoDouble(const double* input, double* output0, double* output1,
                                   int32_t numSamples) noexcept override;
    void processStereoDouble(const double* inputL, const double* inputR, double* outputL, double* outputR,
                             int32_t numSamples) noexcept override;
    void processStereoAlternativeDouble(const double* inputL, const double* inputR, double* outputL, double* outputR,
                                        int32_t numSamples) noexcept override;
};

} // namespace Vantor
