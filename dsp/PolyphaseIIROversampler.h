#pragma once

#include "dsp/PolyphaseIIR2XDownsampler.h"
#include "dsp/PolyphaseIIR2XUpsampler.h"
#include "dsp/PolyphaseIIRPrototype.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace Vantor {

/** Cascade of 2x half-band stages raising a block to a power-of-two multiple of its rate and bringing the processed
    result back down.

    Stage i, designed from prototype i, runs between 2^i and 2^(i+1) times the base rate, so k prototypes allow
    factors up to 2^k. The factor in use can be lowered to any power of two down to 1 (no resampling); changing it
    clears every stage's state. The caller's inner processing, a callable inner (int channel, const T* input,
    T* output, int32 n), runs on the high-rate signal of each channel (0 left or mono, 1 right). Construction and
    prepare allocate; processing, reset and factor changes do not. Instantiated for float and double.
*/
template <typename T>
class PolyphaseIIROversampler
{
public:
    /** Designs one stage per prototype (the list is only read) and starts at the largest factor. No stage buffers
        are allocated until prepare. Allocates. */
    explicit PolyphaseIIROversampler(const std::vector<PolyphaseIIRPrototype<double>>& prototypes);

    /** Sizes the stage buffers of every stage (whatever the factor in use) for blocks of up to maxBlockSize base
        rate samples, zero-filled. Buffers only grow: a size not above the current one changes nothing. Allocates;
        call it while not processing. */
    void prepare(std::int32_t maxBlockSize);

    /** Makes factor the factor in use: nothing when it is the current one; otherwise every stage's state is
        cleared. A factor that is not a power of two from 1 to getMaximumFactor () is taken as the largest such
        power not above it (at least 1). Returns whether the factor changed. Does not allocate. */
    bool setOversamplingFactor(std::int32_t factor) noexcept;

    /** Clears every stage's state. Real-time safe. */
    void reset() noexcept;

    /** The factor in use. */
    std::int32_t getOversamplingFactor() const noexcept { return oversamplingFactor; }

    /** 2^getStageCount (). */
    std::int32_t getMaximumFactor() const noexcept { return maximumFactor; }

    /** Number of stages (prototypes given). */
    std::int32_t getStageCount() const noexcept { return static_cast<std::int32_t>(upsamplers.size()); }

    /** The block size the stage buffers hold, 0 before prepare. */
    std::int32_t getAllocatedBlockSize() const noexcept { return allocatedBlockSize; }

    /** Delay the stages in use add, in base-rate samples: the sum over stage i of (upsampler + downsampler latency)
        / 2^(i+1). The inner processing's own latency, divided by the factor, comes on top. */
    float getStageLatency() const noexcept;

    /** Stage i's upsampler and downsampler, 0 <= i < getStageCount (). */
    const PolyphaseIIR2XUpsampler<T>& getUpsampler(std::int32_t i) const noexcept { return *upsamplers[index(i)]; }
    const PolyphaseIIR2XDownsampler<T>& getDownsampler(std::int32_t i) const noexcept
    {
        return *downsamplers[index(i)];
    }

    /** Processes m samples of one channel: up through the stages in use, inner (0, ...) at factor times the rate,
        back down into output. At factor 1 inner runs on input and output directly. Blocks longer than the prepared
        size are split into prepared-size chunks; before any prepare a factor above 1 writes silence. Audio thread. */
    template <typename Inner>
    void processMono(const T* input, T* output, std::int32_t m, Inner&& inner) noexcept
    {
        if (m <= 0)
            return;
        if (oversamplingFactor == 1) {
            inner(0, input, output, m);
            return;
        }
        if (allocatedBlockSize <= 0) {
            std::fill(output, output + m, T(0));
            return;
        }
        for (std::int32_t done = 0; done < m; done += allocatedBlockSize) {
            const std::int32_t count = std::min(allocatedBlockSize, m - done);
            monoAtFactor(input + done, output + done, count, oversamplingFactor, 0, inner);
        }
    }

