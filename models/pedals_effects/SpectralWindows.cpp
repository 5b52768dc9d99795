/*
 * Computes window shapes chosen by number and fits them, scaled in length and level, into a fixed
 * frame. placeWindow derives the window length and gain, then has generateWindow write either
 * straight into the zeroed frame or into a temporary buffer from which the middle is copied.
 * generateWindow evaluates most shapes point by point and leaves the two Blackman-Harris sums to
 * fillSymmetric. No state is kept between calls, and only a window longer than its frame
 * allocates.
 */
#include "models/pedals_effects/SpectralWindows.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Vantor {

namespace {

double besselI0(double x) noexcept
{
    // Power series of the modified Bessel function; the terms fall factorially, so it ends after a few dozen terms
    // for the shapes in use.
    const double quarterSquare = 0.25 * x * x;
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k < 500; ++k) {
        // Each term comes from the one before, so no factorial is formed: x = 2 gives 1 + 1 + 0.25
        // + 0.028 and so on, about 2.28.
        term *= quarterSquare / (static_cast<double>(k) * static_cast<double>(k));
        sum += term;
        if (term <= 1e-15)
            break;
    }
    return sum;
}

// Values for a one-point window. Flat top sums its coefficients because the cosines alternate
// between −1 and 1 at the centre, giving 4.636; the periodic Hamming entry is its own formula at i
// = 0 and L = 1.
double centreValue(WindowType type) noexcept
{
    switch (type) {
    case WindowType::BlackmanHarris3:
        return std::nextafter(1.0, 0.0);
    case WindowType::FlatTop:
        return 1.0 + 1.93 + 1.29 + 0.388 + 0.028;
    case WindowType::HammingPeriodic:
        return (25.0 / 46.0 - 21.0 / 46.0) / 0.54;
    default:
        return 1.0;
    }
}

// Three- and four-term sums in x = −cos θ, computed for the first half and mirrored so both ends match exactly.
template <typename Shape>
void fillSymmetric(double* buffer, int32_t length, Shape shape) noexcept
{
    const double span = static_cast<double>(length - 1);
    // The loop includes the middle point, which an odd length writes twice with the same value; x
    // runs from −1 at the ends to 1 at the centre. Needs a length of at least 2, as span is a
    // divisor.
    for (int32_t i = 0; i <= (length - 1) / 2; ++i) {
        const double x = -std::cos(2.0 * M_PI * static_cast<double>(i) / span);
        const double w = shape(x);
        buffer[i] = w;
        buffer[length - 1 - i] = w;
    }
}

} // namespace

