#include "models/amp2/Amp2PushPullTables.h"

#include "dsp/ParametricPushPullPentodeCoupledStages.h"
#include "models/amp2/Amp2PushPullTableData.h"

namespace Vantor::Amp2PushPullTables {

PentodeStageParameters stageParameters() noexcept
{
    PentodeStageParameters p;
    p.plateSupplyVoltage = 480.0;
    p.screenSupplyVoltage = 474.0;
    p.gridResistor = 10000.0;
    p.screenResistor = 100.0;
    p.plateResistor = 2500.0;
    p.cathodeResistor = 1.0;
    p.plateLoadResistor = 1e50;
    p.cathodeLoadResistor = 1e50;
    p.extraGridPlateCapacitance = 0.0;
    p.reserved1 = 0.0;
    p.reserved2 = 0.0;
    return p;
}

std::array<PentodeStageParameters, 2> bothStageParameters() noexcept
{
    return {stageParameters(), stageParameters()};
}

PushPullTableSpec spec() noexcept
{
    PushPullTableSpec s;
    s.stages = bothStageParameters();
    s.variant = selectedVariant;
    s.bias = bias;
    s.phaseGain = phaseGain;
    s.grids = {PushPullTableGrid{-270.0, 466.0, -1.9}, PushPullTableGrid{-294.0, 386.0, -2.1}};
    return s;
}

PushPullHeaderNames headerNames()
{
    return {"tools/pushpull/amp2_push_pull_tables.cpp", "Vantor::Amp2PushPullTableData", ""};
}

std::array<PushPullTableView, PushPullTableSet::tableCount> stored() noexcept
{
    using namespace Amp2PushPullTableData;
    return {viewOf(firstGridCurrentX, firstGridCurrentY),     viewOf(secondGridCurrentX, secondGridCurrentY),
            viewOf(firstScreenCurrentX, firstScreenCurrentY), viewOf(secondScreenCurrentX, secondScreenCurrentY),
            viewOf(firstPlateVoltageX, firstPlateVoltageY),   viewOf(secondPlateVoltageX, secondPlateVoltageY)};
}

void install(ParametricPushPullPentodeCoupledStages& stages)
{
    // Spelled out per stage rather than through PushPullTableSet::install: GCC 12 with -fsanitize=bounds drops the
    // second stage's tables in that helper's loop, which would leave the sanitizer builds without a push-pull stage.
    const auto views = stored();
    auto& variant = stages.getVariant(selectedVariant);
    PushPullPentodeStage& first = variant.getFirstStage();
    PushPullPentodeStage& second = variant.getSecondStage();
    auto count = [](const PushPullTableView& v) { return static_cast<int>(v.count); };
    const PushPullTableView& c1 = views[PushPullTableSet::firstGridCurrent];
    const PushPullTableView& c2 = views[PushPullTableSet::secondGridCurrent];
    const PushPullTableView& a1 = views[PushPullTableSet::firstScreenCurrent];
    const PushPullTableView& a2 = views[PushPullTableSet::secondScreenCurrent];
    const PushPullTableView& b1 = views[PushPullTableSet::firstPlateVoltage];
    const PushPullTableView& b2 = views[PushPullTableSet::secondPlateVoltage];
    first.setTransferTableC(c1.xs, c1.ys, count(c1));
    second.setTransferTableC(c2.xs, c2.ys, count(c2));
    first.setTransferTableA(a1.xs, a1.ys, count(a1));
    second.setTransferTableA(a2.xs, a2.ys, count(a2));
    first.setTransferTableB(b1.xs, b1.ys, count(b1));
    second.setTransferTableB(b2.xs, b2.ys, count(b2));
    stages.updateOperatingPoints();
}

} // namespace Vantor::Amp2PushPullTables
