#pragma once

// The amplifiers as the chain runs them, shared by the amplifier benchmarks: alone inside the chain's oversampler at
// factor 4, 128-sample blocks, one thread, the full-amp variant at the default program's settings.

#include "core/Array.h"
#include "dsp/PolyphaseIIROversamplerWrapper.h"
#include "dsp/PolyphaseIIRPrototype.h"
#include "models/amp1/Amp1.h"
#include "models/amp2/Amp2.h"
#include "models/amp3/Amp3.h"

#include "bench/SyntheticGuitar.h"

#include <memory>
#include <utility>
#include <vector>

namespace Vantor::bench {

constexpr int blockSize = 128;
constexpr int factor = 4;
// The synthetic string is made at 0.2 V peak; the amplifier sees about 0.5 V from a guitar.
constexpr double pluckedGain = 2.5;

inline Array<PolyphaseIIRPrototype<double>> chainPrototypes()
{
    Array<PolyphaseIIRPrototype<double>> table;
    const std::pair<double, int> stages[] = {{0.02006229, 8}, {0.01809978, 4}, {0.05, 2}};
    for (const auto& [bandwidth, count] : stages) {
        PolyphaseIIRPrototype<double> p;
        p.transitionBandwidth = bandwidth;
        p.numCoefficients = count;
        table.addLast(p);
    }
    return table;
}

inline std::vector<double> makeInput(bench::GuitarSignal kind, double rate)
{
    std::vector<double> x = bench::makeGuitarSignal(kind, static_cast<int>(rate * 3.0), rate);
    if (kind == bench::GuitarSignal::plucked)
        for (double& v : x)
            v *= pluckedGain;
    return x;
}

// The default program's "Amplifier" values for Amp 1.
inline void applyAmp1DefaultProgram(Amp1& amp)
{
    const std::pair<int, float> values[] = {
        {Amp1::status, 1.0f},           {Amp1::channel, 1.0f},         {Amp1::inputMode, 1.0f},
        {Amp1::rhythmPreGain, 0.5f},    {Amp1::rhythmBright, 0.0f},    {Amp1::rhythmCrunch, 1.0f},
        {Amp1::leadPreGain, 0.393359f}, {Amp1::low, 0.639523f},        {Amp1::mid, 0.30029f},
        {Amp1::high, 0.45705f},         {Amp1::rhythmPostGain, 0.25f}, {Amp1::leadPostGain, 0.268773f},
        {Amp1::presence, 0.792711f},    {Amp1::resonance, 0.623f},     {Amp1::circuitMode, 0.0f},
        {Amp1::loadMix, 1.0f}};
    for (const auto& [index, value] : values)
        amp.setParameterValue(index, value);
}

// The chain's oversampler with one amplifier inside, prepared as the chain prepares it; setUp applies the settings
// under test before the processor settles past the crossfades they start, so the timed blocks run the steady state.
template <typename Amp>
struct OversampledAmp
{
    OversampledAmp(double rate, const char* name, void (*setUp)(Amp&)) : wrapper(chainPrototypes(), 44100.0f)
    {
        amp = new Amp(String(name), 44100.0f);
        wrapper.getInnerProcessors().addLast(amp);
        amp->setSampleRate(44100.0f * static_cast<float>(wrapper.getOversamplingFactor()));
        wrapper.setOversamplingFactor(factor);
        wrapper.setSampleRate(static_cast<float>(rate));
        wrapper.setBlockSize(blockSize);
        if (setUp != nullptr)
            setUp(*amp);
        wrapper.reset();
        std::vector<double> silence(blockSize, 0.0), out(blockSize);
        for (int i = 0; i < static_cast<int>(0.25 * rate) / blockSize; ++i)
            process(silence.data(), out.data());
    }

    void process(const double* in, double* out) noexcept { wrapper.processMonoDouble(in, out, blockSize); }

    PolyphaseIIROversamplerWrapper<double, 1> wrapper;
    Amp* amp = nullptr; // owned by the wrapper
};

using OversampledAmp1 = OversampledAmp<Amp1>;
using OversampledAmp2 = OversampledAmp<Amp2>;
using OversampledAmp3 = OversampledAmp<Amp3>;

inline std::unique_ptr<OversampledAmp1> makeAmp1(double rate)
{
    return std::make_unique<OversampledAmp1>(rate, "Amp 1", applyAmp1DefaultProgram);
}

// Amp 2 at its parameter defaults (ultra channel, full amp).
inline std::unique_ptr<OversampledAmp2> makeAmp2(double rate)
{
    return std::make_unique<OversampledAmp2>(rate, "Amp 2", nullptr);
}

// Amp 3 at its defaults (channel 2, mode 1) or on channel 3 in mode 2.
inline std::unique_ptr<OversampledAmp3> makeAmp3(double rate, bool channel3Mode2)
{
    const auto toChannel3Mode2 = [](Amp3& amp) {
        amp.setParameterValue(Amp3::channel, 1.0f);
        amp.setParameterValue(Amp3::ch3Mode, 1.0f);
    };
    return std::make_unique<OversampledAmp3>(rate, "Amp 3", channel3Mode2 ? +toChannel3Mode2 : nullptr);
}

} // namespace Vantor::bench
