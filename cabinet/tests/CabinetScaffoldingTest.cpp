#include "cabinet/Azimut4.h"
#include "cabinet/ZelvikCabinet.h"
#include "cabinet/ZelvikCabinetManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

std::vector<float> ramp(int n)
{
    std::vector<float> samples(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        samples[static_cast<size_t>(i)] = std::sin(0.01f * static_cast<float>(i)) * 0.5f;
    return samples;
}

// Until the built-in cabinet model exists its processor must leave the signal exactly as it is, in place or not.
TEST(CabinetScaffoldingTest, BuiltInCabinetProcessorPassesAudioUnchanged)
{
    Vantor::Azimut4 builtIn(ZelvikCabinet::getTransparentCabinet()->irHandler.get(), 48000.0f);
    for (Vantor::SpecializedAudioProcessor<float>* processor :
         std::initializer_list<Vantor::SpecializedAudioProcessor<float>*>{&builtIn}) {
        processor->setBlockSize(128);
        const std::vector<float> input = ramp(128);
        std::vector<float> output(128, 9.0f);
        processor->processMonoFloat(input.data(), output.data(), 128);
        EXPECT_EQ(output, input);
        std::vector<float> inPlace = input;
        processor->processMonoFloat(inPlace.data(), inPlace.data(), 128);
        EXPECT_EQ(inPlace, input);
        EXPECT_EQ(processor->getLatency(), 0.0f);
    }
}

TEST(CabinetScaffoldingTest, Azimut4CarriesTheNamedParametersAndTakesNewHandlers)
{
    ZelvikCabinet other(ZelvikCabinet::defaultSpeakerLoad);
    Vantor::Azimut4 builtIn(ZelvikCabinet::getTransparentCabinet()->irHandler.get(), 44100.0f);
    EXPECT_EQ(builtIn.getNumParameters(), Vantor::Azimut4::numParameters);
    const std::vector<std::pair<int, const char*>> names = {{Vantor::Azimut4::xIndex, "X"},
                                                            {Vantor::Azimut4::yIndex, "Y"},
                                                            {Vantor::Azimut4::zIndex, "Z"},
                                                            {Vantor::Azimut4::wIndex, "W"},
                                                            {Vantor::Azimut4::resonanceIndex, "Resonance"},
                                                            {Vantor::Azimut4::highPassIndex, "HPF"},
                                                            {Vantor::Azimut4::lowPassIndex, "LPF"},
                                                            {Vantor::Azimut4::phaseIndex, "Phase"},
                                                            {Vantor::Azimut4::levelIndex, "Level"}};
    for (const auto& [index, name] : names)
        EXPECT_EQ(builtIn.getParameter(index).name.toStdString(), name) << index;

    EXPECT_EQ(builtIn.getIRHandler(), ZelvikCabinet::getTransparentCabinet()->irHandler.get());
    builtIn.setIRHandler(other.irHandler.get());
    EXPECT_EQ(builtIn.getIRHandler(), other.irHandler.get());
}

TEST(CabinetScaffoldingTest, TheTransparentCabinetCarriesTheDefaultLoadAndTheProcessLibraryWithoutFoldersIsEmpty)
{
    const ZelvikCabinet* transparent = ZelvikCabinet::getTransparentCabinet();
    ASSERT_NE(transparent, nullptr);
    EXPECT_EQ(transparent, ZelvikCabinetManager::getTransparentCabinet());
    const ZelvikCabinet::SpeakerLoad expected = {0.0,    4.0,   0.001, 0.001, 0.001, 14382.0,
                                                 0.0105, 1e-12, 1e-12, 1e-12, 1e-12};
    EXPECT_EQ(transparent->speakerLoad, expected);
    EXPECT_NE(transparent->irHandler, nullptr);

    ZelvikCabinetManager& library = ZelvikCabinetManager::getInstance();
    EXPECT_EQ(&library, &ZelvikCabinetManager::getInstance());
    EXPECT_FALSE(library.hasCabinet(Vantor::String("Any")));
    EXPECT_EQ(library.indexOfCabinet(Vantor::String("Any")), -1);
    const Vantor::Result load = library.loadCabinet(0);
    EXPECT_FALSE(load.wasOk());
    EXPECT_EQ(load.getMessage().toStdString(), "KO");
    EXPECT_EQ(library.getCabinet(0), transparent);
}

} // namespace
