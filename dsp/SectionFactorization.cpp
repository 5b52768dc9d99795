/*
 * Splits an analog transfer function, given as lists of zeros and poles, into a cascade of real
 * first- and second-order sections. An assignment step records in a table which pole each zero
 * goes with; walkSections then walks the poles, looks up their zeros in that table and groups
 * them. Counting and building share this walk, so both fail on the same input. Finally
 * normaliseSections restores the gain of the whole function and derives the digital coefficients.
 * Sorting has to come before assignment, because the table holds list positions.
 */
#include "dsp/SectionFactorization.h"

#include "dsp/BilinearTransform.h"

#include <array>
#include <cmath>

namespace Vantor {

namespace {

// Root lists never exceed the highest filter order; the bound only sizes the local flag arrays.
constexpr int maxRoots = 32;

// The comparison has no tolerance: -0.0 counts as real, but an imaginary part of 1e-20 makes the
// root complex, and it then needs a conjugate partner.
template <typename T>
bool isReal(const std::complex<T>& root) noexcept
{
    return root.imag() == T(0);
}

// Conjugates give the identical value, since squaring removes the sign of the imaginary part; the
// sort relies on this.
template <typename T>
T modulus(const std::complex<T>& root) noexcept
{
    return std::sqrt(root.real() * root.real() + root.imag() * root.imag());
}

template <typename T>
void setLinear(FixedOrderPolynomial<T, 2>& p, const std::complex<T>& root) noexcept
{
    p.coefficients = {-root.real(), T(1), T(0)};
}

// (s - a)(s - b) with the imaginary part of the sum dropped, which is exact for a conjugate pair and for two real
// roots, the only pairs a section is built from.
template <typename T>
void setQuadratic(FixedOrderPolynomial<T, 2>& p, const std::complex<T>& a, const std::complex<T>& b) noexcept
{
    // The pair -1 + 2i, -1 - 2i gives 1 + 4 = 5, then 2, then 1, that is s^2 + 2s + 5.
    p.coefficients = {a.real() * b.real() - a.imag() * b.imag(), -(a.real() + b.real()), T(1)};
}

template <typename T>
void setOne(FixedOrderPolynomial<T, 2>& p) noexcept
{
    p.coefficients = {T(1), T(0), T(0)};
}

// Bookkeeping shared by both assignment strategies.
class Assignment
{
public:
    Assignment(std::int32_t* table, int zeros, int poles) noexcept : table(table), zeroCount(zeros), poleCount(poles) {}

    // Table entry and flags change together. Callers check zeroFree and poleFree beforehand, which
    // keeps a pole from receiving two zeros; nothing is checked here.
    void take(int zero, int pole) noexcept
    {
        table[zero] = pole;
        zeroTaken[zero] = true;
        poleTaken[pole] = true;
    }

    // An index past the end counts as not free, so the strategies can ask about z + 1 or p + 1
    // without their own bounds check.
    bool zeroFree(int zero) const noexcept { return zero < zeroCount && !zeroTaken[zero]; }
    bool poleFree(int pole) const noexcept { return pole < poleCount && !poleTaken[pole]; }

    int firstFreePole() const noexcept
    {
        for (int p = 0; p < poleCount; ++p)
            if (!poleTaken[p])
                return p;
        return -1;
    }

    // Any zero left over takes the first free pole of any kind.
    void fillRemaining() noexcept
    {
        for (int z = 0; z < zeroCount; ++z) {
            if (zeroTaken[z])
                continue;
            // A lone real zero facing a complex pole pair ends up here: it takes one pole of the
            // pair, and walkSections builds a linear numerator over the quadratic denominator.
            const int p = firstFreePole();
            if (p >= 0)
                take(z, p);
        }
    }

