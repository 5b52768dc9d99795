/*
 * Resamples an image in two passes, first down the columns into float rows, then across those rows
 * into bytes. resize checks the sizes and hands over to run for the channel count; run makes a
 * FilterBank per scale factor and a PositionTable per axis, which gives each destination position
 * its first source sample and its filter. Kernel computes the weights and dot applies them. The
 * tables hold pointers into the banks, so the banks must outlive them. Each run replaces the
 * object's banks; the resize counter is shared by the whole process.
 */
#include "ui/toolkit/LanczosResizer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
// Where this stays undefined, the #if tests below read it as 0 and the scalar loops do the work.
#define VANTOR_LANCZOS_SSE 1
#endif

namespace {

constexpr double lobes = 3.0;
// Slots 0 to 1000 inclusive: a fraction of 0.9996 rounds to slot 1000, so it never has to carry
// over into the next source pixel.
constexpr int numSlots = 1001;
constexpr int filtersPerBlock = 256;

// A plain count that orders no other memory, so relaxed access is enough.
std::atomic<int64_t> filteredResizes{0};

/** Float storage whose first element is 16-byte aligned, for four-float dot products. */
class AlignedFloats
{
public:
    // The four spare floats leave room to move the start up to the next 16-byte boundary. An
    // address with remainder 8 moves by 8 bytes, two floats; the outer % 16 keeps an aligned
    // address where it is.
    explicit AlignedFloats(std::size_t count) : storage(count + 4, 0.0f)
    {
        const auto address = reinterpret_cast<std::uintptr_t>(storage.data());
        data = storage.data() + ((16 - address % 16) % 16) / sizeof(float);
    }
    float* get() noexcept { return data; }

private:
    std::vector<float> storage;
    // Stays valid when the object is moved, since a moved vector hands over its buffer. FilterBank
    // relies on this when its list of blocks grows.
    float* data = nullptr;
};

/** The kernel of one scale factor: normalised cut-off, half-length and tap count. */
struct Kernel
{
    // The half-length is in source samples and n rounds it up. A scale factor of 0.5 gives 3 and n
    // = 3; 1.5 gives a cut-off of 2/3, a half-length of 4.5, n = 5 and so 10 taps.
    explicit Kernel(double scaleFactor)
    {
        cutoff = scaleFactor <= 1.0 ? 1.0 : 1.0 / scaleFactor;
        omega = M_PI * cutoff;
        omegaA = omega / lobes;
        halfLength = lobes / cutoff;
        n = static_cast<int>(std::ceil(halfLength));
    }

    /** The 2n normalised weights for slot q (a fraction of q / 1000). */
    void weights(int q, float* out) const
    {
        // Tap i lies at u = i - n + d from the sample position. With n = 3, slot 250 gives d =
        // 0.75 and distances from -2.25 to 2.75.
        const double d = 1.0 - q / 1000.0;
        const int taps = 2 * n;
        // sin (omega u) for u = d - n, d - n + 1, ... by the rotation recurrence, likewise for omegaA.
        const double twoCos = 2.0 * std::cos(omega);
        const double twoCosA = 2.0 * std::cos(omegaA);
        double s = std::sin(omega * (d - n));
        double sPrevious = std::sin(omega * (d - n) - omega);
        double sA = std::sin(omegaA * (d - n));
        double sAPrevious = std::sin(omegaA * (d - n) - omegaA);
        // Tolerance for recognising u = 0, which occurs in slot 0 (d = 1, t = -1) and slot 1000 (d
        // = 0, t = 0). The general formula would divide by zero there, so its limit omega * omegaA
        // is used.
        constexpr double tiny = 0x1p-42;
        for (int i = 0; i < taps; ++i) {
            const int t = i - n;
            const double u = t + d;
            double w;
            // Rounding up to n can put an outermost tap beyond the kernel's end, where its weight
            // must be 0. With a half-length of 4.5 and n = 5, slot 600 puts tap 0 at -4.6. The
            // other taps cannot fall outside, as n exceeds the half-length by less than 1.
            if ((i == 0 && u < -halfLength) || (i == taps - 1 && u > halfLength))
                w = 0.0;
            else if ((t == -1 && std::abs(d - 1.0) < tiny) || (t == 0 && std::abs(d) < tiny))
                w = omega * omegaA;
            else
                w = s * sA / (u * u);
            out[i] = static_cast<float>(w);

            // Uses sin (x + w) = 2 cos (w) sin (x) - sin (x - w), which saves two sine calls per
            // tap. This must run for every tap, including those given a special weight above, or
            // the later ones would get the wrong phase.
            const double sNext = twoCos * s - sPrevious;
            sPrevious = s;
            s = sNext;
            const double sANext = twoCosA * sA - sAPrevious;
            sAPrevious = sA;
            sA = sANext;
        }
        // The weights so far lack the kernel's constant factor; dividing by their sum cancels it.
        double sum = 0.0;
        for (int i = 0; i < taps; ++i)
            sum += out[i];
        const double scale = 1.0 / sum;
        for (int i = 0; i < taps; ++i)
            out[i] = static_cast<float>(out[i] * scale);
    }

