/*
 * Compares generated velvet noise responses with a checked-in pulse table and with closed
 * formulas, and feeds the convolver settings that yield no pulses. The table is read into entries,
 * each entry's settings are given to the generator, and the non-zero samples that come back are
 * turned into positions and signs, which are compared one by one and then as a digest. A further
 * test runs the table's generator script again, so table and script cannot drift apart. The
 * parameterized tests cover what the table does not: pulse counts over several rates, and
 * responses that are empty or silent.
 */
#include "cabinet/AbstractVelvetNoiseConvolver.h"
#include "cabinet/VelvetNoiseFFTConvolver.h"

#include "testing/GeneratorCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Generator = Vantor::AbstractVelvetNoiseConvolver<float>;

// The envelope falls to 1/e after this fraction of the response: at 19200 samples, after 0.23 *
// 19200 = 4416 samples.
constexpr float defaultDecay = 0.23f;

// One setting of the checked-in table with the pulses it lists.
struct TableEntry
{
    float sampleRate = 0.0f;
    int32_t density = 0;
    float lengthMs = 0.0f;
    int32_t seed = 0;
    int32_t length = 0;
    int32_t spacing = 0;
    int32_t pulseCount = 0;
    std::string digest;
    // One letter per pulse, in order. Its distance from the start of the alphabet is the offset
    // inside the pulse's segment; lower case means +1 and upper case -1.
    std::string letters;
};

// Builds the entries line by line, each line adding to the entry that the last "setting" line
// opened. A file that can't be opened gives an empty list rather than an error, so the caller has
// to check the size.
std::vector<TableEntry> readTable()
{
    std::ifstream file(std::string(VANTOR_TEST_DATA_DIR) + "/velvet_noise_pulses.txt");
    std::vector<TableEntry> entries;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "setting") {
            TableEntry e;
            std::string key;
            // The labels between the values are read into key and dropped, so the fields are
            // recognized by their order alone.
            words >> key >> e.sampleRate >> key >> e.density >> key >> e.lengthMs >> key >> e.seed;
            entries.push_back(e);
        } else if (entries.empty() || first.empty() || first[0] == '#' || first == "end") {
            // Text ahead of the first setting is skipped here too, which is why the branches below
            // may call entries.back() without a check.
            continue;
        } else if (first == "length") {
            std::string key;
            words >> entries.back().length >> key >> entries.back().spacing >> key >> entries.back().pulseCount;
        } else if (first == "digest") {
            words >> entries.back().digest;
        } else {
            // The letters of one entry may be spread over several lines; they are joined in file
            // order.
            entries.back().letters += first;
        }
    }
    return entries;
}

// The pulses' digest as the table's generator forms it: FNV-1a over each pulse's position (four little-endian bytes)
// and sign (1 for +1, 0 for -1).
std::string digestOf(const std::vector<std::pair<int32_t, int>>& pulses)
{
    uint64_t h = 0xCBF29CE484222325ull;
    auto mix = [&h](uint8_t byte) {
        // The xor has to come before the multiplication: the other order is plain FNV-1, with
        // different digests.
        h ^= byte;
        h *= 0x100000001B3ull;
    };
    for (const auto& [position, sign] : pulses) {
        // Shifting an unsigned value takes the bytes from the lowest up whatever the machine's own
        // byte order is.
        const auto p = static_cast<uint32_t>(position);
        for (int shift = 0; shift < 32; shift += 8)
            mix(static_cast<uint8_t>(p >> shift));
        mix(sign > 0 ? 1 : 0);
    }
    char text[32];
    // Zero padding keeps the digest at 16 hex digits, so it compares equal as text. With the
    // 8-character prefix and the terminator that is 25 of the 32 bytes.
    std::snprintf(text, sizeof text, "fnv1a64_%016llx", static_cast<unsigned long long>(h));
    return text;
}

