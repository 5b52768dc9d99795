#pragma once

#include "dsp/DFI.h"
#include "dsp/TDFII.h"
#include "dsp/TFilterCoefficients.h"

#include <array>
#include <cstdint>

namespace Vantor {

/** One fixed-order transfer function with the history of its realisation structure S: the coefficient set of the
    filter wrappers below. Allocates at construction only. */
template <typename T, int N, template <typename> class S>
class TStructuredFilter : public TFilterCoefficients<T>
{
public:
    TStructuredFilter() : TFilterCoefficients<T>(N), structure(N) {}

    S<T> structure;
};

/** A filter of order N designed from its sample rate and up to C control values (0.5 each unless a subclass uses
    them): the coefficients are recomputed by updateCoefficients whenever the rate changes. */
template <typename T, int N, int C>
class FilterWrapper
{
public:
    explicit FilterWrapper(float sampleRateHz) : sampleRate(sampleRateHz) { controls.fill(0.5f); }
    virtual ~FilterWrapper() = default;

    /** Stores the rate (Hz) and recomputes the coefficients. Not while processing; no allocation. */
    virtual void setSampleRate(float rateHz)
    {
        sampleRate = rateHz;
        updateCoefficients();
    }

    /** Recomputes the digital coefficients from the subclass's settings. */
    virtual void updateCoefficients() = 0;

    float sampleRate;
    TStructuredFilter<T, N, DFI> coefficients;
    std::array<float, C> controls{};
};

/** A filter wrapper that runs its coefficients through a state of structure S (transposed direct form II here). */
template <typename T, int N, template <typename> class S, int C>
class FilterProcessor : public FilterWrapper<T, N, C>
{
public:
    explicit FilterProcessor(float sampleRateHz) : FilterWrapper<T, N, C>(sampleRateHz), state(N) {}

    /** Stores the rate, recomputes the coefficients and clears the state. Not while processing; no allocation. */
    void setSampleRate(float rateHz) override
    {
        FilterWrapper<T, N, C>::setSampleRate(rateHz);
        state.reset();
    }

    /** One block through the coefficients (a0 taken as 1), in place allowed. Audio thread; no allocation. */
    void processBlock(const T* input, T* output, int count) noexcept
    {
        if (count > 0)
            state.template processBlock<N>(input, output, count, this->coefficients.digitalDenominator.data(),
                                           this->coefficients.digitalNumerator.data());
    }

    S<T> state;
};

/** The second-order filters of the published cookbook of digital biquads (bilinear transforms of the analog
    prototypes with the design frequency prewarped), in nine kinds. */
template <typename T, template <typename> class S>
class RBJFilter : public FilterProcessor<T, 2, S, 6>
{
public:
    enum Kind : int32_t
    {
        LowPass = 0,
        HighPass = 1,
        BandPass = 2, ///< 0 dB peak gain
        Notch = 3,
        LowShelf = 4,
        HighShelf = 5,
        Peaking = 6,
        PeakingAdjusted = 7, ///< alpha divided by min(A, 1/A)
        AllPass = 8
    };

    /** A design's five coefficients, a0 divided out. */
    struct Coefficients
    {
        T b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    };

    /** The settings of one design. */
    struct Settings
    {
        int32_t kind = LowPass;
        T frequencyHz = 1000;
        T gainDb = 0;
        T outputGainDb = 0;
        T q = T(0.70710678118654752);
        bool enabled = true;
    };

    /** The design of settings at rateHz; a kind outside 0 to 8 returns previous unchanged, a disabled filter the
        identity. Any thread; no allocation. */
    static Coefficients design(const Settings& settings, float rateHz, const Coefficients& previous) noexcept;

    RBJFilter(float sampleRateHz, const Settings& initial);
    ~RBJFilter() override;

    /** Writes the design of `settings` at the filter's rate into its coefficients. Not while processing. */
    void updateCoefficients() override;

    /** The current coefficients as a set. */
    Coefficients getCoefficients() const noexcept;

    /** Replaces the coefficients; the state is kept. Audio thread; no allocation. */
    void setCoefficients(const Coefficients& c) noexcept;

    Settings settings;
};

extern template class RBJFilter<double, TDFII>;

} // namespace Vantor
