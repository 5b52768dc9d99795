#pragma once

#include "dsp/FixedOrderPolynomial.h"
#include "dsp/TBaseFilter.h"

#include <complex>
#include <cstdint>

namespace Vantor {

/** The steps that split an analog transfer function B(s) / A(s) into first- and second-order sections.

    Roots are complex numbers; a root is real when its imaginary part is exactly 0 (a NaN makes it complex), and
    complex roots come as conjugate pairs in adjacent entries, the first member first. Zeros and poles are indices
    into the sorted root lists. An assignment table has one entry per zero slot (n of them): the index of the pole
    the zero belongs with, -1 for none. Every step works on the caller's fixed-size arrays and never allocates; all
    are noexcept and may run on the audio thread. Instantiated for float and double.
*/

/** Sorts count roots by modulus with a stable bubble sort: rootOrder 0 ascending, 1 descending, any other value
    leaves the order as found. Roots of equal modulus keep their order, so conjugate pairs stay adjacent. */
template <typename T>
void sortRootsByMagnitude(std::complex<T>* roots, int count, int rootOrder) noexcept;

/** Assigns zeros to poles walking both lists in order (the strategy every filter of the system uses): a real zero
    meets the first free pole; a complex pole pair takes two real zeros; a complex zero pair takes a complex pole
    pair, or two real poles. Copies assignment into previousAssignment first, clears the entries from zeroCount to
    n - 1, and finally gives each still unassigned zero the first free pole of any kind. */
template <typename T>
void assignZerosInOrder(const std::complex<T>* zeros, const std::complex<T>* poles, int zeroCount, int poleCount,
                        std::int32_t* assignment, std::int32_t* previousAssignment, int n) noexcept;

/** Assigns zeros to poles of the same kind where possible: a complex zero pair takes the first two adjacent free
    poles of one kind; a real zero takes the first free real pole unless a free complex pole pair comes first while
    the next zero is real and free, in which case both real zeros take that pair. Same bookkeeping and final fill as
    assignZerosInOrder. */
template <typename T>
void assignZerosByKind(const std::complex<T>* zeros, const std::complex<T>* poles, int zeroCount, int poleCount,
                       std::int32_t* assignment, std::int32_t* previousAssignment, int n) noexcept;

/** The number of sections buildSectionPolynomials produces for the same lists and assignment, or -1 when the
    assignment cannot be turned into real sections (more zeros than poles, a complex zero without its conjugate's
    pole). */
template <typename T>
int countSections(const std::complex<T>* zeros, const std::complex<T>* poles, int zeroCount, int poleCount,
                  const std::int32_t* assignment) noexcept;

/** Writes one monic numerator and denominator per section, in the order of the poles, into numerators[k] and
    denominators[k] (each all-zero on entry, room for n sections): a denominator of degree 1 or 2, a numerator of
    degree 0 (the constant 1), 1 or 2. Returns the section count, or -1 as countSections (the outputs are then
    partly written and must not be used). */
template <typename T>
int buildSectionPolynomials(FixedOrderPolynomial<T, 2>* numerators, FixedOrderPolynomial<T, 2>* denominators,
                            const std::complex<T>* zeros, const std::complex<T>* poles, int zeroCount, int poleCount,
                            const std::int32_t* assignment) noexcept;

/** Gives each section a gain measure of 1, spreads the remaining gain K of the whole function geometrically by
    section order (|K|^(order / denominatorDegree) each, the sign of K on the first section) and bilinear-transforms
    every section at sampleRateHz. numeratorLead and denominatorLead are the highest non-zero coefficients of the
    full numerator and denominator, denominatorDegree the sum of the section orders. The sections' analog arrays
    hold the section polynomials on entry; their digital arrays are written. */
template <typename T>
void normaliseSections(TBaseFilter<T>* const* sections, int count, T numeratorLead, T denominatorLead,
                       int denominatorDegree, float sampleRateHz) noexcept;

} // namespace Vantor
