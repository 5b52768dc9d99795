#pragma once

#include "dsp/HostCpu.h"
#include "dsp/NodalNetlistAnalysis.h"
#include "dsp/TriodeModelSet.h"

#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

// The netlist loops are lambdas; forcing them inline keeps the AVX2 build of solve one function in one vector width.
#define VANTOR_NODAL_INLINE __attribute__((always_inline))

namespace Vantor {

namespace NodalDetail {

template <typename F, int... I>
[[gnu::always_inline]] constexpr void forEachIndex(F&& f, std::integer_sequence<int, I...>) noexcept
{
    (f(std::integral_constant<int, I>{}), ...);
}

/** Calls f(std::integral_constant<int, i>) for i = 0 .. count - 1 in order, so netlist loops unroll with constant
    indices. */
template <int count, typename F>
[[gnu::always_inline]] constexpr void unrolled(F&& f) noexcept
{
    forEachIndex(f, std::make_integer_sequence<int, count>{});
}

} // namespace NodalDetail

/** The nodal Newton scheme shared by the amplifiers' triode circuits, solved sample by sample on one lane or on four
    lanes at once (plain lane arrays, two pairs of doubles, which the compiler vectorises).

    Circuit describes the netlist at compile time: nodeCount, componentCount, `componentKinds`, `resistors`,
    `capacitors`, `triodes` and `newtonNodes` (the remaining nodes are linear: they touch only resistors and
    capacitors, never another linear node, and are eliminated in closed form). Capacitors are trapezoidal companions
    2 C fs, each with one history source (its conductance times the last branch voltage plus its state current),
    advanced only when a sample is accepted.

    A Newton node that no triode touches has a constant row, like a linear node: it is condensed with the linear nodes
    (eliminated from the constant nodal matrix, linear nodes first, then those Newton nodes in their order), so the
    Newton iterations run only on the triode electrodes' nodes, and every condensed node's voltage follows in closed
    form from them and the sources when a sample is accepted. Newton on the condensed system takes the same steps on
    the triode nodes as Newton on all Newton nodes; a condensed node's update is a passive network's weighting of the
    triode nodes' updates, never larger than the largest of them.

    Each sample: the triode nodes start from 2 v[n-1] - v[n-2]; attempts of at most limit + 1, 2 limit + 1 and
    4 limit + 1 iterations (10, 19 and 37 for the limit 9) with the step scaled by 1, m and m^2 (m the lane's step
    multiplier, 0.72), each attempt restarting from the previous sample's solution; a sample converges when every
    Newton update of every lane is at most the tolerance (a NaN never converges). The four lanes iterate together. A
    sample that does not converge within the attempts whose limit stays below 40 fails: every node returns to its rest
    voltage, the input history and capacitor states become 0, the output table holds the rest voltages (so the stage
    after hands on the output node's resting voltage, not a step to 0 V) and the failure count grows.

    Everything that depends only on component values and the rate (the nodal matrix, the elimination of the condensed
    nodes, the companion conductances) is rebuilt only when a component or the rate differs from the values it was
    built from; per sample only the sources, their condensation and the Newton iterations are computed. The Newton
    matrix is the condensed linear matrix plus the triode slopes; the non-zero patterns of the condensation and of the
    Newton matrix are known at compile time, so each elimination touches only entries that can be non-zero, in the
    same order as a dense elimination would. The triode nodes are eliminated in an order chosen at compile time for a
    short dependency chain (see NodalNetlistAnalysis::makeTriodeEliminationOrder); the Newton steps are those of any
   exact solve.

    Threads: component values are relaxed atomics that another thread may write at any time; every write also bumps a
    write count (release), and a sample that sees the count moved reads all components once at its start (acquire),
    so a write is taken up at the next sample that sees it and the values stay fixed within a sample. Everything
    else is configured while the solver does not process. solve() never allocates, locks or throws.
*/
template <typename Circuit, int Lanes>
class NodalNewtonSolver
{
    using Analysis = NodalNetlistAnalysis<Circuit>;

    static_assert(Lanes == 1 || Lanes == 4, "one lane or four lanes");

public:
    using ModelSet = std::conditional_t<Lanes == 1, TriodeModelSet, VectorizedTriodeModelSet>;

    static constexpr int laneCount = Lanes;
    static constexpr int nodeCount = Analysis::nodeCount;
    static constexpr int componentCount = Analysis::componentCount;
    static constexpr int newtonCount = Analysis::newtonCount;
    static constexpr int linearCount = Analysis::linearCount;
    static constexpr int capacitorCount = Analysis::capacitorCount;
    static constexpr int triodeCount = Analysis::triodeCount;
    /** Nodes the Newton iterations solve for: the Newton nodes a triode touches. */
    static constexpr int triodeNodeCount = Analysis::triodeNodeCount;
    /** Nodes solved in closed form from the triode nodes: the linear nodes and the other Newton nodes. */
    static constexpr int condensedCount = Analysis::condensedCount;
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
        for (int c = 0; c < Analysis::capacitorSlots; ++c)
            for (int l = 0; l < Lanes; ++l) {
                linear.capacitorConductance[c][l] = 0.0;
                linear.capacitorTwiceConductance[c][l] = 0.0;
            }
        stepMultiplier.fill(0.72);
        avx2 = hostRunsAvx2();
        reset();
    }

    NodalNewtonSolver(const NodalNewtonSolver&) = delete;
    NodalNewtonSolver& operator=(const NodalNewtonSolver&) = delete;

