/*
 * Convolves audio with an impulse response read from a file, with gain, filter, delay, pan and
 * phase settings around it. Metadata names the file; it is checked, read, resampled to the
 * processor's rate, normalised and given to two path sets: one for live audio, one used only to
 * render. Consolidating sends a unit impulse through the rendering set and publishes the result to
 * a single convolver that then replaces the live mono routine. The builder mutex serialises file
 * loads, renders and block size changes, and files are not to be read inside an audio kernel.
 */
#include "cabinet/Zenit.h"

#include "cabinet/AudioFile.h"
#include "cabinet/ImpulseResponsePath.h"
#include "cabinet/ResampleImpulseResponse.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace Vantor {

namespace {

// One row of the parameter table. The constructor registers row i as parameter i, so the order of
// the rows has to match the index constants used in the switches below.
struct ParameterDeclaration
{
    const char* name;
    float minimum;
    float maximum;
    // Normalised from 0 to 1, not in the units of the range: the high-pass row has 0 although its
    // range starts at 10. With 0 there and 1 for the low-pass, applyToPaths turns both filters
    // off.
    float defaultValue;
    int32_t curveType;
    float skew;
};

// "Delay0" is skewed towards short times: half way gives 2 ms.
constexpr ParameterDeclaration declarations[] = {
    {"Status0", 0.0f, 1.0f, 1.0f, 0, 0.0f},
    {"Input Level0", -18.0f, 18.0f, 0.5f, 0, 0.0f},
    {"Resonance0", 0.0f, 100.0f, 0.0f, 0, 0.0f},
    {"HPF Frequency0", 10.0f, 400.0f, 0.0f, 0, 0.0f},
    {"LPF Frequency0", 6000.0f, 22000.0f, 1.0f, 0, 0.0f},
    {"Delay0", 0.0f, 20.0f, 0.0f, 1, 9.0f},
    {"Panning0", -100.0f, 100.0f, 0.0f, 0, 0.0f},
    {"Output Level0", 0.0f, 1.0f, 0.5f, 0, 0.0f},
    {"Phase0", 0.0f, 1.0f, 0.0f, 0, 0.0f},
    {"Solo0", 0.0f, 1.0f, 0.0f, 0, 0.0f},
    {"Consolidate", 0.0f, 1.0f, 0.0f, 0, 0.0f},
};

constexpr const char* keyPrefix = "IRPath";
// Samples rendered when consolidating, about 417 ms at 48 kHz. Whatever the paths would still
// produce after that is not part of the consolidated response.
constexpr int32_t renderLength = 20000;

// Looks at the prefix only, so it accepts more than channelOfKey does: "IRPathX" passes here but
// has no channel there.
bool beginsWithPrefix(const String& key)
{
    return key.toStdString().rfind(keyPrefix, 0) == 0;
}

// The channel of "IRPath" followed by a decimal number (leading blanks allowed, nothing after it); -1 for a key
// without one.
int channelOfKey(const String& key)
{
    const std::string text = key.toStdString();
    if (text.rfind(keyPrefix, 0) != 0)
        return -1;
    size_t i = std::strlen(keyPrefix);
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    // A sign may precede the digits: "IRPath-0" gives 0, "IRPath-3" gives -2, and a sign with
    // nothing after it gives -1.
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    if (i >= text.size())
        return -1;
    long channel = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        // The cap keeps a long run of digits from overflowing; any number above one million simply
        // stays at one million.
        channel = std::min(channel * 10 + (text[i] - '0'), 1000000L);
    }
    return negative ? (channel == 0 ? 0 : -2) : static_cast<int>(channel);
}

bool isTextOrVoid(const Variant& value)
{
    return value.isVoid() || value.isString();
}

// Void and empty text both mean "no file chosen", which is valid and selects the unit impulse.
bool isNoFile(const Variant& value)
{
    return value.isVoid() || (value.isString() && value.getString().isEmpty());
}

// Both limits are inclusive. Validation and loading share this test, so they agree on which files
// are acceptable.
bool rateIsUsable(uint32_t rate)
{
    return rate >= Zenit<float, 1, 1>::minimumFileRate && rate <= Zenit<float, 1, 1>::maximumFileRate;
}

