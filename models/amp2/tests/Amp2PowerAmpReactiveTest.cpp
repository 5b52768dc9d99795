/*
 * Checks an eighth-order filter that models a power amp driving a reactive speaker load, in a
 * pre-stage and a post-stage position. Master and damping controls and an eleven-element load are
 * stored first and reach the coefficients only on a recompute, so makeFilter() sets, publishes and
 * then recomputes. Expected responses come from complex arithmetic on the load elements, from a
 * magnitude table and from a short closed form. The last test wraps the filter and changes
 * controls and loads from other threads while audio runs.
 */
#include "models/amp2/Amp2PowerAmpReactive.h"

#include "testing/AllocationCounter.h"
#include "testing/AnalogFilterResponse.h"
#include "testing/CircuitFilterChecks.h"

#include "dsp/FilterFactorizerWrapper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using Vantor::Amp2PowerAmpReactive;
using Position = Amp2PowerAmpReactive::Position;
using Load = Amp2PowerAmpReactive::SpeakerLoad;
using Complex = std::complex<double>;

constexpr double sourceResistance = 38461.53846153846;
constexpr Load constructorLoad = Amp2PowerAmpReactive::defaultSpeakerLoad;
constexpr Load processorDefaultLoad{32, 4.1, 117.5, 117.5, 1e-12, 14382, 0.0105, 2e-4, 1.35e-4, 0.0135, 1.0};
constexpr Load passThroughLoad{0, 4.0, 0.001, 0.001, 0.001, 14382, 0.0105, 1e-12, 1e-12, 1e-12, 1e-12};

std::unique_ptr<Amp2PowerAmpReactive> makeFilter(Position position, float master, float damping, const Load& load)
{
    auto f = std::make_unique<Amp2PowerAmpReactive>(sourceResistance, position, 44100.0f);
    // The helper fails the calling test if the load is refused; otherwise later checks would
    // silently run with another load.
    EXPECT_TRUE(f->setSpeakerLoad(load));
    f->publishPendingCoefficients();
    f->setParameter(0, master, false);
    f->publishPendingCoefficients();
    f->setParameter(1, damping, false);
    f->publishPendingCoefficients();
    // The controls were stored with the flag false, so this call is what brings them into the
    // coefficients.
    EXPECT_TRUE(f->recomputeCoefficients());
    return f;
}

double magnitudeDb(const Amp2PowerAmpReactive& f, double hz)
{
    return Vantor::testing::analogMagnitudeDb(f.analogDenominator.data(), f.analogNumerator.data(), 8, hz);
}

// The load impedance straight from its elements, one complex number per frequency.
Complex loadImpedance(const Load& l, Complex s)
{
    // Element 1 is in series with three parallel groups: 2 with inductance 8, 3 with inductance 9
    // and capacitance 7, and 4 with inductance 10. Elements 0, 5 and 6 do not enter the impedance.
    // s must not be zero, since the capacitor term divides by it.
    auto parallel = [](Complex a, Complex b) { return a * b / (a + b); };
    return l[1] + parallel(l[2], s * l[8]) + parallel(parallel(l[3], s * l[9]), 1.0 / (s * l[7])) +
           parallel(l[4], s * l[10]);
}

TEST(Amp2PowerAmpReactiveTest, ExpandedCoefficientsReproduceTheLoadFormula)
{
    const Load loads[] = {
        constructorLoad, processorDefaultLoad, {0, 6.0, 20.0, 30.0, 2.0, 0, 0, 1e-3, 2e-3, 1e-2, 5e-4}};
    for (Position position : {Position::preStage, Position::postStage})
        for (const Load& load : loads)
            for (float master : {0.0f, 0.37f, 1.0f})
                for (float damping : {0.0f, 0.5f, 1.0f}) {
                    const auto f = makeFilter(position, master, damping, load);
                    // Resistances above and below the master's wiper. At master 0.5 they are
                    // 125000 + 38461.54 + 1 = 163462.54 and 125001 ohms; the extra 1 ohm keeps the
                    // lower one from reaching zero.
                    const double ru = static_cast<double>(1.0f - master) * 250000.0 + sourceResistance + 1.0;
                    const double rl = static_cast<double>(master) * 250000.0 + 1.0;
                    double pd[5], qd[5], pn[5], qn[5];
                    // Fills four polynomials of degree 4, such that the response is (pn * z + qn)
                    // / (pd * z + qd) for a load impedance z.
                    Amp2PowerAmpReactive::circuitPolynomials(
                        position, ru, rl, Amp2PowerAmpReactive::dampingResistance(damping), pd, qd, pn, qn);
                    for (double hz : {3.0, 60.0, 700.0, 9000.0, 60000.0}) {
                        const Complex s(0.0, 2.0 * M_PI * hz);
                        const Complex z = loadImpedance(load, s);
                        using Vantor::testing::evaluatePolynomial;
                        // Here z stays a plain complex number, while the filter has z's own
                        // fourth-degree fraction multiplied out, giving degree 4 + 4 = 8. A slip
                        // in that expansion would therefore show up as a difference.
                        const Complex expected = (evaluatePolynomial(pn, 4, s) * z + evaluatePolynomial(qn, 4, s)) /
                                                 (evaluatePolynomial(pd, 4, s) * z + evaluatePolynomial(qd, 4, s));
                        const Complex actual = Vantor::testing::analogResponse(f->analogDenominator.data(),
                                                                               f->analogNumerator.data(), 8, hz);
                        EXPECT_LT(std::abs(actual - expected), 1e-9 * std::abs(expected))
                            << static_cast<int>(position) << " master " << master << " at " << hz << " Hz";
                    }
                }
}

