#pragma once

#include "app_framework/MidiLearnHandler.h"
#include "app_framework/PluginProperties.h"
#include "product/Model.h"
#include "product/Slot.h"
#include "product/ZelvikHostParameters.h"
#include "product/tests/ControllerTestApplication.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace AmpPanelTesting {

/** Every value a host parameter takes, in order, whoever sets it. */
struct HostValueRecorder : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged(int, float newValue) override { values.push_back(newValue); }
    void parameterGestureChanged(int, bool) override {}

    std::vector<float> values;
};

/** A real application with an attached main editor and the amplifier slot holding `Panel`, built by the model's
    factory through the controller. Module parameter i mirrors host parameter base + i. */
template <typename Panel>
class AmpPanelFixture : public ControllerTesting::ControllerFixture
{
protected:
    AmpPanelFixture(Zelvik::Model::Value model) : model(model) {}

    /** Every archive installed, and the art the build drew for the amplifiers and the shared views put over the
        empty ones, before any image is first looked up. */
    static void SetUpTestSuite()
    {
        ControllerTesting::ControllerFixture::SetUpTestSuite();
        const juce::File drawn(VANTOR_ART_ARCHIVES);
        const juce::File installed(
            juce::String(PluginProperties::getInstance().getResourcesFolder().getPath().toStdString()));
        for (const char* name : {"Amp 1.rsc", "Amp 2.rsc", "Amp 3.rsc", "Commons.rsc"})
            ASSERT_TRUE(drawn.getChildFile(name).copyFileTo(installed.getChildFile(name))) << name;
    }

    void SetUp() override
    {
        ControllerTesting::ControllerFixture::SetUp();
        mainEditor = std::make_unique<ControllerTesting::TestMainEditor>(*application);
        controller().setEditor({mainEditor.get(), mainEditor.get(), {}, {}});
        ASSERT_NE(controller().setSlotModel(model, Zelvik::Slot::Amplifier), nullptr);
        instance = slot(Zelvik::Slot::Amplifier);
        ASSERT_NE(instance, nullptr);
        panel = dynamic_cast<Panel*>(instance->getEditor());
        ASSERT_NE(panel, nullptr);
        base = ZelvikHostParameters::getSlotBase(Zelvik::Slot::Amplifier);
        panel->addListener(&messages);
        refresh();
    }

    void TearDown() override
    {
        for (auto& [index, recorder] : recorders)
            application->getParameters()[index]->removeListener(recorder.get());
        if (panel != nullptr)
            panel->removeListener(&messages);
        mainEditor.reset();
        ControllerTesting::ControllerFixture::TearDown();
    }

    /** One refresh step of the panel, as the editor's timer runs it. */
    void refresh() { panel->updateFromProcessor(true); }

    /** Sets module parameter `index` on both processors and refreshes the panel. */
    void setParameter(int index, float value)
    {
        ASSERT_TRUE(panel->setParameterValue(index, value, false).wasOk());
        refresh();
    }

    float processorValue(int processor, int index)
    {
        return instance->getProcessor(processor)->getParameterValue(index);
    }
    float hostValue(int index) { return application->hostValue(base + index); }

    /** Starts recording every value the host parameter of module parameter `index` takes. */
    HostValueRecorder& recordHost(int index)
    {
        auto& recorder = recorders.emplace_back(base + index, std::make_unique<HostValueRecorder>()).second;
        application->getParameters()[base + index]->addListener(recorder.get());
        return *recorder;
    }

    /** The values of the parameterChanged messages the panel sent for `index`. */
    std::vector<float> announced(int index) const
    {
        std::vector<float> values;
        for (const auto& entry : messages.entries)
            if (entry.type == ZelvikModuleEditor::parameterChanged && entry.index == index)
                values.push_back(entry.value);
        return values;
    }

    /** Chooses "MIDI Learn - Preset" in the configuration menu of `control`; true when the item was there. */
    bool learnThroughMenu(MidiConfigurableControl& control)
    {
        const juce::PopupMenu menu = control.prepareConfigurationMenu();
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            if (it.getItem().text == MidiConfigurableControl::presetItemText && it.getItem().action != nullptr) {
                it.getItem().action();
                return true;
            }
        return false;
    }

