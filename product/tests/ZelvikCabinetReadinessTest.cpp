/*
 * These tests play the default program through the whole processor and measure the result: whether
 * its cabinets are ready for the first block, whether two runs agree, and how level, recorded
 * sound, aliases and bass compare with fixed limits. Each measurement is a function that returns 0
 * for success, and its test runs it in a child process and looks at the exit code. The functions
 * share one path: select the built-in cabinets, prepare a processor, render a test signal block by
 * block and analyse the output. The environment variable for the cabinets has to be set before the
 * first processor is built.
 */
#include "assembly/ZelvikProductAssembly.h"
#include "bench/SyntheticGuitar.h"
#include "cabinet/ZelvikCabinet.h"
#include "cabinet/ZelvikCabinetManager.h"
#include "cabinet/ZelvikResourceFolders.h"
#include "product/ZelvikAudioApplication.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// One second is not a whole number of blocks: 48000 / 256 is 187.5, so code that counts blocks per
// second gets 187.
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

// Each check runs in a fresh process whose built-in folder is the build's, so the default program's cabinets are the
// shipped ones; the process ends without the destructors of statics, as JUCE is still set up then.
void useBuiltInCabinets()
{
    ::setenv(ZelvikResourceFolders::builtInOverrideVariable, VANTOR_BUILTIN_RESOURCES_FOLDER, 1);
}

// The offline flag and the channel layout are set first, because prepareToPlay is where the
// processor gets ready for them.
std::unique_ptr<ZelvikAudioApplication> preparedApplication(bool offline)
{
    auto application = std::make_unique<ZelvikAudioApplication>(ZelvikProductAssembly::get());
    application->setNonRealtime(offline);
    application->setPlayConfigDetails(2, 2, rate, blockSize);
    application->prepareToPlay(rate, blockSize);
    return application;
}

// Both output channels of the input (the same on both channels) in blocks.
std::vector<float> render(ZelvikAudioApplication& application, const std::vector<double>& input)
{
    // The output alternates by block, not by sample: 256 samples of the left channel, then 256 of
    // the right. Functions that read it must step by 512.
    std::vector<float> output;
    output.reserve(2 * input.size());
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    // An incomplete last block is dropped. Five seconds are 240000 samples or 937.5 blocks, so 937
    // blocks are played and the output holds 479744 values.
    for (size_t start = 0; start + blockSize <= input.size(); start += blockSize) {
        // The buffer is processed in place and holds the previous output, so both channels are
        // filled again before each block.
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample(channel, i, static_cast<float>(input[start + static_cast<size_t>(i)]));
        application.processBlock(buffer, midi);
        for (int channel = 0; channel < 2; ++channel)
            output.insert(output.end(), buffer.getReadPointer(channel), buffer.getReadPointer(channel) + blockSize);
    }
    return output;
}

// Refers to a processor inside the application, so the reference must not outlive it. The cabinets
// are numbered 1 and 2 here, the channels 0 and 1.
const Vantor::Azimut4& cabinet(ZelvikAudioApplication& application, int which, int channel)
{
    return application.audioProcessor.getCabinetProcessor(which, channel);
}

int firstBlockSoundsTheProgramsCabinets()
{
    useBuiltInCabinets();
    // Live and offline playing are both tried, as a host may prepare the processor in either mode.
    for (const bool offline : {false, true}) {
        auto application = preparedApplication(offline);
        const auto* transparent = ZelvikCabinet::getTransparentCabinet()->irHandler.get();
        for (int which = 1; which <= 2; ++which) {
            for (int channel = 0; channel < 2; ++channel) {
                const Vantor::Azimut4& c = cabinet(*application, which, channel);
                // Two things can be wrong: the transparent cabinet is still in place, or the right
                // one is there but has not settled. No block has been processed yet, so the
                // preparation alone must have done the work.
                if (c.getIRHandler() == transparent || !c.isSettled()) {
                    std::fprintf(stderr, "cabinet %d channel %d not ready after preparation (offline %d)\n", which,
                                 channel, offline ? 1 : 0);
                    return 1;
                }
            }
        }
    }
    return 0;
}

TEST(ZelvikCabinetReadinessTest, AfterPreparationTheFirstBlockSoundsTheProgramsCabinets)
{
    // In this style GoogleTest starts the test program again for the child, so the child has its
    // own statics and is not a copy of a process that already runs JUCE. The other tests here need
    // it for the same reason.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(firstBlockSoundsTheProgramsCabinets()), ::testing::ExitedWithCode(0), "");
}

