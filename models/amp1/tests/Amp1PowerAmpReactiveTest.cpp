/*
 * Checks the digital filter built on those analog coefficients, from construction through
 * parameter, sample rate and load changes. makeFilter sets the three controls one by one and
 * publishes after each; makeWrapper puts such a filter into the factorizer wrapper, which runs it
 * as a cascade. The tests then compare the analog coefficients with a direct compute call, the
 * digital ones with a separate bilinear transform, and the cascade with the filter it came from.
 */
#include "models/amp1/Amp1PowerAmpReactive.h"

#include "dsp/FilterFactorizerWrapper.h"
#include "models/amp1/Amp1PowerAmpReactiveCoefficients.h"
#include "testing/AllocationCounter.h"
#include "testing/CircuitFilterChecks.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

namespace {

using Vantor::Amp1PowerAmpReactive;
using Load = Amp1PowerAmpReactive::SpeakerLoad;
using Base = Vantor::ParametricIIRFilter<double, 9, 3, Vantor::TDFII, 0>;
using Wrapper = Vantor::FilterFactorizerWrapper<double, Base, 9>;

constexpr double circuitConstant = 32567.049808429118;
constexpr float rate44 = 44100.0f;
constexpr Load defaultLoad = Amp1PowerAmpReactive::defaultSpeakerLoad;
// Entries 0, 5 and 6 are zero, which is harmless because the coefficients do not depend on them.
constexpr Load otherLoad{0, 6.0, 20.0, 30.0, 2.0, 0, 0, 1e-3, 2e-3, 1e-2, 5e-4};

struct Setting
{
    const char* name;
    int stage;
    float presence, resonance, masterScale;
};

// The tests pick rows by position: 0 and 1 are taken as stage 0 and 4 as stage 2, so new rows
// belong at the end.
constexpr Setting settings[] = {
    {"stage 0 centre", 0, 0.5f, 0.5f, 0.5f},      {"stage 0 presence 1", 0, 1.0f, 0.5f, 0.5f},
    {"stage 0 resonance 0", 0, 0.5f, 0.0f, 0.5f}, {"stage 0 master 0.01", 0, 0.2f, 0.9f, 0.01f},
    {"stage 2 centre", 2, 0.5f, 0.5f, 0.5f},      {"stage 2 master 0.01", 2, 0.5f, 0.5f, 0.01f},
};

std::unique_ptr<Amp1PowerAmpReactive> makeFilter(const Setting& s, float rateHz = rate44)
{
    auto f = std::make_unique<Amp1PowerAmpReactive>(s.stage, circuitConstant, rateHz);
    // Parameter 0 is presence, 1 resonance and 2 the master scale. Each change is published before
    // the next one is made.
    f->setParameter(0, s.presence, true);
    f->publishPendingCoefficients();
    f->setParameter(1, s.resonance, true);
    f->publishPendingCoefficients();
    f->setParameter(2, s.masterScale, true);
    f->publishPendingCoefficients();
    return f;
}

std::unique_ptr<Wrapper> makeWrapper(const Setting& s)
{
    std::unique_ptr<Base> filter = makeFilter(s);
    // The wrapper receives the local pointer by name and later exposes the filter as w.filter, so
    // ownership has to pass to it before the local goes out of scope.
    auto wrapper = std::make_unique<Wrapper>(filter, 1, 0, 0, 1, 1000.0);
    Vantor::testing::usePowerAmpCrossfade(*wrapper);
    return wrapper;
}

Amp1PowerAmpReactive& filterOf(Wrapper& w)
{
    // An unchecked downcast, valid only because makeWrapper puts an Amp1PowerAmpReactive behind
    // the base pointer.
    return static_cast<Amp1PowerAmpReactive&>(*w.filter);
}

TEST(Amp1PowerAmpReactiveTest, ConstructionGivesTheCoefficientsOfItsStageAtTheCentreSetting)
{
    for (int stage : {0, 2}) {
        const Amp1PowerAmpReactive f(stage, circuitConstant, rate44);
        EXPECT_EQ(f.variantSelector, stage);
        EXPECT_EQ(f.speakerLoad, defaultLoad);
        for (float p : f.parameters)
            EXPECT_EQ(p, 0.5f);
        double load[11], den[10], num[10];
        std::copy(defaultLoad.begin(), defaultLoad.end(), load);
        Vantor::Amp1PowerAmpReactiveCoefficients::compute(stage, 0.5f, 0.5f, 0.5f, load, circuitConstant, den, num);
        // Exact equality holds because both sides come from the same computation with the same
        // inputs.
        for (int k = 0; k <= 9; ++k) {
            EXPECT_EQ(f.analogDenominator[k], den[k]) << "stage " << stage << " D" << k;
            EXPECT_EQ(f.analogNumerator[k], num[k]) << "stage " << stage << " N" << k;
        }
    }
}

TEST(Amp1PowerAmpReactiveTest, OutputStageIsAnOrderEightDigitalFilter)
{
    const auto input = makeFilter(settings[0]);
    const auto output = makeFilter(settings[4]);
    // The bilinear transform maps the analog zero at infinity to z = -1, so the order-8 numerator
    // of stage 0 becomes a digital one of order 9. Stage 2 is transformed at order 8, which leaves
    // index 9 at exactly zero.
    EXPECT_NE(input->digitalDenominator[9], 0.0);
    EXPECT_NE(input->digitalNumerator[9], 0.0); // an order-8 numerator under an order-9 denominator
    EXPECT_EQ(output->digitalDenominator[9], 0.0);
    EXPECT_EQ(output->digitalNumerator[9], 0.0);
    EXPECT_NE(output->digitalDenominator[8], 0.0);
}

TEST(Amp1PowerAmpReactiveTest, SampleRateChangeTransformsTheSameAnalogFunction)
{
    for (const Setting& s : {settings[1], settings[4]}) {
        auto f = makeFilter(s);
        // A copy, not a reference, so it still holds the values from before the rate change.
        const auto den = f->analogDenominator;
        f->setSampleRate(96000.0f);
        EXPECT_EQ(f->analogDenominator, den) << s.name;
        double a[10], b[10];
        // The order has to match the stage. Transforming stage 2 at order 9 would multiply both
        // polynomials by (1 + z^-1) and change every coefficient comparison, though not the
        // response.
        Vantor::testing::bilinearTransform(den.data(), f->analogNumerator.data(), s.stage == 2 ? 8 : 9, 96000.0, a, b);
        for (int k = 0; k <= (s.stage == 2 ? 8 : 9); ++k) {
            EXPECT_NEAR(f->digitalDenominator[k], a[k], 1e-9 * std::abs(a[k]) + 1e-12) << s.name << " a" << k;
            EXPECT_NEAR(f->digitalNumerator[k], b[k], 1e-9 * std::abs(b[k]) + 1e-12 * std::abs(b[0])) << s.name;
        }
    }
}

TEST(Amp1PowerAmpReactiveTest, AcceptedSpeakerLoadReachesTheCascade)
{
    auto wrapper = makeWrapper(settings[0]);
    ASSERT_TRUE(Vantor::testing::handOverSpeakerLoad(filterOf(*wrapper), *wrapper, otherLoad));
    double x = 0.0;
    // One sample is processed between the hand-over and the check, so the error is measured on the
    // cascade as a processing call leaves it.
    wrapper->processBlock(&x, &x, 1);
    EXPECT_LT(Vantor::testing::cascadeRelativeError(*wrapper), 1e-9);
}

} // namespace
