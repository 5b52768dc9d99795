/*
 * Carries a mono block through resonance blend, pre-delay, input gain, convolver, two second-order
 * filters and output gain, working in the output buffer. Control values wait in relaxed atomics
 * until processMono picks them up: it aims the two gain glides, takes the newest convolver,
 * refreshes the filters and then passes chunks that fit the scratch memory to processChunk.
 * Convolvers are built under builderMutex and cross over through the convolvers member, with a
 * companion record of pre-delay and gain that takeConvolver applies. Both processMono and
 * resetState go through takeConvolver, so whichever runs first after a publish picks that record
 * up.
 */
#include "cabinet/IRCabinetProcessor.h"

#include "dsp/SpeakerResonanceFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Vantor {

namespace {

constexpr float butterworthQ = 0.70710677f;
constexpr float preDelayCrossfadeMs = 10.0f;
constexpr int32_t preDelayTimeParameter = 0;
constexpr int32_t preDelaySamplesParameter = 1;
constexpr int32_t preDelayMixParameter = 2;
// The scratch memory exists from construction, so a block that arrives before any block size still runs whole.
constexpr int32_t initialScratch = unitImpulseLength;

// Doubling stops at 2^30, the largest power of two an int32_t holds, so p cannot overflow. 480
// gives 512, 512 stays 512, and zero or a negative n gives 1.
int32_t nextPowerOfTwo(int32_t n) noexcept
{
    int32_t p = 1;
    while (p < n && p < (1 << 30))
        p *= 2;
    return p;
}

// All design inputs are written before update() so that it works from one complete set. The mix of
// 1 puts the filter in use until refreshFilter replaces it with the enabled flag at the next
// block.
void designFilter(MatchedBiquadCoefficients& filter, MatchedBiquadCoefficients::Type type, float rate, float hz)
{
    filter.type = type;
    filter.sampleRate = rate;
    filter.frequency = hz;
    filter.q = butterworthQ;
    filter.gain = 1.0f;
    filter.outputGain = 1.0f;
    filter.mix = 1.0f;
    filter.update();
}

template <typename T>
std::unique_ptr<ProcessorCrossfader<DelayMixer<T>, T>> makePreDelay(float rate)
{
    auto current = std::make_unique<DelayMixer<T>>(rate);
    auto idle = std::make_unique<DelayMixer<T>>(rate);
    // This set-up has to come before the crossfader is made: the moves below leave both local
    // pointers empty. Either mixer may become the one heard, so both get the full reserve.
    for (DelayMixer<T>* mixer : {current.get(), idle.get()}) {
        mixer->reserveDelayMs(IRCabinetProcessor<T, 1>::maximumDelayMs);
        mixer->setParameter(preDelayMixParameter, T(0));
    }
    auto crossfader = std::make_unique<ProcessorCrossfader<DelayMixer<T>, T>>(std::move(current), std::move(idle),
                                                                              preDelayCrossfadeMs, 0);
    // Time and samples are the crossfaded parameters; the mix is not among them, which is why
    // setDelay writes it to both mixers itself.
    crossfader->addCrossfadedParameter(preDelayTimeParameter);
    crossfader->addCrossfadedParameter(preDelaySamplesParameter);
    return crossfader;
}

} // namespace

// The initialiser of preDelayMixers dereferences preDelay, so preDelay must stay declared before
// it in the class.
template <typename T, int Channels>
IRCabinetProcessor<T, Channels>::IRCabinetProcessor(float sampleRate)
    : SpecializedAudioProcessor<T>(1, 1, sampleRate),
      preDelay(makePreDelay<T>(sampleRate)), preDelayMixers{&preDelay->getCurrent(), &preDelay->getIdle()}
{
    std::unique_ptr<IIRFilter<T, 4, TDFII, 0>> filter = std::make_unique<SpeakerResonanceFilter<T>>(sampleRate);
    resonanceFilter = std::make_unique<ResonanceFilter>(filter, 1, 0, 0, 1, T(1000));
    designFilter(highPass, MatchedBiquadCoefficients::Type::highPass, sampleRate, 10.0f);
    designFilter(lowPass, MatchedBiquadCoefficients::Type::lowPass, sampleRate, 22000.0f);
    // The scratch size is also the chunk length in processMono. With empty scratch memory each
    // chunk would be 0 samples long and the loop there would not end.
    growScratch(initialScratch);
    preDelay->setBlockSize(initialScratch);
}

