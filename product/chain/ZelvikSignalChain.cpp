/*
 * Runs audio through stages in series: pre graphs, an oversampled section holding the inner
 * graphs, a cabinet merger per channel and one of three post graphs, chosen by the channel layout
 * of the call. Slot changes are stored as records, turned by rebuildRouting into a wanted layout
 * and applied as the difference from the placed one. Parameter and metadata changes fan out to
 * cabinets, convolvers, mergers and, as a mixed speaker load, to the amplifier processors. Edits
 * that a running block could not bear take a SuspendScope; the kernels take a PassGuard and output
 * silence when it refuses them.
 */
#include "product/chain/ZelvikSignalChain.h"

#include "core/Array.h"
#include "core/PointersArray.h"
#include "dsp/SpecializedAudioProcessorStereoWrapper.h"
#include "product/chain/ZelvikCabinetKeys.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <thread>

namespace {

constexpr int32_t activeMode = static_cast<int32_t>(Vantor::ProcessingMode::Active);
constexpr int32_t bypassedMode = static_cast<int32_t>(Vantor::ProcessingMode::Bypassed);

// A slot processor's turns between Active and Bypassed fade. A stereo wrapper hands "Status" to its two inner
// processors, which turn their own modes without the wrapper's mode changing, so they are given the fade too.
void giveSwitchFade(Vantor::ProgrammableSpecializedAudioProcessor<double>& processor, float milliseconds)
{
    processor.setSwitchFadeTime(milliseconds);
    if (auto* wrapper = dynamic_cast<Vantor::SpecializedAudioProcessorStereoWrapper<double>*>(&processor)) {
        wrapper->getLeft().setSwitchFadeTime(milliseconds);
        wrapper->getRight().setSwitchFadeTime(milliseconds);
    }
}
// Only construction uses these two values; prepareSampleRate later sets both the oversampler's
// rate and its factor.
constexpr float oversamplerConstructionRate = 44100.0f;
constexpr int32_t constructionFactor = 4;

// Built once, so that validateMetadata and applyMetadata compare keys without building a string
// for each call. They exist only after this file's static initialisation, so no chain may be
// constructed before that.
const Vantor::String cab1Model(ZelvikCabinetKeys::cab1Model);
const Vantor::String cab2Model(ZelvikCabinetKeys::cab2Model);
const Vantor::String cab1IRPath(ZelvikCabinetKeys::cab1IRPath);
const Vantor::String cab2IRPath(ZelvikCabinetKeys::cab2IRPath);
const Vantor::String cab1Type(ZelvikCabinetKeys::cab1Type);
const Vantor::String cab2Type(ZelvikCabinetKeys::cab2Type);
const Vantor::String internalType(ZelvikCabinetKeys::cabTypeInternal);
const Vantor::String externalType(ZelvikCabinetKeys::cabTypeExternal);

// A NaN compares false, so it bypasses.
int32_t sectionMode(float value) noexcept
{
    // 0.5 itself counts as on, 0.49 as off.
    return value >= 0.5f ? activeMode : bypassedMode;
}

bool isPowerOfTwo(int value) noexcept
{
    // A power of two shares no bit with its predecessor: 8 & 7 is 0, while 6 & 5 is 4. The first
    // test is needed because 0 would pass the second.
    return value > 0 && (value & (value - 1)) == 0;
}

// Picks the factor that brings the inner rate to at least 4 x 44100 = 176400 Hz, as far as the
// maximum allows. 44100 and 48000 give 4, 96000 gives 1.84 and so 2, 192000 gives 0.92 and so 1.
// The rate must be above zero, which setSampleRate checks.
int oversamplingFactorFor(float rate, int maximum) noexcept
{
    const int n = static_cast<int>(std::ceil((44100.0 / static_cast<double>(rate)) * 4.0));
    int factor = std::max(1, std::min(maximum, n));
    // The loop finds the power strictly above the factor, so a factor that is a power already must
    // skip it or 4 would become 8. At 32000 Hz the factor 6 becomes 8, or the maximum if that is
    // lower.
    if (!isPowerOfTwo(factor)) {
        int power = 1;
        while (power <= factor)
            power *= 2;
        factor = std::min(power, maximum);
    }
    return factor;
}

Vantor::Array<Vantor::PolyphaseIIRPrototype<double>> prototypeArray()
{
    // The count is written out and has to match the size of oversamplerPrototypes.
    return {ZelvikSignalChain::oversamplerPrototypes, 3};
}

// The cabinet processors' parameters that chain controls 4 to 12 (and 13 to 21) reach; -1 where only the
// built-in processors listen.
struct CabinetControl
{
    // Set in each row, so applyParameterValue uses it without a check.
    int32_t azimut4;
    // Tested for -1 before use, since a negative index must not reach the convolver.
    int32_t convolver;
};

// The row is the chain's control index minus the first index of its cabinet, so the rows must keep
// the order of the chain's controls. Control 8 (8 - 4) and control 17 (17 - 13) both land on row
// 4, the resonance, one for each cabinet.
constexpr CabinetControl cabinetControls[9] = {
    {Vantor::Azimut4::xIndex, -1},
    {Vantor::Azimut4::yIndex, -1},
    {Vantor::Azimut4::zIndex, -1},
    {Vantor::Azimut4::wIndex, -1},
    {Vantor::Azimut4::resonanceIndex, ZelvikSignalChain::Convolver::resonanceIndex},
    {Vantor::Azimut4::highPassIndex, ZelvikSignalChain::Convolver::highPassIndex},
    {Vantor::Azimut4::lowPassIndex, ZelvikSignalChain::Convolver::lowPassIndex},
    {Vantor::Azimut4::phaseIndex, ZelvikSignalChain::Convolver::phaseIndex},
    {Vantor::Azimut4::levelIndex, ZelvikSignalChain::Convolver::inputLevelIndex},
};

Vantor::ParameterRange<float> linearRange(float minimum, float maximum)
{
    return {minimum, maximum, 0, 0.0f, 0.0f, true, true};
}

} // namespace

