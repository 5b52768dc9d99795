/*
 * Lets the model selector tests observe two things: the names a list currently shows, and how
 * often a broadcaster has announced a change.
 */
#pragma once

#include "ui/editor/ModelSelectorTableListBox.h"
#include "ui/editor/tests/MainEditorTestSupport.h"
#include "ui/toolkit/tests/PopupTestSupport.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace MainEditorTesting {

/** The "name" attributes of a list's entries, in list order. */
inline std::vector<std::string> listedNames(const ModelSelectorTableListBox& list)
{
    std::vector<std::string> names;
    // A null element gives an empty vector, so a missing list and an empty one look the same to
    // the caller.
    if (const juce::XmlElement* models = list.getVisibleModels())
        for (const juce::XmlElement* model : models->getChildIterator())
            names.push_back(model->getStringAttribute("name").toStdString());
    return names;
}

/** Counts the change messages of one broadcaster. */
struct ChangeCounter : juce::ChangeListener
{
    explicit ChangeCounter(juce::ChangeBroadcaster& broadcaster) : source(broadcaster)
    {
        source.addChangeListener(this);
    }
    // Unregisters through the stored reference, so the broadcaster must outlive the counter.
    ~ChangeCounter() override { source.removeChangeListener(this); }
    // Messages sent close together may be merged before delivery, so this counts deliveries.
    void changeListenerCallback(juce::ChangeBroadcaster*) override { ++count; }

    juce::ChangeBroadcaster& source;
    int count = 0;
};

} // namespace MainEditorTesting