// Scales to a magnitude sum of 4 with the earlier of the two extreme samples positive. A response whose sum is 0 or
// not finite cannot be normalised: false.
bool normalise(std::vector<float>& response)
{
    size_t largest = 0;
    size_t smallest = 0;
    if (response.size() >= 2) {
        largest = static_cast<size_t>(std::max_element(response.begin(), response.end()) - response.begin());
        smallest = static_cast<size_t>(std::min_element(response.begin(), response.end()) - response.begin());
    }
    double sum = 0.0;
    for (const float v : response)
        sum += std::fabs(static_cast<double>(v));
    // Written as a negated comparison so that a NaN sum fails too; an infinite sum is caught by
    // the second test.
    if (!(sum > 0.0) || !std::isfinite(sum))
        return false;
    // Example: {-0.5, 0.25, 0.25} has its minimum at 0, its maximum at 1 and a sum of 1, so the
    // factor is -4 and the result is {2, -1, -1}.
    const double factor = (smallest < largest ? -4.0 : 4.0) / sum;
    for (float& v : response)
        v = static_cast<float>(static_cast<double>(v) * factor);
    return true;
}

#ifndef NDEBUG
// Set while a kernel of this processor runs on the calling thread: file reading must never happen there.
thread_local int kernelDepth = 0;

// Counts instead of setting a flag, so that nested scopes on one thread still leave the depth
// above zero until the outermost one ends.
struct KernelScope
{
    KernelScope() noexcept { ++kernelDepth; }
    ~KernelScope() { --kernelDepth; }
};
#define VANTOR_ZENIT_KERNEL_SCOPE const KernelScope kernelScope
#else
#define VANTOR_ZENIT_KERNEL_SCOPE
#endif

// Recognises the audio thread only while it is inside one of the process routines below. With
// NDEBUG defined, the counter does not exist and this does nothing.
void assertNotAudioThread() noexcept
{
#ifndef NDEBUG
    assert(kernelDepth == 0 && "impulse-response files are never read on the audio thread");
#endif
}

} // namespace