const Vantor::PolyphaseIIRPrototype<double> ZelvikSignalChain::oversamplerPrototypes[3] = {
    {0.02006229, 0.0, 8},
    {0.01809978, 0.0, 4},
    {0.05, 0.0, 2},
};

// --- suspension ---------------------------------------------------------------------------------------------------

// The audio thread announces itself before it looks at the suspension count, and the message thread raises the
// count before it looks at the announcements (both sequentially consistent), so either the block sees the
// suspension and stays out, or the message thread sees the block and waits for it to end.
class ZelvikSignalChain::PassGuard
{
public:
    // Counts the pass and never waits, so the audio thread is not held up by an edit. Passes do
    // not exclude one another; they only exclude a SuspendScope.
    explicit PassGuard(ZelvikSignalChain& c) noexcept : chain(c)
    {
        chain.activePasses.fetch_add(1, std::memory_order_seq_cst);
        entered = chain.suspensions.load(std::memory_order_seq_cst) == 0;
        // A refused pass withdraws its announcement at once, or the suspending thread would wait
        // for a block that does no work. The destructor then has nothing to take back.
        if (!entered)
            chain.activePasses.fetch_sub(1, std::memory_order_seq_cst);
    }
    ~PassGuard()
    {
        if (entered)
            chain.activePasses.fetch_sub(1, std::memory_order_seq_cst);
    }
    // A copy would lower activePasses a second time when it ends.
    PassGuard(const PassGuard&) = delete;
    PassGuard& operator=(const PassGuard&) = delete;

    bool wasEntered() const noexcept { return entered; }

private:
    ZelvikSignalChain& chain;
    bool entered = false;
};

// Keeps blocks out for as long as it lives; the kernels write silence meanwhile, so scopes should
// be short. Scopes are counted, so they may nest, and blocks run again once the last one ends. A
// thread that holds an entered PassGuard must not open one: it would wait for itself forever.
class ZelvikSignalChain::SuspendScope
{
public:
    explicit SuspendScope(ZelvikSignalChain& c) : chain(c)
    {
        chain.suspensions.fetch_add(1, std::memory_order_seq_cst);
        // Waits only for passes that entered before the count rose. Later ones raise activePasses
        // for a moment, see the suspension and leave.
        while (chain.activePasses.load(std::memory_order_seq_cst) != 0)
            std::this_thread::yield();
    }
    ~SuspendScope() { chain.suspensions.fetch_sub(1, std::memory_order_seq_cst); }
    SuspendScope(const SuspendScope&) = delete;
    SuspendScope& operator=(const SuspendScope&) = delete;

private:
    ZelvikSignalChain& chain;
};

// --- construction -------------------------------------------------------------------------------------------------

ZelvikSignalChain::ZelvikSignalChain(ZelvikCabinetManager* manager, float sampleRate)
    : Processor(2, 2, sampleRate, Vantor::String("Zelvik"), numParameters), preGraphLeft(1, 1, sampleRate),
      preGraphRight(1, 1, sampleRate), postGraphMono(1, 1, sampleRate), postGraphMonoToStereo(1, 2, sampleRate),
      postGraphStereo(2, 2, sampleRate), oversampler(prototypeArray(), oversamplerConstructionRate),
      cabinet1Left(ZelvikCabinet::getTransparentCabinet()->irHandler.get(), sampleRate),
      cabinet1Right(ZelvikCabinet::getTransparentCabinet()->irHandler.get(), sampleRate),
      cabinet2Left(ZelvikCabinet::getTransparentCabinet()->irHandler.get(), sampleRate),
      cabinet2Right(ZelvikCabinet::getTransparentCabinet()->irHandler.get(), sampleRate),
      convolver1Left(Vantor::String("Convolver1L"), sampleRate),
      convolver1Right(Vantor::String("Convolver1R"), sampleRate),
      convolver2Left(Vantor::String("Convolver2L"), sampleRate),
      convolver2Right(Vantor::String("Convolver2R"), sampleRate), cabinetMergerLeft(2, 2, sampleRate),
      cabinetMergerRight(2, 2, sampleRate), cabinetManager(manager)
{
    // The same load that applyCabinetModel falls back on when no cabinet is loaded, to go with the
    // transparent cabinets the members were built with.
    for (int k = 0; k < ZelvikCabinet::speakerLoadSize; ++k) {
        speakerLoad1[k].store(ZelvikCabinet::defaultSpeakerLoad[k], std::memory_order_relaxed);
        speakerLoad2[k].store(ZelvikCabinet::defaultSpeakerLoad[k], std::memory_order_relaxed);
    }

    // One chain control drives the level of both kinds of processor, but over different ranges:
    // the middle is -18 for the built-in cabinets and 0 for the convolvers. The ranges are set
    // before applyAllValues sends the first values.
    for (Vantor::Azimut4* cabinet : {&cabinet1Left, &cabinet2Left, &cabinet1Right, &cabinet2Right})
        cabinet->setParameterRange(Vantor::Azimut4::levelIndex, linearRange(-36.0f, 0.0f));
    for (Convolver* convolver : {&convolver1Left, &convolver2Left, &convolver1Right, &convolver2Right})
        convolver->setParameterRange(Convolver::inputLevelIndex, linearRange(-18.0f, 18.0f));

    // Void stands for no cabinet and no file. The types start as internal, which agrees with the
    // built-in cabinets that the mergers are given further down.
    addMetadata(cab1Model, Vantor::Variant());
    addMetadata(cab2Model, Vantor::Variant());
    addMetadata(cab1IRPath, Vantor::Variant());
    addMetadata(cab2IRPath, Vantor::Variant());
    addMetadata(cab1Type, Vantor::Variant(internalType));
    addMetadata(cab2Type, Vantor::Variant(internalType));

    // The inner graphs start at the oversampler's construction factor (its maximum) and follow it when it changes.
    for (Graph** inner : {&oversampledGraphLeft, &oversampledGraphRight}) {
        // The unique_ptr owns the graph until release hands it to the oversampler's list.
        // oversampledGraphLeft and oversampledGraphRight are plain pointers to it and delete
        // nothing.
        auto graphAtRate = std::make_unique<Graph>(1, 1, sampleRate);
        graphAtRate->setSampleRate(static_cast<float>(oversampler.getOversamplingFactor()) *
                                   oversampler.getSampleRate());
        *inner = graphAtRate.get();
        oversampler.getInnerProcessors().add(graphAtRate.release());
    }
    // Comes after both graphs have been added, so that the change of factor reaches them.
    oversampler.setOversamplingFactor(constructionFactor);

    // Position 0 is cabinet 1 and position 1 is cabinet 2. applyCabinetType and the order of the
    // weights for the balance rely on this.
    cabinetMergerLeft.setProcessor(0, &cabinet1Left);
    cabinetMergerLeft.setProcessor(1, &cabinet2Left);
    cabinetMergerRight.setProcessor(0, &cabinet1Right);
    cabinetMergerRight.setProcessor(1, &cabinet2Right);
    for (Merger* merger : {&cabinetMergerLeft, &cabinetMergerRight}) {
        merger->setSwitchFadeTime(switchFadeMs);
        merger->setGlideTime(balanceGlideMs);
    }

    // Comes last because the values go to the cabinets, convolvers and mergers, whose ranges and
    // wiring have to be in place.
    applyAllValues();
}

