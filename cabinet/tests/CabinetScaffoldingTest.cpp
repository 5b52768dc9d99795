/*
 * Checks the cabinet plumbing without any cabinet files: the parameter layout of the processor,
 * its exchangeable response handler, and what the library answers when it holds nothing. The
 * transparent cabinet ties these together, since it supplies the processor's first handler and is
 * what the library returns for an index it cannot serve. The library is one instance per process,
 * so the emptiness checks need a process in which nothing has filled it.
 */
#include "cabinet/Azimut4.h"
#include "cabinet/ZelvikCabinet.h"
#include "cabinet/ZelvikCabinetManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(CabinetScaffoldingTest, Azimut4CarriesTheNamedParametersAndTakesNewHandlers)
{
    // Declared before the processor, so its handler is still alive when the processor that was
    // given the raw pointer is destroyed.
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
    // Looks each name up by its index constant, so swapping two parameters fails even though the
    // total stays the same.
    for (const auto& [index, name] : names)
        EXPECT_EQ(builtIn.getParameter(index).name.toStdString(), name) << index;

    EXPECT_EQ(builtIn.getIRHandler(), ZelvikCabinet::getTransparentCabinet()->irHandler.get());
    builtIn.setIRHandler(other.irHandler.get());
    // Comparing addresses shows that the processor holds the given handler itself and not a copy.
    EXPECT_EQ(builtIn.getIRHandler(), other.irHandler.get());
}

TEST(CabinetScaffoldingTest, TheTransparentCabinetCarriesTheDefaultLoadAndTheProcessLibraryWithoutFoldersIsEmpty)
{
    const ZelvikCabinet* transparent = ZelvikCabinet::getTransparentCabinet();
    ASSERT_NE(transparent, nullptr);
    // Both classes must give out the same object, because the last check of this test compares by
    // address.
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
    // A failed load leaves index 0 usable: the caller gets the transparent cabinet and not a null
    // pointer.
    EXPECT_EQ(library.getCabinet(0), transparent);
}

} // namespace
