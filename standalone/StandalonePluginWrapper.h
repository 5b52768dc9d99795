#pragma once

#include "standalone/StandaloneInstanceLock.h"
#include "standalone/StandalonePluginEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The standalone program's application object: it sets up the settings file, creates the one main window, decides
    how the program quits and saves the settings at shutdown. Only one instance of the program runs at a time.

    The settings file is "<application name>.settings" in the folder of the application name under the user's
    application-data folder (the core's special locations resolve it, so MIRELUNE_HOME redirects it). It is written
    3000 ms after the last change and at shutdown.

    On this platform the system asks a program to quit with SIGTERM; SIGINT is treated alike. Their handlers only
    set an atomic flag, which a message-thread timer turns into systemRequestedQuit, so the state is saved as when
    the window is closed. Message thread only, apart from those handlers.
*/
class StandalonePluginWrapper : public juce::JUCEApplication
{
public:
    /** Marks the plug-in wrapper type as Standalone and sets the settings storage options. Allocates. */
    StandalonePluginWrapper();
    ~StandalonePluginWrapper() override;

    /** "Orvane Mirelune - Oskevar": the window title and the name of the settings folder and file. */
    const juce::String getApplicationName() override;
    /** "1.0.4". */
    const juce::String getApplicationVersion() override;
    /** False: only one instance of the program runs for a user at a time. True once initialiseApp holds the
        instance lock: JUCE's own check, which it makes only when this answers false, would take a lock shared by
        every user and every home on the machine. */
    bool moreThanOneInstanceAllowed() override { return instanceLock != nullptr; }
    /** Takes the instance lock in the settings folder, then runs JUCE's initialisation (and so initialise). While
        another instance of the same settings folder runs, answers false at once: JUCE then shuts this application
        down, and the program ends with 0 without a window and without touching the settings. */
    bool initialiseApp() override;
    /** Creates and shows the main window and starts following the quit signals; the command line is ignored. */
    void initialise(const juce::String& commandLine) override;
    /** Deletes the main window, then saves the settings if anything changed. */
    void shutdown() override;
    /** Saves the processor state; quits once no modal component is left, retrying every 100 ms while some were
        cancelled. With an unsaved-settings text from the processor, asks first ("Unsaved settings"). */
    void systemRequestedQuit() override;

    /** A new main window with the user settings and the product's channel configurations. */
    virtual std::unique_ptr<StandalonePluginEditor> createWindow();

    /** The file whose lock marks the running instance: "<application name>.lock" beside the settings file. */
    juce::File getInstanceLockFile() const;

    /** The settings storage. */
    juce::ApplicationProperties& getProperties() noexcept { return properties; }
    /** The main window; null before initialise and after shutdown. */
    StandalonePluginEditor* getMainWindow() const noexcept { return mainWindow.get(); }
    /** Replaces what finally ends the program (JUCE's quit by default), for tests. */
    void setQuitFunction(std::function<void()> function) { quitFunction = std::move(function); }

private:
    class QuitSignalWatcher;

    void saveAndQuit();

    std::unique_ptr<StandaloneInstanceLock> instanceLock;
    juce::ApplicationProperties properties;
    std::unique_ptr<StandalonePluginEditor> mainWindow;
    std::function<void()> quitFunction;
    std::unique_ptr<QuitSignalWatcher> quitSignalWatcher;
};
