#include "models/pedals_effects/PhaseLockedVocoder.h"

#include "dsp/HostCpu.h"
#include "models/pedals_effects/QuarterTurnKernels.h"
#include "models/pedals_effects/SpectralPeaks.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if VANTOR_HOST_AVX2
#include <immintrin.h>
#endif

namespace Vantor {

namespace {

// Rotations are products of unit phasors; renormalising them this often keeps rounding from drifting their size.
constexpr int32_t renormalisationPeriod = 20;

// Two zero cells on each side of the power spectrum let the peak tests read k − 2 … k + 2 at every bin.
constexpr int32_t powerGuard = 2;

// cos θ and sin θ for the region rotations, whose angles stay within a few hundred radians: the angle is reduced by
// the nearest multiple of π/2 in two parts (the first exact in 33 bits, so the product with the multiple is exact),
// and the classic minimax polynomials of sine and cosine on [−π/4, π/4] finish it, within an ulp or two of the
// library functions at a fraction of their cost.
inline void unitPhasor(double theta, double& c, double& s) noexcept
{
    constexpr double twoOverPi = 6.36619772367581382433e-01;
    constexpr double halfPiHigh = 1.57079632673412561417e+00;
    constexpr double halfPiLow = 6.07710050650619224932e-11;
    if (!(std::abs(theta) < 1.0e6)) {
        c = std::cos(theta);
        s = std::sin(theta);
        return;
    }
    const double n = std::nearbyint(theta * twoOverPi);
    const double r = (theta - n * halfPiHigh) - n * halfPiLow;
    const double z = r * r;
    const double sine = quarterTurnSine(r, z);
    const double cosine = quarterTurnCosine(z);
    // The quadrant picks and signs the two without branches: the quadrants of successive regions follow no
    // pattern a branch predictor could learn. Quadrant q gives (cos, sin) = (c, s), (−s, c), (−c, −s), (s, −c).
    const auto quadrant = static_cast<uint64_t>(static_cast<int64_t>(n) & 3);
    const uint64_t odd = 0 - (quadrant & 1);
    const auto cosineBits = std::bit_cast<uint64_t>(cosine);
    const auto sineBits = std::bit_cast<uint64_t>(sine);
    const uint64_t first = (sineBits & odd) | (cosineBits & ~odd);
    const uint64_t second = (cosineBits & odd) | (sineBits & ~odd);
    c = std::bit_cast<double>(first ^ ((((quadrant + 1) >> 1) & 1) << 63));
    s = std::bit_cast<double>(second ^ ((quadrant >> 1) << 63));
}

// Zeroes count doubles. For spectra of this size the library's memset chose string stores on the development
// machine's processor, which took twice as long as these packed stores.
#if VANTOR_HOST_AVX2
[[gnu::target("avx2")]] std::size_t clearBinsAvx2(double* bins, std::size_t count) noexcept
{
    const __m256d zero = _mm256_setzero_pd();
    std::size_t k = 0;
    for (; k + 4 <= count; k += 4)
        _mm256_storeu_pd(bins + k, zero);
    return k;
}
#endif

void clearBins(double* bins, std::size_t count) noexcept
{
    std::size_t k = 0;
#if VANTOR_HOST_AVX2
    if (hostRunsAvx2())
        k = clearBinsAvx2(bins, count);
#endif
#if defined(__SSE2__)
    const __m128d zero = _mm_setzero_pd();
    for (; k + 2 <= count; k += 2)
        _mm_storeu_pd(bins + k, zero);
#endif
    for (; k < count; ++k)
        bins[k] = 0.0;
}

// The arrays one region's bins are moved between: the input spectrum, the magnitude of each bin (guarded like the
// power) and its reciprocal, the output spectrum and the rotations each bin keeps for the next frame.
struct RegionMove
{
    const double* re;
    const double* im;
    const double* magnitude;
    const double* reciprocal;
    double* outReal;
    double* outImaginary;
    double* rotationReal;
    double* rotationImaginary;
    int32_t bins;
};

// Bin j of a region moved by shift bins: its magnitude is resampled where the target's content came from, between
// the two bins around it; the bin of the conjugated spectrum is turned by the region's rotation g and scaled to
// that magnitude through the sizes of both factors, and the sum is conjugated back as it is added.
inline void moveBin(const RegionMove& m, int32_t j, double shift, double gr, double gi,
                    double reciprocalRotation) noexcept
{
    const auto target = static_cast<int32_t>(static_cast<double>(j) + shift + 0.5);
    if (target < 0 || target >= m.bins)
        return;
    const double source = static_cast<double>(target) - shift;
    const auto below = static_cast<int32_t>(source);
    const double fraction = source - static_cast<double>(below);
    const double lower = m.magnitude[below];
    const double resampled = lower + fraction * (m.magnitude[below + 1] - lower);
    const double ar = m.re[j] * gr + m.im[j] * gi;
    const double ai = m.re[j] * gi - m.im[j] * gr;
    const double scale = resampled * m.reciprocal[j] * reciprocalRotation;
    m.outReal[target] += ar * scale;
    m.outImaginary[target] -= ai * scale;
}

// How a region's bins move when rounding cannot set any of them apart: for j in [first, last) the target is exactly
// j + targetOffset, inside the spectrum and above bin 0, and the magnitudes are read at exactly j + belowOffset and
// the bin above it; from last on every bin lands at or above the top bin and is dropped. The bins before first
// (targets at or below bin 0) and every bin of a region that is not rigid are left to moveBin.
struct RigidStretch
{
    bool rigid;
    int32_t first;
    int32_t last;
    int32_t targetOffset;
    int32_t belowOffset;
};

RigidStretch rigidStretch(int32_t start, int32_t end, double shift, int32_t bins) noexcept
{
    // moveBin truncates j + shift + 0.5 and target − shift, each formed with a rounding error below 1e-9 for any
    // bin count a spectrum can have. When both fractional parts keep a wider margin from an integer, and both values
    // are positive (truncation is then the floor), every bin lands at the same offset.
    constexpr double margin = 1e-6;
    const double x = shift + 0.5;
    if (!(std::abs(x) < static_cast<double>(bins)))
        return {false, start, start, 0, 0};
    // Floors by truncation, corrected below zero (|x| and |shift| are below the bin count here).
    const auto floorOf = [](double v) {
        const auto t = static_cast<int32_t>(v);
        return static_cast<double>(t) > v ? t - 1 : t;
    };
    const int32_t xFloor = floorOf(x);
    const int32_t sFloor = floorOf(-shift);
    const double xFraction = x - static_cast<double>(xFloor);
    const double sFraction = -shift - static_cast<double>(sFloor);
    if (!(xFraction > margin && xFraction < 1.0 - margin && sFraction > margin && sFraction < 1.0 - margin))
        return {false, start, start, 0, 0};
    const int32_t targetOffset = xFloor;
    const int32_t belowOffset = targetOffset + sFloor;
    const int32_t first = std::clamp(std::max(1 - targetOffset, -belowOffset), start, end);
    const int32_t last = std::clamp(bins - targetOffset, first, end);
    return {true, first, last, targetOffset, belowOffset};
}

#if VANTOR_HOST_AVX2
// Four bins at a time over [j, last) of a rigid stretch, as the two-bin loop of moveRegion does; returns the first
// bin it left. The same IEEE operations in the same order per bin (no fused multiply-add), so the same bits.
[[gnu::target("avx2")]] int32_t moveRigidAvx2(const RegionMove& m, const RigidStretch& rigid, int32_t j, double shift,
                                              double gr, double gi, double reciprocalRotation) noexcept
{
    const __m256d shifts = _mm256_set1_pd(shift);
    const __m256d rotationRe = _mm256_set1_pd(gr);
    const __m256d rotationIm = _mm256_set1_pd(gi);
    const __m256d rotationScale = _mm256_set1_pd(reciprocalRotation);
    const __m256d targetOffset = _mm256_set1_pd(static_cast<double>(rigid.targetOffset));
    const __m256d belowOffset = _mm256_set1_pd(static_cast<double>(rigid.belowOffset));
    const __m256d four = _mm256_set1_pd(4.0);
    __m256d bin = _mm256_set_pd(static_cast<double>(j + 3), static_cast<double>(j + 2), static_cast<double>(j + 1),
                                static_cast<double>(j));
    for (; j + 4 <= rigid.last; j += 4, bin = _mm256_add_pd(bin, four)) {
        const int32_t target = j + rigid.targetOffset;
        const int32_t below = j + rigid.belowOffset;
        const __m256d source = _mm256_sub_pd(_mm256_add_pd(bin, targetOffset), shifts);
        const __m256d fraction = _mm256_sub_pd(source, _mm256_add_pd(bin, belowOffset));
        const __m256d lower = _mm256_loadu_pd(m.magnitude + below);
        const __m256d upper = _mm256_loadu_pd(m.magnitude + below + 1);
        const __m256d resampled = _mm256_add_pd(lower, _mm256_mul_pd(fraction, _mm256_sub_pd(upper, lower)));
        const __m256d re = _mm256_loadu_pd(m.re + j);
        const __m256d im = _mm256_loadu_pd(m.im + j);
        const __m256d ar = _mm256_add_pd(_mm256_mul_pd(re, rotationRe), _mm256_mul_pd(im, rotationIm));
        const __m256d ai = _mm256_sub_pd(_mm256_mul_pd(re, rotationIm), _mm256_mul_pd(im, rotationRe));
        const __m256d scale = _mm256_mul_pd(_mm256_mul_pd(resampled, _mm256_loadu_pd(m.reciprocal + j)), rotationScale);
        _mm256_storeu_pd(m.outReal + target,
                         _mm256_add_pd(_mm256_loadu_pd(m.outReal + target), _mm256_mul_pd(ar, scale)));
        _mm256_storeu_pd(m.outImaginary + target,
                         _mm256_sub_pd(_mm256_loadu_pd(m.outImaginary + target), _mm256_mul_pd(ai, scale)));
    }
    return j;
}
#endif

#if VANTOR_HOST_AVX2
[[gnu::target("avx2")]] int32_t storeRotationAvx2(const RegionMove& m, int32_t j, int32_t end, double gr,
                                                  double gi) noexcept
{
    const __m256d re = _mm256_set1_pd(gr);
    const __m256d im = _mm256_set1_pd(gi);
    for (; j + 4 <= end; j += 4) {
        _mm256_storeu_pd(m.rotationReal + j, re);
        _mm256_storeu_pd(m.rotationImaginary + j, im);
    }
    return j;
}

// The power, magnitude and reciprocal magnitude of bins [k, count) four at a time, as computeMagnitudes does them
// two at a time (the same operations per bin); returns the first bin it left.
[[gnu::target("avx2")]] int32_t analyseBinsAvx2(const double* re, const double* im, double* power, double* magnitude,
                                                double* reciprocal, int32_t k, int32_t count) noexcept
{
    const __m256d zero = _mm256_setzero_pd();
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d largest = _mm256_set1_pd(std::numeric_limits<double>::max());
    for (; k + 4 <= count; k += 4) {
        const __m256d x = _mm256_loadu_pd(re + k);
        const __m256d y = _mm256_loadu_pd(im + k);
        const __m256d p = _mm256_add_pd(_mm256_mul_pd(x, x), _mm256_mul_pd(y, y));
        const __m256d m = _mm256_sqrt_pd(p);
        const __m256d usable = _mm256_and_pd(_mm256_cmp_pd(m, zero, _CMP_GT_OQ), _mm256_cmp_pd(m, largest, _CMP_LE_OQ));
        const __m256d divisor = _mm256_blendv_pd(one, m, usable);
        _mm256_storeu_pd(power + k, p);
        _mm256_storeu_pd(magnitude + k, m);
        _mm256_storeu_pd(reciprocal + k, _mm256_and_pd(usable, _mm256_div_pd(one, divisor)));
    }
    return k;
}
#endif

// Every bin of [start, end) keeps the rotation (gr, gi).
void storeRotation(const RegionMove& m, int32_t start, int32_t end, double gr, double gi) noexcept
{
    int32_t j = start;
#if VANTOR_HOST_AVX2
    if (hostRunsAvx2())
        j = storeRotationAvx2(m, j, end, gr, gi);
#endif
#if defined(__SSE2__)
    const __m128d re = _mm_set1_pd(gr);
    const __m128d im = _mm_set1_pd(gi);
    for (; j + 2 <= end; j += 2) {
        _mm_storeu_pd(m.rotationReal + j, re);
        _mm_storeu_pd(m.rotationImaginary + j, im);
    }
#endif
    for (; j < end; ++j) {
        m.rotationReal[j] = gr;
        m.rotationImaginary[j] = gi;
    }
}

// The bins [start, end) of one region, moved by shift bins and turned by the rotation g, which every bin then keeps.
void moveRegion(const RegionMove& m, int32_t start, int32_t end, double shift, double gr, double gi,
                double reciprocalRotation) noexcept
{
    storeRotation(m, start, end, gr, gi);
    const RigidStretch rigid = rigidStretch(start, end, shift, m.bins);
    if (!rigid.rigid) {
        for (int32_t j = start; j < end; ++j)
            moveBin(m, j, shift, gr, gi, reciprocalRotation);
        return;
    }
    int32_t j = start;
    for (; j < rigid.first; ++j)
        moveBin(m, j, shift, gr, gi, reciprocalRotation);
#if VANTOR_HOST_AVX2
    if (hostRunsAvx2())
        j = moveRigidAvx2(m, rigid, j, shift, gr, gi, reciprocalRotation);
#endif
#if defined(__SSE2__)
    // Two bins at a time; each lane computes exactly what moveBin does (the target and the magnitude pair are
    // known), and each target still receives its sums in region order, so the result is the same to the last bit.
    {
        const __m128d shifts = _mm_set1_pd(shift);
        const __m128d rotationRe = _mm_set1_pd(gr);
        const __m128d rotationIm = _mm_set1_pd(gi);
        const __m128d rotationScale = _mm_set1_pd(reciprocalRotation);
        const __m128d targetOffset = _mm_set1_pd(static_cast<double>(rigid.targetOffset));
        const __m128d belowOffset = _mm_set1_pd(static_cast<double>(rigid.belowOffset));
        const __m128d two = _mm_set1_pd(2.0);
        __m128d bin = _mm_set_pd(static_cast<double>(j + 1), static_cast<double>(j));
        for (; j + 2 <= rigid.last; j += 2, bin = _mm_add_pd(bin, two)) {
            const int32_t target = j + rigid.targetOffset;
            const int32_t below = j + rigid.belowOffset;
            const __m128d source = _mm_sub_pd(_mm_add_pd(bin, targetOffset), shifts);
            const __m128d fraction = _mm_sub_pd(source, _mm_add_pd(bin, belowOffset));
            const __m128d lower = _mm_loadu_pd(m.magnitude + below);
            const __m128d upper = _mm_loadu_pd(m.magnitude + below + 1);
            const __m128d resampled = _mm_add_pd(lower, _mm_mul_pd(fraction, _mm_sub_pd(upper, lower)));
            const __m128d re = _mm_loadu_pd(m.re + j);
            const __m128d im = _mm_loadu_pd(m.im + j);
            const __m128d ar = _mm_add_pd(_mm_mul_pd(re, rotationRe), _mm_mul_pd(im, rotationIm));
            const __m128d ai = _mm_sub_pd(_mm_mul_pd(re, rotationIm), _mm_mul_pd(im, rotationRe));
            const __m128d scale = _mm_mul_pd(_mm_mul_pd(resampled, _mm_loadu_pd(m.reciprocal + j)), rotationScale);
            _mm_storeu_pd(m.outReal + target, _mm_add_pd(_mm_loadu_pd(m.outReal + target), _mm_mul_pd(ar, scale)));
            _mm_storeu_pd(m.outImaginary + target,
                          _mm_sub_pd(_mm_loadu_pd(m.outImaginary + target), _mm_mul_pd(ai, scale)));
        }
    }
#endif
    // From rigid.last on every bin lands at or above the top bin and is dropped.
    for (; j < rigid.last; ++j)
        moveBin(m, j, shift, gr, gi, reciprocalRotation);
}

} // namespace

template <typename T>
PhaseLockedVocoder<T>::PhaseLockedVocoder(int32_t baseFrameLength, int32_t baseHop, int32_t baseZeroPadding,
                                          float sampleRate)
    : FrequencySpectrumProcessor<T>(baseFrameLength, baseHop, baseZeroPadding, sampleRate)
{
    rebuildRegions();
}

template <typename T>
void PhaseLockedVocoder<T>::setPeakPickingMode(PeakPicking mode)
{
    peakPickingMode = mode;
    rebuildRegions();
}

template <typename T>
void PhaseLockedVocoder<T>::setMaxRegions(int32_t count)
{
    maxRegions = std::max<int32_t>(count, 1);
    rebuildRegions();
}

template <typename T>
void PhaseLockedVocoder<T>::onFramingChanged(int32_t, int32_t, int32_t)
{
    rebuildRegions();
}

template <typename T>
void PhaseLockedVocoder<T>::rebuildRegions()
{
    const int32_t bins = this->getNumBins();
    const auto regions = static_cast<std::size_t>(maxRegions);
    const std::size_t boundaryCount = maxRegions > 1 ? regions - 1 : 0;
    power.assign(static_cast<std::size_t>(bins + 2 * powerGuard), 0.0);
    peakBins.assign(static_cast<std::size_t>(bins), 0);
    bandEdges.assign(boundaryCount, 0);
    boundaries.assign(boundaryCount, 0);
    peakPositions.assign(regions, 0.0);
    regionRotationReal.assign(regions, 1.0);
    regionRotationImaginary.assign(regions, 0.0);
    heldRegions.assign(regions, HeldRegion{});
    heldRegionCount = 0;
    magnitudes.assign(static_cast<std::size_t>(bins + 2 * powerGuard), 0.0);
    reciprocalMagnitudes.assign(static_cast<std::size_t>(bins + 2 * powerGuard), 0.0);
    const int32_t edgeCount = SpectralPeaks::computeBandEdges(bins, maxRegions, ratio, bandEdges.data());
    regionCount = peakPickingMode == PeakPicking::Bands ? edgeCount : maxRegions;
    rotationReal.assign(static_cast<std::size_t>(bins), 1.0);
    rotationImaginary.assign(static_cast<std::size_t>(bins), 0.0);
    phaseIncrement = 2.0 * M_PI / static_cast<double>(this->getZeroPadding() * this->getOverlap());
}

template <typename T>
void PhaseLockedVocoder<T>::onReset() noexcept
{
    std::fill(rotationReal.begin(), rotationReal.end(), 1.0);
    std::fill(rotationImaginary.begin(), rotationImaginary.end(), 0.0);
    frameCounter = 0;
}

template <typename T>
void PhaseLockedVocoder<T>::processSpectrum(const SplitSpectrum<T>& input, SplitSpectrum<T>& output,
                                            int32_t numBins) noexcept
{
    const int32_t bins = std::min<int32_t>(numBins, static_cast<int32_t>(rotationReal.size()));
    analyse(input, bins);
    shiftRegions(*this, input, output, bins);
    frameCounter = (frameCounter + 1) % renormalisationPeriod;
}

template <typename T>
void PhaseLockedVocoder<T>::processSpectrumAfter(const FrequencySpectrumProcessor<T>& leader,
                                                 const SplitSpectrum<T>& input, SplitSpectrum<T>& output,
                                                 int32_t numBins) noexcept
{
    // The regions and peaks depend on the frame and the picking settings alone, not on the ratio: a leading voice
    // with the same settings has found them for this frame already.
    const auto* voice = dynamic_cast<const PhaseLockedVocoder<T>*>(&leader);
    const int32_t bins = std::min<int32_t>(numBins, static_cast<int32_t>(rotationReal.size()));
    if (voice == nullptr || !picksRegionsLike(*voice) || bins != voice->analysedBins) {
        processSpectrum(input, output, numBins);
        return;
    }
    shiftRegions(*voice, input, output, bins);
    frameCounter = (frameCounter + 1) % renormalisationPeriod;
}

template <typename T>
bool PhaseLockedVocoder<T>::picksRegionsLike(const PhaseLockedVocoder& other) const noexcept
{
    return peakPickingMode == other.peakPickingMode && maxRegions == other.maxRegions &&
           (peakPickingMode != PeakPicking::Bands ||
            (mergeRegions == other.mergeRegions && regionCount == other.regionCount &&
             std::equal(bandEdges.begin(), bandEdges.end(), other.bandEdges.begin(), other.bandEdges.end())));
}

template <typename T>
void PhaseLockedVocoder<T>::analyse(const SplitSpectrum<T>& input, int32_t bins) noexcept
{
    double* p = power.data() + powerGuard;
    computeMagnitudes(input.real.data(), input.imaginary.data(), bins);

    if (peakPickingMode == PeakPicking::Bands)
        SpectralPeaks::pickBandRegions(p, bins, bandEdges.data(), regionCount, mergeRegions, boundaries.data(),
                                       peakBins.data());
    else
        regionCount = SpectralPeaks::pickLocalMaximaRegions(p, bins, maxRegions, peakBins.data(), boundaries.data());

    // Only regions that hold bins are refined and shifted: an empty region contributes nothing and stores no
    // rotation.
    heldRegionCount = 0;
    for (int32_t i = 0; i < regionCount; ++i) {
        const int32_t start = i == 0 ? 0 : boundaries[static_cast<std::size_t>(i - 1)];
        const int32_t end = i == regionCount - 1 ? bins : boundaries[static_cast<std::size_t>(i)];
        if (start >= end)
            continue;
        const int32_t peak = peakBins[static_cast<std::size_t>(i)];
        const double position = SpectralPeaks::refinePeakPosition(p, peak);
        peakPositions[static_cast<std::size_t>(i)] = position;
        heldRegions[static_cast<std::size_t>(heldRegionCount++)] = {start, end, peak, position};
    }
    analysedBins = bins;
}

template <typename T>
void PhaseLockedVocoder<T>::computeMagnitudes(const double* re, const double* im, int32_t bins) noexcept
{
    // The power of every bin, its magnitude and the magnitude's reciprocal once per frame, so that the shifting
    // reads the resampled magnitude and the unit phasor of each bin without a square root or a division. A bin
    // without a usable magnitude (0, or not finite) gets the reciprocal 0: its shifted value is then 0. The guard
    // cells stay 0 in all three.
    double* p = power.data() + powerGuard;
    double* magnitude = magnitudes.data() + powerGuard;
    double* reciprocal = reciprocalMagnitudes.data() + powerGuard;
    int32_t k = 0;
#if VANTOR_HOST_AVX2
    if (hostRunsAvx2())
        k = analyseBinsAvx2(re, im, p, magnitude, reciprocal, k, bins);
#endif
#if defined(__SSE2__)
    // The packed square root and division round exactly as the scalar ones; the scalar std::sqrt only adds an
    // errno check that keeps the compiler from vectorising the loop.
    const __m128d zero = _mm_setzero_pd();
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d largest = _mm_set1_pd(std::numeric_limits<double>::max());
    for (; k + 2 <= bins; k += 2) {
        const __m128d x = _mm_loadu_pd(re + k);
        const __m128d y = _mm_loadu_pd(im + k);
        const __m128d power2 = _mm_add_pd(_mm_mul_pd(x, x), _mm_mul_pd(y, y));
        const __m128d m = _mm_sqrt_pd(power2);
        const __m128d usable = _mm_and_pd(_mm_cmpgt_pd(m, zero), _mm_cmple_pd(m, largest));
        const __m128d divisor = _mm_or_pd(_mm_and_pd(usable, m), _mm_andnot_pd(usable, one));
        _mm_storeu_pd(p + k, power2);
        _mm_storeu_pd(magnitude + k, m);
        _mm_storeu_pd(reciprocal + k, _mm_and_pd(usable, _mm_div_pd(one, divisor)));
    }
#endif
    for (; k < bins; ++k) {
        p[k] = re[k] * re[k] + im[k] * im[k];
        const double m = std::sqrt(p[k]);
        const bool usable = m > 0.0 && m <= std::numeric_limits<double>::max();
        magnitude[k] = m;
        reciprocal[k] = usable ? 1.0 / m : 0.0;
    }
}

template <typename T>
void PhaseLockedVocoder<T>::shiftRegions(const PhaseLockedVocoder& analysed, const SplitSpectrum<T>& input,
                                         SplitSpectrum<T>& output, int32_t bins) noexcept
{
    double* outReal = output.real.data();
    double* outImaginary = output.imaginary.data();
    clearBins(outReal, output.real.size());
    clearBins(outImaginary, output.imaginary.size());
    const RegionMove move{input.real.data(),
                          input.imaginary.data(),
                          analysed.magnitudes.data() + powerGuard,
                          analysed.reciprocalMagnitudes.data() + powerGuard,
                          outReal,
                          outImaginary,
                          rotationReal.data(),
                          rotationImaginary.data(),
                          bins};
    const HeldRegion* regions = analysed.heldRegions.data();
    const int32_t count = analysed.heldRegionCount;

    // Every region continues from the rotation its peak's bin carried after the previous frame, so all are read
    // before any region stores its own.
    for (int32_t i = 0; i < count; ++i) {
        const HeldRegion& region = regions[i];
        const auto peak = static_cast<std::size_t>(region.peak);
        const double shift = ratio * region.position - region.position;
        const double theta = -shift * phaseIncrement;
        double c = 0.0;
        double s = 0.0;
        unitPhasor(theta, c, s);
        double gr = rotationReal[peak] * c - rotationImaginary[peak] * s;
        double gi = rotationReal[peak] * s + rotationImaginary[peak] * c;
        if (frameCounter == 0) {
            const double size = std::sqrt(gr * gr + gi * gi);
            if (size > 0.0) {
                gr /= size;
                gi /= size;
            }
        }
        regionRotationReal[static_cast<std::size_t>(i)] = gr;
        regionRotationImaginary[static_cast<std::size_t>(i)] = gi;
    }

    for (int32_t i = 0; i < count; ++i) {
        const HeldRegion& region = regions[i];
        if (!(ratio * region.position > 0.0))
            continue;
        const double shift = ratio * region.position - region.position;
        const double gr = regionRotationReal[static_cast<std::size_t>(i)];
        const double gi = regionRotationImaginary[static_cast<std::size_t>(i)];
        const double rotationSize = std::sqrt(gr * gr + gi * gi);
        const double reciprocalRotation = rotationSize > 0.0 ? 1.0 / rotationSize : 0.0;
        moveRegion(move, region.start, region.end, shift, gr, gi, reciprocalRotation);
    }
}

template class PhaseLockedVocoder<double>;

} // namespace Vantor
