#pragma once

namespace Vantor {

/** Runs two independent stepwise solves to their ends, one step of each in turn, until both report that they are
    finished: each step function makes one step and returns true once its solve is done, and is not called again
    after that. The two solves' dependency chains then sit side by side in the instruction stream, so the processor
    overlaps them instead of waiting on one and then the other; each solve still takes its own steps in its own
    order. Forced inline (with the step functions), so it runs in the caller's build. */
template <typename StepA, typename StepB>
[[gnu::always_inline]] inline void runStepsTogether(StepA&& stepA, StepB&& stepB) noexcept
{
    bool doneA = false;
    bool doneB = false;
    while (!doneA || !doneB) {
        if (!doneA)
            doneA = stepA();
        if (!doneB)
            doneB = stepB();
    }
}

} // namespace Vantor
