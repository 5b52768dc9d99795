#pragma once

#include <cstdint>

namespace Vantor {

/** The analysis and synthesis window shapes of the spectral frame processor, by their stored numbers. */
enum class WindowType : int32_t
{
    Bartlett = 0,
    BartlettHann = 1,
    Blackman = 2,
    BlackmanHarris3 = 3,
    BlackmanHarris4 = 4,
    Cosine = 5,
    FlatTop = 6,
    Gaussian = 7,
    Hamming = 8,
    HammingPeriodic = 9,
    Hann = 10,
    Kaiser = 11,
    Lanczos = 12,
    Rectangular = 13,
    Triangular = 14,
    Welch = 15
};

/** The number of window types; valid stored numbers are 0 to windowTypeCount - 1. */
constexpr int32_t windowTypeCount = 16;

/** Writes the length-point symmetric window of the type to buffer[0 .. length). shape is the width of the Gaussian
    (as a fraction of the length) and the Kaiser β / π. A one-point window is each shape's centre value (the largest
    double below 1 for BlackmanHarris3). A type outside 0 .. 15 or a length below 1 writes nothing. Any thread;
    allocates nothing. */
void generateWindow(double* buffer, int32_t length, int32_t type, double shape) noexcept;

/** Fills window[0 .. frameLength) with a window of the type whose length is the fraction scale of the frame,
    L = trunc(frameLength · scale) in single precision: a shorter window is centred at offset (frameLength − L) / 2
    with zeros around it, a longer one is cut to its centre frameLength samples; the written samples are multiplied
    by sqrt(1 / scale) (single precision). Scale 1 gives the unscaled window. A scale giving L below 1 leaves the
    window zero. Allocates a temporary of L samples when L exceeds frameLength; call it off the audio thread. */
void placeWindow(double* window, int32_t frameLength, double scale, int32_t type, double shape);

} // namespace Vantor
