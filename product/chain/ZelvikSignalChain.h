#pragma once

#include "cabinet/Azimut4.h"
#include "cabinet/ZelvikCabinet.h"
#include "cabinet/ZelvikCabinetManager.h"
#include "cabinet/Zenit.h"
#include "dsp/AmpSimulatorProcessor.h"
#include "dsp/PolyphaseIIROversamplerWrapper.h"
#include "dsp/PolyphaseIIRPrototype.h"
#include "dsp/ProgrammableSpecializedAudioProcessorGraph.h"
#include "dsp/SpecializedAudioProcessorSplitterMerger.h"

#include <array>
#include <atomic>
#include <cstdint>

/** The product's guitar signal chain as one double-precision processor, without knowledge of module instances:
    ten slots of two processors each, stompboxes ahead of the first oversampled model at the base rate, that model,
    the later stompboxes and the amplifier in an oversampled section, two cabinets mixed by a balance in single
    precision, and the effects after them. ZelvikAudioProcessor puts module instances into the slots.

    Stage order of every forwarding call: pre graph left, pre graph right, oversampler (owning the two oversampled
    graphs), cabinet merger left, cabinet merger right, post graph mono, post graph mono-to-stereo, post graph
    stereo. Every graph keys its nodes by slot index, so modules run in ascending slot order.

    Parameters 0 to 22 (normalised): 0 to 3 the section states of stompboxes, amplifier, cabinet stage and effects
    (active from 0.5; NaN bypasses); 4 to 12 cabinet 1 and 13 to 21 cabinet 2 (microphone X, Y, Z, angle, then
    resonance, high-pass, low-pass, phase, level); 22 the balance between the cabinets. Metadata "Cab1Model",
    "Cab2Model", "Cab1IRPath", "Cab2IRPath", "Cab1Type", "Cab2Type" (both types take "Cab1TypeInternal" or
    "Cab1TypeExternal").

    Threads. The kernels run on the audio thread. Slot changes, rebuilds, metadata and preparation run on the message
    thread while the audio thread may be inside the kernels. A rebuild that changes any graph, a cabinet type switch
    and every preparation (rate, block size) suspend the chain as a whole: they wait until no kernel is running and
    make any kernel that starts meanwhile output silence, so a processor is only prepared or moved between sections
    while the audio thread cannot be running it, and no block sees half a rebuild. The exception is a rebuild that
    only puts processors no block has run in place of others, each crossfaded (see rebuildRouting): the graphs take
    it while blocks run, and the fades cover a block that sees it half done. The audio thread never waits; the
    message thread waits for at most the block in progress. A reset that arrives while the chain is suspended is
    carried out by the next block. Parameter hooks run on the thread that sets the parameter (host automation on the
    audio thread) and allocate nothing; everything they share with other threads is a relaxed atomic.
*/
class ZelvikSignalChain : public Vantor::ProgrammableSpecializedAudioProcessor<double>
{
public:
    using Processor = Vantor::ProgrammableSpecializedAudioProcessor<double>;
    using Graph = Vantor::ProgrammableSpecializedAudioProcessorGraph<double>;
    using Merger = Vantor::SpecializedAudioProcessorSplitterMerger<float, 2>;
    using Oversampler = Vantor::PolyphaseIIROversamplerWrapper<double, 1>;
    using Convolver = Vantor::Zenit<float, 1, 1>;

    static constexpr int numSlots = 10;
    static constexpr int amplifierSlot = 4;
    static constexpr int cabinetSlot = 5;
    static constexpr int firstEffectSlot = 6;
    static constexpr int numParameters = 23;

