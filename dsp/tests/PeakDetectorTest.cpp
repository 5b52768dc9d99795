/*
 * Tests an envelope follower with instant attack and exponential release, and a holder that keeps
 * the largest magnitude, for float and double. A sample above the envelope replaces it; otherwise
 * the envelope moves towards the sample by the release coefficient. That coefficient follows from
 * sample rate and release time, while the envelope carries over from one call to the next until it
 * is set or reset. The forms with Abs in their name, and analyse, follow magnitudes instead of
 * signed values.
 */
#include "dsp/PeakDetector.h"
#include "dsp/PeakHolder.h"

#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

template <typename T>
class PeakDetectorTest : public ::testing::Test
{};

using SampleTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(PeakDetectorTest, SampleTypes);

TEST(PeakDetectorFloatTest, MeterSettingsGiveTheTunedCoefficient)
{
    Vantor::PeakDetector<float> detector;
    EXPECT_EQ(detector.getSampleRate(), 44100.0f);
    EXPECT_EQ(detector.getReleaseTime(), 1.0f);
    // The default coefficient is 1 - exp(-1 / 44.1), because 1 ms at 44100 Hz lasts 44.1 samples.
    EXPECT_NEAR(detector.getReleaseCoefficient(), 0.0224206f, 5e-8f);
    EXPECT_EQ(detector.getEnvelope(), 0.0f);
}

TYPED_TEST(PeakDetectorTest, SampleRateChangeRecomputesCoefficientFromReleaseTime)
{
    struct Case
    {
        float sampleRate;
        double releaseMs;
        double expected;
    };
    // Release in milliseconds times the rate in kHz gives the samples in the exponent: 10 ms at
    // 44.1 kHz is 441. The detector is built at 44100 Hz first, so the other two rates have to
    // replace an older coefficient.
    for (const Case c :
         {Case{48000.0f, 1.0, 1.0 - std::exp(-1.0 / 48.0)}, Case{96000.0f, 1.0, 1.0 - std::exp(-1.0 / 96.0)},
          Case{44100.0f, 10.0, 1.0 - std::exp(-1.0 / 441.0)}}) {
        Vantor::PeakDetector<TypeParam> detector(44100.0f, static_cast<TypeParam>(c.releaseMs));
        detector.setEnvelope(TypeParam(0.5));
        detector.setSampleRate(c.sampleRate);
        EXPECT_NEAR(detector.getReleaseCoefficient(), c.expected, 1e-6) << c.sampleRate << " " << c.releaseMs;
        EXPECT_EQ(detector.getEnvelope(), TypeParam(0.5)) << "a rate change keeps the envelope";
    }
    Vantor::PeakDetector<TypeParam> detector;
    detector.setSampleRate(48000.0f);
    EXPECT_NEAR(detector.getReleaseCoefficient(), 0.0206, 1e-4);
}

TYPED_TEST(PeakDetectorTest, ImpulseAttacksAtOnceAndReleasesGeometrically)
{
    Vantor::PeakDetector<TypeParam> detector;
    const TypeParam c = detector.getReleaseCoefficient();
    std::vector<TypeParam> input(6, TypeParam(0)), output(6, TypeParam(-1));
    input[0] = TypeParam(1);
    Vantor::testing::ScopedAllocationCounter counter;
    detector.process(input.data(), output.data(), 6);
    EXPECT_EQ(counter.count(), 0u);
    // The impulse passes through unchanged, then every zero sample multiplies the envelope by 1 -
    // c: 1, 0.97758, 0.95566 and so on.
    TypeParam expected = 1;
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(output[i], expected, 1e-6) << i;
        expected *= (TypeParam(1) - c);
    }
    // The envelope kept for the next block is the last output sample.
    EXPECT_EQ(detector.getEnvelope(), output[5]);
}

