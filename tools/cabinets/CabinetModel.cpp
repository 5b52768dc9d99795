#include "tools/cabinets/CabinetModel.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace Vantor::cabinets {
namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double speedOfSound = 343.1;

// The level a close-miked response is matched to: its mean gain (power averaged) from 500 to 3000 Hz, +9.5 dB. That
// is as loud as the stored 24-bit samples allow with room to spare: with the bass trims the strongest built-in
// response peaks at about -1.0 dBFS, and a guitar through the default program stays well short of full scale.
constexpr double builtInMidBandGain = 3.0;

uint64_t hashOf(const std::string& text)
{
    uint64_t hash = 0xCBF29CE484222325ull;
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001B3ull;
    }
    return hash;
}

// A small fixed jitter in -1 .. 1 drawn from a seed and a slot, so two units of one speaker differ repeatably.
double jitter(uint64_t seed, int slot)
{
    uint64_t z = seed + 0x9E3779B97F4A7C15ull * static_cast<uint64_t>(slot + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * (2.0 / 9007199254740992.0) - 1.0;
}

bool contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// --- the parts ----------------------------------------------------------------------------------------------------

// Closed boxes. A closed box's air spring adds to the suspension's stiffness, so the mounted speaker resonates above
// its free-air resonance, at a Q that grows as the box gets smaller. Below that resonance the acoustic output falls
// at 12 dB per octave; the box's leak and the suspension's losses add a gentle first-order fall further down. Close
// up, the wave from the back of the cone that the rear panel sends back through the cone meets the front wave about
// half a period late near c / (4 depth): a dip, deeper the less the box's lining absorbs.
//
// The oversized Californian box, open-feeling: a deep shell with a large net volume, so the lowest resonance at a
// moderate Q, the lowest leak corner, a full low-mid bloom near 165 Hz and a deep back-wave dip from its lightly lined
// walls; its first front-to-back standing wave sits near c / (2 x 0.36 m).
constexpr BoxModel californianBox2000 = {78.0, 1.0, 38.0, 165.0, 4.0, 1.0, 476.0, 2.0, 238.0, -5.0, 3.0};
// The later revision of the same shell, tight: a thicker, braced baffle with a centre post takes net volume and
// stiffens the panels, so the resonance rises and is damped, the stiffer panels radiate less low-mid bloom (a hollow
// near 220 Hz instead), and the bracing breaks up and damps the standing wave and the back wave.
constexpr BoxModel californianBox2001 = {104.0, 0.8, 48.0, 220.0, -5.0, 0.9, 520.0, 0.8, 260.0, -2.0, 3.0};
// The British box: shallower and smaller, so a higher resonance with the highest Q and a tight low end, and its
// "honk": the low mids pushed up by about 7 dB near 600 Hz by the shallow shell's standing wave near c / (2 x 0.30 m)
// and its resonant thin back panel; the back-wave dip sits higher, near c / (4 x 0.30 m).
constexpr BoxModel britishBox = {108.0, 1.3, 50.0, 600.0, 7.0, 1.6, 572.0, 2.0, 286.0, -4.0, 3.0};
// An ordinary closed 4x12 for packages that name no cabinet.
constexpr BoxModel genericBox = {95.0, 1.15, 45.0, 300.0, 0.0, 1.0, 520.0, 1.0, 260.0, -2.0, 3.0};

// Speakers. Above a few hundred hertz the paper cone stops moving as a rigid piston: bending waves travel out from the
// voice coil and reflect at the surround, giving the peaks and dips of "break-up" (a dip is where a ring of the cone
// moves against the rest, so it is narrow and can be deep); above them the cone's mass wins and the output falls
// steeply, which is what makes a guitar speaker dark above 5 to 6 kHz. The figures follow the published on-axis
// curves of such speakers.
//
// The V30 type: a stiff, heavy-surround cone whose break-up gives a strong upper-mid presence peak near 2.5 kHz over
// a lifted 1.3 kHz, a deep narrow dip near 3.3 kHz between two break-up modes, a second peak near 4.5 kHz, and a top
// that falls early and hard.
constexpr SpeakerModel v30Speaker = {
    1.0, {1300.0, 2500.0, 3300.0, 4500.0, 0.0}, {2.0, 5.0, -9.0, 4.0, 0.0}, {1.2, 1.8, 6.0, 3.0, 1.0}, 5200.0, 4};
// The G12VH type: a heavier, lower-resonance cone with a softer break-up: fuller lower mids near 900 Hz, a dip near
// 2 kHz where the V30 type peaks, its presence higher up and broader near 3.8 kHz, and a top that reaches a little
// further.
constexpr SpeakerModel g12vhSpeaker = {
    0.9, {900.0, 2000.0, 3800.0, 0.0, 0.0}, {2.5, -7.0, 6.0, 0.0, 0.0}, {1.0, 3.5, 1.6, 1.0, 1.0}, 5400.0, 5};
constexpr SpeakerModel genericSpeaker = {
    1.0, {1200.0, 2600.0, 4000.0, 0.0, 0.0}, {1.0, 3.5, 2.5, 0.0, 0.0}, {1.0, 2.0, 2.5, 1.0, 1.0}, 5500.0, 4};

// Microphones. A pressure-gradient capsule close to a source sees the near field, where the pressure difference
// across the capsule carries a 1/(kr) term: its bass rises by 6 dB per octave below c / (2 pi r) (the proximity
// effect). A cardioid is half gradient, a figure-eight all gradient. Makers of close-use microphones set the
// capsule's own low corner high so that the proximity effect, not the capsule, sets the bass; studio microphones
// are flat far away, so close up their proximity effect shows in full. The figures follow published frequency plots
// of such microphones.
//
// The small dynamic cardioid: a high low corner that cancels most of its proximity effect (its plot falls below
// 200 Hz), so the thinnest bass; flat mids, a narrow presence peak of about 6 dB near 5.8 kHz and a top that ends
// near 12 kHz.
constexpr MicrophoneModel dynamic57 = {0.5, 160.0, 0.6, 400.0, 0.0, 1.0, 5800.0, 6.5, 2.5, 12000.0, 0.7};
// The large dynamic cardioid: its heavier, larger diaphragm resonates lower, so a deeper low corner and a lift of
// about 6 dB in the low mids near 280 Hz, fuller there than the small one; a broader, milder presence lower down,
// near 2.8 kHz, and a top that ends a little earlier, near 10 kHz.
constexpr MicrophoneModel dynamic421 = {0.5, 100.0, 0.7, 280.0, 6.0, 0.8, 2800.0, 3.0, 1.2, 10000.0, 0.6};
// The large-diaphragm condenser (cardioid): wider, flat far away to below 100 Hz (its low corner near 65 Hz is the
// first step of its bass cut, set for close use), so close up the proximity effect fills its bass; brighter, the
// light diaphragm's broad presence rise from about 1.5 kHz up to about 6 dB near 6 kHz, and a top that reaches
// 20 kHz.
constexpr MicrophoneModel condenser414 = {0.5, 65.0, 0.6, 400.0, 0.0, 1.0, 6000.0, 6.0, 0.4, 20000.0, 0.7};
// The ribbon (figure-eight): the strongest proximity effect, held back only below 100 Hz by the ribbon's low
// resonance, so the fullest below 200 Hz; the ribbon's mass rolls its top off gently from about 2 kHz, 6 dB down at
// 3.5 kHz and more above, several dB darker than the others above 4 kHz.
constexpr MicrophoneModel ribbonVR1 = {1.0, 100.0, 0.5, 400.0, 0.0, 1.0, 2000.0, 0.0, 1.0, 3500.0, 0.5};

// The near field of a 12-inch cone is not a point source: close up, the microphone sees a part of the cone about this
// far away at the least, which limits the proximity effect at the grille.
constexpr double coneNearFieldMetres = 0.12;
// The floor seen from a microphone at the top speakers' height, metres, and how much of the sound it reflects.
constexpr double floorHeightMetres = 0.7;
constexpr double floorReflectance = 0.6;

// --- magnitude helpers --------------------------------------------------------------------------------------------

double highPass2(double hz, double cornerHz, double q)
{
    const double x = hz / cornerHz;
    const double x2 = x * x;
    return x2 / std::sqrt((1.0 - x2) * (1.0 - x2) + x2 / (q * q));
}

double highPass1(double hz, double cornerHz)
{
    const double x = hz / cornerHz;
    return x / std::sqrt(1.0 + x * x);
}

double lowPass2(double hz, double cornerHz, double q)
{
    const double x = hz / cornerHz;
    const double x2 = x * x;
    return 1.0 / std::sqrt((1.0 - x2) * (1.0 - x2) + x2 / (q * q));
}

double butterworthLowPass(double hz, double cornerHz, int order)
{
    return 1.0 / std::sqrt(1.0 + std::pow(hz / cornerHz, 2.0 * order));
}

// The analog peaking section (s^2 + s (A/Q) w0 + w0^2) / (s^2 + s / (A Q) w0 + w0^2), A = 10^(dB/40).
double peak(double hz, double centreHz, double db, double q)
{
    if (db == 0.0 || centreHz <= 0.0)
        return 1.0;
    const double a = std::pow(10.0, db / 40.0);
    const double x = hz / centreHz;
    const double real = 1.0 - x * x;
    const double numerator = real * real + (x * a / q) * (x * a / q);
    const double denominator = real * real + (x / (a * q)) * (x / (a * q));
    return std::sqrt(numerator / denominator);
}

// The bass a package carries against its mid band: the power averaged on a logarithmic axis from 80 to 400 Hz, where
// a guitar through an amplifier carries most of its power, over the power averaged from 500 to 3000 Hz, at the
// centre of the speaker with the microphone close.
double bassToMidPower(const CabinetModel& model)
{
    const Placement centre{0.0, 0, model.nearMetres, 0.0, 0.0};
    double bass = 0.0, mid = 0.0;
    constexpr int points = 200;
    for (int i = 0; i < points; ++i) {
        const double t = (i + 0.5) / points;
        const double b = modelMagnitude(model, centre, 80.0 * std::pow(400.0 / 80.0, t));
        const double m = modelMagnitude(model, centre, 500.0 + 2500.0 * t);
        bass += b * b;
        mid += m * m;
    }
    return bass / std::max(mid, 1e-30);
}

} // namespace

