/*
 * Keeps a context menu for a widget and, in the derived class, adds MIDI-learn items that send
 * requests to a listener. Opening the menu refreshes item states in the stored menu, copies it,
 * guards the copy's actions against deletion of the control, and shows the copy asynchronously.
 * MIDI-learn actions read the listener, target and preparer when chosen, not when added.
 */
#include "ui/toolkit/ConfigurableControl.h"

ConfigurableControl::ConfigurableControl() = default;

ConfigurableControl::~ConfigurableControl() = default;

void ConfigurableControl::setConfigurationMenuModifiers(const juce::ModifierKeys& modifiers)
{
    menuModifiers = modifiers;
}

void ConfigurableControl::addConfigurationMenuItem(juce::String text, std::function<void()> action)
{
    configurationMenu.addItem(std::move(text), std::move(action));
}

void ConfigurableControl::addConfigurationSubMenu(juce::String name, juce::PopupMenu subMenu, bool enabled)
{
    configurationMenu.addSubMenu(std::move(name), std::move(subMenu), enabled);
}

void ConfigurableControl::addConfigurationMenuSeparator()
{
    configurationMenu.addSeparator();
}

void ConfigurableControl::setConfigurationMenuItemStatusChecker(const ConfigurationMenuItemStatusChecker* checker)
{
    statusChecker = checker;
}

bool ConfigurableControl::isConfigurationMenuRequest(const juce::ModifierKeys& modifiers) const
{
    // The match is exact: with the default setting, a right click with Shift held is not a
    // request.
    if (modifiers != menuModifiers)
        return false;
    // A menu holding nothing but separators has nothing to choose, so it counts as empty.
    for (juce::PopupMenu::MenuItemIterator it(configurationMenu); it.next();)
        if (!it.getItem().isSeparator)
            return true;
    return false;
}

void ConfigurableControl::updateConfigurationMenuItemStates()
{
    // Without a checker the items keep their present states, including those an earlier checker
    // set.
    if (statusChecker == nullptr)
        return;
    for (juce::PopupMenu::MenuItemIterator it(configurationMenu); it.next();) {
        juce::PopupMenu::Item& item = it.getItem();
        if (item.isSeparator)
            continue;
        // Both flags are overwritten, so a sub-menu added as disabled becomes enabled here when
        // the checker has no enabled predicate.
        item.isEnabled = statusChecker->isEnabled ? statusChecker->isEnabled(item.itemID, item.text) : true;
        item.isTicked = statusChecker->isTicked ? statusChecker->isTicked(item.itemID, item.text) : false;
    }
}

juce::PopupMenu ConfigurableControl::prepareConfigurationMenu()
{
    updateConfigurationMenuItemStates();
    // Wrapping is done on a copy; on the stored menu, each opening would wrap the actions once
    // more.
    juce::PopupMenu menu = configurationMenu;
    // The menu window outlives nothing it does not own: a panel can be moved away (and its controls deleted) while
    // the menu is open, so every action first checks that its control still exists.
    juce::Component::SafePointer<juce::Component> self(dynamic_cast<juce::Component*>(this));
    // The iterator also enters sub-menus, so their actions are guarded too. If this object were
    // not a juce::Component, the cast above would give null and no action would run.
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();) {
        juce::PopupMenu::Item& item = it.getItem();
        if (item.action == nullptr)
            continue;
        item.action = [self, action = std::move(item.action)] {
            if (self != nullptr)
                action();
        };
    }
    return menu;
}

void ConfigurableControl::showConfigurationMenu()
{
    juce::PopupMenu menu = prepareConfigurationMenu();
    juce::PopupMenu::Options options = juce::PopupMenu::Options()
                                           .withTargetComponent(dynamic_cast<juce::Component*>(this))
                                           .withMousePosition()
                                           .withItemThatMustBeVisible(0)
                                           .withMinimumWidth(128)
                                           .withMaximumNumColumns(28);
    menu.showMenuAsync(options);
}

const char* const MidiConfigurableControl::presetItemText = "MIDI Learn - Preset";
const char* const MidiConfigurableControl::globalItemText = "MIDI Learn - Global";

MidiConfigurableControl::MidiConfigurableControl() = default;

MidiConfigurableControl::~MidiConfigurableControl() = default;

void MidiConfigurableControl::setMidiLearnListener(Vantor::juce_ext::MidiLearnListener* listener)
{
    // Replacing one listener with another adds no second set of items, because the existing ones
    // look up the stored listener when they run.
    if (midiLearnListener == nullptr) {
        addConfigurationMenuSeparator();
        addConfigurationMenuItem(presetItemText, [this] { requestMidiLearn(0); });
        addConfigurationMenuItem(globalItemText, [this] { requestMidiLearn(1); });
        addConfigurationMenuSeparator();
    }
    midiLearnListener = listener;
}

void MidiConfigurableControl::setMidiLearnTarget(Vantor::juce_ext::MidiLearnListener* listener,
                                                 const MidiLearnTarget& target, const RequestPreparer* preparer)
{
    setMidiLearnListener(listener);
    midiLearnTarget = target;
    requestPreparer = preparer;
}

void MidiConfigurableControl::requestMidiLearn(int scope)
{
    // The listener may have been set to null after the items were added, and they stay in the
    // menu.
    if (midiLearnListener == nullptr)
        return;
    // The preparer edits a copy, so its changes do not carry over into the next request.
    MidiLearnTarget request = midiLearnTarget;
    if (requestPreparer != nullptr && *requestPreparer)
        (*requestPreparer)(request);
    midiLearnListener->midiLearnRequested(scope, request);
}

const ConfigurableControl::ConfigurationMenuItemStatusChecker&
MidiConfigurableControl::getGlobalOnlyMenuItemStatusChecker()
{
    // Items are told apart by their text, so the label and this comparison must share the same
    // constant. The empty second predicate leaves everything unticked. Being static, the checker
    // meets the rule that it must outlive the controls using it.
    static const ConfigurationMenuItemStatusChecker checker{
        [](int, const juce::String& text) { return text != presetItemText; }, {}};
    return checker;
}
