#include "standalone/StandalonePluginWrapper.h"

#include "app_framework/juce/AudioApplication.h"
#include "core/SpecialLocations.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>

namespace {

const char* const applicationName = "Orvane Mirelune - Oskevar";
const char* const applicationVersion = "1.0.4";
/** Where the user's application-data folder stands among the core's special locations. */
constexpr int userApplicationDataLocation = 6;
/** The wait before a quit request that found modal components is made again. */
constexpr int quitRetryDelayMs = 100;

/** Set by the signal handlers; taken up on the message thread. A lock-free atomic is all a handler may touch. */
std::atomic<bool> quitSignalled{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void onQuitSignal(int)
{
    quitSignalled.store(true, std::memory_order_relaxed);
}

/** Asks the running application to quit again at `dueMs` (the high-resolution millisecond counter). JUCE's timers
    count the time since their thread last woke against a new timer, so a one-shot timer can fire early; an early
    call waits again for the rest. */
void retryQuitAt(double dueMs)
{
    const double remainingMs = dueMs - juce::Time::getMillisecondCounterHiRes();
    juce::Timer::callAfterDelay(std::max(1, static_cast<int>(std::ceil(remainingMs))), [dueMs] {
        if (juce::Time::getMillisecondCounterHiRes() < dueMs)
            retryQuitAt(dueMs);
        else if (juce::JUCEApplicationBase* application = juce::JUCEApplicationBase::getInstance())
            application->systemRequestedQuit();
    });
}

} // namespace

/** Turns a caught SIGTERM or SIGINT into systemRequestedQuit on the message thread. Installing it replaces JUCE's
    SIGINT handling, which would quit without saving; destroying it restores the previous handlers. */
class StandalonePluginWrapper::QuitSignalWatcher : private juce::Timer
{
public:
    /** How often the message thread looks at the flag. */
    static constexpr int intervalMs = 50;

    explicit QuitSignalWatcher(StandalonePluginWrapper& owner) : owner(owner)
    {
        quitSignalled.store(false, std::memory_order_relaxed);
        struct sigaction action = {};
        action.sa_handler = onQuitSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, &previousTerm);
        sigaction(SIGINT, &action, &previousInt);
        startTimer(intervalMs);
    }

    ~QuitSignalWatcher() override
    {
        stopTimer();
        sigaction(SIGTERM, &previousTerm, nullptr);
        sigaction(SIGINT, &previousInt, nullptr);
    }

private:
    void timerCallback() override
    {
        if (quitSignalled.exchange(false, std::memory_order_relaxed))
            owner.systemRequestedQuit();
    }

    StandalonePluginWrapper& owner;
    struct sigaction previousTerm = {};
    struct sigaction previousInt = {};
};

StandalonePluginWrapper::StandalonePluginWrapper() : quitFunction([] { juce::JUCEApplicationBase::quit(); })
{
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;

    juce::PropertiesFile::Options options;
    options.applicationName = getApplicationName();
    options.filenameSuffix = ".settings";
    // JUCE's own choice on this platform for an empty folder name is a hidden folder in the home; the folder named
    // after the application goes under the user's application-data folder instead.
    const std::string applicationData = Vantor::platform::specialLocationPath(userApplicationDataLocation);
    if (!applicationData.empty())
        options.folderName = juce::File(juce::String::fromUTF8(applicationData.c_str()))
                                 .getChildFile(getApplicationName())
                                 .getFullPathName();
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    properties.setStorageParameters(options);
}

StandalonePluginWrapper::~StandalonePluginWrapper() = default;

const juce::String StandalonePluginWrapper::getApplicationName()
{
    return applicationName;
}

const juce::String StandalonePluginWrapper::getApplicationVersion()
{
    return applicationVersion;
}

juce::File StandalonePluginWrapper::getInstanceLockFile() const
{
    const juce::PropertiesFile::Options& options = properties.getStorageParameters();
    return options.getDefaultFile().getSiblingFile(options.applicationName + ".lock");
}

bool StandalonePluginWrapper::initialiseApp()
{
    auto lock = std::make_unique<StandaloneInstanceLock>(getInstanceLockFile());
    if (!lock->isHeld())
        return false;
    instanceLock = std::move(lock);
    // JUCEApplication adds only a menu bar of another platform to the base's initialisation.
    return juce::JUCEApplicationBase::initialiseApp();
}

std::unique_ptr<StandalonePluginEditor> StandalonePluginWrapper::createWindow()
{
    juce::Array<StandalonePluginHolder::PluginInOuts> channels;
    for (const StandalonePluginHolder::PluginInOuts configuration :
         {StandalonePluginHolder::PluginInOuts{2, 2}, StandalonePluginHolder::PluginInOuts{1, 2},
          StandalonePluginHolder::PluginInOuts{1, 1}})
        channels.add(configuration);
    return std::make_unique<StandalonePluginEditor>(
        getApplicationName(),
        juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId),
        properties.getUserSettings(), channels);
}

void StandalonePluginWrapper::initialise(const juce::String&)
{
    mainWindow.reset();
    mainWindow = createWindow();
    mainWindow->setVisible(true);
    quitSignalWatcher = std::make_unique<QuitSignalWatcher>(*this);
}

void StandalonePluginWrapper::shutdown()
{
    quitSignalWatcher.reset();
    mainWindow.reset();
    properties.saveIfNeeded();
}

void StandalonePluginWrapper::systemRequestedQuit()
{
    StandalonePluginHolder* holder = mainWindow != nullptr ? mainWindow->getPluginHolder() : nullptr;
    juce::String unsaved;
    if (holder != nullptr)
        if (auto* application = dynamic_cast<Vantor::juce_ext::AudioApplication*>(holder->getProcessor()))
            unsaved = juce::String::fromUTF8(application->getUnsavedSettingsMessage().toStdString().c_str());

    if (unsaved.isEmpty()) {
        if (holder != nullptr)
            holder->savePluginState();
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents()) {
            retryQuitAt(juce::Time::getMillisecondCounterHiRes() + quitRetryDelayMs);
            return;
        }
        quitFunction();
        return;
    }

    juce::AlertWindow::showOkCancelBox(juce::MessageBoxIconType::WarningIcon, "Unsaved settings", unsaved, "Quit",
                                       "Cancel", nullptr, juce::ModalCallbackFunction::create([this](int result) {
                                           if (result == 1)
                                               saveAndQuit();
                                       }));
}

void StandalonePluginWrapper::saveAndQuit()
{
    if (mainWindow != nullptr)
        if (StandalonePluginHolder* holder = mainWindow->getPluginHolder())
            holder->savePluginState();
    quitFunction();
}
