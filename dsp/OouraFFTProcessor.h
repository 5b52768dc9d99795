#pragma once

#include "dsp/BaseFFTProcessor.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Vantor {

/** The system's real-input FFT in double and float, running on FFTW.

    setSize builds the plans and the transform work areas once per length; every transform copies its input into
    the owned work area, executes the prepared plan and writes the chosen spectrum form (see BaseFFTProcessor), so
    no transform allocates and caller buffers need no particular alignment. Float transforms run on single-precision
    plans. One processor must not run two transforms at once; different processors may run concurrently.
*/
class OouraFFTProcessor : public BaseFFTProcessor
{
public:
    /** An empty processor (length 0): transforms do nothing until setSize is called. Does not allocate. */
    OouraFFTProcessor() noexcept;

    /** A processor prepared for length n, as setSize (n). Allocates. */
    explicit OouraFFTProcessor(std::uint64_t n);

    ~OouraFFTProcessor() override;

    OouraFFTProcessor(const OouraFFTProcessor&) = delete;
    OouraFFTProcessor& operator=(const OouraFFTProcessor&) = delete;

    /** Prepares plans and work areas for length n, a power of two of at least 2. The current length again changes
        nothing; 0 or any other value releases everything and leaves length 0 (transforms then do nothing).
        Allocates and plans; call it while not processing. Thread-safe against setSize of other processors. */
    void setSize(std::uint64_t n) override;

    /** The prepared transform length, 0 when none. */
    std::uint64_t getSize() const noexcept { return size; }

    void forwardSplit(const double* input, double* real, double* imaginary) noexcept override;
    void forward(const double* input, double* output) noexcept override;
    void forwardInPlace(double* buffer) noexcept override;
    void forwardFloatSplit(const float* input, float* real, float* imaginary) noexcept override;
    void forwardFloat(const float* input, float* output) noexcept override;
    void forwardFloatInPlace(float* buffer) noexcept override;
    void inverseSplit(double* output, const double* real, const double* imaginary) noexcept override;
    void inverseFloatSplit(float* output, const float* real, const float* imaginary) noexcept override;

    /** n real samples, written to the first n values of buffer, from the packed spectrum (n + 2 values) it holds.
        Real-time safe. */
    void inverseInPlace(double* buffer) noexcept;

    /** As forwardSplit for n samples of which the first count (at most n) are input and the rest are 0: the
        transform of a zero-padded frame, without copying its padding. Real-time safe. */
    void forwardSplitPadded(const double* input, std::uint64_t count, double* real, double* imaginary) noexcept;

    /** The first count (at most n) of the n samples inverseSplit writes; nothing is written past them. Real-time
        safe. */
    void inverseSplitPrefix(double* output, std::uint64_t count, const double* real, const double* imaginary) noexcept;

private:
    struct Plans;

    void release() noexcept;

    template <typename T>
    void runForward(const T* __restrict input, std::size_t count) noexcept;
    template <typename T>
    void writePacked(T* __restrict output) const noexcept;
    template <typename T>
    void writeSplit(T* __restrict real, T* __restrict imaginary) const noexcept;
    template <typename T>
    void readPacked(const T* __restrict packed) noexcept;
    template <typename T>
    void readSplit(const T* __restrict real, const T* __restrict imaginary) noexcept;
    template <typename T>
    void runInverse(T* __restrict output, std::size_t count) noexcept;

    std::uint64_t size = 0;
    double inverseScale = 0.0;
    std::unique_ptr<Plans> plans;
};

} // namespace Vantor
