/*
 * Supplies the fixed circuit values and the stored tables of the output stage for two users:
 * recipe() gathers the inputs from which the tables are computed, and install() hands the
 * checked-in arrays to live stages. Both rely on the same selected variant. The stored arrays do
 * not follow an edit to a record, the bias or a grid; they must be generated again to match.
 */
#include "models/amp2/Amp2PushPullTables.h"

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
    // At 480 V a load of 1e50 ohm draws 4.8e-48 A, which is nothing beside the tube currents.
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

PushPullTableRecipe recipe() noexcept
{
    PushPullTableRecipe s;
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
    // A table is known by its position here, so the pairs must keep this order.
    return {viewOf(firstGridCurrentX, firstGridCurrentY),     viewOf(secondGridCurrentX, secondGridCurrentY),
            viewOf(firstScreenCurrentX, firstScreenCurrentY), viewOf(secondScreenCurrentX, secondScreenCurrentY),
            viewOf(firstPlateVoltageX, firstPlateVoltageY),   viewOf(secondPlateVoltageX, secondPlateVoltageY)};
}

void install(ParametricPushPullPentodeCoupledStages& stages)
{
    PushPullTableSet::install(stages, selectedVariant, stored());
}

} // namespace Vantor::Amp2PushPullTables