int twoRunsAreSampleIdentical()
{
    useBuiltInCabinets();
    const std::vector<double> guitar =
        Vantor::bench::makeGuitarSignal(Vantor::bench::GuitarSignal::plucked, static_cast<int>(5.0 * rate), rate);
    for (const bool offline : {false, true}) {
        auto first = preparedApplication(offline);
        const std::vector<float> a = render(*first, guitar);
        // The first processor is gone before the second is built, so the runs are alike: neither
        // has another processor beside it.
        first.reset();
        auto second = preparedApplication(offline);
        const std::vector<float> b = render(*second, guitar);
        // Compares for exact equality, without a tolerance, so a result that depends on thread
        // timing shows up even when it could not be heard.
        const auto differs = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
        if (differs.first != a.end()) {
            // The index counts through the alternating blocks. Index 700, for example, is sample
            // 188 of the second left block, as 700 − 512 = 188.
            std::fprintf(stderr, "offline %d: first difference at output sample %zu\n", offline ? 1 : 0,
                         static_cast<size_t>(differs.first - a.begin()));
            return 1;
        }
    }
    return 0;
}

TEST(ZelvikCabinetReadinessTest, TwoRunsOfFiveSecondsAreSampleIdenticalInRealTimeAndOffline)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(twoRunsAreSampleIdentical()), ::testing::ExitedWithCode(0), "");
}

// The default program with both cabinets replaced by each built-in cabinet in turn: the guitar's level hardly moves.
int everyCabinetPlaysAtAboutOneLevel()
{
    useBuiltInCabinets();
    const std::vector<double> guitar =
        Vantor::bench::makeGuitarSignal(Vantor::bench::GuitarSignal::plucked, static_cast<int>(2.0 * rate), rate);
    auto application = preparedApplication(true);
    ZelvikCabinetManager& manager = *application->audioProcessor.getCabinetManager();
    const Vantor::Array<ZelvikCabinetManager::CabinetReference> references = manager.getCabinetReferences();
    // Start values outside any real level, so the first cabinet replaces both.
    double quietest = 1e9, loudest = -1e9;
    int cabinets = 0;
    for (int index = 0; index < references.count(); ++index) {
        const Vantor::String name = references[index].name;
        // Both cabinets get the same model, so the level belongs to that one alone. A refused name
        // ends with code 2, which sets it apart from a level out of bounds.
        for (const char* key : {"Cab1Model", "Cab2Model"})
            if (!application->setMetadata(Vantor::String(key), Vantor::Variant(name)).wasOk())
                return 2;
        // Prepared again after each change, so the new cabinets are ready from the first block and
        // the level contains no remains of the last one.
        application->prepareToPlay(rate, blockSize);
        const std::vector<float> output = render(*application, guitar);
        double energy = 0.0;
        for (const float y : output)
            energy += static_cast<double>(y) * y;
        // The mean square of both channels in decibels. The small addend keeps the logarithm
        // finite: pure silence gives -300 dB and so fails the limit on the spread.
        const double db = 10.0 * std::log10(energy / static_cast<double>(output.size()) + 1e-30);
        quietest = std::min(quietest, db);
        loudest = std::max(loudest, db);
        ++cabinets;
        std::fprintf(stderr, "%s: %.2f dB\n", name.toRawUTF8(), db);
    }
    std::fprintf(stderr, "%d cabinets, %.2f to %.2f dB\n", cabinets, quietest, loudest);
    // The count belongs to the check: with no cabinets at all the start values would remain, and
    // loudest minus quietest would be far below 6 dB.
    return cabinets == 24 && loudest - quietest <= 6.0 ? 0 : 1;
}

TEST(ZelvikCabinetReadinessTest, TheDefaultProgramsLevelSpreadsByAtMostSixDecibelsOverTheBuiltInCabinets)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(everyCabinetPlaysAtAboutOneLevel()), ::testing::ExitedWithCode(0), "");
}

// The default program's sound, recorded once (left output, a plucked string for 2 s, then from a fresh start the
// same string at 2 V for 1 s): speed work on any stage must leave it within -100 dB of the signal. Setting
// VANTOR_RECORD_DEFAULT_PROGRAM_SOUND to a file path writes that recording instead of comparing with it.
constexpr int recordedPluckedSamples = static_cast<int>(2.0 * rate);
// A requested length, not the recorded one: render plays 187 whole blocks of it, so the loud part
// holds 47872 samples. The plucked part is exactly 375 blocks and stays at 96000.
constexpr int recordedLoudSamples = static_cast<int>(1.0 * rate);