    /** The binding the application is learning; fails the test when it learns nothing. */
    Vantor::MidiBinding pendingBinding()
    {
        EXPECT_TRUE(application->isMidiLearning());
        const Vantor::MidiBinding binding = application->getMidiLearnHandler()->getPendingBinding();
        application->cancelMidiLearn();
        return binding;
    }

    /** Puts parameters off their reference values, stores the program, clicks `power` and checks that both
        processors are back at their reference program, the host parameters follow and the program is modified.
        `uncontrolled` lists the parameters without a control, whose flags must not change. */
    void checkPowerReloads(juce::Component& power, std::initializer_list<int> uncontrolled)
    {
        const ZelvikModule::Processor& first = *instance->getProcessor(0);
        const int count = first.getNumParameters();
        std::vector<uint64_t> flagsBefore;
        for (int index : uncontrolled)
            flagsBefore.push_back(first.getParameterFlags(index));
        for (int index = 0; index < count; ++index) {
            if (std::find(uncontrolled.begin(), uncontrolled.end(), index) == uncontrolled.end()) {
                ASSERT_TRUE(panel->setParameterValue(index, 0.13f, true).wasOk()) << index;
            }
        }
        application->getCurrentProgramObject()->storeCurrentAsDefaults();
        ASSERT_FALSE(application->getCurrentProgramObject()->isModified());

        ToolkitTesting::click(power, juce::ModifierKeys::leftButtonModifier);

        for (int processor : {0, 1}) {
            const ZelvikModule::Processor& p = *instance->getProcessor(processor);
            for (int index = 0; index < count; ++index)
                EXPECT_FLOAT_EQ(p.getParameterValue(index), p.getParameterDefaultValue(index))
                    << "processor " << processor << " parameter " << index;
        }
        for (int index = 0; index < count; ++index)
            EXPECT_FLOAT_EQ(hostValue(index), first.getParameterValue(index)) << index;
        EXPECT_TRUE(application->getCurrentProgramObject()->isModified());
        size_t i = 0;
        for (int index : uncontrolled)
            EXPECT_EQ(first.getParameterFlags(index), flagsBefore[i++]) << index;
    }

    /** Lays the panel out at `width` x `height`. */
    void layOut(int width, int height) { panel->setSize(width, height); }

    Zelvik::Model::Value model;
    std::unique_ptr<ControllerTesting::TestMainEditor> mainEditor;
    ZelvikModule::Instance* instance = nullptr;
    Panel* panel = nullptr;
    int32_t base = 0;
    ToolkitTesting::RecordingListener messages;
    std::vector<std::pair<int, std::unique_ptr<HostValueRecorder>>> recorders;
};

/** The drawn bounds of a control in its parent, transform included. */
inline juce::Rectangle<float> drawnBounds(juce::Component& control)
{
    return control.getBounds().toFloat().transformedBy(control.getTransform());
}

/** How far a drawn centre may lie from the design point times `k`: one pixel, and half a pixel more at a reduced
    size, where design points fall on half pixels and the layout rounds them to whole ones. */
inline float centreTolerance(float k)
{
    return k < 1.0f ? 1.5f : 1.0f;
}

/** Checks the drawn centre of `control` at (x, y) times `k` and, unless width is 0, its drawn size (width x height
    at the design size) times `k`, within a pixel. */
inline void expectPlaced(juce::Component& control, float k, float x, float y, float width = 0.0f, float height = 0.0f)
{
    const juce::Rectangle<float> drawn = drawnBounds(control);
    EXPECT_NEAR(drawn.getCentreX(), x * k, centreTolerance(k)) << "at " << k;
    EXPECT_NEAR(drawn.getCentreY(), y * k, centreTolerance(k)) << "at " << k;
    if (width > 0.0f) {
        EXPECT_NEAR(drawn.getWidth(), width * k, 1.0f) << "at " << k;
        EXPECT_NEAR(drawn.getHeight(), height * k, 1.0f) << "at " << k;
    }
}

} // namespace AmpPanelTesting