struct TableRow
{
    Position position;
    // Points at one of the load constants above, so rows can share a load without copying it.
    const Load* load;
    float master, damping;
    double db[9];
};

TEST(Amp2PowerAmpReactiveTest, MatchesReferenceMagnitudeTable)
{
    const double hz[9] = {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000};
    const Position pre = Position::preStage, post = Position::postStage;
    // Pairs of rows differing in one control show its reach: damping lifts the pre-stage level but
    // moves the post-stage row by at most 0.01 dB.
    const TableRow rows[] = {
        {pre, &constructorLoad, 0.1f, 0, {1.38, 0.13, -2.62, -1.80, -2.11, -2.73, -3.85, -5.66, -6.22}},
        {pre, &constructorLoad, 0.5f, 0, {13.61, 12.61, 10.25, 10.92, 10.65, 10.09, 9.08, 7.39, 6.80}},
        {pre, &constructorLoad, 0.5f, 0.5f, {14.50, 14.06, 12.69, 13.02, 12.86, 12.52, 11.85, 10.57, 9.85}},
        {pre, &constructorLoad, 0.5f, 1, {15.20, 15.21, 14.99, 15.03, 15.00, 14.92, 14.74, 14.11, 12.85}},
        {pre, &constructorLoad, 1, 0, {20.97, 19.78, 17.13, 17.91, 17.61, 17.00, 15.91, 14.13, 13.57}},
        {pre, &processorDefaultLoad, 0.5f, 0, {10.84, 9.56, 6.58, 9.78, 10.92, 11.00, 10.80, 9.61, 7.76}},
        {pre, &passThroughLoad, 0.5f, 0, {11.03, 11.06, 11.07, 11.07, 11.07, 11.06, 11.05, 10.98, 10.63}},
        {post, &constructorLoad, 0.5f, 0, {-13.04, -8.03, -2.77, -5.25, -4.50, -3.24, -1.27, 1.38, 2.27}},
        {post, &constructorLoad, 0.5f, 1, {-13.04, -8.03, -2.77, -5.25, -4.50, -3.24, -1.27, 1.39, 2.27}},
        {post, &processorDefaultLoad, 0.5f, 0, {-4.82, -1.66, 3.00, -2.22, -5.15, -5.49, -5.11, -2.96, -0.23}},
        {post, &passThroughLoad, 0.5f, 0, {-5.64, -5.64, -5.64, -5.64, -5.64, -5.64, -5.64, -5.64, -5.64}},
    };
    for (const auto& row : rows) {
        const auto f = makeFilter(row.position, row.master, row.damping, *row.load);
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(magnitudeDb(*f, hz[i]), row.db[i], 0.015)
                << "position " << static_cast<int>(row.position) << " controls " << row.master << "/" << row.damping
                << " at " << hz[i] << " Hz";
    }
}

TEST(Amp2PowerAmpReactiveTest, ConstructedFilterHasReferenceDcGain)
{
    const struct
    {
        Position position;
        double dcGain;
    } rows[] = {{Position::preStage, 0.09474}, {Position::postStage, 0.1675}};
    for (const auto& row : rows) {
        // Built without the helper, so the starting controls and the constructor's own coefficient
        // calculation are what gets tested.
        auto f = std::make_unique<Amp2PowerAmpReactive>(sourceResistance, row.position, 44100.0f);
        EXPECT_EQ(f->parameters[0], 0.1f);
        EXPECT_EQ(f->parameters[1], 0.0f);
        EXPECT_NEAR(f->analogNumerator[0] / f->analogDenominator[0], row.dcGain, 0.00005);
    }
}

