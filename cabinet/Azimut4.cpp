#include "cabinet/Azimut4.h"

#include <cstring>

namespace Vantor {

namespace {

struct ParameterDeclaration
{
    const char* name;
    float minimum;
    float maximum;
    float defaultValue;
};

// Every range linear: the delay's curved range belongs to the cabinet model, which this class does not compute yet.
constexpr ParameterDeclaration declarations[Azimut4::numParameters] = {
    {"Status", 0.0f, 1.0f, 1.0f},
    {"X", -1.0f, 1.0f, 0.5f},
    {"Y", -1.0f, 1.0f, 0.5f},
    {"Z", 0.0f, 1.0f, 0.0f},
    {"W", 0.0f, 1.0f, 0.0f},
    {"Resonance", 0.0f, 1.0f, 0.0f},
    {"HPF", 10.0f, 400.0f, 0.0f},
    {"Peak 1 Status", 0.0f, 1.0f, 1.0f},
    {"Peak 1 Freq", 40.0f, 4000.0f, 0.5f},
    {"Peak 1 Gain", -18.0f, 18.0f, 0.5f},
    {"Peak 1 Q", 0.1f, 20.0f, 0.045f},
    {"Peak 2 Status", 0.0f, 1.0f, 1.0f},
    {"Peak 2 Freq", 1000.0f, 10000.0f, 0.5f},
    {"Peak 2 Gain", -18.0f, 18.0f, 0.5f},
    {"Peak 2 Q", 0.1f, 20.0f, 0.045f},
    {"Peak 3 Status", 0.0f, 1.0f, 1.0f},
    {"Peak 3 Freq", 4000.0f, 22000.0f, 0.5f},
    {"Peak 3 Gain", -18.0f, 18.0f, 0.5f},
    {"Peak 3 Q", 0.1f, 20.0f, 0.045f},
    {"LPF", 6000.0f, 22050.0f, 1.0f},
    {"Delay", 0.0f, 20.0f, 0.0f},
    {"Phase", 0.0f, 1.0f, 0.0f},
    {"Level", -18.0f, 18.0f, 0.5f},
    {"Panning", 0.0f, 1.0f, 0.5f},
    {"Late Reflections", 0.0f, 1.0f, 0.0f},
};

} // namespace

Azimut4::IRHandler::IRHandler(int32_t circles, int32_t angles, int32_t distances, int32_t rotations,
                              int32_t samplesPerResponse, float rate)
    : numCircles(circles), numAngles(angles), numDistances(distances), numRotations(rotations),
      length(samplesPerResponse), sampleRate(rate)
{
    if (circles <= 0 || angles <= 0 || distances <= 0 || rotations <= 0)
        return;
    // Each factor fits 31 bits, so the product of two fits 62; the builder limits the grid long before this.
    const int64_t product = int64_t{circles} * angles * distances;
    constexpr int64_t mostCells = int64_t{1} << 28;
    if (product > mostCells || product * rotations > mostCells)
        return;
    numCells = product * rotations;
    responses = std::make_unique<const float*[]>(static_cast<size_t>(numCells));
}

bool Azimut4::IRHandler::contains(int32_t circle, int32_t angle, int32_t distance, int32_t rotation) const noexcept
{
    return numCells > 0 && circle >= 0 && circle < numCircles && angle >= 0 && angle < numAngles && distance >= 0 &&
           distance < numDistances && rotation >= 0 && rotation < numRotations;
}

int64_t Azimut4::IRHandler::cellIndex(int32_t circle, int32_t angle, int32_t distance, int32_t rotation) const noexcept
{
    return ((int64_t{circle} * numAngles + angle) * numDistances + distance) * numRotations + rotation;
}

bool Azimut4::IRHandler::setResponse(const float* samples, int32_t circle, int32_t angle, int32_t distance,
                                     int32_t rotation) noexcept
{
    if (!contains(circle, angle, distance, rotation))
        return false;
    if (circle == 0) {
        for (int32_t a = 0; a < numAngles; ++a)
            responses[static_cast<size_t>(cellIndex(0, a, distance, rotation))] = samples;
    } else {
        responses[static_cast<size_t>(cellIndex(circle, angle, distance, rotation))] = samples;
    }
    return true;
}

const float* Azimut4::IRHandler::getResponse(int32_t circle, int32_t angle, int32_t distance,
                                             int32_t rotation) const noexcept
{
    if (!contains(circle, angle, distance, rotation))
        return nullptr;
    return responses[static_cast<size_t>(cellIndex(circle, angle, distance, rotation))];
}

Azimut4::Azimut4(const IRHandler* irHandler, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<float>(1, 2, sampleRate, String("Azimut4"), numParameters),
      handler(irHandler)
{
    for (int32_t i = 0; i < numParameters; ++i) {
        const ParameterDeclaration& d = declarations[i];
        addParameter(i, String(d.name), d.defaultValue, {d.minimum, d.maximum, 0, 0.0f, 0.0f, true, true});
    }
    applyAllValues();
}

void Azimut4::setIRHandler(const IRHandler* irHandler) noexcept
{
    handler.store(irHandler, std::memory_order_relaxed);
}

void Azimut4::processMono(const float* input, float* output, int32_t numSamples) noexcept
{
    if (numSamples > 0 && input != output)
        std::memmove(output, input, static_cast<size_t>(numSamples) * sizeof(float));
}

} // namespace Vantor
