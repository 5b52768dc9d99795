#pragma once

#include "app_framework/PluginProperties.h"
#include "app_framework/juce/AudioApplicationEditor.h"
#include "app_framework/juce/tests/EditorTestSupport.h"
#include "assembly/ZelvikProductAssembly.h"
#include "product/Model.h"
#include "product/Slot.h"
#include "product/ZelvikAudioApplication.h"
#include "product/ZelvikHostParameters.h"
#include "ui/toolkit/FilmStripControls.h"
#include "ui/toolkit/KnobListeningValueLabel.h"
#include "ui/toolkit/ZelvikModuleEditor.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

// The panel tests run each test in a process of its own (ctest does): the model descriptors settle availability when
// they are first built, so the archives must be in the resources folder before the first application starts.
namespace PanelTesting {

using ToolkitTesting::click;
using ToolkitTesting::deliverPendingMessages;
using ToolkitTesting::dragVertically;
using ToolkitTesting::mouseEvent;
using Vantor::juce_ext::testing::showOnDesktop;

/** The redirected resources folder of this test process (inside its isolated home). */
inline std::filesystem::path resourcesFolder()
{
    return PluginProperties::getInstance().getResourcesFolder().getPath().toStdString();
}

/** Copies the archives the build generated (with their art) into the resources folder; false when one is missing or
    cannot be copied, or when a model is still unavailable afterwards. */
inline bool installGeneratedArchives()
{
    const std::filesystem::path built = VANTOR_RESOURCES_DIR;
    std::error_code error;
    std::filesystem::create_directories(resourcesFolder(), error);
    for (const ZelvikModuleRow& row : ZelvikProductAssembly::moduleTable()) {
        const std::string file = std::string(row.name) + ".rsc";
        // Models whose processors are not finished have no archive; they stay unavailable.
        if (!std::filesystem::exists(built / file))
            continue;
        std::filesystem::copy_file(built / file, resourcesFolder() / file,
                                   std::filesystem::copy_options::overwrite_existing, error);
        if (error)
            return false;
    }
    std::filesystem::copy_file(built / "Commons.rsc", resourcesFolder() / "Commons.rsc",
                               std::filesystem::copy_options::overwrite_existing, error);
    return !error;
}

/** The host parameter that mirrors module parameter `index` of `slot`. */
inline int hostParameterOf(Zelvik::Slot::Value slot, int index)
{
    return ZelvikHostParameters::getSlotBase(slot) + index;
}

/** A real application with the generated archives installed, one module placed in `slot` by the controller (which
    builds it with the model's factory) and its panel shown on the desktop at its design size. The panel is a child
    of `host`, a plain application editor standing in for the main editor's hosting view, which it is attached to
    (a panel refreshes only with an application editor). Message thread.

    Derive a fixture from it and call place(model, slot) in SetUp. */
class PanelFixture : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (panel != nullptr) {
            if (panel->getParentComponent() != nullptr)
                panel->getParentComponent()->removeChildComponent(panel);
            panel->setApplicationEditor(nullptr);
        }
        host.reset();
        application.reset();
    }

    /** Builds the application, places `model` in `slot` and shows its panel; a fatal test failure when any step
        does not happen. */
    void place(int32_t model, Zelvik::Slot::Value slot)
    {
        ASSERT_TRUE(installGeneratedArchives()) << "the generated archives are missing from " << VANTOR_RESOURCES_DIR;
        application = std::make_unique<ZelvikAudioApplication>(ZelvikProductAssembly::get());
        instance = application->controller.setSlotModel(model, slot);
        ASSERT_NE(instance, nullptr) << "model " << model << " was not placed";
        ASSERT_EQ(instance->getModel(), model);
        panel = dynamic_cast<ZelvikModuleEditor*>(instance->getEditor());
        ASSERT_NE(panel, nullptr);
        placedSlot = slot;
        host = std::make_unique<Vantor::juce_ext::AudioApplicationEditor>(*application, "Panel host");
        host->setSize(533, 533);
        host->addAndMakeVisible(panel);
        panel->setApplicationEditor(host.get());
        panel->setTopLeftPosition(0, 0);
        showOnDesktop(*host);
        // The hosting view's idle step: the controls take the processors' values.
        panel->updateFromProcessor(true);
        deliverPendingMessages(10);
    }

    /** The panel's class, or a fatal failure. */
    template <typename Panel>
    Panel& as()
    {
        auto* typed = dynamic_cast<Panel*>(panel);
        EXPECT_NE(typed, nullptr);
        return *typed;
    }

    ZelvikModule::Processor& processor(int index) { return *instance->getProcessor(index); }

    /** Turns `knob` to `value` coming from another value, so that its label hears a change even when the knob
        already stood there. */
    static void turnKnobTo(FilmStripKnob& knob, double value)
    {
        knob.setValue(value == 0.5 ? 0.2 : 0.5, juce::sendNotificationSync);
        knob.setValue(value, juce::sendNotificationSync);
    }

    /** Opens `label`'s editor, types `text` and presses return, as a user correcting the value does; a fatal
        failure when no editor opens. */
    static void typeIntoLabel(KnobListeningValueLabel& label, const std::string& text)
    {
        label.setVisible(true);
        label.showEditor();
        juce::TextEditor* editor = label.getCurrentTextEditor();
        ASSERT_NE(editor, nullptr);
        editor->setText(juce::String(text), false);
        label.textEditorReturnKeyPressed(*editor);
        deliverPendingMessages(10);
    }

    /** The mirror host parameter of module parameter `index` in the placed slot. */
    float hostValue(int index) { return application->getParameters()[hostParameterOf(placedSlot, index)]->getValue(); }

    std::unique_ptr<ZelvikAudioApplication> application;
    std::unique_ptr<Vantor::juce_ext::AudioApplicationEditor> host;
    ZelvikModule::Instance* instance = nullptr;
    ZelvikModuleEditor* panel = nullptr;
    Zelvik::Slot::Value placedSlot = Zelvik::Slot::Stompbox1;
};

