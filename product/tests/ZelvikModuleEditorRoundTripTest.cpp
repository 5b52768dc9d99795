/*
 * Checks that changes made in a module's editor arrive at the host parameters and in the module's
 * processor. The fixture loads an amplifier model first, as the instance exists to be fetched only
 * afterwards, and keeps the slot's base index, so module parameter n is host index base + n.
 */
#include "product/Model.h"
#include "product/ZelvikHostParameters.h"
#include "product/tests/ControllerTestApplication.h"
#include "ui/toolkit/ZelvikModuleEditor.h"

#include <gtest/gtest.h>

namespace {

using namespace ControllerTesting;
using Zelvik::Model;
using Zelvik::Slot;

class ZelvikModuleEditorRoundTripTest : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        ASSERT_NE(controller().setSlotModel(Model::Amp3, Slot::Amplifier), nullptr);
        instance = slot(Slot::Amplifier);
        ASSERT_NE(instance, nullptr);
        base = ZelvikHostParameters::getSlotBase(Slot::Amplifier);
    }

    ZelvikModule::Instance* instance = nullptr;
    int32_t base = 0;
};

TEST_F(ZelvikModuleEditorRoundTripTest, PanelWriteReachesTheMirroringHostParameter)
{
    // Guards the literal 56 used below: the amplifier block starts at 53.
    ASSERT_EQ(base + 3, 56);
    ASSERT_TRUE(instance->getEditor()->setParameterValue(3, 0.83f, true).wasOk());
    EXPECT_FLOAT_EQ(application->hostValue(56), 0.83f);
    EXPECT_FLOAT_EQ(instance->getProcessor(0)->getParameterValue(3), 0.83f);
}

TEST_F(ZelvikModuleEditorRoundTripTest, ResetRefreshesHostParametersAndMarksTheProgramModified)
{
    ZelvikModulePanel* editor = instance->getEditor();
    for (int32_t index : {3, 7, 12})
        ASSERT_TRUE(editor->setParameterValue(index, 0.91f, true).wasOk());
    // Makes the edited values the program's defaults, so it counts as unmodified and only the
    // reset can set the flag again.
    application->getCurrentProgramObject()->storeCurrentAsDefaults();
    ASSERT_FALSE(application->getCurrentProgramObject()->isModified());

    ASSERT_TRUE(editor->resetToDefaults(false).wasOk());
    EXPECT_TRUE(application->getCurrentProgramObject()->isModified());
    const ZelvikModule::Processor& reference = *instance->getProcessor(0);
    for (int32_t index = 0; index < reference.getNumParameters(); ++index)
        EXPECT_FLOAT_EQ(application->hostValue(base + index), reference.getParameterValue(index)) << index;
    // Equality alone would also hold if the reset had changed nothing, so the edited value must be
    // gone.
    EXPECT_NE(application->hostValue(base + 3), 0.91f);
}

} // namespace