TEST(Amp2PowerAmpReactiveTest, DampingSwitchHasThreePositions)
{
    // The control selects a step and does not interpolate. The switching points at one third and
    // two thirds belong to the upper position: 1.0f / 3.0f gives 150000 ohms, while 0.3333333f,
    // just below it, still gives 68000.
    const struct
    {
        float control;
        double ohms;
    } rows[] = {{0.0f, 68000.0},   {1.0f / 3.0f, 150000.0}, {0.5f, 150000.0},      {2.0f / 3.0f, 1068000.0},
                {1.0f, 1068000.0}, {0.3333333f, 68000.0},   {0.6666666f, 150000.0}};
    for (const auto& row : rows)
        EXPECT_EQ(Amp2PowerAmpReactive::dampingResistance(row.control), row.ohms) << row.control;
}

TEST(Amp2PowerAmpReactiveTest, MasterSetsPreStageLevelOnly)
{
    // The pre-stage level spans about 107 dB over the master's travel, while the post-stage level
    // must remain at -3.24 dB for the same settings.
    const struct
    {
        float master;
        double preDb;
    } rows[] = {{0.0f, -90.08}, {0.5f, 10.09}, {1.0f, 17.00}};
    for (const auto& row : rows) {
        EXPECT_NEAR(magnitudeDb(*makeFilter(Position::preStage, row.master, 0, constructorLoad), 1000.0), row.preDb,
                    0.015);
        EXPECT_NEAR(magnitudeDb(*makeFilter(Position::postStage, row.master, 0, constructorLoad), 1000.0), -3.24,
                    0.015);
    }
}

TEST(Amp2PowerAmpReactiveTest, PostStageIsTheLoadFedFromASevenPointFiveTwoOhmSource)
{
    const Load loads[] = {constructorLoad, processorDefaultLoad, passThroughLoad};
    for (const Load& load : loads)
        for (float master : {0.0f, 0.5f, 1.0f})
            for (float damping : {0.0f, 0.5f, 1.0f}) {
                const auto f = makeFilter(Position::postStage, master, damping, load);
                for (double hz = 10.0; hz <= 20000.0; hz *= 1.3) {
                    const Complex z = loadImpedance(load, Complex(0.0, 2.0 * M_PI * hz));
                    // In this position the circuit reduces to a voltage divider: a gain of 1.504
                    // feeding the load through 7.52 ohms. Neither master nor damping appears in
                    // the formula, so all nine control settings must give the same curve.
                    const double expectedDb = 20.0 * std::log10(1.504 * std::abs(z) / std::abs(z + 7.52));
                    EXPECT_NEAR(magnitudeDb(*f, hz), expectedDb, 0.002) << hz << " Hz";
                }
            }
}

TEST(Amp2PowerAmpReactiveTest, TopCoefficientsFollowThePosition)
{
    const auto pre = makeFilter(Position::preStage, 0.3f, 0.4f, processorDefaultLoad);
    // Exact zeros matter here. The pre-stage filter has degree 7 over degree 8, but in the
    // post-stage position the denominator's top coefficient is zero as well, so code must not
    // divide by it or assume eight poles.
    EXPECT_EQ(pre->analogNumerator[8], 0.0);
    EXPECT_GT(pre->analogDenominator[8], 0.0);
    EXPECT_NE(pre->analogNumerator[7], 0.0);
    const auto post = makeFilter(Position::postStage, 0.3f, 0.4f, processorDefaultLoad);
    EXPECT_EQ(post->analogNumerator[8], 0.0);
    EXPECT_EQ(post->analogDenominator[8], 0.0);
    EXPECT_GT(post->analogDenominator[7], 0.0);
}

TEST(Amp2PowerAmpReactiveTest, KeepsWorkingWithThePreviousLoadAfterARefusal)
{
    auto f = makeFilter(Position::preStage, 0.5f, 0.0f, processorDefaultLoad);
    const auto den = f->analogDenominator;
    Load load = constructorLoad;
    // Element 7 is the capacitance in the load impedance; a negative value makes setSpeakerLoad()
    // refuse the whole set.
    load[7] = -1.0;
    EXPECT_FALSE(f->setSpeakerLoad(load));
    f->setParameter(0, 0.2f, false);
    f->publishPendingCoefficients();
    // The recompute still succeeds after the refusal: the new master value changes the denominator
    // while the load in use remains the earlier one.
    EXPECT_TRUE(f->recomputeCoefficients());
    EXPECT_NE(f->analogDenominator, den);
    EXPECT_EQ(f->speakerLoad, processorDefaultLoad);
}

TEST(Amp2PowerAmpReactiveTest, RefusesControlsThatGiveNoFiniteFilter)
{
    auto f = makeFilter(Position::preStage, 0.5f, 0.0f, constructorLoad);
    const auto den = f->analogDenominator;
    // The NaN is accepted as a stored control and rejected only when coefficients are computed
    // from it. The recompute then returns false and the last valid denominator stays in place.
    f->setParameter(0, std::numeric_limits<float>::quiet_NaN(), true);
    f->publishPendingCoefficients();
    EXPECT_FALSE(f->recomputeCoefficients());
    EXPECT_EQ(f->analogDenominator, den);
}

