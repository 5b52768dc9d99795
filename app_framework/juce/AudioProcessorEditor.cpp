/*
 * Routes a module panel's reads and writes by binding mode, either to the application through the
 * binder or to the listed components, and polls the application's processing figures. In component
 * mode writes walk the whole list, while name and value reads ask its first entry. In host mode an
 * editor index is translated to a host index at each access. An update that passes the divisor
 * test reads the figures once, compares them with the stored copy, calls the hooks and then stores
 * them.
 */
#include "app_framework/juce/AudioProcessorEditor.h"

#include "app_framework/juce/AudioApplicationEditor.h"

#include <cmath>
#include <limits>

namespace Vantor::juce_ext {

namespace {

const char* const failureText = "KO";
const char* const unknownName = "Unknown";

Result bindingNotFound(int index)
{
    return Result::failure(String("Parameter binding not found for index: ") + String(index, "%i"));
}

/** The integer part of a tail in samples; a figure that does not fit an int (infinite tails included) saturates. */
int toTailSamples(double samples) noexcept
{
    // The negated test also sends NaN to 0, since NaN fails every ordered comparison.
    if (!(samples > 0.0))
        return 0;
    // Must precede the cast: converting a double outside the range of int is undefined.
    if (samples >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(samples);
}

} // namespace

AudioProcessorEditor::AudioProcessorEditor(AudioApplicationEditor* applicationEditor, ParameterBinder* binder)
    : applicationEditor(applicationEditor), binder(binder)
{
    setViewportIgnoreDragFlag(true);
    if (applicationEditor != nullptr)
        storeFigures(readFigures());
}

AudioProcessorEditor::~AudioProcessorEditor()
{
    // Children that belong to a subclass are already destroyed here and have removed their own
    // entries; the helper unregisters from those still recorded.
    resizeHelper.reset();
}

void AudioProcessorEditor::resized()
{
    resizeContent();
}

// Dereferences applicationEditor without a test, so each caller checks it for null first.
AudioProcessorEditor::Figures AudioProcessorEditor::readFigures() const
{
    const AudioApplication& application = applicationEditor->getAudioApplication();
    Figures figures;
    figures.sampleRate = application.getSampleRate();
    figures.blockSize = application.getBlockSize();
    figures.latencySamples = application.getLatencySamples();
    // A tail of 0.5 s at 44100 Hz gives 22050. An infinite tail at a rate of 0 gives NaN, which
    // becomes 0.
    figures.tailSamples = toTailSamples(figures.sampleRate * application.getTailLengthSeconds());
    return figures;
}

void AudioProcessorEditor::storeFigures(const Figures& figures) noexcept
{
    sampleRate = static_cast<float>(figures.sampleRate);
    blockSize = figures.blockSize;
    latency = static_cast<float>(figures.latencySamples);
    tailLength = figures.tailSamples;
}

void AudioProcessorEditor::setApplicationEditor(AudioApplicationEditor* editor)
{
    applicationEditor = editor;
    if (applicationEditor != nullptr)
        storeFigures(readFigures());
}

void AudioProcessorEditor::updateFromProcessor(bool force)
{
    if (!force && !isShowing())
        return;
    if (applicationEditor == nullptr)
        return;
    // Calls turned away above are not counted. With a divisor of 3, counts 1 and 2 stop at the
    // test below and count 3 goes on.
    ++updateCounter;
    if (updateCounter % static_cast<uint64_t>(updateDivisor) != 0)
        return;

    // One snapshot serves both the comparisons and the store, so a figure that changes while the
    // hooks run is noticed at the next update instead of being lost.
    const Figures figures = readFigures();
    // Compared as float because the stored copy is a float; a rate that float cannot hold exactly
    // would otherwise look changed at every update.
    const float newSampleRate = static_cast<float>(figures.sampleRate);
    // A NaN on either side counts as a change, so the hook runs at each completed update while the
    // rate is NaN.
    if (newSampleRate != sampleRate || std::isnan(newSampleRate) || std::isnan(sampleRate))
        sampleRateChanged(newSampleRate);
    if (figures.blockSize != blockSize)
        blockSizeChanged(figures.blockSize);
    if (static_cast<float>(figures.latencySamples) != latency)
        latencyChanged(figures.latencySamples);
    if (figures.tailSamples != tailLength)
        tailLengthChanged(figures.tailSamples);
    // Stored after the hooks: inside a hook the getters still return the previous figures and the
    // argument carries the new one, while processorUpdated already sees the new set.
    storeFigures(figures);
    processorUpdated();
}

bool AudioProcessorEditor::isNextUpdateSkipped() const noexcept
{
    // Tests the count that the next counted call would reach; whether the editor is showing or has
    // an application is not considered.
    return (updateCounter + 1) % static_cast<uint64_t>(updateDivisor) != 0;
}

juce::AudioProcessorParameter* AudioProcessorEditor::boundHostParameter(int index) const
{
    if (applicationEditor == nullptr || !isTargetIndexBound(binder, index))
        return nullptr;
    const int hostIndex = binder->getSourceIndexOf(index);
    const juce::Array<juce::AudioProcessorParameter*>& parameters =
        applicationEditor->getAudioApplication().getParameters();
    // A source index outside the application's list counts as no parameter: 12 with 10 parameters
    // gives null.
    return juce::isPositiveAndBelow(hostIndex, parameters.size()) ? parameters[hostIndex] : nullptr;
}

const ParametricComponent::Parameter* AudioProcessorEditor::boundProgramParameter(int index) const
{
    if (applicationEditor == nullptr || !isTargetIndexBound(binder, index))
        return nullptr;
    const Program* program = applicationEditor->getAudioApplication().getCurrentProgramObject();
    const int hostIndex = binder->getSourceIndexOf(index);
    if (program == nullptr || !juce::isPositiveAndBelow(hostIndex, program->getNumParameters()))
        return nullptr;
    // The callers here copy the name or value out at once and do not keep the pointer, which
    // belongs with the program that is current now.
    return &program->getParameter(hostIndex);
}

ProgrammableComponent* AudioProcessorEditor::firstComponent() const noexcept
{
    return components.isEmpty() ? nullptr : components.get(0);
}

Result AudioProcessorEditor::setParameterValue(int index, float value, bool gesture)
{
    if (bindingMode == componentBinding) {
        bool allAccepted = true;
        // The call stands to the left of && so that it runs even after an earlier component
        // refused; the other order would skip the remaining components.
        for (ProgrammableComponent* component : components)
            if (component->getCurrentProgram().getNumParameters() > index)
                allAccepted = component->setParameterValue(index, value) && allAccepted;
        return allAccepted ? Result::success() : Result::failure(failureText);
    }
    if (bindingMode != hostParameterBinding)
        return Result::failure(failureText);
    if (!isTargetIndexBound(binder, index))
        return bindingNotFound(index);
    juce::AudioProcessorParameter* parameter = boundHostParameter(index);
    if (parameter == nullptr)
        return Result::failure(failureText);
    // Begin and end must stay paired, as the host takes what lies between them as one user edit.
    if (gesture) {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost(value);
        parameter->endChangeGesture();
    } else {
        parameter->setValue(value);
    }
    return Result::success();
}

Result AudioProcessorEditor::setParameterPlainValue(int index, float plainValue)
{
    if (bindingMode == componentBinding) {
        bool allAccepted = true;
        for (ProgrammableComponent* component : components)
            if (component->getCurrentProgram().getNumParameters() > index)
                allAccepted = component->setParameterPlainValue(index, plainValue) && allAccepted;
        return allAccepted ? Result::success() : Result::failure(failureText);
    }
    if (bindingMode != hostParameterBinding)
        return Result::failure(failureText);
    // Tested before the refusal below, so a caller can tell a missing binding from a bound index
    // that has no plain-value path.
    if (!isTargetIndexBound(binder, index))
        return bindingNotFound(index);
    return Result::failure("Not supported");
}

Result AudioProcessorEditor::setMetadata(const String& key, const Variant& value)
{
    if (bindingMode == componentBinding) {
        bool allSucceeded = true;
        // Here too the call comes before &&, so a failure does not keep the metadata from the
        // later components.
        for (ProgrammableComponent* component : components)
            allSucceeded = component->setMetadata(key, value).wasOk() && allSucceeded;
        return allSucceeded ? Result::success() : Result::failure(failureText);
    }
    if (bindingMode != hostParameterBinding)
        return Result::failure(failureText);
    // Checked before the application, so an unbound key gives the binding message even when no
    // application editor is set.
    if (!isTargetKeyBound(binder, key))
        return Result::failure(String("Metadata binding not found for key: ") + key);
    if (applicationEditor == nullptr)
        return Result::failure(failureText);
    return applicationEditor->getAudioApplication().setMetadata(binder->getSourceKeyOf(key), value);
}

Result AudioProcessorEditor::resetToDefaults(bool gesture)
{
    if (bindingMode == componentBinding) {
        for (ProgrammableComponent* component : components)
            component->loadReferenceProgram();
        return Result::success();
    }
    if (bindingMode != hostParameterBinding || applicationEditor == nullptr)
        return Result::failure(failureText);
    // Without a binder the count is 0 and the reset succeeds without touching a parameter.
    const int numBound = binder != nullptr ? binder->getNumBoundIndices() : 0;
    for (int index = 0; index < numBound; ++index) {
        juce::AudioProcessorParameter* parameter = boundHostParameter(index);
        // An index that has no binding or no host parameter is passed over and the others are
        // still reset.
        if (parameter == nullptr)
            continue;
        if (gesture) {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost(parameter->getDefaultValue());
            parameter->endChangeGesture();
        } else {
            parameter->setValue(parameter->getDefaultValue());
        }
    }
    return Result::success();
}

String AudioProcessorEditor::getParameterName(int index) const
{
    if (bindingMode == componentBinding) {
        // The first component answers for the whole list; one further down that refused a write
        // may hold a different value.
        const ProgrammableComponent* component = firstComponent();
        if (component == nullptr || !juce::isPositiveAndBelow(index, component->getNumParameters()))
            return unknownName;
        return component->getParameter(index).name;
    }
    if (bindingMode == hostParameterBinding)
        if (const ParametricComponent::Parameter* parameter = boundProgramParameter(index))
            return parameter->name;
    return unknownName;
}

float AudioProcessorEditor::getParameterValue(int index) const
{
    if (bindingMode == componentBinding) {
        const ProgrammableComponent* component = firstComponent();
        return component != nullptr ? component->getParameterValue(index) : 0.0f;
    }
    // Reads the record in the current program, not the host parameter that setParameterValue
    // writes to.
    if (bindingMode == hostParameterBinding)
        if (const ParametricComponent::Parameter* parameter = boundProgramParameter(index))
            return parameter->getValue();
    return 0.0f;
}

void AudioProcessorEditor::addProgrammableComponent(ProgrammableComponent* component)
{
    // Listed before the hook runs, so the hook already finds the component counted.
    components.add(component);
    programmableComponentAdded(component);
}

void AudioProcessorEditor::removeAllProgrammableComponents()
{
    LinkedList<ProgrammableComponent*> removed;
    // Swapped out first, so the hooks see an empty list and may add components again without
    // disturbing the loop below.
    std::swap(removed, components);
    for (ProgrammableComponent* component : removed)
        programmableComponentRemoved(component);
}

void AudioProcessorEditor::initialiseResizeHelper(int designWidth, int designHeight)
{
    if (resizeHelper != nullptr)
        return;
    // Has to exist before setSize, because a change of size calls resized and with it
    // resizeContent, whose layout may use the helper.
    resizeHelper = std::make_unique<ComponentResizeHelper>(*this, designWidth, designHeight);
    setSize(designWidth, designHeight);
}

void AudioProcessorEditor::restoreOriginalSize()
{
    if (resizeHelper != nullptr)
        setSize(resizeHelper->getOriginalWidth(), resizeHelper->getOriginalHeight());
}

} // namespace Vantor::juce_ext
