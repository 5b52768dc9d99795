#pragma once

#include <vector>

namespace Vantor {

/** Common interface of the fixed-order IIR filters: a sample rate, a list of coefficient listeners and the processing
    operations. T is the sample type (float or double); the sample rate is a float in Hz for both.

    One thread at a time processes, re-parameterises or re-clocks an instance; nothing here locks.
*/
template <typename T>
class BaseIIRFilter
{
public:
    /** Told after a filter's digital coefficients were recomputed. The arrays are the filter's own, order + 1 values
        each (denominator before numerator, analog before digital, ascending powers of s and z^-1); they stay valid
        only during the call. Called on the thread that changed the coefficients. */
    class CoefficentsChangeListener
    {
    public:
        virtual ~CoefficentsChangeListener() = default;

        virtual void coefficientsChanged(BaseIIRFilter* filter, const T* analogDenominator, const T* analogNumerator,
                                         const T* digitalDenominator, const T* digitalNumerator, int order) = 0;
    };

    /** Stores the rate (Hz) with an empty listener list that has room for 16 listeners. Allocates. */
    explicit BaseIIRFilter(float sampleRateHz);
    virtual ~BaseIIRFilter() = default;

    BaseIIRFilter(const BaseIIRFilter&) = delete;
    BaseIIRFilter& operator=(const BaseIIRFilter&) = delete;

    /** The rate in Hz the digital coefficients were derived for. Any thread that owns the filter; no allocation. */
    virtual float getSampleRate() const noexcept { return sampleRate; }

    /** Stores the rate; fixed-order filters also re-derive their digital coefficients and tell the listeners.
        Control thread, between blocks; no allocation. */
    virtual void setSampleRate(float rateHz) { sampleRate = rateHz; }

    /** Clears the structure state; coefficients are untouched. Audio thread; no allocation. */
    virtual void reset() noexcept = 0;

    /** output[i] = processSample(input[i]) for i < count; input and output may be the same buffer, count <= 0 does
        nothing. Audio thread; no allocation. */
    virtual void processBlock(const T* input, T* output, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
            output[i] = processSample(input[i]);
    }

    /** Runs one sample through the filter and returns the output. Audio thread; no allocation. */
    virtual T processSample(T x) noexcept = 0;

    /** Writes the response to a unit impulse at the given rate (Hz) into output[0 .. max(length, 1) - 1] without
        touching the filter's state or coefficients. Control thread; may allocate. */
    virtual void getImpulseResponse(T* output, int length, float rateHz) = 0;

    /** Appends a listener (not owned) unless it is already listed. Control thread; may allocate past 16. */
    void addCoefficientsChangeListener(CoefficentsChangeListener* listener);

    /** Removes every occurrence of the listener; nothing when it is absent. Control thread; no allocation. */
    void removeCoefficientsChangeListener(CoefficentsChangeListener* listener) noexcept;

protected:
    /** Calls coefficientsChanged on every listener in list order. */
    void notifyCoefficientsChanged(const T* analogDenominator, const T* analogNumerator, const T* digitalDenominator,
                                   const T* digitalNumerator, int order);

    std::vector<CoefficentsChangeListener*> listeners;
    float sampleRate;
};

} // namespace Vantor
