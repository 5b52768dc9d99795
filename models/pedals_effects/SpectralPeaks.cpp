#include "models/pedals_effects/SpectralPeaks.h"

#include <algorithm>
#include <cmath>

#include "dsp/HostCpu.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if VANTOR_HOST_AVX2
#include <immintrin.h>
#endif

namespace Vantor::SpectralPeaks {

int32_t computeBandEdges(int32_t bins, int32_t maxRegions, double ratio, int32_t* edges) noexcept
{
    if (bins < 1 || maxRegions < 2 || !(ratio > 0.0))
        return 0;
    const double top = 22000.0 / ratio;
    const double lo = std::log(20.0 / ratio);
    const double hi = std::log(top);
    const double step = (hi - lo) / static_cast<double>(maxRegions);
    int32_t count = 0;
    int32_t previous = 0;
    for (int32_t k = 1; count < maxRegions - 1; ++k) {
        const double e = std::exp(static_cast<double>(k) * step + lo);
        auto edge = static_cast<int32_t>(std::trunc(static_cast<double>(bins) * e / top + 0.5));
        if (edge <= previous)
            edge = previous + 1;
        if (edge >= bins)
            break;
        edges[count++] = edge;
        previous = edge;
    }
    return count;
}

namespace {

// The bins [low, high] that the last climb passed (its peak excluded), which all climb to peak in direction.
struct ClimbPath
{
    int32_t low = 0;
    int32_t high = -1;
    int32_t peak = 0;
    int32_t direction = 0;