    /** Points triode t at its model set (not owned, not null; it must outlive the solver). Not while processing. */
    void setModelSet(int triode, const ModelSet* set) noexcept
    {
        modelSets[static_cast<std::size_t>(triode)] = set;
        TriodeLaws& laws = triodeLaws[static_cast<std::size_t>(triode)];
        if constexpr (Lanes == 1) {
            laws.grid = set->gridCurrentModel->isQuadraticToLinearLaw()
                            ? static_cast<const QuadraticToLinearTriodeGridCurrentModel*>(set->gridCurrentModel)
                            : nullptr;
            laws.plate = set->plateCurrentModel->isVantorV2Law()
                             ? static_cast<const VantorTriodePlateCurrentModelV2*>(set->plateCurrentModel)
                             : nullptr;
        } else {
            laws.gridInline = set->gridCurrentModel->getInlineLaw() != nullptr;
            if (laws.gridInline)
                laws.grid = *set->gridCurrentModel->getInlineLaw();
            laws.plateInline = set->plateCurrentModel->getInlineLaw() != nullptr;
            if (laws.plateInline)
                laws.plate = *set->plateCurrentModel->getInlineLaw();
            // Laws whose extra terms are zero in every lane are evaluated without them (the same numbers).
            laws.gridLinearTerms = false;
            laws.plateQuadraticDrive = false;
            for (int l = 0; l < Lanes; ++l) {
                laws.gridLinearTerms = laws.gridLinearTerms || laws.grid.b[l] != 0.0 || laws.grid.c[l] != 0.0;
                laws.plateQuadraticDrive = laws.plateQuadraticDrive || laws.plate.p5[l] != 0.0;
            }
        }
    }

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
        // Published after the value, so a sample that sees the new count also sees the new value.
        componentWrites.fetch_add(1, std::memory_order_release);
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

