#pragma once

#include "dsp/DiodeClipperStage.h"
#include "dsp/FilterFactorizerWrapper.h"
#include "dsp/ProgrammableSpecializedAudioProcessor.h"
#include "dsp/TripleBuffer.h"
#include "models/pedals_effects/OstrovelInputBuffer.h"
#include "models/pedals_effects/OstrovelToneLevelOutputBuffer.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Vantor {

/** The green overdrive pedal: a circuit-level model computed per sample in double precision, referenced to 0 V
    throughout. The input passes a fixed order-3 input network (direct form I), the op-amp diode clipping stage and
    the order-5 tone and level network (run as a factorized cascade with a 10 ms crossfade on changes); there is no
    gain stage before or after. It is meant to run at the chain's oversampled rate (176.4 or 192 kHz); every
    time-dependent constant follows the rate it is prepared with. No latency.

    Parameters, normalised 0..1 with a linear range (index, name, default): 0 "Status" 1 (0.5 and above processes,
    below bypasses), 1 "Overdrive" 0 (the clipper's feedback resistance, 51 kOhm to 1.051 MOhm), 2 "Tone" 0.5,
    3 "Balance" 0.5 (the output level).

    The clipper solves through a table of its balance built for the present drive setting and rate (on the thread
    that sets the drive, or the one that prepares the rate; about 0.3 ms of one core) and handed to the audio thread
    lock-free; until it arrives, the clipper runs its Newton solve for the new setting.

    Threads. Parameter hooks may run on any thread while blocks run: the feedback resistance is a relaxed atomic
    taken at the start of the next block, together with its table, and the tone network's controls are handed to the
   audio thread by its factorizer. Construction, prepareSampleRate and resetState run while no block is processed.
   Nothing allocates after construction. The diode pair's model is one process-wide read-only constant.
*/
class Ostrovel : public ProgrammableSpecializedAudioProcessor<double>
{
public:
    /** The number of parameters. */
    static constexpr int32_t numParameters = 4;
    /** Parameter indices. */
    enum Parameter : int32_t
    {
        status,
        overdrive,
        tone,
        balance
    };

    using ToneFilter = FilterFactorizerWrapper<double, ParametricIIRFilter<double, 5, 2, TDFII, 0>, 5>;

    /** 1 input and 1 output at sampleRate (Hz), every state at 0 and the defaults applied. Message thread;
        allocates. */
    Ostrovel(const String& name, float sampleRate);
    ~Ostrovel() override;

    /** The clipper's feedback resistance (ohms) for an "Overdrive" position: 51000 + 1000000 x / (5.5 - 4.5 x), the
        fraction in single precision. */
    static double feedbackResistanceFor(float x) noexcept;

    /** The feedback resistance the next block takes (ohms). Any thread. */
    double getFeedbackResistance() const noexcept { return feedbackResistance.load(std::memory_order_relaxed); }

    /** Inspection for tests and the benchmark (Newton statistics, the injection hook); change nothing else through
        them while blocks run. */
    DiodeClipperStage& getClipper() noexcept { return clipper; }
    const OstrovelInputBuffer& getInputBuffer() const noexcept { return inputBuffer; }
    const ToneFilter& getToneFilter() const noexcept { return *toneFilter; }

protected:
    void prepareSampleRate(float rate) override;
    void resetState() noexcept override;
    void processMono(const double* input, double* output, int32_t numSamples) noexcept override;
    using ProgrammableSpecializedAudioProcessor<double>::processMono;
    using ProgrammableSpecializedAudioProcessor<double>::processStereo;
    void applyParameterValue(int index, float value) noexcept override;

private:
    // Builds and publishes the clipper's table for the latest resistance and rate. Any thread; when another thread
    // is building, that one builds again for the latest values once it is done, so the newest setting always gets
    // its table and no thread waits.
    void publishSolutionTable() noexcept;

    OstrovelInputBuffer inputBuffer;
    DiodeClipperStage clipper;
    std::unique_ptr<ToneFilter> toneFilter;
    std::atomic<double> feedbackResistance{51000.0};
    double clipperResistance = 51000.0;
    std::atomic<double> tableRate;
    std::atomic<bool> buildingTable{false};
    TripleBuffer<DiodeClipperSolutionTable> solutionTables;
};

} // namespace Vantor
