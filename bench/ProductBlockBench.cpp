// The product processor's whole block path with the default program as shipped (its four stompboxes, Amp 1 at 4x
// oversampling, both default cabinets, the equaliser, the delay and the reverb) at 48 kHz in 128-sample blocks, in
// mono and stereo routing, and in mono with every stompbox and effect switched on, as a host drives it: every model's
// archive in the home folder, the built-in cabinets found where the build writes them. Counter: real-time factor
// (audio seconds per second), to read beside BM_Amp1Oversampled of AmpBench (the amplifier alone). The label lists
// the slots' models.

#include "assembly/ZelvikProductAssembly.h"
#include "bench/SyntheticGuitar.h"
#include "cabinet/CabinetRebuildWorker.h"
#include "cabinet/ZelvikResourceFolders.h"
#include "product/Model.h"
#include "product/ZelvikAudioApplication.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double rateHz = 48000.0;
constexpr int blockSize = 128;

/** JUCE and a product home holding every built archive, with the built-in folder (archives and cabinets) redirected
    to the build's, set up once before the first processor is made (the product resolves its folders once per
    process). Never destroyed: the product's process-wide objects outlive
    static destruction order, so JUCE is left running until exit; only the folder is removed then. */
void setUpProductProcess()
{
    static const bool done = [] {
        static const juce::File home = juce::File::createTempFile("product-bench-home");
        home.createDirectory();
        const juce::File resources = home.getChildFile(".local/share/Orvane/Mirelune/Oskevar/Resources");
        resources.createDirectory();
        for (const juce::File& archive :
             juce::File(VANTOR_BENCH_RESOURCE_ARCHIVES).findChildFiles(juce::File::findFiles, false, "*.rsc"))
            archive.copyFileTo(resources.getChildFile(archive.getFileName()));
        ::setenv("MIRELUNE_HOME", home.getFullPathName().toRawUTF8(), 1);
        ::setenv(ZelvikResourceFolders::builtInOverrideVariable, VANTOR_BENCH_RESOURCE_ARCHIVES, 1);
        static const std::string homePath = home.getFullPathName().toStdString();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(homePath, ignored);
        });
        new juce::ScopedJuceInitialiser_GUI;
        return true;
    }();
    (void)done;
}

void BM_ProductBlockPath(benchmark::State& state)
{
    setUpProductProcess();
    const auto mode = static_cast<ZelvikAudioApplication::RoutingMode>(state.range(0));
    auto application = std::make_unique<ZelvikAudioApplication>(ZelvikProductAssembly::get());
    application->setPlayConfigDetails(2, 2, rateHz, blockSize);
    application->prepareToPlay(rateHz, blockSize);
    application->routingMode.store(mode);
    // The second argument switches on every stompbox and effect slot through its status host parameter, as a host
    // automating them would.
    if (state.range(1) != 0)
        for (juce::AudioProcessorParameter* parameter : application->getParameters()) {
            const juce::String name = parameter->getName(64);
            if ((name.startsWith("SBX") || name.startsWith("EFX")) && name.endsWith(" P1"))
                parameter->setValueNotifyingHost(1.0f);
        }

    const int length = static_cast<int>(2.0 * rateHz);
    const std::vector<double> guitar =
        Vantor::bench::makeGuitarSignal(Vantor::bench::GuitarSignal::plucked, length, rateHz);
    std::vector<float> input(guitar.begin(), guitar.end());
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    // A few blocks first, so the cabinets take their handlers and sound their built responses before the timing.
    for (int i = 0; i < 4; ++i) {
        buffer.clear();
        application->processBlock(buffer, midi);
        Vantor::CabinetRebuildWorker::buildAllPendingNow();
    }
    int position = 0;
    std::int64_t samples = 0;
    for (auto _ : state) {
        if (position + blockSize > length)
            position = 0;
        buffer.copyFrom(0, 0, input.data() + position, blockSize);
        buffer.copyFrom(1, 0, input.data() + position, blockSize);
        application->processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
        position += blockSize;
        samples += blockSize;
    }
    state.counters["real-time factor"] =
        benchmark::Counter(static_cast<double>(samples) / rateHz, benchmark::Counter::kIsRate);
    std::string label;
    for (int slot = 0; slot < Zelvik::Slot::count; ++slot) {
        const ZelvikModule::Instance* instance =
            application->controller.getSlotInstance(static_cast<Zelvik::Slot::Value>(slot));
        const Zelvik::Model::Descriptor* descriptor =
            instance != nullptr ? Zelvik::Model::getDescriptor(static_cast<Zelvik::Model::Value>(instance->getModel()))
                                : nullptr;
        if (descriptor != nullptr)
            label += (label.empty() ? "" : ", ") + descriptor->name.toStdString();
    }
    state.SetLabel(label.empty() ? std::string("no models") : label);
}

BENCHMARK(BM_ProductBlockPath)
    ->ArgNames({"routing", "all on"})
    ->Args({ZelvikAudioApplication::Mono, 0})
    ->Args({ZelvikAudioApplication::Stereo, 0})
    ->Args({ZelvikAudioApplication::Mono, 1})
    ->Unit(benchmark::kMicrosecond);

} // namespace