    /** How long a section, a slot processor or the cabinet stage takes to turn on or off: the processed and the
        unprocessed signal are crossfaded over it (a raised cosine). Engaging a pedal or a section moves the level and
        the operating point that the amplifier's stages see; done within 5 ms that move still ticks in the
        amplifier's clipping, over 12 ms it is heard as a swell, and the change still comes at once (about one block
        of 512 samples). */
    static constexpr float switchFadeMs = 12.0f;
    /** How long the mix of the two cabinets takes to move to a new balance: 5 ms, the cabinets are linear and
        their blend needs no more to stay clear of a tick. */
    static constexpr float balanceGlideMs = 5.0f;
    /** How long a slot's processor that gives way to another (a program with another model, in real time) is
        crossfaded into the one taking its place, both running on the same input meanwhile. The new model starts
        from rest and two models differ in level and tone as a whole; over 12 ms, as long as a section switch, that
        is heard as one sound turning into the other without a tick, and the old model runs on for only five blocks
        of 128 samples at 48 kHz. */
    static constexpr float replacementFadeMs = 12.0f;

    /** Parameter indices. */
    static constexpr int stompsStatusIndex = 0;
    static constexpr int amplifierStatusIndex = 1;
    static constexpr int cabinetStatusIndex = 2;
    static constexpr int effectsStatusIndex = 3;
    static constexpr int cabinet1FirstIndex = 4;
    static constexpr int cabinet2FirstIndex = 13;
    static constexpr int balanceIndex = 22;

    /** One prototype per 2x stage of the oversampler, so its maximum factor is 8. */
    static const Vantor::PolyphaseIIRPrototype<double> oversamplerPrototypes[3];

    /** Builds the chain at sampleRate (Hz) with the cabinet library (not owned; null means no library: every model
        is the transparent cabinet). The oversampler is built at 44100 Hz with factor 8 and then set to factor 4;
        afterwards every section is active, both cabinets are transparent and built-in with the default speaker load
        and the balance is 0.5. Allocates. */
    ZelvikSignalChain(ZelvikCabinetManager* cabinetManager, float sampleRate);

    ~ZelvikSignalChain() override;

    /** The cabinet library the models are loaded from (not owned); null for none. Whoever shows or chooses the
        entries (the cabinet panel) uses this one, so that it lists what the chain loads. */
    ZelvikCabinetManager* getCabinetManager() const noexcept { return cabinetManager; }
    /** Loads the models of later metadata changes from `manager` (not owned; null for none); the cabinets already
        loaded stay, so every library handed over must outlive the chain. The thread that applies metadata (the
        message thread); allocates nothing. */
    void setCabinetManager(ZelvikCabinetManager* manager) noexcept { cabinetManager = manager; }

    // Slots (message thread). Slot indices 0 to 9; the callers guarantee the range. The processors are not owned
    // and must outlive both their slot and the next rebuild after they leave it (and their replacement fade).

    /** Puts the two processors into the slot (oversampled: the model runs in and pulls later stompboxes into the
        oversampled section), rebuilds the routing and, for slot 4, hands the current blended speaker load to the
        new amplifier. Null processors empty the slot. Allocates. */
    void setSlotProcessors(int slot, Processor* processor0, Processor* processor1, bool oversampled);

    /** Empties the slot and rebuilds the routing. */
    void clearSlotProcessors(int slot);

    /** Moves the slot's entry to another slot, filling the nearest gap from `to` towards `from` (the entries between
        shift one place into it and `from` becomes empty; without a gap the entries between shift towards `from`),
        then rebuilds the routing. */
    void moveSlotProcessors(int from, int to);

    /** Places every slot's processors in their graphs by the routing rule, then applies the section states. Only
        the nodes whose processor changes are edited; when any is, the chain is suspended around the edits. With
        replacement fades on, processors that no block can run yet are prepared before, and a processor that
        gives way to another in the same node, and is placed nowhere else, is crossfaded into it over
        replacementFadeMs; when every edit is such a replacement by a processor no block has run (a program
        change across models), the graphs take the edits while blocks run, without a suspension, so no block
        falls silent, and one block may see only some graphs edited. */
    void rebuildRouting();

    /** Turns the replacement crossfades on or off (off by default). While on, a processor that left its slot keeps
        running until its fade is over (isFadingOut), so its owner must keep it alive and must neither reset it nor
        hand it to another chain until then, or until stopFadingOut. Message thread. */
    void setReplacementFades(bool on) noexcept { replacementFades = on; }

