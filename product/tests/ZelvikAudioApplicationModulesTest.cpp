/*
 * These tests build one processor with all the model archives installed and look at its ten slots
 * through the controller. The fixture installs the archives first, because the processor's
 * construction needs the model descriptors in their final form. Each test then changes slots,
 * loads a program or switches a module, and compares what the editor, the block report, the audio
 * block or the tail length makes of it. A model number of -1 means an empty slot throughout.
 */
#include "assembly/ZelvikProductAssembly.h"
#include "product/Model.h"
#include "product/tests/ControllerTestApplication.h"
#include "product/tests/ZelvikApplicationTestSupport.h"
#include "testing/AllocationCounter.h"
#include "ui/editor/ZelvikAudioApplicationEditor.h"
#include "ui/toolkit/ZelvikModuleEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

// Every model is available here: the archives are installed before the descriptors are first built, which needs a
// process of its own per test (ctest runs them so).
namespace {

using namespace ZelvikApplicationTesting;
using Zelvik::Slot;

class ZelvikAudioApplicationModulesTest : public ::testing::Test
{
protected:
    // The setup lives here and not in a constructor because a fatal assertion can only return from
    // a void function. When it fails, GoogleTest skips the test body, so no test meets a null
    // application.
    void SetUp() override
    {
        ASSERT_TRUE(ControllerTesting::installEveryArchive())
            << "The model descriptors were built before the archives were installed: run each test in a process of "
               "its own (ctest does).";
        application = std::make_unique<ZelvikAudioApplication>(ZelvikProductAssembly::get());
    }

    // Gives -1 for an empty slot, so a table of expected models can hold filled and empty slots
    // alike.
    int32_t modelIn(Slot::Value slot) const
    {
        const ZelvikModule::Instance* instance = application->controller.getSlotInstance(slot);
        return instance != nullptr ? instance->getModel() : -1;
    }

    std::unique_ptr<ZelvikAudioApplication> application;
};

TEST_F(ZelvikAudioApplicationModulesTest, DefaultProgramPlacesItsModulesInTheSlots)
{
    // Basic Compressor, Sovrelle, Grelvane, Ostrovel, Amp 1, no cabinet module, Parametric Eq, Digital Delay,
    // Digital Reverb, empty.
    const int32_t expected[Slot::count] = {0, 1, 2, 3, 6, -1, 7, 9, 10, -1};
    // The table is in the order of Slot::Value, so the loop index is both the slot and the
    // position in the table.
    for (int32_t slot = 0; slot < Slot::count; ++slot)
        EXPECT_EQ(modelIn(static_cast<Slot::Value>(slot)), expected[slot])
            << Slot::getName(static_cast<Slot::Value>(slot));
    EXPECT_EQ(application->getLatencySamples(), 0);
}

TEST_F(ZelvikAudioApplicationModulesTest, SecondEditorGetsEveryPanelAttached)
{
    // Amp 1 is model 6 and sits in the amplifier slot by default. Placing model 5 moves it to the
    // spare instances, so the test covers a panel that belongs to no slot.
    application->controller.setSlotModel(5, Slot::Amplifier);
    ASSERT_FALSE(application->controller.getSpareInstances().empty()) << "Amp 1 waits in the pool";
    // The first editor is created and deleted at once. The modules and their panels outlive it, so
    // the second editor must attach panels that have already belonged to another one.
    delete application->createEditor();
    std::unique_ptr<juce::AudioProcessorEditor> editor(application->createEditor());
    auto* own = dynamic_cast<ZelvikAudioApplicationEditor*>(editor.get());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->getTimerInterval(), 33);

    int attached = 0;
    // A fatal assertion inside the lambda leaves only the lambda. A null instance is then not
    // counted, and the total at the end fails as well.
    auto check = [&](const ZelvikModule::Instance* instance) {
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->getEditor()->getApplicationEditor(), own);
        ++attached;
    };
    for (int32_t slot = 0; slot < Slot::count; ++slot)
        if (const ZelvikModule::Instance* instance =
                application->controller.getSlotInstance(static_cast<Slot::Value>(slot)))
            check(instance);
    for (const ZelvikModule::Instance* instance : application->controller.getSpareInstances())
        check(instance);
    // Eight of the ten slots are filled, since the default program leaves two empty, and the
    // replaced Amp 1 is the ninth instance.
    EXPECT_EQ(attached, 9);
}

TEST_F(ZelvikAudioApplicationModulesTest, ReportNamesTheAmplifierInTheSlotAtThatMoment)
{
    application->prepareToPlay(44100.0, 128);
    juce::AudioBuffer<float> buffer(2, 128);
    EXPECT_EQ(std::string(application->services.makeBlockReport(buffer).getPackName()), "Amp 1");
    // No new preparation comes between the change and the next report: the name must follow the
    // slot itself and not a copy taken in prepareToPlay.
    application->controller.setSlotModel(5, Slot::Amplifier);
    EXPECT_EQ(std::string(application->services.makeBlockReport(buffer).getPackName()), "Amp 2");
    application->controller.clearSlot(Slot::Amplifier);
    EXPECT_TRUE(application->services.makeBlockReport(buffer).getPackName().empty());

    // The slot is filled again before counting starts, so the counted report has a pack name to
    // carry and the allocations of the model change stay outside the count.
    application->controller.setSlotModel(4, Slot::Amplifier);
    Vantor::testing::ScopedAllocationCounter allocations;
    application->services.reportBlock(buffer);
    EXPECT_EQ(allocations.count(), 0u);
}

