/*
 * Finds the DC state of a pentode stage by Newton iteration on the current balance at its grid,
 * cathode, screen and plate. Both public solves share one routine and differ only in whether the
 * load conductances are zero. The constructor solves the unloaded bias point first, because loaded
 * solves measure their load currents from its plate and cathode voltages and the output blocker is
 * primed from it.
 */
#include "dsp/BasePentodeStage.h"

#include "dsp/LinearSolve4.h"

#include <cmath>

namespace Vantor {

namespace {

constexpr int maxNewtonSteps = 100;
// In volts, compared with the change of each node voltage, not with the leftover current error.
constexpr double stepTolerance = 1e-6;
constexpr double blockerCutoffHz = 10.0;

} // namespace

BasePentodeStage::BasePentodeStage(const PentodeTube& pentode, const PentodeStageParameters& values,
                                   double rate) noexcept
    : parameters(values), inverseGridResistor(1.0 / values.gridResistor),
      inverseScreenResistor(1.0 / values.screenResistor), inversePlateResistor(1.0 / values.plateResistor),
      inverseCathodeResistor(1.0 / values.cathodeResistor), inversePlateLoadResistor(1.0 / values.plateLoadResistor),
      inverseCathodeLoadResistor(1.0 / values.cathodeLoadResistor), tube(&pentode)
{
    outputBlocker.init(blockerCutoffHz, rate);
    // During construction this virtual call runs this class's version, so a subclass override is
    // not reached from here.
    setSampleRate(rate);

    // The start guess is the stage with no current flowing: grid at the input, cathode at ground,
    // screen and plate at their supplies.
    biasPoint.x = biasInputVoltage;
    biasPoint.vg1 = biasInputVoltage;
    biasPoint.vk = 0.0;
    biasPoint.vg2 = values.screenSupplyVoltage;
    biasPoint.vp = values.plateSupplyVoltage;
    solveOperatingPoint(biasInputVoltage, biasPoint);
    searchPoints[0].x = searchPoints[1].x = biasInputVoltage;

    outputBlocker.setState(biasPoint.vp, 0.0, true);
}

void BasePentodeStage::setSampleRate(double rate) noexcept
{
    sampleRate = rate;
    inverseSampleRate = 1.0 / rate;
    outputBlocker.setSampleRate(rate);
}

void BasePentodeStage::reset() noexcept
{
    outputBlocker.restoreState();
    // Runs last, so a subclass hook already sees the restored blocker.
    onReset();
}

void BasePentodeStage::solveOperatingPoint(double x, PentodeOperatingPoint& point) const noexcept
{
    solve(x, point, false);
}

void BasePentodeStage::solveLoadedOperatingPoint(double x, PentodeOperatingPoint& point) const noexcept
{
    solve(x, point, true);
}

void BasePentodeStage::solve(double x, PentodeOperatingPoint& point, bool loaded) const noexcept
{
    const double vb = parameters.plateSupplyVoltage;
    const double vs = parameters.screenSupplyVoltage;
    // A zero conductance removes the load from both the balance equations and their derivatives.
    const double plateLoad = loaded ? inversePlateLoadResistor : 0.0;
    const double cathodeLoad = loaded ? inverseCathodeLoadResistor : 0.0;
    // Copied before iterating, since point may be biasPoint itself, as it is during construction.
    const double vp0 = biasPoint.vp;
    const double vk0 = biasPoint.vk;

    double vg1 = point.vg1, vk = point.vk, vg2 = point.vg2, vp = point.vp;
    for (int step = 0; step < maxNewtonSteps; ++step) {
        double ig1, ig1G1, ig1K, ig1G2, ig1P;
        double ig2, ig2G1, ig2K, ig2G2, ig2P;
        double ip, ipG1, ipK, ipP, ipG2;
        tube->gridCurrentModel->getCurrentAndDerivatives(vg1, vk, vg2, vp, ig1, ig1G1, ig1K, ig1G2, ig1P);
        tube->screenCurrentModel->getCurrentAndDerivatives(vg1, vk, vg2, vp, ig2, ig2G1, ig2K, ig2G2, ig2P);
        // The plate model takes vp before vg2 and returns its derivatives in that order, unlike
        // the other two models.
        tube->plateCurrentModel->getCurrentAndDerivatives(vg1, vk, vp, vg2, ip, ipG1, ipK, ipP, ipG2);

        // Rows grid, cathode, screen, plate; columns vg1, vk, vg2, vp.
        double f[4] = {(x - vg1) * inverseGridResistor - ig1,
                       vk * inverseCathodeResistor + (vk - vk0) * cathodeLoad - ig1 - ig2 - ip,
                       (vs - vg2) * inverseScreenResistor - ig2,
                       (vb - vp) * inversePlateResistor - (vp - vp0) * plateLoad - ip};
        // Each row holds the derivatives of the matching entry of f, so a changed equation needs
        // the same change here. The cathode row counts current leaving the node as positive, hence
        // its opposite resistor sign.
        double j[4][4] = {{-inverseGridResistor - ig1G1, -ig1K, -ig1G2, -ig1P},
                          {-(ig1G1 + ig2G1 + ipG1), inverseCathodeResistor + cathodeLoad - (ig1K + ig2K + ipK),
                           -(ig1G2 + ig2G2 + ipG2), -(ig1P + ig2P + ipP)},
                          {-ig2G1, -ig2K, -inverseScreenResistor - ig2G2, -ig2P},
                          {-ipG1, -ipK, -ipG2, -inversePlateResistor - plateLoad - ipP}};
        // The solution replaces f, which from here on holds the Newton step for each voltage.
        detail::solveLinear4(j, f);

        vg1 -= f[0];
        vk -= f[1];
        vg2 -= f[2];
        vp -= f[3];
        // A step that is not a number counts as small, so a solve gone non-finite ends here with its values.
        if (!(std::fabs(f[0]) > stepTolerance || std::fabs(f[1]) > stepTolerance || std::fabs(f[2]) > stepTolerance ||
              std::fabs(f[3]) > stepTolerance))
            break;
    }

    point.vg1 = vg1;
    point.vk = vk;
    point.vg2 = vg2;
    point.vp = vp;
    point.screenCurrent = (vs - vg2) * inverseScreenResistor;
    // Currents come from the resistor drops, which equal the tube currents once converged. With
    // vp0 = 300, vp = 280 and a 4000 ohm load, the load term adds 5 mA to the current through the
    // plate resistor.
    point.plateCurrent = (vb - vp) * inversePlateResistor - (vp - vp0) * plateLoad;
    point.gridCurrent = (x - vg1) * inverseGridResistor;
}

} // namespace Vantor
