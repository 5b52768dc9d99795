#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ZelvikController;

/** The mix-in of the main editor's module views (stompboxes, amplifier, effects): the two JUCE listener interfaces a
    hosting view needs, the re-hosting hook and the module controller whose slots hold the panels.

    Re-hosting contract, for the views that override updateModuleEditors: remove every hosted panel (without deleting
    it: it belongs to its module instance) and clear its pointer; then, for each slot of the view in slot order, take
    the controller's instance of that slot and, when there is one, give its panel back its design size
    (restoreOriginalSize), add it visible at z-order 0 (behind the view's own controls) and remember it; finally lay
    the view out, placing each panel by its centre through the view's resize helper, so that it scales with the
    view. A panel whose module left its slot waits in the controller's pool and stays valid until the next
    re-hosting removes it. The views' idle ticks refresh each hosted panel (updateFromProcessor, force false).

    Not a component. Message thread only; owns nothing.
*/
class ModuleEditorContainer : public juce::ChangeListener, public juce::ComponentListener
{
public:
    /** `controller` is the application's module controller; it outlives every view. */
    explicit ModuleEditorContainer(ZelvikController* controller);
    ~ModuleEditorContainer() override;

    /** Empty here; a view reacts to its model selector. */
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    /** Empty here; a view re-hosts the panels of its slots (see the class comment). */
    virtual void updateModuleEditors();

    // Empty here; views override the ones they need.
    void componentMovedOrResized(juce::Component& component, bool wasMoved, bool wasResized) override;
    void componentBroughtToFront(juce::Component& component) override;
    void componentVisibilityChanged(juce::Component& component) override;
    void componentChildrenChanged(juce::Component& component) override;
    void componentParentHierarchyChanged(juce::Component& component) override;
    void componentNameChanged(juce::Component& component) override;
    void componentBeingDeleted(juce::Component& component) override;
    void componentEnablementChanged(juce::Component& component) override;

protected:
    /** Not owned. */
    ZelvikController* controller;
};