template <typename T, int Channels>
IRCabinetProcessor<T, Channels>::~IRCabinetProcessor() = default;

template <typename T, int Channels>
void IRCabinetProcessor<T, Channels>::setImpulseResponse(const T* samples, int32_t length)
{
    const std::lock_guard<std::mutex> lock(builderMutex);
    convolvers.publish(samples, length, fileResponseTrimThreshold);
}

template <typename T, int Channels>
void IRCabinetProcessor<T, Channels>::resetImpulseResponse()
{
    const std::lock_guard<std::mutex> lock(builderMutex);
    convolvers.publish(unitImpulse.data(), unitImpulseLength, 0.0f);
}

template <typename T, int Channels>
void IRCabinetProcessor<T, Channels>::setImpulseResponse(const T* samples, int32_t length, int32_t blockSize,
                                                         float preDelayMs, float inputGain)
{
    const std::lock_guard<std::mutex> lock(builderMutex);
    convolvers.publish(samples, length, blockSize, fileResponseTrimThreshold, {preDelayMs, inputGain});
}

template <typename T, int Channels>
void IRCabinetProcessor<T, Channels>::setPreDelayRoutine(typename DelayMixer<T>::ProcessFunction routine) noexcept
{
    for (DelayMixer<T>* mixer : preDelayMixers)
        mixer->processFunction = routine;
}

// Changes over to the newest convolver and applies what was sent along with it; fresh staying null
// means there is nothing to apply. The gain is stored as well as snapped, because the next block
// aims the glide at the stored value and would otherwise slide back to the older gain.
template <typename T, int Channels>
FFTConvolver<T, 1>& IRCabinetProcessor<T, Channels>::takeConvolver() noexcept
{
    const typename ConcurrentObject<FFTConvolver<T, 1>>::Companion* fresh = nullptr;
    FFTConvolver<T, 1>& convolver = convolvers.acquireLatest(fresh);
    if (fresh != nullptr) {
        setInputGain(fresh->inputGain);
        // The new response and its gain change together, in this block.
        inputGlide.snap(std::fabs(fresh->inputGain));
        setDelay(fresh->preDelayMs);
    }
    return convolver;
}

template <typename T, int Channels>
void IRCabinetProcessor<T, Channels>::setInputGain(float gain) noexcept
{
    inputGain.store(std::fabs(gain), std::memory_order_relaxed);
}

template <typename T, int Channels>
void IRCabinetProcessor<T, Channels>::setPhaseInverted(bool inverted) noexcept
{
    phaseInverted.store(inverted, std::memory_order_relaxed);
}

template <typename T, int Channels>
void IRCabinetProcessor<T, Channels>::setResonanceMix(float mix) noexcept
{
    resonanceMix.store(mix, std::memory_order_relaxed);
}

template <typename T, int Channels>
void IRCabinetProcessor<T, Channels>::setHighPassFrequency(float hz) noexcept
{
    highPassFrequency.store(hz, std::memory_order_relaxed);
}

template <typename T, int Channels>
void IRCabinetProcessor<T, Channels>::setLowPassFrequency(float hz) noexcept
{
    lowPassFrequency.store(hz, std::memory_order_relaxed);
}

template <typename T, int Channels>
void IRCabinetProcessor<T, Channels>::setHighPassEnabled(bool enabled) noexcept
{
    highPassEnabled.store(enabled, std::memory_order_relaxed);
}

template <typename T, int Channels>
void IRCabinetProcessor<T, Channels>::setLowPassEnabled(bool enabled) noexcept
{
    lowPassEnabled.store(enabled, std::memory_order_relaxed);
}

template <typename T, int Channels>
void IRCabinetProcessor<T, Channels>::setOutputLevel(float level) noexcept
{
    outputLevel.store(level, std::memory_order_relaxed);
}

