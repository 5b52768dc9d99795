/*
 * Checks how parameter, panel, MIDI learn and editor messages pass through the controller. A host
 * change arrives as a host index, is turned into a slot and a parameter of the module in it, and
 * is written to both processors; a panel edit goes the other way, to its host parameter, and
 * returns by that route. Tests that expect nothing to happen take snapshots of host or module
 * values, act, and compare the full snapshots, so a stray write to another slot shows up too.
 */
#include "app_framework/MidiLearnHandler.h"
#include "product/Model.h"
#include "product/ZelvikHostParameters.h"
#include "product/tests/ControllerTestApplication.h"
#include "ui/toolkit/ZelvikModuleEditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace ControllerTesting;
using Zelvik::Model;
using Zelvik::Slot;

class ZelvikControllerMessageTest : public ControllerFixture
{
protected:
    /** Every module parameter of both processors of every slot and spare instance. */
    std::vector<float> moduleValues()
    {
        // Spare instances come first and the slots follow in order, so the position of a value
        // depends on where its instance sits. Two snapshots can be compared only if no slot
        // changed between them.
        std::vector<float> values;
        std::vector<ZelvikModule::Instance*> instances = controller().getSpareInstances();
        for (int32_t s = 0; s < Slot::count; ++s)
            instances.push_back(slot(s));
        // Empty slots were added as null pointers above and are skipped here, so they contribute
        // no values.
        for (ZelvikModule::Instance* instance : instances)
            if (instance != nullptr)
                for (int i = 0; i < 2; ++i)
                    for (int32_t p = 0; p < instance->getProcessor(i)->getNumParameters(); ++p)
                        values.push_back(instance->getProcessor(i)->getParameterValue(p));
        return values;
    }

    std::vector<float> hostValues()
    {
        std::vector<float> values;
        for (int32_t i = 0; i < ZelvikHostParameters::count; ++i)
            values.push_back(application->hostValue(i));
        return values;
    }

    // Hands the message straight to the controller instead of going through setHostValue, so a
    // test can use an index such as -1. The message carries a pointer to a local, which is valid
    // only until this call returns.
    void sendModuleParameter(int32_t index, float value)
    {
        ZelvikController::ParameterChange change{index, value};
        controller().handleMessage(*application,
                                   {ZelvikController::moduleParameterChanged, "ZelvikAudioApplication", &change});
    }

    // Storing the current values as defaults is what makes isModified() false again. Call it after
    // the setup and right before the tested edit, so that only the edit can account for a modified
    // program.
    void clearModified() { application->getCurrentProgramObject()->storeCurrentAsDefaults(); }
    bool modified() { return application->getCurrentProgramObject()->isModified(); }
};

// The index is a host index, not a position within the module: the amplifier's range starts at 53,
// so 67 is parameter 14.
struct IgnoredCase
{
    const char* name;
    int32_t amplifierModel;
    int32_t index;
};

TEST_F(ZelvikControllerMessageTest, ModuleParameterMessagesOutsideAModulesParametersAreIgnored)
{
    // The amplifier cases sit at or past a limit. Amp 1 has parameters 0 to 15, so 69 = 53 + 16 is
    // the first index it lacks, while 100 = 53 + 47 is far beyond the 25 that ends Amp 3.
    const IgnoredCase cases[] = {
        {"the first cabinet parameter", Model::Amp1, 173},
        {"a section switch", Model::Amp1, 4},
        {"a negative index", Model::Amp1, -1},
        {"beyond Amp 3's 26 parameters", Model::Amp3, 100},
        {"beyond Amp 1's 16 parameters", Model::Amp1, 69},
        {"Amp 1's locked Circuit Mode", Model::Amp1, 67},
        {"the empty fourth effect", Model::Amp1, 160},
    };
    for (const IgnoredCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The model is set before the snapshot because the change can move instances between slot
        // and spares, which would alter the snapshot by itself.
        controller().setSlotModel(c.amplifierModel, Slot::Amplifier);
        const std::vector<float> before = moduleValues();
        sendModuleParameter(c.index, 0.91f);
        EXPECT_EQ(moduleValues(), before);
    }
}

TEST_F(ZelvikControllerMessageTest, WithAmp1TheAmplifierHostParametersSeventeenToFortyEightReachNothing)
{
    // The loop bounds below hold only for Amp 1 with its 16 parameters, so another default
    // amplifier has to stop the test here.
    ASSERT_EQ(slotModelName(Slot::Amplifier), "Amp 1");
    const std::vector<float> before = moduleValues();
    // Host indices 69 to 100 are the 32 amplifier parameters that Amp 1 leaves without a
    // counterpart, numbers 17 to 48 when counted from one.
    for (int32_t index = 53 + 16; index <= 100; ++index) {
        application->setHostValue(index, 0.77f);
        EXPECT_EQ(controller().getHostParameterName(index).toStdString(), "Unused") << index;
    }
    EXPECT_EQ(moduleValues(), before);
}

