#pragma once

#include <string>
#include <vector>

namespace Vantor {

/** The coefficients of one low-order transfer function in analog and digital form, order + 1 values per array:
    analog arrays in ascending powers of s, digital arrays in ascending powers of z^-1 (digitalDenominator[0] is 1
    after a bilinear transform). The arrays are public so that a factorizer can write them directly; they are sized at
    construction (allocates) and never resized. A negative order leaves all four arrays empty.
*/
template <typename T>
class TFilterCoefficients
{
public:
    /** Zero-filled arrays of order + 1 values each. Allocates. */
    explicit TFilterCoefficients(int filterOrder);
    virtual ~TFilterCoefficients() = default;

    /** Zero-fills all four arrays. Any thread that owns the object; no allocation. */
    virtual void clearCoefficients() noexcept;

    /** The digital transfer function as three lines: numerator, "Digital Filter TF = " with a rule of dashes, and
        denominator, each value printed with six decimals. Allocates; not for the audio thread. */
    virtual std::string digitalTransferFunctionText() const;

    /** The analog transfer function in the same layout under "Analog Filter TF = "; a non-empty gainText is appended
        to the rule after " Gain = ". Allocates; not for the audio thread. */
    virtual std::string analogTransferFunctionText(std::string gainText) const;

    /** The analog text without a gain. Allocates; not for the audio thread. */
    virtual std::string analogTransferFunctionText() const;

    int order;
    std::vector<T> analogDenominator;
    std::vector<T> analogNumerator;
    std::vector<T> digitalDenominator;
    std::vector<T> digitalNumerator;
};

/** Six-decimal text of a value, as the transfer-function texts print it. */
std::string formatCoefficient(double value);

} // namespace Vantor
