/*
 * Exercises the mono form of the convolver from outside: tests write small audio files into a
 * temporary folder, hand their paths over as metadata, and compare the answer text or the
 * processed samples with values worked out independently. Most sound tests share one path: build a
 * file, switch the filters off, load, send a unit impulse through in blocks and read the response
 * back from the output. The expected response is the file's first channel at the processing rate,
 * scaled to a magnitude sum of four. Tables of cases feed the parameterised tests, and a last test
 * watches for allocations while a second thread swaps files.
 */
#include "cabinet/Zenit.h"

#include "cabinet/tests/AudioFileBuilder.h"
#include "core/File.h"
#include "dsp/MatchedBiquadCoefficients.h"
#include "testing/AllocationCounter.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

using Convolver = Vantor::Zenit<float, 1, 1>;
namespace af = Vantor::testing::audiofile;

void writeFile(const std::string& path, const af::Bytes& bytes)
{
    // Binary mode keeps bytes that look like line ends unchanged. The stream closes when the
    // function returns, so the file is complete before a test hands its path to the convolver.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A 32-bit float WAVE file of interleaved samples.
af::Bytes floatWave(uint32_t rate, uint16_t channels, const std::vector<float>& interleaved)
{
    af::ByteWriter data(af::Order::little);
    for (const float v : interleaved) {
        uint32_t bits = 0;
        // Copying the bytes gives the sample's bit pattern without reading a float through an
        // integer pointer, which would be undefined behaviour.
        std::memcpy(&bits, &v, sizeof bits);
        data.u32(bits);
    }
    // Format tag 3 is IEEE float in a WAVE header, while tag 1, as in pcmWave, is integer PCM.
    return af::wave(3, channels, rate, 32, data.bytes());
}

// Writes a falling ramp of 16-bit mono samples. The first is 8000 and, with 100 frames, the last
// is 8000 - 13 * 99 = 6713, so the content is never silent. The message tests look at whether the
// file is accepted and not at its sound.
af::Bytes pcmWave(uint32_t rate, uint32_t frames)
{
    af::ByteWriter data(af::Order::little);
    for (uint32_t i = 0; i < frames; ++i)
        data.u16(static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(8000 - 13 * static_cast<int>(i)))));
    return af::wave(1, 1, rate, 16, data.bytes());
}

// A linear congruential generator, so the same seed gives the same samples on each run and a
// failure can be repeated. Unsigned overflow wraps by definition and is part of the recurrence.
std::vector<float> noise(int n, unsigned seed)
{
    std::vector<float> out(static_cast<size_t>(n));
    unsigned state = seed;
    for (float& v : out) {
        state = state * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 24, which a float holds exactly. Dividing by 2^24 gives 0
        // up to but not including 1, and the shift by a half centres the range on zero: -0.5 up to
        // but not including 0.5.
        v = static_cast<float>(state >> 8) / static_cast<float>(1u << 24) - 0.5f;
    }
    return out;
}

Vantor::Variant text(const std::string& s)
{
    return Vantor::Variant(Vantor::String(s.c_str()));
}

// Feeds the input in pieces of block samples, the last one shorter when the length is no multiple:
// 300 samples at 128 go in as 128, 128 and 44. The convolver is not reset, so its history carries
// over from piece to piece and from one call to the next. block must be above zero or the loop
// would not advance.
std::vector<float> runMono(Convolver& convolver, const std::vector<float>& input, int block)
{
    std::vector<float> output(input.size());
    for (size_t done = 0; done < input.size(); done += static_cast<size_t>(block)) {
        const int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(block), input.size() - done));
        convolver.processMonoFloat(input.data() + done, output.data() + done, n);
    }
    return output;
}

// The length must be at least 1, as the impulse is written to index 0. Anything still ringing in
// the convolver adds to the result, so callers that measure twice use a length beyond the
// response, and the zeros after the impulse flush it out.
std::vector<float> impulseResponse(Convolver& convolver, int length, int block = 128)
{
    std::vector<float> input(static_cast<size_t>(length), 0.0f);
    input[0] = 1.0f;
    return runMono(convolver, input, block);
}

// Both filters off, so the output is the loaded response itself.
void bypassFilters(Convolver& convolver)
{
    // This call is needed because a new convolver has both filters in use, at 10 Hz and 22000 Hz,
    // as the AsConstructed case further down shows. High pass 0 and low pass 1 are the end
    // positions that switch them off.
    convolver.setParameterValue(Convolver::highPassIndex, 0.0f);
    convolver.setParameterValue(Convolver::lowPassIndex, 1.0f);
}

