#pragma once

#include "dsp/TriodeModelSet.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace Vantor {

/** One end of a circuit element: a solved node, ground, the driven input or a supply whose voltage is a component. */
struct NodalTerminal
{
    enum class Kind : std::uint8_t
    {
        node,
        ground,
        input,
        supply
    };

    Kind kind = Kind::ground;
    int index = 0; ///< node index for a node, component index for a supply

    static constexpr NodalTerminal node(int nodeIndex) noexcept { return {Kind::node, nodeIndex}; }
    static constexpr NodalTerminal ground() noexcept { return {Kind::ground, 0}; }
    static constexpr NodalTerminal input() noexcept { return {Kind::input, 0}; }
    static constexpr NodalTerminal supply(int componentIndex) noexcept { return {Kind::supply, componentIndex}; }
};

/** A resistor (component held as a conductance) or a capacitor (component in farads) between two terminals. */
struct NodalBranch
{
    NodalTerminal a;
    NodalTerminal b;
    int component = 0;
};

/** A triode: plate current from plate to cathode, grid current from grid to cathode. Its model set is the solver's
    set of the same index. */
struct NodalTriode
{
    NodalTerminal grid;
    NodalTerminal cathode;
    NodalTerminal plate;
};

/** What a component value is; resistances are converted to conductances when they are loaded. */
enum class NodalComponentKind : std::uint8_t
{
    voltage,
    resistance,
    capacitance
};

/** The nodal Newton scheme shared by the amplifiers' triode circuits, solved sample by sample on one lane or on four
    lanes at once (plain lane arrays, two pairs of doubles, which the compiler vectorises).

    Circuit describes the netlist at compile time: nodeCount, componentCount, `componentKinds`, `resistors`,
    `capacitors`, `triodes` and `newtonNodes` (the remaining nodes are linear: they touch only resistors and
    capacitors, never another linear node, and are eliminated in closed form). Capacitors are trapezoidal companions
    2 C fs with one state current each, updated only when a sample is accepted.

    Each sample: the Newton nodes start from 2 v[n-1] - v[n-2]; attempts of at most limit + 1, 2 limit + 1 and
    4 limit + 1 iterations (10, 19 and 37 for the limit 9) with the step scaled by 1, m and m^2 (m the lane's step
    multiplier, 0.72), each attempt restarting from the previous sample's solution; a sample converges when every
    Newton update of every lane is at most the tolerance (a NaN never converges). The four lanes iterate together. A
    sample that does not converge within the attempts whose limit stays below 40 fails: every node returns to its rest
    voltage, the input history and capacitor states become 0, the output table holds the rest voltages (so the stage
    after hands on the output node's resting voltage, not a step to 0 V) and the failure count grows.

    Threads: component values are relaxed atomics that another thread may write at any time; they are read once at
    the start of each sample. Everything else is configured while the solver does not process. solve() never
    allocates, locks or throws.
*/
template <typename Circuit, int Lanes>
class NodalNewtonSolver
{
    static_assert(Lanes == 1 || Lanes == 4, "one lane or four lanes");

public:
    using ModelSet = std::conditional_t<Lanes == 1, TriodeModelSet, VectorizedTriodeModelSet>;

    static constexpr int laneCount = Lanes;
    static constexpr int nodeCount = Circuit::nodeCount;
    static constexpr int componentCount = Circuit::componentCount;
    static constexpr int newtonCount = static_cast<int>(Circuit::newtonNodes.size());
    static constexpr int linearCount = nodeCount - newtonCount;
    static constexpr int capacitorCount = static_cast<int>(Circuit::capacitors.size());
    static constexpr int triodeCount = static_cast<int>(Circuit::triodes.size());
    /** A resistance above this (ohm) is held as conductance 0, an open circuit. */
    static constexpr double openResistanceOhms = 1e8;
    /** An attempt limit that reaches this ends the sample as a failure. */
    static constexpr int failureLimit = 40;

    NodalNewtonSolver() noexcept
    {
        for (auto& component : components)
            for (auto& lane : component)
                lane.store(0.0, std::memory_order_relaxed);
        for (int n = 0; n < nodeCount; ++n)
            for (int l = 0; l < Lanes; ++l)
                rest[n][l] = 0.0;
        stepMultiplier.fill(0.72);
        reset();
    }

