#include "product/Model.h"
#include "product/ZelvikHostParameters.h"
#include "product/tests/ControllerTestApplication.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace {

using namespace ControllerTesting;
using Vantor::Variant;
using Zelvik::Model;
using Zelvik::Slot;

class ZelvikControllerConcurrencyTest : public ControllerFixture
{};

// Host automation of module parameters on one thread (message 6), slot changes, moves and program changes on the
// message thread, and blocks on an audio thread, all at once. Run under ThreadSanitizer this finds unsynchronised
// access; in every build the probe modules report any reset or preparation made while one of their blocks ran,
// and the tables must agree afterwards.
TEST_F(ZelvikControllerConcurrencyTest, HostChangesSlotChangesAndBlocksRunTogether)
{
    controller().registerModule(Model::Brantiq, ZelvikModule::Effect, &createProbeModule);
    application->prepareToPlay(44100.0, 128);
    ASSERT_NE(controller().setSlotModel(Model::Brantiq, Slot::Effect4), nullptr);

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::atomic<int> hostChanges{0};

    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, 128);
        juce::MidiBuffer midi;
        while (!stop.load()) {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 128; ++i)
                    buffer.setSample(c, i, 0.1f * static_cast<float>((i % 16) - 8) / 8.0f);
            application->processBlock(buffer, midi);
            blocks.fetch_add(1);
        }
    });
    std::thread automation([&] {
        const int32_t indices[] = {5, 9, 18, 30, 44, 53, 57, 60, 67, 70, 100, 101, 120, 140, 160, 172};
        float value = 0.0f;
        while (!stop.load()) {
            for (int32_t index : indices) {
                value = value > 0.95f ? 0.0f : value + 0.0137f;
                application->setHostValue(index, value);
                hostChanges.fetch_add(1);
            }
        }
    });

    const int32_t amplifiers[] = {Model::Amp1, Model::Amp2, Model::Amp3};
    for (int round = 0; round < 60; ++round) {
        controller().setSlotModel(amplifiers[round % 3], Slot::Amplifier);
        // The probe and the delay trade places through a program, so the lower slot parks what the higher takes.
        ZelvikModule::Instance* effect1 = slot(Slot::Effect1);
        ZelvikModule::Instance* effect4 = slot(Slot::Effect4);
        if (effect1 != nullptr && effect4 != nullptr) {
            const Variant first = entryOf(*effect1);
            setSlotEntry(Slot::Effect1, entryOf(*effect4));
            setSlotEntry(Slot::Effect4, first);
            application->applyCurrentProgram();
        }
        if (round % 4 == 1)
            controller().moveSlot(Slot::Stompbox1, Slot::Stompbox3);
        if (round % 5 == 2) {
            controller().clearSlot(Slot::Stompbox2);
            controller().setSlotModel(Model::Ostrovel, Slot::Stompbox2);
        }
        if (round % 7 == 3)
            controller().moveSlot(Slot::Effect3, Slot::Effect2);
        std::this_thread::yield();
    }
    while (blocks.load() < 50 || hostChanges.load() < 500)
        std::this_thread::yield();
    stop = true;
    audio.join();
    automation.join();

    // Every instance is in exactly one place, and the chain holds what the controller's slots hold.
    std::set<ZelvikModule::Instance*> seen;
    for (ZelvikModule::Instance* spare : controller().getSpareInstances())
        EXPECT_TRUE(seen.insert(spare).second);
    for (int32_t s = 0; s < Slot::count; ++s) {
        EXPECT_EQ(application->audioProcessor.getSlotInstance(s), slot(s)) << s;
        if (slot(s) != nullptr) {
            EXPECT_TRUE(seen.insert(slot(s)).second) << s;
        }
    }
    int probes = 0;
    int probeBlocks = 0;
    for (ZelvikModule::Instance* instance : seen)
        if (instance->getModel() == Model::Brantiq)
            for (int i = 0; i < 2; ++i) {
                const auto* probe = static_cast<const ProbeProcessor*>(instance->getProcessor(i));
                EXPECT_EQ(probe->usedWhileRunning.load(), 0);
                probeBlocks += probe->blocks.load();
                ++probes;
            }
    EXPECT_GE(probes, 2);
    // The stereo blocks run processor 1 of an effect.
    EXPECT_GT(probeBlocks, 0);
    EXPECT_GT(application->moduleParameterMessages.load(), 0);
}

} // namespace
