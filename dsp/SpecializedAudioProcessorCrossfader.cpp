/*
 * Changes parameters of a processor without a jump by running two copies of it and fading from the
 * heard one to the idle one. A change to a registered parameter is published by the setter and
 * picked up at the start of a block; the idle copy takes it, and once that copy is ready both run
 * on the same input while their outputs are mixed. At the end the roles swap and the former
 * current copy takes the new values too. The phase moves from idle through starting and fading,
 * then through settling if values had to be caught up. Other settings go straight to both copies.
 */
#include "dsp/SpecializedAudioProcessorCrossfader.h"

#include "dsp/CrossfadeBuffers.h"
#include "dsp/LayoutEntryPoint.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace Vantor {

namespace {

using Crossfader = SpecializedAudioProcessorCrossfader<float>;

// A fade always lasts at least one sample, so a very short time swaps at once instead of dividing by zero.
int32_t fadeLength(double milliseconds, double rate) noexcept
{
    // Rounds up: 10 ms at 44100 Hz gives 441 samples, and 0.01 ms at 48000 Hz gives 0.48, so 1.
    // The negated comparisons also catch NaN, and a length too large for int32_t falls back to 1
    // before the cast.
    const double samples = std::ceil(milliseconds * rate / 1000.0);
    if (!(samples >= 1.0) || !(samples < 2147483648.0))
        return 1;
    return static_cast<int32_t>(samples);
}

int32_t nextPowerOfTwo(int32_t n) noexcept
{
    // 480 gives 512, and anything up to 1 gives 1. The bound of 2^30 keeps the doubling from
    // overflowing, so a larger n gets a result smaller than itself.
    int32_t p = 1;
    while (p < n && p < (1 << 30))
        p *= 2;
    return p;
}

} // namespace

// Memory from the aligned operator new[] must be released by the matching aligned form with the
// same alignment of 16.
void Crossfader::AlignedDelete::operator()(float* p) const noexcept
{
    ::operator delete[](p, std::align_val_t(16));
}

// The base is initialised before the members, so it can still read currentCopy; after the move
// only copies[0] may be used. Members initialise in declaration order, so copies, length and step
// have to be declared in that order.
Crossfader::SpecializedAudioProcessorCrossfader(std::unique_ptr<Inner> currentCopy, std::unique_ptr<Inner> idleCopy,
                                                float crossfadeMs, int32_t curveNumber)
    : ProgrammableSpecializedAudioProcessor<float>(currentCopy->getNumInputs(), currentCopy->getNumOutputs(),
                                                   currentCopy->getSampleRate(), currentCopy->getName(),
                                                   currentCopy->getNumParameters()),
      copies{std::move(currentCopy), std::move(idleCopy)}, curve(curveNumber),
      length(fadeLength(crossfadeMs, copies[0]->getSampleRate())), step(1.0f / static_cast<float>(length))
{
    Inner* current = copies[0].get();
    parameterChanges.reserve(16);
    setOverrideMode(current->getOverrideMode(), true);
    setProcessingMode(current->getProcessingMode());
    setChannelLayout(current->getChannelLayout());
    // Parameters are mirrored under the same indices, which lets a value be forwarded to the
    // copies without translation.
    for (int i = 0; i < current->getNumParameters(); ++i) {
        const ParametricComponent::Parameter& p = current->getParameter(i);
        addParameter(i, p.name, p.defaultValue, p.range);
    }
    for (const auto& entry : current->getMetadataMap())
        addMetadata(entry.key, entry.value.value);
    applyAllValues();
}

Crossfader::~SpecializedAudioProcessorCrossfader()
{
    // Destroys the idle copy first and the heard one last, whichever positions they hold.
    copies[1 - currentIndex.load()].reset();
    copies[currentIndex.load()].reset();
}

// Makes later changes of this parameter fade; an index already registered is ignored. Processing
// walks parameterChanges without a lock, so registration belongs before processing starts.
void Crossfader::addCrossfadedParameter(int32_t index)
{
    for (const Registered& r : parameterChanges)
        if (r.index == index)
            return;
    parameterChanges.push_back({index, std::make_unique<ConcurrentObject<ParameterChange>>(ParameterChange{index})});
}

bool Crossfader::getLayoutSupport(int32_t layout) const
{
    return getCurrent().getLayoutSupport(layout);
}

// The copies decide what is valid, so the wrapper accepts the same values as the processor it
// wraps.
bool Crossfader::validateParameterValue(int index, float value) noexcept
{
    return getCurrent().validateParameterValue(index, value);
}

Result Crossfader::validateMetadata(const String& key, const Variant& value)
{
    return getCurrent().validateMetadata(key, value);
}

