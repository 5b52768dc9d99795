#pragma once

#include "dsp/DiodeCurrentModel.h"

#include <array>
#include <cstdint>

namespace Vantor {

/** The diode clipper's per-sample solve for one feedback resistance and rate, tabulated.

    The clipper's current balance reduces, for the diode drop d = v - x, to a d + I(d) = y, where a = 1/R1 + k2 is
    fixed by the drive setting and the rate, I is the symmetric Shockley pair's current and y collects everything
    that does not depend on v. For one a the drop is therefore a smooth odd function of the one input y. This table
    holds it as cubic Hermite pieces over |y|, 32 pieces per octave from 2^-40 A to 1 A, indexed by the bits of the
    double (exponent and leading mantissa bits), so a lookup costs no transcendental call. Each piece joins two
    nodes solved by Newton's method to full double convergence, with the exact slopes 1 / (a + I'(d)) at both ends;
    below 2^-40 A the pair is linear to far below double rounding, and from 1 A on (hundreds of volts at the input)
    lookup declines and the caller solves.

    build allocates nothing (the pieces are inline) and may run on any thread; a built table is read-only.
*/
class DiodeClipperSolutionTable
{
public:
    static constexpr int lowestOctave = -40;
    static constexpr int octaves = 40;
    static constexpr int piecesPerOctaveLog2 = 5;
    static constexpr int piecesPerOctave = 1 << piecesPerOctaveLog2;
    static constexpr int pieceCount = octaves * piecesPerOctave;

    /** Tabulates the drop for the pair p and the linear conductance a = 1/feedbackResistance + 2 fs C2, computed
        exactly as the stage computes it; the key (resistance, rate) is stored with it. Any thread; no allocation. */
    void build(const ShockleyDiodeParameters& p, double feedbackResistance, double feedbackCapacitance,
               double sampleRate) noexcept;

    /** True once build ran. */
    bool isBuilt() const noexcept { return built; }
    /** The feedback resistance (ohms) and rate (Hz) the table was built for. */
    double getResistance() const noexcept { return resistance; }
    double getSampleRate() const noexcept { return rate; }

    /** The drop d for the balance a d + I(d) = y; false (and d untouched) when |y| lies beyond the table or is not
        a number. Audio thread; no allocation, no transcendental call. */
    [[gnu::always_inline]] inline bool lookup(double y, double& drop) const noexcept;

private:
    struct Piece
    {
        double c0, c1, c2, c3; // d = c0 + t (c1 + t (c2 + t c3)), t in [0, 1) across the piece
    };

    std::array<Piece, pieceCount> pieces{};
    double linearSlope = 0.0; // 1 / (a + I'(0)), below the table
    double resistance = 0.0;
    double rate = 0.0;
    bool built = false;
};

inline bool DiodeClipperSolutionTable::lookup(double y, double& drop) const noexcept
{
    std::uint64_t bits;
    static_assert(sizeof(bits) == sizeof(y));
    __builtin_memcpy(&bits, &y, sizeof(bits));
    bits &= ~(std::uint64_t{1} << 63); // |y|, also for -0
    const int exponent = static_cast<int>(bits >> 52) - 1023;
    if (exponent < lowestOctave) {
        // Also zero and the subnormals; a NaN has the largest exponent and fails below.
        drop = y * linearSlope;
        return true;
    }
    if (exponent >= lowestOctave + octaves)
        return false;
    constexpr int fractionBits = 52 - piecesPerOctaveLog2;
    const std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    const int index = (exponent - lowestOctave) * piecesPerOctave + static_cast<int>(mantissa >> fractionBits);
    const double t = static_cast<double>(mantissa & ((std::uint64_t{1} << fractionBits) - 1)) *
                     (1.0 / static_cast<double>(std::uint64_t{1} << fractionBits));
    const Piece& piece = pieces[static_cast<std::size_t>(index)];
    const double d = piece.c0 + t * (piece.c1 + t * (piece.c2 + t * piece.c3));
    drop = y < 0.0 ? -d : d;
    return true;
}

} // namespace Vantor
