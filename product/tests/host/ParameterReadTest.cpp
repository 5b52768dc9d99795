// What a host reads from the plug-in's parameters straight after loading it, before it has played or handed any
// state over: the values the plug-in plays, whichever preset its banks make current.

#include "product/tests/host/BundleInstance.h"
#include "product/tests/host/Vst3Module.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Steinberg;

/** The parameters no module owns: the noise gate threshold, the four section switches and the output level. */
const std::vector<int> checked = {0, 1, 2, 3, 4, 192};

struct HomeRow
{
    const char* name;
    /** The default bank's file, or null for a home without one (the factory bank from the program). */
    const char* bankFile;
    /** The values of the checked parameters that the current preset plays. */
    std::vector<double> playing;
};

void PrintTo(const HomeRow& row, std::ostream* out)
{
    *out << row.name;
}

/** The plug-in's default bank file in the home the host tests redirect the plug-in to. */
juce::File defaultBankFile()
{
    return juce::File(juce::String::fromUTF8(std::getenv("MIRELUNE_HOME")))
        .getChildFile("Documents/Orvane/Mirelune/Oskevar/Banks/Oskevar.bank");
}

class ParameterReadTest : public ::testing::TestWithParam<HomeRow>
{
protected:
    void SetUp() override
    {
        if (GetParam().bankFile != nullptr) {
            ASSERT_TRUE(defaultBankFile().getParentDirectory().createDirectory().wasOk());
            ASSERT_TRUE(defaultBankFile().replaceWithText(GetParam().bankFile));
        }
    }

    // The home serves every test of the process.
    void TearDown() override { defaultBankFile().deleteFile(); }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
};

TEST_P(ParameterReadTest, JucesVst3HostReadsThePlayingValues)
{
    juce::VST3PluginFormat format;
    juce::String error;
    std::unique_ptr<juce::AudioPluginInstance> instance = createBundleInstance(format, 48000.0, 256, error);
    ASSERT_NE(instance, nullptr) << error;
    const juce::Array<juce::AudioProcessorParameter*>& parameters = instance->getParameters();
    ASSERT_GE(parameters.size(), 193);
    for (std::size_t i = 0; i < checked.size(); ++i)
        EXPECT_NEAR(parameters[checked[i]]->getValue(), GetParam().playing[i], 1e-5)
            << parameters[checked[i]]->getName(64);
}

/** The sequence every VST3 host starts with: the component and the controller from the factory, each initialised,
    then connected to each other; the controller is read at once, before the host hands it any component state
    (setComponentState), as a host may. */
TEST_P(ParameterReadTest, TheControllerAnswersThePlayingValuesBeforeAnyState)
{
    Vst3Module module;
    ASSERT_NE(module.getFactory(), nullptr) << module.getError();
    IPluginFactory& factory = *module.getFactory();

    TUID componentId{};
    for (int32 i = 0; i < factory.countClasses(); ++i) {
        PClassInfo info;
        if (factory.getClassInfo(i, &info) == kResultOk && std::string(info.category) == kVstAudioEffectClass)
            std::memcpy(componentId, info.cid, sizeof(TUID));
    }
    Vst::IComponent* component = nullptr;
    ASSERT_EQ(factory.createInstance(componentId, Vst::IComponent::iid, reinterpret_cast<void**>(&component)),
              kResultOk);
    ASSERT_EQ(component->initialize(nullptr), kResultOk);
    TUID controllerId{};
    ASSERT_EQ(component->getControllerClassId(controllerId), kResultOk);
    Vst::IEditController* controller = nullptr;
    ASSERT_EQ(factory.createInstance(controllerId, Vst::IEditController::iid, reinterpret_cast<void**>(&controller)),
              kResultOk);
    ASSERT_EQ(controller->initialize(nullptr), kResultOk);

    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    component->queryInterface(Vst::IConnectionPoint::iid, reinterpret_cast<void**>(&componentPoint));
    controller->queryInterface(Vst::IConnectionPoint::iid, reinterpret_cast<void**>(&controllerPoint));
    ASSERT_NE(componentPoint, nullptr);
    ASSERT_NE(controllerPoint, nullptr);
    componentPoint->connect(controllerPoint);
    controllerPoint->connect(componentPoint);

    // The host parameters come first; JUCE's wrapper adds its bypass and MIDI controller parameters after them.
    EXPECT_GE(controller->getParameterCount(), 193);
    for (std::size_t i = 0; i < checked.size(); ++i) {
        Vst::ParameterInfo info{};
        ASSERT_EQ(controller->getParameterInfo(checked[i], info), kResultOk);
        EXPECT_NEAR(controller->getParamNormalized(info.id), GetParam().playing[i], 1e-5) << "parameter " << checked[i];
    }

    componentPoint->disconnect(controllerPoint);
    controllerPoint->disconnect(componentPoint);
    componentPoint->release();
    controllerPoint->release();
    controller->terminate();
    controller->release();
    component->terminate();
    component->release();
}

INSTANTIATE_TEST_SUITE_P(
    Homes, ParameterReadTest,
    ::testing::Values(HomeRow{"FactoryBank", nullptr, {0.144281, 1.0, 1.0, 1.0, 1.0, 0.5}},
                      HomeRow{"StoredBankOpeningAtAnotherPreset",
                              R"({ "Name" : "Oskevar", "Application" : { "Name" : "Orvane Mirelune - Oskevar" },
                                   "Programs" : [ { "Name" : "Amp 1 Rhythm 01", "Parameters" : [ ] },
                                                  { "Name" : "Quiet", "Parameters" : [
                                                      { "Noise Gate Threshold" : 0.5 }, { "Stomps Status" : 0 },
                                                      { "Amplifier Status" : 0 }, { "Cabinet Status" : 0 },
                                                      { "Effects Status" : 0 }, { "Output Level" : 0.25 } ] } ],
                                   "Default Program" : 1 })",
                              {0.5, 0.0, 0.0, 0.0, 0.0, 0.25}}),
    [](const ::testing::TestParamInfo<HomeRow>& info) { return std::string(info.param.name); });

} // namespace
