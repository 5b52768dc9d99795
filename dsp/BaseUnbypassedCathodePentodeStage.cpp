/*
 * Derives the small-signal figures of the stage and samples its loaded solution into lookup
 * tables. Construction runs prepareStage, which computes gain and impedances, then walks down and
 * up from the bias point with findTableLimit and hands the two limits to buildTransferTables. The
 * setters install ready-made points instead, through makeTable. The base class must have solved
 * biasPoint before prepareStage runs, since both walks start there.
 */
#include "dsp/BaseUnbypassedCathodePentodeStage.h"

#include <cmath>
#include <vector>

namespace Vantor {

namespace {

constexpr double gridCurrentThreshold = 1e-18;

} // namespace

BaseUnbypassedCathodePentodeStage::BaseUnbypassedCathodePentodeStage(const PentodeTube& pentode,
                                                                     const PentodeStageParameters& values, double rate,
                                                                     bool buildTables)
    : BasePentodeStage(pentode, values, rate)
{
    prepareStage(buildTables);
}

void BaseUnbypassedCathodePentodeStage::prepareStage(bool buildTables)
{
    const double mu = tube->plateCurrentModel->getParameters()[0];
    const double rp = tube->plateResistance;
    const double plateResistor = parameters.plateResistor;
    const double cathodeResistor = parameters.cathodeResistor;

    // The unbypassed cathode resistor counts mu + 1 times and so lowers the gain. With mu 9, plate
    // resistor and rp 1000 each and cathode resistor 100, this gives 9000 / 3000 = 3;
    // plateOutputImpedance is then 1000 in parallel with 2000, about 667.
    gain = mu * plateResistor / ((mu + 1.0) * cathodeResistor + plateResistor + rp);
    // Miller effect: the plate moves against the grid, so the grid-plate capacitance appears gain
    // + 1 times at the input.
    inputCapacitance = (gain + 1.0) * (tube->gridPlateCapacitance + parameters.extraGridPlateCapacitance) +
                       tube->gridCathodeCapacitance;
    const double cathodeSide = rp + (mu + 1.0) * cathodeResistor;
    plateOutputImpedance = plateResistor * cathodeSide / (plateResistor + cathodeSide);
    outputImpedance = plateOutputImpedance;

    if (!buildTables)
        return;
    // Each walk gets its own copy of the bias solution, so the downward one does not alter the
    // start of the upward one.
    searchPoints[0] = biasPoint;
    searchPoints[1] = biasPoint;
    const double low = findTableLimit(biasPoint.x, searchPoints[0], -tableStep);
    const double high = findTableLimit(biasPoint.x, searchPoints[1], tableStep);
    buildTransferTables(low, high, tableStep);
}

double BaseUnbypassedCathodePentodeStage::findTableLimit(double x, PentodeOperatingPoint& point,
                                                         double step) const noexcept
{
    double previous = 0.0;
    // The supply bound ends upward walks; a downward walk ends when the plate voltage repeats or
    // is not a number.
    while (x <= parameters.plateSupplyVoltage) {
        solveLoadedOperatingPoint(x, point);
        const double y = point.vp;
        if (y == previous || std::isnan(y))
            break;
        x += step;
        previous = y;
    }
    // When the supply bound ended the loop, x has already moved past the last solved input, so
    // point must be solved once more.
    solveLoadedOperatingPoint(x, point);
    // Whole-volt limits lie a whole number of 0.1 V steps apart. A downward walk stopping at -60.3
    // steps back to -60.2 and returns -60.
    return std::trunc(x - step);
}

void BaseUnbypassedCathodePentodeStage::buildTransferTables(double low, double high, double step)
{
    // Rounding absorbs the inexact division by 0.1: from -60 to 5 there are 650 steps and hence
    // 651 points.
    const int n = static_cast<int>(std::nearbyint(std::fabs(high - low) / step));
    const int count = n + 1;
    if (count < 2)
        return;

    std::vector<double> xs(static_cast<std::size_t>(count));
    std::vector<double> plateVoltages(static_cast<std::size_t>(count));
    std::vector<double> screenCurrents(static_cast<std::size_t>(count));
    std::vector<double> gridXs;
    std::vector<double> gridCurrents;
    // Solving on a copy keeps searchPoints[0], which getSearchPoint exposes, at the result of the
    // limit walk.
    PentodeOperatingPoint working = searchPoints[0];

    double x = low;
    for (int j = 0; j < count; ++j) {
        xs[j] = x;
        solveLoadedOperatingPoint(x, working);
        plateVoltages[j] = working.vp;
        screenCurrents[j] = working.screenCurrent;
        if (working.gridCurrent > gridCurrentThreshold) {
            // The first input with grid current also adds a zero point one step below, so the
            // table rises from exactly 0. The reserve covers the count - j inputs left plus that
            // extra point.
            if (gridXs.empty()) {
                gridXs.reserve(static_cast<std::size_t>(count - j + 1));
                gridCurrents.reserve(static_cast<std::size_t>(count - j + 1));
                gridXs.push_back(x - step);
                gridCurrents.push_back(0.0);
            }
            gridXs.push_back(x);
            gridCurrents.push_back(working.gridCurrent);
        }
        x += step;
    }

    // Both tables need the same inputs, so they are copied before xs is moved into table B.
    std::vector<double> xsForScreen = xs;
    tableB = std::make_unique<TransferTable>(std::move(xs), std::move(plateVoltages));
    tableA = std::make_unique<TransferTable>(std::move(xsForScreen), std::move(screenCurrents));
    if (gridXs.size() >= 2)
        tableC = std::make_unique<TransferTable>(std::move(gridXs), std::move(gridCurrents));
}

// Returning nullptr for fewer than two points lets the setters keep the table they already have.
std::unique_ptr<TransferTable> BaseUnbypassedCathodePentodeStage::makeTable(const double* xs, const double* ys, int n)
{
    if (n < 2)
        return nullptr;
    return std::make_unique<TransferTable>(std::vector<double>(xs, xs + n), std::vector<double>(ys, ys + n));
}

void BaseUnbypassedCathodePentodeStage::setTransferTableA(const double* xs, const double* ys, int n)
{
    if (auto table = makeTable(xs, ys, n))
        tableA = std::move(table);
}

void BaseUnbypassedCathodePentodeStage::setTransferTableB(const double* xs, const double* ys, int n)
{
    if (auto table = makeTable(xs, ys, n))
        tableB = std::move(table);
}

void BaseUnbypassedCathodePentodeStage::setTransferTableC(const double* xs, const double* ys, int n)
{
    if (auto table = makeTable(xs, ys, n))
        tableC = std::move(table);
}

} // namespace Vantor
