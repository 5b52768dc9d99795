#include "assembly/ZelvikProductAssembly.h"
#include "product/ZelvikAudioApplication.h"

/** The entry point JUCE's plug-in and standalone wrappers call to make each processor instance; the caller owns it. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZelvikAudioApplication(ZelvikProductAssembly::get());
}
