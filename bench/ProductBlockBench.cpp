// The product processor's whole block path with the default program (Amp 1 in the amplifier slot, transparent
// cabinets) at 48 kHz in 128-sample blocks, mono and stereo routing, as a host drives it. Counter: real-time factor
// (audio seconds per second), to read beside BM_Amp1Oversampled of AmpBench (the amplifier alone).

#include "assembly/ZelvikProductAssembly.h"
#include "bench/SyntheticGuitar.h"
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

/** JUCE and a product home holding only the Amp 1 archive, set up once before the first processor is made (the
    product resolves its folders once per process). Never destroyed: the product's process-wide objects outlive
    static destruction order, so JUCE is left running until exit; only the folder is removed then. */
void setUpProductProcess()
{
    static const bool done = [] {
        static const juce::File home = juce::File::createTempFile("product-bench-home");
        home.createDirectory();
        const juce::File resources = home.getChildFile(".local/share/Orvane/Mirelune/Oskevar/Resources");
        resources.createDirectory();
        juce::File(VANTOR_BENCH_RESOURCE_ARCHIVES)
            .getChildFile("Amp 1.rsc")
            .copyFileTo(resources.getChildFile("Amp 1.rsc"));
        ::setenv("MIRELUNE_HOME", home.getFullPathName().toRawUTF8(), 1);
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

    const int length = static_cast<int>(2.0 * rateHz);
    const std::vector<double> guitar =
        Vantor::bench::makeGuitarSignal(Vantor::bench::GuitarSignal::plucked, length, rateHz);
    std::vector<float> input(guitar.begin(), guitar.end());
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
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
    const ZelvikModule::Instance* amplifier = application->controller.getSlotInstance(Zelvik::Slot::Amplifier);
    const Zelvik::Model::Descriptor* descriptor =
        amplifier != nullptr ? Zelvik::Model::getDescriptor(static_cast<Zelvik::Model::Value>(amplifier->getModel()))
                             : nullptr;
    state.SetLabel(descriptor != nullptr ? descriptor->name.toStdString() : std::string("no amplifier"));
}

BENCHMARK(BM_ProductBlockPath)
    ->ArgName("routing")
    ->Arg(ZelvikAudioApplication::Mono)
    ->Arg(ZelvikAudioApplication::Stereo)
    ->Unit(benchmark::kMicrosecond);

} // namespace
