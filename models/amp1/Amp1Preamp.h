#pragma once

#include "dsp/OnePoleHighPassFilter.h"
#include "models/amp1/Amp1CurveHighPass.h"
#include "models/amp1/Amp1LeadStages.h"
#include "models/amp1/Amp1PreampCurve.h"
#include "models/amp1/Amp1RhythmStages.h"
#include "models/amp1/Amp1SharedStages.h"

#include <array>
#include <atomic>

namespace Vantor {

/** Amp 1's preamp from the input jack to the effects-loop send, per block or per sample: the input network, the
    selected channel's four pipelined triode stages (three samples of delay), the two shared stages, a 10 Hz
    coupling high-pass, the tone stack, the output stage's transfer curve, a 10 Hz high-pass, the gain 1.013732 and
    the effects-loop network.

    The three circuit filters belong to the processor that owns the preamp and are passed to the processing calls as
    one object `filters` with members `inputFilter`, `toneStack` and `fxLoop`, each with `double processSample(double)`
    for the single-sample calls and `void processBlock(const double* in, double* out, int n)` (in place allowed) for
    processPreamp.
    With every stage at rest a silent input gives 0 V (within rounding) from the first sample. The channel that is
    not selected keeps its state and resumes from it.

    Threads: setChannel and the stages' setComponent may be called from any thread (relaxed atomics, read at the next
    block or sample); setSampleRate and reset while the audio thread does not process. The sample calls are
    noexcept, allocate nothing and take no lock.
*/
class Amp1Preamp
{
public:
    /** Samples by which the channel stages delay the signal. */
    static constexpr int latencySamples = 3;
    /** Gain before the effects-loop network. */
    static constexpr double fxLoopGain = 1.013732;
    /** Resting input of the coupling high-pass: the shared stages' resting output. */
    static constexpr double couplingRestInput = 233.02866021403835;
    /** Resting input of the output high-pass: the curve's value for the resting signal. */
    static constexpr double curveRestInput = 4.079101373538514;

    /** Stages at rest, high-passes at their resting states, 44100 Hz, rhythm selected. No allocation. */
    Amp1Preamp() noexcept;
    /** The same at sampleRateHz: the solvers and every high-pass, the coupling high-pass included, start at that
        rate, so an owner built at another rate than 44100 Hz needs no rate change afterwards. No allocation. */
    explicit Amp1Preamp(double sampleRateHz) noexcept;
    Amp1Preamp(const Amp1Preamp&) = delete;
    Amp1Preamp& operator=(const Amp1Preamp&) = delete;

    /** Gives the three solvers the rate (as a float) and recomputes both high-passes; the states are kept. */
    void setSampleRate(double rateHz) noexcept;

    /** Every stage back to rest, hand-over values 0, both high-passes back to their resting states. The circuit
        filters are the owner's to reset. */
    void reset() noexcept;

    /** 0 rhythm, 1 lead; read once per block. Any thread. */
    void setChannel(int channel) noexcept { channelSelector.store(channel, std::memory_order_relaxed); }
    int getChannel() const noexcept { return channelSelector.load(std::memory_order_relaxed); }

    /** out[i] = the selected channel's path of in[i] for i < n; in place allowed. The same arithmetic as n calls of
        the single-sample path, but only the two solvers run sample by sample: the filters before and after them run
        over the whole block, with out as their buffer. Audio thread. */
    template <typename Filters>
    void processPreamp(const double* in, double* out, int n, Filters& filters) noexcept
    {
        if (n <= 0)
            return;
        filters.inputFilter.processBlock(in, out, n);
        runSelectedStages(out, n);
        filters.toneStack.processBlock(out, out, n);
        for (int i = 0; i < n; ++i)
            out[i] = outputHighPass.processSample(Amp1PreampCurve::evaluate(out[i])) * fxLoopGain;
        filters.fxLoop.processBlock(out, out, n);
    }

    /** One sample of the rhythm path. Audio thread. */
    template <typename Filters>
    double processRhythmSample(double x, Filters& filters) noexcept
    {
        const double u = filters.inputFilter.processSample(x);
        return finishSample(runChannel(rhythm, rhythmHandOver, u), filters);
    }

