#include "cabinet/ResampleImpulseResponse.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Vantor {

namespace {

// Far beyond any impulse response (over an hour at 48 kHz); guards against absurd rate ratios.
constexpr std::size_t maxConvertedLength = std::size_t(1) << 28;

bool isValidRate(float rate) noexcept
{
    return std::isfinite(rate) && rate > 0.0f;
}

} // namespace

Result resampleImpulseResponse(const float* input, int32_t inputLength, float* output, int32_t outputLength,
                               float inputRate, float outputRate)
{
    if (output == nullptr && outputLength > 0)
        return Result::failure(String("Resampling an impulse response needs an output buffer"));
    if (outputLength < 0 || inputLength < 0 || (input == nullptr && inputLength > 0)) {
        if (output != nullptr && outputLength > 0)
            std::fill(output, output + outputLength, 0.0f);
        return Result::failure(String("Resampling an impulse response needs lengths of 0 or more and its samples"));
    }
    if (!isValidRate(inputRate) || !isValidRate(outputRate)) {
        std::fill(output, output + outputLength, 0.0f);
        return Result::failure(String("Resampling an impulse response needs positive sample rates"));
    }
    std::fill(output, output + outputLength, 0.0f);
    if (inputLength == 0 || outputLength == 0)
        return Result::success();
    if (inputRate == outputRate) {
        std::copy(input, input + std::min(inputLength, outputLength), output);
        return Result::success();
    }

    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ | SOXR_LINEAR_PHASE, 0);
    // The pass band reaches 98 % of the lower Nyquist frequency, leaving a transition band of 2 %.
    quality.passband_end = 0.98;
    quality.stopband_begin = 1.0;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    // The whole converted signal is produced and then cut: asked for fewer samples, the one-shot conversion does not
    // give the start of the full result.
    const double convertedLength = std::ceil(static_cast<double>(inputLength) * outputRate / inputRate) + 2.0;
    if (convertedLength > static_cast<double>(maxConvertedLength))
        return Result::failure(String("Resampling an impulse response would make it too long"));
    std::vector<float> converted(std::max(static_cast<size_t>(convertedLength), static_cast<size_t>(outputLength)),
                                 0.0f);
    size_t consumed = 0;
    size_t produced = 0;
    const soxr_error_t error =
        soxr_oneshot(inputRate, outputRate, 1, input, static_cast<size_t>(inputLength), &consumed, converted.data(),
                     converted.size(), &produced, &io, &quality, nullptr);
    if (error != nullptr)
        return Result::failure(String("Resampling an impulse response failed: ") + String(error));
    std::copy(converted.begin(),
              converted.begin() + static_cast<std::ptrdiff_t>(std::min(produced, static_cast<size_t>(outputLength))),
              output);
    return Result::success();
}

} // namespace Vantor