    std::int32_t* table;
    int zeroCount;
    int poleCount;
    std::array<bool, maxRoots> zeroTaken{};
    std::array<bool, maxRoots> poleTaken{};
};

// Unassigned zeros are cleared rather than left with the entry of an earlier factorization, so the table never
// names a pole that this assignment did not give.
inline bool startAssignment(std::int32_t* assignment, std::int32_t* previousAssignment, int zeroCount, int poleCount,
                            int n) noexcept
{
    // The clearing runs before the counts are checked, so a refused call still leaves n entries of
    // -1 and the previous table saved.
    for (int k = 0; k < n; ++k) {
        previousAssignment[k] = assignment[k];
        assignment[k] = -1;
    }
    // Without zeros the cleared table is already the result. Longer lists are refused because take
    // would write past the flag arrays.
    return zeroCount > 0 && zeroCount <= maxRoots && poleCount <= maxRoots;
}

// One walk over the poles for both counting (outputs null) and building.
template <typename T>
int walkSections(FixedOrderPolynomial<T, 2>* numerators, FixedOrderPolynomial<T, 2>* denominators,
                 const std::complex<T>* zeros, const std::complex<T>* poles, int zeroCount, int poleCount,
                 const std::int32_t* assignment) noexcept
{
    if (zeroCount > poleCount || poleCount > maxRoots)
        return -1;
    const bool write = numerators != nullptr;
    std::array<bool, maxRoots> poleUsed{};
    int zerosUsed = 0;
    int count = 0;

    // Looks up the table in reverse, from pole to zero, and the first match wins. A second zero on
    // the same real pole is left uncounted, which the final check turns into -1.
    auto firstZeroOf = [&](int pole, int except) {
        for (int z = 0; z < zeroCount; ++z)
            if (assignment[z] == pole && z != except)
                return z;
        return -1;
    };

    for (int j = 0; j < poleCount; ++j) {
        if (poleUsed[j])
            continue;
        FixedOrderPolynomial<T, 2>* num = write ? &numerators[count] : nullptr;
        FixedOrderPolynomial<T, 2>* den = write ? &denominators[count] : nullptr;
        int z = firstZeroOf(j, -1);

        if (isReal(poles[j])) {
            if (z < 0) {
                if (write) {
                    setOne(*num);
                    setLinear(*den, poles[j]);
                }
                poleUsed[j] = true;
            } else if (isReal(zeros[z])) {
                if (write) {
                    setLinear(*num, zeros[z]);
                    setLinear(*den, poles[j]);
                }
                poleUsed[j] = true;
                zerosUsed += 1;
            } else {
                // A complex zero on a real pole brings its conjugate and the real pole the conjugate was given.
                int c = -1;
                // The conjugate is found by exact comparison, so both members must be stored as
                // precise mirror images; otherwise c stays -1 and the walk fails.
                for (int k = 0; k < zeroCount; ++k)
                    if (zeros[k].real() == zeros[z].real() && zeros[k].imag() == -zeros[z].imag())
                        c = k;
                const int q = c >= 0 ? assignment[c] : -1;
                // The section consumes j and q together, so q must be a different, unused real
                // pole; a used one would appear twice in the cascade.
                if (q < 0 || q == j || q >= poleCount || poleUsed[q] || !isReal(poles[q]))
                    return -1;
                if (write) {
                    setQuadratic(*num, zeros[z], zeros[c]);
                    setQuadratic(*den, poles[j], poles[q]);
                }
                poleUsed[j] = poleUsed[q] = true;
                zerosUsed += 2;
            }
        } else {
            if (j + 1 >= poleCount)
                return -1;
            int z2 = firstZeroOf(j + 1, z);
            // If only the second pole carries a zero, that zero moves into z, so the code below
            // never meets z2 without z.
            if (z < 0) {
                z = z2;
                z2 = -1;
            }
            // A single complex zero, or two that are not conjugates, would need complex numerator
            // coefficients; the next check rejects the mixed real and complex case likewise.
            if (z >= 0 && !isReal(zeros[z]) && (z2 < 0 || zeros[z2] != std::conj(zeros[z])))
                return -1;
            if (z >= 0 && isReal(zeros[z]) && z2 >= 0 && !isReal(zeros[z2]))
                return -1;
            if (write) {
                setQuadratic(*den, poles[j], poles[j + 1]);
                if (z < 0)
                    setOne(*num);
                else if (z2 < 0)
                    setLinear(*num, zeros[z]);
                else
                    setQuadratic(*num, zeros[z], zeros[z2]);
            }
            poleUsed[j] = poleUsed[j + 1] = true;
            zerosUsed += (z >= 0 ? 1 : 0) + (z2 >= 0 ? 1 : 0);
        }
        ++count;
    }
    // Every zero must land in exactly one section, or the cascade would not equal the function.
    return zerosUsed == zeroCount ? count : -1;
}

} // namespace

template <typename T>
void sortRootsByMagnitude(std::complex<T>* roots, int count, int rootOrder) noexcept
{
    if (count < 2 || (rootOrder != 0 && rootOrder != 1))
        return;
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (int k = 0; k + 1 < count; ++k) {
            const T a = modulus(roots[k]);
            const T b = modulus(roots[k + 1]);
            // Both comparisons are strict: swapping equal moduli would set the flag in every pass
            // and the loop would not end. Moduli 3, 1, 2 in ascending order become 1, 2, 3 in the
            // first pass; the second finds nothing to swap.
            if (rootOrder == 0 ? b < a : a < b) {
                std::swap(roots[k], roots[k + 1]);
                swapped = true;
            }
        }
    }
}

