#include "assembly/ZelvikProductAssembly.h"
#include "product/ZelvikAudioApplication.h"

#include <juce_events/juce_events.h>

/** The entry point JUCE's plug-in and standalone wrappers call to make each processor instance; the caller owns it.

    A processor builds its modules' panels and starts its timers. A Linux plug-in host calls this on a thread of its
    own, and until the host attaches its run loop to an editor, JUCE's message thread is a thread of the plug-in that
    meanwhile delivers the new components' and values' asynchronous updates: without the message thread's lock, one
    could run on a component half built, or on a value being replaced. On the message thread (the standalone, or a
    host whose run loop is attached) the lock is ours already. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    const juce::MessageManagerLock messageThreadLock;
    return new ZelvikAudioApplication(ZelvikProductAssembly::get());
}
