/*
 * Keeps an FFT convolver loaded with a velvet-noise response, which a new rate regenerates from
 * the inherited settings and a new block size only partitions again.
 */
#include "cabinet/VelvetNoiseFFTConvolver.h"

#include <vector>

namespace Vantor {

template <typename T>
void VelvetNoiseFFTConvolver<T>::setSampleRate(float rate)
{
    this->sampleRate = rate;
    generate();
}

template <typename T>
void VelvetNoiseFFTConvolver<T>::setBlockSize(int32_t blockSize)
{
    if (blockSize <= 0)
        return;
    // The samples come back out of the convolver itself, so settings changed since the last
    // generate stay without effect here.
    std::vector<T> response(static_cast<size_t>(convolver.getResponseLength()));
    convolver.copyResponse(response.data());
    convolver.setResponse(blockSize, convolver.getSplit().tailBlockSize, response.data(),
                          static_cast<int32_t>(response.size()));
}

template <typename T>
void VelvetNoiseFFTConvolver<T>::reset() noexcept
{
    convolver.reset();
}

template <typename T>
void VelvetNoiseFFTConvolver<T>::generate()
{
    const std::vector<T> response =
        this->makeResponse(this->sampleRate, this->density, this->lengthMs, this->decay, this->seed);
    // Reading the split back keeps the head block that setBlockSize chose when the rate changes.
    const auto split = convolver.getSplit();
    convolver.setResponse(split.headBlockSize, split.tailBlockSize, response.data(),
                          static_cast<int32_t>(response.size()));
}

template class VelvetNoiseFFTConvolver<float>;

} // namespace Vantor
