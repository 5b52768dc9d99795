#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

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

/** Compile-time analysis of a netlist for the nodal Newton solver (see NodalNewtonSolver for Circuit's members):
    which nodes the Newton iterations solve for and which are condensed in closed form, the elimination order, and
    the non-zero patterns of the condensation and of the Newton matrix. Everything here is a constant expression of
    the netlist alone; nothing depends on component values, the rate or the lane count.
*/
template <typename Circuit>
struct NodalNetlistAnalysis
{
    using Index = std::size_t;

    static constexpr int nodeCount = Circuit::nodeCount;
    static constexpr int componentCount = Circuit::componentCount;
    static constexpr int newtonCount = static_cast<int>(Circuit::newtonNodes.size());
    static constexpr int linearCount = nodeCount - newtonCount;
    static constexpr int capacitorCount = static_cast<int>(Circuit::capacitors.size());
    static constexpr int triodeCount = static_cast<int>(Circuit::triodes.size());

    static_assert(newtonCount > 0, "a circuit needs at least one Newton node");
    static constexpr int capacitorSlots = capacitorCount > 0 ? capacitorCount : 1;
    static constexpr int resistorCount = static_cast<int>(Circuit::resistors.size());

    static constexpr std::array<int, nodeCount> makeNewtonIndex() noexcept
    {
        std::array<int, nodeCount> index{};
        index.fill(-1);
        for (int i = 0; i < newtonCount; ++i)
            index[static_cast<Index>(Circuit::newtonNodes[static_cast<Index>(i)])] = i;
        return index;
    }

    static constexpr std::array<int, nodeCount> newtonIndex = makeNewtonIndex();

    static constexpr bool isNode(NodalTerminal t) noexcept { return t.kind == NodalTerminal::Kind::node; }

