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

void PushPullPentodeCoupledStages::onReset() noexcept
{
    firstStage->reset();
    secondStage->reset();
}

} // namespace Vantor
