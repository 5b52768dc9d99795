// The toolkit's Lanczos resampling (resampleImage) beside JUCE's own high-quality Image::rescaled on the same
// pictures: a 1024 x 1024 ARGB picture shrunk to 180 x 180 (a profile picture's upload size) and a 180 x 180 one
// enlarged to 512 x 512. Time in milliseconds per picture; read the two rows of one size pair side by side.

#include "ui/toolkit/CachedResampledImage.h"

#include <juce_graphics/juce_graphics.h>

#include <benchmark/benchmark.h>

#include <random>

namespace {

/** A noisy ARGB picture (premultiplied, fully opaque), the same for every run. */
juce::Image noisePicture(int size)
{
    juce::Image image(juce::Image::ARGB, size, size, false);
    std::mt19937 random(1024);
    std::uniform_int_distribution<int> byte(0, 255);
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            data.setPixelColour(x, y,
                                juce::Colour(static_cast<juce::uint8>(byte(random)),
                                             static_cast<juce::uint8>(byte(random)),
                                             static_cast<juce::uint8>(byte(random))));
    return image;
}

void resampleBench(benchmark::State& state)
{
    const juce::Image source = noisePicture(static_cast<int>(state.range(0)));
    const int target = static_cast<int>(state.range(1));
    for (auto _ : state) {
        juce::Image result = resampleImage(source, target, target);
        benchmark::DoNotOptimize(result);
    }
}

void juceRescaledBench(benchmark::State& state)
{
    const juce::Image source = noisePicture(static_cast<int>(state.range(0)));
    const int target = static_cast<int>(state.range(1));
    for (auto _ : state) {
        juce::Image result = source.rescaled(target, target, juce::Graphics::highResamplingQuality);
        benchmark::DoNotOptimize(result);
    }
}

} // namespace

BENCHMARK(resampleBench)->Name("BM_ResampleImage")->Args({1024, 180})->Args({180, 512})->Unit(benchmark::kMillisecond);
BENCHMARK(juceRescaledBench)
    ->Name("BM_JuceRescaledHighQuality")
    ->Args({1024, 180})
    ->Args({180, 512})
    ->Unit(benchmark::kMillisecond);
