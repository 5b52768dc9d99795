/*
 * Drives the signal chain from outside: tests fill its slots with probe processors, change
 * parameters and metadata, run blocks in the mono, mono-to-stereo and stereo layouts, and then
 * read back graphs, merger weights, speaker loads, override modes and latency. A shared fixture
 * owns the probes, two amplifiers, the cabinet library and the chain, and the value-parameterised
 * suites built on it add a table of cases. The chain is handed raw pointers, so whatever is placed
 * in a slot has to outlive it. Tests that need other starting conditions, such as no library or an
 * untouched parameter set, construct a chain of their own.
 */
#include "product/chain/ZelvikSignalChain.h"

#include "product/chain/tests/ChainProbes.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <string>
#include <vector>

namespace {

using ChainTesting::ProbeAmplifier;
using ChainTesting::ProbePair;
using ChainTesting::ProbeProcessor;
using ChainTesting::TestCabinetLibrary;
using Graph = ZelvikSignalChain::Graph;

// The prepared block length for the fixture's chain. At an oversampling factor of 4 the
// oversampled graphs are prepared for 4 * 256 = 1024 samples.
constexpr int blockSize = 256;

// Walks the linked nodes from the one after the input node, so the result lists slot numbers in
// processing order. Nodes of other kinds are skipped, and a graph without ordinary nodes gives an
// empty vector.
std::vector<int> keysOf(const Graph& graph)
{
    std::vector<int> keys;
    for (const Graph::Node* node = graph.getInputNode()->getNext(); node != nullptr; node = node->getNext())
        if (node->getKind() == Graph::Node::Kind::Ordinary)
            keys.push_back(node->getKey());
    return keys;
}

// Returns the processor of the first ordinary node with this key. A missing key gives nullptr,
// which lets callers compare an empty slot directly against a null expectation.
const Graph::Processor* processorAt(const Graph& graph, int key)
{
    for (const Graph::Node* node = graph.getInputNode()->getNext(); node != nullptr; node = node->getNext())
        if (node->getKind() == Graph::Node::Kind::Ordinary && node->getKey() == key)
            return node->getProcessor();
    return nullptr;
}

// The offset counts samples, not seconds: with an offset of 256 the first value equals sample 256
// of the same sine started at 0, so a signal can be continued across separate calls.
std::vector<double> sine(int n, double frequency, double rate, double amplitude = 0.5, int offset = 0)
{
    std::vector<double> samples(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        samples[static_cast<size_t>(i)] = amplitude * std::sin(2.0 * M_PI * frequency * (i + offset) / rate);
    return samples;
}

// Cabinet controls at which the transparent cabinets keep the level: microphone centred and closest, no resonance,
// the filters at the ends of their ranges, phase upright, level 0 dB. Preparing again settles them, so the microphone
// stands there from the first block without a fade, whatever the rebuild worker's timing.
void neutralCabinets(ZelvikSignalChain& chain)
{
    // The values lie in parameter order, so the k-th one goes to the k-th index after each
    // cabinet's first index. Reordering the chain's cabinet parameters means reordering this table
    // too.
    const float neutral[9] = {0.5f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f};
    for (const int first : {ZelvikSignalChain::cabinet1FirstIndex, ZelvikSignalChain::cabinet2FirstIndex})
        for (int k = 0; k < 9; ++k)
            chain.setParameterValue(first + k, neutral[k]);
    // Passing the current size back changes no setting and is done only for the preparation it
    // triggers. It has to come after the loop, or the values just set would not be the ones that
    // get settled.
    chain.setBlockSize(chain.getBlockSize());
}

// Needs n above zero, since an empty range would divide 0 by 0 and return NaN. A full-period sine
// of amplitude 0.5 gives about 0.354.
double rms(const double* samples, int n)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += samples[i] * samples[i];
    return std::sqrt(sum / n);
}

// Base of most tests here. Members are destroyed in reverse order of declaration, so the chain,
// declared last, goes first while the processors and the library it points to still exist. New
// members that the chain will refer to belong above it.
class ChainTest : public ::testing::Test
{
protected:
    // At 44.1 kHz the oversampling factor is 4, so tests that check oversampled processors expect
    // 176.4 kHz and 1024-sample blocks from this setup.
    ChainTest()
    {
        chain.setSampleRate(44100.0f);
        chain.setBlockSize(blockSize);
    }

    // Left becomes processor 0 of the slot and right processor 1. Only raw pointers are passed, so
    // the pair keeps ownership. With the flag set, a stompbox slot moves to the oversampled graphs
    // together with the stompboxes after it.
    void place(int slot, ProbePair& pair, bool oversampled = false)
    {
        chain.setSlotProcessors(slot, pair.left.get(), pair.right.get(), oversampled);
    }

    void placeAmplifier() { chain.setSlotProcessors(ZelvikSignalChain::amplifierSlot, amp0.get(), amp1.get(), true); }

    // The returned reference stays valid while more pairs are added, because a deque does not move
    // its elements when it grows at the end. With a vector, earlier references and the pointers
    // collected by pairs() would dangle.
    ProbePair& pair(double gain = 1.0, float latency0 = 0.0f, float latency1 = 0.0f)
    {
        return probes.emplace_back(gain, latency0, latency1);
    }

    // The pointers refer into the fixture's deque, so the returned vector owns nothing and may go
    // out of scope while the processors are still placed.
    std::vector<ProbePair*> pairs(int n)
    {
        std::vector<ProbePair*> made;
        for (int i = 0; i < n; ++i)
            made.push_back(&pair());
        return made;
    }

