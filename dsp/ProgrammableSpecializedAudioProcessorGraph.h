#pragma once

#include "dsp/ProgrammableSpecializedAudioProcessor.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Vantor {

template <typename T>
class ProgrammableSpecializedAudioProcessorGraph;

/** Runs a chain of programmable processors in series, in place, ordered by an integer key (the chain keys its
    nodes by module slot). The graph does not own the processors.

    The chain is a singly published list of nodes between a fixed entry node (the smallest key) and a fixed exit
    node (the largest). Each ordinary node wraps one processor and is a processor in its own right (its own rate,
    block size, tempo and mode). In mono-to-stereo use the chain runs mono up to the first node whose processor
    supports the mono-to-stereo layout and is not bypassed, and stereo after it; when none splits, the mono result
    is copied to both channels.

    Edits while audio runs: setNodeProcessor and removeNode run on one editing thread and may overlap blocks. A node
    is fully built and linked to its successor before its predecessor publishes it; a removed node is bypassed by
    its predecessor but keeps its own link, so a block still inside it finishes the chain. Removed nodes are freed
    by a later edit (or the destructor) once the audio thread has shown that it left every block that could have
    reached them; nothing is freed by count. A replaced or removed processor may still run in the block in
    progress: its owner keeps it alive until that block has ended.

    Crossfaded replacement: a node that takes the place of another may keep the processor it replaces running beside
    its own for a fade (both on the same input, the output crossfaded along a raised cosine from the old processor's
    output to the new one's), after which the old processor is left alone for good. At rest this costs one atomic
    load per node and block. A reset, a new rate or a new block size ends every fade at once.

    Every node takes the graph's rate, block size and tempo when it is placed; rate, block size, reset, tempo and
    channel information reach every node and processor, whether or not a node already had the value. A tempo
    change on the audio thread reaches a node placed concurrently at the latest at the next block.

    Threads: blocks, reset and tempo changes on the audio thread (or any one thread while no block runs); edits on
    the editing thread; rate, block size and channel information while not processing. Blocks allocate nothing.
*/
template <>
class ProgrammableSpecializedAudioProcessorGraph<double> : public SpecializedAudioProcessor<double>
{
public:
    using Processor = ProgrammableSpecializedAudioProcessor<double>;

    /** One link of the chain; ordinary nodes listen to their processor's parameter changes. */
    class Node : public SpecializedAudioProcessor<double>, public ProgrammableComponent::ParameterChangeListener
    {
    public:
        enum class Kind : int32_t
        {
            Ordinary = 0,
            Entry = 1,
            Exit = 2
        };

        /** Which routine a mono-to-stereo pass uses at this node. */
        enum class Route : uint8_t
        {
            PassMono, ///< the processor runs mono and the pass stays mono
            SplitHere ///< the processor turns the pass stereo
        };

        /** A node for processor (none for the entry and exit nodes) with its channel counts and rate (2, 2 and
            44100 Hz without one); an ordinary node chooses its route and starts listening to the processor.
            Allocates; editing thread. */
        Node(Processor* processor, int32_t key, Kind kind);

        /** Stops listening to the processor. */
        ~Node() override;

        Processor* getProcessor() const noexcept { return processor; }
        Processor* getProgrammableProcessor() const noexcept { return processor; }
        const Node* getNext() const noexcept { return next.load(std::memory_order_seq_cst); }
        int32_t getKey() const noexcept { return key; }
        Kind getKind() const noexcept { return kind; }
        Route getRoute() const noexcept { return route.load(std::memory_order_relaxed); }

        /** Chooses the route again: split only when the processor supports mono to stereo and is not bypassed.
            Any thread (it may run on the audio thread); allocates nothing. */
        void parameterChanged(ProgrammableComponent& component, int index, float value) noexcept override;

        /** Metadata does not change the route. */
        void metadataChanged(ProgrammableComponent& component, const String& key, const Variant& value) override;

        /** The processor this node still fades out from, null once the fade is over (or when there is none). Any
            thread; once it has read null, the audio thread no longer runs that processor here. */
        Processor* getLeavingProcessor() const noexcept { return leaving.load(std::memory_order_acquire); }

    protected:
        void processMono(const double* input, double* output, int32_t numSamples) noexcept override;
        void processMonoToStereo(const double* input, double* output0, double* output1,
                                 int32_t numSamples) noexcept override;
        void processStereo(const double* inputL, const double* inputR, double* outputL, double* outputR,
                           int32_t numSamples) noexcept override;
        using SpecializedAudioProcessor<double>::processMono;
        using SpecializedAudioProcessor<double>::processMonoToStereo;
        using SpecializedAudioProcessor<double>::processStereo;

    private:
        friend class ProgrammableSpecializedAudioProcessorGraph<double>;

