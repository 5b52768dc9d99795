#pragma once

#include "dsp/FactorizedCascade.h"
#include "dsp/ParametricIIRFilter.h"

#include <array>
#include <cstdint>
#include <memory>

namespace Vantor {

/** Owns one order-N circuit filter F and runs its analog transfer function as a cascade of first- and second-order
    sections instead of through the filter's own order-N recursion, which is badly conditioned at high orders and in
    single precision. The filter is never run; its analog numerator and denominator (N + 1 values each, ascending
    powers of s) are the source of every coefficient set.

    Threads. Controls (setParameter) and, for power-amp filters, speaker loads (the filter's postSpeakerLoad) may be
    written from any thread; they only store values in the filter and mark it dirty. The audio thread computes and
    publishes: publishPendingCoefficients, which every processSample / processBlock call runs first and an owner may
    also call at its block entry, lets the filter recompute its analog coefficients from the newest written values
    and publishes them into the pending coefficient block when any of them changed, or always after a speaker-load
    change; while the audio thread does not run, the constructing or preparing thread (setSampleRate) does the same.
    The cascade then takes the newest set at the start of its next processSample / processBlock call (never during
    a crossfade), factorizes it again into the free pool sections, carries the section history over and either
    switches at once or, when a root's modulus moved by at least rootChangeThreshold or the zero-to-pole assignment
    changed, crossfades from the previous cascade over crossfadeLength samples. A set that cannot be factorized
    (more zeros than poles, a failed root search) keeps the running cascade. The inherited fields crossfadeLength,
    sectionStateMode, crossfadeMode, rootChangeThreshold and crossfadePosition may be written by the owner after
    construction, while the audio thread does not process.

    F: an IIRFilter<T, N, TDFII, 0> or one of its parametric subclasses (setParameter and publishPendingCoefficients
    need a ParametricIIRFilter). T: double for N = 4 to 9, float for N = 4. Nothing allocates after construction.
*/
template <typename T, typename F, int N>
class FilterFactorizerWrapper : public FactorizedCascade<T, N>
{
public:
    /** Takes the filter out of the owner's pointer (left empty) and builds the first cascade from its coefficients
        at its rate, with a 10 ms crossfade. assignmentMode: 1 assigns zeros to poles in order, 0 by kind; rootOrder:
        0 ascending modulus, 1 descending; sectionStateMode, crossfadeMode, rootChangeThreshold: see
        FactorizedCascade. Every filter of the system is built with (filter, 1, 0, 0, 1, 1000). Allocates. */
    FilterFactorizerWrapper(std::unique_ptr<F>& filterOwner, std::int32_t assignmentMode, std::int32_t rootOrder,
                            std::int32_t sectionStateMode, std::int32_t crossfadeMode, T rootChangeThreshold)
        : FactorizedCascade<T, N>(assignmentMode, rootOrder, sectionStateMode, crossfadeMode, rootChangeThreshold,
                                  filterOwner->getSampleRate()),
          filter(std::move(filterOwner))
    {
        this->factorizeInitial(filter->analogNumerator.data(), filter->analogDenominator.data(),
                               filter->getSampleRate());
    }

    /** The filter goes first (it is declared after the sections), through its virtual destructor. */
    virtual ~FilterFactorizerWrapper() = default;

    /** Writes control `index` of the filter as a refreshing change; the audio thread recomputes and, when any of
        the 2 (N + 1) analog coefficients then differs from the last computed set (a NaN always counts as a change),
        publishes at its next processing call. An unchanged set publishes nothing and causes no refactorization.
        Any thread; no allocation, no lock. */
    void setParameter(int index, float value) noexcept { filter->setParameter(index, value, true); }

    /** Lets the filter take its pending controls (and speaker load) and recompute, then publishes the new analog
        coefficients when any of them changed, or unconditionally when the filter reports a speaker-load change
        (PendingCoefficients::republish). Returns what the filter reported. Costs one relaxed load when nothing is
        pending. The publishing thread only: the audio thread while it processes, the owner's thread while it does
        not; no allocation, no lock. */
    PendingCoefficients publishPendingCoefficients() noexcept
    {
        if constexpr (!requires { filter->hasPendingCoefficients(); }) {
            // A fixed filter has no controls to take.
            return PendingCoefficients::none;
        } else {
            return publishChangedCoefficients();
        }
    }

    /** One sample through the cascade after publishPendingCoefficients. Audio thread; no allocation, no lock. */
    T processSample(T x) noexcept
    {
        publishPendingCoefficients();
        return FactorizedCascade<T, N>::processSample(x);
    }

    /** n samples through the cascade after one publishPendingCoefficients (see FactorizedCascade::processBlock).
        Audio thread; no allocation, no lock. */
    void processBlock(const T* input, T* output, int n) noexcept
    {
        publishPendingCoefficients();
        FactorizedCascade<T, N>::processBlock(input, output, n);
    }

    /** Publishes the filter's current analog coefficients unconditionally, for owners that changed the filter by
        other means; the next processing call refactorizes even when nothing changed. The publishing thread only (see
        the class comment); no allocation, no lock. */
    void publishCoefficients() noexcept
    {
        this->publish(filter->analogNumerator.data(), filter->analogDenominator.data(), filter->getSampleRate());
    }

    /** Takes pending changes, gives the filter its new rate (Hz), rescales crossfadeLength so the crossfade keeps
        its duration, and publishes, so the next processing call transforms the sections at the new rate. Preparing
        thread, while the audio thread does not process; no allocation. */
    void setSampleRate(float rateHz)
    {
        publishPendingCoefficients();
        filter->setSampleRate(rateHz);
        this->rescaleCrossfade(rateHz);
        publishCoefficients();
    }

    /** The owned circuit filter. Other threads only write its controls and speaker load; its coefficients belong to
        the publishing thread. */
    std::unique_ptr<F> filter;

private:
    PendingCoefficients publishChangedCoefficients() noexcept
    {
        if (!filter->hasPendingCoefficients())
            return PendingCoefficients::none;
        const std::array<T, N + 1> numerator = filter->analogNumerator;
        const std::array<T, N + 1> denominator = filter->analogDenominator;
        const PendingCoefficients result = filter->publishPendingCoefficients();
        bool changed = result == PendingCoefficients::republish;
        if (result == PendingCoefficients::recomputed) {
            for (int k = 0; k <= N; ++k) {
                // Written as negated equality so that a NaN on either side counts as a change.
                changed = changed || !(numerator[k] == filter->analogNumerator[k]);
                changed = changed || !(denominator[k] == filter->analogDenominator[k]);
            }
        }
        if (changed)
            publishCoefficients();
        return result;
    }
};

} // namespace Vantor