TEST(Amp2PowerAmpReactiveTest, UpdateFlagControlsRecomputationAndPositionsShareInputs)
{
    auto f = makeFilter(Position::preStage, 0.5f, 0.0f, constructorLoad);
    const auto den = f->analogDenominator;
    f->setParameter(0, 0.8f, false);
    f->publishPendingCoefficients();
    f->setParameter(1, 0.9f, false);
    f->publishPendingCoefficients();
    // Publishing alone changes nothing while the flag is false; both controls wait for the
    // explicit recompute.
    EXPECT_EQ(f->analogDenominator, den);
    EXPECT_TRUE(f->recomputeCoefficients());
    const auto again = makeFilter(Position::preStage, 0.8f, 0.9f, constructorLoad);
    // Compared bit for bit with a filter taken straight to these settings, so the coefficients
    // depend on the current inputs and not on the order in which they arrived.
    EXPECT_EQ(f->analogDenominator, again->analogDenominator);
    EXPECT_EQ(f->analogNumerator, again->analogNumerator);
}

using Base = Vantor::ParametricIIRFilter<double, 8, 2, Vantor::TDFII, 0>;
using Wrapper = Vantor::FilterFactorizerWrapper<double, Base, 8>;

std::unique_ptr<Wrapper> makeWrapper(Position position, float master, float damping)
{
    // Ownership moves into a base-class pointer, the type the wrapper is built from.
    std::unique_ptr<Base> filter = makeFilter(position, master, damping, constructorLoad);
    auto wrapper = std::make_unique<Wrapper>(filter, 1, 0, 0, 1, 1000.0);
    Vantor::testing::usePowerAmpCrossfade(*wrapper);
    return wrapper;
}

Amp2PowerAmpReactive& filterOf(Wrapper& w)
{
    // The cast is unchecked. It holds because makeWrapper() puts an Amp2PowerAmpReactive into the
    // wrapper, so it must not be used on a wrapper around another filter.
    return static_cast<Amp2PowerAmpReactive&>(*w.filter);
}

TEST(Amp2PowerAmpReactiveTest, ControlsAndLoadsFromOtherThreadsReachTheAudioThreadAsWholeSets)
{
    // Three threads take part: one turns the controls, one swaps loads, and the test thread plays
    // the audio thread by calling processBlock().
    auto wrapper = makeWrapper(Position::preStage, 0.5f, 0.0f);
    const Load loads[2] = {constructorLoad, processorDefaultLoad};
    std::atomic<bool> stop{false};
    std::thread controls([&] {
        // i % 2 alternates between master and damping, while i % 5 steps through 0, 0.25, 0.5,
        // 0.75 and 1.
        for (int i = 0; !stop.load(std::memory_order_relaxed); ++i)
            wrapper->setParameter(i % 2, static_cast<float>(i % 5) / 4.0f);
    });
    std::thread cabinet([&] {
        for (int i = 0; !stop.load(std::memory_order_relaxed); ++i)
            EXPECT_TRUE(filterOf(*wrapper).setSpeakerLoad(loads[i % 2]));
    });
    std::vector<double> block(64);
    int inconsistent = 0;
    // Stops early after five inconsistent blocks, so a broken hand-over does not flood the log.
    for (int b = 0; b < 1500 && inconsistent < 5; ++b) {
        for (int i = 0; i < 64; ++i)
            block[static_cast<std::size_t>(i)] = 0.2 * std::sin(0.03 * (b * 64 + i));
        wrapper->processBlock(block.data(), block.data(), 64);
        // Read after processBlock() on the same thread, so these are the values the audio side has
        // just used.
        const Amp2PowerAmpReactive& f = filterOf(*wrapper);
        Amp2PowerAmpReactive::Coefficients den{}, num{};
        // Recomputes the coefficients from the filter's current controls and load. Bit equality
        // shows that they belong together; a new load beside coefficients from the old one would
        // differ.
        Amp2PowerAmpReactive::computeCoefficients(Position::preStage, f.parameters[0], f.parameters[1],
                                                  sourceResistance, f.speakerLoad, den, num);
        const bool whole = (f.speakerLoad == loads[0] || f.speakerLoad == loads[1]) && f.analogDenominator == den &&
                           f.analogNumerator == num && std::isfinite(block.back());
        inconsistent += whole ? 0 : 1;
        // EXPECT and not ASSERT, because an early return would destroy threads that are still
        // joinable, which terminates the program.
        EXPECT_TRUE(whole) << "block " << b;
    }
    // Must come before the joins, since both loops run until they see it. Relaxed order is enough
    // because the flag carries no other data.
    stop.store(true, std::memory_order_relaxed);
    controls.join();
    cabinet.join();
}

} // namespace
