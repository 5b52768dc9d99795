/*
 * Checks a guitar pedal model stage by stage and as a whole: how its controls set circuit values,
 * the frequency response of its tone network, the gain and clipping of its front end, the cost of
 * its Newton solves and its recovery from forced solver failures. In the signal path the tests
 * exercise, input gain feeds the input buffer, a DC blocker and the clipper. Tables of rows drive
 * the parameterized tests, and each test builds its own pedal, so solver counters and filter state
 * start fresh. Tone-network controls take effect only when the pedal next processes samples, so
 * tests that read the network back run one silent sample first.
 */
#include "models/pedals_effects/Grelvane.h"
#include "models/pedals_effects/tests/OverdriveTestHelpers.h"
#include "testing/AnalogFilterResponse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using Vantor::Grelvane;
using Vantor::GrelvaneLPFToneLevelFilter;
using Vantor::testing::overdriveRate;

const Vantor::String name("Grelvane");

// Builds at 44.1 kHz and then switches to the requested rate, so tests using this helper run on a
// pedal that has been through a rate change. The caller owns the pedal and its counters.
std::unique_ptr<Grelvane> makeGrelvane(float rate = overdriveRate)
{
    auto pedal = std::make_unique<Grelvane>(name, 44100.0f);
    pedal->setSampleRate(rate);
    pedal->setBlockSize(256);
    return pedal;
}

// Lets the pedal take pending tone-network controls, as its next block would.
void runOneSilentSample(Grelvane& pedal)
{
    double in = 0.0, out = 0.0;
    pedal.processMonoDouble(&in, &out, 1);
}

// Rp read back from the analog denominator's constant term, D0 = 2.2275e8 + 20250 Rp.
double parallelResistanceOf(const Grelvane& pedal)
{
    // Inverts that line. With the low-pass control at 0.5, Rp is about 3197.4 ohms and D0 about
    // 2.875e8; subtracting 2.2275e8 and dividing by 20250 gives Rp back.
    return (pedal.getToneFilter().filter->analogDenominator[0] - 2.2275e8) / 20250.0;
}

