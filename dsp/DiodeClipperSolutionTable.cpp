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
    // Newton's steps from there fall monotonically onto the root. Convergence is quadratic, so once a step is down
    // to a few units in the last place the iterate after it is the root to double precision.
    // The slope at the last iterate but one comes back too: it differs from the root's by a part in 1e13 at most.
    double solve(double y, double start, double& slopeAtRoot) const noexcept
    {
        double d = start;
        for (int step = 0; step < 100; ++step) {
            double value;
            evaluate(d, value, slopeAtRoot);
            const double delta = (value - y) / slopeAtRoot;
            d -= delta;
            if (!(std::fabs(delta) > 1e-14 * std::fabs(d)))
                break;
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
    double slope;
    double d = g.solve(y, y * linearSlope, slope);
    for (int octave = 0; octave < octaves; ++octave) {
        const double width = std::ldexp(1.0, lowestOctave + octave - piecesPerOctaveLog2);
        for (int j = 0; j < piecesPerOctave; ++j) {
            const double nextY = std::ldexp(1.0, lowestOctave + octave) + (j + 1) * width;
            double nextSlope;
            const double nextD = g.solve(nextY, d + (nextY - y) / slope, nextSlope);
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