TEST_F(ZelvikControllerMessageTest, AHostChangeOfAModuleParameterReachesBothProcessors)
{
    const std::pair<int32_t, Slot::Value> cases[] = {
        {57, Slot::Amplifier}, {5, Slot::Stompbox1}, {117, Slot::Effect1}, {150, Slot::Effect3}};
    for (const auto& [index, slotValue] : cases) {
        SCOPED_TRACE(index);
        // Processors count parameters from zero within their slot: host index 57 less the
        // amplifier's base 53 gives parameter 4.
        const int32_t parameter = index - ZelvikHostParameters::getSlotBase(slotValue);
        const int messagesBefore = application->moduleParameterMessages.load();
        application->setHostValue(index, 0.37f);
        // Exactly one message per change also shows that writing to the processors does not send a
        // further one back.
        EXPECT_EQ(application->moduleParameterMessages.load(), messagesBefore + 1);
        for (int i = 0; i < 2; ++i)
            EXPECT_FLOAT_EQ(slot(slotValue)->getProcessor(i)->getParameterValue(parameter), 0.37f) << i;
    }
    // Amp 1's "Circuit Mode" from the host changes neither processor.
    const float locked = slot(Slot::Amplifier)->getProcessor(1)->getParameterValue(14);
    application->setHostValue(67, 1.0f);
    // Processor 1 is compared with its own earlier value and processor 0 with zero, so the two
    // need not hold the same locked setting.
    EXPECT_EQ(slot(Slot::Amplifier)->getProcessor(1)->getParameterValue(14), locked);
    EXPECT_EQ(slot(Slot::Amplifier)->getProcessor(0)->getParameterValue(14), 0.0f);
}

TEST_F(ZelvikControllerMessageTest, APanelEditBeyondTheSlotsRangeMarksTheProgramModifiedAndSetsNoHostParameter)
{
    ZelvikModulePanel* panel = slot(Slot::Stompbox1)->getEditor();
    clearModified();
    ASSERT_FALSE(modified());
    const std::vector<float> hostsBefore = hostValues();
    const int messagesBefore = application->moduleParameterMessages.load();
    // The module accepts parameter 12, as the successful result shows, but the slot's host range
    // does not reach that far, so there is no host parameter to set.
    ASSERT_TRUE(panel->setParameterValue(12, 0.3f, false).wasOk());
    EXPECT_TRUE(modified());
    EXPECT_EQ(hostValues(), hostsBefore);
    EXPECT_EQ(application->moduleParameterMessages.load(), messagesBefore);
}

TEST_F(ZelvikControllerMessageTest, APanelEditReachesItsHostParameterAndComesBackToBothProcessors)
{
    ZelvikModule::Instance* octaver = slot(Slot::Stompbox2);
    clearModified();
    ASSERT_TRUE(octaver->getEditor()->setParameterValue(1, 0.21f, false).wasOk());
    EXPECT_TRUE(modified());
    // Stompbox 2 starts at host index 17, so its parameter 1 is host parameter 18.
    EXPECT_FLOAT_EQ(application->hostValue(17 + 1), 0.21f);
    for (int i = 0; i < 2; ++i)
        EXPECT_FLOAT_EQ(octaver->getProcessor(i)->getParameterValue(1), 0.21f);
}

TEST_F(ZelvikControllerMessageTest, AParkedPanelOnlyMarksTheProgramModified)
{
    ZelvikModule::Instance* octaver = slot(Slot::Stompbox2);
    // Clearing the slot parks the instance among the spares without destroying it, so the pointer
    // and its panel stay usable below.
    controller().clearSlot(Slot::Stompbox2);
    clearModified();
    const std::vector<float> hostsBefore = hostValues();
    ASSERT_TRUE(octaver->getEditor()->setParameterValue(1, 0.66f, false).wasOk());
    EXPECT_TRUE(modified());
    EXPECT_EQ(hostValues(), hostsBefore);
}

TEST_F(ZelvikControllerMessageTest, APanelMetadataChangeOnlyMarksTheProgramModified)
{
    ZelvikModulePanel* panel = slot(Slot::Amplifier)->getEditor();
    clearModified();
    const std::vector<float> hostsBefore = hostValues();
    const std::vector<float> modulesBefore = moduleValues();
    const Vantor::String key("Key");
    const Vantor::Variant value(1);
    ZelvikModuleEditor::MetadataChange change{key, value};
    // The message is delivered by hand with the panel as sender, so no edit of a parameter is
    // involved that could mark the program by itself.
    controller().handleMessage(*panel, {ZelvikModuleEditor::metadataChanged, ZelvikModuleEditor::senderName, &change});
    EXPECT_TRUE(modified());
    EXPECT_EQ(hostValues(), hostsBefore);
    EXPECT_EQ(moduleValues(), modulesBefore);
}

