#pragma once

#include "ui/editor/MidiSettingsTableCommons.h"

/** The table of the bindings to host parameters of one scope: "Parameter", "Message" (click to re-bind), "Min" and
    "Max" (sliders, written when a drag ends), "Action" (remove). Named "MidiSettingsTableListBox". Message thread
    only. */
class MidiSettingsTableListBox : public MidiSettingsTableCommons::BindingsTable
{
public:
    /** The table of the global (`global`) or current preset's bindings, of that original size, with its rows. */
    MidiSettingsTableListBox(ZelvikAudioApplication& application, bool global, int width, int height);
    ~MidiSettingsTableListBox() override;

protected:
    bool listsTarget(int32_t target) const override;
    void describe(MidiSettingsTableCommons::DataEntry& entry, const Vantor::Variant& bindingData) const override;
    juce::Component* makeOwnCell(int row, int column, const MidiSettingsTableCommons::DataEntry& entry) override;
    /** Re-learns the binding still held by the handler, with its own range, data and tap flag; nothing when it has
        gone. */
    void rebind(const MidiSettingsTableCommons::MidiBindingActionButton& button) override;
    bool writesRanges() const override { return true; }
};
