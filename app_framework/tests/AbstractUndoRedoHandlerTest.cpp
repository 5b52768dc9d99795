#include "app_framework/AbstractUndoRedoHandler.h"

#include <gtest/gtest.h>

#include <vector>

namespace Vantor {
namespace {

/** Applies actions to a record of what it was asked to do: (+target) for redo, (-target) for undo. */
class RecordingHandler : public AbstractUndoRedoHandler
{
public:
    std::vector<int> applied;

protected:
    void undoAction(const Action& action) override { applied.push_back(-action.target.getInt()); }
    void redoAction(const Action& action) override { applied.push_back(action.target.getInt()); }
};

AbstractUndoRedoHandler::Action step(int target)
{
    return {Variant("Parameter"), Variant(static_cast<int32_t>(target)), Variant(0.0), Variant(1.0)};
}

TEST(AbstractUndoRedoHandlerTest, EmptyHistoryHasNothingToUndoOrRedo)
{
    RecordingHandler handler;
    EXPECT_FALSE(handler.canUndo());
    EXPECT_FALSE(handler.canRedo());
    EXPECT_FALSE(handler.undo());
    EXPECT_FALSE(handler.redo());
    EXPECT_TRUE(handler.applied.empty());
    EXPECT_EQ(handler.getCurrentIndex(), -1);
}

TEST(AbstractUndoRedoHandlerTest, UndoAndRedoWalkTheHistoryInOrder)
{
    RecordingHandler handler;
    for (int target = 1; target <= 3; ++target)
        handler.push(step(target));
    EXPECT_FALSE(handler.redo()) << "nothing to redo right after a new action";

    EXPECT_TRUE(handler.undo());
    EXPECT_TRUE(handler.undo());
    EXPECT_TRUE(handler.redo());
    EXPECT_TRUE(handler.undo());
    EXPECT_TRUE(handler.undo());
    EXPECT_FALSE(handler.undo());
    EXPECT_EQ(handler.applied, (std::vector<int>{-3, -2, 2, -2, -1}));
    EXPECT_TRUE(handler.canRedo());
    EXPECT_EQ(handler.getCurrentIndex(), -1);
}

TEST(AbstractUndoRedoHandlerTest, NewActionDropsTheUndoneTail)
{
    RecordingHandler handler;
    for (int target = 1; target <= 3; ++target)
        handler.push(step(target));
    handler.undo();
    handler.undo();
    handler.push(step(9));

    EXPECT_EQ(handler.getNumActions(), 2);
    EXPECT_FALSE(handler.canRedo());
    EXPECT_EQ(handler.getAction(0).target.getInt(), 1);
    EXPECT_EQ(handler.getAction(1).target.getInt(), 9);
    handler.applied.clear();
    handler.undo();
    handler.undo();
    EXPECT_EQ(handler.applied, (std::vector<int>{-9, -1}));
}

TEST(AbstractUndoRedoHandlerTest, HistoryForgetsTheOldestActionsBeyondItsBound)
{
    RecordingHandler handler;
    const int pushed = AbstractUndoRedoHandler::maxActions + 25;
    for (int target = 0; target < pushed; ++target)
        handler.push(step(target));

    EXPECT_EQ(handler.getNumActions(), AbstractUndoRedoHandler::maxActions);
    EXPECT_EQ(handler.getCurrentIndex(), AbstractUndoRedoHandler::maxActions - 1);
    EXPECT_EQ(handler.getAction(0).target.getInt(), 25);

    int undone = 0;
    while (handler.undo())
        ++undone;
    EXPECT_EQ(undone, AbstractUndoRedoHandler::maxActions);
    EXPECT_EQ(handler.applied.back(), -25) << "the oldest step still held is the last one undone";
}

TEST(AbstractUndoRedoHandlerTest, ClearForgetsEverything)
{
    RecordingHandler handler;
    handler.push(step(1));
    handler.push(step(2));
    handler.undo();
    handler.clear();
    EXPECT_EQ(handler.getNumActions(), 0);
    EXPECT_FALSE(handler.canUndo());
    EXPECT_FALSE(handler.canRedo());
}

} // namespace
} // namespace Vantor
