/*
 * Turns two grid signals into one output by subtracting the second stage's table B value from the
 * first's and removing the constant part with a one-pole high-pass. The base class holds the rate
 * and the blocker, while the derived class owns the two stages and joins a reset through onReset.
 * Both stages need table B installed before setOperatingPoint or processBlock, since both
 * dereference it.
 */
#include "dsp/PushPullPentodeCoupledStages.h"

namespace Vantor {

namespace {

constexpr double blockerCutoffHz = 10.0;

} // namespace

BasePentodeCoupledStages::BasePentodeCoupledStages(double rate) noexcept
    : sampleRate(rate), inverseSampleRate(1.0 / rate)
{
    outputBlocker.init(blockerCutoffHz, rate);
}

void BasePentodeCoupledStages::setSampleRate(double rate) noexcept
{
    sampleRate = rate;
    inverseSampleRate = 1.0 / rate;
    outputBlocker.setSampleRate(rate);
}

void BasePentodeCoupledStages::reset() noexcept
{
    outputBlocker.restoreState();
    onReset();
}

void BasePentodeCoupledStages::saveState() noexcept
{
    outputBlocker.saveState();
}

// Both tube pointers are dereferenced here, so neither may be null.
PushPullPentodeCoupledStages::PushPullPentodeCoupledStages(const PentodeTubePair& tubePair,
                                                           const std::array<PentodeStageParameters, 2>& parameters,
                                                           double rate, bool buildTables)
    : BasePentodeCoupledStages(rate),
      firstStage(std::make_unique<PushPullPentodeStage>(*tubePair.first, parameters[0], rate, buildTables)),
      secondStage(std::make_unique<PushPullPentodeStage>(*tubePair.second, parameters[1], rate, buildTables))
{}

void PushPullPentodeCoupledStages::setSampleRate(double rate) noexcept
{
    BasePentodeCoupledStages::setSampleRate(rate);
    firstStage->setSampleRate(rate);
    secondStage->setSampleRate(rate);
}

void PushPullPentodeCoupledStages::setOperatingPoint(double x1, double x2) noexcept
{
    const double difference =
        firstStage->getTransferTableB()->getValue(x1) - secondStage->getTransferTableB()->getValue(x2);
    outputBlocker.setState(difference, 0.0, true);
}

void PushPullPentodeCoupledStages::processBlock(const double* input, double* output, int count, double offset,
                                                double secondGain) noexcept
{
    // The plate differences do not depend on the blocker, so they are all taken first: the table lookups of
    // neighbouring samples then overlap instead of waiting behind the blocker's recursion.
    const TransferTable::Reader first(*firstStage->getTransferTableB());
    const TransferTable::Reader second(*secondStage->getTransferTableB());
    for (int i = 0; i < count; ++i) {
        // The input is read before output[i] is written, which lets both be one array. With offset
        // 2, gain -1 and x 0.5 the tables are read at 2.5 and 1.5.
        const double x = input[i];
        output[i] = first.getValue(offset + x) - second.getValue(offset + secondGain * x);
    }
    double previousInput = outputBlocker.previousInput;
    double previousOutput = outputBlocker.previousOutput;
    const double coefficient = outputBlocker.coefficient;
    for (int i = 0; i < count; ++i) {
        const double difference = output[i];
        if (!std::isfinite(difference)) {
            reset();
            // The reset restores the blocker's members, not these locals. Without the reload, the
            // following samples would go on from the state before the reset.
            previousInput = outputBlocker.previousInput;
            previousOutput = outputBlocker.previousOutput;
            output[i] = 0.0;
            continue;
        }
        // With previous input 30, previous output 0 and coefficient 0.9, a step to 31 gives 0.9,
        // then 0.81 while 31 holds, so a constant difference dies away.
        const double y = (difference - previousInput + previousOutput) * coefficient;
        previousOutput = y;
        previousInput = difference;
        output[i] = y;
    }
    // The state goes back to the members so that the next block, processSample and saveState
    // continue from it.
    outputBlocker.previousInput = previousInput;
    outputBlocker.previousOutput = previousOutput;
}

void PushPullPentodeCoupledStages::onReset() noexcept
{
    firstStage->reset();
    secondStage->reset();
}

} // namespace Vantor