TEST_F(ZelvikAudioApplicationModulesTest, SharedPresetBringsItsSlotModuleAndCabinet)
{
    // Starts from a copy of the current program, so only the three entries set below differ from a
    // program that is known to load.
    Vantor::Program shared(*application->getCurrentProgramObject());
    Vantor::Variant amplifier(Vantor::Variant::Type::Object);
    amplifier.asObject().setProperty(Vantor::String("Model"), Vantor::Variant("Amp 3"));
    shared.setMetadataValue(Vantor::String("Amplifier"), amplifier);
    // An empty variant stands for a slot without a module; after loading, modelIn gives -1 for it.
    shared.setMetadataValue(Vantor::String("Effect 1"), Vantor::Variant());
    shared.setMetadataValue(Vantor::String("Cab1Model"), Vantor::Variant("Shared Cabinet"));

    application->loadProgramValues(shared);
    // The program names its amplifier by text and the slot reports a number: "Amp 3" must arrive
    // as model 4.
    EXPECT_EQ(modelIn(Slot::Amplifier), 4);
    EXPECT_EQ(modelIn(Slot::Effect1), -1);
    const Vantor::Variant& cabinet =
        application->audioProcessor.getCurrentProgram().getMetadataValue(Vantor::String("Cab1Model"));
    EXPECT_EQ(text(cabinet.getString()), "Shared Cabinet");
}

TEST_F(ZelvikAudioApplicationModulesTest, PassesAudioWithEveryDefaultModule)
{
    // Two outputs, as the deliverables' first channel configuration gives them: the mono copy needs exactly two.
    application->setPlayConfigDetails(2, 2, 44100.0, 256);
    application->prepareToPlay(44100.0, 256);
    juce::AudioBuffer<float> buffer(2, 256);
    // Both channels get the same sine. A step of 0.05 radians per sample is about 351 Hz at 44100
    // Hz, so the 256 samples hold roughly two full cycles.
    for (int i = 0; i < 256; ++i)
        for (int channel = 0; channel < 2; ++channel)
            buffer.setSample(channel, i, 0.2f * std::sin(0.05f * static_cast<float>(i)));
    juce::MidiBuffer midi;
    application->processBlock(buffer, midi);
    // One block is enough: the chain must give some output within the first 256 samples after
    // preparation.
    EXPECT_GT(buffer.getMagnitude(0, 0, 256), 0.0f);
    EXPECT_EQ(buffer.getMagnitude(0, 0, 256), buffer.getMagnitude(1, 0, 256)) << "mono routing copies left to right";
}

} // namespace

namespace {

// The host is told how long the output rings on: the longest tail of the delays and reverbs that are switched on.
TEST_F(ZelvikAudioApplicationModulesTest, TailLengthFollowsTheDelayAndReverbThatAreOn)
{
    // Both pointers are borrowed from the controller and stay in use through the whole test, so no
    // slot may change its module in between.
    ZelvikModule::Instance* delay = application->controller.getSlotInstance(Slot::Effect2);
    ZelvikModule::Instance* reverb = application->controller.getSlotInstance(Slot::Effect3);
    ASSERT_NE(delay, nullptr);
    ASSERT_NE(reverb, nullptr);
    ASSERT_EQ(delay->getModel(), Zelvik::Model::DigitalDelay);
    ASSERT_EQ(reverb->getModel(), Zelvik::Model::DigitalReverb);
    // The default program has both switched off.
    EXPECT_EQ(application->getTailLengthSeconds(), 0.0);

    // Parameter 0 is the module's on switch. Setting it on processor 0 of the pair is enough for
    // the module to count towards the tail.
    reverb->getProcessor(0)->setParameterValue(0, 1.0f);
    // Within a sample: the settle time is kept in whole samples at the processing rate.
    EXPECT_NEAR(application->getTailLengthSeconds(), 30.0, 1e-4);

    delay->getProcessor(0)->setParameterValue(0, 1.0f);
    // The delay's tail depends on its current settings, so it is read from the processor, in
    // milliseconds, and not written here as a number.
    const double delayTail = delay->getProcessor(0)->getSettleTimeMs() / 1000.0;
    EXPECT_GT(delayTail, 0.0);
    EXPECT_NEAR(application->getTailLengthSeconds(), std::max(30.0, delayTail), 1e-4);

    // With the reverb off again, the result must fall back to the delay's own tail: the longest
    // tail is worked out anew and not kept as a maximum.
    reverb->getProcessor(0)->setParameterValue(0, 0.0f);
    EXPECT_DOUBLE_EQ(application->getTailLengthSeconds(), delayTail);

    // Effect slots may be empty, hence the null check. With all of them off the tail must be
    // exactly zero.
    for (const Slot::Value slot : {Slot::Effect1, Slot::Effect2, Slot::Effect3, Slot::Effect4})
        if (ZelvikModule::Instance* instance = application->controller.getSlotInstance(slot))
            instance->getProcessor(0)->setParameterValue(0, 0.0f);
    EXPECT_EQ(application->getTailLengthSeconds(), 0.0);
}

} // namespace
