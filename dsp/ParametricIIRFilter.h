#pragma once

#include "dsp/IIRFilter.h"

#include <array>

namespace Vantor {

/** Fixed-order IIR filter whose analog prototype follows P normalised control positions (0 to 1).

    Every concrete model class supplies updateCoefficients(), which must, in this order: write all N + 1 values of
    analogDenominator and analogNumerator from `parameters` and its own fields (missing terms as 0), then call
    updateDigitalCoefficients() (bilinear transform at getSampleRate() and listener notification). The state is not
    reset. A model constructor sets its own start positions (0.5 each otherwise) and then calls updateCoefficients.
*/
template <typename T, int N, int P, template <typename> class S, int Reserved = 0>
class ParametricIIRFilter : public IIRFilter<T, N, S, Reserved>
{
public:
    static_assert(P >= 1, "a parametric filter has at least one control");

    /** Zeroed coefficients and state for the rate (Hz), every control at 0.5. Allocates. */
    explicit ParametricIIRFilter(float sampleRateHz) : IIRFilter<T, N, S, Reserved>(sampleRateHz)
    {
        parameters.fill(0.5f);
    }

    /** Stores control `index` (0 <= index < P, unchecked). With refresh, first calls parameterWillChange with the same
        arguments and afterwards updateCoefficients; without, the value waits for the next refreshing call. Control
        thread, never while the filter processes; no allocation. */
    virtual void setParameter(int index, float value, bool refresh)
    {
        if (refresh) {
            parameterWillChange(index, value, refresh);
            parameters[index] = value;
            updateCoefficients();
        } else {
            parameters[index] = value;
        }
    }

    /** Hook called by a refreshing setParameter before the value is stored; empty by default. */
    virtual void parameterWillChange(int index, float value, bool refresh) {}

    /** Recomputes the analog and digital coefficients from the controls (see the class comment). Control thread;
        must not allocate. */
    virtual void updateCoefficients() = 0;

    /** Normalised control positions, 0 to 1. */
    std::array<float, P> parameters{};
};

} // namespace Vantor