    NodalNewtonSolver(const NodalNewtonSolver&) = delete;
    NodalNewtonSolver& operator=(const NodalNewtonSolver&) = delete;

    /** Points triode t at its model set (not owned; it must outlive the solver). Not while processing. */
    void setModelSet(int triode, const ModelSet* set) noexcept { modelSets[static_cast<std::size_t>(triode)] = set; }

    /** The rate (Hz) the capacitor companions use from the next sample on; held as a float. Not while processing. */
    void setSampleRate(float rateHz) noexcept { sampleRate = rateHz; }

    float getSampleRate() const noexcept { return sampleRate; }

    /** Loads one lane of a component in SI units: resistances become conductances 1/R, or 0 above 1e8 ohm.
        Any thread; a relaxed store that the audio thread takes up at its next sample. */
    void setComponent(int component, int lane, double value) noexcept
    {
        double held = value;
        if (Circuit::componentKinds[static_cast<std::size_t>(component)] == NodalComponentKind::resistance)
            held = value > openResistanceOhms ? 0.0 : 1.0 / value;
        components[static_cast<std::size_t>(component)][static_cast<std::size_t>(lane)].store(
            held, std::memory_order_relaxed);
    }

    /** The held value of a component lane (siemens for resistors, volts, farads). Any thread. */
    double getComponent(int component, int lane) const noexcept
    {
        return components[static_cast<std::size_t>(component)][static_cast<std::size_t>(lane)].load(
            std::memory_order_relaxed);
    }

    /** Stores a lane's rest voltages (nodeCount values, node order); with resetNow every lane returns to rest. */
    void setRestVoltages(int lane, const double* voltages, bool resetNow) noexcept
    {
        for (int n = 0; n < nodeCount; ++n)
            rest[n][lane] = voltages[n];
        if (resetNow)
            reset();
    }

    double getRestVoltage(int node, int lane) const noexcept { return rest[node][lane]; }

    /** Node histories of every lane to rest, input history and capacitor states 0, output table = rest voltages.
        Not while processing; no allocation. */
    void reset() noexcept
    {
        for (int n = 0; n < nodeCount; ++n)
            for (int l = 0; l < Lanes; ++l) {
                previous[n][l] = rest[n][l];
                twoBack[n][l] = rest[n][l];
                output[n][l] = rest[n][l];
            }
        for (int l = 0; l < Lanes; ++l) {
            inputNow[l] = 0.0;
            inputPrevious[l] = 0.0;
        }
        for (int c = 0; c < capacitorCount; ++c)
            for (int l = 0; l < Lanes; ++l)
                capacitorState[c][l] = 0.0;
    }

    /** Step-scale multiplier of one lane (0.72 at construction). Not while processing. */
    void setStepMultiplier(int lane, double multiplier) noexcept
    {
        stepMultiplier[static_cast<std::size_t>(lane)] = multiplier;
    }

    /** Iteration limit of the first attempt (9 at construction; below 40). Not while processing. */
    void setIterationLimit(int limit) noexcept { iterationLimit = limit; }

    /** Convergence tolerance in volts (the float 0.001 at construction). Not while processing. */
    void setTolerance(float volts) noexcept { tolerance = volts; }

    /** Solves one sample for the lane inputs (Lanes values, volts at the input terminal); true when it converged.
        Audio thread; no allocation. */
    bool solve(const double* laneInputs) noexcept;

    /** Last accepted voltage of a node on a lane (the rest voltage after a reset or a failure). */
    double getOutput(int node, int lane) const noexcept { return output[node][lane]; }

    /** Newton iterations since construction, over all samples. Any thread. */
    std::uint64_t getIterationCount() const noexcept { return iterationCount.load(std::memory_order_relaxed); }

    /** Samples that failed since construction. Any thread. */
    std::uint64_t getFailureCount() const noexcept { return failureCount.load(std::memory_order_relaxed); }

