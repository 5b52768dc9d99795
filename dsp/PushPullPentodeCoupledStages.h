#pragma once

#include "dsp/BaseUnbypassedCathodePentodeStage.h"
#include "dsp/OnePoleHighPassFilter.h"

#include <array>
#include <cmath>
#include <memory>

namespace Vantor {

/** The two tubes of a push-pull pair (borrowed). */
struct PentodeTubePair
{
    const PentodeTube* first = nullptr;
    const PentodeTube* second = nullptr;
};

/** Common part of coupled pentode stages: the sample rate and the output DC blocker. setSampleRate, reset and
    saveState are allocation-free and may run on the audio thread. */
class BasePentodeCoupledStages
{
public:
    /** Output blocker at 10 Hz at the given rate, state 0. */
    explicit BasePentodeCoupledStages(double sampleRate) noexcept;
    virtual ~BasePentodeCoupledStages() = default;

    BasePentodeCoupledStages(const BasePentodeCoupledStages&) = delete;
    BasePentodeCoupledStages& operator=(const BasePentodeCoupledStages&) = delete;

    /** Stores the rate and passes it to the blocker. */
    virtual void setSampleRate(double sampleRate) noexcept;
    /** The blocker restores its saved state, then onReset runs. */
    virtual void reset() noexcept;
    /** The blocker saves its current state. */
    virtual void saveState() noexcept;

    /** The output blocker (read-only view). */
    const OnePoleHighPassFilter& getOutputBlocker() const noexcept { return outputBlocker; }

protected:
    /** Hook called at the end of reset; empty here. */
    virtual void onReset() noexcept {}

    double sampleRate = 0.0;
    double inverseSampleRate = 0.0;
    OnePoleHighPassFilter outputBlocker;
};

/** Two pentode stages in push-pull: the output is the difference of their plate voltages (table B of each) through a
    10 Hz DC blocker.

    Built, and its tables installed, on the thread that builds the amplifier; processSample is allocation-free and
    noexcept and runs on the audio thread. Both stages need table B before processSample is called.
*/
class PushPullPentodeCoupledStages final : public BasePentodeCoupledStages
{
public:
    /** Builds both stages, from the pair's first tube with parameters[0] and from its second with parameters[1];
        with buildTables each computes its own tables (slow). Allocates. */
    PushPullPentodeCoupledStages(const PentodeTubePair& tubePair,
                                 const std::array<PentodeStageParameters, 2>& parameters, double sampleRate,
                                 bool buildTables);

    void setSampleRate(double sampleRate) noexcept override;

    /** One output sample for the grid inputs x1 (first stage) and x2 (second stage), in volts. A non-finite plate
        difference resets the stages to their primed state and yields 0, so a bad sample never sticks. */
    double processSample(double x1, double x2) noexcept
    {
        const double difference =
            firstStage->getTransferTableB()->getValue(x1) - secondStage->getTransferTableB()->getValue(x2);
        if (!std::isfinite(difference)) {
            reset();
            return 0.0;
        }
        return outputBlocker.process(difference);
    }

    /** count samples (input and output may be the same array): processSample(offset + x, offset + secondGain x)
        for each input x in order, to the bit, in two passes (the plate differences, then the blocker's recursion
        with its state in locals). */
    void processBlock(const double* input, double* output, int count, double offset, double secondGain) noexcept;

    /** Primes the blocker for the quiescent inputs: their plate difference becomes its previous input, 0 its previous
        output, and that state is saved so the quiescent difference passes as 0 and reset returns here. */
    void setOperatingPoint(double x1, double x2) noexcept;

    /** The stage driven by x1; its owner reaches it to install tables. */
    PushPullPentodeStage& getFirstStage() noexcept { return *firstStage; }
    /** The stage driven by x2. */
    PushPullPentodeStage& getSecondStage() noexcept { return *secondStage; }
    const PushPullPentodeStage& getFirstStage() const noexcept { return *firstStage; }
    const PushPullPentodeStage& getSecondStage() const noexcept { return *secondStage; }

protected:
    void onReset() noexcept override;

private:
    std::unique_ptr<PushPullPentodeStage> firstStage;
    std::unique_ptr<PushPullPentodeStage> secondStage;
};

} // namespace Vantor
