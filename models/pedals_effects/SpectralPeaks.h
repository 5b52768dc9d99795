#pragma once

#include <cstdint>

namespace Vantor::SpectralPeaks {

// The peak picking and region finding of the phase-locked vocoder, on a power spectrum of `bins` values. `power`
// points at bin 0 of an array with two zero guard cells on each side: power[−2] … power[bins + 1] are readable and
// the guards are 0. Region i is [boundaries[i − 1], boundaries[i]) with 0 before the first boundary. None of these
// allocates; all run on the audio thread except computeBandEdges.

/** Logarithmically spaced band edges from 20 Hz to 22000 Hz mapped onto the bins (the ratio cancels out), with
    single-bin bands where the spacing is finer than a bin; stops before the first edge that reaches bins. Writes at
    most maxRegions − 1 edges and returns their count. */
int32_t computeBandEdges(int32_t bins, int32_t maxRegions, double ratio, int32_t* edges) noexcept;

/** The climb from bin b towards the nearer higher neighbour until a local maximum (or a level pair) is reached;
    stays within 0 … bins − 1. */
int32_t climbToPeak(const double* power, int32_t bins, int32_t b) noexcept;

/** Band mode: the boundaries (count − 1) in the spectral valleys near the edges, then each region's peak (the
    region's first greatest bin, climbed; it may lie outside the region), then, when merge is set, mergeRegions. */
void pickBandRegions(const double* power, int32_t bins, const int32_t* edges, int32_t count, bool merge,
                     int32_t* boundaries, int32_t* peakBins) noexcept;

/** Merges the regions whose peak lies outside them and equals the peak of an anchor region (a non-empty region
    whose peak lies inside it) into that anchor: a forward pass extends anchors over the regions above them, a
    backward pass over the regions below; the merged regions become empty, empty regions are skipped. The last
    region ends at bins − 1. */
void mergeRegions(int32_t bins, int32_t count, const int32_t* peakBins, int32_t* boundaries) noexcept;

/** Local-maxima mode: the peaks (power[k] ≥ power[k + 1], > power[k − 1], > power[k − 2], ≥ power[k + 2]), the
    maxRegions strongest of them in ascending bin order in peakBins (capacity bins), and between consecutive peaks
    the boundary at the lowest power[b] + power[b + 1]. Returns the number of peaks kept. */
int32_t pickLocalMaximaRegions(const double* power, int32_t bins, int32_t maxRegions, int32_t* peakBins,
                               int32_t* boundaries) noexcept;

/** Shell sort of bins[0 … count) by descending power on the increments 1, 5, 19, 41, 109, … (from the largest not
    above count). */
void sortByDescendingPower(int32_t* bins, int32_t count, const double* power) noexcept;

/** The Shell-sort increment with the given index (0 → 1, 1 → 5, 2 → 19, …): 9 · 4^i − 9 · 2^i + 1 at index 2i,
    4^(i+2) − 3 · 2^(i+2) + 1 at index 2i + 1. */
int64_t shellSortIncrement(int32_t index) noexcept;

/** The fractional peak position of bin k: the vertex of the parabola through the dB levels (floored at −100 dB) of
    bins k − 1, k, k + 1; k itself when that is not finite. */
double refinePeakPosition(const double* power, int32_t k) noexcept;

} // namespace Vantor::SpectralPeaks
