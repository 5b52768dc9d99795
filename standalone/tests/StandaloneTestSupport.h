#pragma once

#include "standalone/StandalonePluginHolder.h"
#include "testing/TempFolder.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace juce {
// JUCE's own step of its message loop on this platform; tests drive the loop with it, as modal loops are off.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace StandaloneTesting {

/** Runs the message loop for about `milliseconds`. */
inline void pumpMessages(double milliseconds)
{
    const double end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
}

/** Runs the message loop until `done` answers true or `milliseconds` have passed; answers `done()`. */
template <typename Predicate>
bool pumpMessagesUntil(Predicate done, double milliseconds)
{
    const double end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    while (!done() && juce::Time::getMillisecondCounterHiRes() < end)
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
    return done();
}

/** The product's channel configurations in the order the application passes them. */
inline juce::Array<StandalonePluginHolder::PluginInOuts> productChannels()
{
    juce::Array<StandalonePluginHolder::PluginInOuts> channels;
    channels.add({2, 2});
    channels.add({1, 2});
    channels.add({1, 1});
    return channels;
}

/** A settings file in a fresh temporary folder, as the application's user settings; it records the keys of its
    changes in order, each with whether `watchedHolder` still had a processor at that moment. */
class RecordingSettings : public juce::PropertiesFile
{
public:
    struct Change
    {
        juce::String key;
        bool processorAlive;
    };

    /** The settings file of `folder`; a second object on the same folder reads what the first saved. */
    explicit RecordingSettings(const Vantor::testing::TempFolder& folder) : juce::PropertiesFile(options(folder)) {}

    /** Records the changes from now on. */
    void startRecording(const StandalonePluginHolder* holder)
    {
        watchedHolder = holder;
        snapshot = getAllProperties();
        recording = true;
    }

    const std::vector<Change>& changes() const noexcept { return recorded; }

    /** The position of the first change of `key`, or -1. */
    int firstChangeOf(const juce::String& key) const
    {
        for (size_t i = 0; i < recorded.size(); ++i)
            if (recorded[i].key == key)
                return static_cast<int>(i);
        return -1;
    }

protected:
    void propertyChanged() override
    {
        juce::PropertiesFile::propertyChanged();
        if (!recording)
            return;
        const juce::StringPairArray now = getAllProperties();
        for (const juce::String& key : now.getAllKeys())
            if (!snapshot.containsKey(key) || snapshot[key] != now[key])
                recorded.push_back({key, watchedHolder != nullptr && watchedHolder->getProcessor() != nullptr});
        snapshot = now;
    }

private:
    static juce::PropertiesFile::Options options(const Vantor::testing::TempFolder& folder)
    {
        juce::PropertiesFile::Options o;
        o.applicationName = "Standalone";
        o.filenameSuffix = ".settings";
        o.folderName = juce::String(folder.path().string());
        o.storageFormat = juce::PropertiesFile::storeAsXML;
        o.millisecondsBeforeSaving = -1;
        return o;
    }

    const StandalonePluginHolder* watchedHolder = nullptr;
    juce::StringPairArray snapshot;
    bool recording = false;
    std::vector<Change> recorded;
};

/** A device that only describes itself, so that a test can announce a start to the holder and then drive its
    callback directly. */
class DescribedDevice : public juce::AudioIODevice
{
public:
    DescribedDevice(int inputs, int outputs, int bufferSize, double sampleRate)
        : juce::AudioIODevice("described", "test"), inputs(inputs), outputs(outputs), bufferSize(bufferSize),
          sampleRate(sampleRate)
    {}

    juce::StringArray getOutputChannelNames() override { return names(outputs); }
    juce::StringArray getInputChannelNames() override { return names(inputs); }
    juce::Array<double> getAvailableSampleRates() override { return {sampleRate}; }
    juce::Array<int> getAvailableBufferSizes() override { return {bufferSize}; }
    int getDefaultBufferSize() override { return bufferSize; }
    juce::String open(const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    bool isOpen() override { return true; }
    void start(juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return true; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return bits(outputs); }
    juce::BigInteger getActiveInputChannels() const override { return bits(inputs); }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    static juce::StringArray names(int n)
    {
        juce::StringArray result;
        for (int i = 0; i < n; ++i)
            result.add("channel " + juce::String(i + 1));
        return result;
    }
    static juce::BigInteger bits(int n)
    {
        juce::BigInteger result;
        result.setRange(0, n, true);
        return result;
    }

    int inputs;
    int outputs;
    int bufferSize;
    double sampleRate;
};

} // namespace StandaloneTesting
