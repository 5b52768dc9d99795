#include "ui/toolkit/ComboBoxPendingChange.h"

bool hasPendingChange(juce::ComboBox& comboBox)
{
    // JUCE keeps the queue as a private base of the combo box; the C-style cast is the one way to ask it.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-cstyle-cast)
    return ((juce::AsyncUpdater*)&comboBox)->isUpdatePending();
}