    /** Whether the processor still sounds in a replacement fade. Message thread. */
    bool isFadingOut(const Processor* processor) const noexcept;

    /** Ends at once every replacement fade out from the processor (null: nothing), so that it may be reset and
        placed again; when there was one, waits for the block in progress, which may still run it (the block is
        neither held up nor silenced). Message thread. */
    void stopFadingOut(const Processor* processor);

    /** Sets the override modes of the slot processors and the cabinet mergers from parameters 0 to 3: stompboxes
        and effects without forced refresh (a processor settling or in its tail keeps its routines until that
        ends), amplifier and mergers with it. Any thread; allocates nothing. */
    void applySectionStates() noexcept;

    /** Blends the two cabinets' speaker loads by the balance and hands them to both amplifier processors (nothing
        when slot 4 is empty). Any thread, also the audio thread: allocates nothing, and calls made meanwhile by
        another thread are folded into the running one, so the amplifier never receives loads from two threads at
        once. */
    void updateSpeakerLoad() noexcept;

    /** A rate that is not finite or not above 0 is ignored (the previous rate stays); otherwise as the base, with
        the chain suspended. The cabinets are then settled: their microphones at the newest position without a fade,
        the cabinets last handed over taken and every response built, so the next block already sounds them.
        Message thread, not while the host processes; allocates. */
    void setSampleRate(float rate) override;

    /** A size of 0 or less is ignored; otherwise as the base, with the chain suspended, and the cabinets settled as
        after a rate. Message thread, not while the host processes; allocates. */
    void setBlockSize(int32_t size) override;

    /** Offline rendering (true): every cabinet response rebuild completes on the audio thread before the block that
        needs it, so two renders are sample-identical whatever the machine's timing; real time (false, the default):
        rebuilds run on the rebuild worker. Any thread, also the audio thread at a block start; allocates nothing. */
    void setRebuildsInline(bool inlineRebuilds) noexcept;

    /** Latency of the left or mono path in samples: pre graph left, oversampler, cabinet merger left and post graph
        mono, summed in single precision. The same in every layout. */
    float getProcessingLatency() const override;

    /** "Cab1IRPath" and "Cab2IRPath": the check of convolver 1 left or 2 left for its key "IRPath0"; any other key
        "OK". Message thread. */
    Vantor::Result validateMetadata(const Vantor::String& key, const Vantor::Variant& value) override;

    /** 0 to 3 section states, 4 to 21 the cabinet processors' controls, 22 the balance; above 22 nothing. Any
        thread; allocates nothing. */
    void applyParameterValue(int index, float value) noexcept override;

    /** The six keys as the class comment says; any other key nothing. Message thread; may allocate. */
    void applyMetadata(const Vantor::String& key, const Vantor::Variant& value) override;

    // Read access to the stages, for the product's views and for tests. Channel 0 is left or mono, 1 right;
    // cabinet 1 or 2.

    const Graph& getPreGraph(int channel) const noexcept;
    const Graph& getOversampledGraph(int channel) const noexcept;
    const Graph& getPostGraphMono() const noexcept { return postGraphMono; }
    const Graph& getPostGraphMonoToStereo() const noexcept { return postGraphMonoToStereo; }
    const Graph& getPostGraphStereo() const noexcept { return postGraphStereo; }
    const Oversampler& getOversampler() const noexcept { return oversampler; }
    const Merger& getCabinetMerger(int channel) const noexcept;
    const Vantor::Azimut4& getCabinetProcessor(int cabinet, int channel) const noexcept;
    const Convolver& getConvolver(int cabinet, int channel) const noexcept;
    /** A copy of cabinet 1's or 2's speaker load. Any thread. */
    ZelvikCabinet::SpeakerLoad getSpeakerLoad(int cabinet) const noexcept;
    /** Processor 0 or 1 of a slot, null when empty. Any thread. */
    Processor* getSlotProcessor(int slot, int index) const noexcept;

protected:
    /** Pre graphs at the rate; the oversampling factor for the rate (the smallest power of two that brings it to
        176.4 kHz or more, at most 8); then the oversampler, mergers and post graphs. */
    void prepareSampleRate(float rate) override;
    /** Every stage in stage order; nothing for n <= 0. */
    void prepareBlockSize(int32_t n) override;
    /** Every stage in stage order; while the chain is suspended, done by the next block instead. */
    void resetState() noexcept override;
    void tempoChanged(float bpm) noexcept override;

