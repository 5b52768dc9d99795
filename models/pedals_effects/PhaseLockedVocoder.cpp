#include "models/pedals_effects/PhaseLockedVocoder.h"

#include "models/pedals_effects/SpectralPeaks.h"

#include <algorithm>
#include <cmath>

namespace Vantor {

namespace {

// Rotations are products of unit phasors; renormalising them this often keeps rounding from drifting their size.
constexpr int32_t renormalisationPeriod = 20;

// Two zero cells on each side of the power spectrum let the peak tests read k − 2 … k + 2 at every bin.
constexpr int32_t powerGuard = 2;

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
    // The region work runs on the conjugated spectrum, whose phases advance by −ω per hop; the result is
    // conjugated back at the end.
    const int32_t bins = std::min<int32_t>(numBins, static_cast<int32_t>(rotationReal.size()));
    double* p = power.data() + powerGuard;
    for (int32_t k = 0; k < bins; ++k) {
        const double re = input.real[static_cast<std::size_t>(k)];
        const double im = input.imaginary[static_cast<std::size_t>(k)];
        p[k] = re * re + im * im;
    }

    if (peakPickingMode == PeakPicking::Bands)
        SpectralPeaks::pickBandRegions(p, bins, bandEdges.data(), regionCount, mergeRegions, boundaries.data(),
                                       peakBins.data());
    else
        regionCount = SpectralPeaks::pickLocalMaximaRegions(p, bins, maxRegions, peakBins.data(), boundaries.data());
    for (int32_t i = 0; i < regionCount; ++i)
        peakPositions[static_cast<std::size_t>(i)] = SpectralPeaks::refinePeakPosition(p, peakBins[i]);

    shiftRegions(input, output, bins);
    frameCounter = (frameCounter + 1) % renormalisationPeriod;

    for (int32_t k = 0; k < bins; ++k)
        output.imaginary[static_cast<std::size_t>(k)] = -output.imaginary[static_cast<std::size_t>(k)];
}

template <typename T>
void PhaseLockedVocoder<T>::shiftRegions(const SplitSpectrum<T>& input, SplitSpectrum<T>& output, int32_t bins) noexcept
{
    std::fill(output.real.begin(), output.real.end(), T(0));
    std::fill(output.imaginary.begin(), output.imaginary.end(), T(0));
    const double* p = power.data() + powerGuard;
    const auto regionStart = [&](int32_t i) { return i == 0 ? 0 : boundaries[static_cast<std::size_t>(i - 1)]; };
    const auto regionEnd = [&](int32_t i) {
        return i == regionCount - 1 ? bins : boundaries[static_cast<std::size_t>(i)];
    };

    // Every region continues from the rotation its peak's bin carried after the previous frame, so all are read
    // before any region stores its own.
    for (int32_t i = 0; i < regionCount; ++i) {
        const double position = peakPositions[static_cast<std::size_t>(i)];
        const double shift = ratio * position - position;
        const double theta = -shift * phaseIncrement;
        const auto peak = static_cast<std::size_t>(peakBins[static_cast<std::size_t>(i)]);
        const double c = std::cos(theta);
        const double s = std::sin(theta);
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

    for (int32_t i = 0; i < regionCount; ++i) {
        const int32_t start = regionStart(i);
        const int32_t end = regionEnd(i);
        const double position = peakPositions[static_cast<std::size_t>(i)];
        if (start >= end || !(ratio * position > 0.0))
            continue;
        const double shift = ratio * position - position;
        const double gr = regionRotationReal[static_cast<std::size_t>(i)];
        const double gi = regionRotationImaginary[static_cast<std::size_t>(i)];
        for (int32_t j = start; j < end; ++j) {
            const auto target = static_cast<int32_t>(std::trunc(static_cast<double>(j) + shift + 0.5));
            if (target < 0 || target >= bins)
                continue;
            // The magnitude is resampled where the target's content came from, between the two bins around it.
            const double source = static_cast<double>(target) - shift;
            const auto below = static_cast<int32_t>(source);
            const double fraction = source - static_cast<double>(below);
            const double lower = std::sqrt(p[below]);
            const double magnitude = lower + fraction * (std::sqrt(p[below + 1]) - lower);
            const double xr = input.real[static_cast<std::size_t>(j)];
            const double xi = -input.imaginary[static_cast<std::size_t>(j)];
            double ar = xr * gr - xi * gi;
            double ai = xr * gi + xi * gr;
            const double size = std::sqrt(ar * ar + ai * ai);
            if (size > 0.0) {
                ar *= magnitude / size;
                ai *= magnitude / size;
            }
            output.real[static_cast<std::size_t>(target)] += ar;
            output.imaginary[static_cast<std::size_t>(target)] += ai;
        }
        for (int32_t j = start; j < end; ++j) {
            rotationReal[static_cast<std::size_t>(j)] = gr;
            rotationImaginary[static_cast<std::size_t>(j)] = gi;
        }
    }
}

template class PhaseLockedVocoder<double>;

} // namespace Vantor
