#pragma once

#include <complex>
#include <cstdint>
#include <string>
#include <vector>

/** The physical model behind the generated cabinet responses: a closed guitar cabinet with one speaker, close-miked.

    The magnitude of a placement's response is a product of named parts: the speaker's resonance in its closed box
    (a second-order high-pass) with the box's low-mid modes and the dip of its back wave, the speaker's cone break-up
    peaks and dips and its mass-controlled fall above them, the darkening away from the dust cap, the microphone's own
    response (its low corner, its body, its presence rise, its top) with the proximity effect of its pressure-gradient
    part, and its off-axis loss. The response is the minimum-phase filter of that magnitude, to which a floor
    reflection is added that grows with the microphone distance. Responses are level-matched in the mid band, so that
    moving the microphone changes the tone and the grid's gain laws change the level; one trim per package then
    matches its bass band to the generic cabinet's, so that a guitar sounds about as loud through every cabinet.

    A package's name selects the cabinet, speaker and microphone ("4x12 Brit 60 V30 TR - Dyn 57"); a name that names
    none of them gets the generic closed cabinet, speaker and microphone. Pure functions; allocate.
*/
namespace Vantor::cabinets {

/** The closed box: its low resonance with the speaker mounted in it, and its low-mid character. */
struct BoxModel
{
    /** Closed-box resonance of the mounted speaker (Hz) and its total Q. */
    double resonanceHz;
    double resonanceQ;
    /** The box's air leak and the speaker's suspension losses: a first-order high-pass (Hz) below the resonance. */
    double leakHz;
    /** A broad low-mid region the box size shapes: centre (Hz), gain (dB), Q. */
    double lowMidHz, lowMidDb, lowMidQ;
    /** The first front-to-back standing wave, c / (2 depth): frequency (Hz) and how much of it reaches the cone
        (dB). */
    double standingWaveHz, standingWaveDb;
    /** The back wave that the rear panel returns through the cone: the dip (Hz, dB, Q) where it meets the front
        wave out of phase. */
    double backWaveHz, backWaveDb, backWaveQ;
};

/** The speaker: how its cone breaks up and where its top falls. */
struct SpeakerModel
{
    /** Factor on the box resonance: a heavier cone with a softer suspension resonates lower. */
    double resonanceScale;
    /** Cone break-up: up to five peaks or dips (Hz, dB, Q); a gain of 0 is none. */
    double breakUpHz[5], breakUpDb[5], breakUpQ[5];
    /** Above break-up the cone no longer moves as a whole: a Butterworth fall of this order from this corner. */
    double topHz;
    int topOrder;
};

/** The microphone: a mix of pressure and pressure-gradient pick-up, with its own low corner, body, presence and top. */
struct MicrophoneModel
{
    /** Share of the pressure-gradient pick-up: 0 omni, 0.5 cardioid, 1 figure-eight. Sets the proximity effect. */
    double gradient;
    /** The capsule's own low corner, a second-order high-pass (Hz, Q). */
    double lowCornerHz, lowCornerQ;
    /** A broad rise or fall in the low mids from the diaphragm's own resonance (Hz, dB, Q). */
    double bodyHz, bodyDb, bodyQ;
    /** A broad presence rise (Hz, dB, Q). */
    double presenceHz, presenceDb, presenceQ;
    /** The capsule's top: a second-order low-pass (Hz, Q). */
    double topHz, topQ;
};

/** What a package name selects, with the render settings of its grid. */
struct CabinetModel
{
    BoxModel box;
    SpeakerModel speaker;
    MicrophoneModel microphone;
    /** A per-speaker seed: two speakers of one model are never quite the same. */
    uint64_t unitSeed;
    /** Microphone distance at Z = 0 and Z = 1, metres. */
    double nearMetres, farMetres;
    /** Level laws of the grid: dB per unit of radius, distance and rotation. */
    double radiusLawDb, distanceLawDb, rotationLawDb;
};

/** The model a package name selects (generic parts for what the name does not name). */
CabinetModel cabinetModelFor(const std::string& packageName);

/** Where a response is taken: radius on the speaker face (0 centre .. 1 rim), which side of the cone (0 or 1),
    microphone distance in metres and rotation off axis (0 on axis .. 1 at the grid's largest angle). */
struct Placement
{
    double radius = 0.0;
    int32_t side = 0;
    double metres = 0.025;
    /** The same distance as a fraction of the grid's distance axis, 0 .. 1. */
    double depth = 0.0;
    double rotation = 0.0;
};

/** In-place radix-2 discrete Fourier transform of a power-of-two number of values; the inverse divides by the
    count. */
void transform(std::vector<std::complex<double>>& values, bool inverse);

/** The magnitude (linear, not level-matched) of the model at a placement and frequency. */
double modelMagnitude(const CabinetModel& model, const Placement& placement, double hz);

/** The impulse response of the model at a placement: `length` samples at `sampleRate`, minimum phase, with the
    floor reflection, its mean power gain from 500 to 3000 Hz set to the built-in level with the model's bass trim. */
std::vector<double> modelResponse(const CabinetModel& model, const Placement& placement, int32_t length,
                                  double sampleRate);

} // namespace Vantor::cabinets
