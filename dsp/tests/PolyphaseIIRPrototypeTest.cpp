/*
 * Checks the design step that turns a transition width plus either an attenuation or a section
 * count into coefficients for two filter paths, and the small polynomial class. Two helpers build
 * prototypes for the two ways of choosing the section count, and the tests compare getSectionCount
 * and design for both. The sign of numCoefficients decides: positive is taken as it is, zero
 * derives the count from attenuation and transition, negative gives no sections.
 */
#include "dsp/PolyphaseIIRPrototype.h"
#include "dsp/Polynomial.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Prototype = Vantor::PolyphaseIIRPrototype<double>;

Prototype byAttenuation(double transition, double attenuationDb)
{
    Prototype p;
    p.transitionBandwidth = transition;
    p.attenuationDb = attenuationDb;
    p.numCoefficients = 0;
    return p;
}

Prototype bySections(double transition, int sections)
{
    Prototype p;
    p.transitionBandwidth = transition;
    // Has to be ignored when the count is not zero; if it did take part, such an extreme value
    // would upset the expected counts.
    p.attenuationDb = 999.0;
    p.numCoefficients = sections;
    return p;
}

TEST(PolyphaseIIRPrototypeTest, TwoSectionDesignMatchesReferenceCoefficients)
{
    std::vector<double> a, b;
    // A section count applies to each path, so 2 sections give four coefficients in all. In merged
    // order they run 0.1207, 0.3904, 0.6632, 0.8908, alternating between a and b.
    bySections(0.05, 2).design(a, b);
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_NEAR(a[0], 0.12073212, 5e-9);
    EXPECT_NEAR(a[1], 0.66320202, 5e-9);
    EXPECT_NEAR(b[0], 0.39036219, 5e-9);
    EXPECT_NEAR(b[1], 0.89078683, 5e-9);
}

TEST(PolyphaseIIRPrototypeTest, SectionCountFollowsAttenuationAndTransition)
{
    struct Case
    {
        Prototype prototype;
        int expected;
    };
    // A wider transition or a lower attenuation needs fewer sections: at 120 dB, widths 0.01, 0.05
    // and 0.1 give 8, 6 and 4. A derived count does not fall below 2, even for 0 dB or a width of
    // 0.6.
    const Case cases[] = {
        {byAttenuation(0.01, 120), 8}, {byAttenuation(0.05, 120), 6}, {byAttenuation(0.1, 120), 4},
        {byAttenuation(0.01, 60), 4},  {byAttenuation(0.05, 60), 2},  {byAttenuation(0.1, 60), 2},
        {byAttenuation(0.1, 0), 2},    {byAttenuation(0.6, 60), 2},   {bySections(0.05, 5), 5},
        {bySections(0.05, -3), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.prototype.getSectionCount(), c.expected)
            << "transition " << c.prototype.transitionBandwidth << " attenuation " << c.prototype.attenuationDb
            << " sections " << c.prototype.numCoefficients;
}

TEST(PolyphaseIIRPrototypeTest, PathsInterleaveIncreasinglyWithinUnitInterval)
{
    for (const Prototype& p :
         {bySections(0.02006229, 8), bySections(0.01809978, 4), byAttenuation(0.01, 120), byAttenuation(0.1, 60)}) {
        std::vector<double> a, b;
        p.design(a, b);
        ASSERT_EQ(a.size(), static_cast<std::size_t>(p.getSectionCount()));
        // Coefficient c alternates between the paths: a0 < b0 < a1 < b1 < ...
        double previous = 0.0;
        for (std::size_t s = 0; s < a.size(); ++s) {
            EXPECT_GT(a[s], previous) << s;
            EXPECT_GT(b[s], a[s]) << s;
            previous = b[s];
        }
        // The chain above is strictly increasing from 0, so checking the last b bounds all
        // coefficients of both paths.
        EXPECT_LT(previous, 1.0);
    }
}

TEST(PolyphaseIIRPrototypeTest, NoSectionsGivesEmptyPaths)
{
    // Filled beforehand to show that design replaces old contents even when it has nothing to
    // write.
    std::vector<double> a{1.0}, b{2.0};
    bySections(0.05, -1).design(a, b);
    EXPECT_TRUE(a.empty());
    EXPECT_TRUE(b.empty());
}

TEST(PolynomialTest, ProductAndSumFollowAscendingPowers)
{
    // A new polynomial is the constant 1, the neutral start for a running product.
    Vantor::Polynomial<double> p; // 1
    EXPECT_EQ(p.getDegree(), 0);
    EXPECT_EQ(p[0], 1.0);
    p.multiplyBy(Vantor::Polynomial<double>({1.0, 2.0}));       // 1 + 2x
    p.multiplyBy(Vantor::Polynomial<double>({-3.0, 0.0, 1.0})); // (1 + 2x)(x^2 - 3)
    EXPECT_EQ(p.getCoefficients(), (std::vector<double>{-3.0, -6.0, 1.0, 2.0}));

    const Vantor::Polynomial<double> shortOne({0.5, 1.0});
    // add returns a new polynomial and leaves p alone, so the next line can use p again. The
    // shorter operand counts as zero in its missing powers, whichever side it is on: -3 + 0.5, -6
    // + 1, then 1 and 2 unchanged.
    EXPECT_EQ(p.add(shortOne).getCoefficients(), (std::vector<double>{-2.5, -5.0, 1.0, 2.0}));
    EXPECT_EQ(shortOne.add(p).getCoefficients(), (std::vector<double>{-2.5, -5.0, 1.0, 2.0}));
}

} // namespace
