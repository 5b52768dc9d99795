#pragma once

#include "dsp/PushPullPentodeCoupledStages.h"

#include <array>
#include <memory>

namespace Vantor {

/** Seven push-pull pentode pairs, one per set of tube constants, each slightly mismatched (first tube 2.5 % above
    nominal, second 2.5 % below), with blocks processed through the selected one.

    The first tube is driven by bias + offset + x, the second by bias + offset + phaseGain x. Built on the thread that
    builds the amplifier (allocates; slow with buildTables); processBlock, setSampleRate and reset are
    allocation-free and noexcept. The selected variant must have table B in both stages before processBlock runs.
*/
class ParametricPushPullPentodeCoupledStages
{
public:
    static constexpr int variantCount = 7;

    /** Builds all seven variants with their models and primes every variant that has its tables.
        variantIndex is clamped to 0..6. */
    ParametricPushPullPentodeCoupledStages(const std::array<PentodeStageParameters, 2>& parameters, int variantIndex,
                                           double bias, double phaseGain, double sampleRate, bool buildTables);
    virtual ~ParametricPushPullPentodeCoupledStages();

    ParametricPushPullPentodeCoupledStages(const ParametricPushPullPentodeCoupledStages&) = delete;
    ParametricPushPullPentodeCoupledStages& operator=(const ParametricPushPullPentodeCoupledStages&) = delete;

    /** The push-pull stages of variant i (0..6); their stages are reached to install tables. */
    PushPullPentodeCoupledStages& getVariant(int i) noexcept;

    /** Input offset of variant i added to the bias (V): -12 for variant 2, +8 for variant 3, else 0. */
    double getBiasOffset(int i) const noexcept;

    /** Primes the blocker of every variant whose two stages both have tables A and B at the quiescent input
        bias + offset; the owner calls it after installing tables. Variants without tables are skipped. */
    void updateOperatingPoints() noexcept;

    /** Forwarded to all seven variants. */
    void setSampleRate(double sampleRate) noexcept;
    /** Forwarded to all seven variants: every blocker back to its primed state. */
    void reset() noexcept;

    /** count samples through the selected variant, in order; input and output may be the same array; count <= 0 does
        nothing. */
    void processBlock(const double* input, double* output, int count) noexcept;

    /** The selected variant index. */
    int getSelectedVariant() const noexcept { return variantIndex; }

private:
    struct Variant;

    double sampleRate;
    double bias;
    double phaseGain;
    int variantIndex;
    std::array<std::unique_ptr<Variant>, variantCount> variants;
};

} // namespace Vantor