    /** Iterations and attempts of the last sample (attempts 4 when it failed after the third). Any thread. */
    int getLastIterations() const noexcept { return lastIterations.load(std::memory_order_relaxed); }
    int getLastAttempts() const noexcept { return lastAttempts.load(std::memory_order_relaxed); }

private:
    using Lane = double[Lanes];

    static constexpr std::array<int, nodeCount> makeNewtonIndex() noexcept
    {
        std::array<int, nodeCount> index{};
        index.fill(-1);
        for (int i = 0; i < newtonCount; ++i)
            index[static_cast<std::size_t>(Circuit::newtonNodes[static_cast<std::size_t>(i)])] = i;
        return index;
    }

    static constexpr std::array<int, nodeCount> newtonIndex = makeNewtonIndex();

    static constexpr std::array<int, linearCount> makeLinearNodes() noexcept
    {
        std::array<int, linearCount> nodes{};
        int k = 0;
        for (int n = 0; n < nodeCount; ++n)
            if (newtonIndex[static_cast<std::size_t>(n)] < 0)
                nodes[static_cast<std::size_t>(k++)] = n;
        return nodes;
    }

    static constexpr std::array<int, linearCount> linearNodes = makeLinearNodes();

    static constexpr bool isLinear(NodalTerminal t) noexcept
    {
        return t.kind == NodalTerminal::Kind::node && newtonIndex[static_cast<std::size_t>(t.index)] < 0;
    }

    static constexpr bool linearNodesTouchOnlyNewtonNodes() noexcept
    {
        for (const auto& r : Circuit::resistors)
            if (isLinear(r.a) && isLinear(r.b))
                return false;
        for (const auto& c : Circuit::capacitors)
            if (isLinear(c.a) && isLinear(c.b))
                return false;
        return true;
    }

    static constexpr bool triodesTouchOnlyNewtonNodes() noexcept
    {
        for (const auto& t : Circuit::triodes)
            if (isLinear(t.grid) || isLinear(t.cathode) || isLinear(t.plate))
                return false;
        return true;
    }

    static constexpr std::array<std::array<bool, nodeCount>, nodeCount> makeAdjacency() noexcept
    {
        std::array<std::array<bool, nodeCount>, nodeCount> adjacent{};
        const auto join = [&](const NodalTerminal& a, const NodalTerminal& b) {
            if (a.kind == NodalTerminal::Kind::node && b.kind == NodalTerminal::Kind::node) {
                adjacent[static_cast<std::size_t>(a.index)][static_cast<std::size_t>(b.index)] = true;
                adjacent[static_cast<std::size_t>(b.index)][static_cast<std::size_t>(a.index)] = true;
            }
        };
        for (const auto& r : Circuit::resistors)
            join(r.a, r.b);
        for (const auto& c : Circuit::capacitors)
            join(c.a, c.b);
        return adjacent;
    }

    /** Which node pairs share a resistor or capacitor: the only places a linear node's elimination touches. */
    static constexpr std::array<std::array<bool, nodeCount>, nodeCount> adjacency = makeAdjacency();

    static_assert(linearNodesTouchOnlyNewtonNodes(), "a linear node may only neighbour Newton nodes");
    static_assert(triodesTouchOnlyNewtonNodes(), "triode electrodes must be Newton nodes or fixed terminals");

    /** The per-sample linear part: full nodal matrix, its source vector and the reduced Newton system. */
    struct LinearSystem
    {
        alignas(32) double full[nodeCount][nodeCount][Lanes];
        alignas(32) double source[nodeCount][Lanes];
        alignas(32) double reduced[newtonCount][newtonCount][Lanes];
        alignas(32) double reducedSource[newtonCount][Lanes];
        alignas(32) double inverseDiagonal[linearCount > 0 ? linearCount : 1][Lanes];
        alignas(32) double capacitorConductance[capacitorCount > 0 ? capacitorCount : 1][Lanes];
        alignas(32) double capacitorPreviousVoltage[capacitorCount > 0 ? capacitorCount : 1][Lanes];
    };

    void stampBranch(LinearSystem& s, const NodalTerminal& a, const NodalTerminal& b, const double* y, const double* h,
                     const Lane* component) const noexcept;
    void buildLinearSystem(LinearSystem& s, const Lane* component) const noexcept;
    void terminalVoltage(const NodalTerminal& t, const Lane* iterate, const Lane* component, double* v) const noexcept;
    void commit(const LinearSystem& s, const Lane* iterate, const Lane* component) noexcept;
    void fail() noexcept;

