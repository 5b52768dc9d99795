/*
 * Tests how a transfer function given by its zeros and poles is split into first- and second-order
 * sections with real coefficients. The factorize helper runs the steps in the order they need:
 * sort both root lists, assign zeros to poles, count the sections, then build their polynomials.
 * The parameterised cases compare the result with listed coefficients, while the later tests look
 * at single steps: assignments that cannot be built, sorting, the saved previous table and the
 * spreading of gain over the sections.
 */
#include "dsp/SectionFactorization.h"

#include "dsp/TBilinearFilterExtended.h"
#include "dsp/TBiquadraticFilter.h"

#include <gtest/gtest.h>

#include <array>
#include <complex>
#include <vector>

namespace Vantor {
namespace {

using Root = std::complex<double>;
using Coefficients = std::array<double, 3>;

// Coefficients stand in ascending powers of s, so {10, 1, 0} is s + 10 with its root at -10. A
// first-order polynomial has 0 in the last place, and {1, 0, 0} is the numerator of a section
// without zeros.
struct Section
{
    Coefficients numerator;
    Coefficients denominator;
};

struct FactorizationCase
{
    const char* name;
    // 0 assigns zeros by kind, other values assign them in order.
    int assignmentMode;
    std::vector<Root> zeros;
    std::vector<Root> poles;
    // Sections follow the smallest pole modulus in each, whatever the order in which the poles are
    // listed above.
    std::vector<Section> expected;
};

constexpr int maxOrder = 9;

std::vector<Section> factorize(const FactorizationCase& c)
{
    std::array<Root, maxOrder> zeros{}, poles{};
    std::copy(c.zeros.begin(), c.zeros.end(), zeros.begin());
    std::copy(c.poles.begin(), c.poles.end(), poles.begin());
    const int nZ = static_cast<int>(c.zeros.size());
    const int nP = static_cast<int>(c.poles.size());
    // Sorting comes before the assignment because the table holds indices into the sorted lists;
    // sorting later would attach zeros to the wrong poles.
    sortRootsByMagnitude(zeros.data(), nZ, 0);
    sortRootsByMagnitude(poles.data(), nP, 0);
    std::array<std::int32_t, maxOrder> assignment, previous;
    // The assign functions save the incoming table in previous, so it needs defined values; -1
    // means no partner.
    assignment.fill(-1);
    if (c.assignmentMode == 0)
        assignZerosByKind(zeros.data(), poles.data(), nZ, nP, assignment.data(), previous.data(), maxOrder);
    else
        assignZerosInOrder(zeros.data(), poles.data(), nZ, nP, assignment.data(), previous.data(), maxOrder);
    std::array<FixedOrderPolynomial<double, 2>, maxOrder> numerators{}, denominators{};
    const int count = countSections(zeros.data(), poles.data(), nZ, nP, assignment.data());
    const int built = buildSectionPolynomials(numerators.data(), denominators.data(), zeros.data(), poles.data(), nZ,
                                              nP, assignment.data());
    EXPECT_EQ(count, built) << c.name;
    std::vector<Section> sections;
    for (int k = 0; k < built; ++k)
        sections.push_back({numerators[k].coefficients, denominators[k].coefficients});
    return sections;
}

// The parameter re is the real part at magnitude 1 and must lie in -1..1, or the square root gives
// NaN. polar(2.0, -0.6) is -1.2 + 1.6i; with its conjugate it forms s^2 + 2.4 s + 4, the {4, 2.4,
// 1} of the cases below.
Root polar(double magnitude, double re)
{
    return {re * magnitude, std::sqrt(1.0 - re * re) * magnitude};
}

class SectionFactorizationTest : public ::testing::TestWithParam<FactorizationCase>
{};

TEST_P(SectionFactorizationTest, BuildsTheExpectedSectionPolynomials)
{
    const FactorizationCase& c = GetParam();
    const auto sections = factorize(c);
    ASSERT_EQ(sections.size(), c.expected.size()) << c.name;
    for (std::size_t k = 0; k < sections.size(); ++k) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(sections[k].numerator[i], c.expected[k].numerator[i], 1e-12) << c.name << " section " << k;
            EXPECT_NEAR(sections[k].denominator[i], c.expected[k].denominator[i], 1e-12) << c.name << " section " << k;
        }
    }
}

const Root pairA = polar(2.0, -0.6);
const Root pairB = polar(3.0, -0.6);
const Root pairC = polar(4.0, -0.6);
const Root pairD = polar(5.0, -0.6);

