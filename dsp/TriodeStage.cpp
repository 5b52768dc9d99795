#include "dsp/TriodeStage.h"

#include "dsp/HostCpu.h"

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
    updateCompanionConductances();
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
    updateCompanionConductances();
}

void TriodeStage::updateCompanionConductances() noexcept
{
    ggp = 2.0 * fs * cgp;
    gk = 2.0 * fs * ck;
    go = 2.0 * fs * cout;
    const double outputConductance = go + inverseRload;
    inverseOutputConductance = 1.0 / outputConductance;
    outputShare = go * inverseOutputConductance;
    outputSeriesConductance = go * inverseRload * inverseOutputConductance;
    gridDiagonal = -inverseRg - ggp;
    plateDiagonal = -inverseRp - ggp - outputSeriesConductance;
    cathodeDiagonal = inverseRk + gk;
}

void TriodeStage::reset() noexcept
{
    for (int i = 0; i < 4; ++i)
        state.x1[i] = state.x2[i] = initialVoltages[i];
    state.historyGridPlate = state.historyCathode = state.historyOutput = 0.0;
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

namespace {

// The two laws called through their interfaces.
struct TriodeStageVirtualLaws
{
    const TriodeGridCurrentModel& grid;
    const TriodePlateCurrentModel& plate;

    void gridCurrent(double vg, double vk, double vp, double& i, double& dg, double& dk, double& dp) const noexcept
    {
        grid.getCurrentAndDerivatives(vg, vk, vp, i, dg, dk, dp);
    }
    void plateCurrent(double vg, double vk, double vp, double& i, double& dg, double& dk, double& dp) const noexcept
    {
        plate.getCurrentAndDerivatives(vg, vk, vp, i, dg, dk, dp);
    }
};

// The two laws the solvers know, evaluated inline: the same functions the interfaces reach.
struct TriodeStageInlineLaws
{
    const QuadraticToLinearTriodeGridCurrentModel& grid;
    const VantorTriodePlateCurrentModelV2& plate;

    void gridCurrent(double vg, double vk, double vp, double& i, double& dg, double& dk, double& dp) const noexcept
    {
        grid.evaluate(vg, vk, vp, i, dg, dk, dp);
    }
    void plateCurrent(double vg, double vk, double vp, double& i, double& dg, double& dk, double& dp) const noexcept
    {
        plate.evaluate(vg, vk, vp, i, dg, dk, dp);
    }
};

} // namespace

bool TriodeStage::hasInlineLaws() const noexcept
{
    return tube->gridCurrentModel->isQuadraticToLinearLaw() && tube->plateCurrentModel->isVantorV2Law();
}

template <typename Laws>
[[gnu::always_inline]] inline double TriodeStage::solveSample(double input, const Laws& laws, State& s) noexcept
{
    if (!std::isfinite(input)) {
        for (int i = 0; i < 4; ++i)
            s.x1[i] = s.x2[i] = initialVoltages[i];
        s.historyGridPlate = s.historyCathode = s.historyOutput = 0.0;
        return outputGain * initialVoltages[output];
    }

    double x[4];
    for (int i = 0; i < 4; ++i)
        x[i] = 2.0 * s.x1[i] - s.x2[i];

    bool converged = false;
    for (int step = 0; step < maxNewtonSteps && !converged; ++step) {
        double ig, igG, igK, igP;
        double ip, ipG, ipK, ipP;
        laws.gridCurrent(x[grid], x[cathode], x[plate], ig, igG, igK, igP);
        laws.plateCurrent(x[grid], x[cathode], x[plate], ip, ipG, ipK, ipP);

        const double dvg = x[grid] - s.x1[grid];
        const double dvp = x[plate] - s.x1[plate];
        const double dvk = x[cathode] - s.x1[cathode];
        const double dvo = x[output] - s.x1[output];
        const double igp = ggp * (dvg - dvp) - s.historyGridPlate;
        const double ik = gk * dvk - s.historyCathode;
        const double io = go * (dvp - dvo) - s.historyOutput;

        // Node residuals in the order grid, plate, cathode, output.
        const double f0 = (input - x[grid]) * inverseRg - ig - igp;
        const double f1 = (supplyVoltage - x[plate]) * inverseRp - ip + igp - io;
        const double f2 = x[cathode] * inverseRk + ik - ip - ig;
        const double f3 = io - x[output] * inverseRload;

        // The output node touches only the plate (through Cout) and ground, so its row is solved for the output step
        // and folded into the plate row; the remaining 3x3 system is solved by cofactors with a single division,
        // which keeps the dependency chain of a Newton step short. The folded plate diagonal is written with go in
        // series with 1/Rload rather than as a difference, which would cancel most of its digits.
        const double a00 = gridDiagonal - igG, a01 = ggp - igP, a02 = -igK;
        const double a10 = ggp - ipG, a11 = plateDiagonal - ipP, a12 = -ipK;
        const double a20 = -ipG - igG, a21 = -ipP - igP, a22 = (cathodeDiagonal - igK) - ipK;
        const double r0 = f0, r1 = f1 + outputShare * f3, r2 = f2;
        const double c00 = a11 * a22 - a12 * a21;
        const double c01 = a12 * a20 - a10 * a22;
        const double c02 = a10 * a21 - a11 * a20;
        const double inverseDeterminant = 1.0 / (a00 * c00 + a01 * c01 + a02 * c02);
        const double d0 = (r0 * c00 + r1 * (a02 * a21 - a01 * a22) + r2 * (a01 * a12 - a02 * a11)) * inverseDeterminant;
        const double d1 = (r0 * c01 + r1 * (a00 * a22 - a02 * a20) + r2 * (a02 * a10 - a00 * a12)) * inverseDeterminant;
        const double d2 = (r0 * c02 + r1 * (a01 * a20 - a00 * a21) + r2 * (a00 * a11 - a01 * a10)) * inverseDeterminant;
        const double d3 = outputShare * d1 - f3 * inverseOutputConductance;

        x[grid] -= d0;
        x[plate] -= d1;
        x[cathode] -= d2;
        x[output] -= d3;
        // A non-finite step compares false here and is caught by the finiteness test below.
        converged = !(std::fabs(d0) > stepTolerance || std::fabs(d1) > stepTolerance || std::fabs(d2) > stepTolerance ||
                      std::fabs(d3) > stepTolerance);
    }

    const bool finite = std::isfinite(x[0]) && std::isfinite(x[1]) && std::isfinite(x[2]) && std::isfinite(x[3]);
    if (!converged || !finite) {
        failedSolves.store(failedSolves.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        return outputGain * s.x1[output];
    }

    s.historyGridPlate = ggp * ((x[grid] - s.x1[grid]) - (x[plate] - s.x1[plate])) - s.historyGridPlate;
    s.historyCathode = gk * (x[cathode] - s.x1[cathode]) - s.historyCathode;
    s.historyOutput = go * ((x[plate] - s.x1[plate]) - (x[output] - s.x1[output])) - s.historyOutput;
    for (int i = 0; i < 4; ++i) {
        s.x2[i] = s.x1[i];
        s.x1[i] = x[i];
    }
    return outputGain * x[output];
}

double TriodeStage::processSample(double input) noexcept
{
    State s = state;
    double y;
    if (hasInlineLaws())
        y = solveSample(
            input,
            TriodeStageInlineLaws{*static_cast<const QuadraticToLinearTriodeGridCurrentModel*>(tube->gridCurrentModel),
                                  *static_cast<const VantorTriodePlateCurrentModelV2*>(tube->plateCurrentModel)},
            s);
    else
        y = solveSample(input, TriodeStageVirtualLaws{*tube->gridCurrentModel, *tube->plateCurrentModel}, s);
    state = s;
    return y;
}

// The block body, forced inline into both builds of the inline-law loop.
[[gnu::always_inline]] inline void TriodeStage::runInlineBlock(const double* in, double* out, int n) noexcept
{
    State s = state;
    const TriodeStageInlineLaws laws{
        *static_cast<const QuadraticToLinearTriodeGridCurrentModel*>(tube->gridCurrentModel),
        *static_cast<const VantorTriodePlateCurrentModelV2*>(tube->plateCurrentModel)};
    for (int i = 0; i < n; ++i)
        out[i] = solveSample(in[i], laws, s);
    state = s;
}

void TriodeStage::processInlineBlock(const double* in, double* out, int n) noexcept
{
    runInlineBlock(in, out, n);
}

void TriodeStage::processInlineBlockAvx2(const double* in, double* out, int n) noexcept
{
    runInlineBlock(in, out, n);
}

void TriodeStage::processBlock(const double* in, double* out, int n) noexcept
{
    if (n <= 0)
        return;
    if (hasInlineLaws()) {
        if (hostRunsAvx2())
            processInlineBlockAvx2(in, out, n);
        else
            processInlineBlock(in, out, n);
        return;
    }
    State s = state;
    const TriodeStageVirtualLaws laws{*tube->gridCurrentModel, *tube->plateCurrentModel};
    for (int i = 0; i < n; ++i)
        out[i] = solveSample(in[i], laws, s);
    state = s;
}

} // namespace Vantor
