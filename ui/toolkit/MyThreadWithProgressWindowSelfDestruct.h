#pragma once

#include "ui/toolkit/PopupAlertsLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** A fire-and-forget busy window: runs one job on a thread of its own while a modal alert without buttons shows
    the title and an endless busy indicator, then deletes itself.

    Callers create it with new, call launch and keep no pointer. The alert is a child of the given parent (the main
    editor) on the process-wide alert look-and-feel; Escape does not close it, so only the end of the job does. The
    timer (100 ms, message thread) notices the end of the job: its first tick after the thread has finished deletes
    the alert, then the object, so the worker thread never waits for the message thread. With a null parent no
    alert is shown; the job still runs and the object still deletes itself. The job must hand its results to the
    message thread itself.
*/
class MyThreadWithProgressWindowSelfDestruct : public juce::Thread, private juce::Timer
{
public:
    /** Builds the busy alert titled `title` in `parent` (none for a null parent) and takes over `job`; starts
        nothing. With `showProgress`, a 30 x 30 busy indicator (`compactIndicator`) or the alert's own bar. Message
        thread; allocates. */
    MyThreadWithProgressWindowSelfDestruct(const juce::String& title, std::function<void()> job, bool showProgress,
                                           juce::Component* parent, bool compactIndicator);
    /** Stops the thread (waiting at most 5 s), then releases the job, the indicator and the alert if still there. */
    ~MyThreadWithProgressWindowSelfDestruct() override;

    /** Starts the job's thread at `priority` and the timer, and shows the alert modally, 4 pixels taller than its
        layout. Message thread. */
    void launch(juce::Thread::Priority priority);

    /** The busy alert, null without a parent and once the job has ended. */
    juce::AlertWindow* getAlert() const noexcept { return alert.get(); }

    /** Runs the job (an empty one is skipped). Worker thread. */
    void run() override;

private:
    /** After the job: deletes the alert, then this object. Message thread. */
    void timerCallback() override;

    PopupAlertsLookAndFeel::Usage lookAndFeel;
    /** Stays -1: a progress bar draws it as an endless busy animation. */
    double progress = -1.0;
    std::unique_ptr<juce::AlertWindow> alert;
    std::unique_ptr<juce::Component> indicator;
    std::function<void()> job;
};