ZelvikSignalChain::~ZelvikSignalChain() = default;

// --- slots and routing --------------------------------------------------------------------------------------------

void ZelvikSignalChain::storeSlot(int slot, const SlotRecord& record) noexcept
{
    // The record serves the editing thread; the atomic pointers are for readers on other threads.
    // The two pointers are stored one after the other, so a reader may meet a new first processor
    // beside an old second one and must treat each by itself.
    slots[slot] = record;
    liveProcessors[slot][0].store(record.processors[0], std::memory_order_release);
    liveProcessors[slot][1].store(record.processors[1], std::memory_order_release);
}

// Does the cast once per slot change, so that pushSpeakerLoad only has to load two pointers. An
// empty slot, or a processor of another type, gives null. It reads the slot record, so storeSlot
// has to run first.
void ZelvikSignalChain::publishAmplifier() noexcept
{
    for (int i = 0; i < 2; ++i)
        amplifiers[i].store(dynamic_cast<Vantor::AmpSimulatorProcessor<double>*>(slots[amplifierSlot].processors[i]),
                            std::memory_order_release);
}

// Places a pair of processors in a slot. The chain keeps plain pointers, so the caller has to keep
// the processors alive. A replaced processor may still run after this returns while it is
// crossfaded out; isFadingOut tells when that is over.
void ZelvikSignalChain::setSlotProcessors(int slot, Processor* processor0, Processor* processor1, bool oversampled)
{
    SlotRecord record;
    // A slot needs both processors. With either one null the record stays empty, which has the
    // same effect as clearing the slot.
    if (processor0 != nullptr && processor1 != nullptr) {
        record = SlotRecord{{processor0, processor1}, oversampled};
        giveSwitchFade(*processor0, switchFadeMs);
        giveSwitchFade(*processor1, switchFadeMs);
    }
    storeSlot(slot, record);
    if (slot == amplifierSlot)
        publishAmplifier();
    rebuildRouting();
    // A new amplifier has not received the current load yet, and without this push it would get it
    // only at the next change of balance or cabinet model.
    if (slot == amplifierSlot)
        updateSpeakerLoad();
}

void ZelvikSignalChain::clearSlotProcessors(int slot)
{
    storeSlot(slot, SlotRecord{});
    if (slot == amplifierSlot)
        publishAmplifier();
    // An emptied amplifier slot leaves nobody to take a speaker load, so none is pushed here. A
    // node that goes away cannot be crossfaded, so rebuildRouting removes it with the blocks
    // suspended.
    rebuildRouting();
}

void ZelvikSignalChain::moveSlotProcessors(int from, int to)
{
    // The same gap-filling move as the instance table's, run over pointers to copies of the records.
    std::array<SlotRecord, numSlots> copies = slots;
    Vantor::PointersArray<SlotRecord> order(numSlots);
    order.setCount(numSlots);
    // Empty slots become null pointers, which is how the move recognises a gap.
    for (int i = 0; i < numSlots; ++i)
        order.data()[i] = copies[i].occupied() ? &copies[i] : nullptr;
    order.move(from, to, true);
    // Reads from the copies because storeSlot overwrites slots as the loop goes: when two records
    // trade places, the first one written would destroy the one the other slot still needs.
    for (int i = 0; i < numSlots; ++i)
        storeSlot(i, order.data()[i] != nullptr ? *order.data()[i] : SlotRecord{});
    // The move can shift slots between its two ends as well, so the amplifier pointers are
    // refreshed without looking at from and to.
    publishAmplifier();
    rebuildRouting();
}

