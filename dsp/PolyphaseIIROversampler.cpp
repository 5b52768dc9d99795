/*
 * Builds and sizes a cascade of 2x stages and picks how many of them are used. The constructor
 * designs a matched up and down pair per prototype, prepare gives each pair its buffers, and the
 * factor alone decides how deep the processing in the header recurses. Lowering it frees nothing,
 * so it can be raised again without allocating.
 */
#include "dsp/PolyphaseIIROversampler.h"

namespace Vantor {

template <typename T>
PolyphaseIIROversampler<T>::PolyphaseIIROversampler(const std::vector<PolyphaseIIRPrototype<double>>& prototypes)
{
    std::vector<double> pathA, pathB;
    for (const auto& prototype : prototypes) {
        prototype.design(pathA, pathB);
        const auto n = static_cast<std::int32_t>(pathA.size());
        // Up- and downsampler of a stage hold the same coefficients.
        upsamplers.push_back(std::make_unique<PolyphaseIIR2XUpsampler<T>>(pathA.data(), pathB.data(), n));
        downsamplers.push_back(std::make_unique<PolyphaseIIR2XDownsampler<T>>(pathA.data(), pathB.data(), n));
    }
    stageBuffers.resize(prototypes.size());
    maximumFactor = std::int32_t(1) << getStageCount();
    oversamplingFactor = maximumFactor;
}

template <typename T>
void PolyphaseIIROversampler<T>::prepare(std::int32_t maxBlockSize)
{
    if (maxBlockSize <= allocatedBlockSize)
        return;
    for (std::size_t i = 0; i < stageBuffers.size(); ++i) {
        // Stage i puts out 2^(i+1) times the base block: for 512 samples, stage 0 needs 1024 per
        // buffer and stage 1 needs 2048.
        const std::size_t length = static_cast<std::size_t>(maxBlockSize) << (i + 1);
        // Fresh zeroed buffers rather than grown ones: old contents must not leak into the first new block.
        StageBuffers& buffers = stageBuffers[i];
        for (std::vector<T>* buffer :
             {&buffers.upsampledLeft, &buffers.upsampledRight, &buffers.processedLeft, &buffers.processedRight})
            std::vector<T>(length, T(0)).swap(*buffer);
        // The stages are given their lower-rate size, half the buffer length.
        upsamplers[i]->setBlockSize(maxBlockSize << i);
        downsamplers[i]->setBlockSize(maxBlockSize << i);
    }
    allocatedBlockSize = maxBlockSize;
}

template <typename T>
bool PolyphaseIIROversampler<T>::setOversamplingFactor(std::int32_t factor) noexcept
{
    // With a maximum of 8, a request for 6 steps through 1, 2, 4 and stops; zero or a negative
    // request stays at 1.
    std::int32_t usable = 1;
    while (usable * 2 <= factor && usable < maximumFactor)
        usable *= 2;
    if (usable == oversamplingFactor)
        return false;
    oversamplingFactor = usable;
    reset();
    return true;
}

template <typename T>
void PolyphaseIIROversampler<T>::reset() noexcept
{
    for (auto& stage : upsamplers)
        stage->reset();
    for (auto& stage : downsamplers)
        stage->reset();
}

template <typename T>
float PolyphaseIIROversampler<T>::getStageLatency() const noexcept
{
    float latency = 0.0f;
    // At factor 4, stage 0's pair counts half and stage 1's a quarter; at factor 1 the loop body
    // does not run.
    for (std::int32_t i = 0; i < getStageCount() && (std::int32_t(1) << (i + 1)) <= oversamplingFactor; ++i)
        latency += (upsamplers[index(i)]->getLatency() + downsamplers[index(i)]->getLatency()) /
                   static_cast<float>(std::int32_t(1) << (i + 1));
    return latency;
}

template class PolyphaseIIROversampler<float>;
template class PolyphaseIIROversampler<double>;

} // namespace Vantor