    // Everything the chain holds outlives it: nodes still in a graph detach from their processors when it goes.
    std::deque<ProbePair> probes;
    // Keeps processors of other types alive as long as the pairs. Tests take a typed raw pointer
    // from the element they just added, and that pointer stays good because the object itself sits
    // on the heap.
    std::deque<std::unique_ptr<Vantor::ProgrammableSpecializedAudioProcessor<double>>> others;
    std::unique_ptr<ProbeAmplifier> amp0 = std::make_unique<ProbeAmplifier>();
    std::unique_ptr<ProbeAmplifier> amp1 = std::make_unique<ProbeAmplifier>();
    TestCabinetLibrary library;
    // The initialiser takes the address of the library, which is already constructed because it is
    // declared earlier.
    ZelvikSignalChain chain{&library, 44100.0f};
};

// --- structure and preparation ------------------------------------------------------------------------------------

TEST_F(ChainTest, AnEmptyChainPassesAudioInEveryLayoutThroughTheTransparentCabinets)
{
    neutralCabinets(chain);
    // 16 blocks make 4096 samples per layout. The first 8 blocks are left for settling and the
    // last 8, 2048 samples, are measured.
    const int blocks = 16;
    const std::vector<double> left = sine(blocks * blockSize, 220.0, 44100.0, 0.5);
    // Half the amplitude of the left signal, and another frequency, so swapped stereo channels
    // would show up as a level ratio of 2 or 0.5 instead of 1.
    const std::vector<double> right = sine(blocks * blockSize, 330.0, 44100.0, 0.25);
    std::vector<double> outMono(left.size()), outL(left.size()), outR(left.size());

    for (int layout = 0; layout < 3; ++layout) {
        // Starts each layout from a reset chain, so the end of the previous run does not leak into
        // the next measurement.
        chain.reset();
        for (int b = 0; b < blocks; ++b) {
            const size_t at = static_cast<size_t>(b * blockSize);
            if (layout == 0)
                chain.processMonoDouble(&left[at], &outMono[at], blockSize);
            else if (layout == 1)
                chain.processMonoToStereoDouble(&left[at], &outL[at], &outR[at], blockSize);
            else
                chain.processStereoDouble(&left[at], &right[at], &outL[at], &outR[at], blockSize);
        }
        // After the oversampler's filters settle, the level is the input's: both transparent cabinets at half weight.
        const int tail = 8 * blockSize;
        const size_t from = left.size() - static_cast<size_t>(tail);
        if (layout == 0) {
            EXPECT_NEAR(rms(&outMono[from], tail) / rms(&left[from], tail), 1.0, 0.01);
        } else {
            EXPECT_NEAR(rms(&outL[from], tail) / rms(&left[from], tail), 1.0, 0.01) << layout;
            // Layout 1 has a single input, so its right output is measured against the left
            // signal; only the stereo layout uses the separate right one.
            const std::vector<double>& expectedRight = layout == 1 ? left : right;
            EXPECT_NEAR(rms(&outR[from], tail) / rms(&expectedRight[from], tail), 1.0, 0.01) << layout;
            if (layout == 1) {
                // Compared bit for bit rather than by level: both sides are fed the same samples
                // and must go through identical arithmetic.
                EXPECT_EQ(outL, outR);
            }
        }
    }
}

struct FactorCase
{
    float rate;
    int factor;
};

class OversamplingFactorTest : public ::testing::TestWithParam<FactorCase>
{};

// The expected factors follow from reaching at least 176.4 kHz by doubling. 48000 needs 4 and
// lands at 192000; 32000 would reach only 128000 with 4 and so takes 8; 8000 stops at 8 and stays
// at 64000, below the goal.
TEST_P(OversamplingFactorTest, BringsTheOversampledSectionTo176kHzAtMostEightfold)
{
    ZelvikSignalChain chain(nullptr, 44100.0f);
    // Construction alone must already choose the factor, before any explicit rate change.
    EXPECT_EQ(chain.getOversampler().getOversamplingFactor(), 4);
    chain.setSampleRate(GetParam().rate);
    EXPECT_EQ(chain.getOversampler().getOversamplingFactor(), GetParam().factor);
    // The sections outside the oversampler have to see the plain rate. Only the oversampled
    // graphs, checked in the loop below, get it multiplied by the factor.
    EXPECT_EQ(chain.getPreGraph(0).getSampleRate(), GetParam().rate);
    EXPECT_EQ(chain.getPostGraphStereo().getSampleRate(), GetParam().rate);
    EXPECT_EQ(chain.getCabinetMerger(1).getSampleRate(), GetParam().rate);
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_FLOAT_EQ(chain.getOversampledGraph(channel).getSampleRate(), GetParam().rate * GetParam().factor);
}

// The whole-number rate becomes the test name. Names within a suite must be unique, so two cases
// whose rates share the same integer part would clash.
INSTANTIATE_TEST_SUITE_P(Rates, OversamplingFactorTest,
                         ::testing::Values(FactorCase{44100.0f, 4}, FactorCase{48000.0f, 4}, FactorCase{88200.0f, 2},
                                           FactorCase{96000.0f, 2}, FactorCase{176400.0f, 1}, FactorCase{192000.0f, 1},
                                           FactorCase{32000.0f, 8}, FactorCase{22050.0f, 8}, FactorCase{8000.0f, 8}),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param.rate)); });

TEST(ChainPreparationTest, UnusableRatesAndBlockSizesChangeNothing)
{
    ZelvikSignalChain chain(nullptr, 44100.0f);
    // 96000 differs from the construction rate, so a refused value that fell back to the initial
    // settings would be noticed as well as one that was taken over.
    chain.setSampleRate(96000.0f);
    chain.setBlockSize(300);
    // NaN needs a case of its own, because comparing it with zero is false in both directions and
    // it passes through a check written as rate <= 0. Infinity is positive and needs a finiteness
    // check.
    for (float rate : {0.0f, -48000.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity()}) {
        chain.setSampleRate(rate);
        EXPECT_EQ(chain.getSampleRate(), 96000.0f) << rate;
        EXPECT_EQ(chain.getOversampler().getOversamplingFactor(), 2) << rate;
        EXPECT_EQ(chain.getOversampledGraph(0).getSampleRate(), 192000.0f) << rate;
    }
    for (int size : {0, -1, -512}) {
        chain.setBlockSize(size);
        EXPECT_EQ(chain.getBlockSize(), 300) << size;
        EXPECT_EQ(chain.getPreGraph(1).getBlockSize(), 300) << size;
        EXPECT_EQ(chain.getCabinetMerger(0).getBlockSize(), 300) << size;
        EXPECT_EQ(chain.getPostGraphMonoToStereo().getBlockSize(), 300) << size;
        // At 96 kHz the factor is 2, so the oversampled graphs keep 2 * 300 = 600 samples.
        EXPECT_EQ(chain.getOversampledGraph(1).getBlockSize(), 600) << size;
    }
}

// --- routing ------------------------------------------------------------------------------------------------------

