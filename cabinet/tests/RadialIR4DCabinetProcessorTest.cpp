/*
 * Tests a processor that blends cabinet impulse responses over a four-axis grid of circle, angle,
 * distance and rotation. The helpers build grids with known responses, place the microphone on a
 * 400 by 400 pad and feed signals in blocks. Setters and moves only post a request; a test then
 * calls runPendingRebuild, or waits for the worker, before it inspects getLastBuild or the output
 * signal. Two tests run the processing beside other threads or the worker, and the last one checks
 * the worker's lifetime. Grids are declared before the processors that use them, so a processor is
 * destroyed before the handler and responses it refers to.
 */
#include "cabinet/RadialIR4DCabinetProcessor.h"

#include "cabinet/ResampleImpulseResponse.h"
#include "dsp/ConcurrentObject.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <ostream>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

namespace {

using Radial = Vantor::RadialIR4DCabinetProcessor;
using Handler = Radial::IRHandler;

constexpr float rate = 48000.0f;
constexpr int blockSize = 64;

// A grid that owns its responses. In an impulse grid every cell holds a single 1 at its own table position (the
// centre's shared response at the position of angle 0), so a blended response shows each cell's weight.
struct Grid
{
    std::unique_ptr<Handler> handler;
    // The inner vectors keep their heap buffers when this vector grows or the Grid is moved, so
    // addresses already handed to setResponse stay valid. Changing the size of an inner vector
    // afterwards would break that.
    std::vector<std::vector<float>> responses;

