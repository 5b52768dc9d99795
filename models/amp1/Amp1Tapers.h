#pragma once

#include "dsp/TaperTable.h"

namespace Vantor {

/** The control tapers of Amp 1, all evaluated in single precision, and the potentiometer resistances the two gain
    controls give. Pure, allocation-free and safe from any thread. Callers pass normalised values already limited to
    0..1 (NaN replaced by 0).
*/
namespace Amp1Tapers {

/** The two parts of a potentiometer (ohm): upper from the wiper to the signal end, lower from the wiper to ground. */
struct Potentiometer
{
    double upper;
    double lower;
};

/** Rhythm pre gain: 0.05 at the middle, (v + v) 0.05 below, (v - 0.5) 1.9 + 0.05 above. */
float rhythmGainTaper(float v) noexcept;

/** Lead pre gain: 0.125 at the middle, (v + v) 0.125 below, (v - 0.5) 1.75 + 0.125 above. */
float leadGainTaper(float v) noexcept;

/** The selected channel's post gain to the reactive filters' master scale: flat at 1 to the middle, then falling
    through 0.05 at 0.7 and 0.02 at 0.8 to 0.01. */
float masterScaleTaper(float v) noexcept;

/** The rhythm gain potentiometer (1 MOhm, 1 ohm end resistances) at control value v. */
Potentiometer rhythmGain(float v) noexcept;

/** The lead gain potentiometer at v, its upper part in parallel with a fixed 1 MOhm. */
Potentiometer leadGain(float v) noexcept;

} // namespace Amp1Tapers

} // namespace Vantor
