/*
 * Pins what a host sees of the amp: its parameter list, its 32-byte alignment and an output equal
 * to the input.
 */
#include "models/amp3/Amp3.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

TEST(Amp3PlaceholderTest, HasCircuitModeAtItsIndexAmongAllParameters)
{
    const auto amp = std::make_unique<Vantor::Amp3>(Vantor::String("Amp 3"), 44100.0f);
    EXPECT_EQ(amp->getNumParameters(), 26);
    EXPECT_EQ(amp->getParameter(25).name.toStdString(), "Circuit Mode");
    EXPECT_EQ(amp->getParameterValue(25), 0.0f);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(amp.get()) % 32, 0u);
}

TEST(Amp3PlaceholderTest, PassesAudioThrough)
{
    Vantor::Amp3 amp(Vantor::String("Amp 3"), 44100.0f);
    amp.setBlockSize(32);
    // The output starts at 7.0, a value the ramp from -0.5 to 0.43 never reaches, so samples left
    // unwritten would fail the comparison.
    std::vector<double> in(32), out(32, 7.0);
    for (int i = 0; i < 32; ++i)
        in[i] = 0.03 * i - 0.5;
    amp.processMonoDouble(in.data(), out.data(), 32);
    EXPECT_EQ(out, in);
}

} // namespace
