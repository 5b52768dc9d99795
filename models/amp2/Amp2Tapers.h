#pragma once

namespace Vantor {

/** The control tapers of Amp 2 and the resistances its potentiometer controls give, all tapers in single precision
    so that stored control positions land on the same resistances on every platform. Pure, allocation-free and safe
    from any thread. Callers pass normalised values already limited to 0..1 (NaN replaced by 0).
*/
namespace Amp2Tapers {

/** The two parts of a potentiometer (ohm): upper from the wiper to the signal end, lower from the wiper to ground. */
struct Potentiometer
{
    double upper;
    double lower;
};

/** Clean bass taper: 0.09 at the middle, (v + v) 0.09 below, 0.09 + 1.82 (v - 0.5) above; 0 at 0, 1 at 1. */
float bassTaper(float v) noexcept;

/** Crunch and ultra gain taper: 0.05 at the middle, (v + v) 0.05 below, 0.05 + 1.9 (v - 0.5) above. */
float gainTaper(float v) noexcept;

/** Clean volume taper: piecewise linear through (0, 0), (0.25, 0.03), (0.5, 0.2), (0.75, 0.65), (1, 1). */
float volumeTaper(float v) noexcept;

/** Clean bass pot in ohms: 250 kOhm times the bass taper plus 10 kOhm. */
double cleanBassOhms(float v) noexcept;

/** Clean mid pot in ohms: 50 kOhm times v plus 1 ohm. */
double cleanMidOhms(float v) noexcept;

/** Clean treble pot (250 kOhm, 1 ohm end resistances). */
Potentiometer cleanTreble(float v) noexcept;

/** Clean volume pot (1 MOhm on the volume taper, 1 ohm end resistances). */
Potentiometer cleanVolume(float v) noexcept;

/** Crunch or ultra gain control, R5 of the first stage, in ohms: 1 MOhm times the gain taper plus 1 ohm. */
double gainOhms(float v) noexcept;

} // namespace Amp2Tapers

} // namespace Vantor
