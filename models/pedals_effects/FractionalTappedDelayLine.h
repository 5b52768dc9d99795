#pragma once

#include "dsp/DelayLine.h"

#include <cstdint>
#include <vector>

namespace Vantor {

/** A delay line read at several fractional positions, each with a gain: the early-reflection pattern of the plate
    reverb. Taps are added outside processing; reading and writing run on the audio thread and allocate nothing. */
template <typename T>
class FractionalTappedDelayLine
{
public:
    /** A line of delay samples at sampleRate (Hz), capacity twice that, with room for 16 taps. Allocates. */
    FractionalTappedDelayLine(float sampleRate, int32_t delay);

    /** Adds a tap at position (samples before the next write; negative values count as 0) with gain. Allocates
        when the tap arrays grow; outside processing. */
    void addTap(double position, T gain);

    /** The sum over the taps of gain x the line read at the tap's position, before the next write. Audio thread. */
    T readTaps() const noexcept
    {
        T sum = T(0);
        for (int32_t k = 0; k < tapCount; ++k)
            sum += tapGains[static_cast<size_t>(k)] * line.readInterpolated(tapPositions[static_cast<size_t>(k)]);
        return sum;
    }

    /** Writes x and advances the line by one sample. Audio thread. */
    void write(T x) noexcept { line.processSample(x); }

    DelayLine<T> line;
    std::vector<double> tapPositions;
    std::vector<T> tapGains;
    int32_t tapCount = 0;
};

extern template class FractionalTappedDelayLine<double>;

} // namespace Vantor
