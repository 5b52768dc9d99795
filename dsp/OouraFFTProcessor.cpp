#include "dsp/OouraFFTProcessor.h"

#include <fftw3.h>

#include <algorithm>
#include <mutex>
#include <new>
#include <type_traits>

namespace Vantor {

namespace {

// FFTW's planner is not thread-safe (only plan execution is), and processors are prepared on whatever thread owns them.
std::mutex& plannerMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Plans are made on these buffers, so the alignment FFTW sees at execution always matches the one it planned for.
constexpr std::align_val_t workAlignment{64};

struct AlignedDelete
{
    void operator()(void* p) const noexcept { ::operator delete[](p, workAlignment); }
};

template <typename T>
using AlignedArray = std::unique_ptr<T[], AlignedDelete>;

template <typename T>
AlignedArray<T> makeZeroed(std::size_t count)
{
    auto* p = static_cast<T*>(::operator new[](count * sizeof(T), workAlignment));
    std::fill(p, p + count, T(0));
    return AlignedArray<T>(p);
}

// Plans are estimated, not measured: measuring costs seconds per transform length and precision the first time a
// process meets it (17 s for 65536 points on a busy machine), and it happens where a cabinet, a tuner or an octaver
// is built or re-prepared, which must not stall. For the power-of-two lengths used here the estimated plans run
// within a few tens of percent of the measured ones, which the convolver's and octaver's headroom absorbs.
constexpr unsigned planFlags = FFTW_ESTIMATE;

template <typename T>
struct Fftw;

template <>
struct Fftw<double>
{
    using Plan = fftw_plan;
    static Plan forward(int n, double* in, double* out)
    {
        return fftw_plan_dft_r2c_1d(n, in, reinterpret_cast<fftw_complex*>(out), planFlags);
    }
    static Plan inverse(int n, double* in, double* out)
    {
        return fftw_plan_dft_c2r_1d(n, reinterpret_cast<fftw_complex*>(in), out, planFlags);
    }
    static void execute(Plan p) noexcept { fftw_execute(p); }
    static void destroy(Plan p) { fftw_destroy_plan(p); }
};

template <>
struct Fftw<float>
{
    using Plan = fftwf_plan;
    static Plan forward(int n, float* in, float* out)
    {
        return fftwf_plan_dft_r2c_1d(n, in, reinterpret_cast<fftwf_complex*>(out), planFlags);
    }
    static Plan inverse(int n, float* in, float* out)
    {
        return fftwf_plan_dft_c2r_1d(n, reinterpret_cast<fftwf_complex*>(in), out, planFlags);
    }
    static void execute(Plan p) noexcept { fftwf_execute(p); }
    static void destroy(Plan p) { fftwf_destroy_plan(p); }
};

template <typename T>
struct PrecisionPlans
{
    typename Fftw<T>::Plan forward = nullptr;
    typename Fftw<T>::Plan inverse = nullptr;
    // The forward transform reads its own input area (the out-of-place real transform leaves it intact), so the
    // zeros behind a padded frame stay in place from one transform to the next; the inverse writes `samples`.
    AlignedArray<T> forwardSamples; // n real samples
    std::size_t forwardFilled = 0;  // forwardSamples[forwardFilled … n) are 0
    AlignedArray<T> samples;        // n real samples
    AlignedArray<T> spectrum;       // n/2 + 1 complex values, interleaved, in the standard sign

    void create(std::size_t n)
    {
        forwardSamples = makeZeroed<T>(n);
        samples = makeZeroed<T>(n);
        spectrum = makeZeroed<T>(n + 2);
        forward = Fftw<T>::forward(static_cast<int>(n), forwardSamples.get(), spectrum.get());
        inverse = Fftw<T>::inverse(static_cast<int>(n), spectrum.get(), samples.get());
        // Measuring plans scribbles on the buffers.
        std::fill(forwardSamples.get(), forwardSamples.get() + n, T(0));
        std::fill(samples.get(), samples.get() + n, T(0));
        std::fill(spectrum.get(), spectrum.get() + n + 2, T(0));
        forwardFilled = 0;
    }

    void destroy()
    {
        if (forward != nullptr)
            Fftw<T>::destroy(forward);
        if (inverse != nullptr)
            Fftw<T>::destroy(inverse);
        forward = nullptr;
        inverse = nullptr;
    }
};

bool isPowerOfTwo(std::uint64_t n) noexcept
{
    return n != 0 && (n & (n - 1)) == 0;
}

} // namespace

struct OouraFFTProcessor::Plans
{
    PrecisionPlans<double> doublePlans;
    PrecisionPlans<float> floatPlans;

