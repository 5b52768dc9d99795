// Behaviour both overdrive pedals share: the "Status" threshold, a rate change while running, and control sweeps
// under a signal.

#include "models/pedals_effects/Grelvane.h"
#include "models/pedals_effects/Ostrovel.h"
#include "models/pedals_effects/tests/OverdriveTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Processor = Vantor::ProgrammableSpecializedAudioProcessor<double>;
using Vantor::testing::overdriveRate;

// One row lets the shared tests run on either pedal through the common base class. What the base
// doesn't offer, the length of the tone filter's crossfade, is reached through a function stored
// beside the factory.
struct PedalRow
{
    const char* name;
    std::function<std::unique_ptr<Processor>()> make; // at the factories' start rate of 44.1 kHz
    std::function<std::int32_t(Processor&)> crossfadeLength;
};

void PrintTo(const PedalRow& row, std::ostream* os)
{
    *os << row.name;
}

const Vantor::String name("Overdrive");

// The cast back to the concrete pedal is unchecked, so a row's crossfadeLength may only be given a
// processor that the same row's make has built.
const PedalRow grelvaneRow{
    "Grelvane", [] { return std::make_unique<Vantor::Grelvane>(name, 44100.0f); },
    [](Processor& p) { return static_cast<Vantor::Grelvane&>(p).getToneFilter().crossfadeLength; }};
const PedalRow ostrovelRow{
    "Ostrovel", [] { return std::make_unique<Vantor::Ostrovel>(name, 44100.0f); },
    [](Processor& p) { return static_cast<Vantor::Ostrovel&>(p).getToneFilter().crossfadeLength; }};

class OverdriveTest : public ::testing::TestWithParam<PedalRow>
{};

TEST_P(OverdriveTest, StatusBypassesBelowHalfAndProcessesFromHalf)
{
    auto pedal = GetParam().make();
    pedal->setSampleRate(overdriveRate);
    pedal->setBlockSize(256);
    const std::vector<double> x = Vantor::testing::sine(0.1, 440.0, overdriveRate, 256);
    std::vector<double> y(x.size());

    // The threshold is tested from both sides, 0.49 and 0.5. The buffer y starts at zero, so its
    // equality with x shows that a bypassed pedal really writes the input through, bit for bit.
    pedal->setParameterValue(0, 0.49f);
    EXPECT_EQ(pedal->getProcessingMode(), static_cast<int32_t>(Vantor::ProcessingMode::Bypassed));
    pedal->processMonoDouble(x.data(), y.data(), 256);
    EXPECT_EQ(y, x);

    pedal->setParameterValue(0, 0.5f);
    EXPECT_EQ(pedal->getProcessingMode(), static_cast<int32_t>(Vantor::ProcessingMode::Active));
    pedal->processMonoDouble(x.data(), y.data(), 256);
    EXPECT_NE(y, x);
}

// Crossfade length after a rate change, as the pedal must rescale it: the same duration, rounded up.
std::int32_t rescaled(std::int32_t length, double oldRate, double newRate)
{
    return static_cast<std::int32_t>(std::ceil(length * 1000.0 / oldRate * newRate / 1000.0));
}

TEST_P(OverdriveTest, ARateChangeKeepsTheStateAndTheCrossfadeDuration)
{
    const PedalRow& row = GetParam();
    auto pedal = row.make();
    // This second pedal gets the same settings and the same signal, but is reset after the rate
    // change. It shows what a lost state would look like, so the continuity check can be seen to
    // tell the two apart.
    auto restarted = row.make();
    EXPECT_EQ(row.crossfadeLength(*pedal), 441);
    for (Processor* p : {pedal.get(), restarted.get()}) {
        p->setSampleRate(overdriveRate);
        p->setBlockSize(256);
        p->setParameterValue(1, 0.6f);
    }
    const std::int32_t at176k = row.crossfadeLength(*pedal);
    EXPECT_EQ(at176k, rescaled(441, 44100.0, overdriveRate));
    // A bound that doesn't depend on the helper's formula: four times the rate needs at least four
    // times the 441 samples.
    EXPECT_GE(at176k, 1764);

    // A 220 Hz sine until the output stands well away from 0, so a restart from rest would show.
    const std::vector<double> before = Vantor::testing::sine(0.2, 220.0, overdriveRate, 40000);
    const std::vector<double> out = Vantor::testing::processInBlocks(*pedal, before);
    (void)Vantor::testing::processInBlocks(*restarted, before);
    const double level = Vantor::testing::peak(out, 20000);
    // The yardstick for continuity is the largest step the pedal's settled output makes by itself,
    // measured from sample 20000 on to leave out the start.
    const double ownStep = Vantor::testing::largestStep(out, 20000);
    double last = out.back();
    int n = static_cast<int>(before.size());
    // Goes on one sample at a time, continuing the phase of the sine at sample n, until the output
    // is at 70 % of its peak or beyond. Both pedals are fed, so their states stay equal up to the
    // rate change.
    while (std::fabs(last) < 0.7 * level) {
        const double x = 0.2 * std::sin(2.0 * M_PI * 220.0 * n / overdriveRate);
        double ignored = 0.0;
        pedal->processMonoDouble(&x, &last, 1);
        restarted->processMonoDouble(&x, &ignored, 1);
        ++n;
    }

    for (Processor* p : {pedal.get(), restarted.get()})
        p->setSampleRate(192000.0f);
    // Only the second pedal is reset; this call is the one difference between the two histories.
    restarted->reset();
    EXPECT_EQ(row.crossfadeLength(*pedal), rescaled(at176k, overdriveRate, 192000.0));
    const double t = n / static_cast<double>(overdriveRate);
    const double x = 0.2 * std::sin(2.0 * M_PI * 220.0 * (t + 1.0 / 192000.0));
    double next = 0.0, fromRest = 0.0;
    pedal->processMonoDouble(&x, &next, 1);
    restarted->processMonoDouble(&x, &fromRest, 1);
    // For a pure 220 Hz sine at this rate the largest step is about 0.8 % of the peak, so a fall
    // from 70 % of the peak to near 0 would be some 90 steps. Clipping makes the wave steeper and
    // the ratio smaller, which leaves two steps for the running pedal and ten for the restarted
    // one as separate bounds.
    EXPECT_LE(std::fabs(next - last), 2.0 * ownStep);
    EXPECT_GT(std::fabs(fromRest - last), 10.0 * ownStep);
}