TEST_F(ZelvikControllerMessageTest, PanelMidiLearnRequestsArmTheApplicationForTheSlotsHostParameter)
{
    struct LearnCase
    {
        // The target is the slot's host base plus the parameter, for example 53 + 12 = 65, and
        // scope 0 or 1 selects a program or a global binding.
        Slot::Value slot;
        int scope;
        int32_t parameter;
        int32_t target;
        Vantor::MidiBindingScope expectedScope;
    };
    const LearnCase cases[] = {
        {Slot::Amplifier, 0, 2, 55, Vantor::MidiBindingScope::program},
        {Slot::Amplifier, 1, 12, 65, Vantor::MidiBindingScope::global},
        {Slot::Effect2, 1, 0, 119, Vantor::MidiBindingScope::global},
    };
    for (const LearnCase& c : cases) {
        SCOPED_TRACE(c.target);
        Vantor::juce_ext::MidiLearnRequest request;
        request.parameterIndex = c.parameter;
        request.min = 0.1f;
        request.max = 0.8f;
        slot(c.slot)->getEditor()->midiLearnRequested(c.scope, request);
        ASSERT_TRUE(application->isMidiLearning());
        const Vantor::MidiBinding& pending = application->getMidiLearnHandler()->getPendingBinding();
        EXPECT_EQ(pending.target, c.target);
        EXPECT_EQ(pending.scope, c.expectedScope);
        // Learning is ended after each case so that the next check, and the final one that expects
        // no learning, cannot pass or fail because of an earlier request.
        application->cancelMidiLearn();
    }
    // A request beyond the slot's range starts nothing.
    Vantor::juce_ext::MidiLearnRequest outside;
    outside.parameterIndex = 12;
    slot(Slot::Stompbox1)->getEditor()->midiLearnRequested(0, outside);
    EXPECT_FALSE(application->isMidiLearning());
}

TEST_F(ZelvikControllerMessageTest, TheEditorIsAttachedRefreshedAndForgottenWhenItGoes)
{
    auto editor = std::make_unique<TestMainEditor>(*application);
    controller().setEditor(editor.get());
    EXPECT_EQ(editor->refreshes, 1);
    // Parking an instance after the editor was attached lets the loop below check that a spare
    // keeps its attachment. The collected list is used again once the editor has closed.
    controller().clearSlot(Slot::Effect3);
    std::vector<ZelvikModule::Instance*> instances = controller().getSpareInstances();
    for (int32_t s = 0; s < Slot::count; ++s)
        if (slot(s) != nullptr)
            instances.push_back(slot(s));
    for (ZelvikModule::Instance* instance : instances)
        EXPECT_EQ(instance->getEditor()->getApplicationEditor(), editor.get());

    application->applyCurrentProgram();
    EXPECT_EQ(editor->refreshes, 2);
    application->requestTunerToggle();
    EXPECT_EQ(editor->tunerToggles, 1);

    // Messages 0 to 2 store the modules' state as undoable changes, one per slot.
    for (int32_t type : {0, 1, 2}) {
        const int undoBefore = undoSteps();
        editor->send(type);
        // The step count is Slot::count whatever the slots hold, so a slot without an instance
        // adds a step as well.
        EXPECT_EQ(undoSteps(), undoBefore + Slot::count) << type;
    }

    // The editor object outlives this message until the reset below, so its counters can still be
    // read to show that later requests no longer reach it.
    editor->send(ZelvikController::editorClosing);
    EXPECT_EQ(controller().getEditor(), nullptr);
    for (ZelvikModule::Instance* instance : instances)
        EXPECT_EQ(instance->getEditor()->getApplicationEditor(), nullptr);
    application->requestTunerToggle();
    application->applyCurrentProgram();
    EXPECT_EQ(editor->tunerToggles, 1);
    EXPECT_EQ(editor->refreshes, 2);
    editor.reset();

    // A panel obtained while no editor exists is attached to none; the next editor attaches it.
    ZelvikModule::Instance* delay = controller().setSlotModel(Model::DigitalDelay, Slot::Effect4);
    EXPECT_EQ(delay->getEditor()->getApplicationEditor(), nullptr);
    auto second = std::make_unique<TestMainEditor>(*application);
    controller().setEditor(second.get());
    EXPECT_EQ(delay->getEditor()->getApplicationEditor(), second.get());
    second.reset();
}

} // namespace
