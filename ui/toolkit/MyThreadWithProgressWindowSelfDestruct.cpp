/*
 * Runs a job on a worker thread behind a modal alert and frees itself afterwards. The constructor
 * only builds the window; launch starts the thread and a timer, and the timer polls on the message
 * thread until run has returned. The object ends in delete this, so it must be created with new
 * and not be touched once its job may have ended.
 */
#include "ui/toolkit/MyThreadWithProgressWindowSelfDestruct.h"

#include "ui/toolkit/AlertHelper.h"

MyThreadWithProgressWindowSelfDestruct::MyThreadWithProgressWindowSelfDestruct(const juce::String& title,
                                                                               std::function<void()> workToRun,
                                                                               bool showProgress,
                                                                               juce::Component* parent,
                                                                               bool compactIndicator)
    : juce::Thread("MyThreadWithProgressWindowSelfDestruct"), job(std::move(workToRun))
{
    alert.reset(AlertHelper::createAlertWindow(0, title, {}, parent, &lookAndFeel.get()));
    // The job is already stored, so leaving here drops only the window.
    if (alert == nullptr)
        return;
    alert->setEscapeKeyCancels(false);
    if (!showProgress)
        return;
    if (compactIndicator) {
        // The bar keeps a reference to progress, so that member has to outlive it.
        auto bar = std::make_unique<juce::ProgressBar>(progress);
        bar->setSize(30, 30);
        bar->setPercentageDisplay(false);
        alert->addCustomComponent(bar.get());
        // Only the horizontal centre is set; the vertical one stays where the alert's layout put
        // the bar.
        bar->setCentrePosition(alert->getWidth() / 2, bar->getBounds().getCentreY());
        // The alert does not take ownership of custom components, so the bar is kept alive here.
        indicator = std::move(bar);
    } else {
        alert->addProgressBarComponent(progress);
    }
}

MyThreadWithProgressWindowSelfDestruct::~MyThreadWithProgressWindowSelfDestruct()
{
    stopTimer();
    // The thread has to stop before job is cleared, because run calls it.
    stopThread(5000);
    job = nullptr;
    indicator.reset();
    alert.reset();
}

void MyThreadWithProgressWindowSelfDestruct::launch(juce::Thread::Priority priority)
{
    startThread(priority);
    startTimer(100);
    if (alert != nullptr)
        AlertManager::showAlert(alert.get(), nullptr, true, nullptr, 4);
}

void MyThreadWithProgressWindowSelfDestruct::run()
{
    if (job)
        job();
}

void MyThreadWithProgressWindowSelfDestruct::timerCallback()
{
    // This is also false when the thread could not be started, so the object then goes at the
    // first tick.
    if (isThreadRunning())
        return;
    stopTimer();
    // Deleting the alert ends its modal state; its completion holds it only by a safe pointer.
    alert.reset();
    delete this;
}