template <typename T, int Inputs, int Outputs>
Zenit<T, Inputs, Outputs>::Zenit(const String& name, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<T>(2, 2, sampleRate, name, numParameters), processing(sampleRate),
      rendering(sampleRate)
{
    // Ties the table to the parameter count, since the loop below reads one row for each index.
    static_assert(sizeof declarations / sizeof declarations[0] == numParameters);
    for (int32_t i = 0; i < numParameters; ++i) {
        const ParameterDeclaration& d = declarations[i];
        this->addParameter(i, String(d.name), d.defaultValue,
                           {d.minimum, d.maximum, d.curveType, d.skew, 0.0f, true, true});
    }
    this->addMetadata(irPathKey(), Variant(String("")));
    // Only the rendering set has this crossfade off; its settings are applied all at once just
    // before each render, not while audio runs.
    rendering.getFirst().setPreDelayCrossfade(false);
    rendering.getSecond().setPreDelayCrossfade(false);
    updateModes();
}

template <typename T, int Inputs, int Outputs>
Zenit<T, Inputs, Outputs>::~Zenit() = default;

// The key must parse to channel 0 in channelOfKey, because applyMetadata ignores other channels.
template <typename T, int Inputs, int Outputs>
String Zenit<T, Inputs, Outputs>::irPathKey()
{
    return String("IRPath0");
}

// Checks without changing anything. Any key with the prefix is accepted, so "IRPath7" gets its
// path validated here although applyMetadata later ignores it.
template <typename T, int Inputs, int Outputs>
Result Zenit<T, Inputs, Outputs>::validateMetadata(const String& key, const Variant& value)
{
    if (!beginsWithPrefix(key))
        return Result::failure(String("Unknown Metadata key: ") + key);
    if (isNoFile(value))
        return Result::success();
    if (!isTextOrVoid(value))
        return Result::failure(String("Metadata value of ") + key + " is not a file path");
    return validatePath(value.getString());
}

// Reads only the file's header, so the samples themselves are first read in loadLocked. A missing
// file and an empty one get their own messages; a rejected path, an undecodable file and an
// unusable sample rate share one.
template <typename T, int Inputs, int Outputs>
Result Zenit<T, Inputs, Outputs>::validatePath(const String& text)
{
    assertNotAudioThread();
    const ImpulseResponsePath where = ImpulseResponsePath::check(text);
    if (where.verdict == ImpulseResponsePath::Verdict::missing)
        return Result::failure(String("File: ") + where.path + " does not exist");
    const Result notAudio = Result::failure(String("File: ") + where.path + " is not a valid audio format");
    if (where.verdict != ImpulseResponsePath::Verdict::accepted)
        return notAudio;
    AudioFile header;
    if (header.loadFromFile(where.path.toRawUTF8(), 0, maximumFrames, AudioFile::headerOnly) != 0 ||
        !rateIsUsable(header.getSampleRate()))
        return notAudio;
    if (header.getNumChannels() == 0 || header.getNumFrames() == 0)
        return Result::failure(String("File: ") + where.path + " is empty");
    return Result::success();
}

template <typename T, int Inputs, int Outputs>
void Zenit<T, Inputs, Outputs>::applyMetadata(const String& key, const Variant& value)
{
    if (channelOfKey(key) != 0)
        return;
    // Guards loadedPath and the replacement of the responses against a render or a prepare call on
    // another thread.
    const std::lock_guard<std::mutex> lock(builderMutex);
    if (isNoFile(value) || !value.isString()) {
        loadedPath = String("");
        loadUnitImpulseLocked();
        return;
    }
    // Remembered before loading and kept even when the load fails, so a later prepareSampleRate
    // tries the same path again.
    loadedPath = value.getString();
    loadLocked(loadedPath);
}

// The common fallback for "no file" and for each failed load. The caller already holds
// builderMutex, which is not recursive, so this must not lock it again.
template <typename T, int Inputs, int Outputs>
void Zenit<T, Inputs, Outputs>::loadUnitImpulseLocked()
{
    for (DualChannel* set : {&processing, &rendering}) {
        set->getFirst().resetImpulseResponse();
        set->getSecond().resetImpulseResponse();
    }
}

// Builds the response completely before touching either path set, and ends with the unit impulse
// if any step fails. The caller holds builderMutex.
template <typename T, int Inputs, int Outputs>
void Zenit<T, Inputs, Outputs>::loadLocked(const String& text)
{
    assertNotAudioThread();
    // Applied values may come from a program loaded without validation, so the path rules hold here as well.
    const ImpulseResponsePath where = ImpulseResponsePath::check(text);
    AudioFile file;
    if (where.verdict != ImpulseResponsePath::Verdict::accepted ||
        file.loadFromFile(where.path.toRawUTF8(), 0, maximumFrames, 0) != 0 || !rateIsUsable(file.getSampleRate()) ||
        file.getNumChannels() == 0 || file.getNumFrames() == 0 || file.getChannel(0, false) == nullptr) {
        loadUnitImpulseLocked();
        return;
    }

    const uint32_t frames = std::min(file.getNumFrames(), maximumFrames);
    const float* first = file.getChannel(0, false);
    const double rate = static_cast<double>(this->getSampleRate());
    const uint32_t fileRate = file.getSampleRate();
    std::vector<float> response;
    // The processor's rate is truncated to whole hertz for the comparison; when the rates match,
    // the samples are copied without resampling.
    if (fileRate == static_cast<uint32_t>(static_cast<int64_t>(rate))) {
        response.assign(first, first + frames);
    } else {
        // Example: 1000 frames at 44100 Hz for a 48000 Hz processor give floor(1088.4) + 1 = 1089
        // samples.
        const double converted = std::floor(static_cast<double>(frames) * rate / static_cast<double>(fileRate));
        response.resize(static_cast<size_t>(converted) + 1);
        if (!resampleImpulseResponse(first, static_cast<int32_t>(frames), response.data(),
                                     static_cast<int32_t>(response.size()), static_cast<float>(fileRate),
                                     static_cast<float>(rate))
                 .wasOk()) {
            loadUnitImpulseLocked();
            return;
        }
    }
    if (!normalise(response)) {
        loadUnitImpulseLocked();
        return;
    }
    const auto length = static_cast<int32_t>(response.size());
    // Both sets get the same response, so a later consolidation renders what the live paths use.
    for (DualChannel* set : {&processing, &rendering}) {
        set->getFirst().setImpulseResponse(response.data(), length);
        set->getSecond().setImpulseResponse(response.data(), length);
    }
}

// Muted only when Status and Solo are both off; Solo alone keeps the processor active. The
// rendering set follows too, so a render runs in the current mode.
template <typename T, int Inputs, int Outputs>
void Zenit<T, Inputs, Outputs>::updateModes() noexcept
{
    const int32_t mode = status.load(std::memory_order_relaxed) || solo.load(std::memory_order_relaxed)
                             ? static_cast<int32_t>(ProcessingMode::Active)
                             : static_cast<int32_t>(ProcessingMode::Muted);
    processing.setProcessingMode(mode);
    rendering.setProcessingMode(mode);
}

// Takes the normalised value. Settings with a physical unit use the plain value from the
// parameter's range, while resonance mix, output level and pan use the normalised one directly.
template <typename T, int Inputs, int Outputs>
void Zenit<T, Inputs, Outputs>::applyToPaths(DualChannel& set, int index, float value) noexcept
{
    const float plain = this->getParameterRange(index).toPlain(value);
    for (typename DualChannel::Path* path : {&set.getFirst(), &set.getSecond()}) {
        switch (index) {
        case inputLevelIndex:
            // Decibels to linear gain: 6 dB gives 10^0.3, about 2.0, and 0 dB gives 1.
            path->setInputGain(std::pow(10.0f, plain / 20.0f));
            break;
        case resonanceIndex:
            path->setResonanceMix(value);
            break;
        case highPassIndex:
            // The bottom end of the range means "off", not 10 Hz. The frequency is left alone in
            // that case, as it is for the low-pass, whose "off" is the top end.
            path->setHighPassEnabled(value != 0.0f);
            if (value != 0.0f)
                path->setHighPassFrequency(plain);
            break;
        case lowPassIndex:
            path->setLowPassEnabled(value != 1.0f);
            if (value != 1.0f)
                path->setLowPassFrequency(plain);
            break;
        case delayIndex:
            path->setDelay(plain);
            break;
        case outputLevelIndex:
            path->setOutputLevel(value);
            break;
        case phaseIndex:
            path->setPhaseInverted(value >= 0.5f);
            break;
        default:
            break;
        }
    }
    // Pan belongs to the pair and not to one path, so it is set once, after the loop.
    if (index == panningIndex)
        set.setPan(value);
}

// Level, filter, delay and pan changes reach only the live set; the rendering set picks them up in
// renderConsolidated. A consolidated response therefore keeps the settings of its render until
// Consolidate is switched off and on again.
template <typename T, int Inputs, int Outputs>
void Zenit<T, Inputs, Outputs>::applyParameterValue(int index, float value) noexcept
{
    switch (index) {
    case statusIndex:
        status.store(value >= 0.5f, std::memory_order_relaxed);
        updateModes();
        break;
    case soloIndex:
        solo.store(value >= 0.5f, std::memory_order_relaxed);
        updateModes();
        break;
    case consolidateIndex:
        if (value >= 0.5f) {
            // Repeating an "on" value does not render again.
            if (!consolidated.load(std::memory_order_relaxed)) {
                try {
                    // The flag is raised only after the render has returned, so when memory runs
                    // out it stays false. The exception has to be caught here because this method
                    // is noexcept.
                    renderConsolidated();
                    consolidated.store(true, std::memory_order_relaxed);
                } catch (const std::bad_alloc&) {
                    // Without memory for the render the normal routines stay.
                }
            }
        } else {
            consolidated.store(false, std::memory_order_relaxed);
        }
        break;
    default:
        // Relies on the index order: everything strictly between Status and Solo is a path or pan
        // setting.
        if (index > statusIndex && index < soloIndex)
            applyToPaths(processing, index, value);
        break;
    }
}

// Captures the current settings as one impulse response by sending a single 1.0 through the
// rendering set. It allocates, takes the lock and runs the whole render on the calling thread.
template <typename T, int Inputs, int Outputs>
void Zenit<T, Inputs, Outputs>::renderConsolidated()
{
    assertNotAudioThread();
    const std::lock_guard<std::mutex> lock(builderMutex);
    // The rendering paths take the settings of this moment only now, on this thread, so they are never changed
    // while they render.
    for (int index = inputLevelIndex; index < soloIndex; ++index)
        applyToPaths(rendering, index, this->getParameterValue(index));
    rendering.setBlockSize(renderLength);
    // Clears what an earlier render left in the paths, which would otherwise be mixed into the new
    // response.
    rendering.reset();
    std::vector<float> response(static_cast<size_t>(renderLength), 0.0f);
    response[0] = 1.0f;
    rendering.processMonoFloat(response.data(), response.data(), renderLength);
    // An all-zero render is published as a short silent response of unitImpulseLength samples
    // instead of 20000 zeros.
    if (std::all_of(response.begin(), response.end(), [](float v) { return v == 0.0f; })) {
        const std::vector<float> silence(static_cast<size_t>(unitImpulseLength), 0.0f);
        consolidatedConvolver.publish(silence.data(), unitImpulseLength, 0.0f);
    } else {
        consolidatedConvolver.publish(response.data(), renderLength, fileResponseTrimThreshold);
    }
}

// The response was resampled for the previous rate, so the file is read again for the new one. If
// the path no longer validates, loadLocked is not called, and so the unit impulse does not replace
// the present response.
template <typename T, int Inputs, int Outputs>
void Zenit<T, Inputs, Outputs>::prepareSampleRate(float rate)
{
    processing.setSampleRate(rate);
    rendering.setSampleRate(rate);
    const std::lock_guard<std::mutex> lock(builderMutex);
    if (!loadedPath.isEmpty() && validatePath(loadedPath).wasOk())
        loadLocked(loadedPath);
}

template <typename T, int Inputs, int Outputs>
void Zenit<T, Inputs, Outputs>::prepareBlockSize(int32_t size)
{
    // The rendering set is left out because renderConsolidated gives it its own block size before
    // each render.
    processing.setBlockSize(size);
    const std::lock_guard<std::mutex> lock(builderMutex);
    // Republishing is skipped when the size is unchanged; the remembered size is read and written
    // under the lock.
    if (size != consolidatedBlockSize) {
        consolidatedConvolver.republishAtBlockSize(size);
        consolidatedBlockSize = size;
    }
}

// Clears both the live paths and the consolidated convolver, whichever is in use, so that
// switching between them brings back no old audio. The rendering set is reset before each render
// instead.
template <typename T, int Inputs, int Outputs>
void Zenit<T, Inputs, Outputs>::resetState() noexcept
{
    processing.reset();
    consolidatedConvolver.acquireLatest().clearHistory();
}

// The only process routine that consults the consolidated flag; the stereo ones below run the live
// paths whatever its value.
template <typename T, int Inputs, int Outputs>
void Zenit<T, Inputs, Outputs>::processMono(const T* input, T* output, int32_t numSamples) noexcept
{
    VANTOR_ZENIT_KERNEL_SCOPE;
    if (consolidated.load(std::memory_order_relaxed)) {
        // Must come before the copy: a negative count converted to size_t would become a huge
        // length.
        if (numSamples <= 0)
            return;
        // The convolver then works in place on the output. memmove also handles input and output
        // buffers that partly overlap.
        if (input != output)
            std::memmove(output, input, static_cast<size_t>(numSamples) * sizeof(T));
        consolidatedConvolver.acquireLatest().process(output, output, numSamples);
        return;
    }
    processing.processMonoFloat(input, output, numSamples);
}

template <typename T, int Inputs, int Outputs>
void Zenit<T, Inputs, Outputs>::processMonoToStereo(const T* input, T* outputL, T* outputR, int32_t numSamples) noexcept
{
    VANTOR_ZENIT_KERNEL_SCOPE;
    processing.processMonoToStereoFloat(input, outputL, outputR, numSamples);
}

template <typename T, int Inputs, int Outputs>
void Zenit<T, Inputs, Outputs>::processStereo(const T* inputL, const T* inputR, T* outputL, T* outputR,
                                              int32_t numSamples) noexcept
{
    VANTOR_ZENIT_KERNEL_SCOPE;
    processing.processStereoFloat(inputL, inputR, outputL, outputR, numSamples);
}

template <typename T, int Inputs, int Outputs>
void Zenit<T, Inputs, Outputs>::processStereoAlternative(const T* inputL, const T* inputR, T* outputL, T* outputR,
                                                         int32_t numSamples) noexcept
{
    VANTOR_ZENIT_KERNEL_SCOPE;
    processing.processStereoAlternativeFloat(inputL, inputR, outputL, outputR, numSamples);
}

// The member definitions are in this source file, so only this instantiation is available to other
// code at link time; another combination needs its own line here.
template class Zenit<float, 1, 1>;

} // namespace Vantor
