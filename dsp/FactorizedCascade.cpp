#include "dsp/FactorizedCascade.h"

#include "dsp/PolynomialRoots.h"
#include "dsp/SectionFactorization.h"
#include "dsp/SectionStateCarryOver.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace Vantor {

namespace {

// Roots of the working polynomial (its lower coefficients are overwritten, the leading one kept). False when the
// search gave up or produced a non-finite root: the caller then keeps what it had.
template <typename T, int N>
bool findRoots(FixedOrderPolynomial<T, N>& polynomial, int degree, std::array<std::complex<T>, N>& roots) noexcept
{
    if (degree == 0)
        return true;
    std::array<T, 2 * N> found{};
    if (findPolynomialRoots(polynomial.coefficients.data(), found.data(), degree) != degree)
        return false;
    for (int k = 0; k < degree; ++k) {
        roots[k] = {found[2 * k], found[2 * k + 1]};
        if (!std::isfinite(found[2 * k]) || !std::isfinite(found[2 * k + 1]))
            return false;
    }
    return true;
}

// Largest change of modulus over the first count roots, NaN differences passed over; the stored moduli are
// updated.
template <typename T, int N>
T largestModulusChange(std::array<T, N>& stored, const std::array<std::complex<T>, N>& roots, int count) noexcept
{
    T largest = T(0);
    for (int k = 0; k < count; ++k) {
        const T m = std::sqrt(roots[k].real() * roots[k].real() + roots[k].imag() * roots[k].imag());
        const T change = std::abs(stored[k] - m);
        if (change > largest)
            largest = change;
        stored[k] = m;
    }
    return largest;
}

// The position is a running sum of 1 / length, which can fall short of 1 by rounding after length steps; snapping
// the last step makes every crossfade last exactly crossfadeLength samples.
template <typename T>
inline T advance(T position, T step) noexcept
{
    const T next = position + step;
    return next >= T(1) - T(0.5) * step ? T(1) : next;
}

// A second-order section's output, with the term of the newest output subtracted last: the recursion then waits on
// one multiplication and one subtraction per sample instead of three dependent operations. The block loops and the
// sample path below share it, so a cascade gives the same numbers either way; against the section's own
// processSample the result differs in the last bits only.
template <typename T>
[[gnu::always_inline]] inline T secondOrderOutput(T b0, T b1, T b2, T a1, T a2, T x, T x1, T x2, T y1, T y2) noexcept
{
    return (b2 * x2 + (b0 * x + b1 * x1) - a2 * y2) - a1 * y1;
}

// The pools hold only these two section classes, so the kernels are run directly instead of through the virtual
// processSample.
template <typename T>
inline T runSection(TBaseFilter<T>* section, T x) noexcept
{
    if (section->order == 2) {
        T* xh = section->inputHistory.data();
        T* yh = section->outputHistory.data();
        const T* b = section->digitalNumerator.data();
        const T* a = section->digitalDenominator.data();
        const T y = secondOrderOutput(b[0], b[1], b[2], a[1], a[2], x, xh[1], xh[2], yh[1], yh[2]);
        xh[2] = xh[1];
        xh[1] = x;
        yh[2] = yh[1];
        yh[1] = y;
        return y;
    }
    return static_cast<TBilinearFilterExtended<T>*>(section)->TBilinearFilterExtended<T>::processSample(x);
}

// One section's coefficients and history in locals for a block: stores to the output could alias the history
// vectors, which would otherwise force a reload of every state value per sample. step is runSection's arithmetic,
// term for term.
template <typename T, bool secondOrder>
struct SectionInLocals
{
    explicit SectionInLocals(TBaseFilter<T>* s) noexcept
        : section(s), b0(s->digitalNumerator[0]), b1(s->digitalNumerator[1]),
          b2(secondOrder ? s->digitalNumerator[2] : T(0)), a1(s->digitalDenominator[1]),
          a2(secondOrder ? s->digitalDenominator[2] : T(0)), x1(s->inputHistory[1]), x2(s->inputHistory[2]),
          y1(s->outputHistory[1]), y2(s->outputHistory[2])
    {}

