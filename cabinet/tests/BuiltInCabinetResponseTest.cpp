#include "tools/cabinets/CabinetMeasurement.h"

#include <gtest/gtest.h>

#include <algorithm>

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
// and a steep fall above 5 to 6 kHz; the figures at the default program's microphone and with the microphone centred
// and the low-pass open, where the top is brightest.
TEST_P(BuiltInCabinetResponseTest, SoundsLikeACloseMikedClosedCabinet)
{
    ASSERT_TRUE(cabinet().status.wasOk()) << cabinet().status.getMessage().toRawUTF8();
    ASSERT_NE(cabinet().irHandler, nullptr);
    for (const bool centred : {false, true}) {
        SCOPED_TRACE(centred ? "centred, low-pass open" : "default program's microphone");
        const MicrophoneSettings microphone = centred ? MicrophoneSettings{} : defaultProgramMicrophone();
        const Figures f = figuresOf(measureImpulseResponse(*cabinet().irHandler, microphone), rate);
        EXPECT_LE(f.at20Hz, -20.0);
        EXPECT_LE(f.at40Hz, -10.0);
        EXPECT_LE(f.lowPeakDb, 10.0) << "at " << f.lowPeakHz << " Hz";
        EXPECT_GE(f.at100Hz, -12.0);
        EXPECT_LE(f.at100Hz, 10.0);
        EXPECT_LE(f.at8kHz, -15.0);
        EXPECT_LE(f.at12kHz, -25.0);
        EXPECT_LE(f.deepestNotchDb, 15.0) << "at " << f.deepestNotchHz << " Hz";
    }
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

// The curves the pairwise differences compare, of every built-in cabinet in the library's order.
const std::vector<Spectrum>& comparisonCurves()
{
    static const std::vector<Spectrum> curves = [] {
        std::vector<Spectrum> c;
        for (const std::string& name : builtInCabinetNames())
            c.push_back(builtIn(name).irHandler != nullptr ? comparisonCurve(*builtIn(name).irHandler) : Spectrum{});
        return c;
    }();
    return curves;
}

const Spectrum& comparisonCurveOf(const std::string& name)
{
    const std::vector<std::string> names = builtInCabinetNames();
    const size_t index = static_cast<size_t>(std::find(names.begin(), names.end(), name) - names.begin());
    static const Spectrum none;
    return index < names.size() ? comparisonCurves()[index] : none;
}

// A guitarist choosing among them hears each cabinet, and each microphone on one cabinet, as a different sound.
TEST(BuiltInCabinetsTest, PairsDifferByThreeDecibelsAndMoreInTheMedian)
{
    const std::vector<std::string> names = builtInCabinetNames();
    for (const std::string& name : names)
        ASSERT_NE(builtIn(name).irHandler, nullptr) << name;
    const PairwiseDifferences d = pairwiseDifferences(names, comparisonCurves());
    ASSERT_EQ(d.all.size(), 24u * 23u / 2u);
    ASSERT_EQ(d.sameCabinet.size(), 6u * 6u);
    ASSERT_EQ(d.sameMicrophone.size(), 4u * 15u);
    EXPECT_GE(median(d.all), 3.5);
    EXPECT_GE(median(d.sameCabinet), 3.0);
    EXPECT_GE(median(d.sameMicrophone), 3.0);
}

// The mean level of a comparison curve over a band.
double meanDb(const Spectrum& s, double fromHz, double toHz)
{
    double sum = 0.0;
    int count = 0;
    for (size_t i = 0; i < s.hz.size(); ++i)
        if (s.hz[i] >= fromHz && s.hz[i] <= toHz) {
            sum += s.db[i];
            ++count;
        }
    return count > 0 ? sum / count : 0.0;
}

// One part's character against another's on the same cabinet: the first is louder than the second over the band by
// at least the margin (relative to their mid bands), or with `anyWay` differs from it by that much (RMS).
struct Character
{
    const char* what;
    std::string first, second;
    double fromHz, toHz, marginDb;
    bool anyWay;
};

class BuiltInCharacterTest : public ::testing::TestWithParam<Character>
{};

TEST_P(BuiltInCharacterTest, HoldsAgainstTheOther)
{
    const Character& c = GetParam();
    const Spectrum& a = comparisonCurveOf(c.first);
    const Spectrum& b = comparisonCurveOf(c.second);
    ASSERT_FALSE(a.hz.empty()) << c.first;
    ASSERT_FALSE(b.hz.empty()) << c.second;
    if (c.anyWay)
        EXPECT_GE(rmsDifferenceDb(a, b, c.fromHz, c.toHz), c.marginDb) << c.what;
    else
        EXPECT_GE(meanDb(a, c.fromHz, c.toHz) - meanDb(b, c.fromHz, c.toHz), c.marginDb) << c.what;
}

const std::string cabinet1 = "4x12 Cali OS 2000 V30 TL - ";
INSTANTIATE_TEST_SUITE_P(
    NamedParts, BuiltInCharacterTest,
    ::testing::Values(Character{"the ribbon is fuller below 200 Hz", cabinet1 + "Rib VR1", cabinet1 + "Dyn 57", 100.0,
                                200.0, 4.0, false},
                      Character{"the ribbon is darker above 4 kHz", cabinet1 + "Dyn 57", cabinet1 + "Rib VR1", 4000.0,
                                5000.0, 4.0, false},
                      Character{"the large condenser is wider in the bass", cabinet1 + "Con 414", cabinet1 + "Dyn 57",
                                100.0, 200.0, 2.0, false},
                      Character{"the large condenser is brighter at the top", cabinet1 + "Con 414", cabinet1 + "Dyn 57",
                                7000.0, 9000.0, 1.5, false},
                      Character{"the large dynamic is fuller in the low mids", cabinet1 + "Dyn 421 II",
                                cabinet1 + "Dyn 57", 200.0, 500.0, 2.5, false},
                      Character{"the two speakers differ in the upper mids", "4x12 Brit 60 V30 TR - Dyn 57",
                                "4x12 Brit 60 G12VH TL - Dyn 57", 1500.0, 4500.0, 3.0, true},
                      Character{"the open-feeling box has more low end than the tight one", cabinet1 + "Dyn 57",
                                "4x12 Cali OS 2001 V30 TL - Dyn 57", 100.0, 300.0, 3.0, false},
                      Character{"the British box honks", "4x12 Brit 60 V30 TR - Dyn 57", cabinet1 + "Dyn 57", 550.0,
                                750.0, 1.0, false}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

} // namespace
