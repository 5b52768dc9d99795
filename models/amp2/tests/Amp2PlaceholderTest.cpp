/*
 * Checks the amp's parameter list, its 32-byte alignment on the heap, and that mono audio comes
 * out unchanged.
 */
#include "models/amp2/Amp2.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

TEST(Amp2PlaceholderTest, HasCircuitModeAtItsIndexAmongAllParameters)
{
    const auto amp = std::make_unique<Vantor::Amp2>(Vantor::String("Amp 2"), 44100.0f);
    EXPECT_EQ(amp->getNumParameters(), 19);
    EXPECT_EQ(amp->getParameter(18).name.toStdString(), "Circuit Mode");
    EXPECT_EQ(amp->getParameterValue(18), 0.0f);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(amp.get()) % 32, 0u);
}

TEST(Amp2PlaceholderTest, PassesAudioThrough)
{
    Vantor::Amp2 amp(Vantor::String("Amp 2"), 44100.0f);
    amp.setBlockSize(32);
    // The output starts at 7.0, a value the input never takes (it runs from -0.5 to 0.43), so
    // samples left unwritten would fail the comparison.
    std::vector<double> in(32), out(32, 7.0);
    for (int i = 0; i < 32; ++i)
        in[i] = 0.03 * i - 0.5;
    amp.processMonoDouble(in.data(), out.data(), 32);
    EXPECT_EQ(out, in);
}

} // namespace
