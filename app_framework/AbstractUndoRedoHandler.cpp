/*
 * Keeps the history as one list plus currentIndex, which marks the newest action still applied;
 * undo and redo move that mark before calling the derived hook.
 */
#include "app_framework/AbstractUndoRedoHandler.h"

namespace Vantor {

void AbstractUndoRedoHandler::push(const Action& action)
{
    while (actions.count() - 1 > currentIndex)
        actions.remove(actions.count() - 1);
    actions.add(action);
    ++currentIndex;
    // Removing the oldest entry shifts the others down, so the index must follow. A push onto 500
    // actions with none undone takes it from 499 to 500 and back to 499.
    if (actions.count() > maxActions) {
        actions.remove(0);
        --currentIndex;
    }
}

bool AbstractUndoRedoHandler::canUndo() const noexcept
{
    return currentIndex >= 0;
}

bool AbstractUndoRedoHandler::canRedo() const noexcept
{
    return !actions.isEmpty() && currentIndex < actions.count() - 1;
}

bool AbstractUndoRedoHandler::undo()
{
    if (!canUndo())
        return false;
    // A copy, so that an undoAction which records into this history cannot leave a dangling reference.
    const Action action = actions.get(currentIndex);
    --currentIndex;
    undoAction(action);
    return true;
}

bool AbstractUndoRedoHandler::redo()
{
    if (!canRedo())
        return false;
    ++currentIndex;
    const Action action = actions.get(currentIndex);
    redoAction(action);
    return true;
}

void AbstractUndoRedoHandler::clear()
{
    actions.clear();
    currentIndex = -1;
}

} // namespace Vantor