/** The slot a model's panel is tested in: pedals in the first stompbox slot, amplifiers in the amplifier slot,
    effects in the first effect slot. */
inline Zelvik::Slot::Value slotFor(int32_t model)
{
    if (model <= Zelvik::Model::Ostrovel)
        return Zelvik::Slot::Stompbox1;
    if (model <= Zelvik::Model::Amp1)
        return Zelvik::Slot::Amplifier;
    return Zelvik::Slot::Effect1;
}

/** Picks one control out of a panel. */
using ControlOf = std::function<juce::Component&(ZelvikModuleEditor&)>;

/** Knob `index` of a panel with a `knobs` array. */
template <typename Panel>
ControlOf knob(std::size_t index)
{
    return [index](ZelvikModuleEditor& panel) -> juce::Component& { return dynamic_cast<Panel&>(panel).knobs[index]; };
}

/** Value label `index` of a panel with a `valueLabels` array. */
template <typename Panel>
ControlOf label(std::size_t index)
{
    return [index](ZelvikModuleEditor& panel) -> juce::Component& {
        return dynamic_cast<Panel&>(panel).valueLabels[index];
    };
}

/** A control member of a panel, e.g. member(&Panel::footswitch). */
template <typename Panel, typename Control>
ControlOf member(Control Panel::*field)
{
    return [field](ZelvikModuleEditor& panel) -> juce::Component& { return dynamic_cast<Panel&>(panel).*field; };
}

/** One control's place: its design centre and drawn size (frame size x scale) at 533 x 533. */
struct LayoutRow
{
    std::string name;
    int32_t model;
    ControlOf control;
    float x;
    float y;
    float width;
    float height;
    /** Value labels keep their size at every panel size; everything else scales. */
    bool fixedSize = false;
};

inline std::ostream& operator<<(std::ostream& out, const LayoutRow& row)
{
    return out << row.name;
}

/** Checks the row's control at 533 x 533 and at 1066 x 1066 (centre doubled, size doubled unless fixed), within a
    pixel, as its parent sees it: the centre of getBoundsInParent, the size of its bounds under its transform (the
    integer bounds in the parent round fractional sizes outwards). */
inline void expectLayout(ZelvikModuleEditor& panel, const LayoutRow& row)
{
    juce::Component& control = row.control(panel);
    for (const float scale : {1.0f, 2.0f}) {
        panel.setSize(static_cast<int>(533 * scale), static_cast<int>(533 * scale));
        const juce::Rectangle<float> inParent = control.getBoundsInParent().toFloat();
        const juce::Rectangle<float> bounds = control.getBounds().toFloat().transformedBy(control.getTransform());
        const float sizeScale = row.fixedSize ? 1.0f : scale;
        SCOPED_TRACE(scale);
        EXPECT_NEAR(inParent.getCentreX(), row.x * scale, 1.0f);
        EXPECT_NEAR(inParent.getCentreY(), row.y * scale, 1.0f);
        EXPECT_NEAR(bounds.getWidth(), row.width * sizeScale, 1.0f);
        EXPECT_NEAR(bounds.getHeight(), row.height * sizeScale, 1.0f);
    }
}

/** Moves `control` the way a user would: a click for a button, else a vertical drag away from its current end. */
inline void moveControl(juce::Component& control)
{
    if (auto* button = dynamic_cast<juce::Button*>(&control)) {
        click(*button, juce::ModifierKeys::leftButtonModifier);
        return;
    }
    const auto* slider = dynamic_cast<juce::Slider*>(&control);
    const bool high = slider != nullptr && slider->getValue() > 0.5;
    dragVertically(control, juce::ModifierKeys::leftButtonModifier, high ? 60.0f : -60.0f);
}

} // namespace PanelTesting
