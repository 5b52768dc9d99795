#pragma once

#include "cabinet/ZelvikCabinet.h"
#include "cabinet/ZelvikCabinetManager.h"
#include "dsp/AmpSimulatorProcessor.h"
#include "dsp/ProgrammableSpecializedAudioProcessor.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ChainTesting {

/** A block counter the test's audio thread advances once per chain block, so that probes can tell whether one
    block ran them twice. */
inline std::atomic<int64_t> currentBlock{0};

/** A stompbox or effect stand-in: scales its input, reports a chosen latency and counts what happens to it. It
    counts a violation whenever it is prepared or reset while it processes, or runs twice in one block. */
class ProbeProcessor : public Vantor::ProgrammableSpecializedAudioProcessor<double>
{
public:
    explicit ProbeProcessor(double gainValue = 1.0, float latencySamples = 0.0f, int numOutputs = 1)
        : Vantor::ProgrammableSpecializedAudioProcessor<double>(1, numOutputs, 44100.0f, Vantor::String("Probe"), 1),
          gain(gainValue), latency(latencySamples)
    {}

    float getProcessingLatency() const override { return latency; }

    std::atomic<int64_t> blocks{0};
    std::atomic<int64_t> violations{0};

protected:
    void processMono(const double* input, double* output, int32_t n) noexcept override
    {
        processing.store(true, std::memory_order_seq_cst);
        const int64_t block = currentBlock.load(std::memory_order_relaxed);
        if (block != 0 && lastBlock.exchange(block, std::memory_order_relaxed) == block)
            violations.fetch_add(1, std::memory_order_relaxed);
        for (int32_t i = 0; i < n; ++i)
            output[i] = input[i] * gain;
        blocks.fetch_add(1, std::memory_order_relaxed);
        processing.store(false, std::memory_order_seq_cst);
    }
    using Vantor::ProgrammableSpecializedAudioProcessor<double>::processMono;

    void prepareSampleRate(float) override { checkIdle(); }
    void prepareBlockSize(int32_t) override { checkIdle(); }
    void resetState() noexcept override { checkIdle(); }

private:
    void checkIdle() noexcept
    {
        if (processing.load(std::memory_order_seq_cst))
            violations.fetch_add(1, std::memory_order_relaxed);
    }

    const double gain;
    const float latency;
    std::atomic<bool> processing{false};
    std::atomic<int64_t> lastBlock{0};
};

/** An amplifier stand-in that passes audio and records every speaker load it is given. Counts a violation when two
    loads arrive at once. */
class ProbeAmplifier : public Vantor::AmpSimulatorProcessor<double>
{
public:
    explicit ProbeAmplifier(float latencySamples = 0.0f)
        : Vantor::AmpSimulatorProcessor<double>(Vantor::String("Probe Amp"), 1, 1, 1, 44100.0f), latency(latencySamples)
    {
        variants[0].gain = 1.0;
    }

    void setSpeakerLoad(const double* load) override
    {
        if (inside.exchange(true, std::memory_order_seq_cst))
            violations.fetch_add(1, std::memory_order_relaxed);
        for (int k = 0; k < ZelvikCabinet::speakerLoadSize; ++k)
            lastLoad[static_cast<size_t>(k)] = load[k];
        loads.fetch_add(1, std::memory_order_relaxed);
        inside.store(false, std::memory_order_seq_cst);
    }

    float getProcessingLatency() const override { return latency; }

    ZelvikCabinet::SpeakerLoad lastLoad{};
    std::atomic<int> loads{0};
    std::atomic<int64_t> violations{0};

private:
    const float latency;
    std::atomic<bool> inside{false};
};

/** A cabinet library with two cabinets of distinct loads, "Cab A" (index 0) and "Cab B" (index 1); "Broken" is
    listed but fails to load. */
class TestCabinetLibrary : public ZelvikCabinetManager
{
public:
    static ZelvikCabinet::SpeakerLoad loadA() { return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}; }
    static ZelvikCabinet::SpeakerLoad loadB() { return {30, 0.5, 70, 0.25, 110, 9000, 0.02, 1e-3, 2e-3, 3e-3, 4e-3}; }

    bool hasCabinet(const Vantor::String& name) const override { return indexOfCabinet(name) >= 0; }
    int indexOfCabinet(const Vantor::String& name) const override
    {
        const std::string text = name.toStdString();
        return text == "Cab A" ? 0 : text == "Cab B" ? 1 : text == "Broken" ? 2 : -1;
    }
    Vantor::Result loadCabinet(int index) override
    {
        if (index == 0 || index == 1)
            return Vantor::Result::success();
        return Vantor::Result::failure(Vantor::String("cannot load"));
    }
    ZelvikCabinet* getCabinet(int index) override
    {
        return index == 0 ? &a : index == 1 ? &b : getTransparentCabinet();
    }

    ZelvikCabinet a{loadA()};
    ZelvikCabinet b{loadB()};
};

/** Two probes of one slot, as an instance would bring them. */
struct ProbePair
{
    explicit ProbePair(double gain = 1.0, float latency0 = 0.0f, float latency1 = 0.0f)
        : left(std::make_unique<ProbeProcessor>(gain, latency0)),
          right(std::make_unique<ProbeProcessor>(gain, latency1))
    {}
    std::unique_ptr<ProbeProcessor> left;
    std::unique_ptr<ProbeProcessor> right;
};

} // namespace ChainTesting
