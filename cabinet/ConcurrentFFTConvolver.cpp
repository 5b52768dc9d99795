#include "cabinet/ConcurrentFFTConvolver.h"

namespace Vantor {

ConcurrentObject<FFTConvolver<float, 1>>::ConcurrentObject() : publishedResponse(unitImpulse.begin(), unitImpulse.end())
{}

FFTConvolver<float, 1>& ConcurrentObject<FFTConvolver<float, 1>>::acquireLatest() noexcept
{
    cells.update();
    return cells.readSlot();
}

void ConcurrentObject<FFTConvolver<float, 1>>::publish(const float* response, int32_t length, float trimThreshold)
{
    build(response, length, publishedBlockSize, trimThreshold);
}

void ConcurrentObject<FFTConvolver<float, 1>>::republishAtBlockSize(int32_t blockSize)
{
    // build copies the response into the new convolver before it replaces publishedResponse.
    build(publishedResponse.data(), static_cast<int32_t>(publishedResponse.size()), blockSize,
          fileResponseTrimThreshold);
}

void ConcurrentObject<FFTConvolver<float, 1>>::build(const float* response, int32_t length, int32_t blockSize,
                                                     float trimThreshold)
{
    const Convolver built(response, length, blockSize, trimThreshold);
    cells.writeSlot().copyFrom(built);
    publishedResponse.assign(built.getImpulseResponse(), built.getImpulseResponse() + built.getImpulseResponseLength());
    publishedBlockSize = built.getBlockSize();
    cells.publish();
}

} // namespace Vantor
