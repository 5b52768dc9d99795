#include "product/tests/ControllerTestApplication.h"

#include "app_framework/MidiLearnHandler.h"
#include "app_framework/PluginProperties.h"
#include "assembly/ZelvikProductAssembly.h"
#include "product/Model.h"
#include "product/ZelvikDefaultProgram.h"
#include "product/ZelvikHostParameters.h"
#include "product/ZelvikMetadataKeys.h"
#include "ui/toolkit/ZelvikModuleEditor.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

namespace ControllerTesting {

bool installEveryArchive()
{
    const std::filesystem::path folder = PluginProperties::getInstance().getResourcesFolder().getPath().toStdString();
    std::filesystem::create_directories(folder);
    // By the table's names: asking a descriptor would settle availability before the archives exist.
    for (const ZelvikModuleRow& row : ZelvikProductAssembly::moduleTable())
        std::ofstream(folder / (std::string(row.name) + ".rsc"), std::ios::binary)
            << "PK\x05\x06" << std::string(18, '\0');
    for (int32_t model = 0; model < Zelvik::Model::count; ++model)
        if (!Zelvik::Model::getDescriptor(static_cast<Zelvik::Model::Value>(model))->available)
            return false;
    return true;
}

ControllerTestApplication::ControllerTestApplication()
    : AudioApplication(&PluginProperties::getInstance()), audioProcessor(nullptr, 44100.0f)
{
    const Vantor::Program defaultProgram = ZelvikDefaultProgram::build();
    registerParameters(defaultProgram);
    registerProgramBanks(PluginProperties::getInstance().getProgramBanksFolder(), Vantor::String(".bank"),
                         Vantor::String("Oskevar"), defaultProgram, true);
    setMidiLearnHandler(std::make_unique<Vantor::MidiLearnHandler>(
        defaultProgram, PluginProperties::getInstance().getGlobalMidiBindingsFile(),
        Vantor::String(ZelvikMetadataKeys::midiBindings)));
    ZelvikMetadataKeys::addSessionDefaults(*this);
    controller.setApplication(this);
    controller.setAudioProcessor(&audioProcessor);
    Vantor::MessageBroadcaster::addListener(&controller);
    applyCurrentProgram();
}

ControllerTestApplication::~ControllerTestApplication() = default;

const Vantor::AudioApplicationDescriptor* ControllerTestApplication::getApplicationDescriptor() const
{
    return &PluginProperties::getInstance();
}

void ControllerTestApplication::applyCurrentProgram()
{
    AudioApplication::applyCurrentProgram();
    broadcastMessage({ZelvikController::programApplied, "ZelvikAudioApplication", nullptr});
}

void ControllerTestApplication::prepareStateInformation()
{
    broadcastMessage({ZelvikController::beforeStateSave, "ZelvikAudioApplication", nullptr});
}

void ControllerTestApplication::parameterValueChanged(int index, float value)
{
    if (index >= ZelvikHostParameters::firstModuleParameter && index <= ZelvikHostParameters::lastModuleParameter &&
        moduleParameterForwarding.load(std::memory_order_relaxed)) {
        const Vantor::Program* program = getCurrentProgramObject();
        const float stored = program != nullptr ? program->getParameterValue(index) : 0.0f;
        if (!(value == stored)) {
            ZelvikController::ParameterChange change{index, value};
            moduleParameterMessages.fetch_add(1, std::memory_order_relaxed);
            broadcastMessage({ZelvikController::moduleParameterChanged, "ZelvikAudioApplication", &change});
        }
    }
    AudioApplication::parameterValueChanged(index, value);
}

void ControllerTestApplication::onParameterValueChanged(int index, float value)
{
    const int32_t chainParameter = ZelvikHostParameters::getChainParameter(index);
    if (chainParameter >= 0)
        audioProcessor.setParameterValue(chainParameter, value);
}

void ControllerTestApplication::setSampleRate(float rate)
{
    audioProcessor.setSampleRate(rate);
}

void ControllerTestApplication::setMaximumBlockSize(int size)
{
    if (size > 0)
        audioProcessor.setBlockSize(size);
}

void ControllerTestApplication::processAudioBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (buffer.getNumChannels() < 2)
        return;
    audioProcessor.processStereoFloat(buffer.getReadPointer(0), buffer.getReadPointer(1), buffer.getWritePointer(0),
                                      buffer.getWritePointer(1), buffer.getNumSamples());
}

void ControllerTestApplication::requestTunerToggle()
{
    broadcastMessage({ZelvikController::tunerToggleRequested, "ZelvikAudioApplication", nullptr});
}

TestMainEditor::TestMainEditor(ControllerTestApplication& application)
    : AudioApplicationEditor(application, "ZelvikAudioApplicationEditor")
{}

TestMainEditor::~TestMainEditor()
{
    send(ZelvikController::editorClosing);
}

void TestMainEditor::send(int32_t type)
{
    broadcastMessage({type, "ZelvikAudioApplicationEditor", nullptr});
}

ProbeProcessor::ProbeProcessor(const Vantor::String& name, float sampleRate)
    : ZelvikModule::Processor(2, 2, sampleRate, name, 4)
{
    const char* const names[] = {"Status", "A", "B", "C"};
    for (int32_t i = 0; i < 4; ++i)
        addParameter(i, Vantor::String(names[i]), i == 0 ? 1.0f : 0.5f, {});
    applyAllValues();
}

