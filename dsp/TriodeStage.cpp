#include "dsp/TriodeStage.h"

#include "dsp/LinearSolve4.h"

#include <cmath>

namespace Vantor {

namespace {

constexpr int maxNewtonSteps = 100;
constexpr double stepTolerance = 1e-6;

enum Node
{
    grid = 0,
    plate = 1,
    cathode = 2,
    output = 3
};

} // namespace

void TriodeStage::init(const Tube& newTube, const Components& components, double sampleRate) noexcept
{
    tube = &newTube;
    setSampleRate(sampleRate);
    supplyVoltage = components.supplyVoltage;
    rg = components.gridResistor;
    inverseRg = 1.0 / rg;
    rp = components.plateResistor;
    inverseRp = 1.0 / rp;
    rk = components.cathodeResistor;
    inverseRk = 1.0 / rk;
    rload = components.loadResistor;
    inverseRload = 1.0 / rload;
    ck = components.cathodeBypassCapacitor;
    cout = components.couplingCapacitor;
    cgp = newTube.gridPlateCapacitance;
    rpar = rp * newTube.plateResistance / (rp + newTube.plateResistance);
    outputGain = 1.0;
    initialVoltages[grid] = 0.0;
    initialVoltages[plate] = 300.0;
    initialVoltages[cathode] = 2.0;
    initialVoltages[output] = 0.0;
    failedSolves.store(0, std::memory_order_relaxed);
    reset();
}

void TriodeStage::setSampleRate(double sampleRate) noexcept
{
    fs = sampleRate;
    inverseFs = 1.0 / sampleRate;
}

void TriodeStage::reset() noexcept
{
    for (int i = 0; i < 4; ++i)
        x1[i] = x2[i] = initialVoltages[i];
    historyGridPlate = historyCathode = historyOutput = 0.0;
}

void TriodeStage::setInitialVoltages(const Voltages& voltages, bool resetNow) noexcept
{
    initialVoltages[grid] = voltages.grid;
    initialVoltages[plate] = voltages.plate;
    initialVoltages[cathode] = voltages.cathode;
    initialVoltages[output] = voltages.output;
    if (resetNow)
        reset();
}

void TriodeStage::setLoadCompensation(bool on) noexcept
{
    outputGain = on ? (rpar + rload) / rload : 1.0;
}

double TriodeStage::processSample(double input) noexcept
{
    if (!std::isfinite(input)) {
        reset();
        return outputGain * initialVoltages[output];
    }

    const double ggp = 2.0 * fs * cgp;
    const double gk = 2.0 * fs * ck;
    const double go = 2.0 * fs * cout;

    double x[4];
    for (int i = 0; i < 4; ++i)
        x[i] = 2.0 * x1[i] - x2[i];

    bool converged = false;
    for (int step = 0; step < maxNewtonSteps && !converged; ++step) {
        double ig, igG, igK, igP;
        double ip, ipG, ipK, ipP;
        tube->gridCurrentModel->getCurrentAndDerivatives(x[grid], x[cathode], x[plate], ig, igG, igK, igP);
        tube->plateCurrentModel->getCurrentAndDerivatives(x[grid], x[cathode], x[plate], ip, ipG, ipK, ipP);

        const double dvg = x[grid] - x1[grid];
        const double dvp = x[plate] - x1[plate];
        const double dvk = x[cathode] - x1[cathode];
        const double dvo = x[output] - x1[output];
        const double igp = ggp * (dvg - dvp) - historyGridPlate;
        const double ik = gk * dvk - historyCathode;
        const double io = go * (dvp - dvo) - historyOutput;

        // Rows and columns in the order grid, plate, cathode, output.
        double f[4] = {(input - x[grid]) * inverseRg - ig - igp, (supplyVoltage - x[plate]) * inverseRp - ip + igp - io,
                       x[cathode] * inverseRk + ik - ip - ig, io - x[output] * inverseRload};
        double j[4][4] = {{-inverseRg - igG - ggp, ggp - igP, -igK, 0.0},
                          {ggp - ipG, -inverseRp - ipP - ggp - go, -ipK, go},
                          {-ipG - igG, -ipP - igP, inverseRk + gk - ipK - igK, 0.0},
                          {0.0, go, 0.0, -go - inverseRload}};
        detail::solveLinear4(j, f);

        converged = true;
        for (int i = 0; i < 4; ++i) {
            x[i] -= f[i];
            if (std::fabs(f[i]) > stepTolerance)
                converged = false;
        }
    }

    const bool finite = std::isfinite(x[0]) && std::isfinite(x[1]) && std::isfinite(x[2]) && std::isfinite(x[3]);
    if (!converged || !finite) {
        failedSolves.store(failedSolves.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        return outputGain * x1[output];
    }

    historyGridPlate = ggp * ((x[grid] - x1[grid]) - (x[plate] - x1[plate])) - historyGridPlate;
    historyCathode = gk * (x[cathode] - x1[cathode]) - historyCathode;
    historyOutput = go * ((x[plate] - x1[plate]) - (x[output] - x1[output])) - historyOutput;
    for (int i = 0; i < 4; ++i) {
        x2[i] = x1[i];
        x1[i] = x[i];
    }
    return outputGain * x[output];
}

void TriodeStage::processBlock(const double* in, double* out, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        out[i] = processSample(in[i]);
}

} // namespace Vantor