    double cutoff;
    double omega;
    double omegaA;
    double halfLength;
    int n;
};

int slotOf(double fraction) noexcept
{
    // Rounds to the nearest thousandth: 0.2504 becomes slot 250. The clamp keeps fractions outside
    // 0..1 within the slot array.
    return std::clamp(static_cast<int>(1000.0 * fraction + 0.5), 0, numSlots - 1);
}

/** sum[c] = the sum over `taps` taps t of weights[t C + c] * in[t C + c]; weights repeated per channel. */
template <int C>
inline void dot(const float* weights, const float* in, int taps, float* sum) noexcept
{
#if VANTOR_LANCZOS_SSE
    if constexpr (C == 4) {
        // One tap of four interleaved channels per vector, lane c holding channel c; two accumulators (even and
        // odd taps; the tap count is even) keep the additions from waiting on each other.
        __m128 even = _mm_setzero_ps();
        __m128 odd = _mm_setzero_ps();
        // Two taps per step need an even tap count, which 2n guarantees. The aligned loads need
        // every filter to start on a 16-byte boundary; the samples may start at any pixel and are
        // loaded unaligned.
        for (int t = 0; t < taps; t += 2) {
            even = _mm_add_ps(even, _mm_mul_ps(_mm_load_ps(weights + 4 * t), _mm_loadu_ps(in + 4 * t)));
            odd = _mm_add_ps(odd, _mm_mul_ps(_mm_load_ps(weights + 4 * t + 4), _mm_loadu_ps(in + 4 * t + 4)));
        }
        _mm_storeu_ps(sum, _mm_add_ps(even, odd));
        return;
    }
#endif
    for (int c = 0; c < C; ++c)
        sum[c] = 0.0f;
    for (int t = 0; t < taps; ++t)
        for (int c = 0; c < C; ++c)
            sum[c] += weights[t * C + c] * in[t * C + c];
}

} // namespace

/** Filters of one scale factor, each built when its slot first occurs; weights repeated per channel and padded
    to a multiple of four floats. */
struct LanczosResizer::FilterBank
{
    // Rounding the stride up to four floats keeps each filter in a block aligned like the first: 6
    // taps of 3 channels take 18 floats and occupy 20.
    FilterBank(double scaleFactor, int channelCount)
        : kernel(scaleFactor), channels(channelCount), stride((2 * kernel.n * channelCount + 3) / 4 * 4),
          scratch(static_cast<std::size_t>(2 * kernel.n))
    {}

    const float* get(int slot)
    {
        if (slots[static_cast<std::size_t>(slot)] != nullptr)
            return slots[static_cast<std::size_t>(slot)];
        // Blocks are added but never resized, so filter pointers already given out stay valid for
        // the bank's lifetime.
        if (usedInBlock == filtersPerBlock) {
            blocks.emplace_back(static_cast<std::size_t>(filtersPerBlock * stride));
            usedInBlock = 0;
        }
        float* filter = blocks.back().get() + usedInBlock * stride;
        ++usedInBlock;
        kernel.weights(slot, scratch.data());
        // With three channels the weights are laid out w0 w0 w0 w1 w1 w1, so dot can multiply them
        // with interleaved samples element by element.
        for (int i = 0; i < 2 * kernel.n; ++i)
            for (int c = 0; c < channels; ++c)
                filter[i * channels + c] = scratch[static_cast<std::size_t>(i)];
        slots[static_cast<std::size_t>(slot)] = filter;
        return filter;
    }