    std::array<const ModelSet*, triodeCount> modelSets{};
    float sampleRate = 44100.0f;
    std::array<std::array<std::atomic<double>, Lanes>, componentCount> components;
    alignas(32) double rest[nodeCount][Lanes];
    alignas(32) double previous[nodeCount][Lanes];
    alignas(32) double twoBack[nodeCount][Lanes];
    alignas(32) double output[nodeCount][Lanes];
    alignas(32) double inputNow[Lanes];
    alignas(32) double inputPrevious[Lanes];
    alignas(32) double capacitorState[capacitorCount > 0 ? capacitorCount : 1][Lanes];
    std::array<double, Lanes> stepMultiplier{};
    int iterationLimit = 9;
    float tolerance = 0.001f;
    std::atomic<std::uint64_t> iterationCount{0};
    std::atomic<std::uint64_t> failureCount{0};
    std::atomic<int> lastIterations{0};
    std::atomic<int> lastAttempts{0};
};

template <typename Circuit, int Lanes>
void NodalNewtonSolver<Circuit, Lanes>::terminalVoltage(const NodalTerminal& t, const Lane* iterate,
                                                        const Lane* component, double* v) const noexcept
{
    switch (t.kind) {
    case NodalTerminal::Kind::node:
        for (int l = 0; l < Lanes; ++l)
            v[l] = iterate[newtonIndex[static_cast<std::size_t>(t.index)]][l];
        break;
    case NodalTerminal::Kind::ground:
        for (int l = 0; l < Lanes; ++l)
            v[l] = 0.0;
        break;
    case NodalTerminal::Kind::input:
        for (int l = 0; l < Lanes; ++l)
            v[l] = inputNow[l];
        break;
    case NodalTerminal::Kind::supply:
        for (int l = 0; l < Lanes; ++l)
            v[l] = component[t.index][l];
        break;
    }
}

// A branch carries y (va - vb) - h from a to b. Its currents leaving each node are written as J v - source, with
// fixed terminals moved into the source.
template <typename Circuit, int Lanes>
void NodalNewtonSolver<Circuit, Lanes>::stampBranch(LinearSystem& s, const NodalTerminal& a, const NodalTerminal& b,
                                                    const double* y, const double* h,
                                                    const Lane* component) const noexcept
{
    const auto fixedVoltage = [&](const NodalTerminal& t, int l) {
        switch (t.kind) {
        case NodalTerminal::Kind::input:
            return inputNow[l];
        case NodalTerminal::Kind::supply:
            return component[t.index][l];
        default:
            return 0.0;
        }
    };
    const bool aNode = a.kind == NodalTerminal::Kind::node;
    const bool bNode = b.kind == NodalTerminal::Kind::node;
    if (aNode) {
        for (int l = 0; l < Lanes; ++l) {
            s.full[a.index][a.index][l] += y[l];
            s.source[a.index][l] += h[l];
            if (bNode)
                s.full[a.index][b.index][l] -= y[l];
            else
                s.source[a.index][l] += y[l] * fixedVoltage(b, l);
        }
    }
    if (bNode) {
        for (int l = 0; l < Lanes; ++l) {
            s.full[b.index][b.index][l] += y[l];
            s.source[b.index][l] -= h[l];
            if (aNode)
                s.full[b.index][a.index][l] -= y[l];
            else
                s.source[b.index][l] += y[l] * fixedVoltage(a, l);
        }
    }
}

