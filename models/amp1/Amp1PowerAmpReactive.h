#pragma once

#include "dsp/PowerAmpFilter.h"

#include <array>

namespace Vantor {

/** The reactive network through which the Amp 1 power amplifier feels the loudspeaker, as an order-9 analog
    transfer function of the presence, resonance and master-scale controls and of the cabinet's speaker load.

    Stage 0 sits ahead of the push-pull stages (numerator s^9 = 0), stage 2 behind them (both s^9 = 0, so its
    digital filter is of order 8); the stage is the inherited variantSelector. Controls (0..1): 0 presence,
    1 resonance, 2 masterScale (a factor on speaker-load entries 2 and 3). The speaker load is the inherited
    speakerLoad; entries 0, 5 and 6 are not read. The owner runs the filter inside a FilterFactorizerWrapper,
    which reads only the analog arrays.

    Speaker loads come from cabinet packages: a load whose read entries are not all finite and positive, or any
    input that gives a non-finite or unstable transfer function, is refused and the previous coefficients stay.
*/
class Amp1PowerAmpReactive : public PowerAmpFilter<double, 9, 3, TDFII, 0>
{
public:
    static constexpr int order = 9;
    using SpeakerLoad = std::array<double, speakerLoadCount>;

    /** Builds stage 0 or 2 for the driving stage's source resistance (ohms; the processor passes
        32567.049808429118) and the rate (Hz), with controls 0.5 and the default speaker load, and computes its
        coefficients. Another stage value leaves the analog arrays zero. Allocates (the base's state and listener
        storage). */
    Amp1PowerAmpReactive(int stage, double circuitConstant, float sampleRateHz);

    /** recomputeCoefficients(), for the base's control path. The publishing thread; no allocation. */
    void updateCoefficients() override;

    /** Recomputes the analog coefficients from the controls, the speaker load and the circuit constant into
        temporaries; when they form a finite, stable transfer function they replace the stored ones, are transformed
        at getSampleRate() and the listeners are told, and the result is true. Otherwise nothing changes (no
        transform, no notification) and the result is false. A stage other than 0 or 2 computes nothing and only
        transforms the stored arrays. The publishing thread; no allocation. */
    bool recomputeCoefficients() noexcept override;

    /** Posts the speaker load for the publishing thread (see PowerAmpFilter), which recomputes with it at its next
        publishPendingCoefficients; a load that then gives no finite, stable filter is refused there and the previous
        load and coefficients stay. A load whose read entries (1 to 4 and 7 to 10) are not all finite and positive is
        refused at once: nothing is posted and the result is false. Any thread; no allocation, no lock. */
    [[nodiscard]] bool setSpeakerLoad(const SpeakerLoad& load) noexcept;

    /** True when every entry the filter reads (1 to 4 and 7 to 10) is finite and positive. */
    static bool isUsableSpeakerLoad(const SpeakerLoad& load) noexcept;

    /** The driving stage's source resistance in ohms, fixed at construction. */
    double getCircuitConstant() const noexcept { return circuitConstant; }

private:
    /** The generic order-9 transform at getSampleRate(), then the listeners. */
    void transformAndNotify() noexcept;

    double circuitConstant;
};

} // namespace Vantor
