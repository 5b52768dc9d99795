/*
 * Checks a one-pole envelope follower, in float and double, against the recurrence e += (x - e) *
 * c with c = 1 - exp(-1000 / (rate * ms)). The tests go from the coefficient and its step
 * response, through changes of rate and time on a live detector, to the signed, absolute and
 * caller-held-state forms, which must agree on that one recurrence.
 */
#include "dsp/EnvelopeDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>
#include <vector>

namespace {

template <typename T>
class EnvelopeDetectorTest : public ::testing::Test
{};

using SampleTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(EnvelopeDetectorTest, SampleTypes);

struct StepCase
{
    const char* name;
    float sampleRate;
    double timeMs;
};

// After timeMs milliseconds of a unit step the envelope has covered 1 - 1/e of it, at any rate and time.
TYPED_TEST(EnvelopeDetectorTest, UnitStepCoversOneMinusOneOverEAfterTheTimeConstant)
{
    using T = TypeParam;
    const StepCase cases[] = {{"10 ms at 44.1 kHz", 44100.0f, 10.0},
                              {"5 ms at 96 kHz", 96000.0f, 5.0},
                              {"100 ms at 48 kHz", 48000.0f, 100.0}};
    for (const StepCase& c : cases) {
        Vantor::EnvelopeDetector<T> detector(c.sampleRate, static_cast<T>(c.timeMs));
        // At 44100 Hz and 10 ms the exponent is -1000 / 441000 = -1/441, so the coefficient is
        // about 0.002265.
        const double expectedC = 1.0 - std::exp(-1000.0 / (c.sampleRate * c.timeMs));
        // 1 - exp of a small argument loses most of float's digits; double keeps nearly all of them.
        const double tolerance = (std::is_same_v<T, float> ? 1e-4 : 1e-12) * expectedC;
        EXPECT_NEAR(detector.getCoefficient(), expectedC, tolerance) << c.name;
        // For 10 ms at 44.1 kHz this is 441 samples, and (1 - c)^441 = exp(-1), which leaves 1 -
        // 1/e on the last output.
        const int samples = static_cast<int>(std::lround(c.timeMs * c.sampleRate / 1000.0));
        std::vector<T> step(static_cast<size_t>(samples), T(1)), out(static_cast<size_t>(samples));
        detector.process(step.data(), out.data(), samples);
        EXPECT_NEAR(out.back(), 1.0 - std::exp(-1.0), 1e-4) << c.name;
        EXPECT_EQ(detector.getEnvelope(), out.back()) << c.name;
    }
}

TYPED_TEST(EnvelopeDetectorTest, RateAndTimeChangesRecomputeTheCoefficientAndKeepTheEnvelope)
{
    using T = TypeParam;
    Vantor::EnvelopeDetector<T> detector(44100.0f, T(5));
    detector.setEnvelope(T(0.5));
    detector.setSampleRate(96000.0f);
    // The 5 ms given at construction must survive the rate change: 96000 * 5 = 480000.
    EXPECT_NEAR(detector.getCoefficient(), 1.0 - std::exp(-1000.0 / 480000.0), 1e-7);
    EXPECT_EQ(detector.getTime(), T(5));
    detector.setTime(T(20));
    EXPECT_NEAR(detector.getCoefficient(), 1.0 - std::exp(-1000.0 / (96000.0 * 20.0)), 1e-7);
    EXPECT_EQ(detector.getEnvelope(), T(0.5));
}

TYPED_TEST(EnvelopeDetectorTest, SignedAbsoluteAndOutsideStateFormsApplyTheSameRule)
{
    using T = TypeParam;
    const std::vector<T> input{T(0.8), T(-0.4), T(-0.6)};
    // The time spans only about 2.2 samples, so c is near 0.365 and three samples separate the
    // signed and absolute results clearly.
    Vantor::EnvelopeDetector<T> reference(44100.0f, T(0.05));
    const T c = reference.getCoefficient();

    Vantor::EnvelopeDetector<T> signedDetector = reference;
    std::vector<T> signedOut(3);
    signedDetector.process(input.data(), signedOut.data(), 3);
    Vantor::EnvelopeDetector<T> absDetector = reference;
    std::vector<T> absOut(3);
    absDetector.processAbs(input.data(), absOut.data(), 3);
    Vantor::EnvelopeDetector<T> analysed = reference;
    analysed.analyse(input.data(), 3);

    T s = T(0), a = T(0);
    for (int i = 0; i < 3; ++i) {
        s += (input[i] - s) * c;
        a += (std::abs(input[i]) - a) * c;
        EXPECT_NEAR(signedOut[i], s, 1e-6) << i;
        EXPECT_NEAR(absOut[i], a, 1e-6) << i;
    }
    // The signed envelope runs about 0.292, 0.040, -0.194, while the absolute one climbs 0.292,
    // 0.331, 0.429.
    EXPECT_LT(signedOut[2], T(0));
    EXPECT_EQ(analysed.getEnvelope(), absOut[2]);

    Vantor::EnvelopeDetector<T> outside = reference;
    outside.setEnvelope(T(0.25));
    // The caller's state moves from 1 towards 0 by the fraction c, and the detector's own 0.25
    // must stay untouched.
    T state = T(1);
    outside.processSample(T(0), state);
    EXPECT_NEAR(state, T(1) - c, 1e-6);
    EXPECT_EQ(outside.getEnvelope(), T(0.25));
    EXPECT_NEAR(outside.processSampleAbs(T(-1)), T(0.25) + (T(1) - T(0.25)) * c, 1e-6);
    outside.reset();
    EXPECT_EQ(outside.getEnvelope(), T(0));
}

} // namespace
