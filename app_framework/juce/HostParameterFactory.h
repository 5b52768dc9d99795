#pragma once

#include "app_framework/ParametricComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace Vantor::juce_ext {

/** Makes the JUCE host parameter of one program parameter, and the texts a host shows for it.

    A continuous parameter (kind below 2) becomes a juce::AudioParameterFloat over the parameter's plain range,
    converting with the parameter's own curve; a choice parameter (kind 2 or more) becomes a juce::AudioParameterChoice
    over its labels. Both use the parameter name as identifier (version hint 0) and display name. Message thread;
    allocates.
*/
class HostParameterFactory
{
public:
    /** The host parameter of `parameter`. `initialValue` is the float parameter's default in plain units; for a choice
        it is read as a position 0..1 among the labels (truncated, kept within them). A choice parameter without labels
        has nothing to choose from and is made continuous instead. */
    static std::unique_ptr<juce::RangedAudioParameter> create(const ParametricComponent::Parameter& parameter,
                                                              float initialValue);

    /** The text of plain value `plain`: with `decimals` above 0 that many digits after the point, otherwise the value
        truncated toward zero; then a blank and `unit`. When `maximumLength` is above 0 and the text is longer, the
        number is cut to leave room for `unit` without the blank, and whatever still exceeds `maximumLength` is cut
        off. Allocates. */
    static juce::String valueToText(float plain, int maximumLength, int decimals, const juce::String& unit);

    /** The label index that `position` (0..1) selects among `numLabels` labels: position x count truncated, kept
        within 0..numLabels - 1. */
    static int choiceIndexFor(float position, int numLabels) noexcept;
};

} // namespace Vantor::juce_ext