template <typename T>
void assignZerosInOrder(const std::complex<T>* zeros, const std::complex<T>* poles, int zeroCount, int poleCount,
                        std::int32_t* assignment, std::int32_t* previousAssignment, int n) noexcept
{
    if (!startAssignment(assignment, previousAssignment, zeroCount, poleCount, n))
        return;
    Assignment a(assignment, zeroCount, poleCount);
    for (int z = 0; z < zeroCount; ++z) {
        if (!a.zeroFree(z))
            continue;
        // The kind of this pole picks the branch. A branch that finds no fitting partners takes
        // nothing and leaves the zero to fillRemaining.
        const int p = a.firstFreePole();
        if (p < 0)
            continue;
        const bool zeroReal = isReal(zeros[z]);
        const bool poleReal = isReal(poles[p]);
        if (zeroReal && poleReal) {
            a.take(z, p);
        } else if (zeroReal) {
            // Two real zeros can share one quadratic section. Zeros -1 and -2 on poles -1 ± 2i
            // take one pole each, and the section becomes (s + 1)(s + 2) / (s^2 + 2s + 5).
            int w = -1;
            for (int k = 0; k < zeroCount && w < 0; ++k)
                if (k != z && a.zeroFree(k) && isReal(zeros[k]))
                    w = k;
            if (w >= 0 && a.poleFree(p + 1)) {
                a.take(z, p);
                a.take(w, p + 1);
            }
        } else if (!poleReal) {
            if (a.zeroFree(z + 1) && a.poleFree(p + 1)) {
                a.take(z, p);
                a.take(z + 1, p + 1);
            }
        } else if (a.zeroFree(z + 1)) {
            // The first free pole is real, so a second real one is sought; it need not be
            // adjacent, as walkSections finds it through the conjugate's table entry.
            int q = -1;
            for (int k = 0; k < poleCount && q < 0; ++k)
                if (k != p && a.poleFree(k) && isReal(poles[k]))
                    q = k;
            if (q >= 0) {
                a.take(z, p);
                a.take(z + 1, q);
            } else {
                int r = -1;
                for (int k = 0; k + 1 < poleCount && r < 0; ++k)
                    if (a.poleFree(k) && a.poleFree(k + 1) && !isReal(poles[k]))
                        r = k;
                if (r >= 0) {
                    a.take(z, r);
                    a.take(z + 1, r + 1);
                }
            }
        }
    }
    a.fillRemaining();
}

template <typename T>
void assignZerosByKind(const std::complex<T>* zeros, const std::complex<T>* poles, int zeroCount, int poleCount,
                       std::int32_t* assignment, std::int32_t* previousAssignment, int n) noexcept
{
    if (!startAssignment(assignment, previousAssignment, zeroCount, poleCount, n))
        return;
    Assignment a(assignment, zeroCount, poleCount);
    for (int z = 0; z < zeroCount; ++z) {
        if (!a.zeroFree(z))
            continue;
        if (!isReal(zeros[z])) {
            // Two real or two complex neighbours both yield a real quadratic denominator. The
            // search ends at the first such pair even if zero z + 1 is not free, and then nothing
            // is taken.
            for (int j = 0; j + 1 < poleCount; ++j) {
                if (a.poleFree(j) && a.poleFree(j + 1) && isReal(poles[j]) == isReal(poles[j + 1])) {
                    if (a.zeroFree(z + 1)) {
                        a.take(z, j);
                        a.take(z + 1, j + 1);
                    }
                    break;
                }
            }
        } else if (z < zeroCount - 1) {
            // The first fitting pole in list order wins. With poles -1 ± 2i, -3 and zeros -4, -5,
            // the complex pair comes first and takes both zeros, so -3 gets a section without a
            // zero.
            for (int p = 0; p < poleCount; ++p) {
                if (!a.poleFree(p))
                    continue;
                if (isReal(poles[p])) {
                    a.take(z, p);
                    break;
                }
                if (isReal(zeros[z + 1]) && a.zeroFree(z + 1) && a.poleFree(p + 1)) {
                    a.take(z, p);
                    a.take(z + 1, p + 1);
                    break;
                }
            }
        } else {
            // The last zero has no successor to share a complex pair with, so only real poles are
            // tried; failing that, fillRemaining takes over.
            for (int p = 0; p < poleCount; ++p) {
                if (a.poleFree(p) && isReal(poles[p])) {
                    a.take(z, p);
                    break;
                }
            }
        }
    }
    a.fillRemaining();
}