    // climbToPeak from b, ending at the known peak as soon as it reaches the path in the path's own direction
    // (only a NaN could bring it there from the other side); the path then covers this climb too.
    int32_t climb(const double* power, int32_t bins, int32_t b) noexcept
    {
        const int32_t from = b;
        int32_t step = 0;
        for (;;) {
            if (b >= low && b <= high && (step == 0 || step == direction)) {
                low = std::min(low, from);
                high = std::max(high, from);
                return peak;
            }
            const double left = power[b - 1];
            const double centre = power[b];
            const double right = power[b + 1];
            if (left == right || (right <= centre && left < centre))
                break;
            const int32_t next = left > right ? -1 : 1;
            if (next == -step || (next < 0 ? b == 0 : b == bins - 1))
                break;
            step = next;
            b += step;
        }
        low = b < from ? b + 1 : from;
        high = b < from ? from : b - 1;
        peak = b;
        direction = step;
        return b;
    }
};

// Both searches below return the first bin of the scalar scan's answer: the least (greatest) value is found first,
// several bins at a time, then the first bin that holds it. NaN never wins either way, as it never compares less
// (greater) in the scan: the packed min (max) keeps its second operand, the running extreme, when the first is NaN.
constexpr int32_t shortRange = 8;

#if VANTOR_HOST_AVX2
// lowestValley's scan four bins at a time over [b, to): each lane keeps its least value and the first bin that holds
// it, starting from least and where; the lanes are then folded as the two-lane scan folds its own. Returns the first
// bin it left.
[[gnu::target("avx2")]] int32_t lowestValleyAvx2(const double* power, int32_t b, int32_t to, double& lowest,
                                                 int32_t& boundary) noexcept
{
    __m256d least = _mm256_set1_pd(lowest);
    __m256d where = _mm256_set1_pd(static_cast<double>(boundary));
    __m256d bin = _mm256_set_pd(static_cast<double>(b + 3), static_cast<double>(b + 2), static_cast<double>(b + 1),
                                static_cast<double>(b));
    const __m256d four = _mm256_set1_pd(4.0);
    for (; b + 4 <= to; b += 4, bin = _mm256_add_pd(bin, four)) {
        const __m256d valley = _mm256_add_pd(_mm256_loadu_pd(power + b - 1), _mm256_loadu_pd(power + b));
        const __m256d lower = _mm256_cmp_pd(valley, least, _CMP_LT_OQ);
        least = _mm256_blendv_pd(least, valley, lower);
        where = _mm256_blendv_pd(where, bin, lower);
    }
    double lanes[4];
    double bins[4];
    _mm256_storeu_pd(lanes, least);
    _mm256_storeu_pd(bins, where);
    for (int lane = 0; lane < 4; ++lane) {
        if (lanes[lane] < lowest || (lanes[lane] == lowest && bins[lane] < static_cast<double>(boundary))) {
            lowest = lanes[lane];
            boundary = static_cast<int32_t>(bins[lane]);
        }
    }
    return b;
}

// greatestBin's search four bins at a time over [start, end): the greatest value (above −1; NaN never wins, as the
// packed max keeps its second operand), then the first bin that holds it. Returns none when no bin is above −1.
[[gnu::target("avx2")]] int32_t greatestBinAvx2(const double* power, int32_t start, int32_t end, int32_t none) noexcept
{
    __m256d most = _mm256_set1_pd(-1.0);
    int32_t k = start;
    for (; k + 4 <= end; k += 4)
        most = _mm256_max_pd(_mm256_loadu_pd(power + k), most);
    __m128d half = _mm_max_pd(_mm256_extractf128_pd(most, 1), _mm256_castpd256_pd128(most));
    half = _mm_max_pd(_mm_unpackhi_pd(half, half), half);
    double greatest = _mm_cvtsd_f64(half);
    for (; k < end; ++k)
        if (power[k] > greatest)
            greatest = power[k];
    if (!(greatest > -1.0))
        return none;
    const __m256d target = _mm256_set1_pd(greatest);
    for (k = start; k + 4 <= end; k += 4) {
        const int mask = _mm256_movemask_pd(_mm256_cmp_pd(_mm256_loadu_pd(power + k), target, _CMP_EQ_OQ));
        if (mask != 0)
            return k + __builtin_ctz(static_cast<unsigned>(mask));
    }
    for (; power[k] != greatest; ++k) {
    }
    return k;
}
#endif

// The b in [from, to) with the least power[b − 1] + power[b] below 1e30 (the first such b), or none when there is
// none.
int32_t lowestValley(const double* power, int32_t from, int32_t to, int32_t none) noexcept
{
    double lowest = 1e30;
    int32_t boundary = none;
    int32_t b = from;
    if (to - from >= shortRange) {
        bool scanned = false;
#if VANTOR_HOST_AVX2
        if (hostRunsAvx2()) {
            b = lowestValleyAvx2(power, b, to, lowest, boundary);
            scanned = true;
        }
#endif
#if defined(__SSE2__)
        if (!scanned) {
            // Each lane keeps its least value and the first bin that holds it; the least of the lanes, and of equal
            // lanes the earlier bin, is the scan's answer.
            __m128d least = _mm_set1_pd(lowest);
            __m128d where = _mm_set1_pd(static_cast<double>(none));
            __m128d bin = _mm_set_pd(static_cast<double>(b + 1), static_cast<double>(b));
            const __m128d two = _mm_set1_pd(2.0);
            for (; b + 2 <= to; b += 2, bin = _mm_add_pd(bin, two)) {
                const __m128d valley = _mm_add_pd(_mm_loadu_pd(power + b - 1), _mm_loadu_pd(power + b));
                const __m128d lower = _mm_cmplt_pd(valley, least);
                least = _mm_or_pd(_mm_and_pd(lower, valley), _mm_andnot_pd(lower, least));
                where = _mm_or_pd(_mm_and_pd(lower, bin), _mm_andnot_pd(lower, where));
            }
            double lanes[2];
            double bins[2];
            _mm_storeu_pd(lanes, least);
            _mm_storeu_pd(bins, where);
            const bool second = lanes[1] < lanes[0] || (lanes[1] == lanes[0] && bins[1] < bins[0]);
            lowest = second ? lanes[1] : lanes[0];
            boundary = static_cast<int32_t>(second ? bins[1] : bins[0]);
        }
#endif
        (void)scanned;
    }
    for (; b < to; ++b) {
        const double valley = power[b - 1] + power[b];
        if (valley < lowest) {
            lowest = valley;
            boundary = b;
        }
    }
    return boundary;
}

// The first k in [start, end) with the greatest power (above −1), or none when there is none.
int32_t greatestBin(const double* power, int32_t start, int32_t end, int32_t none) noexcept
{
    double greatest = -1.0;
    int32_t peak = none;
    if (end - start < shortRange) {
        for (int32_t k = start; k < end; ++k) {
            if (power[k] > greatest) {
                greatest = power[k];
                peak = k;
            }
        }
        return peak;
    }
#if VANTOR_HOST_AVX2
    if (hostRunsAvx2())
        return greatestBinAvx2(power, start, end, none);
#endif
    int32_t k = start;
#if defined(__SSE2__)
    __m128d most = _mm_set1_pd(greatest);
    for (; k + 2 <= end; k += 2)
        most = _mm_max_pd(_mm_loadu_pd(power + k), most);
    most = _mm_max_pd(_mm_unpackhi_pd(most, most), most);
    greatest = _mm_cvtsd_f64(most);
#endif
    for (; k < end; ++k)
        if (power[k] > greatest)
            greatest = power[k];
    if (!(greatest > -1.0))
        return none;
    for (k = start; power[k] != greatest; ++k) {
    }
    return k;
}

} // namespace

int32_t climbToPeak(const double* power, int32_t bins, int32_t b) noexcept
{
    // Each step goes to a strictly higher bin, so a climb over numbers never turns back; only a NaN could make it,
    // and there the climb ends where it would turn instead of stepping back and forth for ever.
    int32_t direction = 0;
    for (;;) {
        const double left = power[b - 1];
        const double centre = power[b];
        const double right = power[b + 1];
        if (left == right || (right <= centre && left < centre))
            return b;
        const int32_t step = left > right ? -1 : 1;
        if (step == -direction || (step < 0 ? b == 0 : b == bins - 1))
            return b;
        direction = step;
        b += step;
    }
}

void pickBandRegions(const double* power, int32_t bins, const int32_t* edges, int32_t count, bool merge,
                     int32_t* boundaries, int32_t* peakBins) noexcept
{
    for (int32_t i = 0; i + 1 < count; ++i) {
        const int32_t lo = i == 0 ? 1 : (edges[i - 1] + edges[i] + 1) / 2;
        const int32_t hi = i == count - 2 ? bins - 2 : (edges[i] + edges[i + 1]) / 2;
        boundaries[i] = lowestValley(power, lo + 1, hi + 1, edges[i]);
    }

    // Neighbouring regions on one slope climb over the same bins to the same peak: every bin a climb passes climbs
    // to that peak too, so a climb that steps onto the path of the last one ends there.
    ClimbPath path;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t start = i == 0 ? 0 : boundaries[i - 1];
        const int32_t end = i == count - 1 ? bins - 1 : boundaries[i];
        peakBins[i] = path.climb(power, bins, greatestBin(power, start, end, (start + end) / 2));
    }

