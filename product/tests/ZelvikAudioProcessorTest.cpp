/*
 * These tests drive the signal chain directly, without the application around it. They place
 * module instances in slots and then read the processing order back from the chain's two kinds of
 * graph: the one at the plain rate and the oversampled one. Most use probe processors under real
 * model identities, so the placement rules are tested without real sound processing; the last test
 * runs real modules and counts allocations. The chain works with plain pointers to the instances,
 * so each test keeps them alive longer than the chain.
 */
#include "product/ZelvikAudioProcessor.h"

#include "product/Model.h"
#include "product/chain/tests/ChainProbes.h"
#include "testing/AllocationCounter.h"
#include "ui/toolkit/ZelvikModuleEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using ChainTesting::ProbeAmplifier;
using ChainTesting::ProbeProcessor;
using Graph = ZelvikSignalChain::Graph;
using Model = Zelvik::Model;

// Follows the linked nodes from the input node to the end, so the keys come in processing order.
// Nodes of other kinds are passed over; the keys that remain are slot numbers. An empty result
// means that no slot runs in that graph.
std::vector<int> keysOf(const Graph& graph)
{
    std::vector<int> keys;
    for (const Graph::Node* node = graph.getInputNode()->getNext(); node != nullptr; node = node->getNext())
        if (node->getKind() == Graph::Node::Kind::Ordinary)
            keys.push_back(node->getKey());
    return keys;
}

// An instance of a real model identity with probe processors, so that the descriptor decides the placement.
std::unique_ptr<ZelvikModule::Instance> probeInstance(Model::Value model)
{
    // Amplifier models need the amplifier probe: it records the speaker load, and the tests cast
    // an amplifier's processors to that type without a check. A new amplifier model has to be
    // added here too.
    const bool amplifier = model == Model::Amp1 || model == Model::Amp2 || model == Model::Amp3;
    std::unique_ptr<ZelvikModule::Processor> p0, p1;
    if (amplifier) {
        p0 = std::make_unique<ProbeAmplifier>();
        p1 = std::make_unique<ProbeAmplifier>();
    } else {
        p0 = std::make_unique<ProbeProcessor>();
        p1 = std::make_unique<ProbeProcessor>();
    }
    return std::make_unique<ZelvikModule::Instance>(
        model, std::make_unique<ZelvikModuleEditor>(nullptr, 0, &Vantor::FalseParameterBinder::getInstance()),
        std::move(p0), std::move(p1));
}

class ZelvikAudioProcessorTest : public ::testing::Test
{
protected:
    // Sets the rate and the block size before any test places an instance, so the sample rates
    // read later follow from 44100 Hz.
    ZelvikAudioProcessorTest()
    {
        chain.setSampleRate(44100.0f);
        chain.setBlockSize(256);
    }

    // Returns a borrowed pointer. It stays valid when the vector grows, because only the owning
    // pointers move and not the instances.
    ZelvikModule::Instance* make(Model::Value model) { return owned.emplace_back(probeInstance(model)).get(); }

    // The instances outlive the chain, as the slot controller's do.
    std::vector<std::unique_ptr<ZelvikModule::Instance>> owned;
    ZelvikAudioProcessor chain{&ZelvikCabinetManager::getInstance(), 44100.0f};
};