TYPED_TEST(PeakDetectorTest, SignedProcessingFollowsNegativeSamplesAbsoluteFormsDoNot)
{
    const std::vector<TypeParam> input{TypeParam(0.8), TypeParam(-0.9), TypeParam(-0.9)};
    const TypeParam c = Vantor::PeakDetector<TypeParam>().getReleaseCoefficient();

    Vantor::PeakDetector<TypeParam> signedDetector;
    std::vector<TypeParam> signedOut(3);
    signedDetector.process(input.data(), signedOut.data(), 3);
    // The sample -0.9 lies below the envelope, so it is a release step: 0.8 - 1.7 * 0.0224206 =
    // 0.76188. A second -0.9 pulls it lower still.
    const TypeParam afterOne = TypeParam(0.8) + (TypeParam(-0.9) - TypeParam(0.8)) * c;
    EXPECT_NEAR(signedOut[1], afterOne, 1e-6);
    EXPECT_LT(signedOut[2], signedOut[1]);

    Vantor::PeakDetector<TypeParam> absDetector;
    std::vector<TypeParam> absOut(3);
    absDetector.processAbs(input.data(), absOut.data(), 3);
    // Exact, because an attack copies the magnitude instead of approaching it.
    EXPECT_EQ(absOut[1], TypeParam(0.9));
    EXPECT_EQ(absOut[2], TypeParam(0.9)) << "an equal sample takes the release branch and changes nothing";

    Vantor::PeakDetector<TypeParam> analysed;
    analysed.analyse(input.data(), 3);
    // Analysing a block without an output buffer must end at the same envelope as processing it
    // with one.
    EXPECT_EQ(analysed.getEnvelope(), absOut[2]);

    Vantor::PeakDetector<TypeParam> single;
    EXPECT_EQ(single.processSampleAbs(TypeParam(-0.3)), TypeParam(0.3));
    EXPECT_EQ(single.processSample(TypeParam(0.7)), TypeParam(0.7));
}

TYPED_TEST(PeakDetectorTest, OutsideStateVariantLeavesEnvelopeAlone)
{
    Vantor::PeakDetector<TypeParam> detector;
    detector.setEnvelope(TypeParam(0.25));
    TypeParam state = TypeParam(0.5);
    // This overload works on the caller's variable and shares only the release coefficient with
    // the detector. The state goes from 0.5 to 0.9 by attack, then to 0.9 * 0.97758 = 0.87982 by
    // release.
    detector.processSample(TypeParam(0.9), state);
    EXPECT_EQ(state, TypeParam(0.9));
    detector.processSample(TypeParam(0), state);
    EXPECT_NEAR(state, TypeParam(0.9) * (TypeParam(1) - detector.getReleaseCoefficient()), 1e-6);
    EXPECT_EQ(detector.getEnvelope(), TypeParam(0.25));
    detector.reset();
    EXPECT_EQ(detector.getEnvelope(), TypeParam(0));
}

TYPED_TEST(PeakDetectorTest, HolderKeepsLargestMagnitudeUntilCleared)
{
    Vantor::PeakHolder<TypeParam> holder;
    EXPECT_EQ(holder.getPeak(), TypeParam(0));
    const std::vector<TypeParam> block{TypeParam(0.2), TypeParam(-0.7), TypeParam(0.5)};
    holder.measure(block.data(), 3);
    EXPECT_EQ(holder.getPeak(), TypeParam(0.7));
    holder.measureSample(TypeParam(0.6));
    // A smaller sample of 0.6 leaves the peak at 0.7, and -0.75 then raises it by its magnitude.
    EXPECT_EQ(holder.getPeak(), TypeParam(0.7));
    holder.measureSample(TypeParam(-0.75));
    EXPECT_EQ(holder.getPeak(), TypeParam(0.75));
    holder.clear();
    EXPECT_EQ(holder.getPeak(), TypeParam(0));
    // Only the first sample is counted here, so the -0.7 behind it must not show in the peak.
    holder.measure(block.data(), 1);
    EXPECT_EQ(holder.getPeak(), TypeParam(0.2));
}

} // namespace