        void stopListening();
        /** Editing thread, before the node is published: fade from `from` over `length` samples, with scratch for
            blocks of up to `capacity` samples. Allocates. */
        void startFadeFrom(Processor* from, int32_t length, int32_t capacity);
        /** Audio thread (or while no block runs): the fade is over. */
        void endFade() noexcept { leaving.store(nullptr, std::memory_order_release); }
        /** Crossfades n samples of the leaving processor's output (scratch) into output and ends the fade once it
            has run its length. Audio thread. */
        void advanceFade(double* output0, double* output1, int32_t n) noexcept;

        Processor* const processor;
        const int32_t key;
        const Kind kind;
        std::atomic<Node*> next{nullptr};
        std::atomic<Route> route{Route::PassMono};
        bool listening = false;
        // The crossfade from the replaced processor: written before publication, then by the audio thread only.
        std::atomic<Processor*> leaving{nullptr};
        int32_t fadePosition = 0;
        int32_t fadeLength = 0;
        int32_t fadeCapacity = 0;
        std::unique_ptr<double[]> fadeScratch; // two channels of fadeCapacity samples
    };

    /** An empty chain (entry and exit nodes only). Allocates. */
    ProgrammableSpecializedAudioProcessorGraph(int32_t numInputs, int32_t numOutputs, float sampleRate);

    /** Frees every node, in the chain or removed; the processors are left to their owners. Not while processing. */
    ~ProgrammableSpecializedAudioProcessorGraph() override;

    /** Prepares processor with the graph's rate, block size (1024 while the graph's is unset) and tempo, then puts
        it in the node of key: a new node in key order, or in place of the node that has the key (the old
        processor is neither reset nor deleted). Keys must lie strictly between the entry and exit keys; others,
        and a missing processor, are ignored. With fadeMs above 0, a replacement of another processor with the
        same channel counts and layouts crossfades from it over fadeMs (at least one sample): the old processor
        then keeps running in the new node until the fade is over (see getLeavingProcessor), so its owner must
        keep it alive, unreset and out of every other node until then. Editing thread; allocates (never on the
        audio thread). */
    void setNodeProcessor(int32_t key, Processor* processor, float fadeMs = 0.0f);

    /** Gives processor the rate, block size and tempo setNodeProcessor would give it, without placing it: for a
        processor that no block can run yet, so that placing it later is quick. Editing thread; allocates. */
    void prepareProcessor(Processor& processor) const;

    /** Whether a node still fades out from processor. Editing thread. */
    bool isFadingOut(const Processor* processor) const noexcept;

    /** Ends at once every fade out from processor, so that it may be placed again or reset; when there was one,
        waits for the block in progress (if any), which may still run it. Editing thread; the audio thread neither
        waits nor changes its output for it. */
    void stopFadingOut(const Processor* processor) noexcept;

    /** Takes the node of key out of the chain; nothing when there is none. Its processor is left alone. Editing
        thread. */
    void removeNode(int32_t key);

    /** The entry node; walk getNext to the exit node. Editing thread. */
    const Node* getInputNode() const noexcept { return inputNode.get(); }

    /** Removed nodes not yet freed. Editing thread. */
    int32_t getNumDetachedNodes() const noexcept { return static_cast<int32_t>(detachedNodes.size()); }

    /** Sum of the processors' latencies in samples. Editing thread or audio thread. */
    float getProcessingLatency() const override;

protected:
    void prepareSampleRate(float rate) override;
    void prepareBlockSize(int32_t size) override;
    void resetState() noexcept override;
    void tempoChanged(float bpm) noexcept override;
    void channelInfoChanged(int32_t index, const ChannelInfo& info) override;

    void processMono(const double* input, double* output, int32_t numSamples) noexcept override;
    void processMonoToStereo(const double* input, double* output0, double* output1,
                             int32_t numSamples) noexcept override;
    void processStereo(const double* inputL, const double* inputR, double* outputL, double* outputR,
                       int32_t numSamples) noexcept override;
    using SpecializedAudioProcessor<double>::processMono;
    using SpecializedAudioProcessor<double>::processMonoToStereo;
    using SpecializedAudioProcessor<double>::processStereo;

private:
    struct Detached
    {
        std::unique_ptr<Node> node;
        uint64_t stamp; // the pass counter when the node left the chain
    };

    class PassScope;

    std::unique_ptr<Node> makeNode(int32_t key, Processor* processor);
    void link(Node* previous, Node* node);
    void detach(Node* previous, Node* node);
    void freeDetachedNodes();
    void syncTempo(Node& node) noexcept;
    void endFades() noexcept;

    std::unique_ptr<Node> inputNode;
    Node* outputNode;
    std::vector<Detached> detachedNodes;
    // Odd while the audio thread is inside a pass over the chain; it counts every entry and exit.
    std::atomic<uint64_t> passCounter{0};
};

} // namespace Vantor