    if (merge)
        mergeRegions(bins, count, peakBins, boundaries);
}

void mergeRegions(int32_t bins, int32_t count, const int32_t* peakBins, int32_t* boundaries) noexcept
{
    const auto startOf = [&](int32_t i) { return i == 0 ? 0 : boundaries[i - 1]; };
    const auto endOf = [&](int32_t i) { return i == count - 1 ? bins - 1 : boundaries[i]; };
    const auto setBoundaries = [&](int32_t first, int32_t last, int32_t value) {
        for (int32_t k = first; k <= last; ++k)
            boundaries[k] = value;
    };

    // Forward: an anchor reaches up over the regions that climbed to its peak.
    int32_t anchor = -1;
    int32_t anchorPeak = -1;
    int32_t runEnd = -1;
    const auto closeForward = [&](int32_t i) {
        if (anchor >= 0 && runEnd >= 0)
            setBoundaries(anchor, i - 1, runEnd);
    };
    for (int32_t i = 0; i < count; ++i) {
        const int32_t start = startOf(i);
        const int32_t end = endOf(i);
        if (start >= end)
            continue;
        const int32_t peak = peakBins[i];
        if (peak >= start && peak < end) {
            closeForward(i);
            anchor = i;
            anchorPeak = peak;
            runEnd = -1;
        } else if (anchor >= 0 && peak == anchorPeak) {
            runEnd = end;
        } else {
            closeForward(i);
            anchor = -1;
            runEnd = -1;
        }
    }
    closeForward(count - 1);

    // Backward: an anchor reaches down over the regions below it that climbed to its peak.
    anchor = -1;
    anchorPeak = -1;
    int32_t runStart = -1;
    const auto closeBackward = [&](int32_t i) {
        if (anchor >= 0 && runStart >= 0)
            setBoundaries(i, anchor - 1, runStart);
    };
    for (int32_t i = count - 1; i >= 0; --i) {
        const int32_t start = startOf(i);
        const int32_t end = endOf(i);
        if (start >= end)
            continue;
        const int32_t peak = peakBins[i];
        if (peak >= start && peak < end) {
            closeBackward(i);
            anchor = i;
            anchorPeak = peak;
            runStart = -1;
        } else if (anchor >= 0 && peak == anchorPeak) {
            runStart = start;
        } else {
            closeBackward(i);
            anchor = -1;
            runStart = -1;
        }
    }
    closeBackward(0);
}

