#pragma once

#include "dsp/AnalogStability.h"
#include "dsp/BilinearTransform.h"
#include "dsp/LatestValueMailbox.h"
#include "dsp/ParametricIIRFilter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace Vantor {

/** Parametric filter of a power amplifier's reactive load: besides the controls it carries a variant selector that
    picks the model's formula set and the 11 speaker-load values its coefficient computation reads.

    Threads: a speaker load may be posted from any thread (postSpeakerLoad; the cabinet stage changes it from the
    message thread, an automated cabinet balance from the audio thread). It travels through a lock-free mailbox, so
    the publishing thread always takes one complete load, never a mix of two, and is applied there at the next
    publishPendingCoefficients together with any control changes, with one recomputation. A posted load is always
    reported as PendingCoefficients::republish, so owners publish the result even when it did not change. When the
    model's recomputeCoefficients refuses the new load (it would give a non-finite or unstable filter), the previous
    load stays in force.

    A model with a load network of its own supplies computeNetwork and routes updateCoefficients and
    recomputeCoefficients to recomputeFromNetwork, which guards the result: a load whose read entries are unusable,
    or a network that is not finite and Hurwitz-stable, leaves the stored coefficients as they are.
*/
template <typename T, int N, int P, template <typename> class S, int Reserved = 0>
class PowerAmpFilter : public ParametricIIRFilter<T, N, P, S, Reserved>
{
public:
    /** Number of speaker-load values. */
    static constexpr int speakerLoadCount = 11;

    using SpeakerLoad = std::array<double, speakerLoadCount>;

    /** Speaker-load values every instance starts with. */
    static constexpr SpeakerLoad defaultSpeakerLoad{32.0,   0.9425,  63.685,    8.84,    3.75, 14382.0,
                                                    0.0105, 0.00044, 0.0004875, 0.00275, 0.003};

    /** The speaker-load entries a load network reads (a series resistance and three parallel sections); entries 0,
        5 and 6 are carried but not read. */
    static constexpr std::array<std::size_t, 8> readSpeakerLoadEntries{1, 2, 3, 4, 7, 8, 9, 10};

    /** Analog coefficients, ascending powers of s. */
    using AnalogCoefficients = std::array<T, N + 1>;

    /** Zeroed coefficients and state for the rate (Hz), controls at 0.5, the default speaker load. Allocates. */
    PowerAmpFilter(std::int32_t variant, float sampleRateHz)
        : ParametricIIRFilter<T, N, P, S, Reserved>(sampleRateHz), variantSelector(variant),
          speakerLoad(defaultSpeakerLoad)
    {}

    /** Hands a load over to the publishing thread, which applies it at its next publishPendingCoefficients (loads
        posted before then collapse into the newest). No check here; the models' setSpeakerLoad checks first. Any
        thread; no allocation, no lock. */
    void postSpeakerLoad(const SpeakerLoad& load) noexcept
    {
        postedLoads.post(load);
        this->markOutsideChange();
    }

    /** True when every read entry (readSpeakerLoadEntries) is finite and positive. Any thread. */
    static bool isUsableSpeakerLoad(const SpeakerLoad& load) noexcept
    {
        for (std::size_t i : readSpeakerLoadEntries)
            if (!std::isfinite(load[i]) || !(load[i] > 0.0))
                return false;
        return true;
    }

    /** Posts the speaker load for the publishing thread (see postSpeakerLoad), which recomputes with it at its next
        publishPendingCoefficients; a load that then gives no finite, stable filter is refused there and the previous
        load and coefficients stay. A load whose read entries are not all finite and positive is refused at once:
        nothing is posted and the result is false. Any thread; no allocation, no lock. */
    [[nodiscard]] bool setSpeakerLoad(const SpeakerLoad& load) noexcept
    {
        if (!isUsableSpeakerLoad(load))
            return false;
        postSpeakerLoad(load);
        return true;
    }

