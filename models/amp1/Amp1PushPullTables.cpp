/*
 * Binds the generic push-pull table code to this amplifier's constants and stored data. The recipe
 * gathers the stage records, bias, phase gain and grids for a fresh computation, while the stored
 * views feed both the copy returned by stored() and the installation. Both routes yield the same
 * TableSet type, so either result can be passed to emitHeader.
 */
#include "models/amp1/Amp1PushPullTables.h"

#include "dsp/ParametricPushPullPentodeCoupledStages.h"
#include "models/amp1/Amp1PushPullTableData.h"

namespace Vantor::Amp1PushPullTables {

namespace {

std::array<PushPullTableView, PushPullTableSet::tableCount> storedViews() noexcept
{
    using namespace Amp1PushPullTableData;
    // The order is the one TableSet documents: grid currents (C), screen currents (A), plate
    // voltages (B), first tube before second in each pair. Swapping entries would still compile,
    // since every view has the same type.
    return {viewOf(firstGridCurrentX, firstGridCurrentY),     viewOf(secondGridCurrentX, secondGridCurrentY),
            viewOf(firstScreenCurrentX, firstScreenCurrentY), viewOf(secondScreenCurrentX, secondScreenCurrentY),
            viewOf(firstPlateVoltageX, firstPlateVoltageY),   viewOf(secondPlateVoltageX, secondPlateVoltageY)};
}

} // namespace

PentodeStageParameters stageParameters() noexcept
{
    PentodeStageParameters p;
    p.plateSupplyVoltage = 502.0;
    p.screenSupplyVoltage = 498.0;
    p.gridResistor = 2200.0;
    p.screenResistor = 100.0;
    p.plateResistor = 2200.0;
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

PushPullTableGrid grid(int stage) noexcept
{
    // Any stage other than 0 gets the second grid. At 0.1 V per step the first spans 430 V, or
    // 4300 steps, and the second 440 V, or 4400.
    return stage == 0 ? PushPullTableGrid{-283.0, 147.0, -1.9} : PushPullTableGrid{-308.0, 132.0, -2.1};
}

PushPullTableRecipe recipe() noexcept
{
    return {bothStageParameters(), selectedVariant, bias, phaseGain, {grid(0), grid(1)}};
}

PushPullHeaderNames headerNames()
{
    return {"tools/pushpull/amp1_push_pull_tables.cpp", "Vantor::Amp1PushPullTableData", ""};
}

TableSet compute()
{
    return PushPullTableSet::compute(recipe()).tables;
}

TableSet stored()
{
    return PushPullTableSet::fromViews(storedViews()).tables;
}

std::string emitHeader(const TableSet& tables)
{
    PushPullTableSet set;
    set.tables = tables;
    return set.emitHeader(headerNames());
}

void install(ParametricPushPullPentodeCoupledStages& stages)
{
    // Hands over the views directly, without building the TableSet that stored() returns.
    PushPullTableSet::install(stages, selectedVariant, storedViews());
}

} // namespace Vantor::Amp1PushPullTables
