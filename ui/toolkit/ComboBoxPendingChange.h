#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Whether `comboBox` still has a change notification queued for its listeners (a selection made with
    sendNotificationAsync, or by the user, not yet delivered). A refresh that rewrites the selection checks it first,
    so that it does not overwrite a choice whose notification is still on its way. Message thread only; does not
    allocate. */
bool hasPendingChange(juce::ComboBox& comboBox);
