#pragma once

#include "dsp/FactorizedCascade.h"

#include <array>
#include <cstdint>
#include <memory>

namespace Vantor {

/** Owns one order-N circuit filter F and runs its analog transfer function as a cascade of first- and second-order
    sections instead of through the filter's own order-N recursion, which is badly conditioned at high orders and in
    single precision. The filter is never run; its analog numerator and denominator (N + 1 values each, ascending
    powers of s) are the source of every coefficient set.

    When a control moves (setParameter), the rate changes (setSampleRate) or the owner changed the filter by other
    means (publishCoefficients), the control thread publishes the filter's new analog coefficients without a lock;
    the audio thread takes the newest set at the start of its next processSample / processBlock call (never during a
    crossfade), factorises it again into the free pool sections, carries the section history over and either
    switches at once or, when a root's modulus moved by at least rootChangeThreshold or the zero-to-pole assignment
    changed, crossfades from the previous cascade over crossfadeLength samples. A set that cannot be factorised
    (more zeros than poles, a failed root search) keeps the running cascade. The inherited fields crossfadeLength,
    sectionStateMode, crossfadeMode, rootChangeThreshold and crossfadePosition may be written by the owner after
    construction, while the audio thread does not process.

    F: an IIRFilter<T, N, TDFII, 0> or one of its parametric subclasses (setParameter needs a ParametricIIRFilter).
    T: double for N = 4 to 9, float for N = 4. Nothing allocates after construction.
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

    /** Sets control `index` of the filter (recomputing its coefficients) and publishes the new analog coefficients
        when any of the 2 (N + 1) differs from its value before the call (a NaN always counts as a change); an
        unchanged set publishes nothing and causes no refactorisation. Control thread (one at a time); no
        allocation, no lock. */
    void setParameter(int index, float value)
    {
        const std::array<T, N + 1> numerator = filter->analogNumerator;
        const std::array<T, N + 1> denominator = filter->analogDenominator;
        filter->setParameter(index, value, true);
        bool changed = false;
        for (int k = 0; k <= N; ++k) {
            // Written as negated equality so that a NaN on either side counts as a change.
            changed = changed || !(numerator[k] == filter->analogNumerator[k]);
            changed = changed || !(denominator[k] == filter->analogDenominator[k]);
        }
        if (changed)
            publishCoefficients();
    }

    /** Publishes the filter's current analog coefficients unconditionally, for owners that changed the filter by
        other means; the next processing call refactorises even when nothing changed. Control thread; no allocation,
        no lock. */
    void publishCoefficients() noexcept
    {
        this->publish(filter->analogNumerator.data(), filter->analogDenominator.data(), filter->getSampleRate());
    }

    /** Gives the filter its new rate (Hz), rescales crossfadeLength so the crossfade keeps its duration, and
        publishes, so the next processing call transforms the sections at the new rate. Control thread, while the
        audio thread does not process; no allocation. */
    void setSampleRate(float rateHz)
    {
        filter->setSampleRate(rateHz);
        this->rescaleCrossfade(rateHz);
        publishCoefficients();
    }

    /** The owned circuit filter. Owners change it only on the control thread and then publish; the audio thread
        never reads it. */
    std::unique_ptr<F> filter;
};

} // namespace Vantor