    static constexpr bool isLinear(NodalTerminal t) noexcept
    {
        return isNode(t) && newtonIndex[static_cast<Index>(t.index)] < 0;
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

    static_assert(linearNodesTouchOnlyNewtonNodes(), "a linear node may only neighbour Newton nodes");
    static_assert(triodesTouchOnlyNewtonNodes(), "triode electrodes must be Newton nodes or fixed terminals");

    static constexpr bool touchesTriode(int node) noexcept
    {
        for (const auto& t : Circuit::triodes)
            for (const NodalTerminal electrode : {t.grid, t.cathode, t.plate})
                if (isNode(electrode) && electrode.index == node)
                    return true;
        return false;
    }

    static constexpr int countTriodeNodes() noexcept
    {
        int count = 0;
        for (int n = 0; n < nodeCount; ++n)
            count += touchesTriode(n) ? 1 : 0;
        return count;
    }

    /** Nodes the Newton iterations solve for: the Newton nodes a triode touches. */
    static constexpr int triodeNodeCount = countTriodeNodes();
    /** Nodes solved in closed form from the triode nodes: the linear nodes and the other Newton nodes. */
    static constexpr int condensedCount = nodeCount - triodeNodeCount;

    static constexpr int activeSlots = triodeNodeCount > 0 ? triodeNodeCount : 1;
    static constexpr int condensedSlots = condensedCount > 0 ? condensedCount : 1;

    static constexpr std::array<std::array<bool, nodeCount>, nodeCount> makeAdjacency() noexcept
    {
        std::array<std::array<bool, nodeCount>, nodeCount> adjacent{};
        const auto join = [&](const NodalTerminal& a, const NodalTerminal& b) {
            if (isNode(a) && isNode(b)) {
                adjacent[static_cast<Index>(a.index)][static_cast<Index>(b.index)] = true;
                adjacent[static_cast<Index>(b.index)][static_cast<Index>(a.index)] = true;
            }
        };
        for (const auto& r : Circuit::resistors)
            join(r.a, r.b);
        for (const auto& c : Circuit::capacitors)
            join(c.a, c.b);
        return adjacent;
    }

    /** Which node pairs share a resistor or capacitor. */
    static constexpr std::array<std::array<bool, nodeCount>, nodeCount> adjacency = makeAdjacency();

    static constexpr bool adjacent(int a, int b) noexcept
    {
        return adjacency[static_cast<Index>(a)][static_cast<Index>(b)];
    }

    /** The order in which the Newton iterations eliminate the triode nodes, chosen from the Newton matrix's pattern
        so that its dependency chain stays short: a Newton step's latency is that of the elimination's longest chain
        of dependent row updates plus the back substitution's, and a chain through the nodes in Newton order runs
        through every node. Greedily, the next pivot is a node whose row is ready earliest (fewest dependent updates
        behind it), then one with the fewest remaining neighbours, then the first in Newton order; in a chain of
        stages that eliminates the cathodes and plates of both triodes side by side and the node linking them last.
        Any order gives the same Newton step up to rounding. */
    static constexpr std::array<int, activeSlots> makeTriodeEliminationOrder() noexcept
    {
        std::array<int, activeSlots> nodes{};
        int count = 0;
        for (const int n : Circuit::newtonNodes)
            if (touchesTriode(n))
                nodes[static_cast<Index>(count++)] = n;
        // Two triode nodes share an entry when a branch joins them, when a path through nodes that are condensed
        // joins them (the fill of condensing those nodes) or when they are electrodes of one triode.
        std::array<std::array<bool, activeSlots>, activeSlots> linked{};
        for (int i = 0; i < count; ++i) {
            std::array<bool, nodeCount> reached{};
            std::array<int, nodeCount> stack{};
            int top = 0;
            reached[static_cast<Index>(nodes[static_cast<Index>(i)])] = true;
            stack[static_cast<Index>(top++)] = nodes[static_cast<Index>(i)];
            while (top > 0) {
                const int n = stack[static_cast<Index>(--top)];
                for (int m = 0; m < nodeCount; ++m)
                    if (adjacent(n, m) && !reached[static_cast<Index>(m)]) {
                        reached[static_cast<Index>(m)] = true;
                        if (!touchesTriode(m))
                            stack[static_cast<Index>(top++)] = m;
                    }
            }
            for (int j = 0; j < count; ++j)
                if (j != i && reached[static_cast<Index>(nodes[static_cast<Index>(j)])])
                    linked[static_cast<Index>(i)][static_cast<Index>(j)] = true;
        }
        for (const auto& t : Circuit::triodes) {
            const NodalTerminal electrodes[3] = {t.grid, t.cathode, t.plate};
            for (const auto& a : electrodes)
                for (const auto& b : electrodes)
                    if (isNode(a) && isNode(b) && a.index != b.index)
                        for (int i = 0; i < count; ++i)
                            for (int j = 0; j < count; ++j)
                                if (nodes[static_cast<Index>(i)] == a.index && nodes[static_cast<Index>(j)] == b.index)
                                    linked[static_cast<Index>(i)][static_cast<Index>(j)] = true;
        }
        std::array<int, activeSlots> ready{};
        std::array<bool, activeSlots> done{};
        std::array<int, activeSlots> chosen{};
        for (int step = 0; step < count; ++step) {
            int best = -1;
            int bestDegree = 0;
            for (int i = 0; i < count; ++i) {
                if (done[static_cast<Index>(i)])
                    continue;
                int degree = 0;
                for (int j = 0; j < count; ++j)
                    degree += !done[static_cast<Index>(j)] && linked[static_cast<Index>(i)][static_cast<Index>(j)];
                if (best < 0 || ready[static_cast<Index>(i)] < ready[static_cast<Index>(best)] ||
                    (ready[static_cast<Index>(i)] == ready[static_cast<Index>(best)] && degree < bestDegree)) {
                    best = i;
                    bestDegree = degree;
                }
            }
            done[static_cast<Index>(best)] = true;
            chosen[static_cast<Index>(step)] = nodes[static_cast<Index>(best)];
            // Each remaining neighbour's row is updated once by this pivot row, after it and after its own earlier
            // updates; the neighbours become linked to each other (fill).
            for (int i = 0; i < count; ++i) {
                if (done[static_cast<Index>(i)] || !linked[static_cast<Index>(i)][static_cast<Index>(best)])
                    continue;
                const int after = ready[static_cast<Index>(i)] > ready[static_cast<Index>(best)]
                                      ? ready[static_cast<Index>(i)]
                                      : ready[static_cast<Index>(best)];
                ready[static_cast<Index>(i)] = after + 1;
                for (int j = 0; j < count; ++j)
                    if (j != i && !done[static_cast<Index>(j)] &&
                        linked[static_cast<Index>(j)][static_cast<Index>(best)])
                        linked[static_cast<Index>(i)][static_cast<Index>(j)] = true;
            }
        }
        return chosen;
    }

    static constexpr std::array<int, activeSlots> triodeEliminationOrder = makeTriodeEliminationOrder();

    /** The elimination order: linear nodes in node order, the Newton nodes no triode touches in Newton order, then
        the triode nodes in their elimination order. Position condensedCount + i holds triode node i. */
    static constexpr std::array<int, nodeCount> makeOrder() noexcept
    {
        std::array<int, nodeCount> order{};
        int p = 0;
        for (int n = 0; n < nodeCount; ++n)
            if (newtonIndex[static_cast<Index>(n)] < 0)
                order[static_cast<Index>(p++)] = n;
        for (const int n : Circuit::newtonNodes)
            if (!touchesTriode(n))
                order[static_cast<Index>(p++)] = n;
        for (int i = 0; i < triodeNodeCount; ++i)
            order[static_cast<Index>(p++)] = triodeEliminationOrder[static_cast<Index>(i)];
        return order;
    }

    static constexpr std::array<int, nodeCount> order = makeOrder();

    static constexpr std::array<int, nodeCount> makePosition() noexcept
    {
        std::array<int, nodeCount> position{};
        for (int p = 0; p < nodeCount; ++p)
            position[static_cast<Index>(order[static_cast<Index>(p)])] = p;
        return position;
    }

    static constexpr std::array<int, nodeCount> position = makePosition();

    static constexpr int orderedNode(int p) noexcept { return order[static_cast<Index>(p)]; }
    static constexpr int triodeNode(int i) noexcept { return orderedNode(condensedCount + i); }
    /** The Newton index of a triode node. */
    static constexpr int triodeIndex(int node) noexcept { return position[static_cast<Index>(node)] - condensedCount; }

    /** A branch from node a to a driven terminal (input or supply) puts a source term on a; likewise for b. */
    static constexpr bool resistorDrivesA(const NodalBranch& r) noexcept
    {
        return isNode(r.a) && !isNode(r.b) && r.b.kind != NodalTerminal::Kind::ground;
    }
    static constexpr bool resistorDrivesB(const NodalBranch& r) noexcept
    {
        return isNode(r.b) && !isNode(r.a) && r.a.kind != NodalTerminal::Kind::ground;
    }

    /** The first of formSources' terms that lands on node n, or -1 when none does. Terms are numbered 2 r and
        2 r + 1 for resistor r (its a and b side), then 4 per capacitor: a's history, a's driven term, b's history,
        b's driven term. */
    static constexpr int firstSourceTerm(int n) noexcept
    {
        for (int r = 0; r < resistorCount; ++r) {
            const NodalBranch& branch = Circuit::resistors[static_cast<Index>(r)];
            if (resistorDrivesA(branch) && branch.a.index == n)
                return 2 * r;
            if (resistorDrivesB(branch) && branch.b.index == n)
                return 2 * r + 1;
        }
        for (int c = 0; c < capacitorCount; ++c) {
            const NodalBranch& branch = Circuit::capacitors[static_cast<Index>(c)];
            const int term = 2 * resistorCount + 4 * c;
            if (isNode(branch.a) && branch.a.index == n)
                return term;
            if (isNode(branch.b) && branch.b.index == n)
                return term + 2;
        }
        return -1;
    }

    using OrderedPattern = std::array<std::array<bool, nodeCount>, nodeCount>;

    /** Entries of the nodal matrix, by elimination position, that can be non-zero once the condensed nodes are
        eliminated: the diagonal, node pairs sharing a branch and the fill-in of each condensed node's elimination. */
    static constexpr OrderedPattern makeCondensationPattern() noexcept
    {
        OrderedPattern p{};
        for (int i = 0; i < nodeCount; ++i)
            for (int j = 0; j < nodeCount; ++j)
                p[static_cast<Index>(i)][static_cast<Index>(j)] = i == j || adjacent(orderedNode(i), orderedNode(j));
        for (int k = 0; k < condensedCount; ++k)
            for (int i = k + 1; i < nodeCount; ++i)
                for (int j = k + 1; j < nodeCount; ++j)
                    if (p[static_cast<Index>(i)][static_cast<Index>(k)] &&
                        p[static_cast<Index>(k)][static_cast<Index>(j)])
                        p[static_cast<Index>(i)][static_cast<Index>(j)] = true;
        return p;
    }

    static constexpr OrderedPattern condensationPattern = makeCondensationPattern();

    static constexpr bool condensationEntry(int i, int j) noexcept
    {
        return condensationPattern[static_cast<Index>(i)][static_cast<Index>(j)];
    }

    using Pattern = std::array<std::array<bool, activeSlots>, activeSlots>;

    /** The Newton matrix's pattern: the condensed linear one, every electrode pair of a triode and the fill-in of the
        elimination in the elimination order. */
    static constexpr Pattern makeJacobianPattern() noexcept
    {
        Pattern p{};
        for (int i = 0; i < triodeNodeCount; ++i)
            for (int j = 0; j < triodeNodeCount; ++j)
                p[static_cast<Index>(i)][static_cast<Index>(j)] =
                    condensationEntry(condensedCount + i, condensedCount + j);
        for (const auto& t : Circuit::triodes) {
            const NodalTerminal electrodes[3] = {t.grid, t.cathode, t.plate};
            for (const auto& row : electrodes)
                for (const auto& column : electrodes)
                    if (isNode(row) && isNode(column))
                        p[static_cast<Index>(triodeIndex(row.index))][static_cast<Index>(triodeIndex(column.index))] =
                            true;
        }
        for (int k = 0; k < triodeNodeCount; ++k)
            for (int i = k + 1; i < triodeNodeCount; ++i)
                for (int j = k + 1; j < triodeNodeCount; ++j)
                    if (p[static_cast<Index>(i)][static_cast<Index>(k)] &&
                        p[static_cast<Index>(k)][static_cast<Index>(j)])
                        p[static_cast<Index>(i)][static_cast<Index>(j)] = true;
        return p;
    }

    static constexpr Pattern jacobianPattern = makeJacobianPattern();

    static constexpr bool linearEntry(int i, int j) noexcept
    {
        return condensationEntry(condensedCount + i, condensedCount + j);
    }

    static constexpr bool jacobianEntry(int i, int j) noexcept
    {
        return jacobianPattern[static_cast<Index>(i)][static_cast<Index>(j)];
    }
};

} // namespace Vantor
