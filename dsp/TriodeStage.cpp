/*
 * Turns component values into the constants of a Newton circuit solver and runs samples through it
 * one at a time or in blocks. init comes first, since processing dereferences the tube pointer it
 * stores. Setup precomputes conductances and matrix diagonals, so a Newton step adds just the
 * tube's slopes. Processing picks inline or virtual tube laws, solves on a local copy of the state
 * and writes that copy back at the end.
 */
#include "dsp/TriodeStage.h"

#include "dsp/HostCpu.h"

#include <cmath>

namespace Vantor {

namespace {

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
    // setSampleRate above ran before the resistors and capacitors were stored, so the conductances
    // are computed again from the new values.
    updateCompanionConductances();
    outputGain = 1.0;
    initialVoltages[grid] = 0.0;
    initialVoltages[plate] = 300.0;
    initialVoltages[cathode] = 2.0;
    initialVoltages[output] = 0.0;
    failedSolves.store(0, std::memory_order_relaxed);
    // Must follow the initial voltages, which it copies into both past solutions.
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
    // Trapezoidal companion conductance 2 fs C: 22 uF at 48000 Hz gives 2.112 S.
    gk = 2.0 * fs * ck;
    go = 2.0 * fs * cout;
    const double outputConductance = go + inverseRload;
    inverseOutputConductance = 1.0 / outputConductance;
    outputShare = go * inverseOutputConductance;
    outputSeriesConductance = go * inverseRload * inverseOutputConductance;
    // Each diagonal is a node residual's slope in its own voltage. Grid and plate residuals sum
    // currents into the node, hence the minus signs; the cathode residual sums currents out of it.
    gridDiagonal = -inverseRg - ggp;
    plateDiagonal = -inverseRp - ggp - outputSeriesConductance;
    cathodeDiagonal = inverseRk + gk;
}

void TriodeStage::reset() noexcept
{
    // Equal past solutions make the next extrapolation 2 x1 - x2 start exactly at the initial
    // voltage.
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
    // With rpar 50 kohm and rload 1 Mohm the gain is 1.05.
    outputGain = on ? (rpar + rload) / rload : 1.0;
}

bool TriodeStage::hasInlineLaws() const noexcept
{
    // Guards the unchecked static_casts in inlineLaws(), so both models must match.
    return tube->gridCurrentModel->isQuadraticToLinearLaw() && tube->plateCurrentModel->isVantorV2Law();
}

double TriodeStage::processSample(double input) noexcept
{
    State s = state;
    double y;
    if (hasInlineLaws())
        y = solveSample(input, inlineLaws(), s);
    else
        y = solveSample(input, VirtualLaws{*tube->gridCurrentModel, *tube->plateCurrentModel}, s);
    state = s;
    return y;
}

// The block body, forced inline into both builds of the inline-law loop.
[[gnu::always_inline]] inline void TriodeStage::runInlineBlock(const double* in, double* out, int n) noexcept
{
    State s = state;
    const InlineLaws laws = inlineLaws();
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
        // AVX2 instructions fault on a processor without them, so the host is asked before that
        // build is entered.
        if (hostRunsAvx2())
            processInlineBlockAvx2(in, out, n);
        else
            processInlineBlock(in, out, n);
        return;
    }
    State s = state;
    const VirtualLaws laws{*tube->gridCurrentModel, *tube->plateCurrentModel};
    for (int i = 0; i < n; ++i)
        out[i] = solveSample(in[i], laws, s);
    state = s;
}

} // namespace Vantor