TEST_F(ZelvikAudioProcessorTest, TheModelDescriptorDecidesWhichStompboxesRunOversampled)
{
    // The expected graphs below rest on these two descriptor flags; if one changes, the test stops
    // here and not at a confusing list of slots.
    ASSERT_TRUE(Model::getDescriptor(Model::Grelvane)->oversampled);
    ASSERT_FALSE(Model::getDescriptor(Model::BasicCompressor)->oversampled);
    ZelvikModule::Instance* plain0 = make(Model::BasicCompressor);
    ZelvikModule::Instance* plain1 = make(Model::Sovrelle);
    ZelvikModule::Instance* plain3 = make(Model::BasicCompressor);
    ZelvikModule::Instance* overdrive = make(Model::Grelvane);
    ZelvikModule::Instance* amp = make(Model::Amp1);
    chain.setSlotInstance(0, plain0);
    chain.setSlotInstance(1, plain1);
    chain.setSlotInstance(3, plain3);
    chain.setSlotInstance(4, amp);
    // With plain stompboxes only, slots 0, 1 and 3 stay at the plain rate, and the amplifier in
    // slot 4 is oversampled by itself.
    EXPECT_EQ(keysOf(chain.getPreGraph(0)), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(keysOf(chain.getOversampledGraph(0)), (std::vector<int>{4}));

    // An oversampled model in slot 2 takes everything behind it along, so the signal changes rate
    // only once. Slot 3 changes graph although its own model is a plain one.
    chain.setSlotInstance(2, overdrive);
    EXPECT_EQ(keysOf(chain.getPreGraph(1)), (std::vector<int>{0, 1}));
    EXPECT_EQ(keysOf(chain.getOversampledGraph(1)), (std::vector<int>{2, 3, 4}));
    // The plain module in slot 3 must also be told its new rate, four times 44100, or 176400 Hz.
    EXPECT_EQ(plain3->getProcessor(1)->getSampleRate(), 4 * 44100.0f);

    // Emptying the slot undoes the move: slot 3 returns to the plain graph and to 44100 Hz.
    chain.clearSlotInstance(2);
    EXPECT_EQ(chain.getSlotInstance(2), nullptr);
    EXPECT_EQ(keysOf(chain.getPreGraph(0)), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(plain3->getProcessor(1)->getSampleRate(), 44100.0f);

    // Replaces the module in slot 0 with an oversampled one. As it is now the first in the chain,
    // nothing is left to run at the plain rate.
    chain.setSlotInstance(0, make(Model::Ostrovel));
    EXPECT_TRUE(keysOf(chain.getPreGraph(0)).empty());
    EXPECT_EQ(keysOf(chain.getOversampledGraph(0)), (std::vector<int>{0, 1, 3, 4}));
}

TEST_F(ZelvikAudioProcessorTest, MovesKeepTheInstanceTableInStepWithTheSlotProcessors)
{
    ZelvikModule::Instance* first = make(Model::BasicCompressor);
    ZelvikModule::Instance* second = make(Model::Sovrelle);
    chain.setSlotInstance(1, first);
    chain.setSlotInstance(3, second);
    // The instance from slot 3 lands in slot 1, the one that was there shifts to slot 2, and slot
    // 3 is left empty. A move inserts; it does not swap.
    chain.moveSlotInstance(3, 1);
    EXPECT_EQ(chain.getSlotInstance(3), nullptr);
    EXPECT_EQ(chain.getSlotInstance(1), second);
    EXPECT_EQ(chain.getSlotInstance(2), first);
    // The chain keeps the instances and their processors separately. Each slot, moved or not, must
    // show the same pair in both, and null for both where it is empty.
    for (int slot = 0; slot < ZelvikSignalChain::numSlots; ++slot) {
        ZelvikModule::Instance* instance = chain.getSlotInstance(slot);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(chain.getSlotProcessor(slot, i), instance != nullptr ? instance->getProcessor(i) : nullptr);
    }
    EXPECT_EQ(keysOf(chain.getPreGraph(0)), (std::vector<int>{1, 2}));
}

TEST_F(ZelvikAudioProcessorTest, AnAmplifierInstanceReceivesTheLoadAndANullInstanceEmptiesTheSlot)
{
    ZelvikModule::Instance* amp = make(Model::Amp2);
    chain.setSlotInstance(ZelvikSignalChain::amplifierSlot, amp);
    for (int i = 0; i < 2; ++i) {
        auto* probe = static_cast<ProbeAmplifier*>(amp->getProcessor(i));
        // The load must arrive exactly once per processor when the amplifier is placed, without
        // any cabinet change to trigger it.
        EXPECT_EQ(probe->loads.load(), 1);
        EXPECT_EQ(probe->lastLoad, ZelvikCabinet::defaultSpeakerLoad);
    }
    // The product's library holds no cabinet yet: a model name gives the transparent cabinet and the default load.
    ASSERT_TRUE(chain.setMetadata(Vantor::String("Cab1Model"), Vantor::Variant(Vantor::String("Any"))).wasOk());
    EXPECT_EQ(static_cast<ProbeAmplifier*>(amp->getProcessor(0))->lastLoad, ZelvikCabinet::defaultSpeakerLoad);

    // A null instance must take the processors out of the graph as well as out of the slot, since
    // the graph would otherwise keep pointing at a module that its owner may delete.
    chain.setSlotInstance(ZelvikSignalChain::amplifierSlot, nullptr);
    EXPECT_EQ(chain.getSlotProcessor(ZelvikSignalChain::amplifierSlot, 0), nullptr);
    EXPECT_TRUE(keysOf(chain.getOversampledGraph(0)).empty());
}

TEST(ZelvikAudioProcessorModulesTest, KernelsAndCabinetChangesOnTheAudioThreadAllocateNothingWithRealModules)
{
    // Declared before the chain, so the modules are destroyed after it.
    std::vector<std::unique_ptr<ZelvikModule::Instance>> instances;
    ZelvikAudioProcessor chain(&ZelvikCabinetManager::getInstance(), 44100.0f);
    chain.setSampleRate(48000.0f);
    chain.setBlockSize(256);
    // Grelvane in slot 1 is oversampled, so slots 1, 2 and 4 run in that graph and only slot 0
    // stays plain: the blocks below pass through both graphs.
    const std::pair<int, ZelvikModule::Factory> placements[] = {
        {0, &ZelvikModule::createBasicCompressor}, {1, &ZelvikModule::createGrelvane},
        {2, &ZelvikModule::createSovrelle},        {4, &ZelvikModule::createAmp1},
        {6, &ZelvikModule::createParametricEq},    {7, &ZelvikModule::createDigitalDelay},
        {8, &ZelvikModule::createDigitalReverb}};
    for (const auto& [slot, factory] : placements) {
        instances.push_back(factory(Vantor::String("Module")));
        chain.setSlotInstance(slot, instances.back().get());
    }
    ASSERT_EQ(keysOf(chain.getOversampledGraph(0)), (std::vector<int>{1, 2, 4}));

    std::vector<double> inL(256), inR(256), outL(256), outR(256);
    for (int i = 0; i < 256; ++i) {
        inL[static_cast<size_t>(i)] = 0.1 * std::sin(0.05 * i);
        inR[static_cast<size_t>(i)] = 0.1 * std::cos(0.03 * i);
    }
    // Counting starts once the modules and buffers exist, so only the processing and the parameter
    // changes are counted.
    Vantor::testing::ScopedAllocationCounter counter;
    // The parameters change after the blocks, so each change takes effect in the next round. The
    // effects are switched off at the end of the second round, and the third therefore runs
    // without them.
    for (int b = 0; b < 3; ++b) {
        chain.processMonoDouble(inL.data(), outL.data(), 256);
        chain.processMonoToStereoDouble(inL.data(), outL.data(), outR.data(), 256);
        chain.processStereoDouble(inL.data(), inR.data(), outL.data(), outR.data(), 256);
        chain.setParameterValue(ZelvikSignalChain::balanceIndex, 0.3f * static_cast<float>(b));
        chain.setParameterValue(ZelvikSignalChain::effectsStatusIndex, b == 1 ? 0.0f : 1.0f);
    }
    // Read before the loop of assertions, which may allocate for messages of their own.
    EXPECT_EQ(counter.count(), 0u);
    // All three calls write to the same left buffer, so these samples are those of the last stereo
    // block.
    for (double sample : outL)
        ASSERT_TRUE(std::isfinite(sample));
}

} // namespace
