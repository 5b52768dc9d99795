#pragma once

#include <atomic>
#include <cstdint>

namespace Vantor {

/** Running counts of one per-sample Newton solve: how many solves ran, how many steps they took in all and at most,
    how many took at least a chosen number of steps (long solves, to see how near a signal drives a solve to its step
    limit), how many stopped at their step limit without meeting the tolerance (non-convergences) and how many ended
    with a step or iterate that was not finite (failures).

    One thread records (the solving one, usually the audio thread); any thread may read, for tests, benchmarks and
    diagnostics. Each counter is a relaxed atomic with a single writer, so recording is a few plain loads and stores:
    no lock, no read-modify-write, no allocation. Reads taken while the writer runs may mix two recordings.
*/
class NewtonStatistics
{
public:
    /** Records one solve of `steps` steps; converged: the tolerance was met; failed: a step or iterate was not
        finite. The recording thread only. */
    void record(std::uint32_t steps, bool converged, bool failed) noexcept
    {
        bump(solves, 1);
        bump(totalSteps, steps);
        if (steps > maximum.load(std::memory_order_relaxed))
            maximum.store(steps, std::memory_order_relaxed);
        if (steps >= longSolveSteps.load(std::memory_order_relaxed))
            bump(longSolves, 1);
        if (failed)
            bump(failures, 1);
        else if (!converged)
            bump(nonConvergences, 1);
    }

    /** Records count solves of no step that converged, as count calls of record(0, true, false) would: for solves
        answered without iterating. The recording thread only. */
    void recordSolvesWithoutSteps(std::uint64_t count) noexcept
    {
        bump(solves, count);
        if (longSolveSteps.load(std::memory_order_relaxed) == 0)
            bump(longSolves, count);
    }

    /** Zeroes every count. The recording thread, or while nothing records. */
    void clear() noexcept
    {
        solves.store(0, std::memory_order_relaxed);
        totalSteps.store(0, std::memory_order_relaxed);
        maximum.store(0, std::memory_order_relaxed);
        failures.store(0, std::memory_order_relaxed);
        nonConvergences.store(0, std::memory_order_relaxed);
        longSolves.store(0, std::memory_order_relaxed);
    }

    /** The step count from which a solve counts as long (100 unless set). Any thread. */
    void setLongSolveSteps(std::uint32_t steps) noexcept { longSolveSteps.store(steps, std::memory_order_relaxed); }

    /** Solves recorded since construction or the last clear. Any thread. */
    std::uint64_t getSolveCount() const noexcept { return solves.load(std::memory_order_relaxed); }
    /** Steps of all those solves together. Any thread. */
    std::uint64_t getStepCount() const noexcept { return totalSteps.load(std::memory_order_relaxed); }
    /** The most steps one solve took. Any thread. */
    std::uint32_t getMaximumSteps() const noexcept { return maximum.load(std::memory_order_relaxed); }
    /** Solves that took at least the long-solve step count. Any thread. */
    std::uint64_t getLongSolveCount() const noexcept { return longSolves.load(std::memory_order_relaxed); }
    /** Solves that ended with a non-finite step or iterate. Any thread. */
    std::uint64_t getFailureCount() const noexcept { return failures.load(std::memory_order_relaxed); }
    /** Finite solves that reached the step limit without meeting the tolerance. Any thread. */
    std::uint64_t getNonConvergenceCount() const noexcept { return nonConvergences.load(std::memory_order_relaxed); }
    /** Steps per solve, 0 before the first solve. Any thread. */
    double getMeanSteps() const noexcept
    {
        const std::uint64_t n = getSolveCount();
        return n == 0 ? 0.0 : static_cast<double>(getStepCount()) / static_cast<double>(n);
    }

private:
    static void bump(std::atomic<std::uint64_t>& counter, std::uint64_t amount) noexcept
    {
        counter.store(counter.load(std::memory_order_relaxed) + amount, std::memory_order_relaxed);
    }

    std::atomic<std::uint64_t> solves{0};
    std::atomic<std::uint64_t> totalSteps{0};
    std::atomic<std::uint32_t> maximum{0};
    std::atomic<std::uint64_t> failures{0};
    std::atomic<std::uint64_t> nonConvergences{0};
    std::atomic<std::uint64_t> longSolves{0};
    std::atomic<std::uint32_t> longSolveSteps{100};
};

} // namespace Vantor
