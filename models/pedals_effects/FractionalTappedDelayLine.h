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

    /** The sum over the taps of gain x the line read at the tap's position, before the next write. Audio thread.
        The read is the line's own linear interpolation (DelayLine::readInterpolated), written out here so that the
        taps of a sample run in one loop with the sum in a register instead of a call per tap. */
    T readTaps() const noexcept
    {
        const T* const buffer = line.buffer.get();
        const int32_t size = line.size;
        const int32_t writeIndex = line.writeIndex;
        T sum = T(0);
        for (int32_t k = 0; k < tapCount; ++k) {
            const double d = tapPositions[static_cast<size_t>(k)];
            const int32_t n = static_cast<int32_t>(d);
            int32_t i = writeIndex - n;
            if (writeIndex < n)
                i += size;
            const int32_t j = i == 0 ? size - 1 : i - 1;
            const T c = buffer[i];
            const T earlier = buffer[j];
            sum += tapGains[static_cast<size_t>(k)] * static_cast<T>(c + (earlier - c) * (d - n));
        }
        return sum;
    }

    /** Writes x and advances the line by one sample, as DelayLine::processSample. Audio thread. */
    void write(T x) noexcept
    {
        line.buffer[line.writeIndex] = x;
        if (++line.readIndex >= line.size)
            line.readIndex = 0;
        if (++line.writeIndex >= line.size)
            line.writeIndex = 0;
    }

    DelayLine<T> line;
    std::vector<double> tapPositions;
    std::vector<T> tapGains;
    int32_t tapCount = 0;
};

extern template class FractionalTappedDelayLine<double>;

} // namespace Vantor
