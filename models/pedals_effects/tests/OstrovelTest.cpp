/*
 * Checks the Ostrovel pedal from its single parts up to the whole signal path: parameters,
 * feedback resistance, tone network, input high-pass and clipper, then complete runs with silence,
 * a constant, a chord, a forced solver failure and drive changes from other threads. Parts that
 * can be evaluated alone are held against tables of circuit values, while the others are reached
 * through a pedal built by one helper. The tone filter and the clipper take over new control
 * values when a block is processed, so a test that looks inside either one runs a short block
 * first. The fault and thread tests compare the pedal with a second one that is given the same
 * signal undisturbed.
 */
#include "models/pedals_effects/Ostrovel.h"
#include "models/pedals_effects/tests/OverdriveTestHelpers.h"
#include "testing/AnalogFilterResponse.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Vantor::Ostrovel;
using Vantor::OstrovelToneLevelOutputBuffer;
using Vantor::testing::overdriveRate;

const Vantor::String name("Ostrovel");

// The pedal is constructed at 44.1 kHz and then moved to the requested rate, so each test that
// uses this helper also goes through the rate change. The default rate is the oversampled one,
// 176.4 kHz, and the tests' sines and sample counts are laid out for it.
std::unique_ptr<Ostrovel> makeOstrovel(float rate = overdriveRate)
{
    auto pedal = std::make_unique<Ostrovel>(name, 44100.0f);
    pedal->setSampleRate(rate);
    pedal->setBlockSize(256);
    return pedal;
}

TEST(OstrovelTest, DeclaresItsFourLinearParametersWithTheirDefaults)
{
    // Built directly and not through makeOstrovel, so the values read are those the constructor
    // leaves, before any rate or block size is set.
    Ostrovel pedal(name, 44100.0f);
    const char* names[] = {"Status", "Overdrive", "Tone", "Balance"};
    const float defaults[] = {1.0f, 0.0f, 0.5f, 0.5f};
    ASSERT_EQ(pedal.getNumParameters(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pedal.getParameter(i).name.toStdString(), names[i]);
        EXPECT_EQ(pedal.getParameterValue(i), defaults[i]) << names[i];
        EXPECT_EQ(pedal.getParameterRange(i).min, 0.0f) << names[i];
        EXPECT_EQ(pedal.getParameterRange(i).max, 1.0f) << names[i];
        EXPECT_EQ(pedal.getParameterRange(i).curveType, 0) << names[i];
    }
    // With Overdrive at its default of 0 the resistance is the fixed 51 kOhm part alone, which
    // matches the "Zero" row of the resistance table below.
    EXPECT_EQ(pedal.getFeedbackResistance(), 51000.0);
    EXPECT_EQ(pedal.getLatency(), 0.0f);
}

struct ResistanceRow
{
    const char* name;
    float overdrive;
    double expectedOhms;
    // A tolerance of 0 demands the exact value, because EXPECT_NEAR accepts a difference equal to
    // its bound.
    double toleranceOhms;
};

// GoogleTest finds this overload through the argument's type and prints the row's name when a case
// fails; without it the report would show the raw bytes of the struct.
void PrintTo(const ResistanceRow& row, std::ostream* os)
{
    *os << row.name;
}

class OstrovelResistanceTest : public ::testing::TestWithParam<ResistanceRow>
{};

TEST_P(OstrovelResistanceTest, OverdriveSetsTheFeedbackResistance)
{
    const ResistanceRow& row = GetParam();
    auto pedal = makeOstrovel();
    pedal->setParameterValue(Ostrovel::overdrive, row.overdrive);
    // The resistance follows the parameter at once, so no block has to run before it is read here,
    // unlike the clipper and the tone filter.
    EXPECT_NEAR(pedal->getFeedbackResistance(), row.expectedOhms, row.toleranceOhms);
}