struct RoutingCase
{
    const char* name;
    int oversampledStompSlot; // -1: none
    // Expected slot numbers in graph order. In the oversampled list, key 4 stands for the
    // amplifier slot, which comes after the stompboxes.
    std::vector<int> pre;
    std::vector<int> oversampled;
};

// The fixture already derives from ::testing::Test, so only the parameter interface is added.
// Using TestWithParam here would bring in a second Test base and make the class ambiguous.
class RoutingTest : public ChainTest, public ::testing::WithParamInterface<RoutingCase>
{};

// With slot 2 flagged, slots 0 and 1 stay at 44.1 kHz, while slot 3 moves up along with slot 2
// although it was not flagged itself. With no flagged stompbox, the oversampled graphs hold only
// the amplifier.
TEST_P(RoutingTest, StompboxesFromTheFirstOversampledModelOnRunOversampledAheadOfTheAmplifier)
{
    std::vector<ProbePair*> stomps = pairs(4);
    for (int slot = 0; slot < 4; ++slot)
        place(slot, *stomps[slot], slot == GetParam().oversampledStompSlot);
    placeAmplifier();

    EXPECT_EQ(keysOf(chain.getPreGraph(0)), GetParam().pre);
    EXPECT_EQ(keysOf(chain.getPreGraph(1)), GetParam().pre);
    EXPECT_EQ(keysOf(chain.getOversampledGraph(0)), GetParam().oversampled);
    EXPECT_EQ(keysOf(chain.getOversampledGraph(1)), GetParam().oversampled);
    for (int slot : GetParam().pre) {
        EXPECT_EQ(processorAt(chain.getPreGraph(0), slot), stomps[slot]->left.get());
        EXPECT_EQ(processorAt(chain.getPreGraph(1), slot), stomps[slot]->right.get());
        EXPECT_EQ(stomps[slot]->left->getSampleRate(), 44100.0f);
    }
    for (int slot : GetParam().oversampled) {
        // The amplifier's key is one past the last stompbox index, so it must not be used to index
        // stomps. Its processors are checked after the loop.
        if (slot == ZelvikSignalChain::amplifierSlot)
            continue;
        EXPECT_EQ(processorAt(chain.getOversampledGraph(0), slot), stomps[slot]->left.get());
        EXPECT_EQ(processorAt(chain.getOversampledGraph(1), slot), stomps[slot]->right.get());
        // Reading the probe itself shows that the processor was prepared for the section it ended
        // up in, not only linked into the right graph.
        EXPECT_EQ(stomps[slot]->right->getSampleRate(), 4 * 44100.0f);
        EXPECT_EQ(stomps[slot]->right->getBlockSize(), 4 * blockSize);
    }
    EXPECT_EQ(processorAt(chain.getOversampledGraph(0), ZelvikSignalChain::amplifierSlot), amp0.get());
    EXPECT_EQ(processorAt(chain.getOversampledGraph(1), ZelvikSignalChain::amplifierSlot), amp1.get());
}