void transform(std::vector<std::complex<double>>& a, bool inverse)
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const double angle = 2.0 * pi / static_cast<double>(len) * (inverse ? 1.0 : -1.0);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w(1.0, 0.0);
            for (size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = a[i + k];
                const std::complex<double> v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
    if (inverse)
        for (std::complex<double>& v : a)
            v /= static_cast<double>(n);
}

CabinetModel cabinetModelFor(const std::string& name)
{
    CabinetModel model{genericBox, genericSpeaker, dynamic57, hashOf(name), 0.025, 0.6, 3.0, 6.0, 2.0};
    if (contains(name, "Cali OS 2000"))
        model.box = californianBox2000;
    else if (contains(name, "Cali OS 2001"))
        model.box = californianBox2001;
    else if (contains(name, "Brit 60"))
        model.box = britishBox;
    if (contains(name, "V30"))
        model.speaker = v30Speaker;
    else if (contains(name, "G12VH"))
        model.speaker = g12vhSpeaker;
    if (contains(name, "Dyn 421"))
        model.microphone = dynamic421;
    else if (contains(name, "Con 414"))
        model.microphone = condenser414;
    else if (contains(name, "Rib VR1"))
        model.microphone = ribbonVR1;
    // The unit is the speaker in its place: the microphone does not change which speaker it is.
    const size_t separator = name.find(" - ");
    model.unitSeed = hashOf(separator == std::string::npos ? name : name.substr(0, separator));
    return model;
}