// Works out which processor belongs at each node of each graph, compares that with what is placed
// and edits only the nodes that differ. Needs the slot records to be up to date.
void ZelvikSignalChain::rebuildRouting()
{
    // The amplifier slot is the border when no occupied slot is flagged. Otherwise the first
    // flagged slot is: if that is slot 1, slot 0 stays in the pre graphs and the slots from 1 up
    // to the amplifier run oversampled, flagged or not, because the signal must keep the slot
    // order.
    int firstOversampledSlot = amplifierSlot;
    for (int slot = 0; slot < numSlots; ++slot) {
        if (slots[slot].occupied() && slots[slot].oversampled) {
            firstOversampledSlot = slot;
            break;
        }
    }

    // Null means that the graph has no node for the slot.
    Processor* wanted[numGraphs][numSlots] = {};
    for (int slot = 0; slot < amplifierSlot; ++slot) {
        if (slots[slot].occupied() && slot < firstOversampledSlot) {
            wanted[preLeft][slot] = slots[slot].processors[0];
            wanted[preRight][slot] = slots[slot].processors[1];
        }
    }
    for (int slot = 0; slot <= amplifierSlot; ++slot) {
        if (slots[slot].occupied() && slot >= firstOversampledSlot) {
            wanted[oversampledLeft][slot] = slots[slot].processors[0];
            wanted[oversampledRight][slot] = slots[slot].processors[1];
        }
    }
    // The mono-to-stereo and stereo graphs share the second processor. That works because a kernel
    // runs only one of the three post graphs for a block.
    for (int slot = firstEffectSlot; slot < numSlots; ++slot) {
        if (slots[slot].occupied()) {
            wanted[postMono][slot] = slots[slot].processors[0];
            wanted[postMonoToStereo][slot] = slots[slot].processors[1];
            wanted[postStereo][slot] = slots[slot].processors[1];
        }
    }

    // An unchanged layout leaves the graphs alone and so causes neither a fade nor a gap.
    if (std::memcmp(wanted, placed, sizeof placed) != 0) {
        // Must be asked about real processors only: empty nodes hold null, so a null pointer would
        // be found in nearly any layout.
        auto isIn = [](const auto& table, const Processor* processor) {
            for (const auto& row : table)
                for (const Processor* entry : row)
                    if (entry == processor)
                        return true;
            return false;
        };
        // A processor placed again stops fading out where it left (a fade in a graph the layout does not run
        // never ends by itself).
        for (const auto& row : wanted)
            for (const Processor* processor : row)
                if (isFadingOut(processor))
                    stopFadingOut(processor);
        // A processor that is in no graph and fades out nowhere cannot be run by any block: with replacement fades
        // on it is prepared now, with the chain running, so that the graphs find it ready.
        auto isFresh = [&](const Processor* processor) { return !isIn(placed, processor) && !isFadingOut(processor); };
        // When every edit puts a fresh processor in place of one that is placed nowhere else, each crossfaded
        // from the one it replaces, the graphs take the edits while blocks run: a block never waits or falls
        // silent for a program change, and one that sees only some graphs edited is covered by the fades.
        bool whileRunning = replacementFades;
        // Looks at all the edits before the first one is made, since the choice between the two
        // ways below holds for the whole set and placed must still show the old layout.
        for (int g = 0; g < numGraphs; ++g) {
            for (int slot = 0; slot < numSlots; ++slot) {
                Processor* const processor = wanted[g][slot];
                Processor* const previous = placed[g][slot];
                if (processor == previous)
                    continue;
                const bool fresh = processor != nullptr && isFresh(processor);
                if (fresh && replacementFades)
                    graph(static_cast<GraphIndex>(g)).prepareProcessor(*processor);
                // One edit that does not qualify sends all of them to the suspended branch: a
                // filled gap, a removed node, or two slots trading places, where each previous
                // processor is still wanted elsewhere. The loops go on regardless, because later
                // fresh processors still have to be prepared.
                whileRunning = whileRunning && fresh && previous != nullptr && !isIn(wanted, previous);
            }
        }

        if (whileRunning) {
            for (int g = 0; g < numGraphs; ++g) {
                for (int slot = 0; slot < numSlots; ++slot) {
                    Processor* const processor = wanted[g][slot];
                    if (processor == placed[g][slot])
                        continue;
                    graph(static_cast<GraphIndex>(g)).setNodeProcessor(slot, processor, replacementFadeMs);
                    // Has to mirror the graphs node by node. The next rebuild compares against it,
                    // so a skipped update would repeat or lose an edit.
                    placed[g][slot] = processor;
                }
            }
        } else {
            // Edits in stage order (pre, oversampled, post), each in ascending slot order. Processors are prepared
            // by the graphs as they are placed, which is only safe while no block can run them.
            SuspendScope suspended(*this);
            for (int g = 0; g < numGraphs; ++g) {
                for (int slot = 0; slot < numSlots; ++slot) {
                    Processor* const processor = wanted[g][slot];
                    Processor* const previous = placed[g][slot];
                    if (processor == previous)
                        continue;
                    if (processor != nullptr) {
                        // A processor that moves to another node must not also run on in this one.
                        const bool fade = replacementFades && previous != nullptr && !isIn(wanted, previous);
                        graph(static_cast<GraphIndex>(g))
                            .setNodeProcessor(slot, processor, fade ? replacementFadeMs : 0.0f);
                    } else {
                        graph(static_cast<GraphIndex>(g)).removeNode(slot);
                    }
                    placed[g][slot] = processor;
                }
            }
        }
    }
    // Processors that have just been placed do not know the section switches yet; without this
    // they would follow them only from the next switch change on.
    applySectionStates();
}

