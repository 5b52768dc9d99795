#pragma once

#include "ui/editor/MidiSettingsTableCommons.h"

/** The table of the bindings to the special targets ("Preset - Next" ... "Tap Tempo") of one scope: "Feature",
    "Message" (click to bind), "Content" (the preset a "Preset - User selected" binding selects) and "Action"
    (remove). In the global scope "Preset - Next", "Preset - Previous", "Tuner - Show/Hide" and "Tap Tempo" have a
    placeholder row while nothing is bound to them. Named "MidiSettingsSpecialBindingsTableListBox". Message thread
    only. */
class MidiSettingsSpecialBindingsTableListBox : public MidiSettingsTableCommons::BindingsTable
{
public:
    /** The table of the global (`global`) or current preset's special bindings, of that original size. */
    MidiSettingsSpecialBindingsTableListBox(ZelvikAudioApplication& application, bool global, int width, int height);
    ~MidiSettingsSpecialBindingsTableListBox() override;

    /** " -", or "<Bank> : <Preset>" for data that is an object with the strings "Bank" and "Preset". */
    static juce::String getContentText(const Vantor::Variant& data);

protected:
    bool listsTarget(int32_t target) const override;
    void describe(MidiSettingsTableCommons::DataEntry& entry, const Vantor::Variant& bindingData) const override;
    void addPlaceholders() override;
    juce::Component* makeOwnCell(int row, int column, const MidiSettingsTableCommons::DataEntry& entry) override;
    /** Learns a binding of the row's target, replacing the row's message. */
    void rebind(const MidiSettingsTableCommons::MidiBindingActionButton& button) override;
};
