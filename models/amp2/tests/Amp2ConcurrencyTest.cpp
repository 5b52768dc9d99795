/*
 * Runs audio blocks, parameter automation and speaker load changes on three threads at once, then
 * checks that the filters hold exactly the coefficients of the last values set. The automation and
 * cabinet threads finish first; the final values are then written while audio still runs, and one
 * more block follows after the audio thread has ended. Expected values come from separate tone
 * stacks and from the static computeCoefficients, so they share no state with the amplifier under
 * test.
 */
#include "models/amp2/Amp2.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <iostream>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using Vantor::Amp2;

// The using declaration makes applyParameterValue callable from the test's threads.
class Probe : public Amp2
{
public:
    Probe() : Amp2(Vantor::String("Amp 2"), 44100.0f) {}
    using Amp2::applyParameterValue;
};

// Every parameter is automated on one thread and the speaker load changed on another while the audio thread runs
// blocks. Afterwards each reactive filter's coefficient set must be exactly the one its final controls and load
// give: a set computed by two threads at once, or from a half-written load, would differ.
TEST(Amp2ConcurrencyTest, ControlsAndLoadChangeWhileBlocksRunWithoutTornCoefficients)
{
    std::stringstream sink;
    // The amplifier lives in the inner block, so whatever it prints up to its destruction goes to
    // sink. The old buffer must be put back before sink itself is destroyed.
    std::streambuf* previous = std::cout.rdbuf(sink.rdbuf());
    {
        Probe amp;
        amp.setBlockSize(64);
        std::atomic<bool> stop{false};
        std::atomic<int> blocks{0};
        std::thread audio([&] {
            std::vector<double> in(64), out(64);
            // The loop ends only when stop is set and 50 blocks are done, so the block count holds
            // even if the other threads finish early.
            for (int b = 0; !stop.load() || b < 50; ++b) {
                for (int i = 0; i < 64; ++i)
                    in[static_cast<std::size_t>(i)] = 0.3 * std::sin(0.05 * (64 * b + i));
                amp.processMonoDouble(in.data(), out.data(), 64);
                // A failed ASSERT returns from this lambda alone; the thread ends and the join
                // below still works.
                for (double v : out)
                    ASSERT_TRUE(std::isfinite(v));
                blocks.fetch_add(1);
            }
        });
        std::thread automation([&] {
            // Since 7 and 11 share no factor, each parameter visits all eleven values from 0.0 to
            // 1.0 within eleven rounds: index 1 goes 0.1, 0.8, 0.4 and so on. Index 0 is left
            // alone.
            for (int round = 0; round < 400; ++round)
                for (int index = 1; index < Amp2::numParameters; ++index)
                    amp.applyParameterValue(index, static_cast<float>((round * 7 + index) % 11) / 10.0f);
        });
        std::thread cabinet([&] {
            auto load = Amp2::defaultSpeakerLoad;
            for (int round = 0; round < 400; ++round) {
                // Scales from the default each time, by 1.000 to 1.012, so the changes do not add
                // up. Element 0 keeps its default.
                for (std::size_t i = 1; i < load.size(); ++i)
                    load[i] = Amp2::defaultSpeakerLoad[i] * (1.0 + 0.001 * ((round + static_cast<int>(i)) % 13));
                amp.setSpeakerLoad(load.data());
            }
        });
        // Both writers must be done before the final values are set, or a late write could replace
        // them.
        automation.join();
        cabinet.join();
        // The final values, then blocks that pick them up.
        amp.applyParameterValue(Amp2::masterIndex, 0.35f);
        amp.applyParameterValue(Amp2::dampingIndex, 0.5f);
        const float toneControls[4] = {0.3f, 0.6f, 0.7f, 0.4f};
        // Ultra gets the values in reverse, 0.4, 0.7, 0.6, 0.3, so mixing up the two stacks would
        // show.
        for (int i = 0; i < 4; ++i) {
            amp.applyParameterValue(Amp2::crunchBassIndex + i, toneControls[i]);
            amp.applyParameterValue(Amp2::ultraBassIndex + i, toneControls[3 - i]);
        }
        auto finalLoad = Amp2::defaultSpeakerLoad;
        finalLoad[2] = 90.0;
        amp.setSpeakerLoad(finalLoad.data());
        stop.store(true);
        audio.join();
        EXPECT_GE(blocks.load(), 50);
        std::vector<double> last(64, 0.0);
        // With the audio thread joined, this block runs here alone and picks up whatever was still
        // pending.
        amp.processMonoDouble(last.data(), last.data(), 64);

        Vantor::Amp2CrunchUltraTonestack crunchReference(44100.0f), ultraReference(44100.0f);
        for (int i = 0; i < 4; ++i) {
            crunchReference.setParameter(i, toneControls[i], true);
            ultraReference.setParameter(i, toneControls[3 - i], true);
        }
        crunchReference.publishPendingCoefficients();
        ultraReference.publishPendingCoefficients();
        const std::pair<Amp2::ToneStackWrapper*, Vantor::Amp2CrunchUltraTonestack*> toneStacks[] = {
            {&amp.getCrunchToneStack(), &crunchReference}, {&amp.getUltraToneStack(), &ultraReference}};
        for (const auto& [wrapper, reference] : toneStacks)
            for (int k = 0; k <= 8; ++k) {
                EXPECT_EQ(wrapper->filter->analogDenominator[k], reference->analogDenominator[k]) << k;
                EXPECT_EQ(wrapper->filter->analogNumerator[k], reference->analogNumerator[k]) << k;
            }
        for (const Vantor::Amp2PowerAmpReactive* filter : {&amp.getPreStageReactive(), &amp.getPostStageReactive()}) {
            Vantor::Amp2PowerAmpReactive::Coefficients denominator{}, numerator{};
            Vantor::Amp2PowerAmpReactive::computeCoefficients(
                filter->getPosition(), 0.35f, 0.5f, Amp2::reactiveSourceResistance, finalLoad, denominator, numerator);
            // Exact equality is fair because the same inputs go through the same arithmetic; order
            // 8 gives nine coefficients.
            for (int k = 0; k <= 8; ++k) {
                EXPECT_EQ(filter->analogDenominator[k], denominator[k]) << k;
                EXPECT_EQ(filter->analogNumerator[k], numerator[k]) << k;
            }
        }
    }
    std::cout.rdbuf(previous);
}

} // namespace
