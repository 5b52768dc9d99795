/*
 * Sizes and clears the coefficient arrays of a transfer function and prints the analog or digital
 * pair as a fraction. The text methods hand polynomialLine a function that writes the power
 * suffix, and layout then stacks the two finished lines around a rule.
 */
#include "dsp/TFilterCoefficients.h"

#include <algorithm>
#include <cstdio>

namespace Vantor {

std::string formatCoefficient(double value)
{
    // snprintf cuts longer text to 63 characters plus the terminator, so a huge value loses its
    // last digits.
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

namespace {

// Zero coefficients are printed too, so the term count shows the order; 1 and 0.5 with the digital
// suffix give 1.000000 + 0.500000*z^-1.
template <typename T, typename PowerText>
std::string polynomialLine(const std::vector<T>& coefficients, PowerText powerText)
{
    std::string line;
    for (std::size_t k = 0; k < coefficients.size(); ++k) {
        if (k > 0)
            line += " + ";
        line += formatCoefficient(static_cast<double>(coefficients[k])) + powerText(static_cast<int>(k));
    }
    return line;
}

std::string layout(const std::string& header, const std::string& numerator, const std::string& denominator,
                   const std::string& gainText)
{
    // As wide as the header, so both polynomials start in the column where the rule begins.
    const std::string indent(header.size(), ' ');
    std::string rule(std::max(numerator.size(), denominator.size()), '-');
    if (!gainText.empty())
        rule += " Gain = " + gainText;
    return "\n" + indent + numerator + "\n" + header + rule + "\n" + indent + denominator + "\n";
}

} // namespace

template <typename T>
TFilterCoefficients<T>::TFilterCoefficients(int filterOrder) : order(filterOrder)
{
    if (filterOrder >= 0) {
        const auto size = static_cast<std::size_t>(filterOrder) + 1;
        analogDenominator.assign(size, T(0));
        analogNumerator.assign(size, T(0));
        digitalDenominator.assign(size, T(0));
        digitalNumerator.assign(size, T(0));
    }
}

template <typename T>
void TFilterCoefficients<T>::clearCoefficients() noexcept
{
    // The list holds pointers because a list of the vectors themselves would copy them, and the
    // fill would miss the members.
    for (auto* array : {&analogDenominator, &analogNumerator, &digitalDenominator, &digitalNumerator})
        std::fill(array->begin(), array->end(), T(0));
}

template <typename T>
std::string TFilterCoefficients<T>::digitalTransferFunctionText() const
{
    const auto power = [](int m) { return m == 0 ? std::string() : "*z^-" + std::to_string(m); };
    return layout("Digital Filter TF = ", polynomialLine(digitalNumerator, power),
                  polynomialLine(digitalDenominator, power), std::string());
}

template <typename T>
std::string TFilterCoefficients<T>::analogTransferFunctionText(std::string gainText) const
{
    // Powers 0, 1 and 2 give no suffix, *s and *s^2.
    const auto power = [](int k) {
        return k == 0 ? std::string() : k == 1 ? std::string("*s") : "*s^" + std::to_string(k);
    };
    return layout("Analog Filter TF = ", polynomialLine(analogNumerator, power),
                  polynomialLine(analogDenominator, power), gainText);
}

template <typename T>
std::string TFilterCoefficients<T>::analogTransferFunctionText() const
{
    // The explicit std::string argument selects the overload with a gain text; the empty one makes
    // layout leave out the gain part.
    return analogTransferFunctionText(std::string());
}

template class TFilterCoefficients<float>;
template class TFilterCoefficients<double>;

} // namespace Vantor