    // Folds each angle of circle 0 onto angle 0, because the centre has one response per distance
    // and rotation. The tests and impulseGrid share this mapping, so a weight is looked up exactly
    // where its 1 was written.
    int position(int c, int a, int d, int r) const
    {
        return static_cast<int>(handler->cellIndex(c, c == 0 ? 0 : a, d, r));
    }
};

// The length is at least the product of the sizes, so each table position fits inside a response:
// a 3x4x3x2 grid gets 72 samples, while 2x2x2x2 has 16 positions and gets the minimum of 64. With
// na = 0 the loop fills circle 0 alone and leaves the outer circles empty, which the test of
// broken grids relies on.
Grid impulseGrid(int nc, int na, int nd, int nr, float sourceRate = rate)
{
    Grid grid;
    const int length = std::max(64, nc * na * nd * nr);
    grid.handler = std::make_unique<Handler>(nc, na, nd, nr, length, sourceRate);
    for (int c = 0; c < nc; ++c)
        for (int a = 0; a < (c == 0 ? 1 : na); ++a)
            for (int d = 0; d < nd; ++d)
                for (int r = 0; r < nr; ++r) {
                    // The reference is used up before the next emplace_back, which may reallocate
                    // the outer vector and leave it dangling.
                    std::vector<float>& response = grid.responses.emplace_back(static_cast<size_t>(length), 0.0f);
                    response[static_cast<size_t>(grid.position(c, a, d, r))] = 1.0f;
                    grid.handler->setResponse(response.data(), c, a, d, r);
                }
    return grid;
}

// Every cell holds the same response.
Grid uniformGrid(const std::vector<float>& response, float sourceRate = rate)
{
    Grid grid;
    grid.handler = std::make_unique<Handler>(2, 2, 2, 2, static_cast<int>(response.size()), sourceRate);
    // The grid keeps its own copy, so the caller's vector may go away, and all sixteen cells point
    // at this one buffer. Since the blend weights sum to 1, the blended response is the same
    // wherever the microphone stands, which lets tests vary the position without changing the
    // response.
    grid.responses.push_back(response);
    for (int c = 0; c < 2; ++c)
        for (int a = 0; a < 2; ++a)
            for (int d = 0; d < 2; ++d)
                for (int r = 0; r < 2; ++r)
                    grid.handler->setResponse(grid.responses.front().data(), c, a, d, r);
    return grid;
}

std::vector<float> unitImpulse()
{
    return std::vector<float>(Vantor::unitImpulse.begin(), Vantor::unitImpulse.end());
}

// Places the microphone at pad coordinates x, y in -1..1 (y up), as the cabinet processor maps its X and Y.
void place(Radial& processor, float x, float y, float z, float w)
{
    // Converts to pad units with y flipped: x = 0.5, y = 0 becomes padX = 300, padY = 200, and y =
    // 1 becomes padY = 0. The four fields are written first and updatePosition then evaluates them
    // together, so this must run on the thread that processes blocks whenever one is running.
    processor.padX = 400.0f * (x + 1.0f) / 2.0f;
    processor.padY = 400.0f * (1.0f - y) / 2.0f;
    processor.z = z;
    processor.w = w;
    processor.updatePosition();
}

// Sums the corner weights that fall on the upper index of one axis. A corner number carries one
// bit per axis, axis 0 in bit 3 down to axis 3 in bit 0, set when the corner takes the upper
// index; corner 0101 in binary is upper on angle and rotation. The shift binds tighter than the
// mask, so the expression tests that single bit.
float upperShare(const Radial& processor, int axis)
{
    float share = 0.0f;
    for (int corner = 0; corner < Radial::numCorners; ++corner)
        if ((corner >> (3 - axis) & 1) != 0)
            share += processor.getWeight(corner);
    return share;
}

// The weights must add up to 1 at any position; otherwise the level of the blended response would
// change as the microphone moves.
float weightSum(const Radial& processor)
{
    float sum = 0.0f;
    for (int corner = 0; corner < Radial::numCorners; ++corner)
        sum += processor.getWeight(corner);
    return sum;
}

// Feeds the input in blocks of 64 with a shorter last one if needed. The processor's state carries
// over from block to block and from one call to the next, so a second call continues the same
// signal unless the test resets the processor in between.
std::vector<float> run(Radial& processor, const std::vector<float>& input)
{
    std::vector<float> output(input.size());
    for (size_t done = 0; done < input.size(); done += blockSize) {
        const int n = static_cast<int>(std::min<size_t>(blockSize, input.size() - done));
        processor.processMonoFloat(input.data() + done, output.data() + done, n);
    }
    return output;
}

// With both filters off, the output is the input shaped by the response, gain and delay alone, so
// tests can compare single samples with exact expected values.
void makeFiltersTransparent(Radial& processor)
{
    processor.getCabinetProcessor().setHighPassEnabled(false);
    processor.getCabinetProcessor().setLowPassEnabled(false);
}

struct MappingRow
{
    // Also used as the test name suffix, for which GoogleTest needs unique names of letters and
    // digits.
    const char* name;
    int nc, na, nd, nr;
    // Microphone position in the coordinates of place: x and y in -1..1, z and w nominally in
    // 0..1, though a row may exceed that to test the limits.
    float x, y, z, w;
    // Expected radius after limiting to 1, and expected angle as a fraction of a full turn counted
    // anticlockwise from the positive x axis.
    float radius, angleFraction;
    std::array<int, 4> lower, upper;
    std::array<float, 4> upperShare; // weight on the upper index of each axis
};

// GoogleTest finds this overload through the namespace of the row type and prints the name in
// failure messages; without it the row would appear as raw bytes.
void PrintTo(const MappingRow& row, std::ostream* os)
{
    *os << row.name;
}

class RadialMappingTest : public ::testing::TestWithParam<MappingRow>
{};

// Checks the interval and the weight share on each axis separately, so a failure names the axis
// that went wrong rather than just a wrong blend.
TEST_P(RadialMappingTest, MapsThePadToGridIntervalsAndWeights)
{
    const MappingRow& row = GetParam();
    const Grid grid = impulseGrid(row.nc, row.na, row.nd, row.nr);
    Radial processor(grid.handler.get(), rate);
    place(processor, row.x, row.y, row.z, row.w);
    EXPECT_NEAR(processor.getRadius(), row.radius, 1e-6f);
    EXPECT_NEAR(processor.getAngleFraction(), row.angleFraction, 1e-6f);
    for (int axis = 0; axis < 4; ++axis) {
        // The axis enumerators follow the order of the grid sizes: circle, angle, distance,
        // rotation. The arrays in MappingRow and the bits read by upperShare rely on the same
        // order.
        const auto a = static_cast<Radial::Axis>(axis);
        EXPECT_EQ(processor.getLowerIndex(a), row.lower[static_cast<size_t>(axis)]) << "axis " << axis;
        EXPECT_EQ(processor.getUpperIndex(a), row.upper[static_cast<size_t>(axis)]) << "axis " << axis;
        EXPECT_NEAR(upperShare(processor, axis), row.upperShare[static_cast<size_t>(axis)], 1e-5f) << "axis " << axis;
    }
    EXPECT_NEAR(weightSum(processor), 1.0f, 1e-6f);
}

// Just below a full turn: x = 1, y = -0.005, an angle 0.005 rad short of the turn.
constexpr float nearlyFullTurn = 1.0f - 0.005f / 6.2831855f;

// A pad position times the number of intervals gives lower index and share. The corner 1, 1 has
// length 1.414, limited to 1, so with 3 circles it lands at 2: lower 1, upper 2, share 1. Its
// angle of 0.125 turn times 4 angles gives 0.5, halfway between angles 0 and 1. The end of an axis
// belongs to its last interval, while an inner grid point starts the next one: radius 0.5 gives 1,
// hence lower 1 and share 0. The angle axis has no end and pairs angle 3 with angle 0.
INSTANTIATE_TEST_SUITE_P(Positions, RadialMappingTest,
                         ::testing::Values(MappingRow{"PadCentreIsCircleZeroAtAngleZero",
                                                      3,
                                                      4,
                                                      3,
                                                      2,
                                                      0.0f,
                                                      0.0f,
                                                      0.0f,
                                                      0.0f,
                                                      0.0f,
                                                      0.0f,
                                                      {0, 0, 0, 0},
                                                      {1, 1, 1, 1},
                                                      {0.0f, 0.0f, 0.0f, 0.0f}},
                                           MappingRow{"PadCornerIsOnTheRim",
                                                      3,
                                                      4,
                                                      3,
                                                      2,
                                                      1.0f,
                                                      1.0f,
                                                      0.0f,
                                                      0.0f,
                                                      1.0f,
                                                      0.125f,
                                                      {1, 0, 0, 0},
                                                      {2, 1, 1, 1},
                                                      {1.0f, 0.5f, 0.0f, 0.0f}},
                                           MappingRow{"JustBelowAFullTurnPairsTheLastAngleWithTheFirst",
                                                      3,
                                                      4,
                                                      3,
                                                      2,
                                                      1.0f,
                                                      -0.005f,
                                                      0.0f,
                                                      0.0f,
                                                      1.0f,
                                                      nearlyFullTurn,
                                                      {1, 3, 0, 0},
                                                      {2, 0, 1, 1},
                                                      {1.0f, (nearlyFullTurn - 0.75f) * 4.0f, 0.0f, 0.0f}},
                                           MappingRow{"FarthestAndFullyRotatedFallInTheLastInterval",
                                                      3,
                                                      4,
                                                      3,
                                                      2,
                                                      0.0f,
                                                      0.0f,
                                                      1.0f,
                                                      1.0f,
                                                      0.0f,
                                                      0.0f,
                                                      {0, 0, 1, 0},
                                                      {1, 1, 2, 1},
                                                      {0.0f, 0.0f, 1.0f, 1.0f}},
                                           MappingRow{"OnAGridPointAllWeightIsOnIt",
                                                      3,
                                                      4,
                                                      3,
                                                      3,
                                                      0.5f,
                                                      0.0f,
                                                      0.5f,
                                                      0.5f,
                                                      0.5f,
                                                      0.0f,
                                                      {1, 0, 1, 1},
                                                      {2, 1, 2, 2},
                                                      {0.0f, 0.0f, 0.0f, 0.0f}},
                                           MappingRow{"ValuesOutsideTheUnitRangeAreLimited",
                                                      3,
                                                      4,
                                                      3,
                                                      3,
                                                      0.0f,
                                                      0.0f,
                                                      1.5f,
                                                      -0.5f,
                                                      0.0f,
                                                      0.0f,
                                                      {0, 0, 1, 0},
                                                      {1, 1, 2, 1},
                                                      {0.0f, 0.0f, 1.0f, 0.0f}},
                                           MappingRow{"ASingleAngleWrapsOntoItself",
                                                      2,
                                                      1,
                                                      2,
                                                      2,
                                                      -0.5f,
                                                      0.5f,
                                                      0.25f,
                                                      0.0f,
                                                      0.70710677f,
                                                      0.375f,
                                                      {0, 0, 0, 0},
                                                      {1, 0, 1, 1},
                                                      {0.70710677f, 0.375f, 0.25f, 0.0f}}),
                         [](const ::testing::TestParamInfo<MappingRow>& info) { return std::string(info.param.name); });

// An evaluation of the quadrilinear weights written independently of the processor's interval search: the tent
// function of every grid point on every axis, in double precision, summed over the wrapped copies of the angle axis.
double tent(double u, double point)
{
    // Worth 1 at the grid point and falling linearly to 0 one index away. At u = 1.25, point 1
    // gets 0.75, point 2 gets 0.25 and the others get 0, which is linear interpolation without
    // looking for an interval.
    return std::max(0.0, 1.0 - std::fabs(u - point));
}

// Builds the response an impulse grid should give at a pad position: at each cell's table
// position, the product of its four tent weights. It visits all cells instead of just the
// surrounding corners, so it shares no index logic with the processor beyond the table position.
std::vector<double> independentResponse(const Grid& grid, double padX, double padY, double z, double w)
{
    const Handler& h = *grid.handler;
    // Inverts the mapping in place: padX = 300 gives x = 0.5, and padY = 0 gives y = 1.
    const double x = (padX / 400.0 - 0.5) * 2.0, y = (padY / 400.0 - 0.5) * -2.0;
    const double radius = std::min(std::hypot(x, y), 1.0);
    double angle = std::atan2(y, x);
    // atan2 returns angles from -pi to pi, while the grid counts from 0 to a full turn; without
    // the shift, the lower half of the pad would get negative indices.
    if (angle < 0.0)
        angle += 2.0 * std::numbers::pi;
    // Positions in index units. Circles, distances and rotations have one interval fewer than
    // points, but the angle axis closes on itself and has as many intervals as angles: with 4
    // angles, a quarter turn is exactly 1.
    const double u[4] = {radius * (h.numCircles - 1), angle / (2.0 * std::numbers::pi) * h.numAngles,
                         std::clamp(z, 0.0, 1.0) * (h.numDistances - 1),
                         std::clamp(w, 0.0, 1.0) * (h.numRotations - 1)};
    std::vector<double> expected(static_cast<size_t>(h.length), 0.0);
    for (int c = 0; c < h.numCircles; ++c)
        for (int a = 0; a < h.numAngles; ++a)
            for (int d = 0; d < h.numDistances; ++d)
                for (int r = 0; r < h.numRotations; ++r) {
                    double angular = 0.0;
                    // The copies one turn away make the axis circular. With 4 angles and u = 3.9,
                    // angle 3 gets 0.1 and the copy of angle 0 at 4 gets 0.9. With a single angle
                    // and u = 0.375, its copies at 0 and 1 add 0.625 and 0.375, so the full weight
                    // returns to the same cell.
                    for (int turn = -1; turn <= 1; ++turn)
                        angular += tent(u[1], a + turn * h.numAngles);
                    // Adding instead of assigning matters on circle 0: its angles all share one
                    // position, and their angular weights sum to 1 there, so the centre does not
                    // depend on the angle.
                    expected[static_cast<size_t>(grid.position(c, a, d, r))] +=
                        tent(u[0], c) * angular * tent(u[2], d) * tent(u[3], r);
                }
    return expected;
}

TEST(RadialIR4DCabinetProcessorTest, WeightsSumToOneAndMatchAnIndependentQuadrilinearEvaluation)
{
    // The fixed seed makes a failing trial repeat on the next run.
    std::mt19937 random(2024);
    // Ranging a tenth beyond both ends, from -40 to 440 on the pad, lets the trials reach the
    // limits of radius, distance and rotation as well as the inside of the grid.
    std::uniform_real_distribution<float> pad(-0.1f, 1.1f), unit(-0.1f, 1.1f);
    for (const std::array<int, 4>& sizes :
         {std::array<int, 4>{3, 4, 3, 2}, std::array<int, 4>{2, 1, 2, 2}, std::array<int, 4>{4, 2, 2, 3}}) {
        const Grid grid = impulseGrid(sizes[0], sizes[1], sizes[2], sizes[3]);
        Radial processor(grid.handler.get(), rate);
        for (int trial = 0; trial < 40; ++trial) {
            processor.padX = 400.0f * pad(random);
            processor.padY = 400.0f * pad(random);
            processor.z = unit(random);
            processor.w = unit(random);
            processor.updatePosition();
            ASSERT_NEAR(weightSum(processor), 1.0f, 1e-6f);
            // The position change has only posted a request; the build must run before
            // getLastBuild can describe this position.
            processor.runPendingRebuild();
            const Radial::Build build = processor.getLastBuild();
            ASSERT_EQ(build.length, grid.handler->length) << "equal rates: the blend as it is";
            const std::vector<double> expected =
                independentResponse(grid, processor.padX, processor.padY, processor.z, processor.w);
            // Each sample stands for one table position, so this compares all cell weights at
            // once; positions that no cell uses must come out as 0.
            for (int i = 0; i < build.length; ++i)
                ASSERT_NEAR(build.samples[i], expected[static_cast<size_t>(i)], 1e-6)
                    << "grid " << sizes[0] << "x" << sizes[1] << "x" << sizes[2] << "x" << sizes[3] << ", trial "
                    << trial << ", cell at " << i;
        }
    }
}

TEST(RadialIR4DCabinetProcessorTest, ConvertsTheRateAndKeepsTheLevel)
{
    std::vector<float> response(2048);
    // The factor beside the decay stays between 0.7 and 1.3, so the samples are positive and their
    // sum is well away from 0, which keeps the DC ratio below meaningful. The tail has fallen to
    // about a millionth by the end, so cutting it off there hardly affects the sum.
    for (size_t i = 0; i < response.size(); ++i)
        response[i] = std::exp(-static_cast<float>(i) / 150.0f) * (1.0f + 0.3f * std::sin(0.01f * i));
    const Grid grid = uniformGrid(response, 44100.0f);
    Radial processor(grid.handler.get(), rate);
    processor.runPendingRebuild();
    const Radial::Build build = processor.getLastBuild();
    // 2048 samples at 44.1 kHz last 2229.1 samples at 48 kHz, rounded up to 2230 so that the tail
    // is not cut.
    ASSERT_EQ(build.length, 2230);

    std::vector<float> converted(2230);
    ASSERT_TRUE(Vantor::resampleImpulseResponse(response.data(), 2048, converted.data(), 2230, 44100.0f, rate).wasOk());
    // 0.91875 is 44100 / 48000. The converted response has more samples by the inverse ratio, and
    // convolution adds them all up, so without this factor the cabinet would get louder by about 9
    // percent.
    for (int i = 0; i < build.length; ++i)
        ASSERT_NEAR(build.samples[i], 0.91875f * converted[static_cast<size_t>(i)], 1e-6f) << i;
    const double dcIn = std::accumulate(response.begin(), response.end(), 0.0);
    const double dcOut = std::accumulate(build.samples, build.samples + build.length, 0.0);
    EXPECT_NEAR(dcOut / dcIn, 1.0, 1e-3) << "the level correction keeps the DC gain";
}

// Expected delay in milliseconds for one combination of distance delay, normalised distance z and
// user delay.
struct DelayRow
{
    const char* name;
    bool distanceDelay;
    float z;
    float userMs;
    float expectedMs;
};

void PrintTo(const DelayRow& row, std::ostream* os)
{
    *os << row.name;
}

class RadialPreDelayTest : public ::testing::TestWithParam<DelayRow>
{};

// The distance is interpolated between zMin and zMax: z = 0.5 gives 0.5 + 0.5 * 1.5 = 1.25, and
// 1.25 / 343.1 * 1000 is about 3.643 ms. The user delay is added on top and remains when the
// handler has no distance delay.
TEST_P(RadialPreDelayTest, HandsOverUserPlusDistanceDelay)
{
    const DelayRow& row = GetParam();
    const Grid initial = uniformGrid(unitImpulse());
    Grid grid = uniformGrid(unitImpulse());
    // The render settings are filled in before the handler is applied, and the processor starts on
    // another handler, so the expected delay can only come from the hand-over.
    grid.handler->distanceDelay = row.distanceDelay;
    grid.handler->zMin = 0.5f;
    grid.handler->zMax = 2.0f;
    Radial processor(initial.handler.get(), rate);
    processor.applyIRHandler(grid.handler.get());
    processor.setUserDelay(row.userMs);
    place(processor, 0.0f, 0.0f, row.z, 0.0f);
    processor.runPendingRebuild();
    EXPECT_EQ(processor.hasDistanceDelay(), row.distanceDelay);
    EXPECT_NEAR(processor.getLastBuild().preDelayMs, row.expectedMs, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Delays, RadialPreDelayTest,
                         ::testing::Values(DelayRow{"DistanceAtHalfZ", true, 0.5f, 0.0f, 1.25f / 343.1f * 1000.0f},
                                           DelayRow{"DistanceAtFarthest", true, 1.0f, 0.0f, 2.0f / 343.1f * 1000.0f},
                                           DelayRow{"UserDelayAddsToTheDistance", true, 0.5f, 2.0f,
                                                    2.0f + 1.25f / 343.1f * 1000.0f},
                                           DelayRow{"WithoutDistanceDelayNothing", false, 0.5f, 0.0f, 0.0f},
                                           DelayRow{"WithoutDistanceDelayTheUserDelay", false, 0.5f, 2.0f, 2.0f}),
                         [](const ::testing::TestParamInfo<DelayRow>& info) { return std::string(info.param.name); });

// A single 1 at index silence, which must be below total. The output then shows the whole
// response, shifted by the delay and starting at that index.
std::vector<float> impulseAfterSilence(int silence, int total)
{
    std::vector<float> input(static_cast<size_t>(total), 0.0f);
    input[static_cast<size_t>(silence)] = 1.0f;
    return input;
}

// The response, its pre-delay and its gain arrive together at a block; the signal shows all three.
TEST(RadialIR4DCabinetProcessorTest, PreDelayGainAndPhaseReachTheSignal)
{
    const Grid initial = uniformGrid(unitImpulse());
    Grid grid = uniformGrid(unitImpulse());
    grid.handler->distanceDelay = true;
    grid.handler->zMin = 0.5f;
    grid.handler->zMax = 2.0f;
    grid.handler->rGainLaw = 6.0f;
    Radial processor(initial.handler.get(), rate);
    processor.setBlockSize(blockSize);
    makeFiltersTransparent(processor);
    processor.applyIRHandler(grid.handler.get());
    // The rim gives radius 1, where rGainLaw acts in full: 6 dB of attenuation is a factor of
    // 10^(-6/20) = 0.50118723.
    place(processor, 1.0f, 1.0f, 0.5f, 0.0f);
    processor.runPendingRebuild();
    EXPECT_NEAR(processor.getLastBuild().inputGain, 0.50118723f, 1e-6f);

    // 3.643 ms rounds up to 175 samples at 48 kHz, which the interpolating routine delays by 174.
    constexpr int silence = 1024; // the 10 ms pre-delay fade (480 samples) is over by then
    std::vector<float> output = run(processor, impulseAfterSilence(silence, silence + 512));
    // The neighbouring sample pins the delay to the exact sample, and the silence at the undelayed
    // position shows that no dry signal is left beside the delayed one.
    EXPECT_NEAR(output[silence + 174], 0.50118723f, 1e-3f);
    EXPECT_NEAR(output[silence + 173], 0.0f, 1e-3f);
    EXPECT_NEAR(output[silence], 0.0f, 1e-6f);

    processor.getCabinetProcessor().setPhaseInverted(true);
    // The previous impulse was 512 samples ago, longer than the delay of 174, so nothing of it
    // overlaps this run.
    output = run(processor, impulseAfterSilence(0, 512));
    EXPECT_NEAR(output[174], -0.50118723f, 1e-3f);

    // A grid without distance delay and no user delay: both mixers dry, the signal passes at once.
    processor.getCabinetProcessor().setPhaseInverted(false);
    processor.applyIRHandler(initial.handler.get());
    processor.runPendingRebuild();
    EXPECT_EQ(processor.getLastBuild().preDelayMs, 0.0f);
    // The impulse sits in the first block after the change, so the new delay and gain must be in
    // effect from that block on.
    const std::vector<float> input = impulseAfterSilence(10, 512);
    output = run(processor, input);
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR(output[i], input[i], 1e-6f) << i;
}

struct MixerRow
{
    const char* name;
    float delaySamples;
    float mix;
    std::vector<std::pair<int, float>> taps; // output index and value for an impulse at 0; silence elsewhere
};

void PrintTo(const MixerRow& row, std::ostream* os)
{
    *os << row.name;
}

class DelayMixerRoutineTest : public ::testing::TestWithParam<MixerRow>
{};

// Checks the per-sample routine on its own. The output comes one sample earlier than the set
// delay, and a fraction is split linearly: 10.25 samples become 9.25, which puts 0.75 at index 9
// and 0.25 at index 10. A mix of 0.5 leaves half the impulse undelayed at index 0.
TEST_P(DelayMixerRoutineTest, DelaysByOneSampleLessWithLinearFractions)
{
    const MixerRow& row = GetParam();
    Vantor::DelayMixer<float> mixer(rate);
    mixer.processFunction = &Radial::processDelayMixerSample;
    // delayTime is in milliseconds: 10 samples at 48 kHz are about 0.208 ms.
    mixer.delayTime = row.delaySamples * 1000.0f / rate;
    mixer.mix.store(row.mix);
    std::vector<float> expected(40, 0.0f);
    for (const auto& [index, value] : row.taps)
        expected[static_cast<size_t>(index)] += value;
    // One call per sample, in order, since each call advances the mixer's delay line; the impulse
    // enters with the first call.
    for (int i = 0; i < 40; ++i)
        ASSERT_NEAR(mixer.processFunction(mixer, i == 0 ? 1.0f : 0.0f), expected[static_cast<size_t>(i)], 1e-4f) << i;
}

INSTANTIATE_TEST_SUITE_P(Routine, DelayMixerRoutineTest,
                         ::testing::Values(MixerRow{"WholeSamples", 10.0f, 1.0f, {{9, 1.0f}}},
                                           MixerRow{"Fraction", 10.25f, 1.0f, {{9, 0.75f}, {10, 0.25f}}},
                                           MixerRow{"OneSampleIsNoDelay", 1.0f, 1.0f, {{0, 1.0f}}},
                                           MixerRow{"HalfMix", 4.0f, 0.5f, {{0, 0.5f}, {3, 0.5f}}}),
                         [](const ::testing::TestParamInfo<MixerRow>& info) { return std::string(info.param.name); });

// setIRHandler leaves the handler waiting until the next block takes it, unlike applyIRHandler,
// which other tests use to switch without processing a block. A handler replaced before that block
// is never applied and costs no rebuild.
TEST(RadialIR4DCabinetProcessorTest, HandingOverTheCurrentHandlerPostsNothingAndTheNewestOfTwoWins)
{
    const Grid first = impulseGrid(2, 2, 2, 2), second = impulseGrid(3, 2, 2, 2), third = impulseGrid(2, 3, 2, 2);
    Radial processor(first.handler.get(), rate);
    processor.setBlockSize(blockSize);
    const std::vector<float> block(blockSize, 0.0f);
    run(processor, block);
    // Read after a first block, so the comparisons below count just the requests caused by the
    // hand-overs.
    const uint64_t before = processor.getRequestCount();

    processor.setIRHandler(first.handler.get());
    run(processor, block);
    EXPECT_EQ(processor.getRequestCount(), before) << "the current handler again rebuilds nothing";

    processor.setIRHandler(second.handler.get());
    processor.setIRHandler(third.handler.get());
    EXPECT_EQ(processor.getCurrentHandler(), first.handler.get()) << "taken only at the next block";
    run(processor, block);
    EXPECT_EQ(processor.getCurrentHandler(), third.handler.get());
    EXPECT_EQ(processor.getRequestCount(), before + 1) << "only the newest handler is applied";
    EXPECT_EQ(processor.getUpperIndex(Radial::angleAxis), 1);
    processor.runPendingRebuild();
    EXPECT_TRUE(processor.isResponseCurrent());
}

// Reset clears the signal state only; a block-size or rate change, like a move, posts a rebuild for the worker.
TEST(RadialIR4DCabinetProcessorTest, ResetKeepsTheResponseAndPreparationOnlyPostsRequests)
{
    // The second tap lies more than three blocks after the first, so the output also depends on
    // state carried across blocks. The grid is at the processor's own rate, so both taps keep
    // their positions and values.
    std::vector<float> response(300, 0.0f);
    response[0] = 0.5f;
    response[200] = -0.25f;
    const Grid grid = uniformGrid(response);
    Radial processor(grid.handler.get(), rate);
    // Construction may already have posted requests, so the test compares against this count
    // instead of against 0.
    const uint64_t constructed = processor.getRequestCount();
    processor.setBlockSize(blockSize);
    EXPECT_EQ(processor.getRequestCount(), constructed + 1);
    processor.setSampleRate(rate);
    EXPECT_EQ(processor.getRequestCount(), constructed + 1) << "the same rate changes nothing";
    processor.runPendingRebuild();
    EXPECT_TRUE(processor.isResponseCurrent());
    makeFiltersTransparent(processor);

    const std::vector<float> input = impulseAfterSilence(5, 512);
    const std::vector<float> before = run(processor, input);
    EXPECT_NEAR(before[5], 0.5f, 1e-5f);
    EXPECT_NEAR(before[205], -0.25f, 1e-5f);
    processor.reset();
    EXPECT_EQ(processor.getRequestCount(), constructed + 1) << "a reset posts no rebuild";
    // Equal output shows that the response is still in use after the reset; had it been dropped,
    // the taps at 5 and 205 would be missing.
    const std::vector<float> after = run(processor, input);
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR(after[i], before[i], 1e-6f) << i;
}

#ifdef NDEBUG
// Release builds only: debug builds assert on such a handler.
TEST(RadialIR4DCabinetProcessorTest, AHandlerBreakingTheGridLimitsSoundsAsTheUnitImpulse)
{
    // Each grid breaks one limit: too few circles, distances or rotations (at least 2 are needed),
    // no angle at all, a rate that is not a number, or a missing response. One angle is allowed,
    // as the mapping test shows.
    std::vector<Grid> grids;
    grids.push_back(impulseGrid(1, 2, 2, 2));
    grids.push_back(impulseGrid(2, 2, 1, 2));
    grids.push_back(impulseGrid(2, 2, 2, 1));
    grids.push_back(impulseGrid(2, 0, 2, 2));
    Grid badRate;
    badRate.handler = std::make_unique<Handler>(2, 2, 2, 2, 64, std::nanf(""));
    grids.push_back(std::move(badRate)); // every cell empty as well, and never read
    Grid holed = impulseGrid(2, 2, 2, 2);
    // The microphone is placed at angle 0 below, where this cell has weight 0. A single missing
    // response therefore rejects the whole grid, even when the current position would not need it.
    holed.handler->setResponse(nullptr, 1, 1, 1, 1);
    grids.push_back(std::move(holed));

    for (size_t i = 0; i < grids.size(); ++i) {
        // These settings would be visible if they were used: at the rim and at the farthest
        // distance they would give a gain of about 0.25 and a distance delay of about 8.7 ms.
        grids[i].handler->rGainLaw = 12.0f;
        grids[i].handler->distanceDelay = true;
        grids[i].handler->zMax = 3.0f;
        const Grid initial = uniformGrid(unitImpulse());
        Radial processor(initial.handler.get(), rate);
        processor.setUserDelay(1.5f);
        processor.applyIRHandler(grids[i].handler.get());
        place(processor, 1.0f, 0.0f, 1.0f, 1.0f);
        processor.runPendingRebuild();
        const Radial::Build build = processor.getLastBuild();
        ASSERT_EQ(build.length, Vantor::unitImpulseLength) << i;
        EXPECT_EQ(build.samples[0], 1.0f) << i;
        EXPECT_EQ(build.inputGain, 1.0f) << i << ": its render settings are not used";
        EXPECT_EQ(build.preDelayMs, 1.5f) << i << ": the user delay alone";
    }
}
#endif

// Blocks keep running while the worker rebuilds and another thread hands over handlers and moves the microphone
// (through a latest-value slot taken at each block, as the cabinet processor's crossfader does).
TEST(RadialIR4DCabinetProcessorTest, ConcurrentHandOversMovesAndRebuildsKeepTheOutputFinite)
{
    std::vector<float> response(1500);
    for (size_t i = 0; i < response.size(); ++i)
        response[i] = std::exp(-static_cast<float>(i) / 200.0f) * std::cos(0.05f * i);
    const Grid a = uniformGrid(response, 44100.0f), b = impulseGrid(3, 4, 3, 2), c = uniformGrid(unitImpulse());
    const Handler* handlers[] = {a.handler.get(), b.handler.get(), c.handler.get()};
    Radial processor(a.handler.get(), rate);
    processor.setBlockSize(blockSize);

    struct Position
    {
        float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
    };
    // Positions cross to the audio thread through this slot, because place writes plain fields
    // that the processing also uses; calling it from the main thread would be a data race.
    Vantor::ConcurrentObject<Position> moves;
    std::atomic<bool> stop{false};
    std::atomic<int> nonFinite{0};
    std::atomic<int> blocks{0};
    // The thread captures the locals by reference, so they must outlive it. Leaving the test
    // before the join, for example through a failed ASSERT, would destroy a joinable thread and
    // end the program.
    std::thread audio([&] {
        std::vector<float> buffer(blockSize);
        float phase = 0.0f;
        while (!stop.load()) {
            Position position;
            if (moves.take(position))
                place(processor, position.x, position.y, position.z, position.w);
            for (float& v : buffer) {
                v = std::sin(phase);
                phase += 0.07f;
            }
            // Input and output are the same buffer, so this also covers processing in place.
            processor.processMonoFloat(buffer.data(), buffer.data(), blockSize);
            for (float v : buffer)
                if (!std::isfinite(v))
                    nonFinite.fetch_add(1);
            blocks.fetch_add(1);
        }
    });

    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
    for (int step = 0; std::chrono::steady_clock::now() < end; ++step) {
        // The cycle mixes a grid that needs rate conversion, one with many distinct cells and one
        // with a plain impulse, so the rebuilds differ in length and cost.
        processor.setIRHandler(handlers[step % 3]);
        // The pad coordinates stay in -1..1, while distance and rotation are mapped to 0..1.
        moves.publish({coordinate(random), coordinate(random), coordinate(random) * 0.5f + 0.5f,
                       coordinate(random) * 0.5f + 0.5f});
        processor.setUserDelay(static_cast<float>(step % 5));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    stop.store(true);
    audio.join();

    EXPECT_EQ(nonFinite.load(), 0);
    // Guards against a hollow pass: with no blocks processed, the count of non-finite samples
    // would be 0 as well.
    EXPECT_GT(blocks.load(), 10);
    // Requests may still be open when the threads stop; after this the response must match the
    // last state taken.
    processor.runPendingRebuild();
    EXPECT_TRUE(processor.isResponseCurrent());
}

// With the worker running, the processing thread allocates nothing while handlers change, the microphone moves and
// new responses are taken over.
TEST(RadialIR4DCabinetProcessorTest, ProcessingAllocatesNothingAcrossHandlerChangesAndMoves)
{
    std::vector<float> response(3000);
    for (size_t i = 0; i < response.size(); ++i)
        response[i] = std::exp(-static_cast<float>(i) / 300.0f) * std::sin(0.02f * i + 0.3f);
    const Grid a = uniformGrid(response, 44100.0f), b = impulseGrid(3, 4, 3, 2);
    Radial processor(a.handler.get(), rate);
    processor.setBlockSize(blockSize);
    // The first build and the first block happen before counting starts, so one-time allocations
    // during set-up are not charged to the processing.
    processor.runPendingRebuild();
    std::vector<float> buffer(blockSize, 0.25f);
    processor.processMonoFloat(buffer.data(), buffer.data(), blockSize);

    // Polls instead of calling runPendingRebuild, since the worker itself has to finish the build.
    // The limit of 10 seconds turns a stuck worker into a failure instead of a hang.
    const auto waitForWorker = [&] {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!processor.isResponseCurrent() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return processor.isResponseCurrent();
    };

    std::size_t allocations = 0;
    for (int round = 0; round < 6; ++round) {
        {
            Vantor::testing::ScopedAllocationCounter counter;
            // The processor starts on a and round 0 hands over b, so the handler really changes in
            // each round.
            processor.setIRHandler(round % 2 == 0 ? b.handler.get() : a.handler.get());
            processor.processMonoFloat(buffer.data(), buffer.data(), blockSize);
            place(processor, 0.1f * round, -0.05f * round, 0.15f * round, 0.1f * round);
            processor.setUserDelay(static_cast<float>(round));
            processor.processMonoFloat(buffer.data(), buffer.data(), blockSize);
            allocations += counter.count();
        }
        ASSERT_TRUE(waitForWorker()) << "the worker builds on its own";
        {
            Vantor::testing::ScopedAllocationCounter counter;
            // The new build is ready by now, so these blocks cover taking it over, which the first
            // scope could miss if the worker was still busy.
            for (int i = 0; i < 4; ++i)
                processor.processMonoFloat(buffer.data(), buffer.data(), blockSize);
            processor.reset();
            allocations += counter.count();
        }
    }
    EXPECT_EQ(allocations, 0u);
}

// A processor destroyed while the worker builds for it waits for that build; the worker lives only while a
// processor needs it.
TEST(RadialIR4DCabinetProcessorTest, DestructionWaitsForARunningBuildAndTheWorkerEndsWithItsLastProcessor)
{
    // A long response that also needs rate conversion makes the build slow enough for the
    // destruction below to meet it while it runs.
    std::vector<float> response(16384);
    for (size_t i = 0; i < response.size(); ++i)
        response[i] = std::exp(-static_cast<float>(i) / 2000.0f) * std::sin(0.01f * i);
    const Grid grid = uniformGrid(response, 44100.0f);
    for (int round = 0; round < 4; ++round) {
        auto processor = std::make_unique<Radial>(grid.handler.get(), rate);
        EXPECT_NE(Vantor::CabinetRebuildWorker::getRunning(), nullptr);
        place(*processor, 0.3f, 0.2f, 0.5f, 0.5f);
        // Waiting 0 to 3 ms moves the destruction to different stages: before the build starts,
        // during it or after it.
        std::this_thread::sleep_for(std::chrono::milliseconds(round));
        // This is the reset of the unique_ptr, which destroys the processor, not the processor's
        // own reset. It must wait for a running build, which still works on the processor's
        // behalf.
        processor.reset();
    }
    // Each round had a single processor, so after the last destruction none is left to keep the
    // worker alive.
    EXPECT_EQ(Vantor::CabinetRebuildWorker::getRunning(), nullptr);
}

} // namespace