TEST(GrelvaneTest, DeclaresItsSixLinearParametersWithTheirDefaults)
{
    Grelvane pedal(name, 44100.0f);
    const char* names[] = {"Status", "Drive", "Tone", "Level", "HPF", "LPF"};
    const float defaults[] = {1.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f};
    // A fatal check, because the loop below indexes six names and defaults by parameter number.
    ASSERT_EQ(pedal.getNumParameters(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(pedal.getParameter(i).name.toStdString(), names[i]);
        EXPECT_EQ(pedal.getParameterValue(i), defaults[i]) << names[i];
        EXPECT_EQ(pedal.getParameterRange(i).min, 0.0f) << names[i];
        EXPECT_EQ(pedal.getParameterRange(i).max, 1.0f) << names[i];
        // Every range is a plain 0 to 1 with curve type 0, so the uneven resistance travel in the
        // control table below comes from the pedal's own mapping and not from the parameter range.
        EXPECT_EQ(pedal.getParameterRange(i).curveType, 0) << names[i];
    }
    EXPECT_EQ(pedal.getLatency(), 0.0f);
}

TEST(GrelvaneTest, ConstructionLeavesTheDefaultCircuitValues)
{
    // Built directly instead of through makeGrelvane, so the values are those the constructor
    // leaves, before any rate change, parameter change or processed sample.
    Grelvane pedal(name, 44100.0f);
    EXPECT_EQ(pedal.getClipper().getFeedbackConductance(), 1.0 / 47000.0);
    EXPECT_EQ(pedal.getClipper().getHighPassConductance(), 1.0 / 45001.0);
    // The capacitance carries float precision, so the expected value is rounded to float first; an
    // exact comparison with the double 1.8e-10 would fail.
    EXPECT_EQ(pedal.getClipper().getFeedbackCapacitance(), static_cast<float>(1.8e-10));
    EXPECT_EQ(pedal.getInputGain(), 1.125);
    EXPECT_EQ(pedal.getProcessingMode(), static_cast<int32_t>(Vantor::ProcessingMode::Active));
}

// Names the circuit value a row checks, so one table can cover several getters. The parallel
// resistance is the odd one out: it is worked out from the tone filter's coefficients.
enum class Quantity
{
    feedbackConductance,
    highPassConductance,
    feedbackCapacitance,
    inputGain,
    parallelResistance
};

struct ControlRow
{
    const char* name;
    float drive;
    float highPass;
    float lowPass;
    Quantity quantity;
    // In the unit of the chosen quantity: siemens for conductances, farads for the capacitance,
    // ohms for the resistance and a plain ratio for the gain.
    double expected;
    // Scaled by the expected value before use, since the quantities span from 1e-10 to several
    // thousand. Zero demands an exact match.
    double relativeTolerance;
};

// GoogleTest finds this overload through argument-dependent lookup and prints the row's name in
// its messages; without it a row would be shown as raw bytes.
void PrintTo(const ControlRow& row, std::ostream* os)
{
    *os << row.name;
}

class GrelvaneControlTest : public ::testing::TestWithParam<ControlRow>
{};

TEST_P(GrelvaneControlTest, MapsTheControlsOntoTheCircuit)
{
    const ControlRow& row = GetParam();
    auto pedal = makeGrelvane();
    pedal->setParameterValue(Grelvane::drive, row.drive);
    pedal->setParameterValue(Grelvane::highPass, row.highPass);
    pedal->setParameterValue(Grelvane::lowPass, row.lowPass);
    // Needed for the parallel resistance rows: the low-pass position reaches the filter's
    // coefficients only when the pedal processes.
    runOneSilentSample(*pedal);
    double actual = 0.0;
    switch (row.quantity) {
    case Quantity::feedbackConductance:
        actual = pedal->getClipper().getFeedbackConductance();
        break;
    case Quantity::highPassConductance:
        actual = pedal->getClipper().getHighPassConductance();
        break;
    case Quantity::feedbackCapacitance:
        actual = pedal->getClipper().getFeedbackCapacitance();
        break;
    case Quantity::inputGain:
        actual = pedal->getInputGain();
        break;
    case Quantity::parallelResistance:
        actual = parallelResistanceOf(*pedal);
        break;
    }
    EXPECT_NEAR(actual, row.expected, std::fabs(row.expected) * row.relativeTolerance);
}

// Drive adds 0, 100 k and 1 M ohms to 47 k at 0, 0.5 and 1, so half travel gives a tenth of the
// range. The high-pass resistance runs from 1 to 50001 ohms. The low-pass resistance falls from
// 50001 over 10001 to 1 ohm, in parallel with 4700. The gain rows fit 1 + 0.25 (1 − highPass) +
// 0.25 drive: 0.8 and 0.4 give 1 + 0.05 + 0.1. Lpf1 has a wider tolerance because 4700 / 4701 is
// written to five digits, which is already off by about 3e-6.
INSTANTIATE_TEST_SUITE_P(
    Controls, GrelvaneControlTest,
    ::testing::Values(ControlRow{"Drive0", 0.0f, 0.5f, 0.5f, Quantity::feedbackConductance, 1.0 / 47000.0, 0.0},
                      ControlRow{"DriveMid", 0.5f, 0.5f, 0.5f, Quantity::feedbackConductance, 1.0 / 147000.0, 0.0},
                      ControlRow{"Drive1", 1.0f, 0.5f, 0.5f, Quantity::feedbackConductance, 1.0 / 1047000.0, 0.0},
                      ControlRow{"Hpf0", 0.0f, 0.0f, 0.5f, Quantity::highPassConductance, 1.0, 0.0},
                      ControlRow{"Hpf1", 0.0f, 1.0f, 0.5f, Quantity::highPassConductance, 1.0 / 50001.0, 1e-6},
                      ControlRow{"SmallestCapacitance", 0.0f, 1.0f, 0.5f, Quantity::feedbackCapacitance, 1.2e-10, 1e-7},
                      ControlRow{"LargestCapacitance", 1.0f, 0.0f, 0.5f, Quantity::feedbackCapacitance, 2.8e-10, 1e-7},
                      ControlRow{"SmallestInputGain", 0.0f, 1.0f, 0.5f, Quantity::inputGain, 1.0, 0.0},
                      ControlRow{"LargestInputGain", 1.0f, 0.0f, 0.5f, Quantity::inputGain, 1.5, 0.0},
                      ControlRow{"MixedInputGain", 0.4f, 0.8f, 0.5f, Quantity::inputGain, 1.0 + 0.05 + 0.1, 1e-7},
                      ControlRow{"Lpf0", 0.0f, 0.5f, 0.0f, Quantity::parallelResistance, 4296.17, 1e-6},
                      ControlRow{"LpfMid", 0.0f, 0.5f, 0.5f, Quantity::parallelResistance, 10001.0 * 4700.0 / 14701.0,
                                 1e-6},
                      ControlRow{"Lpf1", 0.0f, 0.5f, 1.0f, Quantity::parallelResistance, 0.99979, 1e-4}),
    [](const auto& info) { return std::string(info.param.name); });

// The reference keeps the default tone of 0.5, so together with the loop four positions are
// compared. Equality is exact: the control must not touch the audio path even by a rounding error.
TEST(GrelvaneTest, EveryToneValueGivesBitIdenticalOutput)
{
    const std::vector<double> chord = Vantor::testing::decayingChord(overdriveRate, 8192);
    auto reference = makeGrelvane();
    reference->setParameterValue(Grelvane::drive, 0.7f);
    const std::vector<double> expected = Vantor::testing::processInBlocks(*reference, chord);
    for (float tone : {0.0f, 0.2f, 1.0f}) {
        auto pedal = makeGrelvane();
        pedal->setParameterValue(Grelvane::drive, 0.7f);
        pedal->setParameterValue(Grelvane::tone, tone);
        EXPECT_EQ(Vantor::testing::processInBlocks(*pedal, chord), expected) << tone;
    }
    // Moving it while the signal runs changes nothing either.
    auto moving = makeGrelvane();
    moving->setParameterValue(Grelvane::drive, 0.7f);
    std::vector<double> output(chord.size());
    // The chord's 8192 samples are 16 whole calls of 512, so no shorter last call is needed.
    for (std::size_t i = 0; i < chord.size(); i += 512) {
        // As i is a multiple of 512, i % 3 cycles through 0, 2, 1 and the tone jumps through 0, 1
        // and 0.5, changing before every call.
        moving->setParameterValue(Grelvane::tone, static_cast<float>(i % 3) / 2.0f);
        moving->processMonoDouble(chord.data() + i, output.data() + i, 512);
    }
    EXPECT_EQ(output, expected);
}

// dB of the tone network at the default positions, or with one position changed.
double networkDb(float lowPass, float level, double hz)
{
    // Coefficients are in ascending powers of s, index 0 being the constant term. The 5 passed
    // below is the order, so six coefficients are read from each array.
    GrelvaneLPFToneLevelFilter::Coefficients den{}, num{};
    GrelvaneLPFToneLevelFilter::evaluatePolynomials(GrelvaneLPFToneLevelFilter::resistancesFor(lowPass, level), den,
                                                    num);
    return Vantor::testing::analogMagnitudeDb(den.data(), num.data(), 5, hz);
}

TEST(GrelvaneToneNetworkTest, IsFlatAtMinus23DbFrom30HzTo1kHzAtTheDefaults)
{
    // Steps of 10 percent space the 37 test frequencies evenly on a logarithmic axis.
    for (double hz = 30.0; hz <= 1000.0; hz *= 1.1)
        EXPECT_NEAR(networkDb(0.5f, 0.5f, hz), -23.0, 1.0) << hz;
}

struct RootRow
{
    const char* name;
    float lowPass;
    double hz;
};

void PrintTo(const RootRow& row, std::ostream* os)
{
    *os << row.name;
}

class GrelvanePoleTest : public ::testing::TestWithParam<RootRow>
{};

// A real pole at -2 pi f: the denominator changes sign between 0.98 f and 1.02 f on the negative real axis.
TEST_P(GrelvanePoleTest, HasARealPoleNearTheFrequency)
{
    const RootRow& row = GetParam();
    GrelvaneLPFToneLevelFilter::Coefficients den{}, num{};
    GrelvaneLPFToneLevelFilter::evaluatePolynomials(GrelvaneLPFToneLevelFilter::resistancesFor(row.lowPass, 0.5f), den,
                                                    num);
    // Evaluates the denominator at s = -2 pi hz. Real coefficients at a real s give a real value,
    // so taking the real part loses nothing.
    const auto at = [&](double hz) {
        return Vantor::testing::evaluatePolynomial(den.data(), 5, {-2.0 * M_PI * hz, 0.0}).real();
    };
    // A negative product means opposite signs, hence a root in between. For the 618 Hz row the two
    // points are 605.64 Hz and 630.36 Hz.
    EXPECT_LT(at(0.98 * row.hz) * at(1.02 * row.hz), 0.0);
}

// The five default rows account for all the roots of the fifth-order denominator. The p in names
// such as Default1p6Hz replaces the decimal point, which GoogleTest does not accept in a test
// name.
INSTANTIATE_TEST_SUITE_P(Poles, GrelvanePoleTest,
                         ::testing::Values(RootRow{"Default1p6Hz", 0.5f, 1.6}, RootRow{"Default3p3Hz", 0.5f, 3.33},
                                           RootRow{"Default618Hz", 0.5f, 618.0}, RootRow{"Default1571Hz", 0.5f, 1571.0},
                                           RootRow{"Default816kHz", 0.5f, 816000.0},
                                           RootRow{"Darkest498Hz", 0.0f, 498.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GrelvaneToneNetworkTest, HasADoubleZeroAtTheOriginAndOneNear497Hz)
{
    GrelvaneLPFToneLevelFilter::Coefficients den{}, num{};
    GrelvaneLPFToneLevelFilter::evaluatePolynomials(GrelvaneLPFToneLevelFilter::resistancesFor(0.5f, 0.5f), den, num);
    // With the two lowest and two highest coefficients zero, the numerator is s² (num[2] + num[3]
    // s): two zeros at the origin and one at s = -num[2] / num[3]. Dividing by 2 pi turns that
    // into hertz. Two orders fewer than the denominator also makes the response fall off at very
    // high frequencies.
    EXPECT_EQ(num[0], 0.0);
    EXPECT_EQ(num[1], 0.0);
    EXPECT_EQ(num[4], 0.0);
    EXPECT_EQ(num[5], 0.0);
    EXPECT_NEAR(num[2] / num[3] / (2.0 * M_PI), 497.35, 0.5);
}

TEST(GrelvaneToneNetworkTest, LpfAtItsBrightestMovesThe618HzPoleAboveTheAudioBand)
{
    GrelvaneLPFToneLevelFilter::Coefficients den{}, num{};
    GrelvaneLPFToneLevelFilter::evaluatePolynomials(GrelvaneLPFToneLevelFilter::resistancesFor(1.0f, 0.5f), den, num);
    // No sign change of the denominator anywhere between 300 Hz and 1.5 kHz on the negative real axis.
    const auto at = [&](double hz) {
        return Vantor::testing::evaluatePolynomial(den.data(), 5, {-2.0 * M_PI * hz, 0.0}).real();
    };
    // Neighbouring intervals share an end point, so the 5 percent steps cover the band without
    // holes.
    for (double hz = 300.0; hz < 1500.0; hz *= 1.05)
        EXPECT_GT(at(hz) * at(hz * 1.05), 0.0) << hz;
    // The same move heard as level: with the pole gone from the band, 5 kHz comes through more
    // than 6 dB stronger than at the default position.
    EXPECT_GT(networkDb(1.0f, 0.5f, 5000.0), networkDb(0.5f, 0.5f, 5000.0) + 6.0);
}

struct LevelRow
{
    const char* name;
    float level;
    double expectedDb;
};

void PrintTo(const LevelRow& row, std::ostream* os)
{
    *os << row.name;
}

class GrelvaneLevelTest : public ::testing::TestWithParam<LevelRow>
{};

// The three frequencies lie in the range that is flat at the defaults, so one expected level
// serves them all. Against the −23 dB at level 0.5, full level is 20 dB higher and level 0 is 80
// dB lower, so zero still leaves a finite trace of signal.
TEST_P(GrelvaneLevelTest, SetsThePassBandLevel)
{
    const LevelRow& row = GetParam();
    for (double hz : {100.0, 300.0, 1000.0})
        EXPECT_NEAR(networkDb(0.5f, row.level, hz), row.expectedDb, 1.0) << hz;
}

INSTANTIATE_TEST_SUITE_P(Levels, GrelvaneLevelTest,
                         ::testing::Values(LevelRow{"Level0", 0.0f, -103.0}, LevelRow{"Level1", 1.0f, -3.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Uses positions away from the defaults and different from each other, so swapped or ignored
// controls would show. The comparison is exact because both sides should come from the same
// polynomial evaluation.
TEST(GrelvaneToneNetworkTest, ThePedalRunsTheNetworkOfItsControls)
{
    auto pedal = makeGrelvane();
    pedal->setParameterValue(Grelvane::level, 0.8f);
    pedal->setParameterValue(Grelvane::lowPass, 0.3f);
    // Without this sample the filter would still hold the coefficients of the earlier positions.
    runOneSilentSample(*pedal);
    GrelvaneLPFToneLevelFilter::Coefficients den{}, num{};
    GrelvaneLPFToneLevelFilter::evaluatePolynomials(GrelvaneLPFToneLevelFilter::resistancesFor(0.3f, 0.8f), den, num);
    const auto& filter = *pedal->getToneFilter().filter;
    for (int k = 0; k <= 5; ++k) {
        EXPECT_EQ(filter.analogDenominator[static_cast<std::size_t>(k)], den[static_cast<std::size_t>(k)]) << k;
        EXPECT_EQ(filter.analogNumerator[static_cast<std::size_t>(k)], num[static_cast<std::size_t>(k)]) << k;
    }
}

// The pedal's front end as the pedal has configured it, from its input to the clipping stage's output (input gain,
// input buffer, DC blocker, clipper), on a 1 kHz sine after 0.3 s of settling; returns the output's peak.
double clipperPeak(Grelvane& pedal, double amplitude)
{
    // A blocker local to this function stands between the pedal's own buffer and clipper. Its
    // corner is 100 rad/s, about 15.9 Hz, which gives a time constant of 10 ms, so the 0.3 s of
    // settling is about 30 time constants.
    Vantor::OnePoleHighPassFilter dcBlocker;
    dcBlocker.init(100.0 / (2.0 * M_PI), overdriveRate);
    dcBlocker.setState(Grelvane::biasVoltage, 0.0, true);
    const int settle = static_cast<int>(0.3 * overdriveRate);
    // 0.01 s holds ten periods of the 1 kHz sine, enough to catch the peaks of both polarities.
    const int measure = static_cast<int>(0.01 * overdriveRate);
    const std::vector<double> x = Vantor::testing::sine(amplitude, 1000.0, overdriveRate, settle + measure);
    double largest = 0.0;
    for (int n = 0; n < settle + measure; ++n) {
        // This advances the state of the pedal's own stages, so a second measurement on the same
        // pedal would not start from rest.
        const double buffered =
            pedal.getInputBuffer().processSample(x[static_cast<std::size_t>(n)] * pedal.getInputGain());
        const double c = pedal.getClipper().processSample(dcBlocker.process(buffered));
        if (n >= settle)
            largest = std::max(largest, std::fabs(c));
    }
    return largest;
}

struct GainRow
{
    const char* name;
    float drive;
    double amplitude;
    double expectedGainDb;
};

void PrintTo(const GainRow& row, std::ostream* os)
{
    *os << row.name;
}

class GrelvaneClipperGainTest : public ::testing::TestWithParam<GainRow>
{};

TEST_P(GrelvaneClipperGainTest, AmplifiesASmall1kHzSine)
{
    const GainRow& row = GetParam();
    auto pedal = makeGrelvane();
    // No silent sample is needed here: drive acts on the clipper and the input gain as soon as it
    // is set, without waiting for the next block.
    pedal->setParameterValue(Grelvane::drive, row.drive);
    // The reference is the amplitude before the input gain, so the figure covers the whole front
    // end. At 1 mV, 17 dB is a peak of about 7 mV and 39 dB about 89 mV.
    const double gainDb = 20.0 * std::log10(clipperPeak(*pedal, row.amplitude) / row.amplitude);
    EXPECT_NEAR(gainDb, row.expectedGainDb, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Gains, GrelvaneClipperGainTest,
                         ::testing::Values(GainRow{"Defaults", 0.0f, 1e-3, 17.0},
                                           GainRow{"FullDrive", 1.0f, 1e-3, 39.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GrelvaneClipperTest, ClipsA100mVSineAtFullDriveToAbout3V)
{
    auto pedal = makeGrelvane();
    pedal->setParameterValue(Grelvane::drive, 1.0f);
    // At the small-signal gain of 39 dB, 0.1 V would come out near 8.9 V; the 3 V limit shows the
    // stage clipping.
    EXPECT_NEAR(clipperPeak(*pedal, 0.1), 3.0, 0.15);
}

TEST(GrelvaneTest, SilenceAfterAResetSettlesToZero)
{
    auto pedal = makeGrelvane();
    // Full drive and a chord leave the stages well away from rest, so the reset has something to
    // clear.
    pedal->setParameterValue(Grelvane::drive, 1.0f);
    (void)Vantor::testing::processInBlocks(*pedal, Vantor::testing::decayingChord(overdriveRate, 20000));
    pedal->reset();
    const std::vector<double> out =
        Vantor::testing::processInBlocks(*pedal, std::vector<double>(static_cast<std::size_t>(overdriveRate), 0.0));
    for (double v : out)
        ASSERT_TRUE(std::isfinite(v));
    EXPECT_LT(Vantor::testing::peak(out, out.size() - 2000), 1e-6);
}

TEST(GrelvaneTest, NewtonSolvesStayShortOnAGuitarSignal)
{
    for (float drive : {0.0f, 0.5f, 1.0f}) {
        auto pedal = makeGrelvane();
        pedal->setParameterValue(Grelvane::drive, drive);
        (void)Vantor::testing::processInBlocks(*pedal, Vantor::testing::decayingChord(overdriveRate, 40000));
        const Vantor::NewtonStatistics* buffers[] = {&pedal->getInputBuffer().getStatistics(),
                                                     &pedal->getOutputBuffer().getStatistics()};
        for (const Vantor::NewtonStatistics* s : buffers) {
            // One solve per sample and stage: neither construction nor the rate change may add to
            // the counters, and a block must finish its last sample's solves before it returns.
            EXPECT_EQ(s->getSolveCount(), 40000u);
            EXPECT_LE(s->getMeanSteps(), 3.5) << drive;
            EXPECT_LE(s->getMaximumSteps(), 6u) << drive;
            // Both counts are unsigned, so a zero sum means that each of them is zero.
            EXPECT_EQ(s->getFailureCount() + s->getNonConvergenceCount(), 0u);
        }
        const Vantor::NewtonStatistics& clipper = pedal->getClipper().getStatistics();
        EXPECT_EQ(clipper.getSolveCount(), 40000u);
        EXPECT_LE(clipper.getMeanSteps(), 4.0) << drive;
        EXPECT_LE(clipper.getMaximumSteps(), 12u) << drive;
        EXPECT_EQ(clipper.getFailureCount() + clipper.getNonConvergenceCount(), 0u);
    }
}

// A block steps the input buffer's solve of each sample in lockstep with the clipper's solve of the sample before;
// one-sample blocks run every solve alone, one after the other. Over the drive and high-pass travel, on a guitar
// chord and on one ten times louder (long clipper solves), both give the same output bit for bit and the same
// step counts.
TEST(GrelvaneTest, LockstepSolvesGiveTheOneSampleAtATimeOutput)
{
    const std::vector<double> chord = Vantor::testing::decayingChord(overdriveRate, 12000);
    for (const float drive : {0.0f, 0.5f, 1.0f}) {
        for (const float highPass : {0.0f, 1.0f}) {
            for (const double gain : {1.0, 10.0}) {
                std::vector<double> input(chord);
                for (double& v : input)
                    v *= gain;
                std::vector<double> outputs[2];
                // Indexed by pass and then by stage: input buffer, clipper, output buffer.
                std::uint64_t steps[2][3];
                for (int pass = 0; pass < 2; ++pass) {
                    auto pedal = makeGrelvane();
                    pedal->setParameterValue(Grelvane::drive, drive);
                    pedal->setParameterValue(Grelvane::highPass, highPass);
                    // Done in both passes, so pending controls are taken up before the comparison
                    // starts and the extra solve counts equally on both sides.
                    runOneSilentSample(*pedal);
                    std::vector<double>& out = outputs[pass];
                    out.assign(input.size(), 0.0);
                    const std::size_t block = pass == 0 ? 256 : 1;
                    for (std::size_t i = 0; i < input.size(); i += block) {
                        // 12000 is not a multiple of 256: after 46 full blocks the last one holds
                        // 224 samples.
                        const std::size_t n = std::min(block, input.size() - i);
                        pedal->processMonoDouble(input.data() + i, out.data() + i, static_cast<int32_t>(n));
                    }
                    // Read here because the pedal, and its statistics with it, is destroyed at the
                    // end of each pass.
                    steps[pass][0] = pedal->getInputBuffer().getStatistics().getStepCount();
                    steps[pass][1] = pedal->getClipper().getStatistics().getStepCount();
                    steps[pass][2] = pedal->getOutputBuffer().getStatistics().getStepCount();
                }
                // Stops at the first differing combination, as step counts mean little once the
                // outputs differ.
                ASSERT_EQ(outputs[0], outputs[1]) << "drive " << drive << " high-pass " << highPass << " gain " << gain;
                for (int stage = 0; stage < 3; ++stage)
                    EXPECT_EQ(steps[0][stage], steps[1][stage]) << stage;
            }
        }
    }
}

// The input buffer's failure path yields the output node's rest level, not the emitter's.
TEST(GrelvaneFaultTest, ANonFiniteInputBufferStepReturnsToRestAtTheOutputNodeLevel)
{
    auto pedal = makeGrelvane();
    Vantor::GrelvaneInputBuffer& buffer = pedal->getInputBuffer();
    // The sine first moves the buffer away from rest, so that landing exactly on the rest values
    // shows a real return.
    const std::vector<double> x = Vantor::testing::sine(0.3, 440.0, overdriveRate, 2000);
    for (double v : x)
        (void)buffer.processSample(v);
    buffer.injectNonFiniteStep();
    EXPECT_EQ(buffer.processSample(0.1), Vantor::GrelvaneInputBuffer::restOutputVoltage);
    EXPECT_EQ(buffer.getOutputVoltage(), 4.5);
    // The emitter rests about 0.64 V below the output node, so returning the wrong one of the two
    // would be caught.
    EXPECT_EQ(buffer.getEmitterVoltage(), 3.86075);
    EXPECT_EQ(buffer.getStatistics().getFailureCount(), 1u);
    // The hook fires once: the next sample solves normally again.
    EXPECT_NEAR(buffer.processSample(0.1), 4.5, 0.2);
    EXPECT_EQ(buffer.getStatistics().getFailureCount(), 1u);
}

TEST(GrelvaneFaultTest, ANonFiniteClipperStepClearsTheStageAndYieldsZero)
{
    auto pedal = makeGrelvane();
    Vantor::GrelvaneClipper& clipper = pedal->getClipper();
    const std::vector<double> x = Vantor::testing::sine(0.05, 440.0, overdriveRate, 2000);
    for (double v : x)
        (void)clipper.processSample(v);
    clipper.injectNonFiniteStep();
    EXPECT_EQ(clipper.processSample(0.05), 0.0);
    EXPECT_EQ(clipper.getStatistics().getFailureCount(), 1u);
    // A non-finite step is counted as a failure only, not also as a solve that ran out of steps.
    EXPECT_EQ(clipper.getStatistics().getNonConvergenceCount(), 0u);
    // Cleared state: from rest, zero input gives exactly zero.
    EXPECT_EQ(clipper.processSample(0.0), 0.0);
    EXPECT_EQ(clipper.getStatistics().getFailureCount(), 1u);
}

TEST(GrelvaneFaultTest, ANonFiniteOutputBufferStepYieldsZero)
{
    auto pedal = makeGrelvane();
    Vantor::GrelvaneOutputBuffer& buffer = pedal->getOutputBuffer();
    // The input swings 0.2 V around 4.5 V, the rest level of the input buffer's output. The
    // failure result is nevertheless 0.0, not that bias level.
    for (int n = 0; n < 2000; ++n)
        (void)buffer.processSample(4.5 + 0.2 * std::sin(0.01 * n));
    buffer.injectNonFiniteStep();
    EXPECT_EQ(buffer.processSample(4.6), 0.0);
    EXPECT_EQ(buffer.getStatistics().getFailureCount(), 1u);
}

struct FaultRow
{
    const char* name;
    // A plain function pointer is enough, since the lambdas in the table capture nothing.
    void (*inject)(Grelvane&);
    int failingStage; // 0 input buffer, 1 clipper, 2 output buffer
};

void PrintTo(const FaultRow& row, std::ostream* os)
{
    *os << row.name;
}

class GrelvaneChainFaultTest : public ::testing::TestWithParam<FaultRow>
{
protected:
    // The pedal and a twin run the same sine; the pedal's fault is forced half way.
    void run(const FaultRow& row)
    {
        const std::vector<double> x = Vantor::testing::sine(0.05, 220.0, overdriveRate, 2 * half);
        expected = Vantor::testing::processInBlocks(*twin, x);
        output.resize(x.size());
        // The first half goes through in one call, so the fault set next hits the first solve of
        // the second half, which then runs in 80 calls of 250 samples.
        pedal->processMonoDouble(x.data(), output.data(), half);
        row.inject(*pedal);
        for (std::size_t i = half; i < x.size(); i += 250)
            pedal->processMonoDouble(x.data() + i, output.data() + i, 250);
    }

    // Samples before the fault, and as many after it.
    static constexpr int half = 20000;
    // GoogleTest creates a new fixture for each row, so both pedals start with zero failure
    // counts.
    std::unique_ptr<Grelvane> pedal = makeGrelvane();
    std::unique_ptr<Grelvane> twin = makeGrelvane();
    std::vector<double> expected, output;
};

// A forced failure is counted by that stage of that instance only, the output stays finite and comes back to the
// undisturbed signal.
TEST_P(GrelvaneChainFaultTest, AFailureMidSignalIsCountedAndRecovers)
{
    const FaultRow& row = GetParam();
    run(row);
    // The order must match the numbering of failingStage, which is compared with the index below.
    const Vantor::NewtonStatistics* stages[] = {&pedal->getInputBuffer().getStatistics(),
                                                &pedal->getClipper().getStatistics(),
                                                &pedal->getOutputBuffer().getStatistics()};
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(stages[s]->getFailureCount(), s == row.failingStage ? 1u : 0u) << s;
    // The twin shares the process but had no fault forced, so a counter shared between instances
    // would show up here.
    EXPECT_EQ(twin->getInputBuffer().getStatistics().getFailureCount() +
                  twin->getClipper().getStatistics().getFailureCount() +
                  twin->getOutputBuffer().getStatistics().getFailureCount(),
              0u);
    for (double v : output)
        ASSERT_TRUE(std::isfinite(v));
    const double level = Vantor::testing::peak(expected, half / 2);
    // Only the last 2000 samples are compared, which gives the pedal 18000 samples after the fault
    // to come back to within a fifth of the reference level.
    for (std::size_t i = output.size() - 2000; i < output.size(); ++i)
        ASSERT_NEAR(output[i], expected[i], 0.2 * level) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Stages, GrelvaneChainFaultTest,
    ::testing::Values(FaultRow{"InputBuffer", [](Grelvane& g) { g.getInputBuffer().injectNonFiniteStep(); }, 0},
                      FaultRow{"Clipper", [](Grelvane& g) { g.getClipper().injectNonFiniteStep(); }, 1},
                      FaultRow{"OutputBuffer", [](Grelvane& g) { g.getOutputBuffer().injectNonFiniteStep(); }, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The input buffer's return to rest lands on the level the next stage rests at, so the jump it causes stays within
// the signal's own swing instead of a 0.64 V step.
TEST(GrelvaneFaultTest, AnInputBufferFailureMidSignalJumpsNoFurtherThanTheSignalSwings)
{
    auto pedal = makeGrelvane();
    auto twin = makeGrelvane();
    const std::vector<double> x = Vantor::testing::sine(0.05, 220.0, overdriveRate, 40000);
    const std::vector<double> expected = Vantor::testing::processInBlocks(*twin, x);
    std::vector<double> output(x.size());
    pedal->processMonoDouble(x.data(), output.data(), 20000);
    pedal->getInputBuffer().injectNonFiniteStep();
    for (std::size_t i = 20000; i < x.size(); i += 250)
        pedal->processMonoDouble(x.data() + i, output.data() + i, 250);
    // Unlike the recovery check above, this covers every sample from the fault onward, so the jump
    // itself is measured.
    double largestDeviation = 0.0;
    for (std::size_t i = 20000; i < x.size(); ++i)
        largestDeviation = std::max(largestDeviation, std::fabs(output[i] - expected[i]));
    EXPECT_LE(largestDeviation, Vantor::testing::peak(expected, 10000));
}

} // namespace