template <typename T>
int countSections(const std::complex<T>* zeros, const std::complex<T>* poles, int zeroCount, int poleCount,
                  const std::int32_t* assignment) noexcept
{
    return walkSections<T>(nullptr, nullptr, zeros, poles, zeroCount, poleCount, assignment);
}

template <typename T>
int buildSectionPolynomials(FixedOrderPolynomial<T, 2>* numerators, FixedOrderPolynomial<T, 2>* denominators,
                            const std::complex<T>* zeros, const std::complex<T>* poles, int zeroCount, int poleCount,
                            const std::int32_t* assignment) noexcept
{
    return walkSections(numerators, denominators, zeros, poles, zeroCount, poleCount, assignment);
}

template <typename T>
void normaliseSections(TBaseFilter<T>* const* sections, int count, T numeratorLead, T denominatorLead,
                       int denominatorDegree, float sampleRateHz) noexcept
{
    if (count <= 0 || denominatorDegree <= 0)
        return;
    T numeratorProduct = T(1);
    T denominatorProduct = T(1);
    for (int k = 0; k < count; ++k) {
        TBaseFilter<T>& s = *sections[k];
        const int m = s.order;
        T* num = s.analogNumerator.data();
        const T inverseGain = T(1) / s.getGain();
        for (int c = 0; c <= m; ++c)
            num[c] *= inverseGain;
        // The numerator degree can be below the section order: for 1 + 0s + 0s^2 the search stops
        // at index 0, whose coefficient enters the product.
        int lead = m;
        while (lead > 0 && num[lead] == T(0))
            --lead;
        numeratorProduct *= num[lead];
        denominatorProduct *= s.analogDenominator[static_cast<std::size_t>(m)];
    }
    const T gain = (numeratorLead / numeratorProduct) / (denominatorLead / denominatorProduct);
    // The base is taken in the sample type, its powers in double and rounded once.
    const T base = std::pow(std::abs(gain), T(1) / static_cast<T>(denominatorDegree));
    for (int k = 0; k < count; ++k) {
        TBaseFilter<T>& s = *sections[k];
        const int m = s.order;
        // When the section orders add up to denominatorDegree, the factors multiply to the full
        // gain. A gain of -8 over orders 2 and 1 gives base 2 and factors -4 and 2, whose product
        // is -8.
        T factor = static_cast<T>(std::pow(static_cast<double>(base), m));
        if (k == 0 && gain < T(0))
            factor = -factor;
        for (int c = 0; c <= m; ++c)
            s.analogNumerator[static_cast<std::size_t>(c)] *= factor;
        // Has to follow the scaling, because the digital coefficients are computed from the analog
        // numerator as it stands now.
        bilinearTransform(sampleRateHz, s.analogDenominator.data(), s.analogNumerator.data(),
                          s.digitalDenominator.data(), s.digitalNumerator.data(), m);
    }
}

// The template bodies are in this source file, so other files link against these instantiations;
// another sample type needs its own line below.
#define VANTOR_SECTION_FACTORIZATION(T)                                                                                \
    template void sortRootsByMagnitude<T>(std::complex<T>*, int, int) noexcept;                                        \
    template void assignZerosInOrder<T>(const std::complex<T>*, const std::complex<T>*, int, int, std::int32_t*,       \
                                        std::int32_t*, int) noexcept;                                                  \
    template void assignZerosByKind<T>(const std::complex<T>*, const std::complex<T>*, int, int, std::int32_t*,        \
                                       std::int32_t*, int) noexcept;                                                   \
    template int countSections<T>(const std::complex<T>*, const std::complex<T>*, int, int,                            \
                                  const std::int32_t*) noexcept;                                                       \
    template int buildSectionPolynomials<T>(FixedOrderPolynomial<T, 2>*, FixedOrderPolynomial<T, 2>*,                  \
                                            const std::complex<T>*, const std::complex<T>*, int, int,                  \
                                            const std::int32_t*) noexcept;                                             \
    template void normaliseSections<T>(TBaseFilter<T>* const*, int, T, T, int, float) noexcept;

VANTOR_SECTION_FACTORIZATION(float)
VANTOR_SECTION_FACTORIZATION(double)

#undef VANTOR_SECTION_FACTORIZATION

} // namespace Vantor