void Crossfader::applyParameterValue(int index, float value) noexcept
{
    // A registered parameter is only published here; neither copy changes until a block picks it
    // up. Unregistered ones, or all of them with crossfading switched off, reach both copies at
    // once without a fade.
    if (crossfadeParameterChanges) {
        for (Registered& r : parameterChanges) {
            if (r.index == index) {
                r.changes->publish({index, value});
                return;
            }
        }
    }
    // Both copies by position, not by role: the roles may swap on the audio thread between two reads of them.
    copies[0]->setParameterValue(index, value);
    copies[1]->setParameterValue(index, value);
}

void Crossfader::parameterDefaultValueChanged(int index, float value)
{
    getCurrent().setParameterDefaultValue(index, value);
    getIdle().setParameterDefaultValue(index, value);
}

void Crossfader::parameterRangeChanged(int index, const ParameterRange<float>& range)
{
    getCurrent().setParameterRange(index, range);
    getIdle().setParameterRange(index, range);
}

void Crossfader::defaultsStored()
{
    getCurrent().storeCurrentAsDefaults();
    getIdle().storeCurrentAsDefaults();
}

void Crossfader::applyMetadata(const String& key, const Variant& value)
{
    copies[0]->setMetadata(key, value);
    copies[1]->setMetadata(key, value);
}

void Crossfader::prepareSampleRate(float rate)
{
    // The old rate is read before the copies receive the new one, because it is needed to turn the
    // length back into time: 441 samples at 44100 Hz are 10 ms, which become 480 samples at 48000
    // Hz.
    const double previousRate = getCurrent().getSampleRate();
    const double ms = previousRate > 0.0 ? std::max(length / previousRate * 1000.0, 0.0) : 0.0;
    length = fadeLength(ms, rate);
    step = 1.0f / static_cast<float>(length);
    position = 0;
    getCurrent().setSampleRate(rate);
    getIdle().setSampleRate(rate);
}

void Crossfader::prepareBlockSize(int32_t size)
{
    getCurrent().setBlockSize(size);
    getIdle().setBlockSize(size);
    const int32_t m = nextPowerOfTwo(size);
    // The scratch only grows; a smaller block size keeps the buffers already there.
    if (m <= scratchCapacity)
        return;
    // Rounds the byte count up to a multiple of 16: two floats take 8 bytes and get 16.
    const size_t bytes = (static_cast<size_t>(m) * sizeof(float) + 15) / 16 * 16;
    auto make = [bytes] {
        float* memory = static_cast<float*>(::operator new[](bytes, std::align_val_t(16)));
        std::memset(memory, 0, bytes);
        return std::unique_ptr<float[], AlignedDelete>(memory);
    };
    scratchLeft = make();
    scratchRight = make();
    // Written last, so if an allocation throws, the old capacity still fits both buffers.
    scratchCapacity = m;
}

void Crossfader::resetState() noexcept
{
    getCurrent().reset();
    getIdle().reset();
    // The phase is kept, so a fade under way begins again from its first sample.
    position = 0;
}

// Both copies follow the tempo, as they do modes and layout, because the idle one is heard after
// the next swap.
void Crossfader::tempoChanged(float bpm) noexcept
{
    getCurrent().setTempo(bpm);
    getIdle().setTempo(bpm);
}

void Crossfader::overrideModeChanged(int32_t newMode) noexcept
{
    getCurrent().setOverrideMode(newMode, true);
    getIdle().setOverrideMode(newMode, true);
}

void Crossfader::modeChanged(int32_t newMode) noexcept
{
    getCurrent().setProcessingMode(newMode);
    getIdle().setProcessingMode(newMode);
}

void Crossfader::layoutChanged(int32_t layout) noexcept
{
    getCurrent().setChannelLayout(layout);
    getIdle().setChannelLayout(layout);
}

// Gate for leaving the starting and settling phases. With this answer a fade begins in the same
// block that picked up the change.
bool Crossfader::isCopyReady(Inner&) noexcept
{
    return true;
}

void Crossfader::copyWillTakeChanges(Inner&) noexcept {}

void Crossfader::pickUpChanges() noexcept
{
    ParameterChange change;
    for (Registered& r : parameterChanges) {
        // take comes first, so a change equal to the heard value is consumed and starts no fade.
        if (r.changes->take(change) && change.value != getCurrent().getParameterValue(r.index)) {
            // Only the first change of a batch announces itself to the idle copy; the others join
            // the same fade.
            if (phase != Phase::starting)
                copyWillTakeChanges(getIdle());
            getIdle().setParameterValue(r.index, change.value);
            phase = Phase::starting;
        }
    }
    // Runs after all values are set, so the idle copy starts from the heard copy's state under its
    // new settings.
    if (phase == Phase::starting && copyStateOnStart)
        getIdle().copyBuffersFrom(getCurrent());
}

