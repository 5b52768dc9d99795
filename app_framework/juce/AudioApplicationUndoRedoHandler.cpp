/*
 * Turns parameter gestures and metadata edits into undoable actions and replays them on the
 * application. The start of a gesture parks an action with the old value under the parameter's
 * index; its end fills in the new value and pushes it. Metadata edits arrive with both values and
 * are pushed at once. Undo and redo share one path and differ only in the value they hand to it.
 */
#include "app_framework/juce/AudioApplication.h"

namespace Vantor::juce_ext {

namespace {

const char* const parameterKind = "Parameter";
const char* const metadataKind = "Metadata";

juce::AudioProcessorParameter* hostParameter(const juce::AudioProcessor& processor, int index)
{
    const juce::Array<juce::AudioProcessorParameter*>& parameters = processor.getParameters();
    return index >= 0 && index < parameters.size() ? parameters[index] : nullptr;
}

} // namespace

void AudioApplication::UndoRedoHandler::beginParameterChange(int index)
{
    const juce::AudioProcessorParameter* parameter = hostParameter(application, index);
    if (parameter == nullptr)
        return;
    // The new value 0.0 only holds the place until endParameterChange reads the real one.
    Action action{Variant(parameterKind), Variant(static_cast<int32_t>(index)),
                  Variant(static_cast<double>(parameter->getValue())), Variant(0.0)};
    pendingGestures.set(index, action);
}

void AudioApplication::UndoRedoHandler::endParameterChange(int index)
{
    // Without a recorded begin there is no old value to go back to, so nothing is pushed.
    if (!pendingGestures.containsKey(index))
        return;
    Action action = pendingGestures.get(index);
    pendingGestures.remove(index);
    if (const juce::AudioProcessorParameter* parameter = hostParameter(application, index))
        action.newValue = Variant(static_cast<double>(parameter->getValue()));
    push(action);
}

void AudioApplication::UndoRedoHandler::pushMetadataChange(const Variant& key, const Variant& oldValue,
                                                           const Variant& newValue)
{
    push(Action{Variant(metadataKind), key, oldValue, newValue});
}

void AudioApplication::UndoRedoHandler::undoAction(const Action& action)
{
    apply(action, action.oldValue);
}

void AudioApplication::UndoRedoHandler::redoAction(const Action& action)
{
    apply(action, action.newValue);
}

void AudioApplication::UndoRedoHandler::apply(const Action& action, const Variant& value)
{
    const String kind = action.kind.getString();
    if (kind == String(parameterKind)) {
        if (!action.target.isInt())
            return;
        // Notifies the host too, so that its view of the parameter follows the undo.
        if (juce::AudioProcessorParameter* parameter = hostParameter(application, action.target.getInt()))
            parameter->setValueNotifyingHost(value.toFloat());
    } else if (kind == String(metadataKind)) {
        application.setMetadataWithoutUndo(action.target.getString(), value);
    }
}

} // namespace Vantor::juce_ext
