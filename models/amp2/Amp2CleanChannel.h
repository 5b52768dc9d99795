#pragma once

#include "dsp/OnePoleHighPassFilter.h"
#include "models/amp2/Amp2CleanCircuit1.h"
#include "models/amp2/Amp2CleanCircuit2.h"
#include "models/amp2/Amp2CleanOutputShaper.h"

namespace Vantor {

/** The Amp 2 clean channel's per-sample path after the input jack: the input filter (the owner's), clean circuit 1,
    clean circuit 2, a 10 Hz one-pole high-pass and the output shaper.

    The input filter belongs to the processor that owns the channel and is passed to processCleanSample as any object
    with `double processSample(double)`. The high-pass starts from the resting voltage of circuit 2's output (vg2), so
    silence leaves the channel as 0 V from the first sample.

    Threads: the circuits' setComponent (the pot controls) may be called from any thread (relaxed atomics, taken up
    at the next sample); setSampleRate and reset while the audio thread does not process. processCleanSample is
    noexcept, allocates nothing and takes no lock.
*/
class Amp2CleanChannel
{
public:
    /** High-pass cutoff in Hz. */
    static constexpr double highPassCutoffHz = 10.0;

    /** Circuits at rest, high-pass at its resting state, 44100 Hz. No allocation. */
    Amp2CleanChannel() noexcept;
    Amp2CleanChannel(const Amp2CleanChannel&) = delete;
    Amp2CleanChannel& operator=(const Amp2CleanChannel&) = delete;

    /** Gives both circuits the rate as a float and the high-pass its rate; node states, capacitor memories and the
        high-pass state are kept. Not while processing. */
    void setSampleRate(double rateHz) noexcept;

    /** Both circuits back to rest and the high-pass back to its saved resting state. The input filter is the
        owner's to reset. Not while processing. */
    void reset() noexcept;

    /** One clean-channel sample of x (volts at the input jack). Audio thread. */
    template <typename InputFilter>
    double processCleanSample(double x, InputFilter& inputFilter) noexcept
    {
        const double u = inputFilter.processSample(x);
        const double v = circuit1.processSample(u);
        const double w = circuit2.processSample(v);
        return shaper.process(highPass.process(w));
    }

    Amp2CleanCircuit1& getCircuit1() noexcept { return circuit1; }
    Amp2CleanCircuit2& getCircuit2() noexcept { return circuit2; }
    const Amp2CleanCircuit1& getCircuit1() const noexcept { return circuit1; }
    const Amp2CleanCircuit2& getCircuit2() const noexcept { return circuit2; }
    const OnePoleHighPassFilter& getHighPass() const noexcept { return highPass; }
    const Amp2CleanOutputShaper& getShaper() const noexcept { return shaper; }

private:
    Amp2CleanCircuit1 circuit1;
    Amp2CleanCircuit2 circuit2;
    OnePoleHighPassFilter highPass;
    Amp2CleanOutputShaper shaper;
};

} // namespace Vantor
