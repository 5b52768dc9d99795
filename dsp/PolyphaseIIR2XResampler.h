#pragma once

#include "dsp/BasePolyphaseIIR2XResampler.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Vantor {

/** Coefficients, states and latency of one 2x half-band stage, shared by its upsampler and downsampler.

    Path A and path B run side by side: coefficient and state pair s holds section s of both paths, so one two-lane
    operation serves both. Two channels (0: left or mono, 1: right) have their own states. The second template
    argument selects that interleaved two-path storage, the only one built (1). Instantiated for float and double.
*/
template <typename T, int Storage = 1>
class PolyphaseIIR2XResampler : public BasePolyphaseIIR2XResampler<T>
{
    static_assert(Storage == 1, "only the interleaved two-path storage exists");

public:
    /** Section s of both paths. */
    struct alignas(2 * sizeof(T)) LanePair
    {
        T pathA;
        T pathB;
    };

    /** A stage from numCoefficients path A and path B coefficients (nothing is read when below 1, giving a stage
        without sections); computes the latency and clears the states. Allocates. */
    PolyphaseIIR2XResampler(const double* pathA, const double* pathB, std::int32_t numCoefficients);

    void reset() noexcept override;
    void clearCoefficients() noexcept override;
    void setBlockSize(int blockSize) noexcept override;

    /** Phase delay of the stage filter near DC, in samples of the stage's higher rate, computed at construction. */
    float getLatency() const noexcept { return latency; }

    /** Sections per path. */
    std::int32_t getNumCoefficients() const noexcept { return numCoefficients; }

    /** Coefficient pair of section s (0 <= s < getNumCoefficients ()). */
    const LanePair& getCoefficients(std::int32_t s) const noexcept { return coefficients[static_cast<std::size_t>(s)]; }

    /** Number of channels with their own state. */
    static constexpr int channelCount = 2;

protected:
    float latency = 0.0f;
    std::int32_t numCoefficients = 0;
    std::vector<LanePair> coefficients;
    std::array<std::vector<LanePair>, channelCount> inputState;
    std::array<std::vector<LanePair>, channelCount> outputState;
    // Last unhalved path B output per channel, for the downsampler's first output of a block. Equal to the last
    // section's output state; kept apart so that a stage without sections delays path B as well.
    std::array<T, channelCount> heldPathB{};

    /** Runs section s of both paths over count interleaved pairs in place, for the given channel. */
    void runSection(std::int32_t s, int channel, T* pairs, std::int32_t count) noexcept;

    /** Runs every section in order over count interleaved pairs in place, for the given channel: the same values as
        runSection for s = 0, 1, ... in turn. */
    void runSections(int channel, T* pairs, std::int32_t count) noexcept;

private:
    template <int G>
    void runSectionGroup(std::int32_t first, int channel, T* pairs, std::int32_t count) noexcept;
    static float computeStageLatency(const double* pathA, const double* pathB, std::int32_t n);
};

} // namespace Vantor
