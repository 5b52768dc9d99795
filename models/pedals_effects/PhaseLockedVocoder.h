#pragma once

#include "models/pedals_effects/FrequencySpectrumProcessor.h"

#include <cstdint>
#include <vector>

namespace Vantor {

/** A short-time Fourier pitch shifter that keeps the phases of each spectral region locked to its peak.

    Every frame's spectrum is split into regions around spectral peaks (in logarithmic bands with valley boundaries,
    or around the strongest local maxima); each region is moved rigidly so that its refined peak lands at ratio
    times its frequency, with magnitudes resampled at the source positions, and all its bins are rotated by the
    phase that the peak's shift accumulates from hop to hop. The rotations are renormalised to unit magnitude every
    20 frames, counting from the first frame after a reset. Shifted bins that land outside the spectrum are dropped.

    Threads: processSpectrum runs on the audio thread inside processBlock and never allocates. The setters and
    everything that rebuilds the arrays (construction, setSampleRate) run while the owner does not process.
*/
template <typename T>
class PhaseLockedVocoder : public FrequencySpectrumProcessor<T>
{
public:
    /** How the spectrum is split into regions. */
    enum class PeakPicking : int32_t
    {
        LocalMaxima = 0, ///< around the maxRegions strongest local maxima
        Bands = 1        ///< one region per logarithmic band, boundaries in the valleys near the band edges
    };

    /** Frames of the given base geometry at sampleRate (Hz), ratio 0.5, bands with region merging, 500 regions.
        Allocates; throws as the frame processor does. */
    PhaseLockedVocoder(int32_t baseFrameLength, int32_t baseHop, int32_t baseZeroPadding, float sampleRate);

    /** The frequency ratio (2 for an octave up). Takes effect at the next frame; the band edges do not depend on
        it. Any thread that does not process concurrently. */
    void setRatio(double newRatio) noexcept { ratio = newRatio; }

    /** Chooses the peak picking and rebuilds the region arrays. Allocates. */
    void setPeakPickingMode(PeakPicking mode);

    /** Whether band mode merges regions that climbed to the same peak. */
    void setRegionMerging(bool on) noexcept { mergeRegions = on; }

    /** The band count in band mode, the peak limit in local-maxima mode (at least 1), and rebuilds the region
        arrays. Allocates. */
    void setMaxRegions(int32_t count);

    double getRatio() const noexcept { return ratio; }
    /** Regions of the current frame (band mode: the number of band edges). */
    int32_t getRegionCount() const noexcept { return regionCount; }
    /** Frames since the last reset, modulo 20. */
    int32_t getFrameCounter() const noexcept { return frameCounter; }
    /** The band edges in use (band mode), getRegionCount of them. */
    const int32_t* getBandEdges() const noexcept { return bandEdges.data(); }
    /** Phase advance per frame (radians) of a shift by one bin: 2π / (Z · O). */
    double getPhaseIncrement() const noexcept { return phaseIncrement; }

    /** The per-frame work: regions, peaks, shifted output spectrum. Audio thread; never allocates. */
    void processSpectrum(const SplitSpectrum<T>& input, SplitSpectrum<T>& output, int32_t numBins) noexcept override;

protected:
    /** processSpectrum on the regions and peaks that leader found in the same frame, when it is a voice that picks
        regions as this one does (same mode, counts, merging and band edges); otherwise processSpectrum. */
    void processSpectrumAfter(const FrequencySpectrumProcessor<T>& leader, const SplitSpectrum<T>& input,
                              SplitSpectrum<T>& output, int32_t numBins) noexcept override;
    /** Every rotation back to 1 and the frame count to 0. */
    void onReset() noexcept override;
    /** Reallocates the region arrays for the new bin count and recomputes the band edges. */
    void onFramingChanged(int32_t frameLength, int32_t hop, int32_t zeroPadding) override;

private:
    friend struct PhaseLockedVocoderTestAccess;

    // A region of the current frame that holds bins: [start, end), its peak bin and refined peak position.
    struct HeldRegion
    {
        int32_t start = 0;
        int32_t end = 0;
        int32_t peak = 0;
        double position = 0.0;
    };

    void rebuildRegions();
    bool picksRegionsLike(const PhaseLockedVocoder& other) const noexcept;
    void analyse(const SplitSpectrum<T>& input, int32_t bins) noexcept;
    void computeMagnitudes(const double* re, const double* im, int32_t bins) noexcept;
    void shiftRegions(const PhaseLockedVocoder& analysed, const SplitSpectrum<T>& input, SplitSpectrum<T>& output,
                      int32_t numBins) noexcept;

    double ratio = 0.5;
    double phaseIncrement = 0.0;
    PeakPicking peakPickingMode = PeakPicking::Bands;
    bool mergeRegions = true;
    int32_t maxRegions = 500;
    int32_t regionCount = 0;
    int32_t frameCounter = 0;
    int32_t analysedBins = 0; // bins of the frame the analysis arrays below were last computed for
    std::vector<double> power;
    std::vector<int32_t> peakBins;
    std::vector<int32_t> bandEdges;
    std::vector<int32_t> boundaries;
    std::vector<double> peakPositions;
    std::vector<double> rotationReal;
    std::vector<double> rotationImaginary;
    std::vector<HeldRegion> heldRegions; // capacity maxRegions
    int32_t heldRegionCount = 0;
    // Each held region's rotation of the current frame, taken from its peak's bin before any bin is overwritten.
    std::vector<double> regionRotationReal;
    std::vector<double> regionRotationImaginary;
    // Per frame: the magnitude of every bin (guarded like the power) and its reciprocal (0 where it has none).
    std::vector<double> magnitudes;
    std::vector<double> reciprocalMagnitudes;
};

extern template class PhaseLockedVocoder<double>;

} // namespace Vantor
