#pragma once

#include "app_framework/juce/MidiLearnListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** What a MIDI-aware control asks to be bound: parameter index of its listener's domain, range, data and tap. */
using MidiLearnTarget = Vantor::juce_ext::MidiLearnRequest;

/** The right-click configuration menu of a control, as a second base of a JUCE widget (which must be a
    juce::Component). The widget routes its mouse events through isConfigurationMenuRequest and opens the menu on
    release. The menu only grows. Message thread only; adding items allocates.
*/
class ConfigurableControl
{
public:
    /** Decides the enabled and ticked states of the top-level items, by id and text, before the menu opens. An
        empty predicate leaves an item enabled and unticked. */
    struct ConfigurationMenuItemStatusChecker
    {
        std::function<bool(int itemId, const juce::String& itemText)> isEnabled;
        std::function<bool(int itemId, const juce::String& itemText)> isTicked;
    };

    ConfigurableControl();
    /** Destroys the menu; the status checker is not owned. */
    virtual ~ConfigurableControl();

    /** The exact modifiers and button of a mouse event that asks for the menu; the right button alone at start. */
    virtual void setConfigurationMenuModifiers(const juce::ModifierKeys& modifiers);
    /** Appends an item (id 0) that runs `action` when chosen. */
    virtual void addConfigurationMenuItem(juce::String text, std::function<void()> action);
    /** Appends a sub-menu. */
    virtual void addConfigurationSubMenu(juce::String name, juce::PopupMenu subMenu, bool enabled);
    /** Appends a separator; dropped while the menu is empty or already ends with one. */
    virtual void addConfigurationMenuSeparator();
    /** Stores `checker` (not owned, may be null); it must outlive the control. */
    virtual void setConfigurationMenuItemStatusChecker(const ConfigurationMenuItemStatusChecker* checker);
    /** True when `modifiers` equal the menu modifiers exactly and the menu has an item that is not a separator. */
    virtual bool isConfigurationMenuRequest(const juce::ModifierKeys& modifiers) const;
    /** Refreshes the item states, then opens the menu asynchronously at the mouse, with this control as target,
        item 0 visible, at least 128 pixels wide and at most 28 columns. A chosen item runs after the menu closes,
        and only while the control still exists. */
    virtual void showConfigurationMenu();
    /** Applies the status checker, when set, to every top-level item. */
    virtual void updateConfigurationMenuItemStates();

    /** The menu as stored. */
    const juce::PopupMenu& getConfigurationMenu() const noexcept { return configurationMenu; }
    /** The states refreshed, a copy of the menu whose actions run only while this control exists: what
        showConfigurationMenu shows. */
    juce::PopupMenu prepareConfigurationMenu();

private:
    juce::ModifierKeys menuModifiers{juce::ModifierKeys::rightButtonModifier};
    juce::PopupMenu configurationMenu;
    const ConfigurationMenuItemStatusChecker* statusChecker = nullptr;
};

/** A configurable control that can ask a MidiLearnListener to learn a binding for its target: its menu gains the
    items "MIDI Learn - Preset" (scope 0) and "MIDI Learn - Global" (scope 1) with the first listener. Message thread
    only; the listener and the preparer are not owned and must outlive the control.
*/
class MidiConfigurableControl : public ConfigurableControl
{
public:
    /** Lets its owner change the request (for example its data) before it is sent. */
    using RequestPreparer = std::function<void(MidiLearnTarget&)>;

    MidiConfigurableControl();
    ~MidiConfigurableControl() override;

    /** The first call made while no listener is stored appends a separator, the two MIDI-learn items and a
        separator; every call stores `listener`. */
    void setMidiLearnListener(Vantor::juce_ext::MidiLearnListener* listener);
    /** setMidiLearnListener, then copies `target` and keeps `preparer` (may be null). */
    void setMidiLearnTarget(Vantor::juce_ext::MidiLearnListener* listener, const MidiLearnTarget& target,
                            const RequestPreparer* preparer);

    const MidiLearnTarget& getMidiLearnTarget() const noexcept { return midiLearnTarget; }
    Vantor::juce_ext::MidiLearnListener* getMidiLearnListener() const noexcept { return midiLearnListener; }

    /** A process-wide checker that disables "MIDI Learn - Preset" and ticks nothing. */
    static const ConfigurationMenuItemStatusChecker& getGlobalOnlyMenuItemStatusChecker();

    static const char* const presetItemText;
    static const char* const globalItemText;

private:
    void requestMidiLearn(int scope);

    MidiLearnTarget midiLearnTarget;
    Vantor::juce_ext::MidiLearnListener* midiLearnListener = nullptr;
    const RequestPreparer* requestPreparer = nullptr;
};
