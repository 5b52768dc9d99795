/*
 * Tests how the signal history of a running filter cascade passes to a new one whose sections may
 * differ in number, order or gain. carrySectionState comes first: it copies, merges or splits
 * histories and may reorder the new cascade's pointers. keepMatchingCarriedState follows,
 * rescaling histories for changed gains and clearing them from the first section that no longer
 * matches. The Cascade helper builds cascades from strings such as "121", and the tests either set
 * a section's four history values by hand or run a signal through.
 */
#include "dsp/SectionStateCarryOver.h"

#include "dsp/BilinearTransform.h"

#include "dsp/TBilinearFilterExtended.h"
#include "dsp/TBiquadraticFilter.h"
#include "dsp/TZeroOrderFilter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

namespace Vantor {
namespace {

using History = std::array<double, 4>; // x1, x2, y1, y2

// Sections of a cascade described by their orders ("2 1" is a second-order section followed by a first-order one).
class Cascade
{
public:
    // The sections live in deques because emplace_back there leaves existing elements in place; in
    // a vector, growth would move them and break the stored pointers. Other characters are
    // skipped, so "2 1" equals "21".
    explicit Cascade(const std::string& orders)
    {
        for (char c : orders) {
            if (c == '1')
                pointers.push_back(&firsts.emplace_back());
            else if (c == '2')
                pointers.push_back(&seconds.emplace_back());
        }
    }

    int count() const { return static_cast<int>(pointers.size()); }
    TBaseFilter<double>* operator[](int k) const { return pointers[k]; }
    TBaseFilter<double>** data() { return pointers.data(); }