double modelMagnitude(const CabinetModel& model, const Placement& p, double hz)
{
    const BoxModel& box = model.box;
    const SpeakerModel& speaker = model.speaker;
    const MicrophoneModel& mic = model.microphone;
    const uint64_t unit = model.unitSeed;

    // The speaker in its box, the box's low mids and its standing wave (a peak with the dip the cone's reaction puts
    // just above it).
    const double resonanceHz = box.resonanceHz * speaker.resonanceScale * (1.0 + 0.03 * jitter(unit, 0));
    double g = highPass2(hz, resonanceHz, box.resonanceQ) * highPass1(hz, box.leakHz);
    g *= peak(hz, box.lowMidHz, box.lowMidDb, box.lowMidQ);
    g *= peak(hz, box.standingWaveHz, box.standingWaveDb, 6.0) *
         peak(hz, box.standingWaveHz * 1.22, -0.6 * box.standingWaveDb, 6.0);
    g *= peak(hz, box.backWaveHz, box.backWaveDb, box.backWaveQ);

    // Break-up: the bending waves meet the cone's rim at slightly different distances on either side of it, so the
    // peaks move by a few per cent around the cone; each unit's cone is a little different again.
    for (int k = 0; k < 5; ++k) {
        const double shift =
            1.0 + 0.025 * (p.side == 0 ? -1.0 : 1.0) * (k % 2 == 0 ? 1.0 : -1.0) + 0.02 * jitter(unit, 1 + k);
        const double db = speaker.breakUpDb[k] * (1.0 + 0.1 * jitter(unit, 10 + k));
        g *= peak(hz, speaker.breakUpHz[k] * shift, db, speaker.breakUpQ[k]);
    }
    g *= butterworthLowPass(hz, speaker.topHz * (1.0 + 0.02 * jitter(unit, 9)), speaker.topOrder);
    // The dust cap and the centre of the cone radiate the highs; towards the rim the microphone hears the slower
    // outer cone, darker and with a little more low-mid.
    g *= lowPass2(hz, 9000.0 / (1.0 + 1.5 * p.radius), 0.7) * peak(hz, 400.0, 1.5 * p.radius, 0.7);

    // The microphone: proximity (distance from the nearest part of the cone), capsule low corner, presence, top.
    const double seen = std::sqrt(p.metres * p.metres + coneNearFieldMetres * coneNearFieldMetres);
    const double kr = 2.0 * pi * hz / speedOfSound * seen;
    g *= std::sqrt(1.0 + (mic.gradient / kr) * (mic.gradient / kr));
    g *= highPass2(hz, mic.lowCornerHz, mic.lowCornerQ);
    g *= peak(hz, mic.bodyHz, mic.bodyDb, mic.bodyQ);
    g *= peak(hz, mic.presenceHz, mic.presenceDb, mic.presenceQ);
    g *= lowPass2(hz, mic.topHz, mic.topQ);
    // Turned off axis, the capsule loses the highs it no longer faces (about 45 degrees at the grid's last rotation).
    g *= lowPass2(hz, 16000.0 / (1.0 + 3.0 * p.rotation), 0.6);
    // Far away the microphone hears the whole cone rather than the beam from its centre: the top evens out lower.
    g *= lowPass2(hz, 14000.0 / (1.0 + std::clamp(p.depth, 0.0, 1.0)), 0.7);
    return g;
}