template <typename T, int Channels>
void IRCabinetProcessor<T, Channels>::setDelay(float ms) noexcept
{
    // The comparison is false for NaN as well as for negative times, so both end at 0, and 80 ms
    // becomes 50.
    const float limited = ms > 0.0f ? std::min(ms, maximumDelayMs) : 0.0f;
    // The mixers are reached through their own addresses: which of them is heard changes on the audio thread.
    const T mix = limited == 0.0f ? T(0) : T(1);
    for (DelayMixer<T>* mixer : preDelayMixers)
        mixer->setParameter(preDelayMixParameter, mix);
    if (limited == 0.0f)
        return;
    // A false return means the crossfader did not take the change, so the time goes to both mixers
    // directly.
    if (!preDelay->publishParameterChange(preDelayTimeParameter, static_cast<T>(limited))) {
        // Both lines hold the longest delay already, so setting the time directly never allocates.
        for (DelayMixer<T>* mixer : preDelayMixers)
            mixer->setParameter(preDelayTimeParameter, static_cast<T>(limited));
    }
}

template <typename T, int Channels>
void IRCabinetProcessor<T, Channels>::setPreDelayCrossfade(bool on) noexcept
{
    preDelay->setCrossfadeParameterChanges(on);
}

template <typename T, int Channels>
int32_t IRCabinetProcessor<T, Channels>::getPreDelaySamples() const noexcept
{
    return preDelay->getCurrent().getDelayLine().delaySamples;
}

// Compares with the values of the last design, so an unchanged corner costs no update(). The flag
// goes in through mix, which needs no new design; processChunk still runs a bypassed filter on
// each sample.
template <typename T, int Channels>
void IRCabinetProcessor<T, Channels>::refreshFilter(MatchedBiquadCoefficients& filter,
                                                    const std::atomic<float>& frequency,
                                                    const std::atomic<bool>& enabled) noexcept
{
    const float hz = frequency.load(std::memory_order_relaxed);
    if (hz != filter.frequency || this->sampleRate != filter.sampleRate) {
        filter.frequency = hz;
        filter.sampleRate = this->sampleRate;
        filter.update();
    }
    filter.mix = enabled.load(std::memory_order_relaxed) ? 1.0f : 0.0f;
}

// Needs numSamples to be no more than the scratch size, which processMono ensures. The coloured
// signal gets a buffer of its own because the blend still needs the dry one: a mix of 0.25 gives a
// quarter coloured and three quarters dry.
template <typename T, int Channels>
void IRCabinetProcessor<T, Channels>::processChunk(FFTConvolver<T, 1>& convolver, T* buffer,
                                                   int32_t numSamples) noexcept
{
    T* coloured = scratch.data();
    resonanceFilter->processBlock(buffer, coloured, numSamples);
    const T mix = resonanceMix.load(std::memory_order_relaxed);
    for (int32_t i = 0; i < numSamples; ++i)
        buffer[i] = coloured[i] * mix + buffer[i] * (T(1) - mix);

    preDelay->processMono(buffer, buffer, numSamples);

    // The sign is formed here, from a magnitude and a flag kept apart, so an inversion set on one thread survives a
    // gain change made on another.
    inputGlide.apply(buffer, numSamples, phaseInverted.load(std::memory_order_relaxed) ? T(-1) : T(1));

    convolver.process(buffer, buffer, numSamples);

    // Both filters in one pass over local copies: the two recursions overlap in the processor instead of running
    // one after the other, and their state stays in registers. Each sample is rounded to T between the filters,
    // as when they run as two passes.
    MatchedBiquadCoefficients high = highPass;
    MatchedBiquadCoefficients low = lowPass;
    for (int32_t i = 0; i < numSamples; ++i) {
        const T filtered = static_cast<T>(high.processSample(static_cast<double>(buffer[i])));
        buffer[i] = static_cast<T>(low.processSample(static_cast<double>(filtered)));
    }
    // Only the recursion state goes back, since the loop changes nothing else that has to last.
    // Without these stores the next chunk would start from stale state and the output would jump
    // at the seam.
    highPass.x1 = high.x1;
    highPass.x2 = high.x2;
    highPass.y1 = high.y1;
    highPass.y2 = high.y2;
    lowPass.x1 = low.x1;
    lowPass.x2 = low.x2;
    lowPass.y1 = low.y1;
    lowPass.y2 = low.y2;

    outputGlide.apply(buffer, numSamples);
}