    /** Node histories of every lane to rest, input history and capacitor states 0 (each companion's history source
        then carries only its conductance times the branch's rest voltage), output table = rest voltages. Not while
        processing; no allocation. */
    void reset() noexcept
    {
        for (int n = 0; n < nodeCount; ++n)
            for (int l = 0; l < Lanes; ++l)
                previous[n][l] = rest[n][l];
        // The next sample's start 2 v[n-1] - v[n-2], with both at rest.
        for (int i = 0; i < Analysis::triodeNodeCount; ++i)
            for (int l = 0; l < Lanes; ++l)
                iterate[i][l] = 2.0 * rest[Analysis::triodeNode(i)][l] - rest[Analysis::triodeNode(i)][l];
        for (int l = 0; l < Lanes; ++l) {
            inputNow[l] = 0.0;
            inputPrevious[l] = 0.0;
        }
        NodalDetail::unrolled<capacitorCount>([&](auto capacitorIndex) VANTOR_NODAL_INLINE {
            constexpr int c = decltype(capacitorIndex)::value;
            for (int l = 0; l < Lanes; ++l)
                capacitorHistory[c][l] = linear.capacitorConductance[c][l] * branchVoltageBefore<c>(l);
        });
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
    bool solve(const double* laneInputs) noexcept
    {
#if VANTOR_HOST_AVX2
        if (avx2)
            return solveAvx2(laneInputs);
#endif
        return solveSample(laneInputs);
    }

    /** Where a sample solved in steps stands: Newton iterations so far, the attempt and its limit, the iterations
        of this attempt, and whether the sample converged. */
    struct SampleProgress
    {
        int iterations = 0;
        int attempts = 1;
        int limit = 0;
        int count = 0;
        bool converged = false;
    };

    /** A sample in steps, so a caller can interleave it with other work: beginSample takes the inputs and forms the
        sample's sources (its start values were formed when the sample before it ended), each advanceSample runs one
       Newton iteration and returns true once the sample is finished (converged and accepted, or failed after its
       attempts); progress.converged then tells which. solve() is exactly these calls in a row. Forced inline, so they
       run in the caller's vector width. Audio thread; no allocation. */
    [[gnu::always_inline]] inline void beginSample(const double* laneInputs, SampleProgress& progress) noexcept;
    [[gnu::always_inline]] inline bool advanceSample(SampleProgress& progress) noexcept;

    /** Last accepted voltage of a node on a lane (the rest voltage after a reset or a failure). */
    double getOutput(int node, int lane) const noexcept
    {
        return previous[node][lane];
    }

    /** Newton iterations since construction, over all samples. Any thread. */
    std::uint64_t getIterationCount() const noexcept
    {
        return iterationCount.load(std::memory_order_relaxed);
    }

    /** Samples that failed since construction. Any thread. */
    std::uint64_t getFailureCount() const noexcept
    {
        return failureCount.load(std::memory_order_relaxed);
    }

    /** Iterations and attempts of the last sample (attempts 4 when it failed after the third). Any thread. */
    int getLastIterations() const noexcept
    {
        return lastIterations.load(std::memory_order_relaxed);
    }
    int getLastAttempts() const noexcept
    {
        return lastAttempts.load(std::memory_order_relaxed);
    }

private:
    using Lane = double[Lanes];
    using Index = std::size_t;

    using NewtonMatrix = double[Analysis::activeSlots][Analysis::activeSlots][Lanes];

    /** What depends only on component values and the rate, and the rate it was built at. */
    struct LinearPart
    {
        /** The condensed matrix of the triode nodes. */
        alignas(32) double reduced[Analysis::activeSlots][Analysis::activeSlots][Lanes];
        /** By elimination position: the multiple of condensed row k taken from row i (i > k). */
        alignas(32) double factor[nodeCount][Analysis::condensedSlots][Lanes];
        /** By elimination position: condensed row k as it stood when it was eliminated (columns after k). */
        alignas(32) double upper[Analysis::condensedSlots][nodeCount][Lanes];
        /** 1 / pivot of each condensed row, 0 for a node with nothing attached (it is held at 0 V). */
        alignas(32) double inversePivot[Analysis::condensedSlots][Lanes];
        alignas(32) double capacitorConductance[Analysis::capacitorSlots][Lanes];
        /** 2 y of each companion, the weight of the branch voltage in its next history source. */
        alignas(32) double capacitorTwiceConductance[Analysis::capacitorSlots][Lanes];
        float sampleRate = 0.0f;
        bool valid = false;
    };

    /** The per-sample right-hand side, by node: after formSources each node's source with the condensed nodes
        eliminated before it folded in. */
    struct Sources
    {
        alignas(32) double node[nodeCount][Lanes];
    };

    // The per-sample steps work on member arrays only, so the compiler sees that none of them overlap and keeps
    // the lane loops in vector registers.
#if VANTOR_HOST_AVX2
    [[gnu::target("avx2")]] bool solveAvx2(const double* laneInputs) noexcept
    {
        return solveSample(laneInputs);
    }
#endif
    // The per-sample steps are forced inline into both builds of solve, so each runs in that build's vector width.
    [[gnu::always_inline]] inline bool solveSample(const double* laneInputs) noexcept;
    [[gnu::always_inline]] inline void finishSample(const SampleProgress& progress) noexcept;
    [[gnu::always_inline]] inline void takeUpComponents() noexcept;
    void rebuildLinearPart() noexcept;
    [[gnu::always_inline]] inline void formSources() noexcept;
    /** One Newton iteration; fullStep (the first attempt, whose step scale is 1) leaves the scaling out of the
        update's dependency chain. */
    template <bool fullStep>
    [[gnu::always_inline]] inline bool newtonIteration(double limitVolts) noexcept;
    [[gnu::always_inline]] inline void commit() noexcept;
    void fail() noexcept;

    template <NodalTerminal t>
    [[gnu::always_inline]] static double fixedVoltage(const double* input, const Lane* componentValues, int l) noexcept
    {
        if constexpr (t.kind == NodalTerminal::Kind::input)
            return input[l];
        else if constexpr (t.kind == NodalTerminal::Kind::supply)
            return componentValues[t.index][l];
        else
            return 0.0;
    }

    /** Capacitor c's branch voltage u = va - vb at the last accepted sample, on lane l (supplies at their present
        values). */
    template <int c>
    [[gnu::always_inline]] double branchVoltageBefore(int l) const noexcept
    {
        constexpr NodalBranch branch = Circuit::capacitors[c];
        const auto before = [&]<NodalTerminal t>() VANTOR_NODAL_INLINE {
            if constexpr (Analysis::isNode(t))
                return previous[t.index][l];
            else
                return fixedVoltage<t>(inputPrevious, component, l);
        };
        return before.template operator()<branch.a>() - before.template operator()<branch.b>();
    }

    /** Copies one row of lanes as one vector. A lane loop that only copies is turned into a memcpy, which is done in
        16-byte halves; the next 32-byte read of the row then waits for both halves to reach memory (a store that
        cannot be forwarded), on the Newton iterations' dependency chain. */
    [[gnu::always_inline]] static void copyLanes(double* __restrict to, const double* __restrict from) noexcept
    {
        if constexpr (Lanes == 4) {
            VectorizedTriodeKernels::Pack<double> v;
            VectorizedTriodeKernels::load<double>(v, from);
            VectorizedTriodeKernels::store<double>(to, v);
        } else {
            to[0] = from[0];
        }
    }

    /** Where triode electrode t's lane voltages are read: its row of the iterate, the inputs, its supply's row or
        zeros. The laws read them in place, so no lane copy stands between an iterate update and the next law. */
    template <NodalTerminal t>
    [[gnu::always_inline]] const double* electrodeVoltages() const noexcept
    {
        if constexpr (Analysis::isNode(t))
            return iterate[Analysis::triodeIndex(t.index)];
        else if constexpr (t.kind == NodalTerminal::Kind::input)
            return inputNow;
        else if constexpr (t.kind == NodalTerminal::Kind::supply)
            return component[t.index];
        else
            return zeroLanes;
    }

    /** The lanes of one value as the per-sample steps hold them: one double, or four as one vector value. */
    using Value = std::conditional_t<Lanes == 4, VectorizedTriodeKernels::Pack<double>, double>;

    // Values pass by reference only: a vector passed or returned by value would change the baseline build's
    // calling convention (all of these are forced inline, so no call is ever made).
    [[gnu::always_inline]] static void loadValue(Value& v, const double* __restrict from) noexcept
    {
        if constexpr (Lanes == 4)
            VectorizedTriodeKernels::load<double>(v, from);
        else
            v = from[0];
    }

    [[gnu::always_inline]] static void storeValue(double* __restrict to, const Value& v) noexcept
    {
        if constexpr (Lanes == 4)
            VectorizedTriodeKernels::store<double>(to, v);
        else
            to[0] = v;
    }

    /** A triode's grid and plate currents with their slopes to grid, cathode and plate, at the iterate. */
    struct TriodeCurrents
    {
        Value ig, gg, gk, gp;
        Value ip, pg, pk, pp;
    };

    /** Evaluates triode t's laws at the iterate. */
    template <int t>
    [[gnu::always_inline]] inline void evaluateTriode(TriodeCurrents& out) const noexcept;

    /** Adds to value what the triodes stamp on Newton-matrix entry (i, j), or with j < 0 on residual row i: leaving
        currents grid +Ig, plate +Ip, cathode -(Ig + Ip), each with its three slopes, triode by triode in the order
        of their stamps (grid row, plate row, the cathode row's grid and plate parts), so each entry is the same sum
        in the same order as when every stamp is added to the matrix in turn, and is stored once. */
    template <int i, int j>
    [[gnu::always_inline]] static inline void addStamps(Value& value, const TriodeCurrents* currents) noexcept;

    std::array<const ModelSet*, triodeCount> modelSets{};
    /** The laws of each triode the solver evaluates inline, taken when its model set is given (the models are
        immutable): the scalar laws' objects, or a copy of the four-lane laws' constants, so an iteration reads them
        without following the set's pointers. */
    struct ScalarTriodeLaws
    {
        const QuadraticToLinearTriodeGridCurrentModel* grid = nullptr;
        const VantorTriodePlateCurrentModelV2* plate = nullptr;
    };
    struct LaneTriodeLaws
    {
        VectorizedQuadraticToLinearGridLaw<double> grid{};
        VectorizedVantorPlateLaw<double> plate{};
        bool gridInline = false;
        bool plateInline = false;
        /** Whether any lane has a grid law term b x + c, or a plate drive term p5 u^2. */
        bool gridLinearTerms = true;
        bool plateQuadraticDrive = true;
    };
    using TriodeLaws = std::conditional_t<Lanes == 1, ScalarTriodeLaws, LaneTriodeLaws>;
    std::array<TriodeLaws, triodeCount> triodeLaws{};
    float sampleRate = 44100.0f;
    std::array<std::array<std::atomic<double>, Lanes>, componentCount> components;
    /** Bumped by every component write; the audio thread reads the atomics again only when it moved. */
    std::atomic<std::uint64_t> componentWrites{0};
    std::uint64_t componentWritesSeen = 0;
    LinearPart linear;
    /** The component values the linear part was built from. */
    alignas(32) double component[componentCount][Lanes] = {};
    Sources sources;
    /** The triode nodes' Newton iterate, in their elimination order; between samples it holds the next sample's
        start value 2 v[n-1] - v[n-2], formed when a sample is accepted (or at a reset), so the voltages of n - 2 need
        no copy of their own. */
    alignas(32) double iterate[Analysis::activeSlots][Lanes];
    alignas(32) double scale[Lanes];
    alignas(32) double rest[nodeCount][Lanes];
    alignas(32) double previous[nodeCount][Lanes];
    alignas(32) double inputNow[Lanes];
    alignas(32) static constexpr double zeroLanes[Lanes] = {};
    alignas(32) double inputPrevious[Lanes];
    /** Each capacitor companion's history source h = y u[n-1] + i[n-1] (i the trapezoidal state current), the
        current it drives into its a terminal next sample. Accepting a sample advances it as h = 2 y u[n] - h, so the
        sources need neither the previous voltages nor a separate state. */
    alignas(32) double capacitorHistory[Analysis::capacitorSlots][Lanes];
    std::array<double, Lanes> stepMultiplier{};
    int iterationLimit = 9;
    bool avx2 = false;
    float tolerance = 0.001f;
    std::atomic<std::uint64_t> iterationCount{0};
    std::atomic<std::uint64_t> failureCount{0};
    std::atomic<int> lastIterations{0};
    std::atomic<int> lastAttempts{0};
};

template <typename Circuit, int Lanes>
void NodalNewtonSolver<Circuit, Lanes>::takeUpComponents() noexcept
{
    const std::uint64_t writes = componentWrites.load(std::memory_order_acquire);
    std::uint64_t difference = 0;
    alignas(32) double written[componentCount][Lanes];
    if (writes != componentWritesSeen) {
        componentWritesSeen = writes;
        for (int c = 0; c < componentCount; ++c)
            for (int l = 0; l < Lanes; ++l) {
                const double value =
                    components[static_cast<Index>(c)][static_cast<Index>(l)].load(std::memory_order_relaxed);
                difference |= std::bit_cast<std::uint64_t>(value) ^ std::bit_cast<std::uint64_t>(component[c][l]);
                written[c][l] = value;
            }
    }
    // Values are compared bit for bit, so writing an unchanged value costs no rebuild (and no copy).
    if (difference == 0 && linear.valid &&
        std::bit_cast<std::uint32_t>(linear.sampleRate) == std::bit_cast<std::uint32_t>(sampleRate))
        return;
    // A history source holds y u[n-1] + i[n-1]; the state current i is what the capacitor carries over, so a new
    // conductance (capacitance or rate) or supply voltage re-forms the source from it. A companion whose conductance
    // and previous branch voltage stay as they were keeps its source as it stands.
    alignas(32) double stateCurrent[Analysis::capacitorSlots][Lanes];
    alignas(32) double oldConductance[Analysis::capacitorSlots][Lanes];
    alignas(32) double oldVoltage[Analysis::capacitorSlots][Lanes];
    NodalDetail::unrolled<capacitorCount>([&](auto capacitorIndex) VANTOR_NODAL_INLINE {
        constexpr int c = decltype(capacitorIndex)::value;
        for (int l = 0; l < Lanes; ++l) {
            oldConductance[c][l] = linear.capacitorConductance[c][l];
            oldVoltage[c][l] = branchVoltageBefore<c>(l);
            stateCurrent[c][l] = capacitorHistory[c][l] - oldConductance[c][l] * oldVoltage[c][l];
        }
    });
    if (difference != 0)
        for (int c = 0; c < componentCount; ++c)
            for (int l = 0; l < Lanes; ++l)
                component[c][l] = written[c][l];
    rebuildLinearPart();
    NodalDetail::unrolled<capacitorCount>([&](auto capacitorIndex) VANTOR_NODAL_INLINE {
        constexpr int c = decltype(capacitorIndex)::value;
        for (int l = 0; l < Lanes; ++l) {
            const double y = linear.capacitorConductance[c][l];
            const double u = branchVoltageBefore<c>(l);
            if (std::bit_cast<std::uint64_t>(y) != std::bit_cast<std::uint64_t>(oldConductance[c][l]) ||
                std::bit_cast<std::uint64_t>(u) != std::bit_cast<std::uint64_t>(oldVoltage[c][l]))
                capacitorHistory[c][l] = y * u + stateCurrent[c][l];
        }
    });
}

// The stamping and elimination order is the one a full nodal build each sample would use, so a cached build gives the
// same numbers as a fresh one. The condensed nodes' rows never change during a sample, so eliminating them here and
// folding their sources per sample (formSources) is the elimination a dense Newton matrix would go through.
template <typename Circuit, int Lanes>
void NodalNewtonSolver<Circuit, Lanes>::rebuildLinearPart() noexcept
{
    alignas(32) double a[nodeCount][nodeCount][Lanes];
    for (int i = 0; i < nodeCount; ++i)
        for (int j = 0; j < nodeCount; ++j)
            for (int l = 0; l < Lanes; ++l)
                a[i][j][l] = 0.0;
    const auto stamp = [&](const NodalBranch& branch, const double* y) VANTOR_NODAL_INLINE {
        const bool aNode = Analysis::isNode(branch.a);
        const bool bNode = Analysis::isNode(branch.b);
        const int pa = aNode ? Analysis::position[static_cast<Index>(branch.a.index)] : 0;
        const int pb = bNode ? Analysis::position[static_cast<Index>(branch.b.index)] : 0;
        for (int l = 0; l < Lanes; ++l) {
            if (aNode) {
                a[pa][pa][l] += y[l];
                if (bNode)
                    a[pa][pb][l] -= y[l];
            }
            if (bNode) {
                a[pb][pb][l] += y[l];
                if (aNode)
                    a[pb][pa][l] -= y[l];
            }
        }
    };
    for (const auto& r : Circuit::resistors)
        stamp(r, component[r.component]);
    const double twoFs = 2.0 * static_cast<double>(sampleRate);
    for (int c = 0; c < capacitorCount; ++c) {
        const auto& branch = Circuit::capacitors[static_cast<Index>(c)];
        for (int l = 0; l < Lanes; ++l)
            linear.capacitorConductance[c][l] = twoFs * component[branch.component][l];
        for (int l = 0; l < Lanes; ++l)
            linear.capacitorTwiceConductance[c][l] = 2.0 * linear.capacitorConductance[c][l];
        stamp(branch, linear.capacitorConductance[c]);
    }

    for (int k = 0; k < Analysis::condensedCount; ++k) {
        for (int l = 0; l < Lanes; ++l) {
            const double pivot = a[k][k][l];
            // A node with nothing attached floats; holding it at 0 keeps the rest of the circuit solvable.
            linear.inversePivot[k][l] = pivot != 0.0 ? 1.0 / pivot : 0.0;
        }
        for (int j = k + 1; j < nodeCount; ++j)
            if (Analysis::condensationEntry(k, j))
                for (int l = 0; l < Lanes; ++l)
                    linear.upper[k][j][l] = a[k][j][l];
        for (int i = k + 1; i < nodeCount; ++i) {
            if (!Analysis::condensationEntry(i, k))
                continue;
            for (int l = 0; l < Lanes; ++l)
                linear.factor[i][k][l] = a[i][k][l] * linear.inversePivot[k][l];
            for (int j = k + 1; j < nodeCount; ++j)
                if (Analysis::condensationEntry(k, j))
                    for (int l = 0; l < Lanes; ++l)
                        a[i][j][l] -= linear.factor[i][k][l] * a[k][j][l];
        }
    }
    for (int i = 0; i < Analysis::triodeNodeCount; ++i)
        for (int j = 0; j < Analysis::triodeNodeCount; ++j)
            for (int l = 0; l < Lanes; ++l)
                linear.reduced[i][j][l] = a[Analysis::condensedCount + i][Analysis::condensedCount + j][l];
    linear.sampleRate = sampleRate;
    linear.valid = true;
}

// A branch carries y (va - vb) - h from a to b; its currents leaving each node are written as J v - source, with
// fixed terminals moved into the source. Terms through ground are zero and left out.
template <typename Circuit, int Lanes>
void NodalNewtonSolver<Circuit, Lanes>::formSources() noexcept
{
    auto& node = sources.node;
    // A node's first term is stored rather than added to a zero, and only nodes without any term are cleared.
    const auto accumulate = [&]<int n, int term>(int l, double value) VANTOR_NODAL_INLINE {
        if constexpr (Analysis::firstSourceTerm(n) == term)
            node[n][l] = value;
        else
            node[n][l] += value;
    };
    NodalDetail::unrolled<nodeCount>([&](auto nodeIndex) VANTOR_NODAL_INLINE {
        if constexpr (Analysis::firstSourceTerm(decltype(nodeIndex)::value) < 0)
            for (int l = 0; l < Lanes; ++l)
                node[decltype(nodeIndex)::value][l] = 0.0;
    });

    NodalDetail::unrolled<Analysis::resistorCount>([&](auto index) VANTOR_NODAL_INLINE {
        constexpr int ri = decltype(index)::value;
        constexpr NodalBranch r = Circuit::resistors[ri];
        for (int l = 0; l < Lanes; ++l) {
            if constexpr (Analysis::resistorDrivesA(r))
                accumulate.template operator()<r.a.index, 2 * ri>(l, component[r.component][l] *
                                                                         fixedVoltage<r.b>(inputNow, component, l));
            if constexpr (Analysis::resistorDrivesB(r))
                accumulate.template operator()<r.b.index, 2 * ri + 1>(l, component[r.component][l] *
                                                                             fixedVoltage<r.a>(inputNow, component, l));
        }
    });

    NodalDetail::unrolled<capacitorCount>([&](auto index) VANTOR_NODAL_INLINE {
        constexpr int c = decltype(index)::value;
        constexpr int term = 2 * Analysis::resistorCount + 4 * c;
        constexpr NodalBranch branch = Circuit::capacitors[c];
        for (int l = 0; l < Lanes; ++l) {
            const double y = linear.capacitorConductance[c][l];
            const double history = capacitorHistory[c][l];
            if constexpr (Analysis::isNode(branch.a)) {
                accumulate.template operator()<branch.a.index, term>(l, history);
                if constexpr (Analysis::resistorDrivesA(branch))
                    accumulate.template operator()<branch.a.index, term + 1>(
                        l, y * fixedVoltage<branch.b>(inputNow, component, l));
            }
            if constexpr (Analysis::isNode(branch.b)) {
                accumulate.template operator()<branch.b.index, term + 2>(l, -history);
                if constexpr (Analysis::resistorDrivesB(branch))
                    accumulate.template operator()<branch.b.index, term + 3>(
                        l, y * fixedVoltage<branch.a>(inputNow, component, l));
            }
        }
    });

    // The forward half of the condensation, on this sample's sources.
    NodalDetail::unrolled<Analysis::condensedCount>([&](auto pivotIndex) VANTOR_NODAL_INLINE {
        constexpr int k = decltype(pivotIndex)::value;
        NodalDetail::unrolled<nodeCount>([&](auto rowIndex) VANTOR_NODAL_INLINE {
            constexpr int i = decltype(rowIndex)::value;
            if constexpr (i > k && Analysis::condensationEntry(i, k))
                for (int l = 0; l < Lanes; ++l)
                    node[Analysis::orderedNode(i)][l] -= linear.factor[i][k][l] * node[Analysis::orderedNode(k)][l];
        });
    });
}

template <typename Circuit, int Lanes>
template <int t>
void NodalNewtonSolver<Circuit, Lanes>::evaluateTriode(TriodeCurrents& out) const noexcept
{
    constexpr NodalTriode triode = Circuit::triodes[t];
    const double* vg = electrodeVoltages<triode.grid>();
    const double* vk = electrodeVoltages<triode.cathode>();
    const double* vp = electrodeVoltages<triode.plate>();
    const TriodeLaws& laws = triodeLaws[static_cast<Index>(t)];
    const ModelSet& set = *modelSets[static_cast<Index>(t)];
    if constexpr (Lanes == 1) {
        // The laws the solver knows are evaluated inline; any other model goes through its virtual call.
        if (laws.grid != nullptr)
            laws.grid->evaluate(vg[0], vk[0], vp[0], out.ig, out.gg, out.gk, out.gp);
        else
            set.gridCurrentModel->getCurrentAndDerivatives(vg[0], vk[0], vp[0], out.ig, out.gg, out.gk, out.gp);
        if (laws.plate != nullptr)
            laws.plate->evaluate(vg[0], vk[0], vp[0], out.ip, out.pg, out.pk, out.pp);
        else
            set.plateCurrentModel->getCurrentAndDerivatives(vg[0], vk[0], vp[0], out.ip, out.pg, out.pk, out.pp);
    } else {
        // A model the solver does not know: its virtual call, its results taken up as values.
        const auto throughVirtualCall = [&](const auto& model, Value& current, Value& dg, Value& dk, Value& dp)
                                            VANTOR_NODAL_INLINE {
                                                alignas(32) double i[Lanes], g[Lanes], k[Lanes], p[Lanes];
                                                model.getCurrentAndDerivatives(vg, vk, vp, i, g, k, p);
                                                loadValue(current, i);
                                                loadValue(dg, g);
                                                loadValue(dk, k);
                                                loadValue(dp, p);
                                            };
        // The laws the solver knows are evaluated inline, in the vector width this solve was compiled for, and their
        // results stay vector values up to the stamps; any other model goes through its virtual call.
        if (laws.gridInline) {
            if (laws.gridLinearTerms)
                VectorizedTriodeKernels::gridPacks<true>(laws.grid, vg, vk, out.ig, out.gg, out.gk, out.gp);
            else
                VectorizedTriodeKernels::gridPacks<false>(laws.grid, vg, vk, out.ig, out.gg, out.gk, out.gp);
        } else {
            throughVirtualCall(*set.gridCurrentModel, out.ig, out.gg, out.gk, out.gp);
        }
        if (laws.plateInline) {
            if (laws.plateQuadraticDrive)
                VectorizedTriodeKernels::platePacks<true>(laws.plate, vg, vk, vp, out.ip, out.pg, out.pk, out.pp);
            else
                VectorizedTriodeKernels::platePacks<false>(laws.plate, vg, vk, vp, out.ip, out.pg, out.pk, out.pp);
        } else {
            throughVirtualCall(*set.plateCurrentModel, out.ip, out.pg, out.pk, out.pp);
        }
    }
}

template <typename Circuit, int Lanes>
template <int i, int j>
void NodalNewtonSolver<Circuit, Lanes>::addStamps(Value& value, const TriodeCurrents* currents) noexcept
{
    NodalDetail::unrolled<triodeCount>([&](auto triodeIndexConstant) VANTOR_NODAL_INLINE {
        constexpr NodalTriode triode = Circuit::triodes[decltype(triodeIndexConstant)::value];
        const TriodeCurrents& c = currents[decltype(triodeIndexConstant)::value];
        const auto row = [&]<NodalTerminal rowTerminal, bool negated>(const Value& current, const Value& dg,
                                                                      const Value& dk,
                                                                      const Value& dp) VANTOR_NODAL_INLINE {
            if constexpr (Analysis::isNode(rowTerminal) && Analysis::triodeIndex(rowTerminal.index) == i) {
                const auto add = [&](const Value& term) VANTOR_NODAL_INLINE {
                    if constexpr (negated)
                        value += -term;
                    else
                        value += term;
                };
                const auto column = [&]<NodalTerminal electrode>(const Value& d) VANTOR_NODAL_INLINE {
                    if constexpr (Analysis::isNode(electrode) && Analysis::triodeIndex(electrode.index) == j)
                        add(d);
                };
                if constexpr (j < 0) {
                    add(current);
                } else {
                    column.template operator()<triode.grid>(dg);
                    column.template operator()<triode.cathode>(dk);
                    column.template operator()<triode.plate>(dp);
                }
            }
        };
        row.template operator()<triode.grid, false>(c.ig, c.gg, c.gk, c.gp);
        row.template operator()<triode.plate, false>(c.ip, c.pg, c.pk, c.pp);
        row.template operator()<triode.cathode, true>(c.ig, c.gg, c.gk, c.gp);
        row.template operator()<triode.cathode, true>(c.ip, c.pg, c.pk, c.pp);
    });
}

// One Newton step on the condensed system; only entries of the compile-time pattern are touched, in the order of a
// dense elimination, so the skipped terms are exactly the zero ones.
template <typename Circuit, int Lanes>
template <bool fullStep>
bool NodalNewtonSolver<Circuit, Lanes>::newtonIteration(double limitVolts) noexcept
{
    using NodalDetail::unrolled;
    alignas(32) NewtonMatrix jacobian;
    alignas(32) double residual[Analysis::activeSlots][Lanes];
    // The triodes first, then each entry of the Newton matrix and each residual row formed whole (linear part, then
    // the triodes' stamps) and stored once.
    TriodeCurrents currents[triodeCount > 0 ? triodeCount : 1];
    unrolled<triodeCount>([&](auto triodeIndexConstant) VANTOR_NODAL_INLINE {
        evaluateTriode<decltype(triodeIndexConstant)::value>(currents[decltype(triodeIndexConstant)::value]);
    });
    unrolled<Analysis::triodeNodeCount>([&](auto rowIndex) VANTOR_NODAL_INLINE {
        constexpr int i = decltype(rowIndex)::value;
        Value r;
        loadValue(r, sources.node[Analysis::triodeNode(i)]);
        r = -r;
        unrolled<Analysis::triodeNodeCount>([&](auto columnIndex) VANTOR_NODAL_INLINE {
            constexpr int j = decltype(columnIndex)::value;
            // Each entry of the linear matrix is read once for both the residual and the Newton matrix.
            if constexpr (Analysis::linearEntry(i, j)) {
                Value entry, voltage;
                loadValue(entry, linear.reduced[i][j]);
                loadValue(voltage, iterate[j]);
                r += entry * voltage;
                addStamps<i, j>(entry, currents);
                storeValue(jacobian[i][j], entry);
            } else if constexpr (Analysis::jacobianEntry(i, j)) {
                Value entry{};
                addStamps<i, j>(entry, currents);
                storeValue(jacobian[i][j], entry);
            }
        });
        addStamps<i, -1>(r, currents);
        storeValue(residual[i], r);
    });

    // Gaussian elimination in the fixed elimination order without pivoting: the reduced nodal matrix keeps a dominant
    // positive diagonal (conductances plus the triodes' own slopes), and a fixed order keeps the lanes in step for
    // vector code. A row below pivot k becomes pivot * row - entry * pivot row, which keeps divisions off the
    // elimination's dependency chain; the pivots' reciprocals are independent of each other and taken only for the
    // back substitution. The rows grow by a product of at most triodeNodeCount pivots, far inside the double range.
    unrolled<Analysis::triodeNodeCount>([&](auto pivotIndex) VANTOR_NODAL_INLINE {
        constexpr int k = decltype(pivotIndex)::value;
        unrolled<Analysis::triodeNodeCount>([&](auto rowIndex) VANTOR_NODAL_INLINE {
            constexpr int i = decltype(rowIndex)::value;
            if constexpr (i > k && Analysis::jacobianEntry(i, k)) {
                alignas(32) double entry[Lanes];
                for (int l = 0; l < Lanes; ++l)
                    entry[l] = jacobian[i][k][l];
                unrolled<Analysis::triodeNodeCount>([&](auto columnIndex) VANTOR_NODAL_INLINE {
                    constexpr int j = decltype(columnIndex)::value;
                    if constexpr (j > k && Analysis::jacobianEntry(k, j))
                        for (int l = 0; l < Lanes; ++l)
                            jacobian[i][j][l] = jacobian[k][k][l] * jacobian[i][j][l] - entry[l] * jacobian[k][j][l];
                    else if constexpr (j > k && Analysis::jacobianEntry(i, j))
                        for (int l = 0; l < Lanes; ++l)
                            jacobian[i][j][l] *= jacobian[k][k][l];
                });
                for (int l = 0; l < Lanes; ++l)
                    residual[i][l] = jacobian[k][k][l] * residual[i][l] - entry[l] * residual[k][l];
            }
        });
    });

    // Each row is scaled by its pivot's reciprocal as soon as its elimination is done, so the divisions overlap the
    // rest of the elimination and the back substitution's chain is one product and one difference per row.
    unrolled<Analysis::triodeNodeCount>([&](auto pivotIndex) VANTOR_NODAL_INLINE {
        constexpr int k = decltype(pivotIndex)::value;
        alignas(32) double inversePivot[Lanes];
        for (int l = 0; l < Lanes; ++l)
            inversePivot[l] = 1.0 / jacobian[k][k][l];
        unrolled<Analysis::triodeNodeCount>([&](auto columnIndex) VANTOR_NODAL_INLINE {
            constexpr int j = decltype(columnIndex)::value;
            if constexpr (j > k && Analysis::jacobianEntry(k, j))
                for (int l = 0; l < Lanes; ++l)
                    jacobian[k][j][l] *= inversePivot[l];
        });
        for (int l = 0; l < Lanes; ++l)
            residual[k][l] *= inversePivot[l];
    });

    unrolled<Analysis::triodeNodeCount>([&](auto reverseIndex) VANTOR_NODAL_INLINE {
        constexpr int k = Analysis::triodeNodeCount - 1 - decltype(reverseIndex)::value;
        unrolled<Analysis::triodeNodeCount>([&](auto columnIndex) VANTOR_NODAL_INLINE {
            constexpr int j = decltype(columnIndex)::value;
            if constexpr (j > k && Analysis::jacobianEntry(k, j))
                for (int l = 0; l < Lanes; ++l)
                    residual[k][l] -= jacobian[k][j][l] * residual[j][l];
        });
    });

    // Every update counts, a NaN never passes; kept as lane masks so the test stays in vector registers.
    alignas(32) std::int64_t outside[Lanes] = {};
    unrolled<Analysis::triodeNodeCount>([&](auto nodeIndex) VANTOR_NODAL_INLINE {
        constexpr int k = decltype(nodeIndex)::value;
        for (int l = 0; l < Lanes; ++l) {
            iterate[k][l] -= fullStep ? residual[k][l] : scale[l] * residual[k][l];
            outside[l] |= std::abs(residual[k][l]) <= limitVolts ? 0 : 1;
        }
    });
    std::int64_t anyOutside = 0;
    for (int l = 0; l < Lanes; ++l)
        anyOutside |= outside[l];
    return anyOutside == 0;
}

template <typename Circuit, int Lanes>
void NodalNewtonSolver<Circuit, Lanes>::beginSample(const double* laneInputs, SampleProgress& progress) noexcept
{
    for (int l = 0; l < Lanes; ++l)
        inputNow[l] = laneInputs[l];
    takeUpComponents();
    formSources();
    // The iterate already holds the start value (see commit).
    for (int l = 0; l < Lanes; ++l)
        scale[l] = 1.0;
    progress = SampleProgress{};
    progress.limit = iterationLimit;
}

template <typename Circuit, int Lanes>
bool NodalNewtonSolver<Circuit, Lanes>::advanceSample(SampleProgress& progress) noexcept
{
    const double limitVolts = static_cast<double>(tolerance);
    ++progress.iterations;
    // One lane keeps a single copy of the iteration: there a second copy cost more than the product it saves.
    const bool converged =
        Lanes == 4 && progress.attempts == 1 ? newtonIteration<true>(limitVolts) : newtonIteration<false>(limitVolts);
    if (converged) {
        commit();
        progress.converged = true;
        finishSample(progress);
        return true;
    }
    if (++progress.count <= progress.limit)
        return false;
    // The attempt is used up: the next one restarts from the previous sample's solution with a smaller step.
    progress.count = 0;
    progress.limit *= 2;
    ++progress.attempts;
    if (progress.limit >= failureLimit) {
        fail();
        finishSample(progress);
        return true;
    }
    NodalDetail::unrolled<Analysis::triodeNodeCount>([&](auto nodeIndex) VANTOR_NODAL_INLINE {
        constexpr int i = decltype(nodeIndex)::value;
        copyLanes(iterate[i], previous[Analysis::triodeNode(i)]);
    });
    for (int l = 0; l < Lanes; ++l)
        scale[l] *= stepMultiplier[static_cast<Index>(l)];
    return false;
}

template <typename Circuit, int Lanes>
void NodalNewtonSolver<Circuit, Lanes>::finishSample(const SampleProgress& progress) noexcept
{
    iterationCount.store(iterationCount.load(std::memory_order_relaxed) +
                             static_cast<std::uint64_t>(progress.iterations),
                         std::memory_order_relaxed);
    lastIterations.store(progress.iterations, std::memory_order_relaxed);
    lastAttempts.store(progress.attempts, std::memory_order_relaxed);
}

template <typename Circuit, int Lanes>
bool NodalNewtonSolver<Circuit, Lanes>::solveSample(const double* laneInputs) noexcept
{
    SampleProgress progress;
    beginSample(laneInputs, progress);
    while (!advanceSample(progress)) {
    }
    return progress.converged;
}

// The condensed nodes' voltages follow from the accepted iterate first; the capacitors' history sources then advance
// from the sample's branch voltages alone.
template <typename Circuit, int Lanes>
void NodalNewtonSolver<Circuit, Lanes>::commit() noexcept
{
    alignas(32) double next[Analysis::condensedSlots][Lanes];
    const auto voltageNow = [&]<int n>(int l) VANTOR_NODAL_INLINE {
        constexpr int p = Analysis::position[static_cast<Index>(n)];
        if constexpr (p >= Analysis::condensedCount)
            return iterate[p - Analysis::condensedCount][l];
        else
            return next[p][l];
    };
    // The back half of the condensation, last eliminated first.
    NodalDetail::unrolled<Analysis::condensedCount>([&](auto reverseIndex) VANTOR_NODAL_INLINE {
        constexpr int k = Analysis::condensedCount - 1 - decltype(reverseIndex)::value;
        constexpr int n = Analysis::orderedNode(k);
        alignas(32) double v[Lanes];
        for (int l = 0; l < Lanes; ++l)
            v[l] = sources.node[n][l];
        NodalDetail::unrolled<nodeCount>([&](auto columnIndex) VANTOR_NODAL_INLINE {
            constexpr int j = decltype(columnIndex)::value;
            if constexpr (j > k && Analysis::condensationEntry(k, j))
                for (int l = 0; l < Lanes; ++l)
                    v[l] -= linear.upper[k][j][l] * voltageNow.template operator()<Analysis::orderedNode(j)>(l);
        });
        for (int l = 0; l < Lanes; ++l)
            next[k][l] = v[l] * linear.inversePivot[k][l];
    });
    NodalDetail::unrolled<capacitorCount>([&](auto capacitorIndex) VANTOR_NODAL_INLINE {
        constexpr int c = decltype(capacitorIndex)::value;
        constexpr NodalBranch branch = Circuit::capacitors[c];
        const auto now = [&]<NodalTerminal t>(int l) VANTOR_NODAL_INLINE {
            if constexpr (Analysis::isNode(t))
                return voltageNow.template operator()<t.index>(l);
            else
                return fixedVoltage<t>(inputNow, component, l);
        };
        for (int l = 0; l < Lanes; ++l) {
            const double u = now.template operator()<branch.a>(l) - now.template operator()<branch.b>(l);
            capacitorHistory[c][l] = linear.capacitorTwiceConductance[c][l] * u - capacitorHistory[c][l];
        }
    });
    NodalDetail::unrolled<Analysis::triodeNodeCount>([&](auto nodeIndex) VANTOR_NODAL_INLINE {
        constexpr int i = decltype(nodeIndex)::value;
        using VectorizedTriodeKernels::load;
        using VectorizedTriodeKernels::store;
        if constexpr (Lanes == 4) {
            VectorizedTriodeKernels::Pack<double> accepted, before;
            load<double>(accepted, iterate[i]);
            load<double>(before, previous[Analysis::triodeNode(i)]);
            store<double>(previous[Analysis::triodeNode(i)], accepted);
            store<double>(iterate[i], 2.0 * accepted - before);
        } else {
            const double accepted = iterate[i][0];
            const double before = previous[Analysis::triodeNode(i)][0];
            previous[Analysis::triodeNode(i)][0] = accepted;
            iterate[i][0] = 2.0 * accepted - before;
        }
    });
    NodalDetail::unrolled<Analysis::condensedCount>([&](auto index) VANTOR_NODAL_INLINE {
        constexpr int k = decltype(index)::value;
        copyLanes(previous[Analysis::orderedNode(k)], next[k]);
    });
    copyLanes(inputPrevious, inputNow);
}

template <typename Circuit, int Lanes>
void NodalNewtonSolver<Circuit, Lanes>::fail() noexcept
{
    reset();
    failureCount.store(failureCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

} // namespace Vantor