// Index one past the last sample louder than threshold.
size_t support(const std::vector<float>& samples, float threshold)
{
    // Stays 0 when no sample exceeds the threshold, so a silent output is told apart from one with
    // a single loud first sample, which gives 1.
    size_t end = 0;
    for (size_t i = 0; i < samples.size(); ++i)
        if (std::fabs(samples[i]) > threshold)
            end = i + 1;
    return end;
}

// Sums in double so that thousands of small float terms do not lose precision; the tests compare
// the result with the normalisation target of 4.
double magnitudeSum(const std::vector<float>& samples)
{
    double sum = 0.0;
    for (const float v : samples)
        sum += std::fabs(v);
    return sum;
}

// Gives each test its own temporary folder. write returns the full path, ready to be used as the
// metadata value.
class ZenitFixture : public ::testing::Test
{
protected:
    std::string child(const std::string& name) const { return folder.child(name); }

    std::string write(const std::string& name, const af::Bytes& bytes) const
    {
        const std::string path = child(name);
        writeFile(path, bytes);
        return path;
    }

    Vantor::testing::TempFolder folder;
};

// --- messages -----------------------------------------------------------------------------------------------------

struct MessageCase
{
    // Becomes the suffix of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    const char* key;
    const char* value;    // "{dir}" stands for the fixture folder; null for a void value
    const char* expected; // "{value}" stands for the value as given
};

// The expected text decides success too: "OK" means the result must be a success, anything else a
// failure. The rate rows pin both ends of the accepted range: 8000 and 768000 pass, 7999 and
// 768001 do not. A directory with an audio extension is answered like a missing file.
const MessageCase messageCases[] = {
    {"UnknownKey", "CabPath", "", "Unknown Metadata key: CabPath"},
    {"BareKeyValidates", "IRPath", "{dir}/ir.wav", "OK"},
    {"KeyWithoutNumberValidates", "IRPathX", "", "OK"},
    {"EmptyText", "IRPath0", "", "OK"},
    {"Void", "IRPath0", nullptr, "OK"},
    {"Wave", "IRPath0", "{dir}/ir.wav", "OK"},
    {"UpperCaseExtension", "IRPath0", "{dir}/LOUD.WAV", "OK"},
    {"Aiff", "IRPath0", "{dir}/ir.AIFF", "OK"},
    {"Aifc", "IRPath0", "{dir}/ir.aifc", "OK"},
    {"LowestRate", "IRPath0", "{dir}/rate8000.wav", "OK"},
    {"HighestRate", "IRPath0", "{dir}/rate768000.wav", "OK"},
    {"Missing", "IRPath0", "{dir}/missing.wav", "File: {value} does not exist"},
    {"Folder", "IRPath0", "{dir}/folder.wav", "File: {value} does not exist"},
    {"TextNamedWave", "IRPath0", "{dir}/text.wav", "File: {value} is not a valid audio format"},
    {"ZeroFrames", "IRPath0", "{dir}/empty.wav", "File: {value} is empty"},
    {"RateZero", "IRPath0", "{dir}/rate0.wav", "File: {value} is not a valid audio format"},
    {"RateTooLow", "IRPath0", "{dir}/rate7999.wav", "File: {value} is not a valid audio format"},
    {"RateTooHigh", "IRPath0", "{dir}/rate768001.wav", "File: {value} is not a valid audio format"},
    // Refused on the text alone: every one of these names a readable audio file or nothing at all, so a look at the
    // disk would have answered OK or "does not exist".
    {"ParentRelative", "IRPath0", "../x.wav", "File: {value} is not a valid audio format"},
    {"Relative", "IRPath0", "ir.wav", "File: {value} is not a valid audio format"},
    {"ParentComponent", "IRPath0", "{dir}/sub/../ir.wav", "File: {value} is not a valid audio format"},
    {"CurrentComponent", "IRPath0", "{dir}/./ir.wav", "File: {value} is not a valid audio format"},
    {"FileUrl", "IRPath0", "file://{dir}/ir.wav", "File: {value} is not a valid audio format"},
    {"AudioNamedText", "IRPath0", "{dir}/audio.txt", "File: {value} is not a valid audio format"},
    {"NoExtension", "IRPath0", "{dir}/audio", "File: {value} is not a valid audio format"},
    {"ControlCharacter", "IRPath0", "{dir}/ctrl\x01.wav", "File: {value} is not a valid audio format"},
    {"NetworkShare", "IRPath0", "\\\\server\\share\\ir.wav", "File: {value} is not a valid audio format"},
    {"DevicePath", "IRPath0", "\\\\?\\C:\\ir.wav", "File: {value} is not a valid audio format"},
    {"DeviceNamespace", "IRPath0", "\\\\.\\ir.wav", "File: {value} is not a valid audio format"},
    {"DoubleSlash", "IRPath0", "/{dir}/ir.wav", "File: {value} is not a valid audio format"},
    {"UnknownVariable", "IRPath0", "${nowhere}/ir.wav", "File: {value} is not a valid audio format"},
    // Refused without blocking and without reading what they lead to.
    {"Pipe", "IRPath0", "{dir}/fifo.wav", "File: {value} is not a valid audio format"},
    {"LinkToDevice", "IRPath0", "{dir}/zero.wav", "File: {value} is not a valid audio format"},
};