void ProbeProcessor::noteUse() noexcept
{
    if (running.load(std::memory_order_acquire) != 0)
        usedWhileRunning.fetch_add(1, std::memory_order_relaxed);
}

void ProbeProcessor::runBlock(int32_t numSamples) noexcept
{
    running.fetch_add(1, std::memory_order_acq_rel);
    blocks.fetch_add(1, std::memory_order_relaxed);
    // Stays inside long enough for a concurrent reset or preparation to be caught.
    volatile int32_t spin = 0;
    for (int32_t i = 0; i < 2000 + numSamples; ++i)
        spin = spin + 1;
    running.fetch_sub(1, std::memory_order_acq_rel);
}

void ProbeProcessor::processMono(const double* input, double* output, int32_t numSamples) noexcept
{
    runBlock(numSamples);
    std::copy_n(input, numSamples, output);
}

void ProbeProcessor::processMonoToStereo(const double* input, double* outputL, double* outputR,
                                         int32_t numSamples) noexcept
{
    runBlock(numSamples);
    std::copy_n(input, numSamples, outputL);
    std::copy_n(input, numSamples, outputR);
}

void ProbeProcessor::processStereo(const double* inputL, const double* inputR, double* outputL, double* outputR,
                                   int32_t numSamples) noexcept
{
    runBlock(numSamples);
    std::copy_n(inputL, numSamples, outputL);
    std::copy_n(inputR, numSamples, outputR);
}

void ProbeProcessor::resetState() noexcept
{
    noteUse();
    resets.fetch_add(1, std::memory_order_relaxed);
}

void ProbeProcessor::setSampleRate(float rate)
{
    if (watchedApplication != nullptr) {
        placements.fetch_add(1, std::memory_order_relaxed);
        if (watchedApplication->isSuspended())
            placementsWhileSuspended.fetch_add(1, std::memory_order_relaxed);
    }
    ZelvikModule::Processor::setSampleRate(rate);
}

void ProbeProcessor::prepareSampleRate(float rate)
{
    noteUse();
    preparations.fetch_add(1, std::memory_order_relaxed);
    ZelvikModule::Processor::prepareSampleRate(rate);
}

void ProbeProcessor::prepareBlockSize(int32_t size)
{
    noteUse();
    preparations.fetch_add(1, std::memory_order_relaxed);
    ZelvikModule::Processor::prepareBlockSize(size);
}

std::unique_ptr<ZelvikModule::Instance> createProbeModule(const Vantor::String& name)
{
    return std::make_unique<ZelvikModule::Instance>(
        Zelvik::Model::Brantiq,
        std::make_unique<ZelvikModuleEditor>(nullptr, 0, &Vantor::FalseParameterBinder::getInstance()),
        std::make_unique<ProbeProcessor>(name, 44100.0f), std::make_unique<ProbeProcessor>(name, 44100.0f));
}

void ControllerFixture::SetUpTestSuite()
{
    archivesInstalled = installEveryArchive();
}

void ControllerFixture::SetUp()
{
    ASSERT_TRUE(archivesInstalled) << "The model descriptors were built before the archives were installed: run "
                                      "each test in a process of its own (ctest does).";
    application = std::make_unique<ControllerTestApplication>();
}

void ControllerFixture::TearDown()
{
    application.reset();
}

std::string ControllerFixture::slotModelName(int32_t s)
{
    const ZelvikModule::Instance* instance = slot(s);
    return instance == nullptr ? std::string() : instance->getProcessor(0)->getName().toStdString();
}

const Vantor::Variant& ControllerFixture::slotEntry(int32_t s)
{
    return application->getMetadata(Vantor::String(Zelvik::Slot::getName(static_cast<Zelvik::Slot::Value>(s))));
}

void ControllerFixture::setSlotEntry(int32_t s, const Vantor::Variant& value)
{
    application->setMetadataWithoutUndo(Vantor::String(Zelvik::Slot::getName(static_cast<Zelvik::Slot::Value>(s))),
                                        value);
}

Vantor::Variant ControllerFixture::entryOf(const ZelvikModule::Instance& instance)
{
    Vantor::Variant entry(Vantor::Variant::Type::Object);
    instance.getProcessor(0)->getCurrentProgram().toJSON(entry);
    return entry;
}

Vantor::Variant ControllerFixture::entryNaming(const char* model,
                                               std::initializer_list<std::pair<const char*, float>> values)
{
    Vantor::Variant parameters(Vantor::Variant::Type::Array);
    for (const auto& [name, value] : values) {
        Vantor::Variant parameter(Vantor::Variant::Type::Object);
        parameter.asObject().setProperty(Vantor::String(name), Vantor::Variant(static_cast<double>(value)));
        parameters.asArray().add(parameter);
    }
    Vantor::Variant entry(Vantor::Variant::Type::Object);
    entry.asObject().setProperty(Vantor::String("Model"), Vantor::Variant(model));
    entry.asObject().setProperty(Vantor::String("Name"), Vantor::Variant("Default"));
    entry.asObject().setProperty(Vantor::String("Parameters"), parameters);
    return entry;
}

} // namespace ControllerTesting
