/*
 * Turns a fixed table into addParameter calls, one row per parameter. A row's position is the
 * parameter's index, so the row order must match the index order that Azimut4 and its cores use.
 */
#include "cabinet/Azimut4Parameters.h"

#include "app_framework/ParameterCurve.h"
#include "cabinet/Azimut4.h"

namespace Vantor {

namespace {

struct Declaration
{
    const char* name;
    float minimum;
    float maximum;
    // A position from 0 to 1 along the range, not a value in its units: 0.045 on a linear Q row is
    // 0.1 + 0.045 * 19.9, about 1.0, and 0.5 on a gain row is 0.
    float defaultValue;
    int32_t curve = ParameterCurve::Linear;
    float skew = 0.0f;
};

// With a row left out this would still compile, and the last entry would have a null name.
constexpr Declaration declarations[Azimut4::numParameters] = {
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
    {"Delay", 0.0f, 20.0f, 0.0f, ParameterCurve::Skewed, 9.0f},
    {"Phase", 0.0f, 1.0f, 0.0f},
    {"Level", -18.0f, 18.0f, 0.5f},
    {"Panning", 0.0f, 1.0f, 0.5f},
    {"Late Reflections", 0.0f, 1.0f, 0.0f},
};

} // namespace

void declareAzimut4Parameters(ProgrammableComponent& component)
{
    for (int32_t i = 0; i < Azimut4::numParameters; ++i) {
        const Declaration& d = declarations[i];
        component.addParameter(i, String(d.name), d.defaultValue, {d.minimum, d.maximum, d.curve, d.skew, 0.0f});
    }
}

} // namespace Vantor