template <typename Circuit, int Lanes>
void NodalNewtonSolver<Circuit, Lanes>::buildLinearSystem(LinearSystem& s, const Lane* component) const noexcept
{
    for (int i = 0; i < nodeCount; ++i)
        for (int l = 0; l < Lanes; ++l) {
            s.source[i][l] = 0.0;
            for (int j = 0; j < nodeCount; ++j)
                s.full[i][j][l] = 0.0;
        }

    alignas(32) double zero[Lanes] = {};
    for (const auto& r : Circuit::resistors)
        stampBranch(s, r.a, r.b, component[r.component], zero, component);

    const double twoFs = 2.0 * static_cast<double>(sampleRate);
    const auto previousVoltage = [&](const NodalTerminal& t, int l) {
        switch (t.kind) {
        case NodalTerminal::Kind::node:
            return previous[t.index][l];
        case NodalTerminal::Kind::input:
            return inputPrevious[l];
        case NodalTerminal::Kind::supply:
            return component[t.index][l];
        default:
            return 0.0;
        }
    };
    for (int c = 0; c < capacitorCount; ++c) {
        const auto& branch = Circuit::capacitors[static_cast<std::size_t>(c)];
        alignas(32) double history[Lanes];
        for (int l = 0; l < Lanes; ++l) {
            const double y = twoFs * component[branch.component][l];
            const double u = previousVoltage(branch.a, l) - previousVoltage(branch.b, l);
            s.capacitorConductance[c][l] = y;
            s.capacitorPreviousVoltage[c][l] = u;
            history[l] = y * u + capacitorState[c][l];
        }
        stampBranch(s, branch.a, branch.b, s.capacitorConductance[c], history, component);
    }

    // Substituting each linear node's closed form v_L = (source_L - sum_j J_Lj v_j) / J_LL into the Newton rows is
    // the Schur complement; it depends only on linear elements, so it is formed once per sample.
    for (int i = 0; i < newtonCount; ++i) {
        const int ni = Circuit::newtonNodes[static_cast<std::size_t>(i)];
        for (int l = 0; l < Lanes; ++l) {
            s.reducedSource[i][l] = s.source[ni][l];
            for (int j = 0; j < newtonCount; ++j)
                s.reduced[i][j][l] = s.full[ni][Circuit::newtonNodes[static_cast<std::size_t>(j)]][l];
        }
    }
    for (int k = 0; k < linearCount; ++k) {
        const int nl = linearNodes[static_cast<std::size_t>(k)];
        for (int l = 0; l < Lanes; ++l) {
            const double diagonal = s.full[nl][nl][l];
            // A node with nothing attached floats; holding it at 0 keeps the rest of the circuit solvable.
            s.inverseDiagonal[k][l] = diagonal != 0.0 ? 1.0 / diagonal : 0.0;
        }
        for (int i = 0; i < newtonCount; ++i) {
            const int ni = Circuit::newtonNodes[static_cast<std::size_t>(i)];
            if (!adjacency[static_cast<std::size_t>(ni)][static_cast<std::size_t>(nl)])
                continue;
            for (int j = 0; j < newtonCount; ++j) {
                const int nj = Circuit::newtonNodes[static_cast<std::size_t>(j)];
                if (!adjacency[static_cast<std::size_t>(nl)][static_cast<std::size_t>(nj)])
                    continue;
                for (int l = 0; l < Lanes; ++l)
                    s.reduced[i][j][l] -= s.full[ni][nl][l] * s.inverseDiagonal[k][l] * s.full[nl][nj][l];
            }
            for (int l = 0; l < Lanes; ++l)
                s.reducedSource[i][l] -= s.full[ni][nl][l] * s.inverseDiagonal[k][l] * s.source[nl][l];
        }
    }
}