    /** Recomputes the coefficients from `parameters` and speakerLoad; returns false when the model refused them
        (the stored coefficients then stay). The default calls updateCoefficients and returns true. The publishing
        thread; no allocation. */
    virtual bool recomputeCoefficients() noexcept
    {
        this->updateCoefficients();
        return true;
    }

    /** Chooses the model's formula set (the amplifiers build one filter with 0 and one with 2). Fixed after
        construction. */
    std::int32_t variantSelector;

    /** Speaker-load values the coefficients were last computed from. Only the publishing thread reads or writes it
        once the filter runs; other threads post loads instead. */
    SpeakerLoad speakerLoad;

protected:
    /** Writes the network's analog coefficients for the current controls, speakerLoad and variantSelector (0 or 2)
        into the arrays, without any check. Models with a load network override it; the default writes nothing.
        The publishing thread; no allocation. */
    virtual void computeNetwork(AnalogCoefficients& denominator, AnalogCoefficients& numerator) const noexcept
    {
        (void)denominator;
        (void)numerator;
    }

    /** Computes the network (computeNetwork) into temporaries; when the load is usable and they form a finite,
        stable transfer function they replace the stored ones, are transformed at getSampleRate() and the listeners
        are told, and the result is true. Otherwise nothing changes (no transform, no notification) and the result is
        false. A variant other than 0 or 2 builds no network: the stored arrays are only transformed. The publishing
        thread; no allocation. */
    bool recomputeFromNetwork() noexcept
    {
        if (variantSelector != 0 && variantSelector != 2) {
            transformAndNotify();
            return true;
        }
        if (!isUsableSpeakerLoad(speakerLoad))
            return false;
        AnalogCoefficients denominator = this->analogDenominator;
        AnalogCoefficients numerator = this->analogNumerator;
        computeNetwork(denominator, numerator);
        const bool finite = std::all_of(numerator.begin(), numerator.end(), [](T x) { return std::isfinite(x); });
        if (!finite || !isHurwitzStable(denominator.data(), N))
            return false;
        this->analogDenominator = denominator;
        this->analogNumerator = numerator;
        transformAndNotify();
        return true;
    }

    /** The generic order-N transform at getSampleRate(), then the listeners. */
    void transformAndNotify() noexcept
    {
        bilinearTransformGeneric(this->getSampleRate(), this->analogDenominator.data(), this->analogNumerator.data(),
                                 this->digitalDenominator.data(), this->digitalNumerator.data(), N);
        this->notifyCoefficientsChanged(this->analogDenominator.data(), this->analogNumerator.data(),
                                        this->digitalDenominator.data(), this->digitalNumerator.data(), N);
    }

    PendingCoefficients applyPendingChanges(bool refresh, bool outside) noexcept override
    {
        SpeakerLoad load{};
        const bool loadArrived = outside && postedLoads.take(load);
        if (!loadArrived) {
            if (!refresh)
                return PendingCoefficients::none;
            recomputeCoefficients();
            return PendingCoefficients::recomputed;
        }
        const SpeakerLoad previous = speakerLoad;
        speakerLoad = load;
        if (!recomputeCoefficients())
            speakerLoad = previous;
        return PendingCoefficients::republish;
    }

private:
    LatestValueMailbox<SpeakerLoad> postedLoads;
};

/** Numerator and denominator (ascending powers of s, degree 4) of a speaker load Z = Nz / Dz: a series resistance
    rSeries, then in series three parallel sections, ra || la·s, the resonance rr || lr·s || 1/(cr·s) and
    rb || lb·s (ohms, henries, farads). Each section is written without division, so Dz is the product of the three
    section factors and Nz = rSeries·Dz plus R·L·s times the other two factors for each section. Any thread; no
    allocation. */
void speakerImpedancePolynomials(double rSeries, double ra, double la, double rr, double lr, double cr, double rb,
                                 double lb, double (&nz)[5], double (&dz)[5]) noexcept;

/** out (degree da + db) = a (degree da) · b (degree db), summing in ascending order of a's index; out must not alias
    a or b. Any thread; no allocation. */
void multiplyPolynomials(const double* a, int da, const double* b, int db, double* out) noexcept;

} // namespace Vantor
