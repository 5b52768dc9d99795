#include "models/amp1/Amp1Preamp.h"

#include "dsp/HostCpu.h"
#include "dsp/InterleavedSteps.h"

namespace Vantor {

Amp1Preamp::Amp1Preamp() noexcept : Amp1Preamp(44100.0) {}

Amp1Preamp::Amp1Preamp(double sampleRateHz) noexcept
{
    couplingHighPass.init(10.0, sampleRateHz);
    outputHighPass.setSampleRate(sampleRateHz);
    const float rate = static_cast<float>(sampleRateHz);
    rhythm.setSampleRate(rate);
    lead.setSampleRate(rate);
    shared.setSampleRate(rate);
    reset();
}

void Amp1Preamp::setSampleRate(double rateHz) noexcept
{
    const float rate = static_cast<float>(rateHz);
    rhythm.setSampleRate(rate);
    lead.setSampleRate(rate);
    shared.setSampleRate(rate);
    couplingHighPass.setSampleRate(rateHz);
    outputHighPass.setSampleRate(rateHz);
}

void Amp1Preamp::reset() noexcept
{
    rhythm.reset();
    lead.reset();
    shared.reset();
    rhythmHandOver = {};
    leadHandOver = {};
    lastSharedInput = 0.0;
    // Both high-passes start from the resting signal, so silence leaves the preamp as 0 V from the first sample.
    couplingHighPass.setState(couplingRestInput, 0.0, true);
    outputHighPass.x1 = curveRestInput;
    outputHighPass.y1 = 0.0;
}

// The shared stages' solve of sample i - 1 and the channel's solve of sample i do not depend on each other, so they run
// together, one Newton iteration of each in turn: the processor then overlaps two dependency chains instead of
// waiting on one. Each solver still sees its own samples in order with its own arithmetic, so the block gives the
// single-sample path's numbers exactly.
template <typename Stages>
void Amp1Preamp::runStagesInterleaved(Stages& stages, std::array<float, 3>& handOver, double* buffer, int n) noexcept
{
    auto& channelSolver = stages.getSolver();
    auto& sharedSolver = shared.getSolver();
    double laneOutput = runChannel(stages, handOver, buffer[0]);
    for (int i = 1; i < n; ++i) {
        const std::array<double, 4> inputs = laneInputs(handOver, buffer[i]);
        typename Stages::Solver::SampleProgress channelProgress;
        Amp1SharedStages::Solver::SampleProgress sharedProgress;
        channelSolver.beginSample(inputs.data(), channelProgress);
        sharedSolver.beginSample(&laneOutput, sharedProgress);
        runStepsTogether(
            [&]() __attribute__((always_inline)) { return channelSolver.advanceSample(channelProgress); },
            [&]() __attribute__((always_inline)) { return sharedSolver.advanceSample(sharedProgress); });
        buffer[i - 1] = couplingHighPass.process(shared.getNodeVoltage(Amp1SharedCircuit::outputNode));
        laneOutput = handOn(stages, handOver);
    }
    buffer[n - 1] = couplingHighPass.process(shared.processSample(laneOutput));
    lastSharedInput = laneOutput;
}

template <typename Stages>
void Amp1Preamp::runStages(Stages& stages, std::array<float, 3>& handOver, double* buffer, int n) noexcept
{
    runStagesInterleaved(stages, handOver, buffer, n);
}

template <typename Stages>
void Amp1Preamp::runStagesAvx2(Stages& stages, std::array<float, 3>& handOver, double* buffer, int n) noexcept
{
    runStagesInterleaved(stages, handOver, buffer, n);
}

void Amp1Preamp::runSelectedStages(double* buffer, int n) noexcept
{
    const bool avx2 = hostRunsAvx2();
    if (getChannel() == 0) {
        if (avx2)
            runStagesAvx2(rhythm, rhythmHandOver, buffer, n);
        else
            runStages(rhythm, rhythmHandOver, buffer, n);
    } else {
        if (avx2)
            runStagesAvx2(lead, leadHandOver, buffer, n);
        else
            runStages(lead, leadHandOver, buffer, n);
    }
}

} // namespace Vantor