INSTANTIATE_TEST_SUITE_P(Pedals, OverdriveTest, ::testing::Values(grelvaneRow, ostrovelRow),
                         [](const auto& info) { return std::string(info.param.name); });

struct SweepRow
{
    const char* name;
    PedalRow pedal;
    int control;
};

void PrintTo(const SweepRow& row, std::ostream* os)
{
    *os << row.name;
}

// Each case first settles for 0.25 s, then sweeps over 200 blocks of 256 samples, about 0.29 s,
// and holds the end position for another 0.1 s, so a late jump after the last change is caught as
// well.
class OverdriveSweepTest : public ::testing::TestWithParam<SweepRow>
{
protected:
    static constexpr int settle = 44100;
    static constexpr int measure = 17640;
    static constexpr int sweepBlocks = 200;
    static constexpr int block = 256;

    std::unique_ptr<Processor> prepared(float controlValue) const
    {
        auto pedal = GetParam().pedal.make();
        pedal->setSampleRate(overdriveRate);
        pedal->setBlockSize(block);
        pedal->setParameterValue(1, 0.5f);
        // Set after parameter 1, so that the requested value wins when the control being swept is
        // parameter 1 itself.
        pedal->setParameterValue(GetParam().control, controlValue);
        return pedal;
    }
};

// The output as it reaches the host rate: the mean of each four samples, which takes out the ripple near the
// oversampled rate's Nyquist frequency that the chain's decimation removes anyway.
std::vector<double> audioBand(const std::vector<double>& y)
{
    // A remainder of fewer than four samples is dropped. Positions shrink by the same factor,
    // which is why the callers pass settle / 4 as the start of the measured range.
    std::vector<double> z(y.size() / 4);
    for (std::size_t i = 0; i < z.size(); ++i)
        z[i] = 0.25 * (y[4 * i] + y[4 * i + 1] + y[4 * i + 2] + y[4 * i + 3]);
    return z;
}

// The largest sample-to-sample step of the audio band while the control moves from one end to the other within
// 0.3 s stays within the largest step the same sine gives with the control held anywhere along its travel.
TEST_P(OverdriveSweepTest, NoStepLargerThanTheSignalsOwnWhileAControlSweeps)
{
    const int total = settle + sweepBlocks * block + measure;
    const std::vector<double> x = Vantor::testing::sine(0.1, 220.0, overdriveRate, total);

    double ownStep = 0.0;
    // The signal can be louder or steeper at any point of the travel, so the largest of five held
    // positions sets the bound, not one end alone.
    for (float value : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
        auto steady = prepared(value);
        const std::vector<double> y = Vantor::testing::processInBlocks(*steady, x);
        ownStep = std::max(ownStep, Vantor::testing::largestStep(audioBand(y), settle / 4));
    }
    // A silent output would otherwise pass the final check as 0 <= 0.
    ASSERT_GT(ownStep, 0.0);

    auto pedal = prepared(0.0f);
    std::vector<double> y(x.size());
    for (int i = 0; i < total; i += block) {
        const int b = (i - settle) / block;
        // The first test is needed because integer division rounds toward zero: the block at 44032
        // starts 68 samples before settle, and -68 / 256 also gives 0. The sweep really begins at
        // 44288 with 1/200 and reaches exactly 1 at b = 199.
        if (i >= settle && b < sweepBlocks)
            pedal->setParameterValue(GetParam().control, static_cast<float>(b + 1) / sweepBlocks);
        // The total of 112940 samples is no multiple of 256, so the last block has only 44.
        pedal->processMonoDouble(x.data() + i, y.data() + i, std::min(block, total - i));
    }
    EXPECT_LE(Vantor::testing::largestStep(audioBand(y), settle / 4), 1.2 * ownStep);
}

INSTANTIATE_TEST_SUITE_P(Controls, OverdriveSweepTest,
                         ::testing::Values(SweepRow{"GrelvaneDrive", grelvaneRow, Vantor::Grelvane::drive},
                                           SweepRow{"GrelvaneLevel", grelvaneRow, Vantor::Grelvane::level},
                                           SweepRow{"GrelvaneHpf", grelvaneRow, Vantor::Grelvane::highPass},
                                           SweepRow{"GrelvaneLpf", grelvaneRow, Vantor::Grelvane::lowPass},
                                           SweepRow{"OstrovelOverdrive", ostrovelRow, Vantor::Ostrovel::overdrive},
                                           SweepRow{"OstrovelTone", ostrovelRow, Vantor::Ostrovel::tone},
                                           SweepRow{"OstrovelBalance", ostrovelRow, Vantor::Ostrovel::balance}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
