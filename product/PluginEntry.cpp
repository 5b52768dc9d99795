#include "product/PassThroughProcessor.h"

/** The entry point JUCE's plug-in and standalone wrappers call to make each processor instance. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Zelvik::PassThroughProcessor();
}
