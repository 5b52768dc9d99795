#pragma once

#include "dsp/ParametricPushPullPentodeCoupledStages.h"
#include "models/amp1/Amp1CurveHighPass.h"
#include "models/amp1/Amp1PowerAmpCurve.h"

#include <memory>

namespace Vantor {

/** Amp 1's power amp from the effects-loop return to the speaker: the input stage's transfer curve, a 10 Hz
    high-pass and the gain 1.572297, the first reactive filter, the gain 0.5, the push-pull pentode stages (tube set
    1, grid bias -54 V, second tube driven by -1.06 times the signal, stored tables) and the second reactive filter.

    The two reactive filters belong to the processor that owns the power amp and are passed to processPowerAmp as
    one object `filters` with members `reactiveA` and `reactiveB`, each with
    `void processBlock(const double* in, double* out, int n)` (in place allowed). With every stage at rest a silent
    input gives 0 V out of the push-pull stages from the first sample.

    Construction allocates (the push-pull stages and their tables) and runs on the thread that builds the amplifier;
    setSampleRate and reset run while the audio thread does not process; processPowerAmp is noexcept, allocates
    nothing and takes no lock.
*/
class Amp1PowerAmp
{
public:
    /** Gain after the input high-pass. */
    static constexpr double inputGain = 1.572297;
    /** Gain between the first reactive filter and the push-pull stages. */
    static constexpr double driveGain = 0.5;
    /** Resting input of the input high-pass: the curve's value for 0 V. */
    static constexpr double curveRestInput = 272.18717367338684;

    /** Everything at rest at sampleRateHz. Allocates. */
    explicit Amp1PowerAmp(double sampleRateHz);
    Amp1PowerAmp(const Amp1PowerAmp&) = delete;
    Amp1PowerAmp& operator=(const Amp1PowerAmp&) = delete;

    /** Recomputes the input high-pass for the rate and passes it to the push-pull stages; states are kept. */
    void setSampleRate(double rateHz) noexcept;

    /** The input high-pass and the push-pull stages back to rest. The reactive filters are the owner's to reset. */
    void reset() noexcept;

    /** out[i] for i < n from in[i]; out may equal in; n <= 0 processes nothing. Audio thread. */
    template <typename Filters>
    void processPowerAmp(const double* in, double* out, int n, Filters& filters) noexcept
    {
        if (n <= 0)
            return;
        for (int i = 0; i < n; ++i)
            out[i] = inputHighPass.processSample(Amp1PowerAmpCurve::evaluate(in[i])) * inputGain;
        filters.reactiveA.processBlock(out, out, n);
        for (int i = 0; i < n; ++i)
            out[i] *= driveGain;
        pushPull->processBlock(out, out, n);
        filters.reactiveB.processBlock(out, out, n);
    }

    /** The input high-pass (read-only view). */
    const Amp1CurveHighPass& getInputHighPass() const noexcept { return inputHighPass; }

    /** The push-pull stages. */
    ParametricPushPullPentodeCoupledStages& getPushPullStages() noexcept { return *pushPull; }
    const ParametricPushPullPentodeCoupledStages& getPushPullStages() const noexcept { return *pushPull; }

private:
    Amp1CurveHighPass inputHighPass;
    std::unique_ptr<ParametricPushPullPentodeCoupledStages> pushPull;
};

} // namespace Vantor