// The control is far from linear in ohms: half travel adds 1000000 / 6.5, about 153846 Ohm, to the
// fixed 51000, where a linear one would add 500000. The ends are exact. The last argument turns
// each row's name into part of the test's name, so the names must be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Overdrive, OstrovelResistanceTest,
                         ::testing::Values(ResistanceRow{"Zero", 0.0f, 51000.0, 0.0},
                                           ResistanceRow{"Mid", 0.5f, 51000.0 + 1000000.0 / 6.5, 0.01},
                                           ResistanceRow{"Full", 1.0f, 1051000.0, 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TaperRow
{
    const char* name;
    float position;
    double expected;
};

void PrintTo(const TaperRow& row, std::ostream* os)
{
    *os << row.name;
}

class OstrovelToneTaperTest : public ::testing::TestWithParam<TaperRow>
{};

TEST_P(OstrovelToneTaperTest, FollowsTheSShapedTaper)
{
    EXPECT_NEAR(OstrovelToneLevelOutputBuffer::toneTaper(GetParam().position), GetParam().expected, 1e-6);
}

// The taper is symmetric about its middle: the values at 0.25 and 0.75 are 1/14 and 13/14, about
// 0.071 and 0.929, and add up to 1. A plain linear control would fail at both of these rows while
// still passing at 0, 0.5 and 1.
INSTANTIATE_TEST_SUITE_P(Tone, OstrovelToneTaperTest,
                         ::testing::Values(TaperRow{"Zero", 0.0f, 0.0}, TaperRow{"Quarter", 0.25f, 1.0 / 14.0},
                                           TaperRow{"Half", 0.5f, 0.5}, TaperRow{"ThreeQuarters", 0.75f, 13.0 / 14.0},
                                           TaperRow{"Full", 1.0f, 1.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The pedal's tone network after its controls are taken, against the network evaluated for the expected positions.
void expectNetwork(float tone, float balance, float expectedTone, float expectedLevel)
{
    auto pedal = makeOstrovel();
    pedal->setParameterValue(Ostrovel::tone, tone);
    pedal->setParameterValue(Ostrovel::balance, balance);
    double in = 0.0, out = 0.0;
    // One silent sample is enough to make the filter take the controls and compute its analog
    // coefficients; reading them before this call would show the earlier settings.
    pedal->processMonoDouble(&in, &out, 1);
    OstrovelToneLevelOutputBuffer::Coefficients den{}, num{};
    OstrovelToneLevelOutputBuffer::evaluatePolynomials(
        OstrovelToneLevelOutputBuffer::resistancesFor(expectedTone, expectedLevel), den, num);
    const auto& filter = *pedal->getToneFilter().filter;
    // The network is of fifth order, so each polynomial has six coefficients, with index k the
    // power of s. EXPECT_DOUBLE_EQ allows only a few units in the last place, so both sides must
    // come from the same resistances.
    for (std::size_t k = 0; k <= 5; ++k) {
        EXPECT_DOUBLE_EQ(filter.analogDenominator[k], den[k]) << k;
        EXPECT_DOUBLE_EQ(filter.analogNumerator[k], num[k]) << k;
    }
}

TEST(OstrovelToneNetworkTest, BalanceAtItsEndsActsAsTheLimitedTravel)
{
    // The control stops 0.005 short of either end: 0 acts as 0.005 and 1 as 0.995, while 0.7 lies
    // inside the travel and passes through unchanged.
    expectNetwork(0.5f, 0.0f, 0.5f, 0.005f);
    expectNetwork(0.5f, 1.0f, 0.5f, 0.995f);
    expectNetwork(0.3f, 0.7f, 0.3f, 0.7f);
    // The limit really changes the network: the bare end positions would give another one.
    OstrovelToneLevelOutputBuffer::Resistances limited = OstrovelToneLevelOutputBuffer::resistancesFor(0.5f, 0.0f);
    // At position 0 the limited travel leaves 0.005 * 100000 = 500 Ohm on one side and 99500 +
    // 1000 = 100500 Ohm on the other. Without the limit the first would be 0 and the second
    // 101000.
    EXPECT_NEAR(limited.rb1, 500.0, 1e-3);
    EXPECT_NEAR(limited.rb2, 100000.0 * 0.995 + 1000.0, 1e-3);
}

// Evaluates the analog network itself, with no pedal and no sample rate involved, so the levels in
// the table below are free of any error from the digital filter.
double networkDb(float tone, float level, double hz)
{
    OstrovelToneLevelOutputBuffer::Coefficients den{}, num{};
    OstrovelToneLevelOutputBuffer::evaluatePolynomials(OstrovelToneLevelOutputBuffer::resistancesFor(tone, level), den,
                                                       num);
    return Vantor::testing::analogMagnitudeDb(den.data(), num.data(), 5, hz);
}

struct ResponseRow
{
    const char* name;
    float tone;
    float level;
    double hz;
    double expectedDb;
};

void PrintTo(const ResponseRow& row, std::ostream* os)
{
    *os << row.name;
}

class OstrovelResponseTest : public ::testing::TestWithParam<ResponseRow>
{};

TEST_P(OstrovelResponseTest, MatchesTheNetworksLevel)
{
    const ResponseRow& row = GetParam();
    EXPECT_NEAR(networkDb(row.tone, row.level, row.hz), row.expectedDb, 0.5);
}

// The tone control spans about 10 dB at 1 kHz, from -17.9 to -7.7. Level 0 still passes the signal
// at about -47 dB instead of muting it, because the travel ends at 0.005 and not at 0.
INSTANTIATE_TEST_SUITE_P(Response, OstrovelResponseTest,
                         ::testing::Values(ResponseRow{"Defaults100Hz", 0.5f, 0.5f, 100.0, -9.2},
                                           ResponseRow{"Defaults1kHz", 0.5f, 0.5f, 1000.0, -12.8},
                                           ResponseRow{"Defaults10kHz", 0.5f, 0.5f, 10000.0, -30.0},
                                           ResponseRow{"Tone0At1kHz", 0.0f, 0.5f, 1000.0, -17.9},
                                           ResponseRow{"Tone1At1kHz", 1.0f, 0.5f, 1000.0, -7.7},
                                           ResponseRow{"Level0PassBand", 0.5f, 0.0f, 100.0, -47.0},
                                           ResponseRow{"Level1PassBand", 0.5f, 1.0f, 100.0, -1.4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OstrovelInputBufferTest, IsASecondOrderHighPassWithCornersNear0p31And15p9Hz)
{
    Vantor::OstrovelInputBuffer filter(overdriveRate);
    const auto& den = filter.analogDenominator;
    const auto& num = filter.analogNumerator;
    // Poles at -1.957, -10 and -100 rad/s: the denominator vanishes there (relative to its size around them).
    for (double root : {-1.95695, -10.0, -100.0}) {
        // At a true root the terms of the polynomial cancel. The same polynomial at the positive
        // value of the root, where they add up, gives the size to compare with, so one relative
        // bound serves roots as far apart as 1.957 and 100.
        const double value = Vantor::testing::evaluatePolynomial(den.data(), 3, {root, 0.0}).real();
        const double scale = Vantor::testing::evaluatePolynomial(den.data(), 3, {std::fabs(root), 0.0}).real();
        EXPECT_LT(std::fabs(value / scale), 1e-5) << root;
    }
    EXPECT_NEAR(1.95695 / (2.0 * M_PI), 0.31, 0.005);
    EXPECT_NEAR(100.0 / (2.0 * M_PI), 15.9, 0.05);
    // Zeros at 0 (twice) and at -10 rad/s, which cancels the middle pole.
    EXPECT_EQ(num[0], 0.0);
    EXPECT_EQ(num[1], 0.0);
    EXPECT_NEAR(Vantor::testing::evaluatePolynomial(num.data(), 3, {-10.0, 0.0}).real(), 0.0, 1e-15);
    // Second order below the corners, flat above them.
    EXPECT_NEAR(Vantor::testing::analogMagnitudeDb(den.data(), num.data(), 3, 0.01) -
                    Vantor::testing::analogMagnitudeDb(den.data(), num.data(), 3, 0.001),
                40.0, 0.5);
}

TEST(OstrovelInputBufferTest, PassesTheGuitarBandAtMinus0p017Db)
{
    // Whole periods at the rate (168, 36 and 18 samples), so the RMS over them gives the amplitude exactly.
    for (double hz : {1050.0, 4900.0, 9800.0}) {
        Vantor::OstrovelInputBuffer filter(overdriveRate);
        // One second of settling, then 35280 samples of measurement, which are 210, 980 and 1960
        // whole periods of the three sines. A part of a period left over would bias the mean of
        // the squares.
        const int settle = static_cast<int>(overdriveRate);
        const int measure = 35280;
        const std::vector<double> x = Vantor::testing::sine(1.0, hz, overdriveRate, settle + measure);
        double sumOfSquares = 0.0;
        for (int i = 0; i < settle + measure; ++i) {
            const double y = filter.processSample(x[static_cast<std::size_t>(i)]);
            if (i >= settle)
                sumOfSquares += y * y;
        }
        // The mean square of a sine is half its squared amplitude, hence the factor 2. The
        // expected -0.017 dB is a factor of about 0.998.
        const double amplitude = std::sqrt(2.0 * sumOfSquares / measure);
        EXPECT_NEAR(20.0 * std::log10(amplitude), -0.017, 0.002) << hz;
    }
}

// The clipping stage as the pedal has configured it, on a 1 kHz sine after 0.2 s of settling.
double clipperPeak(Ostrovel& pedal, double amplitude)
{
    // At 176.4 kHz this settles for 35280 samples and then measures over 1764, ten periods of the
    // sine. With 176.4 samples to a period, a sample falls within half a step of the crest, so the
    // sampled peak is at most about 0.02 % low.
    const int settle = static_cast<int>(0.2 * overdriveRate);
    const int measure = static_cast<int>(0.01 * overdriveRate);
    const std::vector<double> x = Vantor::testing::sine(amplitude, 1000.0, overdriveRate, settle + measure);
    double largest = 0.0;
    for (int n = 0; n < settle + measure; ++n) {
        // The clipper is driven directly, past the input buffer and the tone filter, so the
        // amplitude given is the one at its own input. The pedal must have processed a block since
        // the last drive change, or the clipper would still use the old resistance.
        const double v = pedal.getClipper().processSample(x[static_cast<std::size_t>(n)]);
        if (n >= settle)
            largest = std::max(largest, std::fabs(v));
    }
    return largest;
}

struct ClipperRow
{
    const char* name;
    float overdrive;
    double amplitude;
    double expectedPeak;
    // Taken as a fraction of the expected peak: the small sine at zero drive should give about 8.9
    // mV, and 0.122 of that allows roughly 7.8 to 10 mV.
    double relativeTolerance;
};

void PrintTo(const ClipperRow& row, std::ostream* os)
{
    *os << row.name;
}

class OstrovelClipperTest : public ::testing::TestWithParam<ClipperRow>
{};

TEST_P(OstrovelClipperTest, AmplifiesAndClipsA1kHzSine)
{
    const ClipperRow& row = GetParam();
    auto pedal = makeOstrovel();
    pedal->setParameterValue(Ostrovel::overdrive, row.overdrive);
    // One block hands the new resistance to the clipper.
    std::vector<double> silence(16, 0.0);
    pedal->processMonoDouble(silence.data(), silence.data(), 16);
    EXPECT_NEAR(clipperPeak(*pedal, row.amplitude), row.expectedPeak, row.expectedPeak * row.relativeTolerance);
}

// +19 dB and +38 dB within 1 dB for the small sine (a factor 1.122 either way), about 0.45 and 0.47 V peak within
// 5 % for the large one.
INSTANTIATE_TEST_SUITE_P(
    Clipper, OstrovelClipperTest,
    ::testing::Values(ClipperRow{"SmallAtZero", 0.0f, 1e-3, 1e-3 * std::pow(10.0, 19.0 / 20.0), 0.122},
                      ClipperRow{"SmallAtFull", 1.0f, 1e-3, 1e-3 * std::pow(10.0, 38.0 / 20.0), 0.122},
                      ClipperRow{"LargeAtZero", 0.0f, 0.1, 0.45, 0.05},
                      ClipperRow{"LargeAtFull", 1.0f, 0.1, 0.47, 0.05}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OstrovelTest, SilenceGivesSilence)
{
    auto pedal = makeOstrovel();
    // Full drive gives the clipper its highest gain, so the smallest offset or solver residue
    // would show. The output has to be exactly 0, not merely small.
    pedal->setParameterValue(Ostrovel::overdrive, 1.0f);
    const std::vector<double> out = Vantor::testing::processInBlocks(*pedal, std::vector<double>(20000, 0.0));
    EXPECT_EQ(Vantor::testing::peak(out), 0.0);
}

TEST(OstrovelTest, RemovesAConstantInput)
{
    auto pedal = makeOstrovel();
    const std::vector<double> out =
        Vantor::testing::processInBlocks(*pedal, std::vector<double>(static_cast<std::size_t>(6 * overdriveRate), 0.5));
    for (double v : out)
        ASSERT_TRUE(std::isfinite(v));
    // The slowest input pole, at 1.957 rad/s, has a time constant of about 0.51 s, so six seconds
    // shrink its transient to about 8e-6 of its start. Only the last 2000 samples are measured;
    // before them the start-up transient is allowed.
    EXPECT_LT(Vantor::testing::peak(out, out.size() - 2000), 1e-4);
}

TEST(OstrovelTest, NewtonSolvesStayShortOnAGuitarSignal)
{
    for (float overdrive : {0.0f, 0.5f, 1.0f}) {
        auto pedal = makeOstrovel();
        pedal->setParameterValue(Ostrovel::overdrive, overdrive);
        (void)Vantor::testing::processInBlocks(*pedal, Vantor::testing::decayingChord(overdriveRate, 40000));
        const Vantor::NewtonStatistics& s = pedal->getClipper().getStatistics();
        // One solve for each of the 40000 samples. The pedal is new for each drive setting, so the
        // counts of one setting don't run into the next.
        EXPECT_EQ(s.getSolveCount(), 40000u);
        EXPECT_LE(s.getMeanSteps(), 5.0) << overdrive;
        EXPECT_LE(s.getMaximumSteps(), 12u) << overdrive;
        EXPECT_EQ(s.getFailureCount(), 0u);
    }
}

// A failed clipper solve holds the previous output and keeps the state, so the signal runs on without a click.
TEST(OstrovelFaultTest, AFailedClipperSolveHoldsTheLastOutput)
{
    auto pedal = makeOstrovel();
    auto twin = makeOstrovel();
    const std::vector<double> x = Vantor::testing::sine(0.05, 220.0, overdriveRate, 40000);
    const std::vector<double> expected = Vantor::testing::processInBlocks(*twin, x);
    std::vector<double> output(x.size());
    // The first half runs undisturbed, so the failure hits a signal that is already under way and
    // there is a previous output to hold.
    pedal->processMonoDouble(x.data(), output.data(), 20000);
    pedal->getClipper().injectNonFiniteStep();
    // The 20000 remaining samples divide into exactly 80 blocks of 250, so no shorter last block
    // is needed.
    for (std::size_t i = 20000; i < x.size(); i += 250)
        pedal->processMonoDouble(x.data() + i, output.data() + i, 250);
    EXPECT_EQ(pedal->getClipper().getFailedSolveCount(), 1u);
    EXPECT_EQ(pedal->getClipper().getStatistics().getFailureCount(), 1u);
    EXPECT_EQ(twin->getClipper().getFailedSolveCount(), 0u);
    // The range starts 1000 samples before the failure and so includes the step into it. The
    // twin's own largest step sets the scale, and a drop to 0 or a jump would exceed one and a
    // half times that.
    EXPECT_LE(Vantor::testing::largestStep(output, 19000), 1.5 * Vantor::testing::largestStep(expected, 19000));
    for (std::size_t i = output.size() - 2000; i < output.size(); ++i)
        ASSERT_NEAR(output[i], expected[i], 0.05 * Vantor::testing::peak(expected, 10000)) << i;
}

// Drive changes from two threads while blocks run: each change builds the clipper's table on the thread that makes it
// and hands it over without a lock. The output stays finite throughout, and once the last setting has arrived the
// clipper solves through its table and sounds exactly like a pedal given that setting from the start.
TEST(OstrovelTableTest, DriveChangesFromOtherThreadsWhileBlocksRunEndOnTheLastSettingsTable)
{
    auto pedal = makeOstrovel();
    auto reference = makeOstrovel();
    const std::vector<double> x = Vantor::testing::sine(0.2, 330.0, overdriveRate, 256);
    std::vector<double> out(x.size());
    std::atomic<bool> stop{false};
    // The two threads sweep separate ranges, 0 to 0.39 and 0.5 to 0.89, so the drive keeps jumping
    // between low and high values. The flag carries no data of its own, so relaxed order is
    // enough; the joins below order everything else.
    const auto sweep = [&](float offset) {
        for (int i = 0; !stop.load(std::memory_order_relaxed); ++i)
            pedal->setParameterValue(Ostrovel::overdrive, offset + 0.01f * static_cast<float>(i % 40));
    };
    std::thread first(sweep, 0.0f), second(sweep, 0.5f);
    bool finite = true;
    for (int block = 0; block < 400; ++block) {
        pedal->processMonoDouble(x.data(), out.data(), static_cast<int32_t>(x.size()));
        for (double v : out)
            finite = finite && std::isfinite(v);
    }
    stop.store(true, std::memory_order_relaxed);
    first.join();
    second.join();
    EXPECT_TRUE(finite);

    // Set only after both threads have joined, so no late change from a sweep can replace it. The
    // resets then give both pedals the same starting state, without which the exact comparison of
    // whole blocks could not hold.
    pedal->setParameterValue(Ostrovel::overdrive, 0.7f);
    reference->setParameterValue(Ostrovel::overdrive, 0.7f);
    pedal->reset();
    reference->reset();
    std::vector<double> expected(x.size());
    for (int block = 0; block < 4; ++block) {
        pedal->processMonoDouble(x.data(), out.data(), static_cast<int32_t>(x.size()));
        reference->processMonoDouble(x.data(), expected.data(), static_cast<int32_t>(x.size()));
        ASSERT_EQ(out, expected) << "block " << block;
    }
    EXPECT_TRUE(pedal->getClipper().isSolvingByTable());
    EXPECT_EQ(pedal->getFeedbackResistance(), Ostrovel::feedbackResistanceFor(0.7f));
}

} // namespace
