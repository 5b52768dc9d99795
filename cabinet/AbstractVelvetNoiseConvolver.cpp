#include "cabinet/AbstractVelvetNoiseConvolver.h"

#include <cmath>
#include <random>

namespace Vantor {

namespace {

// Two successive outputs, a then b, make one draw with the full 53 bits of a double. Written out instead of a
// standard distribution, whose algorithm differs between libraries, so the noise is the same everywhere.
double uniformDraw(std::mt19937& generator) noexcept
{
    const uint32_t a = generator();
    const uint32_t b = generator();
    return (static_cast<double>(b) * 2097152.0 + static_cast<double>(a >> 11)) * (1.0 / 9007199254740992.0);
}

// Whole samples from a single-precision count; 0 when it is not a positive number that fits an int32.
int32_t wholeSamples(float value) noexcept
{
    const float rounded = std::ceil(value);
    if (!(rounded > 0.0f) || !(rounded < 2147483648.0f))
        return 0;
    return static_cast<int32_t>(rounded);
}

} // namespace

template <typename T>
int32_t AbstractVelvetNoiseConvolver<T>::pulseSpacing(float sampleRate, int32_t density) noexcept
{
    if (density <= 0)
        return 0;
    return wholeSamples(sampleRate / static_cast<float>(density));
}

template <typename T>
std::vector<T> AbstractVelvetNoiseConvolver<T>::makeResponse(float sampleRate, int32_t density, float lengthMs,
                                                             float decay, int32_t seed)
{
    const int32_t n = wholeSamples(lengthMs * sampleRate / 1000.0f);
    std::vector<T> response(static_cast<size_t>(n), T(0));
    const int32_t spacing = pulseSpacing(sampleRate, density);
    if (spacing <= 0)
        return response;

    std::mt19937 positions(static_cast<uint32_t>(seed));
    std::mt19937 signs(static_cast<uint32_t>(seed) + 1u);
    const int32_t pulses = n / spacing;
    const double td = spacing;
    for (int32_t m = 0; m < pulses; ++m) {
        const double u1 = uniformDraw(positions);
        const double u2 = uniformDraw(signs);
        // std::round takes halves away from zero on every platform.
        const auto position = static_cast<size_t>(std::round((td - 1.0) * u1 + td * m));
        response[position] = static_cast<T>(std::round(u2) * 2.0 - 1.0);
    }

    float sum = 0.0f;
    for (const T sample : response)
        sum += std::abs(static_cast<float>(sample));
    // Without a pulse the sum is 0: the response stays silent instead of dividing by it.
    if (!(sum > 0.0f))
        return response;
    const float scale = 1.0f / sum;
    for (T& sample : response)
        sample = sample * scale * T(100);

    const float e = static_cast<float>(n) * decay;
    if (e > 0.0f) {
        const double rate = 1.0 / static_cast<double>(e);
        for (int32_t k = 0; k < n; ++k)
            response[static_cast<size_t>(k)] *= static_cast<T>(std::exp(-static_cast<double>(k) * rate));
    }
    return response;
}

template class AbstractVelvetNoiseConvolver<float>;

} // namespace Vantor
