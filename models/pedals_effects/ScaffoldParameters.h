#pragma once

#include "app_framework/ParameterRange.h"
#include "app_framework/ProgrammableComponent.h"

#include <cstdint>

namespace Vantor {

/** One parameter of a placeholder processor's declared list: its index, name, normalised default and range. */
struct ScaffoldParameter
{
    int32_t index;
    const char* name;
    float defaultValue;
    ParameterRange<float> range;
};

/** Declares every entry on the component; the indices not listed keep their generic placeholders. Message thread;
    allocates. */
template <int32_t count>
void declareScaffoldParameters(ProgrammableComponent& component, const ScaffoldParameter (&parameters)[count])
{
    for (const ScaffoldParameter& parameter : parameters)
        component.addParameter(parameter.index, String(parameter.name), parameter.defaultValue, parameter.range);
}

} // namespace Vantor
