#include "MidiTestSupport.h"

#include <atomic>
#include <thread>

namespace {

using namespace Vantor;
using namespace Vantor::testing;

constexpr auto CC = MidiMessageKind::controlChange;
constexpr auto PC = MidiMessageKind::programChange;

using MidiLearnHandlerThreadTest = MidiHandlerFixture;

// The audio thread learns and reads bindings block after block while the message thread arms requests, completes
// learns, edits ranges, removes bindings, loads program bindings and imports files. Run under the thread sanitizer
// this shows any unsynchronised access; under the address sanitizer any use of freed tables.
TEST_F(MidiLearnHandlerThreadTest, AudioThreadLearnsAndReadsWhileMessageThreadEdits)
{
    MidiLearnHandler& h = handler();
    const std::string importFile = folder.child("import.zvmb");
    writeText(importFile, R"({ "CC" : [ { "1" : "Gain 1", "Min" : 0.5, "Max" : 1 }, )"
                          R"({ "2" : "Preset - Next", "Min" : 0, "Max" : 1 } ] })");
    const Variant programBindings = parseJSON(R"({ "CC" : [ { "1" : "Gain 2", "Min" : 0, "Max" : 0.5 } ], )"
                                              R"("PC" : [ { "3" : "Gain 3", "Min" : 0, "Max" : 1 } ] })");

    std::atomic<bool> done{false};
    std::atomic<int> learnsTaken{0};
    std::atomic<long> bindingsSeen{0};

    std::thread audio([&] {
        unsigned block = 0;
        while (!done.load(std::memory_order_relaxed)) {
            ++block;
            MidiLearnHandler::LearnInput input;
            input.kind = (block & 1) != 0 ? CC : PC;
            input.number = static_cast<uint8_t>(block % 8);
            if (h.isLearning() && h.learn(input, true))
                learnsTaken.fetch_add(1, std::memory_order_relaxed);

            MidiLearnHandler::AudioReadScope bindings(h);
            long seen = 0;
            for (int number = 0; number < 8; ++number) {
                if (bindings.hasCCBinding(number))
                    for (const MidiBinding& b : bindings.getCCBindings(number))
                        seen += b.number == number && b.min <= b.max + 10.0f ? 1 : 0;
                if (bindings.hasPCBinding(number))
                    seen += bindings.getPCBindings(number).count();
            }
            bindingsSeen.fetch_add(seen, std::memory_order_relaxed);
        }
    });

    int completed = 0;
    for (int round = 0; round < 400; ++round) {
        const auto scope = (round & 1) != 0 ? MidiBindingScope::global : MidiBindingScope::program;
        const int32_t target = (round % 5 == 0) ? MidiBinding::tunerShowHide : round % numTestParameters;
        ASSERT_TRUE(h.startLearning(makeBinding(scope, target), MidiAssignment{CC, round % 8}).wasOk());
        std::this_thread::yield();
        completed += h.processCompletedLearns();
        h.setGlobalBindingMin(target, 0.25f);
        h.setProgramBindingMax(target, 0.75f);
        if (round % 7 == 0)
            h.removeBinding(target, {CC, round % 8});
        if (round % 11 == 0) {
            ASSERT_TRUE(h.loadProgramBindings(programBindings).wasOk());
        }
        if (round % 13 == 0) {
            ASSERT_TRUE(h.importGlobalBindings(fileAt(importFile)).wasOk());
        }
        if (round % 17 == 0)
            h.clearProgramBindings();
    }
    // Make sure the audio side learnt at least once before stopping it.
    ASSERT_TRUE(h.startLearning(makeBinding(MidiBindingScope::global, 4)).wasOk());
    while (h.isLearning())
        std::this_thread::yield();
    done.store(true);
    audio.join();
    completed += h.processCompletedLearns();

    EXPECT_GE(completed, 1);
    EXPECT_LE(completed, learnsTaken.load()) << "every completed learn was taken by the audio thread";
    describe(h.getTables()); // checks every binding against the place that holds it
    EXPECT_GT(bindingsSeen.load(), 0);
}

} // namespace
