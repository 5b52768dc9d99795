#pragma once

#include "app_framework/juce/AudioApplication.h"

#include <juce_events/juce_events.h>

namespace Vantor::juce_ext {

/** The one asynchronous update through which the audio thread wakes the message thread. JUCE makes its message when
    the updater is built, so triggering it allocates nothing; triggering it again while pending does nothing. */
class AudioApplication::AsyncDispatcher final : public juce::AsyncUpdater
{
public:
    explicit AsyncDispatcher(AudioApplication& application) : application(application) {}
    ~AsyncDispatcher() override { cancelPendingUpdate(); }

    void handleAsyncUpdate() override { application.dispatchPendingMidiActions(); }

private:
    AudioApplication& application;
};

} // namespace Vantor::juce_ext
