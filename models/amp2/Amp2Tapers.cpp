#include "models/amp2/Amp2Tapers.h"

#include "dsp/TaperTable.h"

namespace Vantor::Amp2Tapers {

namespace {

constexpr TaperDescriptor volumeDescriptor{};
constexpr TaperTable<5> volumeTable{
    &volumeDescriptor, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}, {0.0f, 0.03f, 0.2f, 0.65f, 1.0f}};

} // namespace

float bassTaper(float v) noexcept
{
    if (v <= 0.5f)
        return (v + v) * 0.09f;
    return (v - 0.5f) * 1.82f + 0.09f;
}

float gainTaper(float v) noexcept
{
    if (v <= 0.5f)
        return (v + v) * 0.05f;
    return (v - 0.5f) * 1.9f + 0.05f;
}

float volumeTaper(float v) noexcept
{
    return volumeTable.lookup(v);
}

// The single-precision products are widened before the kilo-ohm scaling so that the resistances carry exactly the
// rounding of the float taper, not a double re-evaluation of it.
double cleanBassOhms(float v) noexcept
{
    return static_cast<double>(250.0f * bassTaper(v)) * 1000.0 + 10000.0;
}

double cleanMidOhms(float v) noexcept
{
    return static_cast<double>(50.0f * v) * 1000.0 + 1.0;
}

Potentiometer cleanTreble(float v) noexcept
{
    return {250000.0 * (1.0 - static_cast<double>(v)) + 1.0, static_cast<double>(250.0f * v) * 1000.0 + 1.0};
}

Potentiometer cleanVolume(float v) noexcept
{
    const double o = volumeTaper(v);
    return {1000000.0 * (1.0 - o) + 1.0, 1000000.0 * o + 1.0};
}

double gainOhms(float v) noexcept
{
    return 1000000.0 * static_cast<double>(gainTaper(v)) + 1.0;
}

} // namespace Vantor::Amp2Tapers