// Asks each graph, since a processor may be fading out in another graph than the one that is about
// to take it.
void ZelvikSignalChain::stopFadingOut(const Processor* processor)
{
    for (int g = 0; g < numGraphs; ++g)
        graph(static_cast<GraphIndex>(g)).stopFadingOut(processor);
}

bool ZelvikSignalChain::isFadingOut(const Processor* processor) const noexcept
{
    if (processor == nullptr)
        return false;
    // The casts give all elements the same pointer type, without which the braced list has no type
    // to deduce.
    for (const Graph* g :
         {&preGraphLeft, &preGraphRight, static_cast<const Graph*>(oversampledGraphLeft),
          static_cast<const Graph*>(oversampledGraphRight), &postGraphMono, &postGraphMonoToStereo, &postGraphStereo})
        if (g->isFadingOut(processor))
            return true;
    return false;
}

// The default stands for postStereo, so each index yields a graph.
ZelvikSignalChain::Graph& ZelvikSignalChain::graph(GraphIndex index) noexcept
{
    switch (index) {
    case preLeft:
        return preGraphLeft;
    case preRight:
        return preGraphRight;
    case oversampledLeft:
        return *oversampledGraphLeft;
    case oversampledRight:
        return *oversampledGraphRight;
    case postMono:
        return postGraphMono;
    case postMonoToStereo:
        return postGraphMonoToStereo;
    default:
        return postGraphStereo;
    }
}

// Reads the four section switches afresh and hands each slot processor the mode of its section, so
// it can be called after any switch or slot change without knowing what changed.
void ZelvikSignalChain::applySectionStates() noexcept
{
    const int32_t stompMode = sectionMode(getParameterValue(stompsStatusIndex));
    const int32_t ampMode = sectionMode(getParameterValue(amplifierStatusIndex));
    const int32_t cabinetMode = sectionMode(getParameterValue(cabinetStatusIndex));
    const int32_t effectMode = sectionMode(getParameterValue(effectsStatusIndex));

    for (int slot = 0; slot < numSlots; ++slot) {
        // The cabinet section has no slot processors to switch; its mode goes to the two mergers
        // below.
        if (slot == cabinetSlot)
            continue;
        const bool isStomp = slot < amplifierSlot;
        const bool isAmp = slot == amplifierSlot;
        const int32_t mode = isStomp ? stompMode : (isAmp ? ampMode : effectMode);
        for (int i = 0; i < 2; ++i) {
            // Uses the atomic pointers and not the records, so that a parameter change can run
            // this while another thread edits the slots.
            Processor* const processor = liveProcessors[slot][i].load(std::memory_order_acquire);
            if (processor != nullptr)
                processor->setOverrideMode(mode, isAmp);
        }
    }
    cabinetMergerLeft.setOverrideMode(cabinetMode, true);
    cabinetMergerRight.setOverrideMode(cabinetMode, true);
}

// --- speaker load -------------------------------------------------------------------------------------------------

void ZelvikSignalChain::updateSpeakerLoad() noexcept
{
    speakerLoadRequests.fetch_add(1, std::memory_order_seq_cst);
    // Whoever holds the busy flag serves every request made before it lets go; a caller that finds it taken leaves
    // its request to that thread, so no two threads push loads at once and nobody waits.
    while (speakerLoadRequests.load(std::memory_order_seq_cst) != 0 &&
           !speakerLoadBusy.exchange(true, std::memory_order_seq_cst)) {
        // Clears the requests before pushing, so one that arrives during the push causes another
        // round with the newer values. Three requests waiting together cost a single push.
        while (speakerLoadRequests.exchange(0, std::memory_order_seq_cst) != 0)
            pushSpeakerLoad();
        // A caller that came after the last exchange but before this store found the flag taken
        // and left. The outer loop looks at the count once more and serves it.
        speakerLoadBusy.store(false, std::memory_order_seq_cst);
    }
}

void ZelvikSignalChain::pushSpeakerLoad() noexcept
{
    Vantor::AmpSimulatorProcessor<double>* const amp0 = amplifiers[0].load(std::memory_order_acquire);
    Vantor::AmpSimulatorProcessor<double>* const amp1 = amplifiers[1].load(std::memory_order_acquire);
    if (amp0 == nullptr && amp1 == nullptr)
        return;
    // The loads are mixed with the same split as the cabinets' sound. With a balance of 0.25,
    // entries of 8 and 4 give 0.75 x 8 + 0.25 x 4 = 7.
    const double v = static_cast<double>(getParameterValue(balanceIndex));
    std::array<double, ZelvikCabinet::speakerLoadSize> mixed{};
    for (int k = 0; k < ZelvikCabinet::speakerLoadSize; ++k)
        mixed[k] = (1.0 - v) * speakerLoad1[k].load(std::memory_order_relaxed) +
                   v * speakerLoad2[k].load(std::memory_order_relaxed);
    if (amp0 != nullptr)
        amp0->setSpeakerLoad(mixed.data());
    if (amp1 != nullptr)
        amp1->setSpeakerLoad(mixed.data());
}

// --- parameters and metadata --------------------------------------------------------------------------------------