int64_t shellSortIncrement(int32_t index) noexcept
{
    const int32_t i = index / 2;
    const int64_t four = int64_t(1) << (2 * i);
    const int64_t two = int64_t(1) << i;
    if (index % 2 == 0)
        return 9 * four - 9 * two + 1;
    return 16 * four - 12 * two + 1;
}

void sortByDescendingPower(int32_t* bins, int32_t count, const double* power) noexcept
{
    int32_t index = 0;
    while (shellSortIncrement(index + 1) <= count)
        ++index;
    for (; index >= 0; --index) {
        const auto gap = static_cast<int32_t>(shellSortIncrement(index));
        for (int32_t i = gap; i < count; ++i) {
            const int32_t moving = bins[i];
            const double level = power[moving];
            int32_t j = i;
            while (j >= gap && power[bins[j - gap]] < level) {
                bins[j] = bins[j - gap];
                j -= gap;
            }
            bins[j] = moving;
        }
    }
}

int32_t pickLocalMaximaRegions(const double* power, int32_t bins, int32_t maxRegions, int32_t* peakBins,
                               int32_t* boundaries) noexcept
{
    int32_t count = 0;
    for (int32_t k = 0; k < bins; ++k) {
        const double p = power[k];
        if (p >= power[k + 1] && p > power[k - 1] && p > power[k - 2] && p >= power[k + 2])
            peakBins[count++] = k;
    }
    sortByDescendingPower(peakBins, count, power);
    count = std::min(count, std::max<int32_t>(maxRegions, 0));
    std::sort(peakBins, peakBins + count);

    for (int32_t i = 0; i + 1 < count; ++i) {
        double lowest = power[peakBins[i]] + power[peakBins[i] + 1];
        int32_t boundary = peakBins[i];
        for (int32_t b = peakBins[i] + 1; b < peakBins[i + 1]; ++b) {
            const double valley = power[b] + power[b + 1];
            if (valley < lowest) {
                lowest = valley;
                boundary = b;
            }
        }
        boundaries[i] = boundary;
    }
    return count;
}

double refinePeakPosition(const double* power, int32_t k) noexcept
{
    // The vertex of a parabola does not move when its levels are scaled, so natural logarithms (a third of the
    // cost of decimal ones) give the vertex of the dB parabola; −100 dB is 10^−10 in power.
    const auto level = [](double p) {
        constexpr double floorLevel = -23.025850929940457; // ln(10^−10)
        const double l = std::log(p);
        return l > floorLevel ? l : floorLevel;
    };
    const double a = level(power[k]);
    const double l = level(power[k - 1]);
    const double r = level(power[k + 1]);
    const double position = static_cast<double>(k) + 0.5 * (l - r) / (l - 2.0 * a + r);
    return std::isfinite(position) ? position : static_cast<double>(k);
}

} // namespace Vantor::SpectralPeaks
