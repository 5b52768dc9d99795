#include "ui/toolkit/ZelvikModuleEditor.h"

#include "models/amp3/Amp3.h"
#include "product/ZelvikModule.h"
#include "ui/toolkit/FilmStripControls.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ToolkitTesting;

namespace {

// A panel of two knobs and a button on grey test strips, bound as a real panel binds its controls.
class TestPanel : public ZelvikModuleEditor
{
public:
    TestPanel() : ZelvikModuleEditor(nullptr, 30, &Vantor::FalseParameterBinder::getInstance())
    {
        addSliderBinding(&gain, 3, true, true);
        addSliderBinding(&master, 7, true, true);
        addButtonBinding(&power, 16, true, true);
        addButtonBinding(&lamp, 16, true, false);
    }

    FilmStripKnob gain{greyStrip(128), 128, false, {}};
    FilmStripKnob master{greyStrip(128), 128, false, {}};
    FilmStripToggleButton power{greyStrip(2), false, {}};
    FilmStripToggleButton lamp{greyStrip(2), false, {}};
};

class ZelvikModuleEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto panel = std::make_unique<TestPanel>();
        editor = panel.get();
        instance = std::make_unique<ZelvikModule::Instance>(4, std::move(panel),
                                                            std::make_unique<Vantor::Amp3>("Amp 3", 48000.0f),
                                                            std::make_unique<Vantor::Amp3>("Amp 3", 48000.0f));
        editor->addListener(&listener);
    }

    ZelvikModule::Processor& processor(int index) { return *instance->getProcessor(index); }

    std::unique_ptr<ZelvikModule::Instance> instance;
    TestPanel* editor = nullptr;
    RecordingListener listener;
};

TEST_F(ZelvikModuleEditorTest, DraggedKnobWritesBothProcessorsAndAnnouncesOnce)
{
    dragVertically(editor->gain, juce::ModifierKeys::leftButtonModifier, -50.0f);
    const float value = static_cast<float>(editor->gain.getValue());
    EXPECT_NEAR(value, 0.2f, 1e-6f);
    EXPECT_FLOAT_EQ(processor(0).getParameterValue(3), value);
    EXPECT_FLOAT_EQ(processor(1).getParameterValue(3), value);
    int announced = 0;
    for (const auto& entry : listener.entries) {
        EXPECT_EQ(entry.type, ZelvikModuleEditor::parameterChanged);
        EXPECT_EQ(entry.index, 3);
        announced += entry.value == value ? 1 : 0;
    }
    EXPECT_EQ(announced, 1);
}

TEST_F(ZelvikModuleEditorTest, RefreshMovesControlsSilently)
{
    processor(0).setParameterValue(3, 0.8f);
    processor(0).setParameterValue(16, 0.5f);
    editor->updateFromProcessor(true);
    EXPECT_DOUBLE_EQ(editor->gain.getValue(), static_cast<double>(0.8f));
    EXPECT_TRUE(editor->power.getToggleState());
    EXPECT_TRUE(editor->lamp.getToggleState());
    processor(0).setParameterValue(16, 0.4999f);
    editor->updateFromProcessor(true);
    EXPECT_FALSE(editor->power.getToggleState());
    EXPECT_FALSE(editor->lamp.getToggleState());
    EXPECT_TRUE(listener.entries.empty());
}

TEST_F(ZelvikModuleEditorTest, DoubleClickReturnsToParameterDefault)
{
    editor->master.setValue(0.9, juce::sendNotificationSync);
    listener.entries.clear();
    const juce::Point<float> centre = editor->master.getLocalBounds().getCentre().toFloat();
    editor->master.mouseDoubleClick(
        mouseEvent(editor->master, juce::ModifierKeys::leftButtonModifier, centre, centre, 2));
    EXPECT_DOUBLE_EQ(editor->master.getValue(), 0.25);
    EXPECT_EQ(editor->master.getTitle(), "Ch1 Master");
    ASSERT_EQ(listener.entries.size(), 1u);
    EXPECT_EQ(listener.entries[0].index, 7);
    EXPECT_FLOAT_EQ(listener.entries[0].value, 0.25f);
    EXPECT_FLOAT_EQ(processor(1).getParameterValue(7), 0.25f);
}