    [[gnu::always_inline]] T step(T x) noexcept
    {
        const T y =
            secondOrder ? secondOrderOutput(b0, b1, b2, a1, a2, x, x1, x2, y1, y2) : (b0 * x + b1 * x1) - a1 * y1;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    void store() const noexcept
    {
        section->inputHistory[1] = x1;
        section->inputHistory[2] = x2;
        section->outputHistory[1] = y1;
        section->outputHistory[2] = y2;
    }

    TBaseFilter<T>* section;
    T b0, b1, b2, a1, a2;
    T x1, x2, y1, y2;
};

template <typename T, bool secondOrder>
void runOneSection(TBaseFilter<T>* s, const T* input, T* output, int n) noexcept
{
    SectionInLocals<T, secondOrder> section(s);
    for (int i = 0; i < n; ++i)
        output[i] = section.step(input[i]);
    section.store();
}

// Two consecutive sections in one loop, the second one sample behind the first: within a step the two recursions
// do not wait for each other, so they overlap instead of running one block after the other. Each section still
// sees its samples in order, so the output is exactly that of running them one after another.
template <typename T, bool firstSecondOrder, bool secondSecondOrder>
void runSectionPair(TBaseFilter<T>* const* s, const T* input, T* output, int n) noexcept
{
    SectionInLocals<T, firstSecondOrder> first(s[0]);
    SectionInLocals<T, secondSecondOrder> second(s[1]);
    T between = first.step(input[0]);
    for (int i = 1; i < n; ++i) {
        const T x = input[i];
        output[i - 1] = second.step(between);
        between = first.step(x);
    }
    output[n - 1] = second.step(between);
    first.store();
    second.store();
}

// Three consecutive sections in one loop, each one sample behind the one before (see runSectionPair). Blocks of at
// least three samples.
template <typename T, bool firstSecondOrder, bool secondSecondOrder, bool thirdSecondOrder>
void runSectionTriple(TBaseFilter<T>* const* s, const T* input, T* output, int n) noexcept
{
    SectionInLocals<T, firstSecondOrder> first(s[0]);
    SectionInLocals<T, secondSecondOrder> second(s[1]);
    SectionInLocals<T, thirdSecondOrder> third(s[2]);
    T afterFirst = first.step(input[0]);
    T afterSecond = second.step(afterFirst);
    afterFirst = first.step(input[1]);
    for (int i = 2; i < n; ++i) {
        const T x = input[i];
        output[i - 2] = third.step(afterSecond);
        afterSecond = second.step(afterFirst);
        afterFirst = first.step(x);
    }
    output[n - 2] = third.step(afterSecond);
    afterSecond = second.step(afterFirst);
    output[n - 1] = third.step(afterSecond);
    first.store();
    second.store();
    third.store();
}

template <typename T>
void runTriple(TBaseFilter<T>* const* s, const T* input, T* output, int n) noexcept
{
    const int kinds = (s[0]->order == 2 ? 4 : 0) + (s[1]->order == 2 ? 2 : 0) + (s[2]->order == 2 ? 1 : 0);
    switch (kinds) {
    case 0:
        return runSectionTriple<T, false, false, false>(s, input, output, n);
    case 1:
        return runSectionTriple<T, false, false, true>(s, input, output, n);
    case 2:
        return runSectionTriple<T, false, true, false>(s, input, output, n);
    case 3:
        return runSectionTriple<T, false, true, true>(s, input, output, n);
    case 4:
        return runSectionTriple<T, true, false, false>(s, input, output, n);
    case 5:
        return runSectionTriple<T, true, false, true>(s, input, output, n);
    case 6:
        return runSectionTriple<T, true, true, false>(s, input, output, n);
    default:
        return runSectionTriple<T, true, true, true>(s, input, output, n);
    }
}

} // namespace

template <typename T, int N>
FactorizedCascade<T, N>::FactorizedCascade(std::int32_t assignment, std::int32_t order, std::int32_t stateMode,
                                           std::int32_t fadeMode, T threshold, float rateHz)
    : sampleRate(rateHz), sectionStateMode(stateMode), crossfadeMode(fadeMode), rootChangeThreshold(threshold),
      assignmentMode(assignment), rootOrder(order)
{
    crossfadeLength = static_cast<std::int32_t>(std::ceil(static_cast<double>(rateHz) * 10.0 / 1000.0));
    zeroOrderSection.digitalNumerator[0] = T(1);
    zeroAssignment.fill(-1);
    previousZeroAssignment.fill(-1);
}

template <typename T, int N>
void FactorizedCascade<T, N>::factorizeInitial(const T* numerator, const T* denominator, float rateHz) noexcept
{
    CoefficientBlock block;
    std::copy_n(numerator, N + 1, block.coefficients.begin());
    std::copy_n(denominator, N + 1, block.coefficients.begin() + (N + 1));
    block.sampleRateHz = rateHz;
    coefficients.fillAll(block);
    if (!factorize(true)) {
        activeSectionCount = 0;
        useGainSection(block);
    }
}

template <typename T, int N>
void FactorizedCascade<T, N>::publish(const T* numerator, const T* denominator, float rateHz) noexcept
{
    CoefficientBlock& block = coefficients.writeSlot();
    std::copy_n(numerator, N + 1, block.coefficients.begin());
    std::copy_n(denominator, N + 1, block.coefficients.begin() + (N + 1));
    block.sampleRateHz = rateHz;
    coefficients.publish();
}

template <typename T, int N>
void FactorizedCascade<T, N>::rescaleCrossfade(float rateHz) noexcept
{
    crossfadeLength =
        static_cast<std::int32_t>(std::ceil(static_cast<double>(crossfadeLength) * 1000.0 /
                                            static_cast<double>(sampleRate) * static_cast<double>(rateHz) / 1000.0));
    sampleRate = rateHz;
}

template <typename T, int N>
bool FactorizedCascade<T, N>::factorize(bool initial) noexcept
{
    const CoefficientBlock& block = coefficients.readSlot();
    std::copy_n(block.coefficients.begin(), N + 1, numeratorPolynomial.coefficients.begin());
    std::copy_n(block.coefficients.begin() + (N + 1), N + 1, denominatorPolynomial.coefficients.begin());
    const int zeroCount = numeratorPolynomial.degree();
    const int poleCount = denominatorPolynomial.degree();
    if (zeroCount > poleCount)
        return false;

    std::array<std::complex<T>, N> zeros{};
    std::array<std::complex<T>, N> poles{};
    if (!findRoots<T, N>(numeratorPolynomial, zeroCount, zeros) ||
        !findRoots<T, N>(denominatorPolynomial, poleCount, poles))
        return false;
    sortRootsByMagnitude(zeros.data(), zeroCount, rootOrder);
    sortRootsByMagnitude(poles.data(), poleCount, rootOrder);

    // Assign and build into locals so that a set that cannot be represented leaves every member as it was.
    std::array<std::int32_t, N> assignment = zeroAssignment;
    std::array<std::int32_t, N> previous = previousZeroAssignment;
    if (assignmentMode == 0)
        assignZerosByKind(zeros.data(), poles.data(), zeroCount, poleCount, assignment.data(), previous.data(), N);
    else if (assignmentMode == 1)
        assignZerosInOrder(zeros.data(), poles.data(), zeroCount, poleCount, assignment.data(), previous.data(), N);
    std::array<FixedOrderPolynomial<T, 2>, N> numerators{};
    std::array<FixedOrderPolynomial<T, 2>, N> denominators{};
    const int count = poleCount == 0 ? 0
                                     : buildSectionPolynomials(numerators.data(), denominators.data(), zeros.data(),
                                                               poles.data(), zeroCount, poleCount, assignment.data());
    if (count < 0)
        return false;

    bool startFade = false;
    const T zeroChange = largestModulusChange<T, N>(zeroMagnitudes, zeros, zeroCount);
    const T poleChange = largestModulusChange<T, N>(poleMagnitudes, poles, poleCount);
    if (!initial && crossfadeMode != 0) {
        startFade = rootChangeThreshold <= zeroChange || rootChangeThreshold <= poleChange || assignment != previous;
    }
    zeroAssignment = assignment;
    previousZeroAssignment = previous;

    allocateSections(numerators.data(), denominators.data(), count);
    normaliseSections(spareSections.data(), count, numeratorPolynomial.coefficients[zeroCount],
                      denominatorPolynomial.coefficients[poleCount], poleCount, block.sampleRateHz);
    if (!initial && sectionStateMode != 1) {
        carrySectionState();
        // A crossfade means the cascade changed beyond what a plain copy of history can follow; mode 2 clears it
        // at the fade's first sample anyway.
        if (startFade && sectionStateMode != 2)
            keepMatchingCarriedState(activeSections.data(), activeSectionCount, spareSections.data(), spareSectionCount,
                                     rootChangeThreshold);
    }

    std::swap(activeSections, spareSections);
    std::swap(activeSectionCount, spareSectionCount);
    if (activeSectionCount == 0)
        useGainSection(block);
    if (startFade)
        crossfading = true;
    return true;
}

template <typename T, int N>
void FactorizedCascade<T, N>::refactorize() noexcept
{
    // A set that cannot be factorized keeps the running cascade; the next publication tries again.
    factorize(false);
}

template <typename T, int N>
void FactorizedCascade<T, N>::allocateSections(const FixedOrderPolynomial<T, 2>* numerators,
                                               const FixedOrderPolynomial<T, 2>* denominators, int count) noexcept
{
    spareSections.fill(nullptr);
    auto isFree = [this](const TBaseFilter<T>* s, int taken) {
        for (int k = 0; k < activeSectionCount; ++k)
            if (activeSections[k] == s)
                return false;
        for (int k = 0; k < taken; ++k)
            if (spareSections[k] == s)
                return false;
        return true;
    };
    for (int k = 0; k < count; ++k) {
        TBaseFilter<T>* section = nullptr;
        if (denominators[k].coefficients[2] != T(0)) {
            for (auto& s : secondOrderSections)
                if (section == nullptr && isFree(&s, k))
                    section = &s;
        } else {
            for (auto& s : firstOrderSections)
                if (section == nullptr && isFree(&s, k))
                    section = &s;
        }
        section->clearCoefficients();
        section->reset();
        const int numeratorValues = std::min(numerators[k].degree(), section->order) + 1;
        const int denominatorValues = std::min(denominators[k].degree(), section->order) + 1;
        std::copy_n(numerators[k].coefficients.begin(), numeratorValues, section->analogNumerator.begin());
        std::copy_n(denominators[k].coefficients.begin(), denominatorValues, section->analogDenominator.begin());
        spareSections[k] = section;
    }
    spareSectionCount = count;
}

template <typename T, int N>
void FactorizedCascade<T, N>::carrySectionState() noexcept
{
    Vantor::carrySectionState(activeSections.data(), activeSectionCount, spareSections.data(), spareSectionCount);
}

template <typename T, int N>
void FactorizedCascade<T, N>::useGainSection(const CoefficientBlock& block) noexcept
{
    const T gain = block.coefficients[0] / block.coefficients[N + 1];
    zeroOrderSection.digitalNumerator[0] = std::isfinite(gain) ? gain : T(0);
    activeSections[0] = &zeroOrderSection;
}

template <typename T, int N>
void FactorizedCascade<T, N>::takePendingCoefficients() noexcept
{
    if (!crossfading && coefficients.update())
        refactorize();
}

template <typename T, int N>
T FactorizedCascade<T, N>::crossfadeGain(T position) const noexcept
{
    return crossfadeMode == 2 ? position / (T(9) - T(8) * position) : position;
}

template <typename T, int N>
T FactorizedCascade<T, N>::runCascade(TBaseFilter<T>* const* sections, int count, T x) noexcept
{
    if (count == 0)
        return x * sections[0]->digitalNumerator[0];
    for (int k = 0; k < count; ++k)
        x = runSection(sections[k], x);
    return x;
}

template <typename T, int N>
void FactorizedCascade<T, N>::runCascadeBlock(TBaseFilter<T>* const* sections, int count, const T* input, T* output,
                                              int n) noexcept
{
    if (n <= 0)
        return;
    if (count == 0) {
        const T gain = sections[0]->digitalNumerator[0];
        for (int i = 0; i < n; ++i)
            output[i] = input[i] * gain;
        return;
    }
    int k = 0;
    if (n >= 3)
        for (; k + 2 < count; k += 3)
            runTriple(sections + k, k == 0 ? input : output, output, n);
    for (; k + 1 < count; k += 2) {
        const T* source = k == 0 ? input : output;
        const int kinds = (sections[k]->order == 2 ? 2 : 0) + (sections[k + 1]->order == 2 ? 1 : 0);
        if (kinds == 0)
            runSectionPair<T, false, false>(sections + k, source, output, n);
        else if (kinds == 1)
            runSectionPair<T, false, true>(sections + k, source, output, n);
        else if (kinds == 2)
            runSectionPair<T, true, false>(sections + k, source, output, n);
        else
            runSectionPair<T, true, true>(sections + k, source, output, n);
    }
    if (k < count) {
        const T* source = k == 0 ? input : output;
        if (sections[k]->order == 2)
            runOneSection<T, true>(sections[k], source, output, n);
        else
            runOneSection<T, false>(sections[k], source, output, n);
    }
}

template <typename T, int N>
T FactorizedCascade<T, N>::processSample(T x) noexcept
{
    takePendingCoefficients();
    if (!crossfading)
        return runCascade(activeSections.data(), activeSectionCount, x);

    if (crossfadePosition == T(0) && sectionStateMode == 2)
        reset();
    const T yNew = runCascade(activeSections.data(), activeSectionCount, x);
    const T yOld = runCascade(spareSections.data(), spareSectionCount, x);
    const T p = crossfadePosition;
    const T g = crossfadeGain(p);
    crossfadePosition = advance(p, T(1) / static_cast<T>(crossfadeLength));
    if (crossfadePosition >= T(1)) {
        crossfading = false;
        crossfadePosition = T(0);
    }
    return g * yNew + (T(1) - g) * yOld;
}

template <typename T, int N>
void FactorizedCascade<T, N>::processBlock(const T* input, T* output, int n) noexcept
{
    if (n <= 0)
        return;
    takePendingCoefficients();
    continueBlock(input, output, n);
}

template <typename T, int N>
void FactorizedCascade<T, N>::continueBlock(const T* input, T* output, int n) noexcept
{
    if (n <= 0)
        return;
    if (!crossfading) {
        runCascadeBlock(activeSections.data(), activeSectionCount, input, output, n);
        return;
    }

    if (crossfadePosition == T(0) && sectionStateMode == 2)
        reset();
    // The two cascades share no section, so each runs over a chunk in its straight block loops and the chunk is
    // mixed afterwards; every sample sees the same arithmetic as one passed through both cascades in turn.
    constexpr int chunkLength = 64;
    T newOutput[chunkLength];
    T oldOutput[chunkLength];
    const T step = T(1) / static_cast<T>(crossfadeLength);
    for (int start = 0; start < n; start += chunkLength) {
        const int m = std::min(chunkLength, n - start);
        runCascadeBlock(activeSections.data(), activeSectionCount, input + start, newOutput, m);
        runCascadeBlock(spareSections.data(), spareSectionCount, input + start, oldOutput, m);
        for (int i = 0; i < m; ++i) {
            const T p = crossfadePosition;
            const T g = crossfadeGain(p);
            crossfadePosition = advance(p, step);
            output[start + i] = g * newOutput[i] + (T(1) - g) * oldOutput[i];
        }
    }
    if (crossfadePosition >= T(1)) {
        crossfading = false;
        crossfadePosition = T(0);
    }
}

template <typename T, int N>
void FactorizedCascade<T, N>::reset() noexcept
{
    for (int k = 0; k < activeSectionCount; ++k)
        activeSections[k]->reset();
}

template class FactorizedCascade<float, 4>;
template class FactorizedCascade<double, 4>;
template class FactorizedCascade<double, 5>;
template class FactorizedCascade<double, 6>;
template class FactorizedCascade<double, 7>;
template class FactorizedCascade<double, 8>;
template class FactorizedCascade<double, 9>;

} // namespace Vantor
