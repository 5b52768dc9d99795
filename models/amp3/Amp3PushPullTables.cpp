/*
 * Supplies the push-pull stages with tables in two ways. The slow way gathers the records, bias,
 * phase gain and grids in recipe and solves them in compute, whose result emitHeader can turn into
 * header text. The fast way reads the checked-in arrays through storedViews, for stored and
 * install. Changing a circuit value or grid therefore alters compute at once, while install keeps
 * the old curves until the data headers are regenerated.
 */
#include "models/amp3/Amp3PushPullTables.h"

#include "dsp/ParametricPushPullPentodeCoupledStages.h"
#include "models/amp3/Amp3PushPullNominalTableData.h"
#include "models/amp3/Amp3PushPullReducedTableData.h"

namespace Vantor::Amp3PushPullTables {

namespace {

// The order must stay that of installation. Both data namespaces use the same array names, so the
// first using directive stays inside the if block; with both at function scope the names would be
// ambiguous.
std::array<PushPullTableView, PushPullTableSet::tableCount> storedViews(Supply supply) noexcept
{
    if (supply == Supply::nominal) {
        using namespace Amp3PushPullNominalTableData;
        return {viewOf(firstGridCurrentX, firstGridCurrentY),     viewOf(secondGridCurrentX, secondGridCurrentY),
                viewOf(firstScreenCurrentX, firstScreenCurrentY), viewOf(secondScreenCurrentX, secondScreenCurrentY),
                viewOf(firstPlateVoltageX, firstPlateVoltageY),   viewOf(secondPlateVoltageX, secondPlateVoltageY)};
    }
    using namespace Amp3PushPullReducedTableData;
    return {viewOf(firstGridCurrentX, firstGridCurrentY),     viewOf(secondGridCurrentX, secondGridCurrentY),
            viewOf(firstScreenCurrentX, firstScreenCurrentY), viewOf(secondScreenCurrentX, secondScreenCurrentY),
            viewOf(firstPlateVoltageX, firstPlateVoltageY),   viewOf(secondPlateVoltageX, secondPlateVoltageY)};
}

} // namespace

double bias(Supply supply) noexcept
{
    return supply == Supply::nominal ? -51.0 : -45.9;
}

PentodeStageParameters stageParameters(Supply supply) noexcept
{
    PentodeStageParameters p;
    // The reduced values are written out, not derived (460 * 0.9 = 414, 454 * 0.9 = 408.6), so a
    // new nominal supply needs its reduced partner changed by hand.
    p.plateSupplyVoltage = supply == Supply::nominal ? 460.0 : 414.0;
    p.screenSupplyVoltage = supply == Supply::nominal ? 454.0 : 408.6;
    p.gridResistor = 1500.0;
    p.screenResistor = 1000.0;
    p.plateResistor = 2200.0;
    p.cathodeResistor = 1.0;
    p.plateLoadResistor = 1e50;
    p.cathodeLoadResistor = 1e50;
    p.extraGridPlateCapacitance = 0.0;
    p.reserved1 = 1.0;
    p.reserved2 = 0.0;
    return p;
}

std::array<PentodeStageParameters, 2> bothStageParameters(Supply supply) noexcept
{
    return {stageParameters(supply), stageParameters(supply)};
}

// At the 0.1 V step the first nominal range, -256 to 119 V, spans 3750 steps. Any side other than
// 0 gets the second tube's grid.
PushPullTableGrid grid(Supply supply, int side) noexcept
{
    if (supply == Supply::nominal)
        return side == 0 ? PushPullTableGrid{-256.0, 119.0, -1.9} : PushPullTableGrid{-280.0, 109.0, -2.1};
    return side == 0 ? PushPullTableGrid{-231.0, 119.0, -1.9} : PushPullTableGrid{-252.0, 109.0, -2.2};
}

PushPullTableRecipe recipe(Supply supply) noexcept
{
    return {bothStageParameters(supply), selectedVariant, bias(supply), phaseGain, {grid(supply, 0), grid(supply, 1)}};
}

PushPullHeaderNames headerNames(Supply supply)
{
    // These namespaces must match the ones storedViews opens, or a regenerated header would no
    // longer compile here.
    return {"tools/pushpull/amp3_push_pull_tables.cpp",
            supply == Supply::nominal ? "Vantor::Amp3PushPullNominalTableData" : "Vantor::Amp3PushPullReducedTableData",
            ""};
}

const char* dataHeaderPath(Supply supply) noexcept
{
    return supply == Supply::nominal ? "models/amp3/Amp3PushPullNominalTableData.h"
                                     : "models/amp3/Amp3PushPullReducedTableData.h";
}

TableSet compute(Supply supply)
{
    return PushPullTableSet::compute(recipe(supply)).tables;
}

TableSet stored(Supply supply)
{
    return PushPullTableSet::fromViews(storedViews(supply)).tables;
}

std::string emitHeader(Supply supply, const TableSet& tables)
{
    PushPullTableSet set;
    set.tables = tables;
    return set.emitHeader(headerNames(supply));
}

void install(Supply supply, ParametricPushPullPentodeCoupledStages& stages)
{
    PushPullTableSet::install(stages, selectedVariant, storedViews(supply));
}

} // namespace Vantor::Amp3PushPullTables