void ZelvikSignalChain::applyParameterValue(int index, float value) noexcept
{
    // The switches are read back from the stored parameters and `value` is not used, so the new
    // value has to be stored before this is called. The same holds for the balance, which
    // pushSpeakerLoad reads back.
    if (index >= stompsStatusIndex && index <= effectsStatusIndex) {
        applySectionStates();
    } else if (index >= cabinet1FirstIndex && index < balanceIndex) {
        const bool first = index < cabinet2FirstIndex;
        // Both channels of the built-in cabinet and of the convolver take the value, also while
        // they are not wired into a merger. A later change of type then finds them with the
        // current settings.
        const CabinetControl& control = cabinetControls[index - (first ? cabinet1FirstIndex : cabinet2FirstIndex)];
        (first ? cabinet1Left : cabinet2Left).setParameterValue(control.azimut4, value);
        (first ? cabinet1Right : cabinet2Right).setParameterValue(control.azimut4, value);
        if (control.convolver >= 0) {
            (first ? convolver1Left : convolver2Left).setParameterValue(control.convolver, value);
            (first ? convolver1Right : convolver2Right).setParameterValue(control.convolver, value);
        }
    } else if (index == balanceIndex) {
        // The weights follow the merger positions: a value of 0.25 gives cabinet 1 a weight of
        // 0.75 and cabinet 2 one of 0.25.
        cabinetMergerLeft.setWeights(1.0f - value, value);
        cabinetMergerRight.setWeights(1.0f - value, value);
        updateSpeakerLoad();
    }
}

// Only the impulse response paths can be refused. Asking the left convolver is enough, as the
// right one is given the same value. An unknown model falls back to the transparent cabinet and an
// unknown type changes nothing, so those keys pass.
Vantor::Result ZelvikSignalChain::validateMetadata(const Vantor::String& key, const Vantor::Variant& value)
{
    if (key == cab1IRPath)
        return convolver1Left.checkMetadata(Convolver::irPathKey(), value);
    if (key == cab2IRPath)
        return convolver2Left.checkMetadata(Convolver::irPathKey(), value);
    return Vantor::Result::success();
}

// Passes each key to the processors of its cabinet; other keys have no effect here. The convolvers
// take a path even while the type is internal, so the order in which path and type arrive does not
// matter.
void ZelvikSignalChain::applyMetadata(const Vantor::String& key, const Vantor::Variant& value)
{
    if (key == cab1Model) {
        applyCabinetModel(1, value);
    } else if (key == cab2Model) {
        applyCabinetModel(2, value);
    } else if (key == cab1IRPath) {
        convolver1Left.setMetadata(Convolver::irPathKey(), value);
        convolver1Right.setMetadata(Convolver::irPathKey(), value);
    } else if (key == cab2IRPath) {
        convolver2Left.setMetadata(Convolver::irPathKey(), value);
        convolver2Right.setMetadata(Convolver::irPathKey(), value);
    } else if (key == cab1Type) {
        applyCabinetType(1, value);
    } else if (key == cab2Type) {
        applyCabinetType(2, value);
    }
}

void ZelvikSignalChain::applyCabinetModel(int cabinet, const Vantor::Variant& value)
{
    // Stays null for a void value, a name the manager does not have, no manager at all or a failed
    // load. Each of these ends in the transparent cabinet.
    ZelvikCabinet* loaded = nullptr;
    if (value.isString() && cabinetManager != nullptr && cabinetManager->hasCabinet(value.getString())) {
        const int index = cabinetManager->indexOfCabinet(value.getString());
        if (cabinetManager->loadCabinet(index).wasOk())
            loaded = cabinetManager->getCabinet(index);
    }
    // Response and speaker load are chosen by the same test, so the amplifier is never loaded by a
    // cabinet other than the one that sounds.
    const ZelvikCabinet* const source = loaded != nullptr ? loaded : ZelvikCabinet::getTransparentCabinet();
    const ZelvikCabinet::SpeakerLoad& load =
        loaded != nullptr ? loaded->speakerLoad : ZelvikCabinet::defaultSpeakerLoad;

    (cabinet == 1 ? cabinet1Left : cabinet2Left).setIRHandler(source->irHandler.get());
    (cabinet == 1 ? cabinet1Right : cabinet2Right).setIRHandler(source->irHandler.get());
    auto& target = cabinet == 1 ? speakerLoad1 : speakerLoad2;
    for (int k = 0; k < ZelvikCabinet::speakerLoadSize; ++k)
        target[k].store(load[k], std::memory_order_relaxed);
    // Comes after the stores: raising the request count makes the relaxed writes above visible to
    // whichever thread serves the request.
    updateSpeakerLoad();
}

// Swaps which kind of processor sits at the cabinet's position in both mergers. A value that is no
// string, or is neither of the two type texts, keeps the present wiring.
void ZelvikSignalChain::applyCabinetType(int cabinet, const Vantor::Variant& value)
{
    if (!value.isString())
        return;
    const Vantor::String text = value.getString();
    const bool internal = text == internalType;
    if (!internal && !(text == externalType))
        return;

    const int position = cabinet - 1;
    Vantor::SpecializedAudioProcessor<float>* left = nullptr;
    Vantor::SpecializedAudioProcessor<float>* right = nullptr;
    if (cabinet == 1) {
        // The cast is needed because the two branches have unrelated pointer types; with one of
        // them as the base, the other converts to it.
        left = internal ? static_cast<Vantor::SpecializedAudioProcessor<float>*>(&cabinet1Left) : &convolver1Left;
        right = internal ? static_cast<Vantor::SpecializedAudioProcessor<float>*>(&cabinet1Right) : &convolver1Right;
    } else {
        left = internal ? static_cast<Vantor::SpecializedAudioProcessor<float>*>(&cabinet2Left) : &convolver2Left;
        right = internal ? static_cast<Vantor::SpecializedAudioProcessor<float>*>(&cabinet2Right) : &convolver2Right;
    }
    // Setting the same type again, as a program change may do, must not suspend the blocks and
    // cause a silent gap.
    if (cabinetMergerLeft.getProcessor(position) == left && cabinetMergerRight.getProcessor(position) == right)
        return;
    // The incoming processors are prepared by the mergers; the outgoing ones may still be in the block in progress.
    SuspendScope suspended(*this);
    cabinetMergerLeft.setProcessor(position, left);
    cabinetMergerRight.setProcessor(position, right);
}

