/*
 * Runs two mono processors side by side as one stereo processor and keeps them configured alike.
 * The constructor copies the left processor's description into the wrapper, and from then on the
 * change hooks forward each setting to the left and then the right processor. Questions about
 * validity and latency go to the left one alone, which relies on both being of the same kind.
 * Audio passes through the mono double entry point of each, and only the mono-to-stereo path needs
 * a scratch copy of the input.
 */
#include "dsp/SpecializedAudioProcessorStereoWrapper.h"

#include <cstring>

namespace Vantor {

namespace {

using Wrapper = SpecializedAudioProcessorStereoWrapper<double>;

void copySamples(const double* source, double* destination, int32_t n) noexcept
{
    if (n > 0 && source != destination)
        std::memmove(destination, source, static_cast<size_t>(n) * sizeof(double));
}

} // namespace

// leftProcessor must not be null. Reading it in the base initialiser is fine because bases are
// initialised before members, so it has not yet been moved into left.
Wrapper::SpecializedAudioProcessorStereoWrapper(std::unique_ptr<Inner> leftProcessor,
                                                std::unique_ptr<Inner> rightProcessor, bool allowMono)
    : ProgrammableSpecializedAudioProcessor<double>(2, 2, leftProcessor->getSampleRate(), leftProcessor->getName(),
                                                    leftProcessor->getNumParameters()),
      left(std::move(leftProcessor)), right(std::move(rightProcessor)), allowMonoToStereo(allowMono)
{
    // Virtual calls made while constructing resolve to this class, so a derived class's override
    // of these three methods is not used here.
    takeOverrideModeFromLeft();
    takeModeFromLeft();
    takeLayoutFromLeft();
    for (int i = 0; i < left->getNumParameters(); ++i) {
        const ParametricComponent::Parameter& p = left->getParameter(i);
        addParameter(i, p.name, p.defaultValue, p.range);
    }
    for (const auto& entry : left->getMetadataMap())
        addMetadata(entry.key, entry.value.value);
    applyAllValues();
}

Wrapper::~SpecializedAudioProcessorStereoWrapper()
{
    // The members' declaration order would give the same sequence; the explicit resets keep it if
    // the declarations are ever rearranged.
    right.reset();
    left.reset();
}

void Wrapper::takeOverrideModeFromLeft()
{
    setOverrideMode(left->getOverrideMode(), true);
}

void Wrapper::takeModeFromLeft()
{
    setProcessingMode(left->getProcessingMode());
}

void Wrapper::takeLayoutFromLeft()
{
    setChannelLayout(left->getChannelLayout());
}

bool Wrapper::getLayoutSupport(int32_t layout) const
{
    const bool monoToTwo = layout == static_cast<int32_t>(ChannelLayout::MonoToDualMono) ||
                           layout == static_cast<int32_t>(ChannelLayout::MonoToStereo);
    if (monoToTwo && !allowMonoToStereo)
        return false;
    return AudioProcessor::getLayoutSupport(layout);
}

float Wrapper::getProcessingLatency() const
{
    return left->getLatency();
}

bool Wrapper::validateParameterValue(int index, float value) noexcept
{
    // One answer is enough, since applyParameterValue hands the same value to both processors.
    return left->validateParameterValue(index, value);
}

Result Wrapper::validateMetadata(const String& key, const Variant& value)
{
    return left->validateMetadata(key, value);
}

void Wrapper::applyParameterValue(int index, float value) noexcept
{
    left->setParameterValue(index, value);
    right->setParameterValue(index, value);
}

void Wrapper::parameterDefaultValueChanged(int index, float value)
{
    left->setParameterDefaultValue(index, value);
    right->setParameterDefaultValue(index, value);
}

void Wrapper::parameterRangeChanged(int index, const ParameterRange<float>& range)
{
    left->setParameterRange(index, range);
    right->setParameterRange(index, range);
}

void Wrapper::defaultsStored()
{
    left->storeCurrentAsDefaults();
    right->storeCurrentAsDefaults();
}

void Wrapper::applyMetadata(const String& key, const Variant& value)
{
    left->setMetadata(key, value);
    right->setMetadata(key, value);
}

void Wrapper::prepareSampleRate(float rate)
{
    left->setSampleRate(rate);
    right->setSampleRate(rate);
}

void Wrapper::prepareBlockSize(int32_t size)
{
    left->setBlockSize(size);
    right->setBlockSize(size);
    // Only processMonoToStereo uses the copy, so without the flag it keeps its initial 512
    // samples. It grows but never shrinks: a size of 1024 enlarges it, and a later 256 leaves it
    // at 1024.
    if (allowMonoToStereo && size > inputCopy.capacity)
        inputCopy.resize(size);
}

void Wrapper::resetState() noexcept
{
    left->reset();
    right->reset();
}

void Wrapper::tempoChanged(float bpm) noexcept
{
    left->setTempo(bpm);
    right->setTempo(bpm);
}

void Wrapper::overrideModeChanged(int32_t newMode) noexcept
{
    left->setOverrideMode(newMode, true);
    right->setOverrideMode(newMode, true);
}

void Wrapper::modeChanged(int32_t newMode) noexcept
{
    left->setProcessingMode(newMode);
    right->setProcessingMode(newMode);
}

void Wrapper::layoutChanged(int32_t layout) noexcept
{
    left->setChannelLayout(layout);
    right->setChannelLayout(layout);
}

void Wrapper::processMono(const double* input, double* output, int32_t n) noexcept
{
    // Mono blocks run the left processor alone; the right one's state does not advance.
    left->processMonoDouble(input, output, n);
}

void Wrapper::processMonoToStereo(const double* input, double* output0, double* output1, int32_t n) noexcept
{
    // The left output may be the input buffer, so the right processor reads a copy taken first.
    if (n > inputCopy.capacity) {
        // A block longer than the copy gives silence on both outputs, and neither processor runs.
        // With a capacity of 512, a block of 600 writes 600 zeros to each output.
        std::memset(output0, 0, static_cast<size_t>(n > 0 ? n : 0) * sizeof(double));
        std::memset(output1, 0, static_cast<size_t>(n > 0 ? n : 0) * sizeof(double));
        return;
    }
    copySamples(input, inputCopy.buffers[0], n);
    left->processMonoDouble(input, output0, n);
    right->processMonoDouble(inputCopy.buffers[0], output1, n);
}

// Both outputs carry the same signal, so the left processor runs once and its result is
// duplicated. The input is not needed after that run, so this path works without inputCopy and has
// no length limit of its own.
void Wrapper::processMonoToDualMono(const double* input, double* output0, double* output1, int32_t n) noexcept
{
    left->processMonoDouble(input, output0, n);
    copySamples(output0, output1, n);
}

void Wrapper::processStereo(const double* inputL, const double* inputR, double* outputL, double* outputR,
                            int32_t n) noexcept
{
    // The left channel is finished before inputR is read. Each channel can therefore work in
    // place, but outputL must not share memory with inputR.
    left->processMonoDouble(inputL, outputL, n);
    right->processMonoDouble(inputR, outputR, n);
}

} // namespace Vantor