TEST(VelvetNoiseResponseTest, EveryPulseMatchesTheIndependentGeneratorsTable)
{
    const std::vector<TableEntry> table = readTable();
    // Also catches a table that could not be opened, with which the loop below would pass without
    // checking anything.
    ASSERT_EQ(table.size(), 3u);
    for (const TableEntry& e : table) {
        SCOPED_TRACE(e.sampleRate);
        const std::vector<float> response =
            Generator::makeResponse(e.sampleRate, e.density, e.lengthMs, defaultDecay, e.seed);
        ASSERT_EQ(static_cast<int32_t>(response.size()), e.length);
        ASSERT_EQ(Generator::pulseSpacing(e.sampleRate, e.density), e.spacing);
        ASSERT_EQ(static_cast<int32_t>(e.letters.size()), e.pulseCount);

        // Amplitude of every sample from the formulas: 100 / (pulse count) under exp(-k / (N decay)).
        const double e0 = static_cast<double>(e.length) * defaultDecay;
        std::vector<std::pair<int32_t, int>> pulses;
        // Shared by both loops below, so a broken generator reports a handful of differences
        // instead of thousands.
        int mismatches = 0;
        for (int32_t k = 0; k < e.length; ++k) {
            const float x = response[static_cast<size_t>(k)];
            if (x == 0.0f)
                continue;
            const int sign = x > 0.0f ? 1 : -1;
            pulses.emplace_back(k, sign);
            // With 6400 pulses, a pulse at sample 0 has the magnitude 100 / 6400 = 0.015625; later
            // ones shrink with the envelope.
            const double expected = sign * 100.0 / e.pulseCount * std::exp(-k / e0);
            if (std::abs(x - expected) > 1e-6 && mismatches++ < 5)
                ADD_FAILURE() << "amplitude at " << k << " is " << x << ", the formula gives " << expected;
        }
        // Has to hold before the next loop, which indexes pulses by the table's count.
        ASSERT_EQ(static_cast<int32_t>(pulses.size()), e.pulseCount);
        for (int32_t m = 0; m < e.pulseCount && mismatches < 5; ++m) {
            const char letter = e.letters[static_cast<size_t>(m)];
            // Upper-case letters come before lower-case ones in ASCII, so one comparison gives the
            // sign. With spacing 3, letter 'B' for pulse 10 means position 3 * 10 + 1 = 31 and
            // sign -1.
            const bool positive = letter >= 'a';
            const int32_t position = e.spacing * m + (letter - (positive ? 'a' : 'A'));
            if (pulses[static_cast<size_t>(m)] != std::make_pair(position, positive ? 1 : -1))
                ADD_FAILURE() << "pulse " << m << " at " << pulses[static_cast<size_t>(m)].first << " sign "
                              << pulses[static_cast<size_t>(m)].second << ", the table says " << position << " sign "
                              << (positive ? 1 : -1) << " (mismatch " << ++mismatches << ")";
        }
        // Covers the full pulse list even when the loop above stopped early.
        EXPECT_EQ(digestOf(pulses), e.digest);
    }
}

TEST(VelvetNoiseResponseTest, PulseTableMatchesItsGenerator)
{
    // Integers and text only: they must agree exactly.
    const std::string root = VANTOR_SOURCE_DIR;
    Vantor::testing::expectGeneratorOutputMatches("/usr/bin/python3 " + root + "/tools/velvet_noise_pulses.py",
                                                  root + "/cabinet/tests/data/velvet_noise_pulses.txt", 0.0);
}

struct SizeCase
{
    const char* name;
    float sampleRate;
    int32_t spacing;
    int32_t length;
    int32_t pulses;
};

class VelvetNoiseSizeTest : public ::testing::TestWithParam<SizeCase>
{};