// Two cases use the same roots, zeros -1 +- i over poles -0.5, -1 +- 2i and -5, and show how the
// modes differ. In order, the zeros go to the real poles, which merge into (s + 0.5)(s + 5) = s^2
// + 5.5 s + 2.5 and leave the complex pair a constant numerator. By kind, they go to the complex
// pair and the real poles remain two first-order sections.
INSTANTIATE_TEST_SUITE_P(
    Cases, SectionFactorizationTest,
    ::testing::Values(FactorizationCase{"real zero over three real poles",
                                        1,
                                        {-10.0},
                                        {-3.0, -1.0, -2.0},
                                        {{{10, 1, 0}, {1, 1, 0}}, {{1, 0, 0}, {2, 1, 0}}, {{1, 0, 0}, {3, 1, 0}}}},
                      FactorizationCase{"conjugate zeros share the section of two real poles",
                                        1,
                                        {{-1, 2}, {-1, -2}},
                                        {-3.0, -4.0},
                                        {{{5, 2, 1}, {12, 7, 1}}}},
                      FactorizationCase{"complex pole pair takes two real zeros",
                                        1,
                                        {-2.0, -3.0},
                                        {{-1, 1}, {-1, -1}, -10.0},
                                        {{{6, 5, 1}, {2, 2, 1}}, {{1, 0, 0}, {10, 1, 0}}}},
                      FactorizationCase{"lone real zero fills into a complex pole pair",
                                        1,
                                        {-2.0},
                                        {{-1, 1}, {-1, -1}, -10.0},
                                        {{{2, 1, 0}, {2, 2, 1}}, {{1, 0, 0}, {10, 1, 0}}}},
                      FactorizationCase{"conjugate zeros skip a complex pair to reach the next real pole",
                                        1,
                                        {{-1, 1}, {-1, -1}},
                                        {-0.5, {-1, 2}, {-1, -2}, -5.0},
                                        {{{2, 2, 1}, {2.5, 5.5, 1}}, {{1, 0, 0}, {5, 2, 1}}}},
                      FactorizationCase{"by kind: conjugate zeros take the complex pair",
                                        0,
                                        {{-1, 1}, {-1, -1}},
                                        {-0.5, {-1, 2}, {-1, -2}, -5.0},
                                        {{{1, 0, 0}, {0.5, 1, 0}}, {{2, 2, 1}, {5, 2, 1}}, {{1, 0, 0}, {5, 1, 0}}}},
                      FactorizationCase{"by kind: real zeros pair up on a complex pair",
                                        0,
                                        {-2.0, -3.0},
                                        {{-1, 1}, {-1, -1}, -10.0},
                                        {{{6, 5, 1}, {2, 2, 1}}, {{1, 0, 0}, {10, 1, 0}}}},
                      FactorizationCase{"order nine: four pairs take two real zeros each, the real pole one",
                                        1,
                                        {-0.1, -0.2, -0.3, -0.4, -0.5, -0.6, -0.7, -0.8, -0.9},
                                        {pairA, std::conj(pairA), pairB, std::conj(pairB), pairC, std::conj(pairC),
                                         pairD, std::conj(pairD), -6.0},
                                        {{{0.02, 0.3, 1}, {4, 2.4, 1}},
                                         {{0.12, 0.7, 1}, {9, 3.6, 1}},
                                         {{0.30, 1.1, 1}, {16, 4.8, 1}},
                                         {{0.56, 1.5, 1}, {25, 6.0, 1}},
                                         {{0.9, 1, 0}, {6, 1, 0}}}},
                      FactorizationCase{
                          "all-pole order nine has constant numerators",
                          1,
                          {},
                          {pairA, std::conj(pairA), pairB, std::conj(pairB), -1.0, -7.0, -8.0, pairD, std::conj(pairD)},
                          {{{1, 0, 0}, {1, 1, 0}},
                           {{1, 0, 0}, {4, 2.4, 1}},
                           {{1, 0, 0}, {9, 3.6, 1}},
                           {{1, 0, 0}, {25, 6.0, 1}},
                           {{1, 0, 0}, {7, 1, 0}},
                           {{1, 0, 0}, {8, 1, 0}}}},
                      FactorizationCase{"no poles give no section", 1, {}, {}, {}}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names and needs them to
        // be unique, so two cases must not differ in punctuation alone: "a: b" and "a, b" would
        // both become a__b.
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(SectionFactorizationStepsTest, UnrepresentableAssignmentsAreReported)
{
    std::array<Root, 3> zeros{Root(-1), Root(-2), Root(-3)}, poles{Root(-4), Root(-5)};
    std::array<std::int32_t, 3> assignment{0, 1, -1};
    EXPECT_EQ(countSections(zeros.data(), poles.data(), 3, 2, assignment.data()), -1) << "more zeros than poles";

    std::array<Root, 3> complexZeros{Root(-1, 1), Root(-1, -1)};
    // One zero of a conjugate pair on its own would need complex coefficients, so the result is -1
    // instead of a number of sections.
    std::array<std::int32_t, 3> lone{0, -1, -1};
    EXPECT_EQ(countSections(complexZeros.data(), poles.data(), 2, 2, lone.data()), -1)
        << "a complex zero on a real pole without its conjugate's pole";
}

TEST(SectionFactorizationStepsTest, SortOrdersByModulusAndKeepsTiesInFoundOrder)
{
    struct Case
    {
        int rootOrder;
        std::vector<Root> expected;
    };
    // The roots i, -i and -1 tie at modulus 1. Keeping them as found leaves the conjugates next to
    // each other; an unstable sort could place -1 between them. Root order 0 sorts upwards, 1
    // downwards, and 2 leaves the list alone.
    const std::vector<Root> found{Root(3), Root(0, 1), Root(0, -1), Root(-1), Root(-2, 0)};
    for (const Case& c : {Case{0, {Root(0, 1), Root(0, -1), Root(-1), Root(-2), Root(3)}},
                          Case{1, {Root(3), Root(-2), Root(0, 1), Root(0, -1), Root(-1)}}, Case{2, found}}) {
        std::vector<Root> roots = found;
        sortRootsByMagnitude(roots.data(), static_cast<int>(roots.size()), c.rootOrder);
        EXPECT_EQ(roots, c.expected) << "root order " << c.rootOrder;
    }
}

TEST(SectionFactorizationStepsTest, AssignmentKeepsThePreviousTable)
{
    std::array<Root, 4> zeros{Root(-1), Root(-2)}, poles{Root(-1), Root(-2), Root(-3)};
    // The 2s mark the old contents. They have to reach previous over the full length of 4, also
    // beyond the 2 zeros and 3 poles, while unassigned entries of the new table become -1.
    std::array<std::int32_t, 4> assignment{2, 2, 2, 2}, previous{};
    assignZerosInOrder(zeros.data(), poles.data(), 2, 3, assignment.data(), previous.data(), 4);
    EXPECT_EQ(previous, (std::array<std::int32_t, 4>{2, 2, 2, 2}));
    EXPECT_EQ(assignment, (std::array<std::int32_t, 4>{0, 1, -1, -1}));
}

TEST(SectionFactorizationStepsTest, GainIsSpreadGeometricallyByOrderWithItsSignOnTheFirstSection)
{
    struct Case
    {
        double numeratorLead;
        std::array<double, 3> factors;
    };
    // The gain is shared by order: 32^(1/5) = 2, so a second-order section gets 2^2 = 4 and the
    // first-order one 2, and 4 * 4 * 2 = 32. For -32 the root is taken of the absolute value and
    // the first section carries the sign.
    for (const Case c : {Case{32.0, {4.0, 4.0, 2.0}}, Case{-32.0, {-4.0, 4.0, 2.0}}, Case{1.0, {1.0, 1.0, 1.0}}}) {
        TBiquadraticFilter<double> a, b;
        TBilinearFilterExtended<double> first;
        for (TBaseFilter<double>* s : {static_cast<TBaseFilter<double>*>(&a), static_cast<TBaseFilter<double>*>(&b)}) {
            // Both constant terms are 1, which gives unit gain at zero frequency, so the expected
            // factors show up unmodified in the first numerator coefficient.
            s->analogNumerator = {1.0, 0.0, 0.0};
            s->analogDenominator = {1.0, 1.4, 1.0};
        }
        first.analogNumerator = {1.0, 0.0};
        first.analogDenominator = {1.0, 1.0};
        std::array<TBaseFilter<double>*, 3> sections{&a, &b, &first};
        normaliseSections(sections.data(), 3, c.numeratorLead, 1.0, 5, 48000.0f);
        for (int k = 0; k < 3; ++k) {
            EXPECT_DOUBLE_EQ(sections[k]->analogNumerator[0], c.factors[k]) << c.numeratorLead << " section " << k;
            EXPECT_DOUBLE_EQ(sections[k]->digitalDenominator[0], 1.0);
        }
    }
}

TEST(SectionFactorizationStepsTest, SectionsAreNormalisedToUnitGainBeforeSpreading)
{
    // (s + 10) / (s + 1) has the gain measure 10 and the leading numerator coefficient 1; with the whole function's
    // leading coefficients equal, the section is scaled by 1/10 and then by the remaining gain of 10, leaving it as
    // it was.
    TBilinearFilterExtended<double> section;
    section.analogNumerator = {10.0, 1.0};
    section.analogDenominator = {1.0, 1.0};
    TBaseFilter<double>* sections[] = {&section};
    // A single section of order 1 takes the whole remaining gain, since 10^(1/1) = 10. The checks
    // allow a tolerance because scaling by 1/10 and back by 10 can round.
    normaliseSections<double>(sections, 1, 1.0, 1.0, 1, 44100.0f);
    EXPECT_NEAR(section.analogNumerator[0], 10.0, 1e-12);
    EXPECT_NEAR(section.analogNumerator[1], 1.0, 1e-12);
    EXPECT_NEAR(section.getGain(), 10.0, 1e-12);
}

} // namespace
} // namespace Vantor