template <typename T, int Channels>
void IRCabinetProcessor<T, Channels>::processMono(const T* input, T* output, int32_t numSamples) noexcept
{
    if (numSamples <= 0)
        return;
    // The regions may overlap in part, hence memmove. From here on only output is read and
    // written.
    if (input != output)
        std::memmove(output, input, static_cast<size_t>(numSamples) * sizeof(T));
    const auto glideLength = static_cast<int32_t>(this->sampleRate * levelGlideSeconds);
    // The glides get the length of the whole block, not of a chunk, so one ramp runs on across all
    // chunks. They are aimed before takeConvolver, whose snap then overrides the input ramp when a
    // new response brings its own gain.
    inputGlide.retarget(inputGain.load(std::memory_order_relaxed), numSamples, glideLength);
    outputGlide.retarget(outputLevel.load(std::memory_order_relaxed), numSamples, glideLength);
    FFTConvolver<T, 1>& convolver = takeConvolver();
    refreshFilter(highPass, highPassFrequency, highPassEnabled);
    refreshFilter(lowPass, lowPassFrequency, lowPassEnabled);
    const int32_t capacity = static_cast<int32_t>(scratch.size());
    for (int32_t done = 0; done < numSamples;) {
        // With 64 samples of scratch memory, a block of 200 runs as 64, 64, 64 and 8.
        const int32_t n = std::min(numSamples - done, capacity);
        processChunk(convolver, output + done, n);
        done += n;
    }
}

// The corners come from the atomics, so a frequency set since the last block is already in this
// design. designFilter switches both filters on, and refreshFilter restores a bypass before the
// next block is filtered.
template <typename T, int Channels>
void IRCabinetProcessor<T, Channels>::prepareSampleRate(float rate)
{
    designFilter(highPass, MatchedBiquadCoefficients::Type::highPass, rate,
                 highPassFrequency.load(std::memory_order_relaxed));
    designFilter(lowPass, MatchedBiquadCoefficients::Type::lowPass, rate,
                 lowPassFrequency.load(std::memory_order_relaxed));
    resonanceFilter->setSampleRate(rate);
    preDelay->setSampleRate(rate);
}

template <typename T, int Channels>
void IRCabinetProcessor<T, Channels>::prepareBlockSize(int32_t size)
{
    // The lock covers the republishing alone, because builders on other threads do not touch the
    // scratch memory or the pre-delay. Those two follow the new size even when the owner builds
    // the responses.
    if (!ownerBuildsResponses) {
        const std::lock_guard<std::mutex> lock(builderMutex);
        convolvers.republishAtBlockSize(size);
    }
    growScratch(size);
    preDelay->setBlockSize(size);
}

template <typename T, int Channels>
void IRCabinetProcessor<T, Channels>::growScratch(int32_t size)
{
    // The memory never shrinks: after 480 it holds 512, and a later 256 leaves it so. assign drops
    // the old contents, which is fine because scratch carries nothing from one chunk to the next.
    const int32_t wanted = nextPowerOfTwo(std::max(size, 1));
    if (static_cast<int32_t>(scratch.size()) < wanted)
        scratch.assign(static_cast<size_t>(wanted), T(0));
}

template <typename T, int Channels>
void IRCabinetProcessor<T, Channels>::resetState() noexcept
{
    resonanceFilter->reset();
    // A response still waiting is taken here first, so the history cleared belongs to the
    // convolver that the next block would use, and its gain and pre-delay are applied too.
    takeConvolver().clearHistory();
    preDelay->getCurrent().clear();
    preDelay->getIdle().clear();
    highPass.reset();
    lowPass.reset();
}

// The member definitions live in this file, so the one supported type is instantiated here to
// match the extern declaration in the header.
template class IRCabinetProcessor<float, 1>;

} // namespace Vantor