TEST_P(VelvetNoiseSizeTest, SpacingLengthAndPulseCountFollowTheRate)
{
    const SizeCase& c = GetParam();
    // Derives the length from a whole number of samples, so the conversion back has no fraction to
    // lose: 0.4 s at 44100 Hz is 17640 samples, which is 400 ms.
    const float lengthMs = std::trunc(0.4f * c.sampleRate) * 1000.0f / c.sampleRate;
    // The spacing is a whole number of samples, so the real density can differ from the one asked
    // for: 44100 / 16000 is 2.76, the expected spacing is 3, and that makes 14700 pulses a second.
    EXPECT_EQ(Generator::pulseSpacing(c.sampleRate, 16000), c.spacing);
    const std::vector<float> response = Generator::makeResponse(c.sampleRate, 16000, lengthMs, defaultDecay, 1);
    ASSERT_EQ(static_cast<int32_t>(response.size()), c.length);
    int32_t pulses = 0;
    float lastMagnitude = 0.0f;
    for (int32_t m = 0; m < c.length / c.spacing; ++m) {
        int32_t inSegment = 0;
        for (int32_t k = m * c.spacing; k < (m + 1) * c.spacing; ++k) {
            if (response[static_cast<size_t>(k)] != 0.0f) {
                ++inSegment;
                // Overwritten by every pulse, so after the loops it holds the magnitude of the
                // last one.
                lastMagnitude = std::abs(response[static_cast<size_t>(k)]);
            }
        }
        EXPECT_EQ(inSegment, 1) << "segment " << m;
        pulses += inSegment;
    }
    EXPECT_EQ(pulses, c.pulses);
    // The envelope has fallen to exp(-1 / 0.23), about -38 dB, at the end: the last pulse lies within one segment.
    const double end = 100.0 / c.pulses * std::exp(-1.0 / defaultDecay);
    EXPECT_GE(lastMagnitude, end * 0.999);
    EXPECT_LE(lastMagnitude, end * std::exp(static_cast<double>(c.spacing) / (c.length * defaultDecay)) * 1.001);
}

INSTANTIATE_TEST_SUITE_P(Rates, VelvetNoiseSizeTest,
                         ::testing::Values(SizeCase{"At44100", 44100.0f, 3, 17640, 5880},
                                           SizeCase{"At48000", 48000.0f, 3, 19200, 6400},
                                           SizeCase{"At96000", 96000.0f, 6, 38400, 6400}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SilentCase
{
    const char* name;
    float lengthMs;
    int32_t density;
    int32_t expectedLength;
};

class VelvetNoiseWithoutPulsesTest : public ::testing::TestWithParam<SilentCase>
{};

TEST_P(VelvetNoiseWithoutPulsesTest, StaysAllZerosAndSilencesTheConvolver)
{
    const SilentCase& c = GetParam();
    const std::vector<float> response = Generator::makeResponse(48000.0f, c.density, c.lengthMs, defaultDecay, 1);
    // Without density the response keeps its 19200 samples, all zero, while a negative or NaN
    // length gives an empty one.
    EXPECT_EQ(static_cast<int32_t>(response.size()), c.expectedLength);
    for (const float x : response)
        ASSERT_EQ(x, 0.0f);

    Vantor::VelvetNoiseFFTConvolver<float> convolver;
    convolver.sampleRate = 48000.0f;
    convolver.density = c.density;
    convolver.lengthMs = c.lengthMs;
    // Called after the settings are assigned, so that the response is made from them.
    convolver.generate();
    convolver.setBlockSize(128);
    std::vector<float> block(128, 1.0f);
    for (int i = 0; i < 40; ++i) {
        convolver.process(block.data(), block.data(), 128);
        for (const float y : block)
            ASSERT_EQ(y, 0.0f);
        // The block is processed in place and now holds zeros. Without the refill, later rounds
        // would feed silence and prove nothing.
        std::fill(block.begin(), block.end(), 1.0f);
    }
}

// 0.04 ms at 48000 Hz is 2 samples, less than one segment of 3; a negative length has no samples at all.
INSTANTIATE_TEST_SUITE_P(Settings, VelvetNoiseWithoutPulsesTest,
                         ::testing::Values(SilentCase{"ShorterThanOneSegment", 0.04f, 16000, 2},
                                           SilentCase{"NoDensity", 400.0f, 0, 19200},
                                           SilentCase{"NegativeLength", -5.0f, 16000, 0},
                                           SilentCase{"NotANumber", std::nanf(""), 16000, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
