/*
 * Compares generated analysis windows with formulas written out separately, then checks how a
 * scaled window is centred in a frame. windowRows() is the shared table: it drives the shape test,
 * and the placement test takes its Hann formula from it by enum value, so the row order has to
 * follow WindowType. Buffers are filled with odd values beforehand, so that writes out of range
 * and cells left untouched both become visible.
 */
#include "models/pedals_effects/SpectralWindows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using Vantor::WindowType;

// Passed to all generator calls, though among the reference formulas just Gaussian and Kaiser use
// it.
constexpr double shape = 3.0;

// Each shape written out on its own from its textbook definition, over the symmetric grid of L points.
using Reference = std::function<double(double i, double L)>;

// Divides by L - 1 so that the last point completes the full period. At L = 1 this is 0 / 0, which
// is why one-point windows are compared with a stored value.
double cosineTerm(double i, double L, double multiple)
{
    return std::cos(multiple * 2.0 * M_PI * i / (L - 1.0));
}

double besselI0(double x)
{
    return std::cyl_bessel_i(0.0, x);
}

// value is called with L of 2 or more; centre stands in for it at length 1.
struct WindowRow
{
    const char* name;
    WindowType type;
    Reference value;
    double centre; // the one-point window
};

void PrintTo(const WindowRow& row, std::ostream* os)
{
    *os << row.name;
}

// The table is a function-local static, built on the first call and shared after that.
// HammingPeriodic divides by L rather than L - 1, so its formula also holds at one point: (25 -
// 21) / 46 / 0.54, the centre value listed in its row.
const std::vector<WindowRow>& windowRows()
{
    static const std::vector<WindowRow> rows = {
        {"Bartlett", WindowType::Bartlett, [](double i, double L) { return 1.0 - std::abs(2.0 * i / (L - 1.0) - 1.0); },
         1.0},
        {"BartlettHann", WindowType::BartlettHann,
         [](double i, double L) { return 0.62 - 0.48 * std::abs(i / (L - 1.0) - 0.5) - 0.38 * cosineTerm(i, L, 1.0); },
         1.0},
        {"Blackman", WindowType::Blackman,
         [](double i, double L) { return 0.42 - 0.5 * cosineTerm(i, L, 1.0) + 0.08 * cosineTerm(i, L, 2.0); }, 1.0},
        {"BlackmanHarris3", WindowType::BlackmanHarris3,
         [](double i, double L) {
             // Written in powers of the cosine instead of multiples of the angle. In the middle c
             // is -1 and the three coefficients add up to 1, where rounding can land just below.
             const double c = cosineTerm(i, L, 1.0);
             return 0.34401 - 0.49755 * c + 0.15844 * c * c;
         },
         std::nextafter(1.0, 0.0)},
        {"BlackmanHarris4", WindowType::BlackmanHarris4,
         [](double i, double L) {
             const double c = cosineTerm(i, L, 1.0);
             return 0.21747 - 0.45325 * c + 0.28256 * c * c - 0.04672 * c * c * c;
         },
         1.0},
        {"Cosine", WindowType::Cosine, [](double i, double L) { return std::sin(M_PI * i / (L - 1.0)); }, 1.0},
        {"FlatTop", WindowType::FlatTop,
         [](double i, double L) {
             // The coefficients are not scaled to a peak of 1: at the middle they add up to 1 +
             // 1.93 + 1.29 + 0.388 + 0.028 = 4.636.
             return 1.0 - 1.93 * cosineTerm(i, L, 1.0) + 1.29 * cosineTerm(i, L, 2.0) - 0.388 * cosineTerm(i, L, 3.0) +
                    0.028 * cosineTerm(i, L, 4.0);
         },
         4.636},
        {"Gaussian", WindowType::Gaussian,
         [](double i, double L) {
             // d is the distance from the middle. The exponent amounts to a standard deviation of
             // L * shape / 2, so with shape 3 the window is very wide and falls to only about 0.95
             // at the ends.
             const double d = i - (L - 1.0) / 2.0;
             return std::exp(-2.0 * d * d / (L * L * shape * shape));
         },
         1.0},
        {"Hamming", WindowType::Hamming, [](double i, double L) { return 0.54 - 0.46 * cosineTerm(i, L, 1.0); }, 1.0},
        {"HammingPeriodic", WindowType::HammingPeriodic,
         [](double i, double L) { return (25.0 - 21.0 * std::cos(2.0 * M_PI * i / L)) / 46.0 / (0.54 * L); },
         (4.0 / 46.0) / 0.54},
        {"Hann", WindowType::Hann, [](double i, double L) { return std::pow(std::sin(M_PI * i / (L - 1.0)), 2.0); },
         1.0},
        {"Kaiser", WindowType::Kaiser,
         [](double i, double L) {
             // r runs from -1 to 1. At both ends the root is 0 and I0(0) is 1, which leaves 1 /
             // I0(shape * pi).
             const double r = 2.0 * i / (L - 1.0) - 1.0;
             return besselI0(shape * M_PI * std::sqrt(1.0 - r * r)) / besselI0(shape * M_PI);
         },
         1.0},
        {"Lanczos", WindowType::Lanczos,
         [](double i, double L) {
             const double u = 2.0 * i / (L - 1.0) - 1.0;
             // For odd L the middle point has u = 0, for example i = 3 of 7, and the quotient
             // would be 0 / 0 there.
             return u == 0.0 ? 1.0 : std::sin(M_PI * u) / (M_PI * u);
         },
         1.0},
        {"Rectangular", WindowType::Rectangular, [](double, double) { return 1.0; }, 1.0},
        {"Triangular", WindowType::Triangular,
         [](double i, double L) { return 1.0 - std::abs(2.0 * i - (L - 1.0)) / L; }, 1.0},
        {"Welch", WindowType::Welch,
         [](double i, double L) {
             // Dividing by L + 1 keeps the ends above zero: for L = 7 the first point has q =
             // -0.75 and the value 0.4375.
             const double q = (2.0 * i - (L - 1.0)) / (L + 1.0);
             return 1.0 - q * q;
         },
         1.0},
    };
    return rows;
}