INSTANTIATE_TEST_SUITE_P(Placements, RoutingTest,
                         ::testing::Values(RoutingCase{"Slot2", 2, {0, 1}, {2, 3, 4}},
                                           RoutingCase{"Slot0", 0, {}, {0, 1, 2, 3, 4}},
                                           RoutingCase{"None", -1, {0, 1, 2, 3}, {4}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChainTest, EmptyingTheOversampledSlotLetsTheLaterStompboxGoBackToTheBaseRate)
{
    std::vector<ProbePair*> stomps = pairs(4);
    for (int slot = 0; slot < 4; ++slot)
        place(slot, *stomps[slot], slot == 2);
    // Establishes that slot 3 really was pulled into the oversampled section by slot 2; without
    // this the checks after clearing could pass for the wrong reason.
    ASSERT_EQ(keysOf(chain.getOversampledGraph(0)), (std::vector<int>{2, 3}));
    ASSERT_EQ(stomps[3]->left->getSampleRate(), 4 * 44100.0f);

    chain.clearSlotProcessors(2);
    // The keys stay slot numbers and are not closed up: after slot 2 is emptied, the stompbox in
    // slot 3 still has key 3 and simply follows key 1.
    EXPECT_EQ(keysOf(chain.getPreGraph(0)), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(keysOf(chain.getPreGraph(1)), (std::vector<int>{0, 1, 3}));
    EXPECT_TRUE(keysOf(chain.getOversampledGraph(0)).empty());
    EXPECT_EQ(stomps[3]->left->getSampleRate(), 44100.0f);
    EXPECT_EQ(stomps[3]->left->getBlockSize(), blockSize);
}

TEST_F(ChainTest, EffectsRunProcessorZeroInMonoAndProcessorOneInBothStereoLayouts)
{
    std::vector<ProbePair*> effects = pairs(4);
    // Effects start at slot 6, so effects[1] sits in slot 7, the key looked up below.
    for (int i = 0; i < 4; ++i)
        place(6 + i, *effects[i]);
    const std::vector<int> keys = {6, 7, 8, 9};
    EXPECT_EQ(keysOf(chain.getPostGraphMono()), keys);
    EXPECT_EQ(keysOf(chain.getPostGraphMonoToStereo()), keys);
    EXPECT_EQ(keysOf(chain.getPostGraphStereo()), keys);
    EXPECT_EQ(processorAt(chain.getPostGraphMono(), 7), effects[1]->left.get());
    EXPECT_EQ(processorAt(chain.getPostGraphMonoToStereo(), 7), effects[1]->right.get());
    EXPECT_EQ(processorAt(chain.getPostGraphStereo(), 7), effects[1]->right.get());

    std::vector<double> in(blockSize, 0.1), outL(blockSize), outR(blockSize);
    chain.processMonoToStereoDouble(in.data(), outL.data(), outR.data(), blockSize);
    for (const ProbePair* effect : effects) {
        // The counters add up over both calls. The mono-to-stereo block raises only the right
        // probes to 1; the mono block then raises the left ones to 1 and must leave the right ones
        // where they were.
        EXPECT_EQ(effect->left->blocks.load(), 0);
        EXPECT_EQ(effect->right->blocks.load(), 1);
    }
    chain.processMonoDouble(in.data(), outL.data(), blockSize);
    for (const ProbePair* effect : effects) {
        EXPECT_EQ(effect->left->blocks.load(), 1);
        EXPECT_EQ(effect->right->blocks.load(), 1);
    }
}

struct MoveCase
{
    const char* name;
    std::vector<int> occupied; // slots filled with stompboxes 0, 1, 2 ... in this order
    int from;
    int to;
    std::vector<int> expected; // per slot 0..3: index of the stompbox there, -1 empty
};

class MoveTest : public ChainTest, public ::testing::WithParamInterface<MoveCase>
{};

// The moved stompbox lands on the target, and those in the way shift towards the source until a
// gap takes them. With stompboxes 0 and 1 in slots 1 and 3, moving 1 to 3 pushes stompbox 1 down
// into slot 2 and leaves slot 1 empty. Without a gap between, the vacated source slot is the gap,
// so slots 2 and 3 each shift down by one.
TEST_P(MoveTest, FillsTheNearestGapTowardsTheSourceAndReordersTheGraphs)
{
    std::vector<ProbePair*> stomps = pairs(4);
    for (size_t i = 0; i < GetParam().occupied.size(); ++i)
        place(GetParam().occupied[i], *stomps[i]);
    chain.moveSlotProcessors(GetParam().from, GetParam().to);

    std::vector<int> keys;
    for (int slot = 0; slot < 4; ++slot) {
        const int expected = GetParam().expected[static_cast<size_t>(slot)];
        // For an empty slot this is null, and both the slot getter and the graph lookup must then
        // give null as well, so one comparison covers occupied and empty slots.
        ProbeProcessor* const left = expected >= 0 ? stomps[expected]->left.get() : nullptr;
        EXPECT_EQ(chain.getSlotProcessor(slot, 0), left) << slot;
        EXPECT_EQ(processorAt(chain.getPreGraph(0), slot), left) << slot;
        EXPECT_EQ(processorAt(chain.getPreGraph(1), slot), expected >= 0 ? stomps[expected]->right.get() : nullptr);
        if (expected >= 0)
            keys.push_back(slot);
    }
    // Compares the complete key list, which catches an extra node or a wrong order that the
    // lookups per slot would miss.
    EXPECT_EQ(keysOf(chain.getPreGraph(0)), keys);
}

INSTANTIATE_TEST_SUITE_P(Moves, MoveTest,
                         ::testing::Values(MoveCase{"UpIntoAGap", {1, 3}, 1, 3, {-1, -1, 1, 0}},
                                           MoveCase{"UpWithoutAGap", {1, 2, 3}, 1, 3, {-1, 1, 2, 0}},
                                           MoveCase{"DownIntoAGap", {1, 3}, 3, 1, {-1, 1, 0, -1}}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- speaker load -------------------------------------------------------------------------------------------------

TEST_F(ChainTest, FillingTheAmplifierSlotPushesTheBlendedLoadAndNoOtherSlotDoes)
{
    // The models are chosen while no amplifier is placed, so the single load counted below comes
    // from the placement and not from these changes.
    ASSERT_TRUE(chain.setMetadata(Vantor::String("Cab1Model"), Vantor::Variant(Vantor::String("Cab A"))).wasOk());
    ASSERT_TRUE(chain.setMetadata(Vantor::String("Cab2Model"), Vantor::Variant(Vantor::String("Cab B"))).wasOk());
    placeAmplifier();
    ASSERT_EQ(amp0->loads.load(), 1);
    ASSERT_EQ(amp1->loads.load(), 1);
    for (int k = 0; k < ZelvikCabinet::speakerLoadSize; ++k) {
        // The balance is still at its initial middle position, where both loads count by half.
        const double mean = 0.5 * TestCabinetLibrary::loadA()[k] + 0.5 * TestCabinetLibrary::loadB()[k];
        EXPECT_DOUBLE_EQ(amp0->lastLoad[k], mean) << k;
        EXPECT_DOUBLE_EQ(amp1->lastLoad[k], mean) << k;
    }

    // Filling a stompbox slot, filling an effect slot and clearing a slot are the cases that must
    // not push a load again, so the counts stay at 1.
    ProbePair& stomp = pair();
    ProbePair& effect = pair();
    place(0, stomp);
    place(7, effect, false);
    chain.clearSlotProcessors(0);
    EXPECT_EQ(amp0->loads.load(), 1);
    EXPECT_EQ(amp1->loads.load(), 1);
}

struct BalanceCase
{
    float balance;
    float weight0;
    float weight1;
    // The merger position that plays alone at either end of the balance, or -1 while both cabinets
    // contribute.
    int singlePosition;
};

class BalanceTest : public ChainTest, public ::testing::WithParamInterface<BalanceCase>
{};

TEST_P(BalanceTest, WeighsTheCabinetsAndBlendsTheirLoadsForTheAmplifier)
{
    ASSERT_TRUE(chain.setMetadata(Vantor::String("Cab1Model"), Vantor::Variant(Vantor::String("Cab A"))).wasOk());
    ASSERT_TRUE(chain.setMetadata(Vantor::String("Cab2Model"), Vantor::Variant(Vantor::String("Cab B"))).wasOk());
    placeAmplifier();
    const float v = GetParam().balance;
    ASSERT_TRUE(chain.setParameterValue(ZelvikSignalChain::balanceIndex, v));
    for (int channel = 0; channel < 2; ++channel) {
        EXPECT_EQ(chain.getCabinetMerger(channel).getWeight(0), GetParam().weight0);
        EXPECT_EQ(chain.getCabinetMerger(channel).getWeight(1), GetParam().weight1);
        EXPECT_EQ(chain.getCabinetMerger(channel).getSinglePosition(), GetParam().singlePosition);
    }
    for (int k = 0; k < ZelvikCabinet::speakerLoadSize; ++k) {
        // Exact equality is possible because 0, 0.5 and 1 are represented without rounding in
        // float and double, and the sum is formed in double. A balance such as 0.3 would need a
        // tolerance here.
        const double expected =
            (1.0 - v) * TestCabinetLibrary::loadA()[k] + static_cast<double>(v) * TestCabinetLibrary::loadB()[k];
        EXPECT_EQ(amp0->lastLoad[k], expected) << k;
        EXPECT_EQ(amp1->lastLoad[k], expected) << k;
    }
    if (v == 0.0f) {
        EXPECT_EQ(amp0->lastLoad, TestCabinetLibrary::loadA());
    }
    if (v == 1.0f) {
        EXPECT_EQ(amp0->lastLoad, TestCabinetLibrary::loadB());
    }
}

// The names come from ten times the balance, giving 0, 5 and 10, since a test name may not contain
// a decimal point.
INSTANTIATE_TEST_SUITE_P(Balances, BalanceTest,
                         ::testing::Values(BalanceCase{0.0f, 1.0f, 0.0f, 0}, BalanceCase{0.5f, 0.5f, 0.5f, -1},
                                           BalanceCase{1.0f, 0.0f, 1.0f, 1}),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param.balance * 10)); });

TEST_F(ChainTest, AnUnknownVoidOrFailingModelGivesTheTransparentCabinetAndTheDefaultLoad)
{
    placeAmplifier();
    // An uneven balance gives the two loads different shares, 0.75 and 0.25, so an exchange of the
    // cabinets would change the blended result.
    ASSERT_TRUE(chain.setParameterValue(ZelvikSignalChain::balanceIndex, 0.25f));
    ASSERT_TRUE(chain.setMetadata(Vantor::String("Cab2Model"), Vantor::Variant(Vantor::String("Cab B"))).wasOk());
    // Covers a name the library does not know, a void value, a name that fails to load, and a
    // number in place of text.
    const Vantor::Variant values[] = {Vantor::Variant(Vantor::String("Unknown")), Vantor::Variant(),
                                      Vantor::Variant(Vantor::String("Broken")), Vantor::Variant(7.0)};
    for (const Vantor::Variant& value : values) {
        // Returns to a known model in every round. Otherwise the second value would already find
        // the transparent cabinet in place and prove nothing.
        ASSERT_TRUE(chain.setMetadata(Vantor::String("Cab1Model"), Vantor::Variant(Vantor::String("Cab A"))).wasOk());
        ASSERT_EQ(chain.getCabinetProcessor(1, 0).getIRHandler(), library.a.irHandler.get());
        // Read after the return to the known model, so the expected increase of one belongs to the
        // value under test alone.
        const int before = amp0->loads.load();
        chain.setMetadata(Vantor::String("Cab1Model"), value);
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ(chain.getCabinetProcessor(1, channel).getIRHandler(),
                      ZelvikCabinet::getTransparentCabinet()->irHandler.get());
        EXPECT_EQ(chain.getSpeakerLoad(1), ZelvikCabinet::defaultSpeakerLoad);
        EXPECT_EQ(chain.getCabinetProcessor(2, 1).getIRHandler(), library.b.irHandler.get());
        EXPECT_EQ(amp0->loads.load(), before + 1);
        for (int k = 0; k < ZelvikCabinet::speakerLoadSize; ++k)
            EXPECT_DOUBLE_EQ(amp1->lastLoad[k],
                             0.75 * ZelvikCabinet::defaultSpeakerLoad[k] + 0.25 * TestCabinetLibrary::loadB()[k]);
    }
}

// Settings made without an amplifier push nothing but are kept. At balance 1 only cabinet 2
// counts, so the one push on placement must carry exactly the load of its model.
TEST_F(ChainTest, WithoutAnAmplifierBalanceAndModelChangesReachTheNextAmplifierPlaced)
{
    ASSERT_TRUE(chain.setParameterValue(ZelvikSignalChain::balanceIndex, 1.0f));
    ASSERT_TRUE(chain.setMetadata(Vantor::String("Cab2Model"), Vantor::Variant(Vantor::String("Cab A"))).wasOk());
    EXPECT_EQ(amp0->loads.load(), 0);
    placeAmplifier();
    EXPECT_EQ(amp0->loads.load(), 1);
    EXPECT_EQ(amp0->lastLoad, TestCabinetLibrary::loadA());
    EXPECT_EQ(amp1->lastLoad, TestCabinetLibrary::loadA());
}

// --- cabinet stage and section states -----------------------------------------------------------------------------

// Preparation builds what the metadata handed over; offline, a later cabinet change and a microphone move are built
// within the block that takes them, with no help from the rebuild worker's timing.
TEST_F(ChainTest, PreparationSettlesTheCabinetsAndOfflineRebuildsCompleteWithinTheirBlock)
{
    ASSERT_TRUE(chain.setMetadata(Vantor::String("Cab1Model"), Vantor::Variant(Vantor::String("Cab A"))).wasOk());
    chain.setParameterValue(ZelvikSignalChain::cabinet1FirstIndex, 0.8f);
    // The size is unchanged; the call is there for its preparation, which must finish the cabinet
    // and microphone changes made just before.
    chain.setBlockSize(blockSize);
    for (int channel = 0; channel < 2; ++channel) {
        EXPECT_TRUE(chain.getCabinetProcessor(1, channel).isSettled()) << channel;
        EXPECT_EQ(chain.getCabinetProcessor(1, channel).getIRHandler(), library.a.irHandler.get());
    }

    // From here on, rebuilds happen within the processing call, which makes the states checked
    // after each block repeatable.
    chain.setRebuildsInline(true);
    ASSERT_TRUE(chain.setMetadata(Vantor::String("Cab1Model"), Vantor::Variant(Vantor::String("Cab B"))).wasOk());
    std::vector<double> in(blockSize, 0.1), outL(blockSize), outR(blockSize);
    chain.processStereoDouble(in.data(), in.data(), outL.data(), outR.data(), blockSize);
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_TRUE(chain.getCabinetProcessor(1, channel).isSettled()) << channel;

    // A move: the block that takes it wakes the idle core, whose response is then already built, so the fade runs
    // from the next block on and ends after its 200 ms.
    chain.setParameterValue(ZelvikSignalChain::cabinet1FirstIndex, 0.2f);
    chain.processStereoDouble(in.data(), in.data(), outL.data(), outR.data(), blockSize);
    EXPECT_TRUE(chain.getCabinetProcessor(1, 0).isWaitingToFade());
    chain.processStereoDouble(in.data(), in.data(), outL.data(), outR.data(), blockSize);
    EXPECT_TRUE(chain.getCabinetProcessor(1, 0).isFading());
    // Rounds up to whole blocks. A 200 ms fade at 44.1 kHz is 8820 samples, which gives (8820 +
    // 255) / 256 = 35 blocks; the loop adds one more as a margin.
    const int fadeBlocks = (chain.getCabinetProcessor(1, 0).getCrossfadeLength() + blockSize - 1) / blockSize;
    for (int b = 0; b < fadeBlocks + 1; ++b)
        chain.processStereoDouble(in.data(), in.data(), outL.data(), outR.data(), blockSize);
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_TRUE(chain.getCabinetProcessor(1, channel).isSettled()) << channel;
}

struct SectionCase
{
    float value;
    int32_t mode;
};

class SectionStateTest : public ChainTest, public ::testing::WithParamInterface<SectionCase>
{};

// The sections are switched one after the other, and a section not yet switched is checked to be
// still active. That shows each parameter touches its own section, which setting all of them first
// would hide.
TEST_P(SectionStateTest, EachStatusParameterSetsItsSectionFromOneHalf)
{
    ProbePair& stomp = pair();
    ProbePair& effect = pair();
    place(1, stomp);
    place(8, effect);
    placeAmplifier();
    const float v = GetParam().value;
    const int32_t m = GetParam().mode;
    const int32_t active = static_cast<int32_t>(Vantor::ProcessingMode::Active);

    chain.setParameterValue(ZelvikSignalChain::stompsStatusIndex, v);
    EXPECT_EQ(stomp.left->getOverrideMode(), m);
    EXPECT_EQ(stomp.right->getOverrideMode(), m);
    EXPECT_EQ(amp0->getOverrideMode(), active);
    chain.setParameterValue(ZelvikSignalChain::amplifierStatusIndex, v);
    EXPECT_EQ(amp0->getOverrideMode(), m);
    EXPECT_EQ(amp1->getOverrideMode(), m);
    chain.setParameterValue(ZelvikSignalChain::cabinetStatusIndex, v);
    EXPECT_EQ(chain.getCabinetMerger(0).getOverrideMode(), m);
    EXPECT_EQ(chain.getCabinetMerger(1).getOverrideMode(), m);
    EXPECT_EQ(effect.left->getOverrideMode(), active);
    chain.setParameterValue(ZelvikSignalChain::effectsStatusIndex, v);
    EXPECT_EQ(effect.left->getOverrideMode(), m);
    EXPECT_EQ(effect.right->getOverrideMode(), m);

    // A processor placed later takes the current states.
    ProbePair& late = pair();
    // Slot 9 is an effect slot, and the effects parameter was set last, so the new pair must come
    // up in that mode without another parameter change.
    place(9, late);
    EXPECT_EQ(late.right->getOverrideMode(), m);
}

// 0.5 itself counts as on and 0.4999 as off. NaN falls on the off side. The cases are named by
// index because values like these give no valid test names.
INSTANTIATE_TEST_SUITE_P(Values, SectionStateTest,
                         ::testing::Values(SectionCase{1.0f, 10}, SectionCase{0.5f, 10}, SectionCase{0.4999f, 11},
                                           SectionCase{0.0f, 11},
                                           SectionCase{std::numeric_limits<float>::quiet_NaN(), 11}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(ChainTest, OnlyTheAmplifierAndCabinetsAreForcedOutOfTheirOwnSettling)
{
    ProbePair& stomp = pair();
    ProbePair& effect = pair();
    place(0, stomp);
    place(6, effect);
    placeAmplifier();
    ProbeProcessor* settlingStomp = stomp.left.get();
    ProbeProcessor* settlingEffect = effect.left.get();
    for (Vantor::AudioProcessor* p :
         std::initializer_list<Vantor::AudioProcessor*>{settlingStomp, settlingEffect, amp0.get()}) {
        // The long settle time keeps the probes in settling throughout the 64-sample blocks below,
        // so a change in output can only come from the override.
        p->setSettleTime(10000.0f, static_cast<int32_t>(Vantor::ProcessingMode::Active), true);
        p->setProcessingMode(Vantor::ProcessingMode::Settling);
    }
    for (int index : {ZelvikSignalChain::stompsStatusIndex, ZelvikSignalChain::amplifierStatusIndex,
                      ZelvikSignalChain::effectsStatusIndex})
        chain.setParameterValue(index, 0.0f);

    // Settling outputs silence; a bypass would copy the input.
    const std::vector<double> in(64, 0.25);
    // Prefilled with a value that is neither silence nor the input, so the first block cannot pass
    // without having written its output.
    std::vector<double> out(64, 1.0);
    for (Vantor::AudioProcessor* p :
         {static_cast<Vantor::AudioProcessor*>(settlingStomp), static_cast<Vantor::AudioProcessor*>(settlingEffect)}) {
        // The processors are run directly, outside the chain, to see how each one treats the
        // override. The stompbox and the effect stay silent although they carry mode 11, whereas
        // the amplifier passes its input through.
        p->processMonoDouble(in.data(), out.data(), 64);
        EXPECT_EQ(out, std::vector<double>(64, 0.0));
        EXPECT_EQ(p->getOverrideMode(), 11);
    }
    amp0->processMonoDouble(in.data(), out.data(), 64);
    EXPECT_EQ(out, in);
}

TEST_F(ChainTest, Cabinet2TypeSwitchesOnlyCabinet2AndOnlyForTheTwoTexts)
{
    const Vantor::String key("Cab2Type");
    for (const Vantor::Variant& ignored :
         {Vantor::Variant(Vantor::String("Cab2TypeExternal")), Vantor::Variant(Vantor::String("external")),
          Vantor::Variant(1.0), Vantor::Variant()}) {
        chain.setMetadata(key, ignored);
        for (int channel = 0; channel < 2; ++channel) {
            // Cabinets are numbered from 1 but merger positions from 0, so cabinet 2 belongs at
            // position 1. Position 0 is checked each time to show that cabinet 1 is left alone.
            EXPECT_EQ(chain.getCabinetMerger(channel).getProcessor(1), &chain.getCabinetProcessor(2, channel));
            EXPECT_EQ(chain.getCabinetMerger(channel).getProcessor(0), &chain.getCabinetProcessor(1, channel));
        }
    }
    // The accepted texts begin with Cab1 even though the key addresses cabinet 2. The variant
    // beginning with Cab2 is among the ignored values above, so saved settings depend on this
    // exact spelling.
    ASSERT_TRUE(chain.setMetadata(key, Vantor::Variant(Vantor::String("Cab1TypeExternal"))).wasOk());
    for (int channel = 0; channel < 2; ++channel) {
        EXPECT_EQ(chain.getCabinetMerger(channel).getProcessor(1), &chain.getConvolver(2, channel));
        EXPECT_EQ(chain.getCabinetMerger(channel).getProcessor(0), &chain.getCabinetProcessor(1, channel));
        // The convolver must already have the chain's block size when it takes over the position.
        EXPECT_EQ(chain.getConvolver(2, channel).getBlockSize(), blockSize);
    }
    ASSERT_TRUE(chain.setMetadata(key, Vantor::Variant(Vantor::String("Cab1TypeInternal"))).wasOk());
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ(chain.getCabinetMerger(channel).getProcessor(1), &chain.getCabinetProcessor(2, channel));
}

TEST_F(ChainTest, AMissingImpulseResponseIsRefusedAndThePreviousPathStays)
{
    const Vantor::String key("Cab1IRPath");
    ASSERT_TRUE(chain.setMetadata(key, Vantor::Variant(Vantor::String(""))).wasOk());
    const std::string path = "/nonexistent/folder/cabinet.wav";
    const Vantor::Result refused = chain.setMetadata(key, Vantor::Variant(Vantor::String(path.c_str())));
    EXPECT_FALSE(refused.wasOk());
    EXPECT_EQ(refused.getMessage().toStdString(), "File: " + path + " does not exist");
    EXPECT_TRUE(chain.getMetadataValue(key).isString());
    EXPECT_TRUE(chain.getMetadataValue(key).getString().isEmpty());
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_TRUE(
            chain.getConvolver(1, channel).getMetadataValue(ZelvikSignalChain::Convolver::irPathKey()).isString());

    // The root folder exists, so the existence check passes and the refusal comes from the format
    // check, with its own message.
    const Vantor::Result second = chain.setMetadata(Vantor::String("Cab2IRPath"), Vantor::Variant(Vantor::String("/")));
    EXPECT_EQ(second.getMessage().toStdString(), "File: / is not a valid audio format");
    EXPECT_TRUE(chain.checkMetadata(Vantor::String("Cab1Type"), Vantor::Variant(3.0)).wasOk());
}

TEST_F(ChainTest, CabinetControlsReachTheirCabinetAndMicrophoneControlsOnlyTheBuiltInProcessors)
{
    // Both tables are indexed by a control's position within its cabinet and give the parameter
    // index in the target; -1 means the convolver has no counterpart. Index 8 is row 4 of cabinet
    // 1 and goes to built-in parameter 5 and convolver parameter 2, while index 15 is row 2 of
    // cabinet 2 and reaches built-in parameter 3 only.
    constexpr int azimut[9] = {1, 2, 3, 4, 5, 6, 19, 21, 22};
    constexpr int convolver[9] = {-1, -1, -1, -1, 2, 3, 4, 8, 1};
    for (int index = ZelvikSignalChain::cabinet1FirstIndex; index < ZelvikSignalChain::balanceIndex; ++index) {
        // A new chain for each index keeps a value set in an earlier round from being found as a
        // stray hit.
        ZelvikSignalChain fresh(&library, 44100.0f);
        const int cabinet = index < ZelvikSignalChain::cabinet2FirstIndex ? 1 : 2;
        const int row = index - (cabinet == 1 ? 4 : 13);
        // 0.875 is exact in binary, so it can be compared for equality. It must differ from every
        // default of the checked parameters, or an untouched one would count as reached.
        ASSERT_TRUE(fresh.setParameterValue(index, 0.875f));
        for (int channel = 0; channel < 2; ++channel) {
            for (int c = 1; c <= 2; ++c) {
                const Vantor::Azimut4& builtIn = fresh.getCabinetProcessor(c, channel);
                const ZelvikSignalChain::Convolver& ir = fresh.getConvolver(c, channel);
                for (int p = 0; p < builtIn.getNumParameters(); ++p) {
                    // The comparison works in both directions: the target must hold the value, and
                    // no other parameter of either cabinet may.
                    const bool target = c == cabinet && p == azimut[row];
                    EXPECT_EQ(builtIn.getParameterValue(p) == 0.875f, target) << index << " " << c << " " << p;
                }
                for (int p = 0; p < ir.getNumParameters(); ++p) {
                    const bool target = c == cabinet && p == convolver[row];
                    EXPECT_EQ(ir.getParameterValue(p) == 0.875f, target) << index << " " << c << " " << p;
                }
            }
        }
    }
}

TEST_F(ChainTest, IndicesAbove22AreIgnored)
{
    ProbePair& stomp = pair();
    place(0, stomp);
    // Calls the apply step directly, since setParameterValue refuses the index and would not show
    // what applying it does. The stompbox, the merger weight and the merger mode serve as
    // witnesses that nothing moved.
    chain.applyParameterValue(23, 0.0f);
    chain.applyParameterValue(1000, 0.0f);
    EXPECT_FALSE(chain.setParameterValue(23, 0.0f));
    EXPECT_EQ(chain.getCabinetMerger(0).getWeight(0), 0.5f);
    EXPECT_EQ(chain.getCabinetMerger(0).getOverrideMode(), 10);
    EXPECT_EQ(stomp.left->getOverrideMode(), 10);
}

// --- latency ------------------------------------------------------------------------------------------------------

TEST_F(ChainTest, LatencyCountsTheLeftPathOnlyAndIsTheSameInEveryLayout)
{
    // The right-hand latencies, 100, 200 and 300, are far larger than the left ones, so any share
    // of the right path in the sum would be obvious.
    ProbePair& stomp = pair(1.0, 3.0f, 100.0f);
    ProbePair& effect = pair(1.0, 5.0f, 200.0f);
    place(0, stomp);
    place(6, effect);
    auto* ampLeft = static_cast<ProbeAmplifier*>(others.emplace_back(std::make_unique<ProbeAmplifier>(8.0f)).get());
    auto* ampRight = static_cast<ProbeAmplifier*>(others.emplace_back(std::make_unique<ProbeAmplifier>(300.0f)).get());
    chain.setSlotProcessors(ZelvikSignalChain::amplifierSlot, ampLeft, ampRight, true);

    // The amplifier has no term of its own here, and the only contribution besides the stompbox
    // and the effect is what the oversampler reports.
    const float expected = 3.0f + chain.getOversampler().getLatency() + 0.0f + 5.0f;
    EXPECT_EQ(chain.getLatency(), expected);
    // The limit is 3 + 5 + 8 / 4 + 10 = 20. The amplifier's 8 samples count at the oversampled
    // rate, hence the division by 4, and a latency from the right path would exceed the limit at
    // once.
    EXPECT_LT(chain.getLatency(), 3.0f + 5.0f + 8.0f / 4.0f + 10.0f);

    std::vector<double> in(blockSize, 0.1), outL(blockSize), outR(blockSize);
    chain.processMonoDouble(in.data(), outL.data(), blockSize);
    EXPECT_EQ(chain.getLatency(), expected);
    chain.processMonoToStereoDouble(in.data(), outL.data(), outR.data(), blockSize);
    EXPECT_EQ(chain.getLatency(), expected);
    chain.processStereoDouble(in.data(), in.data(), outL.data(), outR.data(), blockSize);
    EXPECT_EQ(chain.getLatency(), expected);
}

// The block path never hands the chain more than the prepared size; should it happen, the scratch buffers sized for
// that size must not overflow.
#ifdef NDEBUG
TEST_F(ChainTest, ABlockLongerThanThePreparedSizeRunsInPiecesOfThatSize)
{
    ZelvikSignalChain pieces(&library, 44100.0f);
    pieces.setBlockSize(blockSize);
    neutralCabinets(chain);
    neutralCabinets(pieces);
    // 785 samples make three full blocks and a rest of 17, so the last, shorter piece is covered
    // too.
    const std::vector<double> in = sine(3 * blockSize + 17, 440.0, 44100.0);
    std::vector<double> whole(in.size()), split(in.size());
    chain.processMonoDouble(in.data(), whole.data(), static_cast<int32_t>(in.size()));
    for (size_t at = 0; at < in.size(); at += blockSize) {
        const int32_t n = static_cast<int32_t>(std::min<size_t>(blockSize, in.size() - at));
        pieces.processMonoDouble(&in[at], &split[at], n);
    }
    // Exact equality requires the chain to cut the long block at the same places as the loop
    // above, with no state lost between pieces.
    EXPECT_EQ(whole, split);
    // Keeps two silent outputs from passing as equal; the input's level is about 0.35.
    EXPECT_GT(rms(whole.data(), static_cast<int>(whole.size())), 0.1);
}
#else
// EXPECT_DEATH runs the call in a child process, so the abort does not end the test program.
TEST_F(ChainTest, ABlockLongerThanThePreparedSizeIsAFault)
{
    std::vector<double> in(2 * blockSize, 0.1), out(2 * blockSize);
    EXPECT_DEATH(chain.processMonoDouble(in.data(), out.data(), 2 * blockSize), "");
}
#endif

// --- real-time rules ----------------------------------------------------------------------------------------------

TEST_F(ChainTest, KernelsAndTheBalanceAllocateNothingWithModulesPlaced)
{
    std::vector<ProbePair*> stomps = pairs(4), effects = pairs(2);
    for (int slot = 0; slot < 4; ++slot)
        place(slot, *stomps[slot], slot == 2);
    placeAmplifier();
    place(6, *effects[0]);
    place(9, *effects[1]);
    std::vector<double> inL = sine(blockSize, 100.0, 44100.0), inR = sine(blockSize, 150.0, 44100.0);
    std::vector<double> outL(blockSize), outR(blockSize);

    // Created after all buffers, probes and placements, which may allocate, so only the processing
    // and the parameter changes in the loop are counted.
    Vantor::testing::ScopedAllocationCounter counter;
    for (int b = 0; b < 4; ++b) {
        chain.processMonoDouble(inL.data(), outL.data(), blockSize);
        chain.processMonoToStereoDouble(inL.data(), outL.data(), outR.data(), blockSize);
        chain.processStereoDouble(inL.data(), inR.data(), outL.data(), outR.data(), blockSize);
        // Steps through 0, 0.25, 0.5 and 0.75, so the blended load really changes from round to
        // round.
        chain.setParameterValue(ZelvikSignalChain::balanceIndex, 0.25f * b);
        chain.setParameterValue(ZelvikSignalChain::stompsStatusIndex, b % 2 == 0 ? 0.0f : 1.0f);
        chain.reset();
    }
    EXPECT_EQ(counter.count(), 0u);
    // Placing the amplifier accounts for one load. More than one shows that the balance changes
    // did push loads inside the counted section, so the zero above is not due to idle code.
    EXPECT_GT(amp0->loads.load(), 1);
}

TEST_F(ChainTest, AResetDuringARebuildIsCarriedOutByTheNextBlock)
{
    // The reset is requested while the chain is suspended by observing it from a processor prepared by a rebuild.
    struct ResettingProbe : ProbeProcessor
    {
        // Stays null in the right probe, whose preparation then requests nothing. Only the left
        // one triggers the reset.
        ZelvikSignalChain* chain = nullptr;
        int resets = 0;

    protected:
        void prepareBlockSize(int32_t) override
        {
            // Runs from within the chain's own rebuild, while slot 1 is being filled, so the reset
            // arrives when it cannot be carried out on the spot.
            if (chain != nullptr)
                chain->reset();
        }
        void resetState() noexcept override { ++resets; }
    };
    ProbePair& stomp = pair();
    place(0, stomp);
    auto* left = static_cast<ResettingProbe*>(others.emplace_back(std::make_unique<ResettingProbe>()).get());
    auto* right = static_cast<ResettingProbe*>(others.emplace_back(std::make_unique<ResettingProbe>()).get());
    // Has to be set before the placement, because that call is what prepares the probe and so
    // makes the request.
    left->chain = &chain;
    chain.setSlotProcessors(1, left, right, false);
    // The request was made during the call above but must only be noted there. The next block then
    // resets both probes once, including the right one that never asked.
    EXPECT_EQ(left->resets, 0);
    std::vector<double> in(blockSize, 0.1), out(blockSize);
    chain.processMonoDouble(in.data(), out.data(), blockSize);
    EXPECT_EQ(left->resets, 1);
    EXPECT_EQ(right->resets, 1);
}

} // namespace
