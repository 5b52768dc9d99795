#pragma once

#include "cabinet/AbstractVelvetNoiseConvolver.h"
#include "cabinet/FFTConvolverDualBlock.h"

#include <cstdint>

namespace Vantor {

/** The velvet-noise response convolved by a dual-block FFT convolver (head block 64 at first, tail block 2048).

    Threads: setSampleRate, setBlockSize and generate on the preparing thread while nothing processes (they
    allocate); process and reset on the audio thread (allocation-free). Only <float> is built.
*/
template <typename T>
class VelvetNoiseFFTConvolver final : public AbstractVelvetNoiseConvolver<T>
{
public:
    /** The unit impulse until the first generate. Allocates. */
    VelvetNoiseFFTConvolver() = default;

    void setSampleRate(float rate) override;

    /** Loads the response in force again with head block blockSize and the current tail block (a block larger than
        the tail block makes the tail block grow). Ignores 0 or less. */
    void setBlockSize(int32_t blockSize) override;

    /** Clears the convolver's stage buffers and the whole history of its convolvers. */
    void reset() noexcept override;

    /** Builds the response and loads it at the current head and tail blocks. */
    void generate() override;

    /** Convolves count samples (in place allowed). Audio thread; allocates nothing. */
    void process(const T* input, T* output, int32_t count) noexcept { convolver.process(input, output, count); }

    /** The convolution engine, for inspection. */
    const FFTConvolverDualBlock<T, 1>& getConvolver() const noexcept { return convolver; }

private:
    FFTConvolverDualBlock<T, 1> convolver;
};

extern template class VelvetNoiseFFTConvolver<float>;

} // namespace Vantor
