#pragma once

#include "app_framework/ProgrammableComponent.h"

namespace Vantor {

/** Declares the 25 parameters that Azimut4 and each of its cores carry, with their names, defaults and ranges (all
    linear but "Delay", 0 to 20 ms on the skewed curve with factor 9, so that 0.5 is 2 ms). Allocates. */
void declareAzimut4Parameters(ProgrammableComponent& component);

} // namespace Vantor