class WindowShapeTest : public ::testing::TestWithParam<WindowRow>
{};

TEST_P(WindowShapeTest, MatchesItsDefinitionAtEveryLength)
{
    const WindowRow& row = GetParam();
    // Covers the single point, the shortest window with two ends, an odd length with a true middle
    // sample and an even length without one.
    for (int32_t length : {1, 2, 7, 64}) {
        // The extra last cell holds -7.0 and must still hold it afterwards, which catches a write
        // one past the end.
        std::vector<double> window(static_cast<std::size_t>(length) + 1, -7.0);
        Vantor::generateWindow(window.data(), length, static_cast<int32_t>(row.type), shape);
        for (int32_t i = 0; i < length; ++i) {
            const double expected = length == 1 ? row.centre : row.value(i, length);
            EXPECT_NEAR(window[static_cast<std::size_t>(i)], expected, 1e-12) << "L " << length << " i " << i;
        }
        EXPECT_EQ(window[static_cast<std::size_t>(length)], -7.0) << "wrote past L = " << length;
        // Symmetric windows are mirror images up to rounding (the periodic Hamming is not symmetric).
        if (row.type != WindowType::HammingPeriodic) {
            // Stops at half the length, so the middle sample of an odd window is not compared with
            // itself.
            for (int32_t i = 0; i < length / 2; ++i)
                EXPECT_NEAR(window[static_cast<std::size_t>(i)], window[static_cast<std::size_t>(length - 1 - i)],
                            1e-14)
                    << "L " << length << " i " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllTypes, WindowShapeTest, ::testing::ValuesIn(windowRows()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SpectralWindowsTest, OnePointBlackmanHarrisWindowsAreJustBelowOneAndOne)
{
    double threeTerm = 0.0;
    double fourTerm = 0.0;
    Vantor::generateWindow(&threeTerm, 1, static_cast<int32_t>(WindowType::BlackmanHarris3), shape);
    Vantor::generateWindow(&fourTerm, 1, static_cast<int32_t>(WindowType::BlackmanHarris4), shape);
    // Exact comparison is needed here: the 1e-12 tolerance of the shape test cannot tell this
    // value from 1.
    EXPECT_EQ(threeTerm, std::nextafter(1.0, 0.0));
    EXPECT_LT(threeTerm, 1.0);
    EXPECT_EQ(fourTerm, 1.0);
}

TEST(SpectralWindowsTest, HandComputedValues)
{
    std::vector<double> hann(7);
    Vantor::generateWindow(hann.data(), 7, static_cast<int32_t>(WindowType::Hann), shape);
    // These are sin^2(pi * i / 6): sin 30 degrees squared is 0.25 and sin 60 degrees squared is
    // 0.75.
    const double expectedHann[] = {0.0, 0.25, 0.75, 1.0, 0.75, 0.25, 0.0};
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(hann[static_cast<std::size_t>(i)], expectedHann[i], 1e-15) << i;

    // I0(3π) = 1633.0905220588..., so the two-point Kaiser window is its reciprocal at both ends.
    std::vector<double> kaiser(2);
    Vantor::generateWindow(kaiser.data(), 2, static_cast<int32_t>(WindowType::Kaiser), shape);
    EXPECT_NEAR(kaiser[0], 1.0 / 1633.0905220588, 1e-12);
    EXPECT_EQ(kaiser[1], kaiser[0]);
}

TEST(SpectralWindowsTest, UnknownTypesLeaveTheBufferAlone)
{
    // The sixteen types of the table occupy 0 to 15, so -1 and 16 lie just outside on either side.
    for (int32_t type : {-1, 16, 99}) {
        std::vector<double> buffer(8, 0.5);
        Vantor::generateWindow(buffer.data(), 8, type, shape);
        EXPECT_EQ(buffer, std::vector<double>(8, 0.5)) << type;
        // For an unknown type placeWindow() still clears the frame, unlike generateWindow(). It
        // has to run second, because it destroys the 0.5 fill that the first check needs.
        Vantor::placeWindow(buffer.data(), 8, 1.0, type, shape);
        EXPECT_EQ(buffer, std::vector<double>(8, 0.0)) << type;
    }
}

// For scale 0.3 the length is trunc(19.2) = 19 and the offset (64 - 19) / 2 rounds down to 22. For
// 1.5 the window has 96 points and the frame starts 16 points into it.
struct PlacementRow
{
    const char* name;
    double scale;
    int32_t length; // trunc(64 · scale)
    int32_t offset; // into the frame (shorter) or into the long window (longer)
};

void PrintTo(const PlacementRow& row, std::ostream* os)
{
    *os << row.name;
}

class PlaceWindowTest : public ::testing::TestWithParam<PlacementRow>
{};

TEST_P(PlaceWindowTest, CentresTheScaledWindowAndRaisesIt)
{
    const PlacementRow& row = GetParam();
    constexpr int32_t frame = 64;
    // The gain offsets the change in length: a window of half the length is raised by sqrt(2),
    // which keeps its summed square roughly the same.
    const double gain = std::sqrt(1.0 / row.scale);
    // Starts at 9.0 so that cells outside a short window pass only if they were set to zero.
    std::vector<double> placed(frame, 9.0);
    Vantor::placeWindow(placed.data(), frame, row.scale, static_cast<int32_t>(WindowType::Hann), shape);
    const Reference& hann = windowRows()[static_cast<std::size_t>(WindowType::Hann)].value;
    for (int32_t k = 0; k < frame; ++k) {
        double expected = 0.0;
        if (row.length <= frame) {
            if (k >= row.offset && k < row.offset + row.length)
                expected = gain * hann(k - row.offset, row.length);
        } else {
            // A window longer than the frame is cut, not squeezed: the frame shows its middle 64
            // points, so the edges of the frame do not reach zero.
            expected = gain * hann(k + row.offset, row.length);
        }
        // The gain is formed in single precision.
        EXPECT_NEAR(placed[static_cast<std::size_t>(k)], expected, 1e-7) << k;
    }
}

const PlacementRow placementRows[] = {
    {"Half", 0.5, 32, 16},
    {"OneAndAHalf", 1.5, 96, 16},
    {"Whole", 1.0, 64, 0},
    {"Odd", 0.3, 19, 22},
};

INSTANTIATE_TEST_SUITE_P(Scales, PlaceWindowTest, ::testing::ValuesIn(placementRows),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
