#pragma once

#include <cstdint>
#include <memory>
#include <vector>

/** Resizes packed rows of interleaved 8-bit channels with a separable Lanczos filter (a = 3).

    Destination pixel centres stay on the source's: destination column j samples the source at
    (kx - 1) / 2 + kx j with kx = srcW / dstW, rows likewise. Shrinking stretches the kernel by the scale factor,
    so it also low-passes. Samples beyond the edges repeat the edge pixels. Filters are built for the thousandths of
    a pixel that occur and normalised to a sum of 1, so a uniform picture stays uniform. Bytes are filtered as
    stored (no gamma, premultiplied stays premultiplied); sums are single precision, and results are clamped to
    0..255 and rounded to nearest, halves to even.

    Any thread; one object per call. resize allocates its filters and buffers for that call.
*/
class LanczosResizer
{
public:
    LanczosResizer();
    ~LanczosResizer();
    LanczosResizer(const LanczosResizer&) = delete;
    LanczosResizer& operator=(const LanczosResizer&) = delete;

    /** Writes dstW x dstH pixels of `channels` bytes each (rows packed, dstW * channels bytes) resampled from the
        srcW x srcH source. Nothing is written when dstW or dstH is below 1; a source side below 1 gives zeros.
        `channels` must be 1 to 4. */
    void resize(const uint8_t* source, int srcW, int srcH, uint8_t* destination, int dstW, int dstH, int channels);

    /** The number of taps per filter for a scale factor (source / destination length): 6 up to 1, 2 ceil(3 k)
        above. */
    static int getTapCount(double scaleFactor) noexcept;

    /** The normalised weights, one per tap, of the filter for a scale factor and a sample position's fraction
        0..1 (source sample b - n + 1 + i for tap i at position b + fraction). Allocates. */
    static std::vector<float> getFilterWeights(double scaleFactor, double fraction);

    /** How many resizes have filtered anything since the process started; any thread. */
    static int64_t getNumFilteredResizes() noexcept;

private:
    struct FilterBank;
    struct PositionTable;

    template <int C>
    void run(const uint8_t* source, int srcW, int srcH, uint8_t* destination, int dstW, int dstH);

    std::unique_ptr<FilterBank> verticalBank;
    std::unique_ptr<FilterBank> horizontalBank;
};
