/*
 * Checks the gates and compressors against closed formulas for their smoothing and gain. The tests
 * of the cores call processSample and read the internal gain or overshoot, while the pedal tests
 * send whole signals through run and divide output by input to recover the gain. Expected curves
 * come from coefficient, which gives the share of the remaining distance covered in one sample.
 * Several tests depend on the order of setup: rate, ranges and values first, then reset, then the
 * signal.
 */
#include "models/pedals_effects/Compressor.h"
#include "models/pedals_effects/Gate.h"
#include "models/pedals_effects/NoiseGate.h"
#include "models/pedals_effects/SimpleCompressor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using Vantor::ProcessingMode;

const Vantor::String gateName("Noise Gate");

// One-pole smoothing coefficient for a time constant in milliseconds. For 44100 Hz and 10 ms the
// time constant is 441 samples, so the result is 1 - exp(-1/441), about 0.00227, and after 441
// samples 1/e of the distance is left. Both arguments must be above zero.
double coefficient(double sampleRate, double ms)
{
    return 1.0 - std::exp(-1000.0 / (sampleRate * ms));
}

// A signal of constant magnitude with alternating sign, so that a per-sample decision sees the same level on every
// sample.
std::vector<double> square(double magnitude, int n)
{
    std::vector<double> signal(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        signal[static_cast<size_t>(i)] = (i % 2 == 0) ? magnitude : -magnitude;
    return signal;
}

// Steps by the processor's own block size, so setBlockSize has to come first; a block size of 0
// would never advance. State is kept between calls, which lets a test open a gate with one signal
// and close it with the next.
std::vector<double> run(Vantor::AudioProcessor& processor, const std::vector<double>& input)
{
    std::vector<double> output(input.size());
    const int block = processor.getBlockSize();
    for (size_t start = 0; start < input.size(); start += static_cast<size_t>(block)) {
        const int n = static_cast<int>(std::min(input.size() - start, static_cast<size_t>(block)));
        processor.processMonoDouble(input.data() + start, output.data() + start, n);
    }
    return output;
}

// The noise gate as the application sets it up: its own units, -90 dB, 5 ms and 10 ms stored as defaults.
std::unique_ptr<Vantor::NoiseGate> applicationGate(float sampleRate)
{
    auto gate = std::make_unique<Vantor::NoiseGate>(gateName, sampleRate);
    gate->setBlockSize(256);
    // The range is set before the value, so that normalised 0 stands for -90 dB and 0.5 for -90 +
    // 0.5 x 90 = -45 dB.
    gate->setParameterRange(1, {-90.0f, 0.0f});
    gate->setParameterValue(1, 0.0f);
    gate->setParameterRange(2, {0.01f, 50.0f});
    gate->setParameterPlainValue(2, 5.0f);
    gate->setParameterRange(3, {1.0f, 200.0f});
    gate->setParameterPlainValue(3, 10.0f);
    gate->storeCurrentAsDefaults();
    return gate;
}

// What the application does with host parameter 0 "Noise Gate Threshold".
void applyHostThreshold(Vantor::NoiseGate& gate, float hostValue)
{
    gate.setParameterValue(1, hostValue);
    gate.setParameterValue(0, hostValue > 0.0f ? 1.0f : 0.0f);
}

// A host value, the input level to try, and the expected mode and gain. settledGain is compared
// only in the active cases; a bypassed one must return its input unchanged.
struct HostThresholdCase
{
    const char* name;
    float hostValue;
    double levelDb;
    ProcessingMode mode;
    double settledGain;
};

class NoiseGateHostThresholdTest : public ::testing::TestWithParam<HostThresholdCase>
{};

// The level is held for 8192 samples, about 37 time constants of the 5 ms attack (220.5 samples),
// so an opening gate is within 1e-9 of gain 1 at the end.
TEST_P(NoiseGateHostThresholdTest, HostValueSwitchesAndPlacesTheThreshold)
{
    const HostThresholdCase& c = GetParam();
    auto gate = applicationGate(44100.0f);
    applyHostThreshold(*gate, c.hostValue);
    EXPECT_EQ(gate->getProcessingMode(), static_cast<int32_t>(c.mode));
    gate->reset();
    const std::vector<double> input = square(std::pow(10.0, c.levelDb / 20.0), 8192);
    const std::vector<double> output = run(*gate, input);
    if (c.mode == ProcessingMode::Bypassed) {
        EXPECT_EQ(output, input);
        return;
    }
    EXPECT_NEAR(output.back() / input.back(), c.settledGain, 1e-9);
}

// The two cases at 0.5 bracket the -45 dB threshold by 0.1 dB on either side. At 1.0 the threshold
// is 0 dB, so -0.1 dB must stay shut.
INSTANTIATE_TEST_SUITE_P(
    Gate, NoiseGateHostThresholdTest,
    ::testing::Values(HostThresholdCase{"ZeroBypasses", 0.0f, -20.0, ProcessingMode::Bypassed, 1.0},
                      HostThresholdCase{"HalfOpensJustAboveMinus45Db", 0.5f, -44.9, ProcessingMode::Active, 1.0},
                      HostThresholdCase{"HalfStaysClosedJustBelowMinus45Db", 0.5f, -45.1, ProcessingMode::Active, 0.0},
                      HostThresholdCase{"OneOpensOnlyAboveFullScale", 1.0f, -0.1, ProcessingMode::Active, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

// The gate and the compressor share their threshold and time handling.
struct CoreRow
{
    const char* name;
    std::function<std::unique_ptr<Vantor::BaseDynamicProcessor<double>>(float)> make;
};

class DynamicsCoreTest : public ::testing::TestWithParam<CoreRow>
{};

// The times are set before the rate changes, so the coefficients must be recomputed from the
// stored milliseconds: 5 ms at 96000 Hz makes the divisor 96000 x 5 = 480000. A core that kept
// only its coefficients would fail here.
TEST_P(DynamicsCoreTest, TimesStayInMillisecondsAcrossRateChanges)
{
    auto core = GetParam().make(44100.0f);
    EXPECT_DOUBLE_EQ(core->getAttackCoefficient(), coefficient(44100.0, 10.0));
    EXPECT_DOUBLE_EQ(core->getReleaseCoefficient(), coefficient(44100.0, 100.0));
    EXPECT_EQ(core->getThreshold(), 0.0);
    EXPECT_EQ(core->getThresholdLinear(), 1.0);

    core->setTimes(5.0, 50.0);
    core->setSampleRate(96000.0f);
    EXPECT_DOUBLE_EQ(core->getAttackCoefficient(), 1.0 - std::exp(-1000.0 / 480000.0));
    EXPECT_DOUBLE_EQ(core->getReleaseCoefficient(), coefficient(96000.0, 50.0));
    EXPECT_EQ(core->getAttackTime(), 5.0);
    EXPECT_EQ(core->getReleaseTime(), 50.0);

    core->setThreshold(-45.0);
    EXPECT_EQ(core->getThreshold(), -45.0);
    // 10^(-45/20) is about 0.00562.
    EXPECT_NEAR(core->getThresholdLinear(), 0.0056234132519, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Dynamics, DynamicsCoreTest,
    ::testing::Values(CoreRow{"Gate", [](float rate) { return std::make_unique<Vantor::Gate<double>>(rate); }},
                      CoreRow{"Compressor",
                              [](float rate) { return std::make_unique<Vantor::Compressor<double>>(rate); }}),
    [](const auto& info) { return std::string(info.param.name); });

struct KeyCase
{
    const char* name;
    double keyOffset; // in units of the last place, relative to the linear threshold
    bool opens;
};

// The comparison is strict: a key equal to the threshold counts as closed. Moving the key by a
// single representable double on either side pins this down.
TEST(GateTest, OnlyAKeyStrictlyAboveTheThresholdOpens)
{
    const KeyCase cases[] = {
        {"exactly at the threshold", 0.0, false}, {"one step above", 1.0, true}, {"one step below", -1.0, false}};
    for (const KeyCase& c : cases) {
        Vantor::Gate<double> gate(44100.0f);
        gate.setThreshold(-20.0);
        const double t = gate.getThresholdLinear();
        double key = t;
        // Only the sign of keyOffset is used; nextafter supplies the neighbouring double in that
        // direction.
        if (c.keyOffset > 0)
            key = std::nextafter(t, 1.0);
        else if (c.keyOffset < 0)
            key = std::nextafter(t, 0.0);
        // Open the gate part way first, so that closing shows as a falling gain.
        for (int i = 0; i < 200; ++i)
            gate.processSample(1.0, 1.0);
        // After 200 samples with the initial 10 ms attack the gain is about 1 - exp(-200/441) =
        // 0.36, which leaves room to see it rise as well as fall.
        const double before = gate.getGain();
        const double out = gate.processSample(key, 0.5);
        // Opening covers the attack share of the distance to 1; closing removes the release share
        // of the current gain.
        const double expected = c.opens ? before + (1.0 - before) * gate.getAttackCoefficient()
                                        : before * (1.0 - gate.getReleaseCoefficient());
        EXPECT_DOUBLE_EQ(gate.getGain(), expected) << c.name;
        EXPECT_DOUBLE_EQ(out, 0.5 * expected) << c.name;
        EXPECT_EQ(gate.getLastGain(), gate.getGain()) << c.name;
    }
}

// A rate and a time to try. The gate test uses the time as release, the noise gate test as attack.
struct TimeCase
{
    const char* name;
    float sampleRate;
    double ms;
};

const TimeCase timeCases[] = {
    {"10 ms at 44.1 kHz", 44100.0f, 10.0}, {"50 ms at 48 kHz", 48000.0f, 50.0}, {"100 ms at 96 kHz", 96000.0f, 100.0}};

TEST(GateTest, DecayFallsByOneMinusCPerSampleAndNeverJumpsToZero)
{
    for (const TimeCase& c : timeCases) {
        Vantor::Gate<double> gate(c.sampleRate);
        gate.setThreshold(-20.0);
        gate.setReleaseTime(c.ms);
        // This attack is shorter than one sample period, so 1000 samples bring the gain
        // practically to 1 before the decay is measured.
        gate.setAttackTime(0.01);
        for (int i = 0; i < 1000; ++i)
            gate.processSample(1.0);
        ASSERT_GT(gate.getGain(), 0.999) << c.name;
        const double factor = 1.0 - coefficient(c.sampleRate, c.ms);
        double previous = gate.getGain();
        for (int i = 0; i < 2000; ++i) {
            // Key 0 closes the gate while the signal is 1, so the output is the gain itself.
            const double out = gate.processSample(0.0, 1.0);
            ASSERT_NEAR(out / previous, factor, 1e-12) << c.name << " sample " << i;
            ASSERT_GT(out, 0.0) << c.name << " sample " << i;
            previous = out;
        }
    }
}

// The gate is opened before the reset, so a gain left over from the earlier signal would show in
// the first samples of the note.
TEST(NoiseGateTest, AfterAResetANoteFadesInAlongTheAttack)
{
    for (const TimeCase& c : timeCases) {
        Vantor::NoiseGate gate(gateName, c.sampleRate);
        gate.setBlockSize(256);
        gate.setParameterValue(1, 0.5f); // -45 dB
        gate.setParameterPlainValue(2, static_cast<float>(c.ms));
        run(gate, square(0.5, 4096));
        gate.reset();
        const std::vector<double> note = square(0.5, 600);
        const std::vector<double> output = run(gate, note);
        // The attack is read back rather than taken from the table, as the plain value the
        // parameter holds may differ from the one requested.
        const double attack = gate.getParameterPlainValue(2);
        const double factor = 1.0 - coefficient(c.sampleRate, attack);
        // Sample i has already taken i + 1 steps, so even the first one is not silent: its gain
        // equals the coefficient itself.
        for (size_t i = 0; i < output.size(); ++i)
            ASSERT_NEAR(output[i] / note[i], 1.0 - std::pow(factor, static_cast<double>(i + 1)), 1e-12)
                << c.name << " sample " << i;
    }
}

// Until a parameter is set, the gate runs at 0 dB, 10 ms and 100 ms, although its registered
// defaults read about -54 dB, 5.009 ms and 50.75 ms. Code that relies on the defaults has to apply
// them.
TEST(NoiseGateTest, FreshGateRunsOnConstructionValuesNotOnItsRegisteredDefaults)
{
    Vantor::NoiseGate gate(gateName, 44100.0f);
    gate.setBlockSize(256);
    const double defaults[] = {1.0, -54.0, 5.009, 50.75};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(gate.getParameterRange(i).toPlain(gate.getParameterDefaultValue(i)), defaults[i], 1e-4) << i;
    EXPECT_EQ(gate.getProcessingMode(), static_cast<int32_t>(ProcessingMode::Active));
    EXPECT_EQ(gate.getLatency(), 0.0f);

    // 0 dB: a level of -1 dB (far above -54 dB) keeps the gate shut.
    const std::vector<double> quiet = square(std::pow(10.0, -1.0 / 20.0), 2048);
    for (double sample : run(gate, quiet))
        ASSERT_EQ(sample, 0.0);

    // Above 0 dB it opens with 10 ms and closes with 100 ms.
    const double attack = 1.0 - coefficient(44100.0, 10.0);
    const double release = 1.0 - coefficient(44100.0, 100.0);
    const std::vector<double> loud = square(1.5, 300);
    const std::vector<double> opened = run(gate, loud);
    for (size_t i = 0; i < opened.size(); ++i)
        ASSERT_NEAR(opened[i] / loud[i], 1.0 - std::pow(attack, static_cast<double>(i + 1)), 1e-12) << i;
    // After 300 samples the gate is only about half open, 1 - exp(-300/441) = 0.49, so the closing
    // curve has to start from this measured gain and not from 1.
    const double open = opened.back() / loud.back();
    // At about 0.89 the quiet signal lies below the linear threshold of 1, so it closes the gate
    // and still gives a nonzero divisor.
    const std::vector<double> closing = run(gate, quiet);
    for (size_t i = 0; i < closing.size(); ++i)
        ASSERT_NEAR(closing[i] / quiet[i], open * std::pow(release, static_cast<double>(i + 1)), 1e-12) << i;
}

// At 96000 Hz the 10 ms attack lasts 960 samples. Coefficients left over from 44100 Hz would open
// the gate about 2.2 times too fast.
TEST(NoiseGateTest, RateChangeAfterConstructionKeepsTheTimesInMilliseconds)
{
    Vantor::NoiseGate gate(gateName, 44100.0f);
    gate.setBlockSize(256);
    gate.setSampleRate(96000.0f);
    const std::vector<double> loud = square(1.5, 100);
    const std::vector<double> opened = run(gate, loud);
    const double attack = 1.0 - coefficient(96000.0, 10.0);
    for (size_t i = 0; i < opened.size(); ++i)
        ASSERT_NEAR(opened[i] / loud[i], 1.0 - std::pow(attack, static_cast<double>(i + 1)), 1e-12) << i;
}

// First settles at 20 dB of overshoot, a key of 0 dB over a threshold of -20 dB; slope 0.5 takes
// half of it off, giving a gain of 10^(-10/20), about 0.316. A key of 0 then has to let the
// overshoot decay by the release factor instead of producing the logarithm of zero.
TEST(CompressorTest, KeyOfZeroRelaxesTheGainTowardsOneWithTheRelease)
{
    Vantor::Compressor<double> compressor(44100.0f);
    compressor.setThreshold(-20.0);
    compressor.setSlope(0.5);
    for (int i = 0; i < 20000; ++i)
        compressor.processSample(1.0, 1.0);
    ASSERT_NEAR(compressor.getOvershoot(), 20.0, 1e-6);
    ASSERT_NEAR(compressor.getLastGain(), std::pow(10.0, -10.0 / 20.0), 1e-6);

    const double factor = 1.0 - compressor.getReleaseCoefficient();
    double previousGain = compressor.getLastGain();
    for (int i = 0; i < 50000; ++i) {
        const double previousOvershoot = compressor.getOvershoot();
        double gain = 0.0;
        const double out = compressor.processSample(0.0, 0.25, &gain);
        const double overshoot = compressor.getOvershoot();
        // The tolerance is relative to the previous overshoot, so the check stays equally strict
        // while the value decays over 50000 samples.
        ASSERT_NEAR(overshoot, previousOvershoot * factor, 1e-14 * previousOvershoot) << i;
        ASSERT_NEAR(gain, std::pow(10.0, -0.5 * overshoot / 20.0), 1e-12) << i;
        ASSERT_GE(gain, previousGain) << i;
        ASSERT_EQ(out, 0.25 * gain) << i;
        previousGain = gain;
    }
    // About 11 release time constants have passed, which leaves roughly 0.0002 dB of overshoot.
    EXPECT_GT(previousGain, 0.999);
}

// The gain law's 10^(dB / 20), taken through the exponential, against the power function it replaced, from the
// compressor's own smoothed overshoot: over the ratio and threshold travel, on a decaying tone that crosses the
// threshold both ways, the output stays within -100 dB of the power-function output (in fact within a few ulps).
TEST(CompressorTest, GainLawMatchesThePowerOfTenWithin100Db)
{
    for (const double slope : {1.0 / 20.0, 0.25, 0.5, 0.9}) {
        for (const double threshold : {-50.0, -20.0, -3.0}) {
            Vantor::Compressor<double> compressor(48000.0f);
            compressor.setThreshold(threshold);
            compressor.setSlope(slope);
            double signal = 0.0;
            double difference = 0.0;
            for (int i = 0; i < 48000; ++i) {
                const double x = std::exp(-4.0 * i / 48000.0) * std::sin(0.05 * i);
                double gain = 0.0;
                const double out = compressor.processSample(x, x, &gain);
                const double overshoot = compressor.getOvershoot();
                // The exponent is output level minus input level in dB; it reduces to -(1 - slope)
                // x overshoot, and the factor 0.05 is the division by 20. Without overshoot the
                // signal must pass unchanged.
                const double reference =
                    overshoot > 0.0
                        ? x * std::pow(10.0, ((slope * overshoot + threshold) - (threshold + overshoot)) * 0.05)
                        : x;
                signal += reference * reference;
                difference += (out - reference) * (out - reference);
                // The added 1e-300 keeps the tolerance above zero where the reference is 0, as at
                // i = 0.
                ASSERT_NEAR(out, reference, 1e-14 * std::fabs(reference) + 1e-300) << i;
            }
            ASSERT_GT(signal, 0.0);
            // Both sums are energies, hence 10 x log10. The added 1e-300 avoids the logarithm of
            // zero when the two outputs are identical.
            EXPECT_LT(10.0 * std::log10(difference / signal + 1e-300), -100.0) << slope << " " << threshold;
        }
    }
}

// With slope 1 the output level equals the input level, so the gain must be exactly 1 whether the
// key is below the threshold or far above it. Equality is exact, with no rounding allowed.
TEST(CompressorTest, SlopeOneGivesGainOneAtEveryLevel)
{
    const double levelsDb[] = {-60.0, -6.0, 0.0, 6.0, 24.0};
    Vantor::Compressor<double> compressor(48000.0f);
    compressor.setThreshold(-30.0);
    compressor.setSlope(1.0);
    for (double levelDb : levelsDb) {
        const double key = std::pow(10.0, levelDb / 20.0);
        for (int i = 0; i < 2000; ++i) {
            // Starts at a value the compressor cannot give, so a call that failed to write the
            // gain would be noticed.
            double gain = -1.0;
            ASSERT_EQ(compressor.processSample(key, 0.3, &gain), 0.3) << levelDb;
            ASSERT_EQ(gain, 1.0) << levelDb;
        }
    }
}

TEST(CompressorTest, KeyAtTheThresholdHasNoOvershoot)
{
    Vantor::Compressor<double> compressor(44100.0f);
    compressor.setThreshold(-12.0);
    // The key is computed here by its own power function and may differ from the compressor's
    // threshold in the last bits, so the overshoot is held to a tolerance rather than to zero.
    const double key = std::pow(10.0, -12.0 / 20.0);
    for (int i = 0; i < 100; ++i)
        compressor.processSample(key, key);
    EXPECT_LE(compressor.getOvershoot(), 1e-12);
    EXPECT_NEAR(compressor.getLastGain(), 1.0, 1e-12);
}

// The compressor pedal as the model factory sets it up, then with the listed normalised changes.
struct PedalCase
{
    const char* name;
    bool factorySettings;
    float ratio;
    float makeup;
    double input;
    double expectedGainDb;
};

class SimpleCompressorTest : public ::testing::TestWithParam<PedalCase>
{};

// Feeds a constant for 44100 samples, one second, and reads the gain from the last sample, once
// the smoothing has settled. The ratio and makeup of the case are applied after the factory
// settings, so they override the stored values.
TEST_P(SimpleCompressorTest, SettledGainOfAConstantInput)
{
    const PedalCase& c = GetParam();
    Vantor::SimpleCompressor pedal(Vantor::String("Basic Compressor"), 44100.0f);
    if (c.factorySettings) {
        pedal.setParameterRange(1, {-48.0f, 6.0f});
        pedal.setParameterPlainValue(1, -6.0f);
        pedal.setParameterPlainValue(4, 200.0f);
        pedal.storeCurrentAsDefaults();
    }
    pedal.setParameterValue(2, c.ratio);
    pedal.setParameterValue(5, c.makeup);
    pedal.setBlockSize(512);
    pedal.reset();
    const std::vector<double> input(44100, c.input);
    const std::vector<double> output = run(pedal, input);
    EXPECT_NEAR(20.0 * std::log10(output.back() / c.input), c.expectedGainDb, 1e-5);
}

// Normalised ratio 0, 0.5 and 1 stand for 1, 2.5 and 4; makeup 0, 0.5 and 1 for -18, 0 and +18 dB.
// Ratio 4 therefore takes (1 - 1/4) x 6 = 4.5 dB off, and an input of 0.25, about -12 dB, stays
// below the -6 dB threshold and keeps its level.
INSTANTIATE_TEST_SUITE_P(Pedal, SimpleCompressorTest,
                         ::testing::Values(
                             // 0 dB overshoots -6 dB by 6 dB; ratio 2.5 takes (1 - 1/2.5) x 6 = 3.6 dB off.
                             PedalCase{"FactorySettingsTakeThreePointSixDbOffFullScale", true, 0.5f, 0.5f, 1.0, -3.6},
                             PedalCase{"MakeupHalfIsUnityBelowTheThreshold", true, 0.5f, 0.5f, 0.25, 0.0},
                             PedalCase{"RatioFourTakesFourPointFiveDbOff", true, 1.0f, 0.5f, 1.0, -4.5},
                             PedalCase{"RatioOneLeavesOnlyTheMakeupUp", true, 0.0f, 1.0f, 1.0, 18.0},
                             PedalCase{"RatioOneLeavesOnlyTheMakeupDown", true, 0.0f, 0.0f, 1.0, -18.0},
                             PedalCase{"RegisteredDefaultsNeverReachPlusSixDb", false, 0.5f, 0.5f, 1.0, 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SimpleCompressorTest, AttackAndReleaseAreMillisecondsAtEveryRate)
{
    for (float rate : {44100.0f, 96000.0f}) {
        Vantor::SimpleCompressor pedal(Vantor::String("Basic Compressor"), 44100.0f);
        pedal.setParameterRange(1, {-48.0f, 6.0f});
        pedal.setParameterPlainValue(1, -6.0f);
        // The rate is set after construction at 44100 Hz, so the 96000 Hz pass also shows that the
        // times are converted again.
        pedal.setSampleRate(rate);
        pedal.setBlockSize(256);
        pedal.reset();
        // The smoothed overshoot of a 0 dB step towards about 6 dB, seen through the gain: (1 - 0.4) x overshoot dB.
        const std::vector<double> input(2000, 1.0);
        const std::vector<double> output = run(pedal, input);
        const double factor = 1.0 - coefficient(rate, 20.0);
        // The input is at 0 dB, so the overshoot heads for the negated threshold. It is read back
        // from the parameter to include any rounding in how the value is stored.
        const double target = -static_cast<double>(pedal.getParameterPlainValue(1));
        // A sample is checked every 97 steps, enough to follow the whole curve without testing
        // each point.
        for (size_t i = 0; i < output.size(); i += 97) {
            const double overshoot = target * (1.0 - std::pow(factor, static_cast<double>(i + 1)));
            // The reciprocal of the ratio is formed in single precision on purpose: 0.4f differs
            // from 0.4 by about 6e-9, which over 6 dB adds up to more than the tolerance of 1e-9.
            ASSERT_NEAR(20.0 * std::log10(output[i]), -(1.0 - static_cast<double>(1.0f / 2.5f)) * overshoot, 1e-9)
                << rate << " sample " << i;
        }
    }
}

// A block with non-finite samples, then the application's reset: the processors continue exactly as fresh ones.
struct RecoveryRow
{
    const char* name;
    std::function<std::unique_ptr<Vantor::ProgrammableSpecializedAudioProcessor<double>>()> make;
};

class DynamicsRecoveryTest : public ::testing::TestWithParam<RecoveryRow>
{};

// NaN and both infinities are placed among ordinary samples, so the state is already moving when
// they arrive. Both processors are reset, which gives them the same starting point.
TEST_P(DynamicsRecoveryTest, ResetAfterNonFiniteInputLeavesNoTrace)
{
    auto used = GetParam().make();
    auto fresh = GetParam().make();
    std::vector<double> poisoned = square(0.8, 256);
    poisoned[3] = std::numeric_limits<double>::quiet_NaN();
    poisoned[7] = std::numeric_limits<double>::infinity();
    poisoned[11] = -std::numeric_limits<double>::infinity();
    run(*used, poisoned);
    used->reset();
    fresh->reset();
    std::vector<double> signal(2048);
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = 0.7 * std::sin(0.01 * static_cast<double>(i)) * std::exp(-0.001 * static_cast<double>(i));
    // Equality is exact, and since NaN never equals itself, a NaN left in the output would fail
    // the comparison too.
    EXPECT_EQ(run(*used, signal), run(*fresh, signal));
}

INSTANTIATE_TEST_SUITE_P(Dynamics, DynamicsRecoveryTest,
                         ::testing::Values(RecoveryRow{"NoiseGate",
                                                       [] {
                                                           // Normalised 0.5 puts the threshold at -45 dB, so
                                                           // the decaying test signal is well above it at
                                                           // first.
                                                           auto gate = applicationGate(44100.0f);
                                                           gate->setParameterValue(1, 0.5f);
                                                           return gate;
                                                       }},
                                           RecoveryRow{"SimpleCompressor",
                                                       [] {
                                                           auto pedal = std::make_unique<Vantor::SimpleCompressor>(
                                                               Vantor::String("Basic Compressor"), 44100.0f);
                                                           pedal->setParameterValue(1, 0.2f);
                                                           pedal->setBlockSize(256);
                                                           return pedal;
                                                       }}),
                         [](const auto& info) { return std::string(info.param.name); });

// The compressor is first driven to a real overshoot, then given the three keys one after another
// without a reset. A non-finite value that entered the smoothed state would persist and show in
// the checks that follow.
TEST(CompressorTest, NonFiniteKeysLeaveTheSmoothedOvershootFinite)
{
    Vantor::Compressor<double> compressor(44100.0f);
    compressor.setThreshold(-10.0);
    for (int i = 0; i < 100; ++i)
        compressor.processSample(1.0, 1.0);
    const double keys[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()};
    for (double key : keys) {
        double gain = 0.0;
        compressor.processSample(key, 0.5, &gain);
        EXPECT_TRUE(std::isfinite(compressor.getOvershoot())) << key;
        EXPECT_TRUE(std::isfinite(gain)) << key;
    }
}

} // namespace
