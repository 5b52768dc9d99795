/*
 * Runs an application's undo history through host parameter gestures, metadata writes and
 * hand-made actions, then compares host value, program value and step count. A gesture becomes one
 * step when it ends, with the value at its start as the old value. The fixture builds a new
 * application for each test, so the history starts empty, with parameter 2 at 0.25 and parameter 3
 * at 0.75.
 */
#include "app_framework/juce/tests/TestApplication.h"

#include <gtest/gtest.h>

#include <memory>

namespace Vantor::juce_ext::testing {
namespace {

/** One in-memory bank "Oskevar" holding the default program. */
class AudioApplicationUndoTest : public ::testing::Test
{
protected:
    void SetUp() override { application = std::make_unique<TestApplication>(); }

    /** Moves host parameter `index` to `value` inside one gesture, as an editor does. */
    void drag(int index, float value)
    {
        juce::AudioProcessorParameter* parameter = application->getParameters()[index];
        // Has to come before the write: the handler takes the old value when the gesture starts.
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost(value);
        parameter->endChangeGesture();
    }

    AudioApplication::UndoRedoHandler& history() { return application->getUndoRedoHandler(); }

    std::unique_ptr<TestApplication> application;
};

TEST_F(AudioApplicationUndoTest, GesturesUndoAndRedoThroughTheHostParameters)
{
    drag(2, 0.5f);
    drag(2, 0.75f);
    drag(3, 0.125f);
    ASSERT_EQ(history().getNumActions(), 3);

    // The drags took parameter 2 from 0.25 to 0.5 to 0.75, then parameter 3 from 0.75 to 0.125. So
    // the first undo restores parameter 3, the next two walk parameter 2 back to 0.25, and the
    // redos replay the same path forwards.
    const struct
    {
        bool undo;
        float level;
        float tone;
    } steps[] = {{true, 0.75f, 0.75f}, {true, 0.5f, 0.75f},   {true, 0.25f, 0.75f},
                 {false, 0.5f, 0.75f}, {false, 0.75f, 0.75f}, {false, 0.75f, 0.125f}};
    for (const auto& step : steps) {
        ASSERT_TRUE(step.undo ? history().undo() : history().redo());
        EXPECT_FLOAT_EQ(application->hostValue(2), step.level);
        EXPECT_FLOAT_EQ(application->programValue(2), step.level) << "the program follows the host parameter";
        EXPECT_FLOAT_EQ(application->hostValue(3), step.tone);
    }
    EXPECT_FALSE(history().redo());
    EXPECT_EQ(history().getNumActions(), 3) << "undo and redo record nothing new";
}

TEST_F(AudioApplicationUndoTest, AGestureEndingWhereItStartedIsStillAStep)
{
    // 0.25 is the value the parameter already has, so the recorded step has equal old and new
    // values.
    drag(2, 0.25f);
    EXPECT_EQ(history().getNumActions(), 1);
    EXPECT_DOUBLE_EQ(history().getAction(0).oldValue.getDouble(), history().getAction(0).newValue.getDouble());
}

TEST_F(AudioApplicationUndoTest, ASecondGestureStartReplacesTheFirst)
{
    juce::AudioProcessorParameter* level = application->getParameters()[2];
    level->beginChangeGesture();
    level->setValueNotifyingHost(0.4f);
    // Overwrites the pending start value with 0.4, so the single step runs from 0.4 to 0.6 and the
    // original 0.25 is not in it. One end closes both starts.
    level->beginChangeGesture();
    level->setValueNotifyingHost(0.6f);
    level->endChangeGesture();
    ASSERT_EQ(history().getNumActions(), 1);
    EXPECT_NEAR(history().getAction(0).oldValue.getDouble(), 0.4, 1e-6);
    EXPECT_NEAR(history().getAction(0).newValue.getDouble(), 0.6, 1e-6);
    EXPECT_EQ(history().getAction(0).kind.getString().toStdString(), "Parameter");
    EXPECT_EQ(history().getAction(0).target.getInt(), 2);
}

TEST_F(AudioApplicationUndoTest, GestureEndWithoutStartAndUnknownIndexesAreIgnored)
{
    history().endParameterChange(2);
    history().beginParameterChange(99);
    history().beginParameterChange(-1);
    history().endParameterChange(99);
    EXPECT_EQ(history().getNumActions(), 0);
    // An accepted start would stay pending here, so zero shows that 99 and -1 were refused when
    // the gesture began.
    EXPECT_EQ(history().getNumPendingGestures(), 0);
}

TEST_F(AudioApplicationUndoTest, GestureAcrossAProgramChangeLandsInTheNewHistory)
{
    drag(3, 0.5f);
    juce::AudioProcessorParameter* level = application->getParameters()[2];
    level->beginChangeGesture();
    level->setValueNotifyingHost(0.9f);
    // Loading a program empties the history but keeps the open gesture, whose end then records a
    // step.
    application->setCurrentProgram(0, true);
    EXPECT_EQ(history().getNumActions(), 0);
    level->endChangeGesture();
    EXPECT_EQ(history().getNumActions(), 1);
}

TEST_F(AudioApplicationUndoTest, MetadataStepsUndoThroughValidation)
{
    application->setMetadata("Routing", Variant("Stereo"));
    ASSERT_TRUE(history().undo());
    EXPECT_EQ(application->getMetadata("Routing").getString().toStdString(), "Mono");
    ASSERT_TRUE(history().redo());
    EXPECT_EQ(application->getMetadata("Routing").getString().toStdString(), "Stereo");
    EXPECT_EQ(history().getNumActions(), 1);
}

TEST_F(AudioApplicationUndoTest, RejectedUndoLeavesMetadataButMovesThePosition)
{
    // Written straight into the program, because the application refuses the value "Locked". The
    // undo below has to write it back, is refused, and "Stereo" stays.
    application->getCurrentProgramObject()->setMetadataValue("Routing", Variant("Locked"));
    application->setMetadata("Routing", Variant("Stereo"));
    ASSERT_TRUE(history().undo());
    EXPECT_EQ(application->getMetadata("Routing").getString().toStdString(), "Stereo");
    EXPECT_TRUE(history().canRedo());
    EXPECT_FALSE(history().canUndo());
}

TEST_F(AudioApplicationUndoTest, UndoOfAnIndexThatIsNoParameterChangesNothing)
{
    // Fields are kind, target, old value and new value. Neither target resolves to a parameter,
    // yet each undo returns true and moves the position back.
    history().push({Variant("Parameter"), Variant(int32_t(42)), Variant(0.0), Variant(1.0)});
    history().push({Variant("Parameter"), Variant("not an index"), Variant(0.0), Variant(1.0)});
    const float before = application->hostValue(2);
    EXPECT_TRUE(history().undo());
    EXPECT_TRUE(history().undo());
    EXPECT_FLOAT_EQ(application->hostValue(2), before);
    EXPECT_TRUE(history().canRedo());
}

} // namespace
} // namespace Vantor::juce_ext::testing