// The search resumes behind the inserted text, so a replacement that itself contains the pattern
// is not expanded again. The pattern must not be empty, since an empty one matches at every
// position.
std::string replaceAll(std::string s, const std::string& from, const std::string& to)
{
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

class ZenitMessageTest : public ZenitFixture, public ::testing::WithParamInterface<MessageCase>
{
protected:
    // Lays out every file the table refers to, anew for each case. The names carry part of the
    // meaning: audio.txt and audio hold valid sound, so their refusal can come only from the name,
    // while text.wav has a good name and bad content.
    void SetUp() override
    {
        const af::Bytes valid = pcmWave(48000, 100);
        for (const char* name : {"ir.wav", "LOUD.WAV", "audio.txt", "audio", "ctrl\x01.wav"})
            write(name, valid);
        // AIFF stores its samples big-endian, unlike WAVE. The 50 values written here must agree
        // with the frame count passed to af::aiff below.
        af::ByteWriter aiffData(af::Order::big);
        for (int i = 0; i < 50; ++i)
            aiffData.u16(static_cast<uint32_t>(1000 + i));
        write("ir.AIFF", af::aiff(1, 50, 16, 44100, aiffData.bytes()));
        write("ir.aifc", af::aiff(1, 50, 16, 44100, aiffData.bytes(), "NONE"));
        for (const uint32_t rate : {0u, 7999u, 8000u, 768000u, 768001u})
            write("rate" + std::to_string(rate) + ".wav", pcmWave(rate, 100));
        // A valid header with no sample data, which must be answered as empty and not as an
        // invalid format.
        write("empty.wav", af::wave(1, 1, 48000, 16, {}));
        std::ofstream(child("text.wav")) << "This is plain text, not a sound.";
        std::filesystem::create_directory(child("folder.wav"));
        std::filesystem::create_directory(child("sub"));
        // Opening a pipe for reading normally waits for a writer, and none exists here, so a check
        // that simply opened the path would hang the test.
        ASSERT_EQ(::mkfifo(child("fifo.wav").c_str(), 0600), 0);
        // Reading /dev/zero never reaches an end. The link has an audio extension, so the refusal
        // has to come from what it leads to.
        std::filesystem::create_symlink("/dev/zero", child("zero.wav"));
    }
};

TEST_P(ZenitMessageTest, AnswersWithItsMessageWordForWord)
{
    const MessageCase& c = GetParam();
    Convolver convolver(Vantor::String("Convolver1L"), 44100.0f);
    const std::string dir = folder.path().string();
    // The placeholders are filled in two steps: {dir} in the value first, then {value} in the
    // expected text. With the folder /tmp/a, the Missing case passes /tmp/a/missing.wav and
    // expects "File: /tmp/a/missing.wav does not exist". A void value leaves the text empty, but
    // the variant handed over is a void one and not an empty string.
    const std::string value = c.value == nullptr ? "" : replaceAll(c.value, "{dir}", dir);
    const Vantor::Variant variant = c.value == nullptr ? Vantor::Variant() : text(value);
    const Vantor::Result result = convolver.checkMetadata(Vantor::String(c.key), variant);
    const std::string expected = replaceAll(c.expected, "{value}", value);
    EXPECT_EQ(result.getMessage().toStdString(), expected);
    EXPECT_EQ(result.wasOk(), expected == "OK");
}

INSTANTIATE_TEST_SUITE_P(Values, ZenitMessageTest, ::testing::ValuesIn(messageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZenitFixture, APathThroughAKnownVariableIsExpandedInItsMessages)
{
    const std::string temp =
        Vantor::File::getSpecialLocation(Vantor::File::SpecialLocationType::temporary).getPath().toStdString();
    const std::string dir = folder.path().string();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The added slash keeps a sibling such as /tmpx from counting as below /tmp.
    if (temp.empty() || dir.rfind(temp + "/", 0) != 0)
        GTEST_SKIP() << "the test folder is not below the temporary location";
    // Keeps the leading slash: from /tmp and /tmp/abc it leaves /abc, which gives
    // ${temp}/abc/ir.wav.
    const std::string relative = dir.substr(temp.size());
    Convolver convolver(Vantor::String("Convolver1L"), 44100.0f);
    write("ir.wav", pcmWave(44100, 10));
    EXPECT_TRUE(convolver.checkMetadata(Convolver::irPathKey(), text("${temp}" + relative + "/ir.wav")).wasOk());
    // The value was given with the variable, yet the message must show the expanded folder, unlike
    // the refusals in the table, which repeat the value as given.
    EXPECT_EQ(convolver.checkMetadata(Convolver::irPathKey(), text("${temp}" + relative + "/gone.wav"))
                  .getMessage()
                  .toStdString(),
              "File: " + dir + "/gone.wav does not exist");
}

// --- keys ---------------------------------------------------------------------------------------------------------

struct KeyCase
{
    const char* key;
    bool loads;
};

class ZenitKeyTest : public ZenitFixture, public ::testing::WithParamInterface<KeyCase>
{};

// IRPath and IRPathX pass checkMetadata in the table above, yet applying them must leave the sound
// alone: validation accepts more keys than loading acts on. The output tells the two apart, as an
// untouched convolver still plays the unit impulse.
TEST_P(ZenitKeyTest, OnlyChannelZeroLoadsAFile)
{
    std::vector<float> samples = {0.5f, -0.25f, 0.125f};
    const std::string path = write("ir.wav", floatWave(44100, 1, samples));
    Convolver convolver(Vantor::String("Convolver1L"), 44100.0f);
    convolver.setBlockSize(128);
    bypassFilters(convolver);
    convolver.applyMetadata(Vantor::String(GetParam().key), text(path));
    const std::vector<float> out = impulseResponse(convolver, 256);
    // The magnitudes add up to 0.875, so the scale is 4 / 0.875 = 4.5714 and the loaded samples
    // become about 2.2857, -1.1429 and 0.5714. The maximum comes before the minimum, so the sign
    // stays.
    const std::vector<float> expected =
        GetParam().loads ? std::vector<float>{4.0f * 0.5f / 0.875f, -4.0f * 0.25f / 0.875f, 4.0f * 0.125f / 0.875f}
                         : std::vector<float>{1.0f};
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR(out[i], i < expected.size() ? expected[i] : 0.0f, 1e-5f) << i;
}

const KeyCase keyCases[] = {{"IRPath0", true},  {"IRPath 0", true}, {"IRPath", false},
                            {"IRPathX", false}, {"IRPath1", false}, {"IRPath0x", false}};

// Test names may not contain a space, so "IRPath 0" becomes IRPath_0, which also keeps it distinct
// from IRPath0.
INSTANTIATE_TEST_SUITE_P(Keys, ZenitKeyTest, ::testing::ValuesIn(keyCases), [](const auto& info) {
    std::string name = info.param.key;
    for (char& ch : name)
        if (ch == ' ')
            ch = '_';
    return name;
});

// --- loading ------------------------------------------------------------------------------------------------------

TEST_F(ZenitFixture, TheEmptyTextLoadsTheUnitImpulseAgain)
{
    const std::string path = write("ir.wav", floatWave(48000, 1, noise(500, 3u)));
    Convolver convolver(Vantor::String("Convolver1L"), 48000.0f);
    convolver.setBlockSize(128);
    bypassFilters(convolver);
    ASSERT_TRUE(convolver.setMetadata(Convolver::irPathKey(), text(path)).wasOk());
    // Proves that the file was really loaded first; without it the test would also pass if neither
    // call changed anything.
    EXPECT_GT(support(impulseResponse(convolver, 1024), 1e-6f), 400u);
    ASSERT_TRUE(convolver.setMetadata(Convolver::irPathKey(), text("")).wasOk());
    const std::vector<float> out = impulseResponse(convolver, 1024);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR(out[i], i == 0 ? 1.0f : 0.0f, 1e-6f) << i;
}

TEST_F(ZenitFixture, AFileAtAnotherRateIsConvertedToTheProcessingRateAndNormalised)
{
    // A constant: the converted response stays loud up to its last sample, so its length shows.
    const std::string path = write("dc.wav", floatWave(48000, 1, std::vector<float>(1000, 0.5f)));
    Convolver convolver(Vantor::String("Convolver1L"), 44100.0f);
    convolver.setBlockSize(128);
    bypassFilters(convolver);
    ASSERT_TRUE(convolver.setMetadata(Convolver::irPathKey(), text(path)).wasOk());
    const std::vector<float> out = impulseResponse(convolver, 2048);
    // 1000 frames at 48000 Hz last 918.75 samples at 44100 Hz, which takes 919. With a sum of 4
    // each sample is near 4 / 919 = 0.0044, well above the threshold, so the count finds the true
    // end.
    EXPECT_EQ(support(out, 1e-4f), 919u);
    EXPECT_LT(std::fabs(out[918]), 1.0f);
    EXPECT_GT(std::fabs(out[918]), 1e-3f);
    EXPECT_NEAR(magnitudeSum(out), 4.0, 1e-3);
}

// The second channel is four times louder, so mixing it in, picking it by mistake or including it
// in the scale would all move the output far beyond the tolerance. The 1500 frames span several
// blocks of 256, which covers the later parts of the response as well.
TEST_F(ZenitFixture, AStereoFileContributesItsFirstChannelOverItsWholeLength)
{
    const std::vector<float> first = noise(1500, 11u);
    const std::vector<float> second = noise(1500, 12u);
    std::vector<float> interleaved;
    for (size_t i = 0; i < first.size(); ++i) {
        interleaved.push_back(first[i]);
        interleaved.push_back(second[i] * 4.0f);
    }
    const std::string path = write("stereo.wav", floatWave(48000, 2, interleaved));
    Convolver convolver(Vantor::String("Convolver1L"), 48000.0f);
    convolver.setBlockSize(256);
    bypassFilters(convolver);
    ASSERT_TRUE(convolver.setMetadata(Convolver::irPathKey(), text(path)).wasOk());
    const std::vector<float> out = impulseResponse(convolver, 2048, 256);
    const double sum = magnitudeSum(first);
    // The first channel's earlier extreme decides the sign.
    const auto largest = std::max_element(first.begin(), first.end()) - first.begin();
    const auto smallest = std::min_element(first.begin(), first.end()) - first.begin();
    // Both searches return the first occurrence. When the minimum comes first the response is
    // inverted, so the earlier extreme ends up positive.
    const double sign = smallest < largest ? -1.0 : 1.0;
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR(out[i], i < first.size() ? sign * 4.0 * first[i] / sum : 0.0, 1e-5) << i;
}

struct NormalisationCase
{
    const char* name;
    std::vector<float> samples;
    std::vector<float> expected;
};

class ZenitNormalisationTest : public ZenitFixture, public ::testing::WithParamInterface<NormalisationCase>
{};

// The files are already at the processing rate, so no conversion blurs the values and the scale
// and sign can be checked sample by sample.
TEST_P(ZenitNormalisationTest, ScalesToAMagnitudeSumOfFourWithTheEarlierPeakPositive)
{
    const std::string path = write("ir.wav", floatWave(44100, 1, GetParam().samples));
    Convolver convolver(Vantor::String("Convolver1L"), 44100.0f);
    convolver.setBlockSize(128);
    bypassFilters(convolver);
    ASSERT_TRUE(convolver.setMetadata(Convolver::irPathKey(), text(path)).wasOk());
    const std::vector<float> out = impulseResponse(convolver, 256);
    const std::vector<float>& expected = GetParam().expected;
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR(out[i], i < expected.size() ? expected[i] : 0.0f, 1e-5f) << i;
}

// In the first row the minimum, at index 1, precedes the maximum, at index 3, so the factor is
// -2.4242 and -0.5 becomes 1.2121. A single sample is minimum and maximum at once; neither is
// earlier, so -0.25 keeps its sign and becomes -4. An all-zero file has no sum to divide by and
// yields the unit impulse.
const NormalisationCase normalisationCases[] = {
    // Sum of magnitudes 1.65: 4 / 1.65 = 2.4242424.
    {"MinimumFirstIsInverted", {0.1f, -0.5f, 0.25f, 0.8f}, {-0.24242424f, 1.2121212f, -0.6060606f, -1.9393939f}},
    {"MaximumFirstIsKept", {0.8f, -0.5f, 0.25f, 0.1f}, {1.9393939f, -1.2121212f, 0.6060606f, 0.24242424f}},
    // Sum 2: first occurrences are index 0 (largest) and 1 (smallest).
    {"TiesTakeTheFirstOccurrence", {0.5f, -0.5f, 0.5f, -0.5f}, {1.0f, -1.0f, 1.0f, -1.0f}},
    {"OneNegativeSampleStaysNegative", {-0.25f}, {-4.0f}},
    {"AllZeroLoadsTheUnitImpulse", {0.0f, 0.0f, 0.0f, 0.0f}, {1.0f}},
};

INSTANTIATE_TEST_SUITE_P(Responses, ZenitNormalisationTest, ::testing::ValuesIn(normalisationCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Direct convolution in double, then the filters as designed for the rate, as a second formulation of the path.
std::vector<double> referenceOutput(const std::vector<float>& input, const std::vector<double>& response, float rate,
                                    float highPassHz, float lowPassHz)
{
    // The bound k <= n treats the input before the first sample as silence, matching a convolver
    // that has processed nothing yet.
    std::vector<double> y(input.size(), 0.0);
    for (size_t n = 0; n < input.size(); ++n)
        for (size_t k = 0; k < response.size() && k <= n; ++k)
            y[n] += response[k] * input[n - k];
    // Runs over the whole signal in place with a freshly made filter, so each one starts without
    // history. The response is applied first, then the high pass, then the low pass.
    auto filter = [&](Vantor::MatchedBiquadCoefficients::Type type, float hz) {
        Vantor::MatchedBiquadCoefficients f;
        f.type = type;
        f.sampleRate = rate;
        f.frequency = hz;
        f.update();
        for (double& v : y)
            v = f.processSample(v);
    };
    if (highPassHz > 0.0f)
        filter(Vantor::MatchedBiquadCoefficients::Type::highPass, highPassHz);
    if (lowPassHz > 0.0f)
        filter(Vantor::MatchedBiquadCoefficients::Type::lowPass, lowPassHz);
    return y;
}

// Pairs the parameter positions with the cutoffs they must lead to. When construction is set the
// two values are ignored and the Hz fields describe the state of a new convolver.
struct FilterCase
{
    const char* name;
    bool construction; // leave both filter parameters unset
    float highPassValue;
    float lowPassValue;
    float highPassHz; // 0: bypassed
    float lowPassHz;  // 0: bypassed
};

class ZenitFilterTest : public ZenitFixture, public ::testing::WithParamInterface<FilterCase>
{};

TEST_P(ZenitFilterTest, ConvolvesWithTheNormalisedResponseThenFilters)
{
    const FilterCase& c = GetParam();
    const std::vector<float> file = noise(200, 21u);
    const std::string path = write("ir.wav", floatWave(44100, 1, file));
    Convolver convolver(Vantor::String("Convolver1L"), 44100.0f);
    convolver.setBlockSize(128);
    if (!c.construction) {
        convolver.setParameterValue(Convolver::highPassIndex, c.highPassValue);
        convolver.setParameterValue(Convolver::lowPassIndex, c.lowPassValue);
    }
    ASSERT_TRUE(convolver.setMetadata(Convolver::irPathKey(), text(path)).wasOk());

    std::vector<double> response(file.begin(), file.end());
    double sum = 0.0;
    for (const double v : response)
        sum += std::fabs(v);
    const auto largest = std::max_element(file.begin(), file.end()) - file.begin();
    const auto smallest = std::min_element(file.begin(), file.end()) - file.begin();
    // Repeats the normalisation rule independently of the convolver: magnitude sum 4, inverted
    // when the minimum comes first.
    for (double& v : response)
        v *= (smallest < largest ? -4.0 : 4.0) / sum;

    const std::vector<float> input = noise(4096, 22u);
    const std::vector<float> out = runMono(convolver, input, 128);
    const std::vector<double> expected = referenceOutput(input, response, 44100.0f, c.highPassHz, c.lowPassHz);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR(out[i], expected[i], 2e-4) << i;
}

// The high pass rows fit 10 + 390 * value Hz: 0.001 gives 10.39 and 0.5 gives 205. The low pass
// rows fit 6000 + 16000 * value: 0.25 gives 10000 and 0.5 gives 14000. The end positions 0 and 1
// bypass when set as parameters, although a new convolver filters at 10 and 22000 Hz.
const FilterCase filterCases[] = {
    {"AsConstructed", true, 0.0f, 0.0f, 10.0f, 22000.0f},
    {"HighPassAtExactlyZeroIsBypassed", false, 0.0f, 0.5f, 0.0f, 14000.0f},
    {"HighPassJustAboveZeroIsInUse", false, 0.001f, 1.0f, 10.39f, 0.0f},
    {"BothInUse", false, 0.5f, 0.25f, 205.0f, 10000.0f},
};

INSTANTIATE_TEST_SUITE_P(Settings, ZenitFilterTest, ::testing::ValuesIn(filterCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZenitFixture, ARateChangeReadsTheFileAgainAndKeepsTheOldResponseWhenTheFileHasGone)
{
    const std::string path = write("dc.wav", floatWave(48000, 1, std::vector<float>(1000, 0.5f)));
    Convolver convolver(Vantor::String("Convolver1L"), 44100.0f);
    convolver.setBlockSize(128);
    bypassFilters(convolver);
    ASSERT_TRUE(convolver.setMetadata(Convolver::irPathKey(), text(path)).wasOk());
    EXPECT_EQ(support(impulseResponse(convolver, 4096), 1e-4f), 919u);

    // The length grows from 919 to the file's own 1000 frames, which shows that the response comes
    // from the file again and is not a conversion of the one already held.
    convolver.setSampleRate(48000.0f);
    EXPECT_EQ(support(impulseResponse(convolver, 4096), 1e-4f), 1000u);

    std::filesystem::remove(path);
    // With the file gone, the 1000 samples loaded at 48000 Hz stay in use; a conversion to the new
    // rate would have given 2000. The stored path must survive the failed load too.
    convolver.setSampleRate(96000.0f);
    EXPECT_EQ(support(impulseResponse(convolver, 4096), 1e-4f), 1000u);
    EXPECT_EQ(convolver.getMetadataValue(Convolver::irPathKey()).getString().toStdString(), path);
}

struct DelayCase
{
    float value;
    float plainMs;
    int samples; // at 44100 Hz
};

TEST(ZenitTest, DelayIsSkewedTowardsShortTimes)
{
    // The times fit 20 * v / (9 - 8 * v) ms, so the middle position gives 10 / 5 = 2 ms and not
    // 10. Sample counts round up: 2 ms at 44100 Hz is 88.2 samples and becomes 89, while 0.2439 ms
    // is 10.76 and becomes 11.
    const DelayCase cases[] = {{0.0f, 0.0f, 0}, {0.1f, 0.24390244f, 11}, {0.5f, 2.0f, 89}, {1.0f, 20.0f, 882}};
    for (const DelayCase& c : cases) {
        Convolver convolver(Vantor::String("Convolver1L"), 44100.0f);
        convolver.setBlockSize(128);
        bypassFilters(convolver);
        convolver.setParameterValue(Convolver::delayIndex, c.value);
        EXPECT_NEAR(convolver.getParameterPlainValue(Convolver::delayIndex), c.plainMs, 1e-5f) << c.value;
        runMono(convolver, std::vector<float>(2048, 0.0f), 128); // the fade into the new time ends
        const std::vector<float> out = impulseResponse(convolver, 2048);
        const auto peak =
            std::max_element(out.begin(), out.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); });
        EXPECT_EQ(peak - out.begin(), c.samples) << c.value;
        // The peak is found by magnitude but compared with its sign, so an inverted impulse fails.
        // A height of 1 also shows that the delay falls on a whole sample and does not smear the
        // impulse over its neighbours.
        EXPECT_NEAR(*peak, 1.0f, 1e-5f) << c.value;
    }
}

// --- modes --------------------------------------------------------------------------------------------------------

struct ModeCase
{
    const char* name;
    float status;
    float solo;
    bool audible;
};

class ZenitModeTest : public ::testing::TestWithParam<ModeCase>
{};

// No file is loaded and the filters are off, so an audible convolver must return its input
// unchanged and the expected output needs no calculation.
TEST_P(ZenitModeTest, StatusOrSoloMakesItAudible)
{
    Convolver convolver(Vantor::String("Convolver1L"), 44100.0f);
    convolver.setBlockSize(128);
    bypassFilters(convolver);
    convolver.setParameterValue(Convolver::statusIndex, GetParam().status);
    convolver.setParameterValue(Convolver::soloIndex, GetParam().solo);
    const std::vector<float> input = noise(512, 31u);
    const std::vector<float> out = runMono(convolver, input, 128);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR(out[i], GetParam().audible ? input[i] : 0.0f, 1e-6f) << i;
}

// The 0.49 row shows that a value just under a half counts as off, and the solo row that solo
// overrides a status that is off.
const ModeCase modeCases[] = {
    {"StatusOn", 1.0f, 0.0f, true},
    {"BothOffIsSilent", 0.0f, 0.0f, false},
    {"StatusJustBelowHalfIsSilent", 0.49f, 0.0f, false},
    {"SoloOnWithStatusOff", 0.0f, 1.0f, true},
    {"BothOn", 1.0f, 1.0f, true},
};

INSTANTIATE_TEST_SUITE_P(Modes, ZenitModeTest, ::testing::ValuesIn(modeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- consolidation ------------------------------------------------------------------------------------------------

TEST_F(ZenitFixture, TheConsolidatedMonoRoutineSoundsAsTheSettingsItWasRenderedFrom)
{
    const std::string path = write("ir.wav", floatWave(48000, 1, noise(700, 41u)));
    // Both instances get identical settings through this one function, so any difference in the
    // output comes from the consolidated routine. It returns void because ASSERT_TRUE leaves its
    // enclosing function with a plain return.
    auto configure = [&](Convolver& c) {
        c.setBlockSize(128);
        ASSERT_TRUE(c.setMetadata(Convolver::irPathKey(), text(path)).wasOk());
        c.setParameterValue(Convolver::inputLevelIndex, 0.25f);
        c.setParameterValue(Convolver::resonanceIndex, 0.4f);
        c.setParameterValue(Convolver::highPassIndex, 0.5f);
        c.setParameterValue(Convolver::lowPassIndex, 0.5f);
        c.setParameterValue(Convolver::delayIndex, 0.5f);
        c.setParameterValue(Convolver::outputLevelIndex, 0.8f);
        c.setParameterValue(Convolver::phaseIndex, 1.0f);
    };
    Convolver normal(Vantor::String("Convolver1L"), 48000.0f);
    configure(normal);
    // Silence lets the fade into the new delay time finish before anything is compared. The
    // consolidated instance gets no such run and must still match from its first sample.
    runMono(normal, std::vector<float>(2048, 0.0f), 128);
    normal.reset();
    Convolver consolidated(Vantor::String("Convolver1L"), 48000.0f);
    configure(consolidated);
    // Switched on last, after the settings it is to be rendered from are in place.
    consolidated.setParameterValue(Convolver::consolidateIndex, 1.0f);

    const std::vector<float> input = noise(4096, 42u);
    const std::vector<float> expected = runMono(normal, input, 128);
    const std::vector<float> out = runMono(consolidated, input, 128);
    // Guards against an empty success: two silent outputs would agree as well.
    ASSERT_GT(magnitudeSum(expected), 10.0);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR(out[i], expected[i], 1e-4f) << i;

    // Switched off, the normal routine runs again; rendered while silent, the consolidated routine is silent.
    consolidated.setParameterValue(Convolver::consolidateIndex, 0.0f);
    // The status changes while consolidation is off, so switching it on again renders from the
    // silent state. The output is then compared with exact zero, with no tolerance.
    consolidated.setParameterValue(Convolver::statusIndex, 0.0f);
    consolidated.setParameterValue(Convolver::consolidateIndex, 1.0f);
    for (const float v : runMono(consolidated, input, 128))
        ASSERT_EQ(v, 0.0f);
}

// --- real time ----------------------------------------------------------------------------------------------------

TEST_F(ZenitFixture, ProcessingAllocatesNothingWhileAnotherThreadChangesTheFile)
{
    const std::string first = write("first.wav", floatWave(44100, 1, noise(3000, 51u)));
    const std::string second = write("second.wav", floatWave(96000, 1, noise(2000, 52u)));
    Convolver convolver(Vantor::String("Convolver1L"), 48000.0f);
    convolver.setBlockSize(128);
    std::atomic<bool> done{false};
    // The two files have rates below and above the processing rate, so loads convert in both
    // directions, and the empty text goes back to the unit impulse. Twelve rounds use each of the
    // three paths four times.
    std::thread loader([&] {
        const std::string paths[] = {first, second, ""};
        for (int i = 0; i < 12; ++i)
            convolver.setMetadata(Convolver::irPathKey(), text(paths[i % 3]));
        done.store(true);
    });
    // Allocated before the counter exists, so the buffer itself is not counted.
    std::vector<float> block = noise(128, 53u);
    std::size_t allocations = 0;
    int blocks = 0;
    {
        // The loader thread builds strings and loads files during this scope, so the expected zero
        // relies on the counter counting just the thread that created it.
        Vantor::testing::ScopedAllocationCounter counter;
        // Runs until the loader has finished and at least 50 blocks are done, so processing
        // overlaps the loads still to come and the count means something even if they end early.
        while (!done.load() || blocks < 50) {
            if (blocks % 20 == 0) {
                // Blocks 0, 20, 40 and 60 set the delay to 0, 0.8, 0.4 and 0 again, so the change
                // of delay time is covered by the count as well.
                convolver.setParameterValue(Convolver::delayIndex, static_cast<float>(blocks % 3) * 0.4f);
                convolver.setParameterValue(Convolver::phaseIndex, static_cast<float>(blocks % 2));
            }
            convolver.processMonoFloat(block.data(), block.data(), 128);
            // The block is processed in place and fed back as the next input. A response with
            // magnitude sum 4 can raise the level faster than halving lowers it, so a value that
            // is no longer finite is put back to zero.
            for (float& v : block)
                v = std::isfinite(v) ? v * 0.5f : 0.0f;
            ++blocks;
        }
        convolver.reset();
        // Read while the counter is still alive and before the EXPECT macros, which may allocate
        // themselves. The reset above is included in the count.
        allocations = counter.count();
    }
    // The loader uses the convolver, the paths and the flag by reference, so it must end before
    // they go out of scope; destroying a thread that is still joinable would also terminate the
    // program.
    loader.join();
    EXPECT_EQ(allocations, 0u);
    EXPECT_GE(blocks, 50);
}

} // namespace