std::vector<double> modelResponse(const CabinetModel& model, const Placement& placement, int32_t length,
                                  double sampleRate)
{
    size_t n = 1;
    while (n < static_cast<size_t>(std::max(length, 1)) * 8 || n < 16384)
        n <<= 1;
    std::vector<double> magnitude(n / 2 + 1);
    double bandPower = 0.0;
    int bandCount = 0;
    for (size_t k = 0; k <= n / 2; ++k) {
        const double hz = sampleRate * static_cast<double>(k) / static_cast<double>(n);
        // At 0 Hz the proximity term is infinite while the high-passes are 0; a fraction of a hertz stands in.
        const double g = modelMagnitude(model, placement, std::max(hz, 0.1));
        magnitude[k] = std::isfinite(g) ? std::max(g, 1e-6) : 1e-6;
        if (hz >= 500.0 && hz <= 3000.0) {
            bandPower += magnitude[k] * magnitude[k];
            ++bandCount;
        }
    }
    // A guitar through the amplifier is about as loud through every cabinet when their bass bands match rather than
    // their mid bands: a package with more bass than the generic cabinet is turned down by the difference, one with
    // less turned up, at most by 2.5 dB, which the stored samples' headroom allows. One gain for the whole package, so
    // the grid's gain laws still set the level as the microphone moves.
    const CabinetModel generic = cabinetModelFor(std::string());
    const double trim =
        std::min(std::sqrt(bassToMidPower(generic) / bassToMidPower(model)), std::pow(10.0, 2.5 / 20.0));
    const double level = trim * builtInMidBandGain / std::sqrt(std::max(bandPower / std::max(bandCount, 1), 1e-30));

    // Minimum phase by the folded real cepstrum: a loudspeaker is close to minimum phase, and responses that are
    // minimum phase blend between grid points without combing.
    std::vector<std::complex<double>> a(n);
    for (size_t k = 0; k < n; ++k)
        a[k] = std::log(level * magnitude[k <= n / 2 ? k : n - k]);
    transform(a, true);
    for (size_t i = 1; i < n / 2; ++i) {
        a[i] *= 2.0;
        a[n - i] = 0.0;
    }
    transform(a, false);
    for (std::complex<double>& v : a)
        v = std::exp(v);

    // The floor reflection: the longer path delays and weakens it, and it leaves the speaker well off its axis, so
    // only the lower part of the spectrum arrives.
    const double path = std::sqrt(placement.metres * placement.metres + 4.0 * floorHeightMetres * floorHeightMetres);
    const double delaySeconds = (path - placement.metres) / speedOfSound;
    const double reflection = floorReflectance * placement.metres / path;
    for (size_t k = 0; k < n; ++k) {
        const double bin = k <= n / 2 ? static_cast<double>(k) : static_cast<double>(k) - static_cast<double>(n);
        const double hz = sampleRate * bin / static_cast<double>(n);
        const std::complex<double> delay = std::polar(1.0, -2.0 * pi * hz * delaySeconds);
        const std::complex<double> offAxis = 1.0 / std::complex<double>(1.0, hz / 2000.0);
        a[k] *= 1.0 + reflection * offAxis * delay;
    }
    transform(a, true);

    // The response has died away long before its end; a short fade removes what is left without a step.
    std::vector<double> h(static_cast<size_t>(std::max(length, 1)));
    const size_t fade = std::max<size_t>(1, h.size() / 8);
    for (size_t i = 0; i < h.size(); ++i) {
        double v = a[i].real();
        if (i + fade >= h.size())
            v *= 0.5 + 0.5 * std::cos(pi * static_cast<double>(i + fade - h.size() + 1) / static_cast<double>(fade));
        h[i] = v;
    }
    return h;
}

} // namespace Vantor::cabinets