template <typename Circuit, int Lanes>
bool NodalNewtonSolver<Circuit, Lanes>::solve(const double* laneInputs) noexcept
{
    alignas(32) double component[componentCount][Lanes];
    for (int c = 0; c < componentCount; ++c)
        for (int l = 0; l < Lanes; ++l)
            component[c][l] =
                components[static_cast<std::size_t>(c)][static_cast<std::size_t>(l)].load(std::memory_order_relaxed);
    for (int l = 0; l < Lanes; ++l)
        inputNow[l] = laneInputs[l];

    LinearSystem s;
    buildLinearSystem(s, component);

    alignas(32) double iterate[newtonCount][Lanes];
    for (int i = 0; i < newtonCount; ++i) {
        const int n = Circuit::newtonNodes[static_cast<std::size_t>(i)];
        for (int l = 0; l < Lanes; ++l)
            iterate[i][l] = 2.0 * previous[n][l] - twoBack[n][l];
    }
    alignas(32) double scale[Lanes];
    for (int l = 0; l < Lanes; ++l)
        scale[l] = 1.0;
    const double limitVolts = static_cast<double>(tolerance);

    int iterations = 0;
    int attempts = 1;
    for (int limit = iterationLimit;;) {
        for (int count = 0; count <= limit; ++count) {
            ++iterations;
            alignas(32) double jacobian[newtonCount][newtonCount][Lanes];
            alignas(32) double residual[newtonCount][Lanes];
            for (int i = 0; i < newtonCount; ++i)
                for (int l = 0; l < Lanes; ++l) {
                    double f = -s.reducedSource[i][l];
                    for (int j = 0; j < newtonCount; ++j) {
                        f += s.reduced[i][j][l] * iterate[j][l];
                        jacobian[i][j][l] = s.reduced[i][j][l];
                    }
                    residual[i][l] = f;
                }

            for (int t = 0; t < triodeCount; ++t) {
                const NodalTriode& triode = Circuit::triodes[static_cast<std::size_t>(t)];
                alignas(32) double vg[Lanes], vk[Lanes], vp[Lanes];
                alignas(32) double ig[Lanes], gg[Lanes], gk[Lanes], gp[Lanes];
                alignas(32) double ip[Lanes], pg[Lanes], pk[Lanes], pp[Lanes];
                terminalVoltage(triode.grid, iterate, component, vg);
                terminalVoltage(triode.cathode, iterate, component, vk);
                terminalVoltage(triode.plate, iterate, component, vp);
                const ModelSet& set = *modelSets[static_cast<std::size_t>(t)];
                if constexpr (Lanes == 1) {
                    set.gridCurrentModel->getCurrentAndDerivatives(vg[0], vk[0], vp[0], ig[0], gg[0], gk[0], gp[0]);
                    set.plateCurrentModel->getCurrentAndDerivatives(vg[0], vk[0], vp[0], ip[0], pg[0], pk[0], pp[0]);
                } else {
                    set.gridCurrentModel->getCurrentAndDerivatives(vg, vk, vp, ig, gg, gk, gp);
                    set.plateCurrentModel->getCurrentAndDerivatives(vg, vk, vp, ip, pg, pk, pp);
                }
                // Leaving currents: grid +Ig, plate +Ip, cathode -(Ig + Ip).
                const auto stampRow = [&](const NodalTerminal& row, double sign, const double* current,
                                          const double* dg, const double* dk, const double* dp) {
                    if (row.kind != NodalTerminal::Kind::node)
                        return;
                    const int r = newtonIndex[static_cast<std::size_t>(row.index)];
                    const auto column = [&](const NodalTerminal& col, const double* d) {
                        if (col.kind != NodalTerminal::Kind::node)
                            return;
                        const int c = newtonIndex[static_cast<std::size_t>(col.index)];
                        for (int l = 0; l < Lanes; ++l)
                            jacobian[r][c][l] += sign * d[l];
                    };
                    for (int l = 0; l < Lanes; ++l)
                        residual[r][l] += sign * current[l];
                    column(triode.grid, dg);
                    column(triode.cathode, dk);
                    column(triode.plate, dp);
                };
                stampRow(triode.grid, 1.0, ig, gg, gk, gp);
                stampRow(triode.plate, 1.0, ip, pg, pk, pp);
                stampRow(triode.cathode, -1.0, ig, gg, gk, gp);
                stampRow(triode.cathode, -1.0, ip, pg, pk, pp);
            }

            // Gaussian elimination in node order without pivoting: the reduced nodal matrix keeps a dominant
            // positive diagonal (conductances plus the triodes' own slopes), and a fixed order keeps the lanes in
            // step for vector code.
            alignas(32) double inversePivot[newtonCount][Lanes];
            for (int k = 0; k < newtonCount; ++k) {
                for (int l = 0; l < Lanes; ++l)
                    inversePivot[k][l] = 1.0 / jacobian[k][k][l];
                for (int i = k + 1; i < newtonCount; ++i)
                    for (int l = 0; l < Lanes; ++l) {
                        const double factor = jacobian[i][k][l] * inversePivot[k][l];
                        for (int j = k + 1; j < newtonCount; ++j)
                            jacobian[i][j][l] -= factor * jacobian[k][j][l];
                        residual[i][l] -= factor * residual[k][l];
                    }
            }
            bool converged = true;
            for (int k = newtonCount - 1; k >= 0; --k)
                for (int l = 0; l < Lanes; ++l) {
                    double x = residual[k][l];
                    for (int j = k + 1; j < newtonCount; ++j)
                        x -= jacobian[k][j][l] * residual[j][l];
                    x *= inversePivot[k][l];
                    residual[k][l] = x;
                    iterate[k][l] -= scale[l] * x;
                    converged = converged && std::abs(x) <= limitVolts;
                }
            if (converged) {
                commit(s, iterate, component);
                iterationCount.store(iterationCount.load(std::memory_order_relaxed) + iterations,
                                     std::memory_order_relaxed);
                lastIterations.store(iterations, std::memory_order_relaxed);
                lastAttempts.store(attempts, std::memory_order_relaxed);
                return true;
            }
        }
        limit *= 2;
        ++attempts;
        if (limit >= failureLimit)
            break;
        for (int i = 0; i < newtonCount; ++i) {
            const int n = Circuit::newtonNodes[static_cast<std::size_t>(i)];
            for (int l = 0; l < Lanes; ++l)
                iterate[i][l] = previous[n][l];
        }
        for (int l = 0; l < Lanes; ++l)
            scale[l] *= stepMultiplier[static_cast<std::size_t>(l)];
    }
    fail();
    iterationCount.store(iterationCount.load(std::memory_order_relaxed) + iterations, std::memory_order_relaxed);
    lastIterations.store(iterations, std::memory_order_relaxed);
    lastAttempts.store(attempts, std::memory_order_relaxed);
    return false;
}

