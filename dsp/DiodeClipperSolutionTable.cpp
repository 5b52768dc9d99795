#include "dsp/DiodeClipperSolutionTable.h"

#include <cmath>

namespace Vantor {

namespace {

struct Balance
{
    double conductance; // a + 2 G: every linear conductance across the drop
    double saturationCurrent;
    double exponentFactor;

    // g(d) = a d + Is (e^(k d) - e^(-k d)) + 2 G d and its slope, the same terms as the stage's Newton step.
    void evaluate(double d, double& value, double& slope) const noexcept
    {
        const double e = std::exp(exponentFactor * d);
        const double inverseE = 1.0 / e;
        value = saturationCurrent * (e - inverseE) + conductance * d;
        slope = saturationCurrent * exponentFactor * (e + inverseE) + conductance;
    }

    // The root of g(d) = y for y > 0 from a start at or right of it. g is increasing and convex for d > 0, so
    // Newton's steps from there fall monotonically onto the root; they run until they stop shrinking the iterate.
    double solve(double y, double start) const noexcept
    {
        double d = start;
        for (int step = 0; step < 200; ++step) {
            double value, slope;
            evaluate(d, value, slope);
            const double delta = (value - y) / slope;
            const double next = d - delta;
            if (!(std::fabs(delta) > 1e-17 * std::fabs(d)) || next == d)
                return next;
            d = next;
        }
        return d;
    }

    double slopeAt(double d) const noexcept
    {
        double value, slope;
        evaluate(d, value, slope);
        return slope;
    }
};

} // namespace

void DiodeClipperSolutionTable::build(const ShockleyDiodeParameters& p, double feedbackResistance,
                                      double feedbackCapacitance, double sampleRate) noexcept
{
    // The stage's own expressions for its linear conductances, so that the table answers the stage's equation.
    const double inverseR1 = 1.0 / feedbackResistance;
    const double k2 = 2.0 * sampleRate * feedbackCapacitance;
    const Balance g{(inverseR1 + k2) + 2.0 * p.parallelConductance, p.saturationCurrent, p.exponentFactor};
    linearSlope = 1.0 / g.slopeAt(0.0);

    // Node 0 is 2^lowestOctave; the first start, y times the small-signal resistance, lies right of the root
    // because g grows faster than linearly. Each later node starts from the previous root's tangent, which
    // overshoots a convex g by a little.
    double y = std::ldexp(1.0, lowestOctave);
    double d = g.solve(y, y * linearSlope);
    double slope = g.slopeAt(d);
    for (int octave = 0; octave < octaves; ++octave) {
        const double width = std::ldexp(1.0, lowestOctave + octave - piecesPerOctaveLog2);
        for (int j = 0; j < piecesPerOctave; ++j) {
            const double nextY = std::ldexp(1.0, lowestOctave + octave) + (j + 1) * width;
            const double nextD = g.solve(nextY, d + (nextY - y) / slope);
            const double nextSlope = g.slopeAt(nextD);
            const double m0 = width / slope;
            const double m1 = width / nextSlope;
            Piece& piece = pieces[static_cast<std::size_t>(octave * piecesPerOctave + j)];
            piece.c0 = d;
            piece.c1 = m0;
            piece.c2 = 3.0 * (nextD - d) - 2.0 * m0 - m1;
            piece.c3 = 2.0 * (d - nextD) + m0 + m1;
            y = nextY;
            d = nextD;
            slope = nextSlope;
        }
    }
    resistance = feedbackResistance;
    rate = sampleRate;
    built = true;
}

} // namespace Vantor
