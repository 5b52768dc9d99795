#pragma once

#include "assembly/ZelvikProductAssembly.h"
#include "app_framework/PluginProperties.h"
#include "core/MessageBroadcaster.h"
#include "product/ZelvikAudioApplication.h"
#include "ui/editor/ZelvikAudioApplicationEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace MainEditorTesting {

/** JUCE's application factory set for the scope: the process looks like the standalone program. Set it before the
    processor is made, which installs its play head only then. */
class ScopedStandaloneProcess
{
public:
    ScopedStandaloneProcess() : previous(juce::JUCEApplicationBase::createInstance)
    {
        juce::JUCEApplicationBase::createInstance = &createNothing;
    }
    ~ScopedStandaloneProcess() { juce::JUCEApplicationBase::createInstance = previous; }

    ScopedStandaloneProcess(const ScopedStandaloneProcess&) = delete;
    ScopedStandaloneProcess& operator=(const ScopedStandaloneProcess&) = delete;

private:
    static juce::JUCEApplicationBase* createNothing() { return nullptr; }
    juce::JUCEApplicationBase* (*previous)();
};

/** Copies this build's resource archives into the resources folder of the test executable's isolated home, once,
    before the first test opens one (the loader keeps an archive once opened). */
inline void installBuildArchives()
{
    static const bool installed = [] {
        const juce::File resources(juce::String::fromUTF8(
            PluginProperties::getInstance().getResourcesFolder().getPath().toStdString().c_str()));
        if (!resources.createDirectory())
            return false;
        for (const juce::File& archive :
             juce::File(VANTOR_BUILD_RESOURCES).findChildFiles(juce::File::findFiles, false, "*.rsc"))
            if (!archive.copyFileTo(resources.getChildFile(archive.getFileName())))
                return false;
        return true;
    }();
    ASSERT_TRUE(installed);
}

/** A real processor (its folders are the test executable's isolated home, with this build's archives) and, on
    request, its main editor made the way a host makes it. The process-wide play head and tap history are reset for
    every test. */
class MainEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        installBuildArchives();
        ZelvikAudioApplication::getStandalonePlayHead().setBpm(120.0);
        ZelvikAudioApplicationEditor::clearTapHistory();
        application = std::make_unique<ZelvikAudioApplication>(ZelvikProductAssembly::get());
    }

    void TearDown() override
    {
        editor.reset();
        application.reset();
    }

    /** A new editor from the processor, replacing the previous one. */
    ZelvikAudioApplicationEditor& openEditor()
    {
        editor.reset();
        editor.reset(dynamic_cast<ZelvikAudioApplicationEditor*>(application->createEditor()));
        EXPECT_NE(editor, nullptr);
        return *editor;
    }

    void setSession(const char* key, const Vantor::Variant& value)
    {
        application->setSessionMetadata(Vantor::String(key), value);
    }
    const Vantor::Variant& session(const char* key) { return application->getSessionMetadata(Vantor::String(key)); }

    void setProgramValue(const char* key, const Vantor::Variant& value)
    {
        application->setMetadata(Vantor::String(key), value);
    }
    const Vantor::Variant& programValue(const char* key) { return application->getMetadata(Vantor::String(key)); }

    std::unique_ptr<ZelvikAudioApplication> application;
    std::unique_ptr<ZelvikAudioApplicationEditor> editor;
};

/** The text of a Vantor String ("" for a null one). */
inline std::string text(const Vantor::Variant& value)
{
    const char* raw = value.getString().toRawUTF8();
    return raw != nullptr ? std::string(raw) : std::string();
}

/** A mouse event on `component` at `position`, pressed at `downPosition`, with the left button. */
inline juce::MouseEvent leftMouse(juce::Component& component, juce::Point<float> position,
                                  juce::Point<float> downPosition)
{
    const juce::Time now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position,
                            juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f,
                            0.0f, 0.0f, &component, &component, now, downPosition, now, 1, position != downPosition);
}

/** Every message of a broadcaster, and what `probe` saw at the time of each. */
struct RecordingListener : Vantor::MessageListener
{
    bool handleMessage(Vantor::MessageBroadcaster&, const Vantor::MessageBroadcaster::Message& message) override
    {
        types.push_back(message.type);
        senders.push_back(message.sender != nullptr ? message.sender : "");
        if (probe)
            probe();
        return true;
    }

    std::vector<int32_t> types;
    std::vector<std::string> senders;
    std::function<void()> probe;
};

} // namespace MainEditorTesting