void generateWindow(double* buffer, int32_t length, int32_t typeNumber, double shape) noexcept
{
    // Rejected arguments leave the buffer untouched, so placeWindow's zeros survive an unknown
    // type.
    if (length < 1 || typeNumber < 0 || typeNumber >= windowTypeCount)
        return;
    const auto type = static_cast<WindowType>(typeNumber);
    if (length == 1) {
        // Every formula below divides by L − 1; a single point is the centre of the shape.
        buffer[0] = centreValue(type);
        return;
    }

    const double L = static_cast<double>(length);
    const double span = L - 1.0;
    const double c = span / 2.0;
    for (int32_t index = 0; index < length; ++index) {
        const double i = static_cast<double>(index);
        const double theta = 2.0 * M_PI * i / span;
        double w = 0.0;
        switch (type) {
        case WindowType::Bartlett:
            w = 1.0 - 2.0 * std::abs(i - c) / span;
            break;
        case WindowType::BartlettHann:
            w = 0.62 - 0.48 * std::abs(i / span - 0.5) - 0.38 * std::cos(theta);
            break;
        case WindowType::Blackman:
            w = 0.42 - 0.5 * std::cos(theta) + 0.08 * std::cos(2.0 * theta);
            break;
        case WindowType::Cosine:
            w = std::cos(M_PI * i / span - M_PI / 2.0);
            break;
        case WindowType::FlatTop:
            w = 1.0 - 1.93 * std::cos(theta) + 1.29 * std::cos(2.0 * theta) - 0.388 * std::cos(3.0 * theta) +
                0.028 * std::cos(4.0 * theta);
            break;
        // The standard deviation is L · shape / 2 points, so the curve keeps its proportions at
        // every length.
        case WindowType::Gaussian: {
            const double d = (i - c) / (L * shape);
            w = std::exp(-2.0 * d * d);
            break;
        }
        case WindowType::Hamming:
            w = 0.54 - 0.46 * std::cos(theta);
            break;
        case WindowType::HammingPeriodic:
            w = (25.0 / 46.0 - 21.0 / 46.0 * std::cos(2.0 * M_PI * i / L)) / (0.54 * L);
            break;
        case WindowType::Hann:
            w = 0.5 * (1.0 - std::cos(theta));
            break;
        case WindowType::Kaiser: {
            const double beta = shape * M_PI;
            const double r = (i - c) / c;
            // The max keeps the square root's argument from going negative; the quotient is 1 at
            // the centre and 1 / I0(beta) at the ends.
            w = besselI0(beta * std::sqrt(std::max(0.0, 1.0 - r * r))) / besselI0(beta);
            break;
        }
        case WindowType::Lanczos: {
            const double u = 2.0 * i / span - 1.0;
            // The middle point of an odd length has u = 0, where the quotient would be 0 / 0; its
            // limit is 1.
            w = u == 0.0 ? 1.0 : std::sin(M_PI * u) / (M_PI * u);
            break;
        }
        case WindowType::Rectangular:
            w = 1.0;
            break;
        case WindowType::Triangular:
            // Unlike Bartlett, the ends stay above zero: length 4 gives 0.25, 0.75, 0.75, 0.25.
            w = (L / 2.0 - std::abs(i - c)) * 2.0 / L;
            break;
        case WindowType::Welch: {
            const double q = (2.0 * i - span) / (L + 1.0);
            w = 1.0 - q * q;
            break;
        }
        // These points are written as 0 here and overwritten after the loop.
        case WindowType::BlackmanHarris3:
        case WindowType::BlackmanHarris4:
            break;
        }
        buffer[index] = w;
    }

    if (type == WindowType::BlackmanHarris3)
        fillSymmetric(buffer, length, [](double x) { return 0.34401 + 0.49755 * x + 0.15844 * x * x; });
    else if (type == WindowType::BlackmanHarris4)
        fillSymmetric(buffer, length,
                      [](double x) { return 0.21747 + 0.45325 * x + 0.28256 * x * x + 0.04672 * x * x * x; });
}

void placeWindow(double* window, int32_t frameLength, double scale, int32_t type, double shape)
{
    if (frameLength < 1)
        return;
    std::fill(window, window + frameLength, 0.0);
    const float length = static_cast<float>(frameLength) * static_cast<float>(scale);
    // The negated test also turns away a NaN length, and the upper bound keeps the cast to int32_t
    // in range; the frame then stays all zero.
    if (!(length >= 1.0f) || length >= static_cast<float>(std::numeric_limits<int32_t>::max()))
        return;
    const auto L = static_cast<int32_t>(length);
    // Stretching a shape by scale multiplies its sum of squares by about scale, which this gain
    // offsets: scale 4 gives 0.5.
    const double gain = static_cast<double>(std::sqrt(1.0f / static_cast<float>(scale)));

    if (L <= frameLength) {
        // An odd remainder leaves the extra zero at the end: frame 1024 with L = 307 has 358 zeros
        // before the window and 359 after.
        double* start = window + (frameLength - L) / 2;
        generateWindow(start, L, type, shape);
        for (int32_t i = 0; i < L; ++i)
            start[i] *= gain;
        return;
    }
    std::vector<double> longWindow(static_cast<std::size_t>(L), 0.0);
    generateWindow(longWindow.data(), L, type, shape);
    // Keeps the centre of the long window: L = 2048 over a frame of 1024 copies points 512 to
    // 1535, dropping both tails.
    const int32_t offset = (L - frameLength) / 2;
    for (int32_t i = 0; i < frameLength; ++i)
        window[i] = longWindow[static_cast<std::size_t>(offset + i)] * gain;
}

} // namespace Vantor