template <typename Circuit, int Lanes>
void NodalNewtonSolver<Circuit, Lanes>::commit(const LinearSystem& s, const Lane* iterate,
                                               const Lane* component) noexcept
{
    alignas(32) double v[nodeCount][Lanes];
    for (int i = 0; i < newtonCount; ++i)
        for (int l = 0; l < Lanes; ++l)
            v[Circuit::newtonNodes[static_cast<std::size_t>(i)]][l] = iterate[i][l];
    for (int k = 0; k < linearCount; ++k) {
        const int nl = linearNodes[static_cast<std::size_t>(k)];
        for (int l = 0; l < Lanes; ++l) {
            double sum = s.source[nl][l];
            for (int i = 0; i < newtonCount; ++i)
                sum -= s.full[nl][Circuit::newtonNodes[static_cast<std::size_t>(i)]][l] * iterate[i][l];
            v[nl][l] = sum * s.inverseDiagonal[k][l];
        }
    }
    const auto voltage = [&](const NodalTerminal& t, int l) {
        switch (t.kind) {
        case NodalTerminal::Kind::node:
            return v[t.index][l];
        case NodalTerminal::Kind::input:
            return inputNow[l];
        case NodalTerminal::Kind::supply:
            return component[t.index][l];
        default:
            return 0.0;
        }
    };
    for (int c = 0; c < capacitorCount; ++c) {
        const auto& branch = Circuit::capacitors[static_cast<std::size_t>(c)];
        for (int l = 0; l < Lanes; ++l) {
            const double u = voltage(branch.a, l) - voltage(branch.b, l);
            capacitorState[c][l] =
                s.capacitorConductance[c][l] * (u - s.capacitorPreviousVoltage[c][l]) - capacitorState[c][l];
        }
    }
    for (int n = 0; n < nodeCount; ++n)
        for (int l = 0; l < Lanes; ++l) {
            twoBack[n][l] = previous[n][l];
            previous[n][l] = v[n][l];
            output[n][l] = v[n][l];
        }
    for (int l = 0; l < Lanes; ++l)
        inputPrevious[l] = inputNow[l];
}

template <typename Circuit, int Lanes>
void NodalNewtonSolver<Circuit, Lanes>::fail() noexcept
{
    reset();
    failureCount.store(failureCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

} // namespace Vantor
