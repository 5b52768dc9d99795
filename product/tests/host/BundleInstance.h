#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The built bundle's plug-in, made by JUCE's VST3 host at `rateHz` and `blockSize`; null, with `error` saying why,
    when the bundle does not hold exactly one plug-in or that one cannot be made. */
inline std::unique_ptr<juce::AudioPluginInstance> createBundleInstance(juce::VST3PluginFormat& format, double rateHz,
                                                                       int blockSize, juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, juce::File(VANTOR_VST3_BUNDLE).getFullPathName());
    if (found.size() != 1) {
        error = "the bundle holds " + juce::String(found.size()) + " plug-ins";
        return nullptr;
    }
    return format.createInstanceFromDescription(*found[0], rateHz, blockSize, error);
}