    /** One sample of the lead path. Audio thread. */
    template <typename Filters>
    double processLeadSample(double x, Filters& filters) noexcept
    {
        const double u = filters.inputFilter.processSample(x);
        return finishSample(runChannel(lead, leadHandOver, u), filters);
    }

    Amp1RhythmStages& getRhythmStages() noexcept { return rhythm; }
    Amp1LeadStages& getLeadStages() noexcept { return lead; }
    Amp1SharedStages& getSharedStages() noexcept { return shared; }
    const Amp1RhythmStages& getRhythmStages() const noexcept { return rhythm; }
    const Amp1LeadStages& getLeadStages() const noexcept { return lead; }
    const Amp1SharedStages& getSharedStages() const noexcept { return shared; }

    /** The 10 Hz high-pass between the shared stages and the tone stack (read-only view). */
    const OnePoleHighPassFilter& getCouplingHighPass() const noexcept { return couplingHighPass; }
    /** The 10 Hz high-pass after the output curve (read-only view). */
    const Amp1CurveHighPass& getOutputHighPass() const noexcept { return outputHighPass; }

    /** The value the shared stages received last (lane 3's output, not rounded). */
    double getSharedStagesInput() const noexcept { return lastSharedInput; }

    /** The values lanes 1 to 3 of a channel receive next (lanes 0 to 2 of its last sample, rounded to float). */
    const std::array<float, 3>& getHandOver(int channel) const noexcept
    {
        return channel == 0 ? rhythmHandOver : leadHandOver;
    }

private:
    template <typename Stages>
    double runChannel(Stages& stages, std::array<float, 3>& handOver, double u) noexcept
    {
        const std::array<double, 4> inputs = laneInputs(handOver, u);
        stages.processSample(inputs.data());
        return handOn(stages, handOver);
    }

    // Lane 0 takes the channel's input u, lanes 1 to 3 what the lanes before them handed over.
    static std::array<double, 4> laneInputs(const std::array<float, 3>& handOver, double u) noexcept
    {
        return {u, static_cast<double>(handOver[0]), static_cast<double>(handOver[1]),
                static_cast<double>(handOver[2])};
    }

    // Stores what lanes 0 to 2 hand over to the next sample and returns lane 3's output. The stage-to-stage hand-over
    // carries single-precision resolution; the last lane's output does not. Kept in float storage: GCC 12's SLP
    // vectoriser drops an inline double-float-double round trip on lane pairs.
    template <typename Stages>
    static double handOn(const Stages& stages, std::array<float, 3>& handOver) noexcept
    {
        for (int lane = 0; lane < 3; ++lane)
            handOver[static_cast<std::size_t>(lane)] = static_cast<float>(stages.getOutput(lane));
        return stages.getOutput(3);
    }

    // The selected channel's lanes, the shared stages and the coupling high-pass over a block, in place (see
    // Amp1Preamp.cpp); the AVX2 build runs where the host has it, with the same arithmetic.
    void runSelectedStages(double* buffer, int n) noexcept;
    template <typename Stages>
    void runStages(Stages& stages, std::array<float, 3>& handOver, double* buffer, int n) noexcept;
    template <typename Stages>
    [[gnu::target("avx2")]] void runStagesAvx2(Stages& stages, std::array<float, 3>& handOver, double* buffer,
                                               int n) noexcept;
    template <typename Stages>
    [[gnu::always_inline]] inline void runStagesInterleaved(Stages& stages, std::array<float, 3>& handOver,
                                                            double* buffer, int n) noexcept;

    template <typename Filters>
    double finishSample(double laneOutput, Filters& filters) noexcept
    {
        lastSharedInput = laneOutput;
        double v = shared.processSample(laneOutput);
        v = couplingHighPass.process(v);
        v = filters.toneStack.processSample(v);
        double w = Amp1PreampCurve::evaluate(v);
        w = outputHighPass.processSample(w);
        return filters.fxLoop.processSample(w * fxLoopGain);
    }

    std::atomic<int> channelSelector{0};
    Amp1RhythmStages rhythm;
    Amp1LeadStages lead;
    Amp1SharedStages shared;
    OnePoleHighPassFilter couplingHighPass;
    Amp1CurveHighPass outputHighPass;
    std::array<float, 3> rhythmHandOver{};
    std::array<float, 3> leadHandOver{};
    double lastSharedInput = 0.0;
};

} // namespace Vantor
