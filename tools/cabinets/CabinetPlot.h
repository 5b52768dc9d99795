#pragma once

#include "tools/cabinets/CabinetMeasurement.h"

#include <string>
#include <vector>

namespace Vantor::cabinets {

/** One named response of a plot. */
struct PlotCurve
{
    std::string name;
    Spectrum spectrum;
};

/** Writes a PNG plot of the curves: 20 Hz to 20 kHz on a logarithmic axis, -50 to +20 dB, a legend with the names.
    Answers whether the file was written. Allocates; any thread but the audio thread. */
bool writePlot(const std::string& path, const std::vector<PlotCurve>& curves);

} // namespace Vantor::cabinets
