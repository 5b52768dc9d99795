#pragma once

#include "dsp/LatestValueMailbox.h"
#include "dsp/ParametricIIRFilter.h"

#include <array>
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

} // namespace Vantor
