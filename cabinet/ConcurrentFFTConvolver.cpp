/*
 * Builds a convolver on the loading thread, copies it into the triple buffer's write cell and
 * publishes that cell, which the audio thread picks up at its next acquireLatest. The publishing
 * methods all go through build, which also records the response and partition for a later
 * republish.
 */
#include "cabinet/ConcurrentFFTConvolver.h"

namespace Vantor {

ConcurrentObject<FFTConvolver<float, 1>>::ConcurrentObject() : publishedResponse(unitImpulse.begin(), unitImpulse.end())
{}

FFTConvolver<float, 1>& ConcurrentObject<FFTConvolver<float, 1>>::acquireLatest() noexcept
{
    cells.update();
    return cells.readSlot().convolver;
}

FFTConvolver<float, 1>& ConcurrentObject<FFTConvolver<float, 1>>::acquireLatest(const Companion*& fresh) noexcept
{
    const bool taken = cells.update();
    Cell& cell = cells.readSlot();
    // The cell keeps its companion after it is taken over, so without the check of taken the same
    // settings would be reported again at later blocks.
    fresh = taken && cell.hasCompanion ? &cell.companion : nullptr;
    return cell.convolver;
}

void ConcurrentObject<FFTConvolver<float, 1>>::publish(const float* response, int32_t length, float trimThreshold)
{
    build(response, length, publishedBlockSize, trimThreshold, nullptr);
}

void ConcurrentObject<FFTConvolver<float, 1>>::publish(const float* response, int32_t length, int32_t blockSize,
                                                       float trimThreshold, const Companion& companion)
{
    build(response, length, blockSize, trimThreshold, &companion);
}

void ConcurrentObject<FFTConvolver<float, 1>>::republishAtBlockSize(int32_t blockSize)
{
    // build copies the response into the new convolver before it replaces publishedResponse.
    build(publishedResponse.data(), static_cast<int32_t>(publishedResponse.size()), blockSize,
          fileResponseTrimThreshold, nullptr);
}

void ConcurrentObject<FFTConvolver<float, 1>>::build(const float* response, int32_t length, int32_t blockSize,
                                                     float trimThreshold, const Companion* companion)
{
    const Convolver built(response, length, blockSize, trimThreshold);
    Cell& cell = cells.writeSlot();
    cell.convolver.copyFrom(built);
    // Written in both cases, since the cell is reused and may still carry the flag of an earlier
    // publication.
    cell.hasCompanion = companion != nullptr;
    if (companion != nullptr)
        cell.companion = *companion;
    // Keeps the trimmed response and the rounded partition, not the arguments: a request for 100
    // is remembered as 128.
    publishedResponse.assign(built.getImpulseResponse(), built.getImpulseResponse() + built.getImpulseResponseLength());
    publishedBlockSize = built.getBlockSize();
    cells.publish();
}

} // namespace Vantor
