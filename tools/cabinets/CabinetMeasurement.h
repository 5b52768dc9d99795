#pragma once

#include "cabinet/RadialIR4DCabinetProcessor.h"
#include "cabinet/ZelvikCabinet.h"

#include <memory>

#include <string>
#include <vector>

/** Measures what a built-in cabinet sounds like: the impulse response of one cabinet core (the sound of the cabinet
    processor outside a microphone fade) with a cabinet's grid, at a microphone placement, and the figures the
    project judges cabinets by. Shared by the cabinet tests and the plot tool. Allocates; not for the audio thread.
*/
namespace Vantor::cabinets {

/** Cabinet-processor controls (normalised, as the chain's cabinet parameters set them); as constructed, the microphone
    is centred on the speaker, close and on axis, with both filters open. */
struct MicrophoneSettings
{
    float x = 0.5f;
    float y = 0.5f;
    float z = 0.0f;
    float w = 0.0f;
    float lowPass = 1.0f;
    float highPass = 0.0f;
};

/** Cabinet 1's microphone and filters in the default program. */
MicrophoneSettings defaultProgramMicrophone();

/** The response of a cabinet core at `sampleRate` Hz with the grid of `handler` and the controls, `length` samples
    from the impulse on. */
std::vector<float> measureImpulseResponse(const RadialIR4DCabinetProcessor::IRHandler& handler,
                                          const MicrophoneSettings& microphone, int length = 32768,
                                          float sampleRate = 48000.0f);

/** A magnitude response on a logarithmic frequency axis: 48 points per octave from 20 Hz to 20 kHz, in dB. */
struct Spectrum
{
    std::vector<double> hz;
    std::vector<double> db;

    /** The level at a frequency, interpolated linearly in log frequency. */
    double at(double frequencyHz) const;
};

/** The response's magnitude smoothed over `fraction` of an octave (power average over the band around each point),
    relative to its reference: the mean of the 1/12-octave smoothed level from 500 to 3000 Hz. */
Spectrum smoothedResponse(const std::vector<float>& impulseResponse, double sampleRate, double fraction);

/** The figures of one response. */
struct Figures
{
    double at20Hz = 0.0, at40Hz = 0.0, at100Hz = 0.0, at8kHz = 0.0, at12kHz = 0.0;
    /** The highest level below 300 Hz and where it lies. */
    double lowPeakDb = 0.0, lowPeakHz = 0.0;
    /** The deepest dip of the 1/12-octave response below the octave-smoothed one from 80 Hz to 6 kHz (positive dB)
        and where it lies. */
    double deepestNotchDb = 0.0, deepestNotchHz = 0.0;
};

/** The figures of an impulse response (1/12-octave smoothing, reference as in smoothedResponse). */
Figures figuresOf(const std::vector<float>& impulseResponse, double sampleRate);

/** Root-mean-square difference in dB of two responses over their points from `fromHz` to `toHz` (80 Hz to 8 kHz
    unless told). */
double rmsDifferenceDb(const Spectrum& a, const Spectrum& b, double fromHz = 80.0, double toHz = 8000.0);

/** How far apart the built-in cabinets sound as a guitarist compares them: the microphone centred with the low-pass
    open, 1/6-octave curves relative to the mid band (smoothedResponse), the RMS difference of two curves from 100 to
    5000 Hz. Each list holds one value per pair of names. */
struct PairwiseDifferences
{
    /** Every pair. */
    std::vector<double> all;
    /** Pairs of one cabinet with two microphones. */
    std::vector<double> sameCabinet;
    /** Pairs of one microphone on two cabinets. */
    std::vector<double> sameMicrophone;
};

/** The 1/6-octave curve the pairwise differences compare, of a response taken with the microphone centred and the
    low-pass open. */
Spectrum comparisonCurve(const RadialIR4DCabinetProcessor::IRHandler& handler);

/** The pairwise differences of the curves of the named cabinets ("<cabinet> - <microphone>", same order). */
PairwiseDifferences pairwiseDifferences(const std::vector<std::string>& names, const std::vector<Spectrum>& curves);

/** The median of the values (the mean of the middle two of an even count); 0 for none. */
double median(std::vector<double> values);

/** The cabinet of a cabinet file; its status tells whether it loaded. */
std::unique_ptr<ZelvikCabinet> loadCabinetFile(const std::string& path);

/** The built-in cabinets' names, every cabinet with every microphone, in the library's order. */
std::vector<std::string> builtInCabinetNames();

} // namespace Vantor::cabinets