// Ends any fade at once without swapping roles: both copies receive the newest values, pending
// ones included, and the phase returns to idle.
void Crossfader::settle() noexcept
{
    ParameterChange change;
    for (Registered& r : parameterChanges) {
        // While a fade waits or runs, the idle copy holds the newest values; otherwise the copy heard does.
        float value = phase == Phase::starting || phase == Phase::fading ? getIdle().getParameterValue(r.index)
                                                                         : getCurrent().getParameterValue(r.index);
        if (r.changes->take(change))
            value = change.value;
        // Copies that already hold the value are left alone.
        for (Inner* copy : {&getCurrent(), &getIdle()})
            if (copy->getParameterValue(r.index) != value)
                copy->setParameterValue(r.index, value);
    }
    phase = Phase::idle;
    position = 0;
}

void Crossfader::advancePhase() noexcept
{
    // The order of these tests lets one block pass from settling to fading when the copies are
    // ready. Changes published during a fade wait until the phase is idle again.
    if (phase == Phase::settling && isCopyReady(getIdle()))
        phase = Phase::idle;
    if (phase == Phase::idle)
        pickUpChanges();
    if (phase == Phase::starting && isCopyReady(getIdle()))
        phase = Phase::fading;
}

void Crossfader::finishFade() noexcept
{
    bool tookValues = false;
    // Before the swap the outgoing copy takes the values it lacks, so both copies agree when the
    // next change is compared.
    for (const Registered& r : parameterChanges) {
        const float wanted = getIdle().getParameterValue(r.index);
        if (getCurrent().getParameterValue(r.index) != wanted) {
            getCurrent().setParameterValue(r.index, wanted);
            tookValues = true;
        }
    }
    currentIndex.store(1 - currentIndex.load(std::memory_order_relaxed), std::memory_order_relaxed);
    // After the swap this is the copy that was heard until now; its history is cleared.
    getIdle().reset();
    // Having just taken values, that copy may need time to get ready, so no new fade starts until
    // isCopyReady agrees.
    phase = tookValues ? Phase::settling : Phase::idle;
    position = 0;
}

template <int Layout>
void Crossfader::fade(const float* inputL, const float* inputR, float* output0, float* output1, int32_t n) noexcept
{
    constexpr bool twoOutputs = Layout != static_cast<int>(ChannelLayout::Mono);
    if (crossfadeParameterChanges)
        advancePhase();

    // Outside a fade only the heard copy runs. A fade that is due but has no scratch to mix in
    // becomes a plain swap after this block.
    if (phase != Phase::fading || scratchCapacity == 0) {
        runLayoutEntryPoint<Layout>(getCurrent(), inputL, inputR, output0, output1, n);
        if (phase == Phase::fading)
            finishFade();
        return;
    }

    for (int32_t done = 0; done < n;) {
        // Blocks longer than the scratch are mixed in pieces, with position carrying the fade from
        // piece to piece and block to block.
        const int32_t chunk = std::min(n - done, scratchCapacity);
        const float* inL = inputL + done;
        const float* inR = inputR != nullptr ? inputR + done : nullptr;
        float* out1 = twoOutputs ? output1 + done : nullptr;
        // The idle copy runs first into scratch, so an in-place call fades between both copies' results for the
        // same input.
        runLayoutEntryPoint<Layout>(getIdle(), inL, inR, scratchLeft.get(), scratchRight.get(), chunk);
        runLayoutEntryPoint<Layout>(getCurrent(), inL, inR, output0 + done, out1, chunk);
        const float start = static_cast<float>(position) * step;
        crossfadeBuffers(output0 + done, scratchLeft.get(), chunk, step, curve, start);
        if constexpr (twoOutputs)
            crossfadeBuffers(out1, scratchRight.get(), chunk, step, curve, start);
        // Compared by subtraction so the sum cannot overflow. With length 441 and chunks of 256,
        // position goes 0, 256, then 441, because 256 exceeds 441 - 256 = 185.
        position = position > length - chunk ? length : position + chunk;
        done += chunk;
    }
    // The swap waits until the whole block is written, so the roles stay fixed within it.
    if (position >= length)
        finishFade();
}

void Crossfader::processMono(const float* input, float* output, int32_t n) noexcept
{
    // The template argument is the layout number; layouts with one input pass null for the right
    // channel, which fade leaves null instead of offsetting it.
    fade<0>(input, nullptr, output, nullptr, n);
}

void Crossfader::processMonoToDualMono(const float* input, float* output0, float* output1, int32_t n) noexcept
{
    fade<1>(input, nullptr, output0, output1, n);
}

void Crossfader::processMonoToStereo(const float* input, float* output0, float* output1, int32_t n) noexcept
{
    fade<2>(input, nullptr, output0, output1, n);
}

void Crossfader::processStereo(const float* inputL, const float* inputR, float* outputL, float* outputR,
                               int32_t n) noexcept
{
    fade<3>(inputL, inputR, outputL, outputR, n);
}

void Crossfader::processStereoAlternative(const float* inputL, const float* inputR, float* outputL, float* outputR,
                                          int32_t n) noexcept
{
    fade<4>(inputL, inputR, outputL, outputR, n);
}

} // namespace Vantor