    // Kernels. Blocks never exceed the prepared block size (the block path splits host blocks): asserted, and a
    // longer block is run in pieces of that size. Before any block size is prepared, and while suspended, the
    // outputs are silent.
    void processMono(const double* input, double* output, int32_t numSamples) noexcept override;
    void processMonoToStereo(const double* input, double* outputL, double* outputR,
                             int32_t numSamples) noexcept override;
    void processStereo(const double* inputL, const double* inputR, double* outputL, double* outputR,
                       int32_t numSamples) noexcept override;
    using Processor::processMono;
    using Processor::processMonoToStereo;
    using Processor::processStereo;

private:
    class PassGuard;
    class SuspendScope;

    /** What the message thread knows of one slot. */
    struct SlotRecord
    {
        Processor* processors[2] = {nullptr, nullptr};
        bool oversampled = false;
        bool occupied() const noexcept { return processors[0] != nullptr; }
    };

    enum GraphIndex
    {
        preLeft,
        preRight,
        oversampledLeft,
        oversampledRight,
        postMono,
        postMonoToStereo,
        postStereo,
        numGraphs
    };

    void storeSlot(int slot, const SlotRecord& record) noexcept;
    void publishAmplifier() noexcept;
    void pushSpeakerLoad() noexcept;
    void applyCabinetModel(int cabinet, const Vantor::Variant& value);
    void applyCabinetType(int cabinet, const Vantor::Variant& value);
    void resetStages() noexcept;
    void settleCabinets();
    Graph& graph(GraphIndex index) noexcept;
    static void silence(double* output, int32_t numSamples) noexcept;

    Graph preGraphLeft;
    Graph preGraphRight;
    Graph postGraphMono;
    Graph postGraphMonoToStereo;
    Graph postGraphStereo;
    Oversampler oversampler;
    Graph* oversampledGraphLeft = nullptr;  // owned by the oversampler
    Graph* oversampledGraphRight = nullptr; // owned by the oversampler
    Vantor::Azimut4 cabinet1Left;
    Vantor::Azimut4 cabinet1Right;
    Vantor::Azimut4 cabinet2Left;
    Vantor::Azimut4 cabinet2Right;
    Convolver convolver1Left;
    Convolver convolver1Right;
    Convolver convolver2Left;
    Convolver convolver2Right;
    std::array<std::atomic<double>, ZelvikCabinet::speakerLoadSize> speakerLoad1;
    std::array<std::atomic<double>, ZelvikCabinet::speakerLoadSize> speakerLoad2;
    Merger cabinetMergerLeft;
    Merger cabinetMergerRight;

    // Message thread: the slots and what each graph holds under each slot key.
    std::array<SlotRecord, numSlots> slots;
    Processor* placed[numGraphs][numSlots] = {};
    // Any thread: the slot processors and the amplifier part of slot 4, as the audio thread may read them.
    std::atomic<Processor*> liveProcessors[numSlots][2] = {};
    std::atomic<Vantor::AmpSimulatorProcessor<double>*> amplifiers[2] = {};

    ZelvikCabinetManager* cabinetManager;

    bool replacementFades = false; // message thread
    std::atomic<int32_t> activePasses{0};
    std::atomic<int32_t> suspensions{0};
    std::atomic<bool> resetPending{false};
    std::atomic<bool> speakerLoadBusy{false};
    std::atomic<int32_t> speakerLoadRequests{0};
};