    std::string orders() const
    {
        std::string text;
        for (const auto* s : pointers)
            text += static_cast<char>('0' + s->order);
        return text;
    }

private:
    std::deque<TBilinearFilterExtended<double>> firsts;
    std::deque<TBiquadraticFilter<double>> seconds;
    // Processing order, pointing into the two deques without owning. A copied Cascade would point
    // at the sections of its source, so pass it by reference.
    std::vector<TBaseFilter<double>*> pointers;
};

void setHistory(TBaseFilter<double>& s, const History& h)
{
    // Index 1 is the previous sample and 2 the one before it. First-order sections carry both too,
    // which lets a merge or split hand over two values per signal.
    s.inputHistory[1] = h[0];
    s.inputHistory[2] = h[1];
    s.outputHistory[1] = h[2];
    s.outputHistory[2] = h[3];
}

History historyOf(const TBaseFilter<double>& s)
{
    return {s.inputHistory[1], s.inputHistory[2], s.outputHistory[1], s.outputHistory[2]};
}

void setFirstOrder(TBaseFilter<double>& s, double b0, double b1, double a1)
{
    s.digitalNumerator = {b0, b1};
    s.digitalDenominator = {1.0, a1};
}

// Distinct, recognisable histories for the previous cascade: section k holds 10k + 1 .. 10k + 4.
void fillHistories(Cascade& old)
{
    for (int k = 0; k < old.count(); ++k)
        setHistory(*old[k], {10.0 * k + 1, 10.0 * k + 2, 10.0 * k + 3, 10.0 * k + 4});
}

TEST(SectionStateCarryOverTest, IdenticalStructuresCopyPositionByPosition)
{
    struct Case
    {
        const char* oldOrders;
        const char* newOrders;
        int carried; // leading new sections that take the history of the old one at the same position
    };
    // New sections beyond the end of the old cascade have no source and stay at zero: from 2 to
    // 2211 one section is filled and three are not.
    for (const Case c : {Case{"212", "212", 3}, Case{"11", "1122", 2}, Case{"2", "2211", 1}}) {
        Cascade old(c.oldOrders), fresh(c.newOrders);
        fillHistories(old);
        carrySectionState(old.data(), old.count(), fresh.data(), fresh.count());
        EXPECT_EQ(fresh.orders(), c.newOrders);
        for (int k = 0; k < fresh.count(); ++k) {
            const History expected = k < c.carried ? historyOf(*old[k]) : History{};
            EXPECT_EQ(historyOf(*fresh[k]), expected) << c.oldOrders << " -> " << c.newOrders << " section " << k;
        }
    }
}

TEST(SectionStateCarryOverTest, TwoFirstOrderSectionsMergeIntoOneSecondOrder)
{
    Cascade old("11"), fresh("2");
    fillHistories(old);
    carrySectionState(old.data(), old.count(), fresh.data(), fresh.count());
    // The merged section sees the input of the first, 1 and 2, and the output of the second, 13
    // and 14. The values between them, 3, 4, 11 and 12, have no place in it.
    EXPECT_EQ(historyOf(*fresh[0]), (History{1, 2, 13, 14}));
}

struct SplitCase
{
    const char* name;
    double b0, b1, a1, c0, c1, d1;
};

TEST(SectionStateCarryOverTest, SecondOrderSplitsIntoTwoFirstOrderSectionsThatReproduceItsHistory)
{
    // The inner values w1 and w2 follow from two linear equations, w1 + a1 * w2 = b0 * x1 + b1 *
    // x2 and c0 * w1 + c1 * w2 = y1 + d1 * y2. For the low-pass pair these are w1 - 0.6 w2 = 0.02
    // and 0.1 w1 + 0.1 w2 = -0.27, solved by w1 = -1 and w2 = -1.7.
    for (const SplitCase c : {SplitCase{"low-pass pair", 0.2, 0.2, -0.6, 0.1, 0.1, -0.8},
                              SplitCase{"shelf and high-pass", 1.3, -0.9, -0.5, 0.7, -0.7, -0.4}}) {
        Cascade old("2"), fresh("11");
        setHistory(*old[0], {0.3, -0.2, 0.05, 0.4});
        setFirstOrder(*fresh[0], c.b0, c.b1, c.a1);
        setFirstOrder(*fresh[1], c.c0, c.c1, c.d1);
        carrySectionState(old.data(), old.count(), fresh.data(), fresh.count());
        const History a = historyOf(*fresh[0]);
        const History b = historyOf(*fresh[1]);
        EXPECT_EQ(a[0], 0.3) << c.name;
        EXPECT_EQ(a[1], -0.2) << c.name;
        EXPECT_EQ(b[2], 0.05) << c.name;
        EXPECT_EQ(b[3], 0.4) << c.name;
        EXPECT_EQ(a[2], b[0]) << c.name << ": the signal between the sections is shared";
        EXPECT_EQ(a[3], b[1]) << c.name;
        // Both difference equations hold at the previous sample.
        const double w1 = a[2], w2 = a[3];
        EXPECT_NEAR(w1, c.b0 * 0.3 + c.b1 * -0.2 - c.a1 * w2, 1e-12) << c.name;
        EXPECT_NEAR(0.05, c.c0 * w1 + c.c1 * w2 - c.d1 * 0.4, 1e-12) << c.name;
    }
}

TEST(SectionStateCarryOverTest, SplitWithASingularSystemLeavesThePairCleared)
{
    // B's zero on A's pole: c0 a1 - c1 = 0.5 * -0.6 + 0.3 = 0.
    Cascade old("2"), fresh("11");
    setHistory(*old[0], {0.3, -0.2, 0.05, 0.4});
    setFirstOrder(*fresh[0], 0.2, 0.2, -0.6);
    // The expression above is the determinant of the split's equations, up to its sign. Halving is
    // exact in binary, so it is exactly 0, and the outer values, which could still be copied, must
    // stay out as well.
    setFirstOrder(*fresh[1], 0.5, -0.3, -0.8);
    carrySectionState(old.data(), old.count(), fresh.data(), fresh.count());
    EXPECT_EQ(historyOf(*fresh[0]), History{});
    EXPECT_EQ(historyOf(*fresh[1]), History{});
}

TEST(SectionStateCarryOverTest, SplitPartnerIsMovedNextToItsFirstSection)
{
    // The old second-order section needs two first-order ones, which stand at positions 0 and 2.
    // The latter moves forward, giving 112; the sections are linear, so their order does not
    // change the overall response.
    Cascade old("21"), fresh("121");
    fillHistories(old);
    TBaseFilter<double>* second = fresh[1];
    setFirstOrder(*fresh[0], 0.2, 0.2, -0.6);
    setFirstOrder(*fresh[2], 0.1, 0.1, -0.8);
    carrySectionState(old.data(), old.count(), fresh.data(), fresh.count());
    ASSERT_EQ(fresh.orders(), "112");
    EXPECT_EQ(fresh[2], second);
    const History a = historyOf(*fresh[0]);
    const History b = historyOf(*fresh[1]);
    EXPECT_EQ(a[0], 1.0);
    EXPECT_EQ(a[1], 2.0);
    EXPECT_EQ(b[2], 3.0);
    EXPECT_EQ(b[3], 4.0);
    EXPECT_EQ(historyOf(*fresh[2]), History{}) << "only a first-order old section is left, with no partner";
}

// Analog section (ascending powers of s, as many values as the section's order + 1) and its bilinear image at 44.1 kHz.
void setAnalog(TBaseFilter<double>& s, const std::vector<double>& numerator, const std::vector<double>& denominator)
{
    std::copy(numerator.begin(), numerator.end(), s.analogNumerator.begin());
    std::copy(denominator.begin(), denominator.end(), s.analogDenominator.begin());
    bilinearTransform(44100.0f, s.analogDenominator.data(), s.analogNumerator.data(), s.digitalDenominator.data(),
                      s.digitalNumerator.data(), s.order);
}

double runCascade(Cascade& c, double x)
{
    // Each call advances the histories, so cascades that are compared must get every sample
    // exactly once.
    for (int k = 0; k < c.count(); ++k)
        x = c[k]->processSample(x);
    return x;
}

double input(int n)
{
    return 0.5 * std::sin(0.031 * n) + 0.2 * std::sin(1.3 * n);
}

// A high-pass section, a resonance and a high shelf: the shape of the circuit filters' cascades.
struct SectionSet
{
    std::vector<double> num0, den0, num1, den1, num2, den2;
};

// In ascending powers of s: a pole at 20 rad/s, a resonance at sqrt(4.0e6) = 2000 rad/s, and a
// zero at 5.0e5 with a pole at 6.0e4 rad/s. The tolerance cases below measure their shifts from
// these.
const SectionSet baseSections{{0.0, 1.0},          {20.0, 1.0},  {0.0, 0.0, 3.0e6},
                              {4.0e6, 1.2e3, 1.0}, {5.0e5, 1.0}, {6.0e4, 1.0}};

void load(Cascade& c, const SectionSet& set)
{
    setAnalog(*c[0], set.num0, set.den0);
    setAnalog(*c[1], set.num1, set.den1);
    setAnalog(*c[2], set.num2, set.den2);
}

TEST(SectionStateCarryOverTest, MatchingSectionsWithANewGainSpreadContinueTheSignal)
{
    // The same roots with each section's share of the gain changed, as a new zero pairing redistributes it: the
    // rescaled history makes the new cascade continue exactly as the previous one scaled by the product.
    Cascade old("121"), fresh("121"), copied("121");
    load(old, baseSections);
    SectionSet scaled = baseSections;
    const double gains[3] = {9.0, 0.25, 2.0};
    for (double& c : scaled.num0)
        c *= gains[0];
    for (double& c : scaled.num1)
        c *= gains[1];
    for (double& c : scaled.num2)
        c *= gains[2];
    load(fresh, scaled);
    load(copied, scaled);
    int n = 0;
    for (; n < 3000; ++n)
        runCascade(old, input(n));
    // The old cascade is read by both calls and runs on as the reference, so its histories must
    // survive them.
    carrySectionState(old.data(), old.count(), fresh.data(), fresh.count());
    carrySectionState(old.data(), old.count(), copied.data(), copied.count());
    // Works on histories that are already carried. With gains 9, 0.25 and 2 the section outputs
    // grow by the running products 9, 2.25 and 4.5, and a section's input by the factor of the one
    // before. 1000.0 is the distance in rad/s that a root may move.
    keepMatchingCarriedState(old.data(), old.count(), fresh.data(), fresh.count(), 1000.0);
    double worst = 0.0, worstCopied = 0.0, level = 0.0;
    for (int end = n + 200; n < end; ++n) {
        const double expected = 4.5 * runCascade(old, input(n));
        worst = std::max(worst, std::abs(runCascade(fresh, input(n)) - expected));
        worstCopied = std::max(worstCopied, std::abs(runCascade(copied, input(n)) - expected));
        level = std::max(level, std::abs(expected));
    }
    EXPECT_LT(worst, 1e-9 * level);
    EXPECT_GT(worstCopied, 0.1 * level) << "a plain copy of the history must not already continue the signal";
}

TEST(SectionStateCarryOverTest, HistoryIsKeptOnlyUpToTheFirstSectionThatChanged)
{
    struct Case
    {
        const char* name;
        SectionSet sections;
        std::string orders;
        int firstCleared; // 3: nothing cleared
    };
    SectionSet nearPole = baseSections, farPole = baseSections, lostZero = baseSections, movedPair = baseSections;
    nearPole.den2 = {6.09e4, 1.0};        // 900 rad/s
    farPole.den2 = {6.2e4, 1.0};          // 2000 rad/s
    lostZero.num2 = {5.0e5, 0.0};         // the zero went to another section
    movedPair.den1 = {9.0e6, 1.2e3, 1.0}; // the resonance moved from 2000 to 3000 rad/s
    // A section behind a changed one is cleared even if its own roots match, because the signal
    // reaching it has changed: with the resonance moved, the untouched shelf at position 2 loses
    // its history too.
    const Case cases[] = {{"roots within the tolerance", nearPole, "121", 3},
                          {"pole beyond the tolerance", farPole, "121", 2},
                          {"zero paired elsewhere", lostZero, "121", 2},
                          {"resonance moved", movedPair, "121", 1},
                          {"different structure", baseSections, "112", 1}};
    for (const Case& c : cases) {
        Cascade old("121"), fresh(c.orders);
        load(old, baseSections);
        if (c.orders == "121") {
            load(fresh, c.sections);
        } else {
            setAnalog(*fresh[0], c.sections.num0, c.sections.den0);
            setAnalog(*fresh[1], c.sections.num2, c.sections.den2);
            setAnalog(*fresh[2], c.sections.num1, c.sections.den1);
        }
        for (int n = 0; n < 500; ++n)
            runCascade(old, input(n));
        // Set by hand so that this step is tested without carrySectionState. Non-zero values make
        // clearing visible; kept ones may be rescaled, so they are checked just for not being
        // zero.
        for (int k = 0; k < fresh.count(); ++k)
            setHistory(*fresh[k], {1.0, 2.0, 3.0, 4.0});
        keepMatchingCarriedState(old.data(), old.count(), fresh.data(), fresh.count(), 1000.0);
        for (int k = 0; k < fresh.count(); ++k) {
            if (k < c.firstCleared)
                EXPECT_NE(historyOf(*fresh[k]), History{}) << c.name << ", section " << k;
            else
                EXPECT_EQ(historyOf(*fresh[k]), History{}) << c.name << ", section " << k;
        }
    }
}

TEST(SectionStateCarryOverTest, PreviousGainOnlyCascadePassesNothing)
{
    TZeroOrderFilter<double> gain;
    TBaseFilter<double>* old[] = {&gain};
    Cascade fresh("21");
    // A count of 0 and a section of order 0 both offer no history to hand on. The second call can
    // reuse the new cascade because the first must leave it at zero.
    carrySectionState<double>(old, 0, fresh.data(), fresh.count());
    carrySectionState<double>(old, 1, fresh.data(), fresh.count());
    EXPECT_EQ(historyOf(*fresh[0]), History{});
    EXPECT_EQ(historyOf(*fresh[1]), History{});
}

} // namespace
} // namespace Vantor
