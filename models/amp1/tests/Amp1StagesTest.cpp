/*
 * Feeds silence to the rhythm, lead and shared stages, each freshly built, and checks that their
 * node voltages stay at the stored rest voltages. The four-lane stages go through one template
 * helper, while the shared stages, which take one value per sample, are checked inline.
 */
#include "models/amp1/Amp1LeadStages.h"
#include "models/amp1/Amp1RhythmStages.h"
#include "models/amp1/Amp1SharedStages.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Vantor;

constexpr float rate = 176400.0f;

template <typename Stages>
void expectChannelHoldsRest(Stages& stages, int samples)
{
    stages.setSampleRate(rate);
    const double silence[4] = {0, 0, 0, 0};
    double worst = 0.0;
    for (int i = 0; i < samples; ++i) {
        // A sample that reports false ends this helper alone, because ASSERT_TRUE returns from the
        // function it stands in; the calling test goes on to its next stages.
        ASSERT_TRUE(stages.processSample(silence)) << "sample " << i;
        for (int lane = 0; lane < 4; ++lane)
            for (int n = 0; n < Stages::nodeCount; ++n)
                worst = std::max(worst, std::abs(stages.getNodeVoltage(n, lane) -
                                                 Stages::storedRestVoltages(lane)[static_cast<std::size_t>(n)]));
    }
    EXPECT_LT(worst, 1e-7);
}

TEST(Amp1StagesTest, SilenceHoldsRestVoltages)
{
    Amp1RhythmStages rhythm;
    expectChannelHoldsRest(rhythm, 2000);
    Amp1LeadStages lead;
    expectChannelHoldsRest(lead, 2000);
    Amp1SharedStages shared;
    shared.setSampleRate(rate);
    double worst = 0.0;
    for (int i = 0; i < 2000; ++i) {
        shared.processSample(0.0);
        for (int n = 0; n < Amp1SharedStages::nodeCount; ++n)
            worst = std::max(worst, std::abs(shared.getNodeVoltage(n) -
                                             Amp1SharedStages::storedRestVoltages()[static_cast<std::size_t>(n)]));
    }
    EXPECT_LT(worst, 1e-7);
    // The loop above drops what processSample() returns, so solver failures are caught by this
    // count instead.
    EXPECT_EQ(shared.getSolver().getFailureCount(), 0u);
}

} // namespace