    template <typename T>
    PrecisionPlans<T>& get() noexcept
    {
        if constexpr (std::is_same_v<T, double>)
            return doublePlans;
        else
            return floatPlans;
    }
};

OouraFFTProcessor::OouraFFTProcessor() noexcept = default;

OouraFFTProcessor::OouraFFTProcessor(std::uint64_t n)
{
    setSize(n);
}

OouraFFTProcessor::~OouraFFTProcessor()
{
    release();
}

void OouraFFTProcessor::release() noexcept
{
    if (plans == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(plannerMutex());
        plans->doublePlans.destroy();
        plans->floatPlans.destroy();
    }
    plans.reset();
    size = 0;
    inverseScale = 0.0;
}

void OouraFFTProcessor::setSize(std::uint64_t n)
{
    if (n == size)
        return;
    release();
    // FFTW takes an int length; beyond 2^30 the packed buffer size would no longer fit either.
    if (n < 2 || !isPowerOfTwo(n) || n > (std::uint64_t(1) << 30))
        return;

    auto fresh = std::make_unique<Plans>();
    {
        std::lock_guard<std::mutex> lock(plannerMutex());
        fresh->doublePlans.create(static_cast<std::size_t>(n));
        fresh->floatPlans.create(static_cast<std::size_t>(n));
    }
    plans = std::move(fresh);
    size = n;
    inverseScale = 1.0 / static_cast<double>(n);
}

template <typename T>
void OouraFFTProcessor::runForward(const T* __restrict input, std::size_t count) noexcept
{
    auto& p = plans->get<T>();
    T* __restrict samples = p.forwardSamples.get();
    std::copy(input, input + count, samples);
    if (p.forwardFilled > count)
        std::fill(samples + count, samples + p.forwardFilled, T(0));
    p.forwardFilled = count;
    Fftw<T>::execute(p.forward);
}

template <typename T>
void OouraFFTProcessor::writePacked(T* __restrict output) const noexcept
{
    const T* __restrict spectrum = plans->get<T>().spectrum.get();
    const std::size_t values = static_cast<std::size_t>(size) + 2;
    for (std::size_t i = 0; i < values; i += 2) {
        output[i] = spectrum[i];
        output[i + 1] = -spectrum[i + 1];
    }
    // Exact zeros rather than negated ones (-0.0).
    output[1] = T(0);
    output[size + 1] = T(0);
}

template <typename T>
void OouraFFTProcessor::writeSplit(T* __restrict real, T* __restrict imaginary) const noexcept
{
    const T* __restrict spectrum = plans->get<T>().spectrum.get();
    const std::size_t bins = static_cast<std::size_t>(size) / 2 + 1;
    for (std::size_t k = 0; k < bins; ++k) {
        real[k] = spectrum[2 * k];
        imaginary[k] = spectrum[2 * k + 1];
    }
    imaginary[0] = T(0);
    imaginary[bins - 1] = T(0);
}

template <typename T>
void OouraFFTProcessor::readPacked(const T* __restrict packed) noexcept
{
    T* __restrict spectrum = plans->get<T>().spectrum.get();
    const std::size_t values = static_cast<std::size_t>(size) + 2;
    for (std::size_t i = 0; i < values; i += 2) {
        spectrum[i] = packed[i];
        spectrum[i + 1] = -packed[i + 1];
    }
    // The real transform has no imaginary part at 0 and n/2; whatever the caller left there is ignored.
    spectrum[1] = T(0);
    spectrum[size + 1] = T(0);
}

template <typename T>
void OouraFFTProcessor::readSplit(const T* __restrict real, const T* __restrict imaginary) noexcept
{
    T* __restrict spectrum = plans->get<T>().spectrum.get();
    const std::size_t bins = static_cast<std::size_t>(size) / 2 + 1;
    for (std::size_t k = 0; k < bins; ++k) {
        spectrum[2 * k] = real[k];
        spectrum[2 * k + 1] = imaginary[k];
    }
    spectrum[1] = T(0);
    spectrum[size + 1] = T(0);
}

template <typename T>
void OouraFFTProcessor::runInverse(T* __restrict output, std::size_t count) noexcept
{
    auto& p = plans->get<T>();
    Fftw<T>::execute(p.inverse);
    const T scale = static_cast<T>(inverseScale);
    const T* __restrict samples = p.samples.get();
    for (std::size_t j = 0; j < count; ++j)
        output[j] = samples[j] * scale;
}

void OouraFFTProcessor::forwardSplit(const double* input, double* real, double* imaginary) noexcept
{
    if (plans == nullptr)
        return;
    runForward(input, size);
    writeSplit(real, imaginary);
}

void OouraFFTProcessor::forwardSplitPadded(const double* input, std::uint64_t count, double* real,
                                           double* imaginary) noexcept
{
    if (plans == nullptr)
        return;
    runForward(input, static_cast<std::size_t>(std::min(count, size)));
    writeSplit(real, imaginary);
}

void OouraFFTProcessor::forward(const double* input, double* output) noexcept
{
    if (plans == nullptr)
        return;
    runForward(input, size);
    writePacked(output);
}

void OouraFFTProcessor::forwardInPlace(double* buffer) noexcept
{
    forward(buffer, buffer);
}

void OouraFFTProcessor::forwardFloatSplit(const float* input, float* real, float* imaginary) noexcept
{
    if (plans == nullptr)
        return;
    runForward(input, size);
    writeSplit(real, imaginary);
}

void OouraFFTProcessor::forwardFloat(const float* input, float* output) noexcept
{
    if (plans == nullptr)
        return;
    runForward(input, size);
    writePacked(output);
}

void OouraFFTProcessor::forwardFloatInPlace(float* buffer) noexcept
{
    forwardFloat(buffer, buffer);
}

void OouraFFTProcessor::inverseSplit(double* output, const double* real, const double* imaginary) noexcept
{
    if (plans == nullptr)
        return;
    readSplit(real, imaginary);
    runInverse(output, size);
}

void OouraFFTProcessor::inverseSplitPrefix(double* output, std::uint64_t count, const double* real,
                                           const double* imaginary) noexcept
{
    if (plans == nullptr)
        return;
    readSplit(real, imaginary);
    runInverse(output, static_cast<std::size_t>(std::min(count, size)));
}

void OouraFFTProcessor::inverseFloatSplit(float* output, const float* real, const float* imaginary) noexcept
{
    if (plans == nullptr)
        return;
    readSplit(real, imaginary);
    runInverse(output, size);
}

void OouraFFTProcessor::inverseInPlace(double* buffer) noexcept
{
    if (plans == nullptr)
        return;
    readPacked(buffer);
    runInverse(buffer, size);
}

} // namespace Vantor
