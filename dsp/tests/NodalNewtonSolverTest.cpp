#include "dsp/NodalNewtonSolver.h"
#include "dsp/tests/ForwardingTubeModels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>

namespace {

using namespace Vantor;
using Vantor::testing::ForwardingGrid;
using Vantor::testing::ForwardingPlate;
using T = NodalTerminal;
using K = NodalComponentKind;

// Plate current A atan(vp - vg): Newton on it overshoots from far away, the classic case that needs damping.
class ArctangentPlateModel final : public TriodePlateCurrentModel
{
public:
    std::span<const double> getParameters() const noexcept override { return {}; }
    double getCurrent(double vg, double, double vp) const noexcept override { return scale * std::atan(vp - vg); }
    double getDerivativeVp(double vg, double, double vp) const noexcept override
    {
        return scale / (1.0 + (vp - vg) * (vp - vg));
    }
    double getDerivativeVg(double vg, double vk, double vp) const noexcept override
    {
        return -getDerivativeVp(vg, vk, vp);
    }
    double getDerivativeVk(double, double, double) const noexcept override { return 0.0; }
    void getCurrentAndDerivatives(double vg, double vk, double vp, double& current, double& dvg, double& dvk,
                                  double& dvp) const noexcept override
    {
        current = getCurrent(vg, vk, vp);
        dvp = getDerivativeVp(vg, vk, vp);
        dvg = -dvp;
        dvk = 0.0;
    }
    double scale = 1e-3;
};

const QuadraticToLinearTriodeGridCurrentModel noGridCurrent({0.0, 0.0, 0.0, 1.0});
const ArctangentPlateModel arctangentPlate;
const TriodeModelSet arctangentSet{&noGridCurrent, &arctangentPlate, {}};

// One node P: the arctangent "triode" from P to ground and a 1 Gohm leak; its solution follows the input.
struct ArctangentCircuit
{
    static constexpr int nodeCount = 1;
    static constexpr int componentCount = 1;
    static constexpr std::array<K, 1> componentKinds{K::resistance};
    static constexpr std::array<NodalBranch, 1> resistors{{{T::node(0), T::ground(), 0}}};
    static constexpr std::array<NodalBranch, 0> capacitors{};
    static constexpr std::array<NodalTriode, 1> triodes{{{T::input(), T::ground(), T::node(0)}}};
    static constexpr std::array<int, 1> newtonNodes{0};
};

TEST(NodalNewtonSolverTest, RestartsWithSmallerStepsWithinTheAttemptBudget)
{
    struct Row
    {
        double input;
        bool converges;
        int attempts, minIterations, maxIterations;
    };
    // From 0 V the full Newton step on atan diverges beyond about 1.39 V, the 0.72 step beyond about 1.9 V and the
    // 0.5184 step beyond about 2.3 V.
    const Row rows[] = {{1.0, true, 1, 2, 10}, {1.6, true, 2, 11, 29}, {2.2, true, 3, 30, 66}, {5.0, false, 4, 66, 66}};
    for (const auto& row : rows) {
        NodalNewtonSolver<ArctangentCircuit, 1> solver;
        solver.setModelSet(0, &arctangentSet);
        solver.setComponent(0, 0, 1e9);
        EXPECT_EQ(solver.solve(&row.input), row.converges) << row.input;
        EXPECT_EQ(solver.getLastAttempts(), row.attempts) << row.input;
        EXPECT_GE(solver.getLastIterations(), row.minIterations) << row.input;
        EXPECT_LE(solver.getLastIterations(), row.maxIterations) << row.input;
        EXPECT_EQ(solver.getFailureCount(), row.converges ? 0u : 1u) << row.input;
        if (row.converges)
            EXPECT_NEAR(solver.getOutput(0, 0), row.input, 1e-3) << row.input;
        else
            EXPECT_EQ(solver.getOutput(0, 0), 0.0) << row.input;
    }
}

TEST(NodalNewtonSolverTest, FailureReturnsToRestAndHandsOnTheRestVoltage)
{
    NodalNewtonSolver<ArctangentCircuit, 1> solver;
    solver.setModelSet(0, &arctangentSet);
    solver.setComponent(0, 0, 1e9);
    const double rest = 0.25;
    solver.setRestVoltages(0, &rest, true);
    const double input = 0.5;
    ASSERT_TRUE(solver.solve(&input));
    const double nan = std::nan("");
    EXPECT_FALSE(solver.solve(&nan));
    EXPECT_EQ(solver.getOutput(0, 0), rest);
    EXPECT_EQ(solver.getFailureCount(), 1u);
    // The next sample starts from rest: its prediction is the rest voltage, one step away from the solution.
    ASSERT_TRUE(solver.solve(&rest));
    EXPECT_EQ(solver.getLastAttempts(), 1);
    EXPECT_NEAR(solver.getOutput(0, 0), rest, 1e-9);
}

// Input - R - N1 - R - N2 - C - ground, with N1 linear or Newton: the elimination must not change the result, and
// both must equal the trapezoidal (bilinear) recursion of the RC low-pass.
template <bool linearMiddle>
struct LadderCircuit
{
    static constexpr int nodeCount = 2;
    static constexpr int componentCount = 2;
    static constexpr std::array<K, 2> componentKinds{K::resistance, K::capacitance};
    static constexpr std::array<NodalBranch, 2> resistors{{{T::input(), T::node(0), 0}, {T::node(0), T::node(1), 0}}};
    static constexpr std::array<NodalBranch, 1> capacitors{{{T::node(1), T::ground(), 1}}};
    static constexpr std::array<NodalTriode, 0> triodes{};
    static constexpr std::array<int, linearMiddle ? 1 : 2> newtonNodes = [] {
        if constexpr (linearMiddle)
            return std::array<int, 1>{1};
        else
            return std::array<int, 2>{0, 1};
    }();
};

TEST(NodalNewtonSolverTest, LinearNodesAndCapacitorsMatchTheTrapezoidalRecursion)
{
    NodalNewtonSolver<LadderCircuit<true>, 4> eliminated;
    NodalNewtonSolver<LadderCircuit<false>, 4> full;
    const double r = 5e3, c = 100e-9, fs = 48000.0;
    for (int lane = 0; lane < 4; ++lane) {
        eliminated.setComponent(0, lane, r * (lane + 1));
        eliminated.setComponent(1, lane, c);
        full.setComponent(0, lane, r * (lane + 1));
        full.setComponent(1, lane, c);
    }
    eliminated.setSampleRate(static_cast<float>(fs));
    full.setSampleRate(static_cast<float>(fs));
    double y[4] = {}, xPrevious = 0.0;
    for (int n = 0; n < 200; ++n) {
        const double x = std::sin(0.05 * n) + (n == 20 ? 1.0 : 0.0);
        const double inputs[4] = {x, x, x, x};
        ASSERT_TRUE(eliminated.solve(inputs));
        ASSERT_TRUE(full.solve(inputs));
        for (int lane = 0; lane < 4; ++lane) {
            // H(s) = 1 / (1 + 2 R C s) under s = 2 fs (1 - z^-1) / (1 + z^-1).
            const double k = 2.0 * static_cast<double>(static_cast<float>(fs)) * 2.0 * r * (lane + 1) * c;
            y[lane] = ((x + xPrevious) - (1.0 - k) * y[lane]) / (1.0 + k);
            EXPECT_NEAR(eliminated.getOutput(1, lane), y[lane], 1e-9) << "n " << n << " lane " << lane;
            EXPECT_NEAR(full.getOutput(1, lane), eliminated.getOutput(1, lane), 1e-12);
            EXPECT_NEAR(full.getOutput(0, lane), eliminated.getOutput(0, lane), 1e-12);
            EXPECT_NEAR(eliminated.getOutput(0, lane), 0.5 * (x + y[lane]), 1e-9);
        }
        xPrevious = x;
    }
}

// The trapezoidal rule on C dv/dt = i with i = (x - v) / (2 R): v[n] = v[n-1] + (i[n] + i[n-1]) / (2 fs C), where
// i[n-1] is the current that flowed with the resistance and rate of sample n - 1.
TEST(NodalNewtonSolverTest, ComponentAndRateChangesBetweenSamplesTakeEffectAtTheNextSample)
{
    NodalNewtonSolver<LadderCircuit<true>, 4> solver;
    double r[4], c[4], v[4] = {}, current[4] = {};
    for (int lane = 0; lane < 4; ++lane) {
        r[lane] = 4e3 * (lane + 1);
        c[lane] = 50e-9 * (lane + 1);
        solver.setComponent(0, lane, r[lane]);
        solver.setComponent(1, lane, c[lane]);
    }
    float fs = 48000.0f;
    solver.setSampleRate(fs);
    for (int n = 0; n < 400; ++n) {
        switch (n) {
        case 50: // one lane's resistor
            r[1] = 33e3;
            solver.setComponent(0, 1, r[1]);
            break;
        case 120: // a capacitor on two lanes
            c[0] = 220e-9;
            c[3] = 10e-9;
            solver.setComponent(1, 0, c[0]);
            solver.setComponent(1, 3, c[3]);
            break;
        case 200:
            fs = 96000.0f;
            solver.setSampleRate(fs);
            break;
        case 260: // rewriting an unchanged value, then a change back within the same sample
            solver.setComponent(0, 2, r[2]);
            solver.setComponent(0, 3, 1e3);
            solver.setComponent(0, 3, r[3]);
            break;
        case 300:
            r[2] = 1e3;
            solver.setComponent(0, 2, r[2]);
            break;
        }
        const double x = std::sin(0.07 * n) + (n % 97 == 0 ? 0.5 : 0.0);
        const double inputs[4] = {x, x, x, x};
        ASSERT_TRUE(solver.solve(inputs));
        for (int lane = 0; lane < 4; ++lane) {
            const double a = 1.0 / (2.0 * static_cast<double>(fs) * c[lane]);
            const double g = 1.0 / (2.0 * r[lane]);
            v[lane] = (v[lane] + a * (g * x + current[lane])) / (1.0 + a * g);
            current[lane] = g * (x - v[lane]);
            ASSERT_NEAR(solver.getOutput(1, lane), v[lane], 1e-9) << "n " << n << " lane " << lane;
        }
    }
}

// Supply - C - N - R - input: the capacitor carries its state current across a change of its capacitance, of the
// rate and of the supply, and its previous branch voltage is always taken at the supply's present value (a new supply
// voltage does not kick the capacitor): i[n] = y (u[n] - u[n-1]) - i[n-1] with u = V - v and y = 2 fs C of sample n.
struct SupplyCapacitorCircuit
{
    static constexpr int nodeCount = 1;
    static constexpr int componentCount = 3;
    static constexpr std::array<K, 3> componentKinds{K::voltage, K::capacitance, K::resistance};
    static constexpr std::array<NodalBranch, 1> resistors{{{T::node(0), T::input(), 2}}};
    static constexpr std::array<NodalBranch, 1> capacitors{{{T::supply(0), T::node(0), 1}}};
    static constexpr std::array<NodalTriode, 0> triodes{};
    static constexpr std::array<int, 1> newtonNodes{0};
};

TEST(NodalNewtonSolverTest, CapacitorOnASupplyCarriesItsStateAcrossChanges)
{
    NodalNewtonSolver<SupplyCapacitorCircuit, 4> solver;
    double supply[4], c[4], v[4], current[4] = {};
    const double r = 10e3;
    for (int lane = 0; lane < 4; ++lane) {
        supply[lane] = 10.0 * (lane + 1);
        c[lane] = 100e-9 * (lane + 1);
        v[lane] = 0.0;
        solver.setComponent(0, lane, supply[lane]);
        solver.setComponent(1, lane, c[lane]);
        solver.setComponent(2, lane, r);
    }
    const double restVoltages[1] = {0.0};
    for (int lane = 0; lane < 4; ++lane)
        solver.setRestVoltages(lane, restVoltages, true);
    float fs = 48000.0f;
    solver.setSampleRate(fs);
    for (int n = 0; n < 300; ++n) {
        if (n == 40) { // one lane's supply
            supply[2] = -5.0;
            solver.setComponent(0, 2, supply[2]);
        }
        if (n == 90) { // a capacitance and a supply in the same sample
            c[0] = 330e-9;
            supply[1] = 50.0;
            solver.setComponent(1, 0, c[0]);
            solver.setComponent(0, 1, supply[1]);
        }
        if (n == 150) {
            fs = 96000.0f;
            solver.setSampleRate(fs);
        }
        if (n == 220) { // the first sample sees an unchanged supply; a resistor alone changes nothing here
            solver.setComponent(2, 3, r);
        }
        const double x = std::sin(0.1 * n);
        const double inputs[4] = {x, x, x, x};
        ASSERT_TRUE(solver.solve(inputs));
        for (int lane = 0; lane < 4; ++lane) {
            const double y = 2.0 * static_cast<double>(fs) * c[lane];
            const double uBefore = supply[lane] - v[lane];
            // (v - x) / R = y (V - v - uBefore) - i[n-1]
            v[lane] = (y * (supply[lane] - uBefore) - current[lane] + x / r) / (y + 1.0 / r);
            current[lane] = (v[lane] - x) / r;
            ASSERT_NEAR(solver.getOutput(0, lane), v[lane], 1e-9) << "n " << n << " lane " << lane;
        }
        if (n == 60) {
            EXPECT_GT(std::abs(v[0]), 0.1); // the node follows the input through R, against C
        }
    }
}

TEST(NodalNewtonSolverTest, ResistancesAboveTheOpenLimitAreHeldAsZeroConductance)
{
    NodalNewtonSolver<LadderCircuit<true>, 4> solver;
    struct Row
    {
        double ohms, held;
    };
    const Row rows[] = {{9.99e8, 0.0}, {1e8 * (1.0 + 1e-15), 0.0}, {1e8, 1e-8}, {1.0, 1.0}, {2e3, 5e-4}};
    for (const auto& row : rows) {
        solver.setComponent(0, 2, row.ohms);
        EXPECT_EQ(solver.getComponent(0, 2), row.held) << row.ohms;
    }
    solver.setComponent(1, 2, 0.0);
    EXPECT_EQ(solver.getComponent(1, 2), 0.0);
    solver.setComponent(1, 2, 1e-9);
    EXPECT_EQ(solver.getComponent(1, 2), 1e-9);
}

// A common-cathode stage: supply - RP - P, K - RK || CK - ground, the grid at the input.
struct CommonCathodeCircuit
{
    static constexpr int nodeCount = 2;
    static constexpr int componentCount = 4;
    static constexpr std::array<K, 4> componentKinds{K::voltage, K::resistance, K::resistance, K::capacitance};
    static constexpr std::array<NodalBranch, 2> resistors{
        {{T::supply(0), T::node(0), 1}, {T::node(1), T::ground(), 2}}};
    static constexpr std::array<NodalBranch, 1> capacitors{{{T::node(1), T::ground(), 3}}};
    static constexpr std::array<NodalTriode, 1> triodes{{{T::input(), T::node(1), T::node(0)}}};
    static constexpr std::array<int, 2> newtonNodes{0, 1};
};

// Forwards to a model through its virtual call only, so a solver given these takes the generic path.
class ForwardingVectorPlate final : public VectorizedTriodePlateCurrentModel<double, 2>
{
public:
    explicit ForwardingVectorPlate(const VectorizedTriodePlateCurrentModel<double, 2>& m) : model(m) {}
    std::span<const double> getParameters(int lane) const noexcept override { return model.getParameters(lane); }
    void getCurrentAndDerivatives(const double* vg, const double* vk, const double* vp, double* i, double* dg,
                                  double* dk, double* dp) const noexcept override
    {
        model.getCurrentAndDerivatives(vg, vk, vp, i, dg, dk, dp);
    }
    const VectorizedTriodePlateCurrentModel<double, 2>& model;
};

class ForwardingVectorGrid final : public VectorizedTriodeGridCurrentModel<double, 2>
{
public:
    explicit ForwardingVectorGrid(const VectorizedTriodeGridCurrentModel<double, 2>& m) : model(m) {}
    std::span<const double> getParameters(int lane) const noexcept override { return model.getParameters(lane); }
    void getCurrentAndDerivatives(const double* vg, const double* vk, const double* vp, double* i, double* dg,
                                  double* dk, double* dp) const noexcept override
    {
        model.getCurrentAndDerivatives(vg, vk, vp, i, dg, dk, dp);
    }
    const VectorizedTriodeGridCurrentModel<double, 2>& model;
};

const VantorTriodePlateParameters stagePlate{92.0, 2.202666576e-7, 0.42, 1.6743249e-6, 14.645};
const QuadraticToLinearTriodeGridParameters stageGrid{0.0002152147111422227, 1e-5, 0.0, 5.0};

template <int Lanes>
void loadCommonCathode(NodalNewtonSolver<CommonCathodeCircuit, Lanes>& solver)
{
    for (int lane = 0; lane < Lanes; ++lane) {
        solver.setComponent(0, lane, 300.0 + 10.0 * lane);
        solver.setComponent(1, lane, 100e3 * (lane + 1));
        solver.setComponent(2, lane, 1.5e3 + 300.0 * lane);
        solver.setComponent(3, lane, lane == 3 ? 0.0 : 1e-6);
    }
    solver.setSampleRate(192000.0f);
}

// The solver evaluates the laws it knows inline, in the vector width of the build it runs (leaving out terms that are
// zero in every lane); a model it does not know goes through the virtual call, which evaluates every term. Both give
// the same numbers through cut-off and grid current (bit for bit in a release build; compared to 4 ulp so that
// sanitizer builds, whose code generation differs, are held to it too), with grid laws whose linear and constant terms
// are there or zero.
class InlineTubeLawsTest : public ::testing::TestWithParam<QuadraticToLinearTriodeGridParameters>
{};

TEST_P(InlineTubeLawsTest, InlineTubeLawsMatchTheirVirtualCalls)
{
    const QuadraticToLinearTriodeGridParameters gridParameters = GetParam();
    const VectorizedVantorTriodePlateCurrentModelV2<double, 2> vectorPlate(
        {stagePlate, stagePlate, stagePlate, stagePlate});
    const VectorizedQuadraticToLinearTriodeGridCurrentModel<double, 2> vectorGrid(
        {gridParameters, gridParameters, gridParameters, gridParameters});
    const ForwardingVectorPlate forwardedVectorPlate(vectorPlate);
    const ForwardingVectorGrid forwardedVectorGrid(vectorGrid);
    ASSERT_NE(vectorPlate.getInlineLaw(), nullptr);
    ASSERT_NE(vectorGrid.getInlineLaw(), nullptr);
    ASSERT_EQ(forwardedVectorPlate.getInlineLaw(), nullptr);
    const VectorizedTriodeModelSet inlineSet{&vectorGrid, &vectorPlate, {}};
    const VectorizedTriodeModelSet virtualSet{&forwardedVectorGrid, &forwardedVectorPlate, {}};

    const VantorTriodePlateCurrentModelV2 plate(stagePlate);
    const QuadraticToLinearTriodeGridCurrentModel grid(gridParameters);
    const ForwardingPlate forwardedPlate(plate);
    const ForwardingGrid forwardedGrid(grid);
    ASSERT_TRUE(plate.isVantorV2Law());
    ASSERT_TRUE(grid.isQuadraticToLinearLaw());
    ASSERT_FALSE(forwardedPlate.isVantorV2Law());
    const TriodeModelSet inlineScalarSet{&grid, &plate, {}};
    const TriodeModelSet virtualScalarSet{&forwardedGrid, &forwardedPlate, {}};

    NodalNewtonSolver<CommonCathodeCircuit, 4> inlineSolver, virtualSolver;
    NodalNewtonSolver<CommonCathodeCircuit, 1> inlineScalar, virtualScalar;
    inlineSolver.setModelSet(0, &inlineSet);
    virtualSolver.setModelSet(0, &virtualSet);
    inlineScalar.setModelSet(0, &inlineScalarSet);
    virtualScalar.setModelSet(0, &virtualScalarSet);
    loadCommonCathode(inlineSolver);
    loadCommonCathode(virtualSolver);
    loadCommonCathode(inlineScalar);
    loadCommonCathode(virtualScalar);

    for (int n = 0; n < 3000; ++n) {
        // Swings from deep cut-off to well above the cathode, so every region of both laws is visited.
        const double x = 12.0 * std::sin(0.013 * n) + 2.0 * std::sin(0.31 * n);
        const double inputs[4] = {x, -0.5 * x, 0.25 * x, x + 1.0};
        ASSERT_EQ(inlineSolver.solve(inputs), virtualSolver.solve(inputs));
        ASSERT_EQ(inlineScalar.solve(inputs), virtualScalar.solve(inputs));
        for (int node = 0; node < 2; ++node) {
            for (int lane = 0; lane < 4; ++lane)
                ASSERT_DOUBLE_EQ(inlineSolver.getOutput(node, lane), virtualSolver.getOutput(node, lane))
                    << "n " << n << " node " << node << " lane " << lane;
            ASSERT_DOUBLE_EQ(inlineScalar.getOutput(node, 0), virtualScalar.getOutput(node, 0)) << "n " << n;
        }
    }
    EXPECT_EQ(inlineSolver.getIterationCount(), virtualSolver.getIterationCount());
    EXPECT_EQ(inlineSolver.getFailureCount(), 0u);
    EXPECT_EQ(inlineScalar.getIterationCount(), virtualScalar.getIterationCount());
}

INSTANTIATE_TEST_SUITE_P(GridLaws, InlineTubeLawsTest,
                         ::testing::Values(stageGrid, QuadraticToLinearTriodeGridParameters{0.0002152147111422227, 0.0,
                                                                                            0.0, 5.0}));

// A sample's start value is formed when the sample before it ends, so a reset and a failed sample must form it anew:
// after either, a used solver goes on exactly as a fresh one does, in value and in iterations.
template <int Lanes>
void expectResetAndFailureStartAsAFreshSolver(
    const typename NodalNewtonSolver<CommonCathodeCircuit, Lanes>::ModelSet& set)
{
    const auto input = [](int n, int lane) { return 12.0 * std::sin(0.013 * n + lane) + 2.0 * std::sin(0.31 * n); };
    const auto run = [&](NodalNewtonSolver<CommonCathodeCircuit, Lanes>& solver, int from, int count) {
        for (int n = from; n < from + count; ++n) {
            double inputs[Lanes];
            for (int lane = 0; lane < Lanes; ++lane)
                inputs[lane] = input(n, lane);
            solver.solve(inputs);
        }
    };
    const auto expectSame = [&](NodalNewtonSolver<CommonCathodeCircuit, Lanes>& used,
                                NodalNewtonSolver<CommonCathodeCircuit, Lanes>& fresh, const char* after) {
        const std::uint64_t usedBefore = used.getIterationCount();
        const std::uint64_t freshBefore = fresh.getIterationCount();
        for (int n = 0; n < 400; ++n) {
            run(used, n, 1);
            run(fresh, n, 1);
            for (int node = 0; node < 2; ++node)
                for (int lane = 0; lane < Lanes; ++lane)
                    ASSERT_EQ(used.getOutput(node, lane), fresh.getOutput(node, lane))
                        << after << " n " << n << " node " << node << " lane " << lane;
        }
        EXPECT_EQ(used.getIterationCount() - usedBefore, fresh.getIterationCount() - freshBefore) << after;
    };
    NodalNewtonSolver<CommonCathodeCircuit, Lanes> used, fresh, freshAfterFailure;
    for (auto* solver : {&used, &fresh, &freshAfterFailure}) {
        solver->setModelSet(0, &set);
        loadCommonCathode(*solver);
    }
    run(used, 1000, 700);
    used.reset();
    expectSame(used, fresh, "after a reset");

    run(used, 3000, 300);
    // No update is ever within a negative tolerance, so this sample fails after its attempts.
    used.setTolerance(-1.0f);
    const double inputs[4] = {1.0, 2.0, 3.0, 4.0};
    ASSERT_FALSE(used.solve(inputs));
    used.setTolerance(0.001f);
    expectSame(used, freshAfterFailure, "after a failed sample");
    EXPECT_EQ(used.getFailureCount(), 1u);
}

TEST(NodalNewtonSolverTest, ResetAndFailedSampleStartTheNextSamplesAsAFreshSolver)
{
    const VectorizedVantorTriodePlateCurrentModelV2<double, 2> vectorPlate(
        {stagePlate, stagePlate, stagePlate, stagePlate});
    const VectorizedQuadraticToLinearTriodeGridCurrentModel<double, 2> vectorGrid(
        {stageGrid, stageGrid, stageGrid, stageGrid});
    const VantorTriodePlateCurrentModelV2 plate(stagePlate);
    const QuadraticToLinearTriodeGridCurrentModel grid(stageGrid);
    expectResetAndFailureStartAsAFreshSolver<4>({&vectorGrid, &vectorPlate, {}});
    expectResetAndFailureStartAsAFreshSolver<1>({&grid, &plate, {}});
}

// Two common-cathode stages joined by an interstage network: P1 - C1 - X - R1 - Y - R2 || C2 - W - RG - G2, X, Y and W
// each shunted to ground. X is linear; Y and W are Newton nodes that no triode touches, so the solver condenses them
// (with the fill-in that couples P1 to G2); G2, the second grid, stays in the Newton system.
struct TwoStageCircuit
{
    enum Node : int
    {
        p1,
        k1,
        x,
        y,
        w,
        g2,
        p2,
        k2
    };
    enum Component : int
    {
        supply,
        rp1,
        rk1,
        ck1,
        c1,
        rx,
        r1,
        ry,
        cy,
        r2,
        c2,
        rw,
        rg,
        rp2,
        rk2,
        cp2
    };
    static constexpr int nodeCount = 8;
    static constexpr int componentCount = 16;
    static constexpr std::array<K, componentCount> componentKinds{
        K::voltage,    K::resistance, K::resistance,  K::capacitance, K::capacitance, K::resistance,
        K::resistance, K::resistance, K::capacitance, K::resistance,  K::capacitance, K::resistance,
        K::resistance, K::resistance, K::resistance,  K::capacitance};
    static constexpr std::array<NodalBranch, 10> resistors{{
        {T::supply(supply), T::node(p1), rp1},
        {T::node(k1), T::ground(), rk1},
        {T::node(x), T::ground(), rx},
        {T::node(x), T::node(y), r1},
        {T::node(y), T::ground(), ry},
        {T::node(y), T::node(w), r2},
        {T::node(w), T::ground(), rw},
        {T::node(w), T::node(g2), rg},
        {T::supply(supply), T::node(p2), rp2},
        {T::node(k2), T::ground(), rk2},
    }};
    static constexpr std::array<NodalBranch, 5> capacitors{{
        {T::node(k1), T::ground(), ck1},
        {T::node(p1), T::node(x), c1},
        {T::node(y), T::ground(), cy},
        {T::node(y), T::node(w), c2},
        {T::node(p2), T::ground(), cp2},
    }};
    static constexpr std::array<NodalTriode, 2> triodes{{
        {T::input(), T::node(k1), T::node(p1)},
        {T::node(g2), T::node(k2), T::node(p2)},
    }};
    static constexpr std::array<int, 7> newtonNodes{p1, k1, y, w, g2, p2, k2};
    static constexpr std::array<double, componentCount> values{
        300.0, 100e3, 1.5e3, 22e-6, 22e-9, 1e6, 100e3, 470e3, 470e-12, 220e3, 1e-9, 1e6, 33e3, 100e3, 820.0, 100e-12};
};

// Every node's currents, the trapezoidal companion currents of the capacitors and the tube laws at the accepted
// voltages included, sum to zero at every sample, on every lane, through a change of a condensed node's resistor.
// This holds the condensed nodes' closed form, the condensed sources and the fill-in of the condensation to the
// full circuit, independently of how the solver arranges the elimination.
template <int Lanes>
void checkTwoStageCurrentsBalance()
{
    using Circuit = TwoStageCircuit;
    using Solver = NodalNewtonSolver<Circuit, Lanes>;
    static_assert(Solver::triodeNodeCount == 5 && Solver::condensedCount == 3);
    const VantorTriodePlateCurrentModelV2 plate(stagePlate);
    const QuadraticToLinearTriodeGridCurrentModel grid(stageGrid);
    const VectorizedVantorTriodePlateCurrentModelV2<double, 2> vectorPlate(
        {stagePlate, stagePlate, stagePlate, stagePlate});
    const VectorizedQuadraticToLinearTriodeGridCurrentModel<double, 2> vectorGrid(
        {stageGrid, stageGrid, stageGrid, stageGrid});
    const TriodeModelSet scalarSet{&grid, &plate, {}};
    const VectorizedTriodeModelSet vectorSet{&vectorGrid, &vectorPlate, {}};

    auto solver = std::make_unique<Solver>();
    for (int t = 0; t < 2; ++t) {
        if constexpr (Lanes == 1)
            solver->setModelSet(t, &scalarSet);
        else
            solver->setModelSet(t, &vectorSet);
    }
    const float fs = 96000.0f;
    solver->setSampleRate(fs);
    solver->setTolerance(1e-7f);
    double value[Circuit::componentCount][Lanes];
    for (int c = 0; c < Circuit::componentCount; ++c)
        for (int lane = 0; lane < Lanes; ++lane) {
            // Lanes differ in the interstage network, so a lane mix-up shows.
            const bool interstage = c >= Circuit::c1 && c <= Circuit::rg;
            value[c][lane] = Circuit::values[static_cast<std::size_t>(c)] * (interstage ? 1.0 + 0.3 * lane : 1.0);
            solver->setComponent(c, lane, value[c][lane]);
        }

    double capacitorCurrent[5][Lanes] = {}, capacitorVoltage[5][Lanes] = {};
    for (int n = 0; n < 2000; ++n) {
        if (n == 900)
            for (int lane = 0; lane < Lanes; ++lane) {
                value[Circuit::r2][lane] = 47e3 * (lane + 1);
                solver->setComponent(Circuit::r2, lane, value[Circuit::r2][lane]);
            }
        double inputs[Lanes];
        for (int lane = 0; lane < Lanes; ++lane)
            inputs[lane] = (n < 200 ? 0.0 : 3.0 * std::sin(0.011 * (n + 40 * lane))) - 1.5;
        ASSERT_TRUE(solver->solve(inputs)) << "n " << n;
        for (int lane = 0; lane < Lanes; ++lane) {
            const auto voltage = [&](T t) {
                if (t.kind == T::Kind::node)
                    return solver->getOutput(t.index, lane);
                if (t.kind == T::Kind::input)
                    return inputs[lane];
                if (t.kind == T::Kind::supply)
                    return value[t.index][lane];
                return 0.0;
            };
            double leaving[Circuit::nodeCount] = {};
            double scaleOfTerms[Circuit::nodeCount] = {};
            const auto add = [&](T t, double current) {
                if (t.kind == T::Kind::node) {
                    leaving[t.index] += current;
                    scaleOfTerms[t.index] = std::max(scaleOfTerms[t.index], std::abs(current));
                }
            };
            for (const auto& r : Circuit::resistors) {
                const double i = (voltage(r.a) - voltage(r.b)) / value[r.component][lane];
                add(r.a, i);
                add(r.b, -i);
            }
            for (std::size_t c = 0; c < Circuit::capacitors.size(); ++c) {
                const auto& branch = Circuit::capacitors[c];
                const double y = 2.0 * static_cast<double>(fs) * value[branch.component][lane];
                const double u = voltage(branch.a) - voltage(branch.b);
                const double i = y * (u - capacitorVoltage[c][lane]) - capacitorCurrent[c][lane];
                capacitorVoltage[c][lane] = u;
                capacitorCurrent[c][lane] = i;
                add(branch.a, i);
                add(branch.b, -i);
            }
            for (const auto& triode : Circuit::triodes) {
                double ig, ip, d0, d1, d2;
                const double vg = voltage(triode.grid), vk = voltage(triode.cathode), vp = voltage(triode.plate);
                grid.getCurrentAndDerivatives(vg, vk, vp, ig, d0, d1, d2);
                plate.getCurrentAndDerivatives(vg, vk, vp, ip, d0, d1, d2);
                add(triode.grid, ig);
                add(triode.plate, ip);
                add(triode.cathode, -(ig + ip));
            }
            for (int node = 0; node < Circuit::nodeCount; ++node) {
                // Relative to the node's largest term, so a stiff capacitor companion's rounding does not count.
                const double imbalance = std::abs(leaving[node]) / std::max(scaleOfTerms[node], 1e-9);
                ASSERT_LT(imbalance, 1e-7) << "n " << n << " lane " << lane << " node " << node;
            }
        }
    }
    EXPECT_EQ(solver->getFailureCount(), 0u);
    // The second stage conducts: the test exercises the tube law, not only the passive network.
    EXPECT_LT(solver->getOutput(Circuit::p2, 0), 0.9 * Circuit::values[Circuit::supply]);
}

TEST(NodalNewtonSolverTest, CondensedNewtonNodesKeepEveryNodesCurrentsBalanced)
{
    checkTwoStageCurrentsBalance<1>();
    checkTwoStageCurrentsBalance<4>();
}

// A condensed node whose every branch is open on one lane floats: it is held at 0 V on that lane and the rest of the
// circuit still solves, on that lane and the others.
TEST(NodalNewtonSolverTest, CondensedNodeWithNothingAttachedIsHeldAtZeroVolts)
{
    using Circuit = TwoStageCircuit;
    const VectorizedVantorTriodePlateCurrentModelV2<double, 2> vectorPlate(
        {stagePlate, stagePlate, stagePlate, stagePlate});
    const VectorizedQuadraticToLinearTriodeGridCurrentModel<double, 2> vectorGrid(
        {stageGrid, stageGrid, stageGrid, stageGrid});
    const VectorizedTriodeModelSet set{&vectorGrid, &vectorPlate, {}};
    auto solver = std::make_unique<NodalNewtonSolver<Circuit, 4>>();
    solver->setModelSet(0, &set);
    solver->setModelSet(1, &set);
    solver->setSampleRate(48000.0f);
    for (int c = 0; c < Circuit::componentCount; ++c)
        for (int lane = 0; lane < 4; ++lane)
            solver->setComponent(c, lane, Circuit::values[static_cast<std::size_t>(c)]);
    constexpr int floating = 2;
    for (const int c : {Circuit::r1, Circuit::ry, Circuit::r2})
        solver->setComponent(c, floating, 1e9);
    for (const int c : {Circuit::cy, Circuit::c2})
        solver->setComponent(c, floating, 0.0);
    for (int n = 0; n < 300; ++n) {
        const double x = std::sin(0.02 * n) - 1.5;
        const double inputs[4] = {x, x, x, x};
        ASSERT_TRUE(solver->solve(inputs)) << "n " << n;
        EXPECT_EQ(solver->getOutput(Circuit::y, floating), 0.0) << "n " << n;
        // With Y cut off, W sees only its shunt and the second grid: it rests at 0 V too.
        EXPECT_NEAR(solver->getOutput(Circuit::w, floating), 0.0, 1e-9) << "n " << n;
        EXPECT_NE(solver->getOutput(Circuit::y, 0), 0.0) << "n " << n;
    }
    EXPECT_EQ(solver->getFailureCount(), 0u);
}

// A copied four-lane model evaluates like the original; its inline constants (if any) are its own, never the
// original's, so the copy stays valid after the original is gone.
TEST(NodalNewtonSolverTest, CopiedFourLaneModelNeverPointsIntoTheOriginal)
{
    auto original = std::make_unique<VectorizedVantorTriodePlateCurrentModelV2<double, 2>>(
        std::array<VantorTriodePlateParameters, 4>{stagePlate, stagePlate, stagePlate, stagePlate});
    const VectorizedVantorTriodePlateCurrentModelV2<double, 2> copy(*original);
    EXPECT_NE(copy.getInlineLaw(), original->getInlineLaw());
    alignas(32) double vg[4] = {-1.0, 0.0, 1.0, -3.0}, vk[4] = {1.0, 1.0, 1.0, 1.0}, vp[4] = {200, 150, 100, 250};
    alignas(32) double a[4][4], b[4][4];
    original->getCurrentAndDerivatives(vg, vk, vp, a[0], a[1], a[2], a[3]);
    original.reset();
    copy.getCurrentAndDerivatives(vg, vk, vp, b[0], b[1], b[2], b[3]);
    for (int k = 0; k < 4; ++k)
        for (int lane = 0; lane < 4; ++lane)
            EXPECT_EQ(a[k][lane], b[k][lane]);
}

} // namespace