    Kernel kernel;
    int channels;
    int stride;
    std::vector<float> scratch;
    std::array<const float*, numSlots> slots{};
    std::vector<AlignedFloats> blocks;
    // Starts out as full, so the first request allocates the first block.
    int usedInBlock = filtersPerBlock;
};

/** Where each destination position of one axis reads in the source line extended by edge copies. */
struct LanczosResizer::PositionTable
{
    PositionTable(int sourceLength, int destinationLength, double scaleFactor, double offset, FilterBank& bank)
    {
        const int n = bank.kernel.n;
        // The margins are the edge copies needed by the outermost positions. Going from 100 to 50
        // samples, the scale is 2, the offset 0.5 and n = 6: position 0.5 needs 5 copies on the
        // left, and position 98.5 needs 98 + 6 - 100 + 1 = 5 on the right.
        leftMargin = std::max(0, n - 1 - static_cast<int>(std::floor(offset)));
        rightMargin = std::max(0, static_cast<int>(std::floor(offset + scaleFactor * (destinationLength - 1))) + n -
                                      sourceLength + 1);
        first.resize(static_cast<std::size_t>(destinationLength));
        filters.resize(static_cast<std::size_t>(destinationLength));
        for (int j = 0; j < destinationLength; ++j) {
            const double p = offset + scaleFactor * j;
            // floor, not truncation, because enlarging starts before the first sample: at scale
            // 0.5 the first position is -0.25, which gives b = -1 and slot 750.
            const double b = std::floor(p);
            // An index into the extended line, so it includes the left margin and is never
            // negative.
            first[static_cast<std::size_t>(j)] = static_cast<int>(b) - n + 1 + leftMargin;
            filters[static_cast<std::size_t>(j)] = bank.get(slotOf(p - b));
        }
    }

    int leftMargin = 0;
    int rightMargin = 0;
    std::vector<int> first;
    std::vector<const float*> filters;
};

LanczosResizer::LanczosResizer() = default;
LanczosResizer::~LanczosResizer() = default;

int LanczosResizer::getTapCount(double scaleFactor) noexcept
{
    return 2 * Kernel(scaleFactor).n;
}

std::vector<float> LanczosResizer::getFilterWeights(double scaleFactor, double fraction)
{
    const Kernel kernel(scaleFactor);
    std::vector<float> weights(static_cast<std::size_t>(2 * kernel.n));
    // Uses the same slot rounding as resize, but returns one weight per tap, not repeated per
    // channel.
    kernel.weights(slotOf(fraction), weights.data());
    return weights;
}

int64_t LanczosResizer::getNumFilteredResizes() noexcept
{
    return filteredResizes.load(std::memory_order_relaxed);
}

void LanczosResizer::resize(const uint8_t* source, int srcW, int srcH, uint8_t* destination, int dstW, int dstH,
                            int channels)
{
    // Must precede the fill below, where a negative size would turn into a huge unsigned one.
    if (dstW < 1 || dstH < 1)
        return;
    if (srcW < 1 || srcH < 1 || source == nullptr) {
        std::memset(destination, 0,
                    static_cast<std::size_t>(dstW) * static_cast<std::size_t>(dstH) *
                        static_cast<std::size_t>(std::max(0, channels)));
        return;
    }
    // Counted after the early returns, so calls that write nothing or only zeros for lack of a
    // source are left out.
    filteredResizes.fetch_add(1, std::memory_order_relaxed);
    // The channel count becomes a template argument, which gives the inner loops a fixed length.
    switch (channels) {
    case 1:
        run<1>(source, srcW, srcH, destination, dstW, dstH);
        break;
    case 2:
        run<2>(source, srcW, srcH, destination, dstW, dstH);
        break;
    case 3:
        run<3>(source, srcW, srcH, destination, dstW, dstH);
        break;
    case 4:
        run<4>(source, srcW, srcH, destination, dstW, dstH);
        break;
    default:
        break;
    }
}