TEST_F(ZelvikModuleEditorTest, MidiLearnScopesMapToMessages)
{
    Vantor::juce_ext::MidiLearnRequest request;
    request.parameterIndex = 12;
    request.min = 0.2f;
    request.max = 0.7f;
    request.data = Vantor::Variant(Vantor::String("bank"));
    request.tap = true;
    editor->midiLearnRequested(1, request);
    editor->midiLearnRequested(0, request);
    editor->midiLearnRequested(2, request);
    ASSERT_EQ(listener.entries.size(), 2u);
    EXPECT_EQ(listener.entries[0].type, ZelvikModuleEditor::globalMidiLearn);
    EXPECT_EQ(listener.entries[1].type, ZelvikModuleEditor::programMidiLearn);
    const auto& received = listener.entries[0].request;
    EXPECT_EQ(received.parameterIndex, 12);
    EXPECT_FLOAT_EQ(received.min, 0.2f);
    EXPECT_FLOAT_EQ(received.max, 0.7f);
    EXPECT_TRUE(received.data == request.data);
    EXPECT_TRUE(received.tap);
}

TEST_F(ZelvikModuleEditorTest, BoundKnobMenuRequestsLearnOfItsIndex)
{
    const juce::PopupMenu menu = editor->gain.prepareConfigurationMenu();
    int chosen = 0;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (it.getItem().text == MidiConfigurableControl::globalItemText && ++chosen)
            it.getItem().action();
    ASSERT_EQ(chosen, 1);
    ASSERT_EQ(listener.entries.size(), 1u);
    EXPECT_EQ(listener.entries[0].type, ZelvikModuleEditor::globalMidiLearn);
    EXPECT_EQ(listener.entries[0].request.parameterIndex, 3);
    EXPECT_FALSE(editor->lamp.isConfigurationMenuRequest(juce::ModifierKeys::rightButtonModifier));
}

TEST_F(ZelvikModuleEditorTest, RebindingKeepsSecondIndex)
{
    editor->addSliderBinding(&editor->gain, 5, true, false);
    EXPECT_EQ(editor->getSliderBinding(&editor->gain), 5);
    processor(0).setParameterValue(3, 0.1f);
    processor(0).setParameterValue(5, 0.9f);
    editor->updateFromProcessor(true);
    EXPECT_DOUBLE_EQ(editor->gain.getValue(), static_cast<double>(0.9f));
    editor->gain.setValue(0.3, juce::sendNotificationSync);
    ASSERT_EQ(listener.entries.size(), 1u);
    EXPECT_EQ(listener.entries[0].index, 5);
}

TEST_F(ZelvikModuleEditorTest, PlainValueAnnouncesReadBackAndRefusalsNothing)
{
    processor(0).setParameterValue(3, 0.75f);
    const float plain = processor(0).getParameterPlainValue(3);
    processor(0).setParameterValue(3, 0.2f);
    ASSERT_TRUE(editor->setParameterPlainValue(3, plain).wasOk());
    ASSERT_EQ(listener.entries.size(), 1u);
    EXPECT_EQ(listener.entries[0].index, 3);
    EXPECT_NEAR(listener.entries[0].value, 0.75f, 1e-5f);
    editor->setBindingMode(2);
    EXPECT_FALSE(editor->setParameterPlainValue(3, plain).wasOk());
    EXPECT_FALSE(editor->setParameterValue(3, 0.5f, false).wasOk());
    EXPECT_FALSE(editor->setMetadata("Key", Vantor::Variant(1)).wasOk());
    EXPECT_EQ(listener.entries.size(), 1u) << "a refused write announces nothing";
}

TEST_F(ZelvikModuleEditorTest, ResetAnnouncesEveryParameterReadBack)
{
    processor(0).setParameterValue(3, 0.9f);
    processor(1).setParameterValue(3, 0.9f);
    ASSERT_TRUE(editor->resetToDefaults(false).wasOk());
    const int count = processor(0).getNumParameters();
    ASSERT_EQ(static_cast<int>(listener.entries.size()), count);
    for (int index = 0; index < count; ++index) {
        EXPECT_EQ(listener.entries[index].index, index);
        EXPECT_FLOAT_EQ(listener.entries[index].value, processor(0).getParameterValue(index));
    }
    EXPECT_FLOAT_EQ(listener.entries[3].value, processor(0).getParameterDefaultValue(3));
}

TEST_F(ZelvikModuleEditorTest, DestructionNotifiesNoListener)
{
    instance.reset();
    EXPECT_TRUE(listener.entries.empty());
}

} // namespace
