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

    /** recomputeFromNetwork(), for the base's control path. The publishing thread; no allocation. */
    void updateCoefficients() override { recomputeFromNetwork(); }

    /** The guarded recomputation of PowerAmpFilter::recomputeFromNetwork over this network. */
    bool recomputeCoefficients() noexcept override { return recomputeFromNetwork(); }

    /** The driving stage's source resistance in ohms, fixed at construction. */
    double getCircuitConstant() const noexcept { return circuitConstant; }

protected:
    /** The network of the stage from the controls, the speaker load and the circuit constant. */
    void computeNetwork(AnalogCoefficients& denominator, AnalogCoefficients& numerator) const noexcept override;

private:
    double circuitConstant;
};

} // namespace Vantor
