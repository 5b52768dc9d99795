/*
 * Runs audio through a linked chain of processors while an editing thread may insert, replace or
 * remove links without locking. A block follows the atomic next pointers from entry to exit; the
 * first node reads the caller's input and later ones work in place on the output. An edit
 * completes a node, publishes it with one pointer store, and parks the node it unlinked with a
 * stamp of the pass counter. PassScope keeps that counter odd during a pass, which tells the
 * editing side when a parked node can go. Rate and block size changes take no such guard, so they
 * must not overlap a pass.
 */
#include "dsp/ProgrammableSpecializedAudioProcessorGraph.h"

#include "dsp/RaisedCosineFade.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

namespace Vantor {

namespace {

using Graph = ProgrammableSpecializedAudioProcessorGraph<double>;

// The entry and exit nodes hold the two extreme keys and edits refuse both, so an accepted key has
// a node below it and one above it, and the search for its place cannot run off the end.
constexpr int32_t entryKey = std::numeric_limits<int32_t>::min();
constexpr int32_t exitKey = std::numeric_limits<int32_t>::max();
constexpr int32_t defaultBlockSize = 1024;
constexpr int32_t bypassed = static_cast<int32_t>(ProcessingMode::Bypassed);

Graph::Node::Route routeFor(const Graph::Processor& p, bool considerBypass) noexcept
{
    const bool splits = p.getLayoutSupport(static_cast<int32_t>(ChannelLayout::MonoToStereo)) &&
                        !(considerBypass && p.getProcessingMode() == bypassed);
    return splits ? Graph::Node::Route::SplitHere : Graph::Node::Route::PassMono;
}

void copySamples(const double* source, double* destination, int32_t n) noexcept
{
    // In-place calls pass the same pointer twice and cost nothing here. The n > 0 test also keeps
    // a negative count from becoming a huge size_t, and memmove allows buffers that partly
    // overlap.
    if (n > 0 && source != destination)
        std::memmove(destination, source, static_cast<size_t>(n) * sizeof(double));
}

// Tempos compare by bits, so that a NaN tempo (which never equals itself) is passed on once and not every block.
bool sameTempo(float a, float b) noexcept
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

// --- node
// -------------------------------------------------------------------------------------------------------------

Graph::Node::Node(Processor* p, int32_t nodeKey, Kind nodeKind)
    : SpecializedAudioProcessor<double>(p != nullptr ? p->getNumInputs() : 2, p != nullptr ? p->getNumOutputs() : 2,
                                        p != nullptr ? p->getSampleRate() : 44100.0f),
      processor(p), key(nodeKey), kind(nodeKind)
{
    if (processor != nullptr) {
        // The route is stored before the listener is registered, so this first choice cannot
        // overwrite a newer one made by parameterChanged.
        route.store(routeFor(*processor, false), std::memory_order_relaxed);
        processor->addParameterChangeListener(this);
        listening = true;
    }
}

Graph::Node::~Node()
{
    stopListening();
}

void Graph::Node::stopListening()
{
    // Runs once when the node is unlinked and again from the destructor. The flag makes the second
    // call do nothing, so a parked node can be freed after its processor is gone; it also keeps
    // the entry and exit nodes from using their null processor.
    if (listening) {
        processor->removeParameterChangeListener(this);
        listening = false;
    }
}

// Every parameter change triggers a fresh choice, whichever parameter it was. The route stands
// alone and guards no other data, so relaxed order is enough.
void Graph::Node::parameterChanged(ProgrammableComponent&, int, float) noexcept
{
    if (processor != nullptr)
        route.store(routeFor(*processor, true), std::memory_order_relaxed);
}

void Graph::Node::metadataChanged(ProgrammableComponent&, const String&, const Variant&) {}

void Graph::Node::startFadeFrom(Processor* from, int32_t length, int32_t capacity)
{
    // One allocation holds both channels: the first starts at 0, the second at capacity. The plain
    // fields need no ordering of their own, because the sequentially consistent store that later
    // links the node publishes them together with leaving.
    fadeScratch = std::make_unique<double[]>(2 * static_cast<size_t>(capacity));
    fadeCapacity = capacity;
    fadeLength = length;
    fadePosition = 0;
    leaving.store(from, std::memory_order_relaxed);
}

void Graph::Node::advanceFade(double* output0, double* output1, int32_t n) noexcept
{
    crossfadeRaisedCosine(fadeScratch.get(), output0, n, fadePosition, fadeLength);
    if (output1 != nullptr)
        crossfadeRaisedCosine(fadeScratch.get() + fadeCapacity, output1, n, fadePosition, fadeLength);
    // The position moves by whole blocks and may pass the length. With a length of 441 and blocks
    // of 128 it goes 128, 256, 384, 512, so the fourth block ends the fade.
    fadePosition += n;
    if (fadePosition >= fadeLength)
        endFade();
}

// During a fade the leaving processor runs first, into the scratch, because the input may be the output buffer.
// A block longer than the scratch (not prepared for) ends the fade at once.

void Graph::Node::processMono(const double* input, double* output, int32_t n) noexcept
{
    if (processor == nullptr) {
        copySamples(input, output, n);
        return;
    }
    // The pointer is read once per block. If stopFadingOut clears it meanwhile, this block still
    // finishes its crossfade with the local copy, which is why that method waits for the pass to
    // end.
    Processor* const from = leaving.load(std::memory_order_seq_cst);
    if (from != nullptr && n <= fadeCapacity) {
        from->processMonoDouble(input, fadeScratch.get(), n);
        processor->processMonoDouble(input, output, n);
        advanceFade(output, nullptr, n);
        return;
    }
    if (from != nullptr)
        endFade();
    processor->processMonoDouble(input, output, n);
}

void Graph::Node::processMonoToStereo(const double* input, double* output0, double* output1, int32_t n) noexcept
{
    if (processor == nullptr) {
        copySamples(input, output0, n);
        // The second copy reads output0, not input, so it relies on the copy before it.
        copySamples(output0, output1, n);
        return;
    }
    Processor* const from = leaving.load(std::memory_order_seq_cst);
    if (from != nullptr && n <= fadeCapacity) {
        from->processMonoToStereoDouble(input, fadeScratch.get(), fadeScratch.get() + fadeCapacity, n);
        processor->processMonoToStereoDouble(input, output0, output1, n);
        advanceFade(output0, output1, n);
        return;
    }
    if (from != nullptr)
        endFade();
    processor->processMonoToStereoDouble(input, output0, output1, n);
}

void Graph::Node::processStereo(const double* inputL, const double* inputR, double* outputL, double* outputR,
                                int32_t n) noexcept
{
    if (processor == nullptr) {
        copySamples(inputL, outputL, n);
        copySamples(inputR, outputR, n);
        return;
    }
    Processor* const from = leaving.load(std::memory_order_seq_cst);
    if (from != nullptr && n <= fadeCapacity) {
        from->processStereoDouble(inputL, inputR, fadeScratch.get(), fadeScratch.get() + fadeCapacity, n);
        processor->processStereoDouble(inputL, inputR, outputL, outputR, n);
        advanceFade(outputL, outputR, n);
        return;
    }
    if (from != nullptr)
        endFade();
    processor->processStereoDouble(inputL, inputR, outputL, outputR, n);
}

// --- pass guard ---------------------------------------------------------------------------------------------------

// Brackets every walk of the chain by the audio thread. The editing thread stamps a removed node with the counter
// read after unlinking it (both sequentially consistent): an even stamp means no pass was running, so every later
// pass starts after the unlink and cannot reach the node; an odd stamp names the pass that might be inside it, and
// the node is free once the counter has moved on.
class Graph::PassScope
{
public:
    explicit PassScope(std::atomic<uint64_t>& c) noexcept : counter(c)
    {
        // Entry makes the counter odd and exit makes it even again. Scopes on one counter must not
        // nest or overlap, because a second entry would make it even while a pass is still
        // running.
        counter.fetch_add(1, std::memory_order_seq_cst);
    }
    // The release order pairs with the loads on the editing thread: once that thread sees the new
    // count, everything the pass did with a node has happened before the node is deleted.
    ~PassScope() { counter.fetch_add(1, std::memory_order_release); }
    PassScope(const PassScope&) = delete;
    PassScope& operator=(const PassScope&) = delete;

private:
    std::atomic<uint64_t>& counter;
};

// --- graph --------------------------------------------------------------------------------------------------------

Graph::ProgrammableSpecializedAudioProcessorGraph(int32_t numInputs, int32_t numOutputs, float sampleRate)
    : SpecializedAudioProcessor<double>(numInputs, numOutputs, sampleRate),
      inputNode(std::make_unique<Node>(nullptr, entryKey, Node::Kind::Entry)),
      outputNode(new Node(nullptr, exitKey, Node::Kind::Exit))
{
    inputNode->next.store(outputNode, std::memory_order_seq_cst);
}

Graph::~ProgrammableSpecializedAudioProcessorGraph()
{
    // The entry node belongs to its unique_ptr, so the walk starts after it and deletes the rest,
    // the exit node included. Deleting a linked node unregisters its listener, so processors still
    // in the chain must be alive here.
    Node* node = inputNode->next.load(std::memory_order_relaxed);
    while (node != nullptr) {
        Node* following = node->next.load(std::memory_order_relaxed);
        delete node;
        node = following;
    }
    // Stamps are not checked, which is one more reason why no pass may be running.
    detachedNodes.clear();
}

void Graph::prepareProcessor(Processor& processor) const
{
    processor.setSampleRate(getSampleRate());
    processor.setBlockSize(getBlockSize() >= 1 ? getBlockSize() : defaultBlockSize);
    processor.setTempo(getTempo());
}

bool Graph::isFadingOut(const Processor* processor) const noexcept
{
    // Idle nodes have a null leaving processor, so without the null test in the loop a null
    // argument would match the first of them.
    for (const Node* node = inputNode.get(); node != nullptr; node = node->next.load(std::memory_order_relaxed))
        if (processor != nullptr && node->getLeavingProcessor() == processor)
            return true;
    return false;
}

void Graph::stopFadingOut(const Processor* processor) noexcept
{
    bool ended = false;
    for (Node* node = inputNode.get(); node != nullptr; node = node->next.load(std::memory_order_relaxed)) {
        if (processor != nullptr && node->getLeavingProcessor() == processor) {
            // The store must come before the counter is read below. In the other order a pass
            // could start in between, still read the old pointer, and not be waited for.
            node->leaving.store(nullptr, std::memory_order_seq_cst);
            ended = true;
        }
    }
    if (!ended)
        return;
    // As for a detached node: a pass that starts after the stores reads them (the nodes read the processor
    // sequentially consistent), so only the pass in progress, if any, can still run the processor.
    const uint64_t stamp = passCounter.load(std::memory_order_seq_cst);
    // With a stamp of 7 the loop ends as soon as the counter reads 8 or more; a stamp of 8 needs
    // no wait. It waits for any change, not for an even value, since the next pass may already
    // have made it 9. Calling this from inside a pass would spin forever.
    if ((stamp & 1) != 0)
        while (passCounter.load(std::memory_order_seq_cst) == stamp)
            std::this_thread::yield();
}

void Graph::endFades() noexcept
{
    for (Node* node = inputNode.get(); node != nullptr; node = node->next.load(std::memory_order_seq_cst))
        node->endFade();
}

// The processor has to be prepared before the node is constructed, because the node's constructor
// copies its sample rate from the processor. Only block size and tempo are then left to set on the
// node.
std::unique_ptr<Graph::Node> Graph::makeNode(int32_t key, Processor* processor)
{
    // Everything a block could touch is prepared before the node is published.
    prepareProcessor(*processor);
    const int32_t size = getBlockSize() >= 1 ? getBlockSize() : defaultBlockSize;
    auto node = std::make_unique<Node>(processor, key, Node::Kind::Ordinary);
    node->setBlockSize(size);
    node->setTempo(getTempo());
    return node;
}

void Graph::link(Node* previous, Node* node)
{
    // The new node gets its successor first; published the other way round, a block could enter it
    // and find a null link. Relaxed reads are enough here because only the editing thread writes
    // the links.
    node->next.store(previous->next.load(std::memory_order_relaxed), std::memory_order_relaxed);
    previous->next.store(node, std::memory_order_seq_cst);
}

void Graph::detach(Node* previous, Node* node)
{
    // The node keeps its own link, so a pass inside it goes on down the chain.
    previous->next.store(node->next.load(std::memory_order_relaxed), std::memory_order_seq_cst);
    // The counter is read only after the unlink. A stamp taken earlier could be even although a
    // pass began before the unlink and reached the node.
    const uint64_t stamp = passCounter.load(std::memory_order_seq_cst);
    node->stopListening();
    detachedNodes.push_back({std::unique_ptr<Node>(node), stamp});
}

void Graph::freeDetachedNodes()
{
    const uint64_t now = passCounter.load(std::memory_order_acquire);
    size_t kept = 0;
    for (size_t i = 0; i < detachedNodes.size(); ++i) {
        const uint64_t stamp = detachedNodes[i].stamp;
        // A stamp of 12 can be freed at once; a stamp of 13 is kept while the counter still reads
        // 13 and goes once it reads 14 or more. Nodes unlinked during one pass share its stamp, so
        // a block following links from one parked node to another finds them all still allocated.
        const bool safe = (stamp & 1) == 0 || now != stamp;
        // Kept entries move to the front in order. Freed nodes are deleted when an entry is moved
        // over them or by the resize below. An entry that stays in its place is moved onto itself,
        // which unique_ptr survives.
        if (!safe)
            detachedNodes[kept++] = std::move(detachedNodes[i]);
    }
    detachedNodes.resize(kept);
}

void Graph::setNodeProcessor(int32_t key, Processor* processor, float fadeMs)
{
    if (processor == nullptr || key == entryKey || key == exitKey)
        return;
    freeDetachedNodes();
    // Room for the parked node is made before the chain changes, so the push_back after the unlink
    // cannot fail for lack of memory and lose the node.
    detachedNodes.reserve(detachedNodes.size() + 1);

    Node* node = inputNode.get();
    for (Node* successor = node->next.load(std::memory_order_relaxed); successor != nullptr;
         node = successor, successor = successor->next.load(std::memory_order_relaxed)) {
        // This branch also runs when the same processor is placed again: it gets a fresh node
        // without a fade. If the old node was itself still fading, its leaving processor is not
        // carried over; a new fade starts from the replaced processor alone.
        if (successor->key == key) {
            // A replacement is a fresh node in the same place, so the audio thread never sees a node whose
            // processor, channel counts or route change under it.
            std::unique_ptr<Node> replacement = makeNode(key, processor);
            Processor* const replaced = successor->processor;
            if (fadeMs > 0.0f && replaced != nullptr && replaced != processor &&
                replaced->getNumInputs() == processor->getNumInputs() &&
                replaced->getNumOutputs() == processor->getNumOutputs() &&
                routeFor(*replaced, false) == routeFor(*processor, false)) {
                // Rounds up to whole samples: 5 ms at 44100 Hz is 220.5, so 221. A tiny time such
                // as 0.01 ms gives 0.441 and becomes 1, so the length is never 0.
                const double samples = std::ceil(static_cast<double>(fadeMs) * getSampleRate() / 1000.0);
                replacement->startFadeFrom(replaced, static_cast<int32_t>(std::max(1.0, samples)),
                                           replacement->getBlockSize());
            }
            // The replacement takes over the old successor before the predecessor points to it.
            // The old node's own link stays as it was, so a block inside it still reaches the
            // exit.
            replacement->next.store(successor->next.load(std::memory_order_relaxed), std::memory_order_relaxed);
            node->next.store(replacement.release(), std::memory_order_seq_cst);
            const uint64_t stamp = passCounter.load(std::memory_order_seq_cst);
            // Each node registers itself as a listener, so removing the old one leaves the
            // replacement registered even when both wrap the same processor.
            successor->stopListening();
            detachedNodes.push_back({std::unique_ptr<Node>(successor), stamp});
            return;
        }
        // Keys rise strictly along the chain, so exactly one gap fits. With nodes 2 and 5, key 3
        // passes node 2 and is linked before node 5.
        if (node->key < key && successor->key > key) {
            link(node, makeNode(key, processor).release());
            return;
        }
    }
}

void Graph::removeNode(int32_t key)
{
    if (key == entryKey || key == exitKey)
        return;
    freeDetachedNodes();
    Node* node = inputNode.get();
    for (Node* successor = node->next.load(std::memory_order_relaxed); successor != nullptr;
         node = successor, successor = successor->next.load(std::memory_order_relaxed)) {
        if (successor->key == key) {
            detachedNodes.reserve(detachedNodes.size() + 1);
            detach(node, successor);
            return;
        }
        // The keys are sorted, so once a larger one appears the key cannot follow.
        if (successor->key > key)
            return;
    }
}

float Graph::getProcessingLatency() const
{
    float sum = 0.0f;
    // Counts the processor each linked node wraps. One that is only fading out adds nothing, so
    // the sum describes the chain as it will be after the fade.
    for (const Node* node = inputNode.get(); node != nullptr; node = node->getNext())
        if (node->processor != nullptr)
            sum += node->processor->getLatency();
    return sum;
}

void Graph::prepareSampleRate(float rate)
{
    // A fade's length was counted in samples at the old rate, and the loop below does not reach
    // the leaving processor, so a running fade cannot go on.
    endFades();
    for (Node* node = inputNode.get(); node != nullptr; node = node->next.load(std::memory_order_relaxed)) {
        if (node->processor != nullptr)
            node->processor->setSampleRate(rate);
        node->setSampleRate(rate);
    }
}

void Graph::prepareBlockSize(int32_t size)
{
    // The fade scratch was sized for the old block size and is not reallocated here.
    endFades();
    for (Node* node = inputNode.get(); node != nullptr; node = node->next.load(std::memory_order_relaxed)) {
        if (node->processor != nullptr)
            node->processor->setBlockSize(size);
        node->setBlockSize(size);
    }
}

void Graph::channelInfoChanged(int32_t index, const ChannelInfo& info)
{
    for (Node* node = inputNode.get(); node != nullptr; node = node->next.load(std::memory_order_relaxed)) {
        if (node->processor != nullptr)
            node->processor->setChannelInfo(index, info);
        node->setChannelInfo(index, info);
    }
}

void Graph::resetState() noexcept
{
    // A reset may overlap an edit just as a block may, so it counts as a pass; this keeps a node
    // being walked from being freed.
    PassScope pass(passCounter);
    endFades();
    for (Node* node = inputNode.get(); node != nullptr; node = node->next.load(std::memory_order_seq_cst)) {
        if (node->processor != nullptr)
            node->processor->reset();
        node->reset();
    }
}

void Graph::syncTempo(Node& node) noexcept
{
    const float bpm = getTempo();
    // The node's own tempo records what its processor was last given, so the two must be set
    // together. Blocks check this at each node, which is how a node linked behind the walk of a
    // tempo change still catches up.
    if (!sameTempo(node.getTempo(), bpm)) {
        if (node.processor != nullptr)
            node.processor->setTempo(bpm);
        node.setTempo(bpm);
    }
}

// The argument is unused: syncTempo reads getTempo, so the new tempo has to be stored before this
// hook runs.
void Graph::tempoChanged(float) noexcept
{
    // Every node is visited: one that already has the tempo must not stop the change from reaching those after it.
    PassScope pass(passCounter);
    for (Node* node = inputNode.get(); node != nullptr; node = node->next.load(std::memory_order_seq_cst))
        syncTempo(*node);
}

void Graph::processMono(const double* input, double* output, int32_t n) noexcept
{
    PassScope pass(passCounter);
    const double* source = input;
    // The loop compares with the exit node, not with null. That holds because edits refuse the
    // exit key, so this node stays last for the graph's lifetime.
    for (Node* node = inputNode->next.load(std::memory_order_seq_cst); node != outputNode;
         node = node->next.load(std::memory_order_seq_cst)) {
        syncTempo(*node);
        node->processMonoDouble(source, output, n);
        source = output;
    }
    // Copies only when the chain is empty and source is still the input; after any node has run,
    // source equals output and the call returns at once.
    copySamples(source, output, n);
}

void Graph::processStereo(const double* inputL, const double* inputR, double* outputL, double* outputR,
                          int32_t n) noexcept
{
    PassScope pass(passCounter);
    const double* sourceL = inputL;
    const double* sourceR = inputR;
    for (Node* node = inputNode->next.load(std::memory_order_seq_cst); node != outputNode;
         node = node->next.load(std::memory_order_seq_cst)) {
        syncTempo(*node);
        node->processStereoDouble(sourceL, sourceR, outputL, outputR, n);
        sourceL = outputL;
        sourceR = outputR;
    }
    copySamples(sourceL, outputL, n);
    copySamples(sourceR, outputR, n);
}

void Graph::processMonoToStereo(const double* input, double* output0, double* output1, int32_t n) noexcept
{
    PassScope pass(passCounter);
    const double* source = input;
    bool stereo = false;
    for (Node* node = inputNode->next.load(std::memory_order_seq_cst); node != outputNode;
         node = node->next.load(std::memory_order_seq_cst)) {
        syncTempo(*node);
        // Once split, the pass stays stereo, so a later node marked SplitHere runs its stereo
        // routine. With nodes mono, split, mono, the first writes output0, the second reads it and
        // fills both outputs, and the third works on both in place.
        if (stereo) {
            node->processStereoDouble(output0, output1, output0, output1, n);
        } else if (node->getRoute() == Node::Route::SplitHere) {
            node->processMonoToStereoDouble(source, output0, output1, n);
            stereo = true;
        } else {
            node->processMonoDouble(source, output0, n);
            source = output0;
        }
    }
    // No node split the pass, so output1 has not been written yet. With an empty chain the first
    // call brings the input over; otherwise it does nothing and only the copy to output1 remains.
    if (!stereo) {
        copySamples(source, output0, n);
        copySamples(output0, output1, n);
    }
}

} // namespace Vantor
