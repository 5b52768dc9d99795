#pragma once

#include "product/PluginProcessorReporter.h"
#include "services/exchange/juce/MirrexManager.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <string>

class ZelvikAudioApplication;

/** One processor's bindings to the services: its own preset-sharing manager (the one the service features use) and
    the reporter of its usage records, one per audio block.
*/
class ZelvikServices
{
public:
    /** Builds the manager with a binding for `owner`, then the reporter with the process-wide report handler and an
        instance id from it. Message thread (the processor's constructor); allocates. */
    explicit ZelvikServices(ZelvikAudioApplication& owner);
    ~ZelvikServices();

    ZelvikServices(const ZelvikServices&) = delete;
    ZelvikServices& operator=(const ZelvikServices&) = delete;

    /** Reports the block: the display name of the model in the owner's amplifier slot (empty without one), the
        owner's sample rate truncated to whole Hz, the block's sample count, the account provider's current
        generation and the wall-clock time in milliseconds.
        Also for 0 samples. Audio thread; lock-free, allocates nothing. */
    void reportBlock(const juce::AudioBuffer<float>& buffer) noexcept;

    /** The record reportBlock hands on for `buffer`, before the reporter stamps its instance id. Audio thread;
        lock-free, allocates nothing. */
    PluginProcReport makeBlockReport(const juce::AudioBuffer<float>& buffer) const noexcept;

    /** The processor that holds these services. */
    ZelvikAudioApplication* owner;
    /** The preset-sharing manager; it owns the binding made for the owner. */
    MirrexManager manager;
    /** The usage reporter. */
    PluginProcessorReporter reporter;

private:
    /** The display names of the models, converted once so that a report only copies bytes. */
    std::array<std::string, 11> packNames;
};
