/*
 * Gives tests a plugin binding with fixed answers and a running JUCE message thread. The binding
 * returns the values it was constructed with and constants for the rest, so a test controls the
 * configuration without a real product. The message thread starts in its constructor and ends in
 * its destructor, and code under test that sends action messages needs it alive in between. A test
 * hands work to it and blocks until that work has run, which also proves that messages posted
 * earlier were delivered.
 */
#pragma once

#include "services/exchange/juce/MirrexPluginInterface.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Vantor::testing {

/** The binding of a product that the tests' service stands in for: it hands out the test's configuration and
    namespace lists and does nothing else. */
class TestMirrexBinding : public MirrexPluginInterface
{
public:
    // The parameters have the same names as the members; inside the initialisers the names in
    // parentheses mean the parameters, so the arguments are moved in and not copied again.
    explicit TestMirrexBinding(MirrexServiceConfig config, std::vector<std::string> synced = {"synced"},
                               std::vector<std::string> local = {"local"})
        : config(std::move(config)), synced(std::move(synced)), local(std::move(local))
    {}

    bool isServiceAvailable() const override { return true; }
    MirrexServiceConfig getServiceConfig() const override { return config; }
    std::string getEntityType(const ProgramInterface&) const override { return "test"; }
    std::string getProgramName(const ProgramInterface&) const override { return {}; }
    juce::DynamicObject* createMetadataObject(const ProgramInterface&) const override
    {
        // Returned as a raw pointer that nothing holds yet. DynamicObject is reference counted, so
        // the caller must put it into a juce::var or a Ptr, or it leaks.
        return new juce::DynamicObject;
    }
    std::optional<juce::MemoryBlock> programToString(const ProgramInterface&) const override { return std::nullopt; }
    juce::Result validateProgramForUpload(const ProgramInterface&, std::string) const override
    {
        return juce::Result::ok();
    }
    std::optional<std::string> getUploadWarning(const ProgramInterface&) const override { return std::nullopt; }
    std::shared_ptr<ProgramInterface> prepareProgramForUpload(std::shared_ptr<ProgramInterface> p) const override
    {
        // Hands back the same object, so upload code works on the caller's program and not on a
        // copy.
        return p;
    }
    std::shared_ptr<ProgramInterface> createProgramFromData(const void*, std::size_t, std::string) const override
    {
        return nullptr;
    }
    juce::Result importProgram(const ProgramInterface&, std::string, std::string, std::string) override
    {
        return juce::Result::ok();
    }
    juce::Result checkProgramImport(std::string, std::string, std::string) const override { return juce::Result::ok(); }
    juce::StringArray getWritableBankNames(std::string) const override { return {}; }
    std::string getEntityTypeText(int, std::string) const override { return {}; }
    std::vector<std::string> getDisplayOnlyEntityTypes() const override { return {}; }
    std::vector<std::string> getSyncedConfigNamespaces() const override { return synced; }
    std::vector<std::string> getLocalConfigNamespaces() const override { return local; }
    bool isEntityTypeSupported(std::string) const override { return false; }
    juce::Result loadProgram(const ProgramInterface&) override { return juce::Result::ok(); }
    std::string getPresetText(const MirrexClient::PresetInfo&) const override { return {}; }
    juce::Component* getHostComponent() const override { return nullptr; }
    bool isUploadAvailable() const override { return true; }
    bool isImportAvailable() const override { return true; }

private:
    MirrexServiceConfig config;
    std::vector<std::string> synced;
    std::vector<std::string> local;
};

/** JUCE's message loop on a thread of its own, so that action messages are delivered while the test waits. */
class TestMessageThread
{
public:
    // Returns only after the new thread has become the message thread, so a caller can post
    // messages straight away.
    TestMessageThread()
    {
        std::promise<void> started;
        thread = std::thread([&started] {
            juce::MessageManager* manager = juce::MessageManager::getInstance();
            // JUCE expects the dispatch loop to run on the thread registered as the message
            // thread, so this must come before runDispatchLoop.
            manager->setCurrentThreadAsMessageThread();
            // Signalled before the loop starts because runDispatchLoop blocks until the end;
            // messages posted in the meantime wait in the queue.
            started.set_value();
            manager->runDispatchLoop();
        });
        started.get_future().wait();
    }
    ~TestMessageThread()
    {
        // The order matters: the loop is told to stop, the thread is joined, and only then is the
        // instance deleted, because the loop uses it until the join returns.
        juce::MessageManager::getInstance()->stopDispatchLoop();
        thread.join();
        juce::MessageManager::deleteInstance();
    }

    TestMessageThread(const TestMessageThread&) = delete;
    TestMessageThread& operator=(const TestMessageThread&) = delete;

    /** Returns once every message posted before the call was delivered. */
    static void flush() { run([] {}); }

    /** Runs `work` on the message thread and returns once it has run (or after 5 s). */
    static void run(std::function<void()> work)
    {
        // Held by shared_ptr because callAsync takes a copyable std::function and a promise can
        // only be moved. It also keeps the promise alive for the callback if the wait below has
        // already given up.
        auto done = std::make_shared<std::promise<void>>();
        auto finished = done->get_future();
        // Must not be called from the message thread itself: the wait would block the loop that
        // has to deliver this callback, and the full 5 s would pass.
        juce::MessageManager::callAsync([done, work = std::move(work)] {
            work();
            done->set_value();
        });
        finished.wait_for(std::chrono::seconds(5));
    }

private:
    std::thread thread;
};

} // namespace Vantor::testing