// --- preparation --------------------------------------------------------------------------------------------------

void ZelvikSignalChain::setSampleRate(float rate)
{
    // Turns away NaN, infinity, zero and negative rates before anything is stored;
    // oversamplingFactorFor divides by the rate.
    if (!std::isfinite(rate) || rate <= 0.0f)
        return;
    // The base stores the rate before it prepares the stages; neither may happen under a running block.
    SuspendScope suspended(*this);
    Processor::setSampleRate(rate);
    // Still inside the suspension, and after the new rate has reached the stages.
    settleCabinets();
}

void ZelvikSignalChain::setBlockSize(int32_t size)
{
    if (size <= 0)
        return;
    // The kernels read the block size to split blocks, so it changes together with the stages' buffers.
    SuspendScope suspended(*this);
    Processor::setBlockSize(size);
    settleCabinets();
}

void ZelvikSignalChain::settleCabinets()
{
    // Covers all four, because a cabinet that is not in a merger now can be wired in by a later
    // change of type.
    for (Vantor::Azimut4* cabinet : {&cabinet1Left, &cabinet1Right, &cabinet2Left, &cabinet2Right})
        cabinet->settle();
}

void ZelvikSignalChain::setRebuildsInline(bool inlineRebuilds) noexcept
{
    for (Vantor::Azimut4* cabinet : {&cabinet1Left, &cabinet1Right, &cabinet2Left, &cabinet2Right})
        cabinet->setRebuildsInline(inlineRebuilds);
}

void ZelvikSignalChain::prepareSampleRate(float rate)
{
    preGraphLeft.setSampleRate(rate);
    preGraphRight.setSampleRate(rate);
    // The factor is chosen anew for each rate: going from 48000 to 96000 Hz takes it from 4 to 2,
    // and the inner rate stays at 192000 Hz.
    oversampler.setOversamplingFactor(oversamplingFactorFor(rate, oversampler.getMaximumFactor()));
    oversampler.setSampleRate(rate);
    cabinetMergerLeft.setSampleRate(rate);
    cabinetMergerRight.setSampleRate(rate);
    postGraphMono.setSampleRate(rate);
    postGraphMonoToStereo.setSampleRate(rate);
    postGraphStereo.setSampleRate(rate);
}

void ZelvikSignalChain::prepareBlockSize(int32_t n)
{
    if (n <= 0)
        return;
    preGraphLeft.setBlockSize(n);
    preGraphRight.setBlockSize(n);
    oversampler.setBlockSize(n);
    cabinetMergerLeft.setBlockSize(n);
    cabinetMergerRight.setBlockSize(n);
    postGraphMono.setBlockSize(n);
    postGraphMonoToStereo.setBlockSize(n);
    postGraphStereo.setBlockSize(n);
}

void ZelvikSignalChain::tempoChanged(float bpm) noexcept
{
    preGraphLeft.setTempo(bpm);
    preGraphRight.setTempo(bpm);
    oversampler.setTempo(bpm);
    cabinetMergerLeft.setTempo(bpm);
    cabinetMergerRight.setTempo(bpm);
    postGraphMono.setTempo(bpm);
    postGraphMonoToStereo.setTempo(bpm);
    postGraphStereo.setTempo(bpm);
}

// Resets at once if no suspension is active, otherwise leaves a note for the next block, so it
// never waits. The guard keeps edits out but not another pass, so this must not run at the same
// time as a kernel.
void ZelvikSignalChain::resetState() noexcept
{
    PassGuard pass(*this);
    if (!pass.wasEntered()) {
        resetPending.store(true, std::memory_order_relaxed);
        return;
    }
    // An older postponed reset is covered by the one that follows.
    resetPending.store(false, std::memory_order_relaxed);
    resetStages();
}

// Must run inside an entered pass. It includes the graphs the current channel layout does not use,
// so no old tail sounds when the layout changes.
void ZelvikSignalChain::resetStages() noexcept
{
    preGraphLeft.reset();
    preGraphRight.reset();
    oversampler.reset();
    cabinetMergerLeft.reset();
    cabinetMergerRight.reset();
    postGraphMono.reset();
    postGraphMonoToStereo.reset();
    postGraphStereo.reset();
}

// Adds up the stages of the mono path. The right-hand stages and the other two post graphs are not
// consulted, so their latency has to match for the sum to hold for stereo.
float ZelvikSignalChain::getProcessingLatency() const
{
    float sum = 0.0f;
    sum += preGraphLeft.getLatency();
    sum += oversampler.getLatency();
    sum += cabinetMergerLeft.getLatency();
    sum += postGraphMono.getLatency();
    return sum;
}

// --- kernels ------------------------------------------------------------------------------------------------------

void ZelvikSignalChain::silence(double* output, int32_t numSamples) noexcept
{
    // A negative count would turn into a huge size in the cast.
    if (numSamples > 0)
        std::memset(output, 0, static_cast<size_t>(numSamples) * sizeof(double));
}

