#include "standalone/StandalonePluginWrapper.h"

// JUCE's standalone entry point, built with a custom application, asks this function for the application object.
juce::JUCEApplicationBase* juce_CreateApplication();

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new StandalonePluginWrapper();
}
