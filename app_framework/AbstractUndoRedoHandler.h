#pragma once

#include "core/LinkedList.h"
#include "core/Variant.h"

#include <cstdint>

namespace Vantor {

/** A linear undo history of actions, with the current position between the actions that can be undone and those
    that can be redone. A derived class says how an action is applied in either direction.

    The history keeps at most maxActions actions: pushing onto a full history forgets the oldest one. A user's edits
    are recorded once per gesture or metadata change, so that bound is far more undo steps than anyone walks back,
    while a long session of edits can no longer grow the memory without end. Message thread; not thread-safe;
    pushing allocates.
*/
class AbstractUndoRedoHandler
{
public:
    /** One undo step: what was changed, which entry, and its value before and after the change. */
    struct Action
    {
        /** "Parameter" or "Metadata" in the application's history. */
        Variant kind;
        /** A host parameter index (int) or a metadata key (String). */
        Variant target;
        Variant oldValue;
        Variant newValue;
    };

    /** Most actions the history holds. */
    static constexpr int maxActions = 500;

    AbstractUndoRedoHandler() = default;
    virtual ~AbstractUndoRedoHandler() = default;

    /** Drops the redo tail, then appends a copy of `action`, which becomes the next one `undo` reverts; the oldest
        action goes when maxActions are held already. */
    virtual void push(const Action& action);
    /** Whether an action can be undone. */
    virtual bool canUndo() const noexcept;
    /** Whether an undone action can be redone. */
    virtual bool canRedo() const noexcept;
    /** Moves the position back by one and hands the action it passed to undoAction; false, changing nothing, when
        there is nothing to undo. The position stays moved whatever undoAction achieves. */
    virtual bool undo();
    /** Moves the position forward by one and hands the action now current to redoAction; false, changing nothing,
        when there is nothing to redo. */
    virtual bool redo();
    /** Forgets every action. */
    virtual void clear();

    /** Number of actions held. */
    int getNumActions() const noexcept { return actions.count(); }
    /** Index of the action the next undo reverts; -1 when there is none. */
    int getCurrentIndex() const noexcept { return currentIndex; }
    /** The action at `index` (0 is the oldest held); the caller keeps the index within getNumActions(). */
    const Action& getAction(int index) const noexcept { return actions.get(index); }

protected:
    /** Applies the old value of `action`. */
    virtual void undoAction(const Action& action) = 0;
    /** Applies the new value of `action`. */
    virtual void redoAction(const Action& action) = 0;

private:
    LinkedList<Action> actions;
    int32_t currentIndex = -1;
};

} // namespace Vantor