template <int C>
void LanczosResizer::run(const uint8_t* source, int srcW, int srcH, uint8_t* destination, int dstW, int dstH)
{
    const double kx = static_cast<double>(srcW) / dstW;
    const double ky = static_cast<double>(srcH) / dstH;
    verticalBank = std::make_unique<FilterBank>(ky, C);
    // Equal scale factors need the same filters, so both axes then share the vertical bank.
    horizontalBank = kx == ky ? nullptr : std::make_unique<FilterBank>(kx, C);
    FilterBank& rowBank = *verticalBank;
    FilterBank& columnBank = horizontalBank != nullptr ? *horizontalBank : *verticalBank;

    // The centre of destination pixel j lies at (j + 0.5) k - 0.5 in source coordinates, which is
    // k j + (k - 1) / 2.
    const PositionTable rows(srcH, dstH, ky, (ky - 1.0) * 0.5, rowBank);
    const PositionTable columns(srcW, dstW, kx, (kx - 1.0) * 0.5, columnBank);
    const int rowTaps = 2 * rowBank.kernel.n;
    const int columnTaps = 2 * columnBank.kernel.n;

    const int extendedHeight = rows.leftMargin + srcH + rows.rightMargin;
    const std::size_t rowLength = static_cast<std::size_t>(C * (columns.leftMargin + srcW + columns.rightMargin));
    // Serves both passes in turn: first as one gathered source column with its margins, then as
    // one finished row before rounding. Its size is the larger of the two.
    AlignedFloats columnBuffer(static_cast<std::size_t>(std::max(C * extendedHeight, dstW * C)) + 16);
    float* const column = columnBuffer.get();

    // Batches of rows keep the gathered columns, the source and the intermediate image within a few megabytes; each
    // batch is filtered across before the next is filtered down, so that only one batch of intermediate rows exists
    // at a time (a whole window-sized picture's would be tens of megabytes).
    const double bytes = static_cast<double>(srcH) * srcW * C + static_cast<double>(dstH) * rowLength * 4.0 + 1.0;
    // At least 16 rows, at most all of them. Reducing 1000 x 1000 to 500 x 500 with 4 channels
    // gives rows of 4040 floats and about 12.08 million bytes, hence batches of 227, 227 and 46
    // rows.
    const int batch = std::min(dstH, std::max(16, static_cast<int>(dstH * 5500000.0 / bytes)));
    AlignedFloats intermediate(static_cast<std::size_t>(batch) * rowLength + 16);
    const int total = dstW * C;
    const int whole = total - total % 4;

    for (int i0 = 0; i0 < dstH; i0 += batch) {
        const int i1 = std::min(dstH, i0 + batch) - 1;
        const int firstRow = rows.first[static_cast<std::size_t>(i0)];
        // first never decreases with the row, so the first row's first tap and the last row's last
        // tap enclose everything the batch reads.
        const int lastRow = rows.first[static_cast<std::size_t>(i1)] + rowTaps - 1;
        for (int x = 0; x < srcW; ++x) {
            for (int e = firstRow; e <= lastRow; ++e) {
                // Rows in the margins map to the nearest edge row: with a left margin of 5, e = 0
                // to 4 all read row 0.
                const int sourceRow = std::clamp(e - rows.leftMargin, 0, srcH - 1);
                const uint8_t* pixel = source + (static_cast<std::size_t>(sourceRow) * srcW + x) * C;
                float* gathered = column + (e - firstRow) * C;
#if VANTOR_LANCZOS_SSE
                if constexpr (C == 4) {
                    int32_t packed;
                    // Copying through an integer reads the four bytes without any demand on the
                    // pixel's alignment.
                    std::memcpy(&packed, pixel, 4);
                    const __m128i zero = _mm_setzero_si128();
                    const __m128i bytes = _mm_cvtsi32_si128(packed);
                    // Interleaving with zeros twice widens the bytes to 32-bit integers and keeps
                    // channel c in lane c.
                    const __m128i words = _mm_unpacklo_epi8(bytes, zero);
                    _mm_storeu_ps(gathered, _mm_cvtepi32_ps(_mm_unpacklo_epi16(words, zero)));
                    continue;
                }
#endif
                for (int c = 0; c < C; ++c)
                    gathered[c] = pixel[c];
            }
            for (int i = i0; i <= i1; ++i) {
                const float* weights = rows.filters[static_cast<std::size_t>(i)];
                // The column buffer begins at firstRow, so the row's start is taken relative to
                // it.
                const float* in = column + (rows.first[static_cast<std::size_t>(i)] - firstRow) * C;
                float sum[C];
                dot<C>(weights, in, rowTaps, sum);
                // Leaves the left margin free; it is filled once all columns of the batch are
                // done.
                float* out = intermediate.get() + static_cast<std::size_t>(i - i0) * rowLength +
                             static_cast<std::size_t>(C * (columns.leftMargin + x));
                for (int c = 0; c < C; ++c)
                    out[c] = sum[c];
            }
        }

        for (int i = i0; i <= i1; ++i) {
            float* row = intermediate.get() + static_cast<std::size_t>(i - i0) * rowLength;
            const float* firstPixel = row + C * columns.leftMargin;
            const float* lastPixel = row + C * (columns.leftMargin + srcW - 1);
            // Edge pixels are copied after the vertical pass, so the margin columns need no
            // vertical filtering of their own.
            for (int m = 0; m < columns.leftMargin; ++m)
                for (int c = 0; c < C; ++c)
                    row[m * C + c] = firstPixel[c];
            for (int m = 0; m < columns.rightMargin; ++m)
                for (int c = 0; c < C; ++c)
                    row[(columns.leftMargin + srcW + m) * C + c] = lastPixel[c];

            for (int j = 0; j < dstW; ++j) {
                const float* weights = columns.filters[static_cast<std::size_t>(j)];
                const float* in = row + columns.first[static_cast<std::size_t>(j)] * C;
                float sum[C];
                dot<C>(weights, in, columnTaps, sum);
                // Overwriting the column buffer is possible because this batch's gathered samples
                // are no longer needed; the input now comes from the intermediate row.
                for (int c = 0; c < C; ++c)
                    column[j * C + c] = sum[c];
            }

            // i counts over the whole picture here, unlike the intermediate rows, which are
            // counted from i0.
            uint8_t* out = destination + static_cast<std::size_t>(i) * static_cast<std::size_t>(total);
#if VANTOR_LANCZOS_SSE
            // The processor's default rounding, to nearest with halves to even, four values at a time.
            const __m128 low = _mm_setzero_ps();
            const __m128 high = _mm_set1_ps(255.0f);
            for (int v = 0; v < whole; v += 4) {
                // The kernel has negative lobes, so sums beside a hard edge can fall below 0 or
                // exceed 255. Clamping comes before the conversion, so the two packing steps only
                // narrow the values.
                const __m128 clamped = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(column + v), low), high);
                const __m128i ints = _mm_cvtps_epi32(clamped);
                const __m128i shorts = _mm_packs_epi32(ints, ints);
                const int32_t packed = _mm_cvtsi128_si32(_mm_packus_epi16(shorts, shorts));
                std::memcpy(out + v, &packed, 4);
            }
#else
            for (int v = 0; v < whole; ++v)
                out[v] = static_cast<uint8_t>(std::nearbyint(std::clamp(column[v], 0.0f, 255.0f)));
#endif
            // The last values that do not fill four lanes are rounded halves up, as a scalar conversion does.
            for (int v = whole; v < total; ++v)
                out[v] = column[v] < 0.5f ? 0 : static_cast<uint8_t>(std::min(255.0f, std::trunc(column[v] + 0.5f)));
        }
    }
}