// Undoes the layout of render: it takes the first 256 of each 512 values and skips the right
// channel's block.
std::vector<float> leftChannel(const std::vector<float>& output)
{
    std::vector<float> left;
    left.reserve(output.size() / 2);
    for (size_t start = 0; start + 2 * blockSize <= output.size(); start += 2 * blockSize)
        left.insert(left.end(), output.begin() + static_cast<std::ptrdiff_t>(start),
                    output.begin() + static_cast<std::ptrdiff_t>(start + blockSize));
    return left;
}

// Builds a new processor for each signal, so the loud part does not begin with the ringing of the
// plucked one.
std::vector<float> defaultProgramSound(Vantor::bench::GuitarSignal signal, int length)
{
    auto application = preparedApplication(false);
    return leftChannel(render(*application, Vantor::bench::makeGuitarSignal(signal, length, rate)));
}

// The energy of the difference over the energy of the expected signal. An error of 1/100000 of the
// amplitude gives -100 dB. Equal signals give -3000 dB and not minus infinity, thanks to the
// addend. A silent expected signal gives 0 dB, which fails the limit.
double errorToSignalDb(const float* expected, const float* actual, size_t n)
{
    double signal = 0.0, error = 0.0;
    for (size_t i = 0; i < n; ++i) {
        signal += static_cast<double>(expected[i]) * expected[i];
        error += (static_cast<double>(actual[i]) - expected[i]) * (static_cast<double>(actual[i]) - expected[i]);
    }
    return signal > 0.0 ? 10.0 * std::log10(error / signal + 1e-300) : 0.0;
}

int defaultProgramSoundsAsRecorded()
{
    useBuiltInCabinets();
    std::vector<float> sound = defaultProgramSound(Vantor::bench::GuitarSignal::plucked, recordedPluckedSamples);
    const std::vector<float> loud = defaultProgramSound(Vantor::bench::GuitarSignal::hardDriven, recordedLoudSamples);
    sound.insert(sound.end(), loud.begin(), loud.end());
    // The boundary is taken from the rendered lengths, because render may return fewer samples
    // than were asked for.
    const size_t pluckedCount = sound.size() - loud.size();
    if (const char* path = std::getenv("VANTOR_RECORD_DEFAULT_PROGRAM_SOUND")) {
        std::FILE* file = std::fopen(path, "wb");
        // The samples are written as plain floats without a header, in the order in which the
        // comparison reads them: plucked first, then loud.
        const bool written =
            file != nullptr && std::fwrite(sound.data(), sizeof(float), sound.size(), file) == sound.size();
        if (file != nullptr)
            std::fclose(file);
        std::fprintf(stderr, "%s %zu samples to %s\n", written ? "wrote" : "could not write", sound.size(), path);
        return written ? 0 : 1;
    }
    // One element more than needed, so a recording that is too long reads as a larger count and is
    // refused. A buffer of the exact size would hide the surplus.
    std::vector<float> recorded(sound.size() + 1);
    std::FILE* file = std::fopen(VANTOR_DEFAULT_PROGRAM_SOUND, "rb");
    // A file that cannot be opened counts as zero samples and fails at the length check below.
    const size_t read = file != nullptr ? std::fread(recorded.data(), sizeof(float), recorded.size(), file) : 0;
    if (file != nullptr)
        std::fclose(file);
    if (read != sound.size()) {
        std::fprintf(stderr, "the recording holds %zu samples, the run %zu\n", read, sound.size());
        return 1;
    }
    // The two parts are judged separately. In one sum the energy of the loud part could hide an
    // error in the quieter one.
    const double plucked = errorToSignalDb(recorded.data(), sound.data(), pluckedCount);
    const double driven =
        errorToSignalDb(recorded.data() + pluckedCount, sound.data() + pluckedCount, sound.size() - pluckedCount);
    std::fprintf(stderr, "error to signal: plucked %.1f dB, loud %.1f dB\n", plucked, driven);
    return plucked <= -100.0 && driven <= -100.0 ? 0 : 1;
}

TEST(ZelvikCabinetReadinessTest, TheDefaultProgramSoundsAsRecordedToMinus100dB)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(defaultProgramSoundsAsRecorded()), ::testing::ExitedWithCode(0), "");
}