    /** Processes m samples of both channels: both are upsampled (left first), inner (0, ...) runs on the left and
        inner (1, ...) on the right, then both are downsampled (left first). Otherwise as processMono. Audio thread. */
    template <typename Inner>
    void processStereo(const T* inputLeft, const T* inputRight, T* outputLeft, T* outputRight, std::int32_t m,
                       Inner&& inner) noexcept
    {
        if (m <= 0)
            return;
        if (oversamplingFactor == 1) {
            inner(0, inputLeft, outputLeft, m);
            inner(1, inputRight, outputRight, m);
            return;
        }
        if (allocatedBlockSize <= 0) {
            std::fill(outputLeft, outputLeft + m, T(0));
            std::fill(outputRight, outputRight + m, T(0));
            return;
        }
        for (std::int32_t done = 0; done < m; done += allocatedBlockSize) {
            const std::int32_t count = std::min(allocatedBlockSize, m - done);
            stereoAtFactor(inputLeft + done, inputRight + done, outputLeft + done, outputRight + done, count,
                           oversamplingFactor, 0, inner);
        }
    }

private:
    struct StageBuffers
    {
        std::vector<T> upsampledLeft, upsampledRight, processedLeft, processedRight;
    };

    static std::size_t index(std::int32_t i) noexcept { return static_cast<std::size_t>(i); }

    template <typename Inner>
    void monoAtFactor(const T* input, T* output, std::int32_t m, std::int32_t factor, std::int32_t stage,
                      Inner& inner) noexcept
    {
        StageBuffers& buffers = stageBuffers[index(stage)];
        upsamplers[index(stage)]->process(0, input, buffers.upsampledLeft.data(), m);
        if (factor == 2)
            inner(0, static_cast<const T*>(buffers.upsampledLeft.data()), buffers.processedLeft.data(), 2 * m);
        else
            monoAtFactor(buffers.upsampledLeft.data(), buffers.processedLeft.data(), 2 * m, factor / 2, stage + 1,
                         inner);
        downsamplers[index(stage)]->process(0, buffers.processedLeft.data(), output, m);
    }

    template <typename Inner>
    void stereoAtFactor(const T* inputLeft, const T* inputRight, T* outputLeft, T* outputRight, std::int32_t m,
                        std::int32_t factor, std::int32_t stage, Inner& inner) noexcept
    {
        StageBuffers& buffers = stageBuffers[index(stage)];
        upsamplers[index(stage)]->process(0, inputLeft, buffers.upsampledLeft.data(), m);
        upsamplers[index(stage)]->process(1, inputRight, buffers.upsampledRight.data(), m);
        if (factor == 2) {
            inner(0, static_cast<const T*>(buffers.upsampledLeft.data()), buffers.processedLeft.data(), 2 * m);
            inner(1, static_cast<const T*>(buffers.upsampledRight.data()), buffers.processedRight.data(), 2 * m);
        } else {
            stereoAtFactor(buffers.upsampledLeft.data(), buffers.upsampledRight.data(), buffers.processedLeft.data(),
                           buffers.processedRight.data(), 2 * m, factor / 2, stage + 1, inner);
        }
        downsamplers[index(stage)]->process(0, buffers.processedLeft.data(), outputLeft, m);
        downsamplers[index(stage)]->process(1, buffers.processedRight.data(), outputRight, m);
    }

    std::vector<std::unique_ptr<PolyphaseIIR2XUpsampler<T>>> upsamplers;
    std::vector<std::unique_ptr<PolyphaseIIR2XDownsampler<T>>> downsamplers;
    std::vector<StageBuffers> stageBuffers;
    std::int32_t maximumFactor = 1;
    std::int32_t oversamplingFactor = 1;
    std::int32_t allocatedBlockSize = 0;
};

} // namespace Vantor