void ZelvikSignalChain::processMono(const double* input, double* output, int32_t numSamples) noexcept
{
    assert(numSamples <= getBlockSize());
    PassGuard pass(*this);
    // Read after the guard is taken: setBlockSize suspends the passes, so the value cannot change
    // until this pass ends.
    const int32_t limit = getBlockSize();
    // A limit of 0 would also keep the loop below from ever advancing.
    if (!pass.wasEntered() || limit <= 0) {
        silence(output, numSamples);
        return;
    }
    // The exchange takes the note and clears it in one step, so a postponed reset happens once,
    // ahead of the first sample.
    if (resetPending.exchange(false, std::memory_order_relaxed))
        resetStages();
    // Splits a call that is longer than the prepared block size, so no stage gets more than its
    // buffers hold. With a limit of 512, 1200 samples run as 512, 512 and 176.
    for (int32_t offset = 0; offset < numSamples; offset += limit) {
        const int32_t n = std::min(limit, numSamples - offset);
        double* const out = output + offset;
        // The first stage moves the signal to the output buffer and the others work on it in
        // place, so no scratch buffer is needed.
        preGraphLeft.processMonoDouble(input + offset, out, n);
        oversampler.processMonoDouble(out, out, n);
        cabinetMergerLeft.processMonoDouble(out, out, n);
        postGraphMono.processMonoDouble(out, out, n);
    }
}

void ZelvikSignalChain::processMonoToStereo(const double* input, double* outputL, double* outputR,
                                            int32_t numSamples) noexcept
{
    assert(numSamples <= getBlockSize());
    PassGuard pass(*this);
    const int32_t limit = getBlockSize();
    if (!pass.wasEntered() || limit <= 0) {
        silence(outputL, numSamples);
        silence(outputR, numSamples);
        return;
    }
    if (resetPending.exchange(false, std::memory_order_relaxed))
        resetStages();
    for (int32_t offset = 0; offset < numSamples; offset += limit) {
        const int32_t n = std::min(limit, numSamples - offset);
        // The left output carries the mono signal up to the last stage, which alone widens it and
        // writes the right output. The right-hand stages do not run.
        double* const left = outputL + offset;
        preGraphLeft.processMonoDouble(input + offset, left, n);
        oversampler.processMonoDouble(left, left, n);
        cabinetMergerLeft.processMonoDouble(left, left, n);
        postGraphMonoToStereo.processMonoToStereoDouble(left, left, outputR + offset, n);
    }
}

void ZelvikSignalChain::processStereo(const double* inputL, const double* inputR, double* outputL, double* outputR,
                                      int32_t numSamples) noexcept
{
    assert(numSamples <= getBlockSize());
    PassGuard pass(*this);
    const int32_t limit = getBlockSize();
    if (!pass.wasEntered() || limit <= 0) {
        silence(outputL, numSamples);
        silence(outputR, numSamples);
        return;
    }
    if (resetPending.exchange(false, std::memory_order_relaxed))
        resetStages();
    for (int32_t offset = 0; offset < numSamples; offset += limit) {
        const int32_t n = std::min(limit, numSamples - offset);
        double* const left = outputL + offset;
        double* const right = outputR + offset;
        // The left output is written before the right input is read, so outputL must not be the
        // buffer of inputR. Each output may share the buffer of its own input.
        preGraphLeft.processMonoDouble(inputL + offset, left, n);
        preGraphRight.processMonoDouble(inputR + offset, right, n);
        oversampler.processStereoDouble(left, right, left, right, n);
        cabinetMergerLeft.processMonoDouble(left, left, n);
        cabinetMergerRight.processMonoDouble(right, right, n);
        postGraphStereo.processStereoDouble(left, right, left, right, n);
    }
}

// --- read access --------------------------------------------------------------------------------------------------

const ZelvikSignalChain::Graph& ZelvikSignalChain::getPreGraph(int channel) const noexcept
{
    // Here and in the accessors below, channel 0 is left and any other value is right; likewise
    // cabinet 1 is the first and any other value the second.
    return channel == 0 ? preGraphLeft : preGraphRight;
}

const ZelvikSignalChain::Graph& ZelvikSignalChain::getOversampledGraph(int channel) const noexcept
{
    return channel == 0 ? *oversampledGraphLeft : *oversampledGraphRight;
}

const ZelvikSignalChain::Merger& ZelvikSignalChain::getCabinetMerger(int channel) const noexcept
{
    return channel == 0 ? cabinetMergerLeft : cabinetMergerRight;
}

const Vantor::Azimut4& ZelvikSignalChain::getCabinetProcessor(int cabinet, int channel) const noexcept
{
    if (cabinet == 1)
        return channel == 0 ? cabinet1Left : cabinet1Right;
    return channel == 0 ? cabinet2Left : cabinet2Right;
}

const ZelvikSignalChain::Convolver& ZelvikSignalChain::getConvolver(int cabinet, int channel) const noexcept
{
    if (cabinet == 1)
        return channel == 0 ? convolver1Left : convolver1Right;
    return channel == 0 ? convolver2Left : convolver2Right;
}

// Copies entry by entry, so a copy taken while applyCabinetModel stores a new load can hold some
// old and some new entries.
ZelvikCabinet::SpeakerLoad ZelvikSignalChain::getSpeakerLoad(int cabinet) const noexcept
{
    ZelvikCabinet::SpeakerLoad copy{};
    const auto& source = cabinet == 1 ? speakerLoad1 : speakerLoad2;
    for (int k = 0; k < ZelvikCabinet::speakerLoadSize; ++k)
        copy[k] = source[k].load(std::memory_order_relaxed);
    return copy;
}

// Gives null for an empty slot as well as for a slot or index out of range, so callers need only
// one check.
ZelvikSignalChain::Processor* ZelvikSignalChain::getSlotProcessor(int slot, int index) const noexcept
{
    if (slot < 0 || slot >= numSlots || index < 0 || index > 1)
        return nullptr;
    return liveProcessors[slot][index].load(std::memory_order_acquire);
}
