#include "tools/cabinets/CabinetMeasurement.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Vantor::cabinets;

constexpr double rate = 48000.0;

// Every built-in cabinet, loaded once for the whole program.
const ZelvikCabinet& builtIn(const std::string& name)
{
    static std::map<std::string, std::unique_ptr<ZelvikCabinet>> loaded;
    std::unique_ptr<ZelvikCabinet>& cabinet = loaded[name];
    if (cabinet == nullptr)
        cabinet = loadCabinetFile(std::string(VANTOR_BUILTIN_CABINETS) + "/" + name + ".zvc");
    return *cabinet;
}

double relativeTo1k(const ZelvikCabinet& cabinet, const MicrophoneSettings& microphone, double hz)
{
    const Spectrum s = smoothedResponse(measureImpulseResponse(*cabinet.irHandler, microphone), rate, 1.0 / 12.0);
    return s.at(hz) - s.at(1000.0);
}

class BuiltInCabinetResponseTest : public ::testing::TestWithParam<std::string>
{
protected:
    const ZelvikCabinet& cabinet() const { return builtIn(GetParam()); }
};

// A close-miked closed 4x12: a resonance bump of a few dB, a steep fall below it, a mid band without deep notches,
// and a steep fall above 5 to 6 kHz; the figures at the default program's microphone.
TEST_P(BuiltInCabinetResponseTest, SoundsLikeACloseMikedClosedCabinet)
{
    ASSERT_TRUE(cabinet().status.wasOk()) << cabinet().status.getMessage().toRawUTF8();
    ASSERT_NE(cabinet().irHandler, nullptr);
    const Figures f = figuresOf(measureImpulseResponse(*cabinet().irHandler, defaultProgramMicrophone()), rate);
    EXPECT_LE(f.at20Hz, -20.0);
    EXPECT_LE(f.at40Hz, -10.0);
    EXPECT_LE(f.lowPeakDb, 10.0) << "at " << f.lowPeakHz << " Hz";
    EXPECT_GE(f.at100Hz, -12.0);
    EXPECT_LE(f.at100Hz, 10.0);
    EXPECT_LE(f.at8kHz, -15.0);
    EXPECT_LE(f.at12kHz, -25.0);
    EXPECT_LE(f.deepestNotchDb, 15.0) << "at " << f.deepestNotchHz << " Hz";
}

// Closer gives more bass (proximity), off axis a darker top.
TEST_P(BuiltInCabinetResponseTest, TheMicrophoneKeepsItsPhysicalMeaning)
{
    ASSERT_NE(cabinet().irHandler, nullptr);
    const MicrophoneSettings close = defaultProgramMicrophone();
    MicrophoneSettings far = close, offAxis = close;
    far.z = 1.0f;
    offAxis.w = 1.0f;
    EXPECT_GT(relativeTo1k(cabinet(), close, 100.0), relativeTo1k(cabinet(), far, 100.0) + 1.0);
    EXPECT_LT(relativeTo1k(cabinet(), offAxis, 6000.0), relativeTo1k(cabinet(), close, 6000.0) - 1.0);
}

INSTANTIATE_TEST_SUITE_P(EveryBuiltInCabinet, BuiltInCabinetResponseTest, ::testing::ValuesIn(builtInCabinetNames()),
                         [](const auto& info) {
                             std::string name;
                             for (const char c : info.param)
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name;
                         });

// The cabinet model and speaker a name gives, "Cali OS 2000" and "V30" of "4x12 Cali OS 2000 V30 TL - Dyn 57".
std::pair<std::string, std::string> modelAndSpeaker(const std::string& name)
{
    const std::string cabinet = name.substr(5, name.find(" - ") - 5);
    const size_t speakerEnd = cabinet.rfind(' ');
    const size_t speakerStart = cabinet.rfind(' ', speakerEnd - 1);
    return {cabinet.substr(0, speakerStart), cabinet.substr(speakerStart + 1, speakerEnd - speakerStart - 1)};
}

// With the same microphone, cabinets of another model or with another speaker sound different.
TEST(BuiltInCabinetsTest, CabinetsOfAnotherModelOrSpeakerDifferByOneAndAHalfDecibels)
{
    const std::vector<std::string> names = builtInCabinetNames();
    std::map<std::string, Spectrum> spectra;
    for (const std::string& name : names) {
        ASSERT_NE(builtIn(name).irHandler, nullptr) << name;
        spectra[name] = smoothedResponse(measureImpulseResponse(*builtIn(name).irHandler, defaultProgramMicrophone()),
                                         rate, 1.0 / 12.0);
    }
    int pairs = 0;
    for (const std::string& a : names) {
        for (const std::string& b : names) {
            if (!(a < b) || a.substr(a.find(" - ")) != b.substr(b.find(" - ")) ||
                modelAndSpeaker(a) == modelAndSpeaker(b))
                continue;
            ++pairs;
            EXPECT_GE(rmsDifferenceDb(spectra[a], spectra[b]), 1.5) << a << " and " << b;
        }
    }
    // Of the six cabinets, only the two left-right pairs share model and speaker: 15 - 2 pairs per microphone.
    EXPECT_EQ(pairs, 4 * 13);
}

} // namespace