// Starts at phase zero; the amplitude is the peak value, with 1.0 as full scale.
std::vector<double> tone(double hz, double amplitude, int length)
{
    std::vector<double> x(static_cast<size_t>(length));
    for (int n = 0; n < length; ++n)
        x[static_cast<size_t>(n)] = amplitude * std::sin(2.0 * M_PI * hz * n / rate);
    return x;
}

// Power of the left output (every other block of `blockSize` samples in `output`) at hz over its last second.
double powerAt(const std::vector<float>& output, double hz)
{
    // The output must hold at least the 187 blocks of the window, as the subtraction below is
    // unsigned. Two seconds give 375 blocks, so the window starts at block 188 and the onset of
    // the tone stays outside it.
    const size_t blocks = output.size() / (2 * blockSize);
    const size_t first = blocks - static_cast<size_t>(rate) / blockSize;
    double re = 0.0, im = 0.0;
    size_t n = 0;
    for (size_t b = first; b < blocks; ++b) {
        for (int i = 0; i < blockSize; ++i, ++n) {
            // Correlates the output with a cosine and a sine at hz. The sum of both squares does
            // not depend on the phase, so n may start from zero at the window.
            const double y = output[2 * b * blockSize + static_cast<size_t>(i)];
            re += y * std::cos(2.0 * M_PI * hz * static_cast<double>(n) / rate);
            im -= y * std::sin(2.0 * M_PI * hz * static_cast<double>(n) / rate);
        }
    }
    // Divided by the squared count, so the result does not grow with the window: a sine of
    // amplitude A gives about A² / 4.
    return (re * re + im * im) / static_cast<double>(n * n);
}

// The default program on a 1008 Hz tone at 0.1 of full scale: every harmonic and every alias of it falls on a multiple
// of 48 Hz, the harmonics on multiples of 1008 Hz. Alias-to-signal is the power on the other multiples against the
// power on the harmonics. Also the small-signal level at 100 Hz against the mean of 500 to 3000 Hz (1e-4 of full
// scale, below the amplifier's distortion).
int defaultProgramKeepsItsAliasesLow()
{
    useBuiltInCabinets();
    auto application = preparedApplication(true);
    const std::vector<float> loud = render(*application, tone(1008.0, 0.1, static_cast<int>(2.0 * rate)));
    double harmonics = 0.0, aliases = 0.0;
    // k runs from 1 to 499, up to 23952 Hz, just below half the sample rate. Every 21st step is a
    // harmonic, since 21 × 48 = 1008; the rest counts as aliases.
    for (int k = 1; k * 48 < 24000; ++k)
        (k % 21 == 0 ? harmonics : aliases) += powerAt(loud, 48.0 * k);
    const double aliasToSignalDb = 10.0 * std::log10(aliases / harmonics);

    auto levelAt = [&](double hz) {
        // Clears what the previous tone left in the filters, delays and cabinets, so each
        // frequency is measured from the same state.
        application->reset();
        return 10.0 * std::log10(powerAt(render(*application, tone(hz, 1e-4, static_cast<int>(2.0 * rate))), hz));
    };
    double band = 0.0;
    int bandPoints = 0;
    // Steps of a sixth of an octave give 16 points, from 500 Hz to about 2828 Hz; the next would
    // be past 3000. The mean is taken over the decibel values, so a single peak weighs less than
    // it would in a mean of powers.
    for (double hz = 500.0; hz <= 3000.0; hz *= std::pow(2.0, 1.0 / 6.0), ++bandPoints)
        band += levelAt(hz);
    // All tones have the same amplitude, so it cancels in the difference and only the shape of the
    // response remains.
    const double at100Hz = levelAt(100.0) - band / bandPoints;
    std::fprintf(stderr, "alias-to-signal %.1f dB, 100 Hz %.1f dB\n", aliasToSignalDb, at100Hz);
    // Both limits must hold: aliases at least 40 dB below the harmonics, and 100 Hz at most 10 dB
    // above the middle band.
    return aliasToSignalDb <= -40.0 && at100Hz <= 10.0 ? 0 : 1;
}

TEST(ZelvikCabinetReadinessTest, TheDefaultProgramKeepsItsAliasesAndItsBassDown)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(defaultProgramKeepsItsAliasesLow()), ::testing::ExitedWithCode(0), "");
}

} // namespace
