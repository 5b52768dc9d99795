/*
 * Tests the recursive filter in its two structures, TDFII and DFI, through a small subclass whose
 * analog coefficients are fixed at construction. Outputs are compared with stored reference
 * responses, with the other structure, with a hand-written recursion and between block and sample
 * processing. Further tests cover what happens around the processing: reset, sample rate changes
 * and their listeners, impulse responses and padded orders. Most inputs come from prototype() and
 * testSignal(), which are deterministic, so many comparisons can demand bit equality.
 */
#include "dsp/IIRFilter.h"
#include "dsp/BilinearTransform.h"
#include "dsp/tests/FilterFixtures.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace Vantor {
namespace {

// A fixed-coefficient filter as a model class would write it.
template <typename T, int N, template <typename> class S>
class FixedFilter : public IIRFilter<T, N, S, 0>
{
public:
    // Coefficients are in ascending powers of s. A vector shorter than N + 1 is padded with zeros,
    // and entries beyond index N are ignored: four values in an order 6 filter fill indices 0 to 3
    // and leave 4 to 6 at zero.
    FixedFilter(float rate, const std::vector<double>& denominator, const std::vector<double>& numerator)
        : IIRFilter<T, N, S, 0>(rate)
    {
        for (int k = 0; k <= N; ++k) {
            this->analogDenominator[k] = k < static_cast<int>(denominator.size()) ? T(denominator[k]) : T(0);
            this->analogNumerator[k] = k < static_cast<int>(numerator.size()) ? T(numerator[k]) : T(0);
        }
        // Has to follow the loop, since the digital coefficients are derived from both analog
        // arrays.
        this->updateDigitalCoefficients();
    }
};

// Stable circuit-like prototype: a product of first-order factors (1 + s / (2 pi f)) with corners spread over the
// audio band, in ascending powers of s. The seed shifts the corners.
std::vector<double> prototype(int order, double seed)
{
    std::vector<double> c(order + 1, 0.0);
    c[0] = 1.0;
    for (int k = 0; k < order; ++k) {
        // With seed 0 the corners lie at 150, 285 and 541.5 Hz and so on, each 1.9 times the one
        // before; a seed of 1 raises them all by 10 percent.
        const double corner = 2.0 * std::numbers::pi * 150.0 * (1.0 + 0.1 * seed) * std::pow(1.9, k);
        // Multiplies the polynomial by (1 + s / corner) in place. Running downwards keeps c[i - 1]
        // at its old value until it has been used; upwards, the new factor would be applied more
        // than once. With corners w0 and w1 the result is 1, 1/w0 + 1/w1, 1/(w0 w1).
        for (int i = k + 1; i >= 1; --i)
            c[i] += c[i - 1] / corner;
    }
    return c;
}

// Repeatable noise in the range -1 up to but not including 1, the same on each run.
std::vector<double> testSignal(int length)
{
    std::vector<double> x(length);
    std::uint32_t state = 12345u;
    for (auto& v : x) {
        // Unsigned arithmetic wraps modulo 2^32 by definition, which the generator relies on.
        state = state * 1664525u + 1013904223u;
        // Drops the 8 low bits, the least random ones of such a generator, and maps the remaining
        // 24 bits from 0..16777215 to the signal range. The first state, 87628868, becomes 342300
        // and then about -0.959. The results fit a float exactly, so float and double filters get
        // the same input.
        v = (static_cast<double>(state >> 8) / 8388608.0) - 1.0;
    }
    return x;
}

// Runs one reference case through four filters and getImpulseResponse. Two filters derive their
// digital coefficients themselves and two are given the reference's, so a failure in the first
// pair alone points to the transform and one in all four to the recursion.
template <int N>
void expectGoldenImpulseResponse(const fixtures::ImpulseResponseCase& c)
{
    // End to end from the analog prototype: high-order direct forms amplify the last-bit differences between two
    // transforms, so this comparison is limited by the conditioning of the filter.
    FixedFilter<double, N, TDFII> tdf2(fixtures::impulseSampleRate, c.analogDenominator, c.analogNumerator);
    FixedFilter<double, N, DFI> df1(fixtures::impulseSampleRate, c.analogDenominator, c.analogNumerator);
    // The structures alone, fed the reference's own digital coefficients, must match it to rounding.
    FixedFilter<double, N, TDFII> tdf2Exact(fixtures::impulseSampleRate, c.analogDenominator, c.analogNumerator);
    FixedFilter<double, N, DFI> df1Exact(fixtures::impulseSampleRate, c.analogDenominator, c.analogNumerator);
    for (int k = 0; k <= N; ++k) {
        // Replaces what the constructor derived. Nothing afterwards may trigger a new derivation,
        // such as a sample rate change, or the reference values would be lost.
        tdf2Exact.digitalDenominator[k] = df1Exact.digitalDenominator[k] = c.digitalDenominator[k];
        tdf2Exact.digitalNumerator[k] = df1Exact.digitalNumerator[k] = c.digitalNumerator[k];
    }
    std::vector<double> fromImpulse(fixtures::impulseLength);
    // Called before tdf2 has processed anything. The loop below then expects tdf2 to start from
    // rest, so it also depends on this call leaving the state alone.
    tdf2.getImpulseResponse(fromImpulse.data(), fixtures::impulseLength, fixtures::impulseSampleRate);
    // Tolerances scale with the largest reference sample: a peak of 0.01 allows an error of 1e-10
    // for the exact pair and 1e-8 for the others.
    double peak = 0.0;
    for (double v : c.impulseResponse)
        peak = std::max(peak, std::fabs(v));
    for (int i = 0; i < fixtures::impulseLength; ++i) {
        const double x = i == 0 ? 1.0 : 0.0;
        const double expected = c.impulseResponse[i];
        EXPECT_NEAR(tdf2Exact.processSample(x), expected, 1e-8 * peak) << "order " << N << " sample " << i;
        EXPECT_NEAR(df1Exact.processSample(x), expected, 1e-8 * peak) << "order " << N << " sample " << i;
        EXPECT_NEAR(tdf2.processSample(x), expected, 1e-6 * peak) << "order " << N << " sample " << i;
        EXPECT_NEAR(df1.processSample(x), expected, 1e-6 * peak) << "order " << N << " sample " << i;
        EXPECT_NEAR(fromImpulse[i], expected, 1e-6 * peak) << "order " << N << " sample " << i;
    }
}

TEST(IIRFilterTest, ImpulseResponsesMatchIndependentReferenceForOrdersTwoToNine)
{
    const auto& cases = fixtures::impulseResponses();
    // One case for each order from 2 to 9; another count ends the test here.
    ASSERT_EQ(cases.size(), 8u);
    for (const auto& c : cases) {
        // The order is a template argument, so the run-time value has to be mapped to an
        // instantiation. A new order in the fixtures needs a case here, or the default branch
        // fails the test.
        switch (c.order) {
        case 2:
            expectGoldenImpulseResponse<2>(c);
            break;
        case 3:
            expectGoldenImpulseResponse<3>(c);
            break;
        case 4:
            expectGoldenImpulseResponse<4>(c);
            break;
        case 5:
            expectGoldenImpulseResponse<5>(c);
            break;
        case 6:
            expectGoldenImpulseResponse<6>(c);
            break;
        case 7:
            expectGoldenImpulseResponse<7>(c);
            break;
        case 8:
            expectGoldenImpulseResponse<8>(c);
            break;
        case 9:
            expectGoldenImpulseResponse<9>(c);
            break;
        default:
            FAIL() << "unexpected order " << c.order;
        }
    }
}

template <typename T>
class IIRFilterTypedTest : public ::testing::Test
{};

using SampleTypes = ::testing::Types<float, double>;
// Each TYPED_TEST below runs once with float and once with double.
TYPED_TEST_SUITE(IIRFilterTypedTest, SampleTypes);

template <typename T, int N>
void expectStructuresAgree()
{
    const auto A = prototype(N, 0.4 + N);
    const auto B = prototype(N, 2.0 + N);
    FixedFilter<T, N, TDFII> tdf2(48000.0f, A, B);
    FixedFilter<T, N, DFI> df1(48000.0f, A, B);
    // Different coefficients would make the output comparison meaningless, so the helper returns
    // here; the assertion leaves only this function, not the calling test.
    ASSERT_EQ(tdf2.digitalNumerator, df1.digitalNumerator);
    const auto x = testSignal(2000);
    // Both realise the same difference equation; they differ only by rounding order.
    const double tolerance = std::is_same_v<T, float> ? 2e-3 : 1e-9;
    double worst = 0.0;
    for (double v : x) {
        const double y1 = tdf2.processSample(T(v));
        const double y2 = df1.processSample(T(v));
        // The error is absolute while the output is within 1 and relative above it: a difference
        // of 0.004 at an output of 4 counts as 0.001.
        worst = std::max(worst, std::fabs(y1 - y2) / std::max(1.0, std::fabs(y2)));
    }
    EXPECT_LE(worst, tolerance) << "order " << N;
}

TYPED_TEST(IIRFilterTypedTest, TransposedDirectFormTwoEqualsDirectFormOne)
{
    expectStructuresAgree<TypeParam, 1>();
    expectStructuresAgree<TypeParam, 2>();
    expectStructuresAgree<TypeParam, 3>();
    // Orders 5, 7 and 9 are instantiated for double only.
    if constexpr (std::is_same_v<TypeParam, double>) {
        expectStructuresAgree<TypeParam, 5>();
        expectStructuresAgree<TypeParam, 7>();
        expectStructuresAgree<TypeParam, 9>();
    }
}

// Recomputes the order 1 recursion by hand with a single state value. The equality is exact, so
// the filter has to do the same operations in the same order. No division by a leading denominator
// coefficient appears, so the digital coefficients must already be scaled to make it 1.
TYPED_TEST(IIRFilterTypedTest, FirstOrderTransposedFormFollowsItsTwoEquations)
{
    using T = TypeParam;
    FixedFilter<T, 1, TDFII> filter(48000.0f, {1.0, 0.001}, {2.0, 0.0003});
    const T b0 = filter.digitalNumerator[0], b1 = filter.digitalNumerator[1], a1 = filter.digitalDenominator[1];
    T s = T(0);
    for (double v : testSignal(50)) {
        const T x = T(v);
        const T expected = b0 * x + s;
        // Uses the output just computed, so it cannot move above that line; the new state takes
        // effect at the next sample.
        s = b1 * x - a1 * expected;
        EXPECT_EQ(filter.processSample(x), expected);
    }
}

TYPED_TEST(IIRFilterTypedTest, ProcessBlockInPlaceMatchesSeparateBuffersAndEmptyBlockKeepsState)
{
    using T = TypeParam;
    const auto A = prototype(4, 0.2);
    const auto B = prototype(4, 1.3);
    FixedFilter<T, 4, TDFII> separate(44100.0f, A, B);
    FixedFilter<T, 4, TDFII> inPlace(44100.0f, A, B);
    const auto x = testSignal(256);
    std::vector<T> input(x.begin(), x.end());
    std::vector<T> output(input.size());
    std::vector<T> buffer(input);
    // Sized before the counted scope, so that saving the state there needs no memory of its own.
    std::vector<T> stateBefore(inPlace.structure.state.size());
    // Carries the result out of the counted scope, so the check on it is made after counting has
    // ended.
    bool emptyBlockKeptState = false;

    {
        testing::ScopedAllocationCounter allocations;
        separate.processBlock(input.data(), output.data(), 128);
        inPlace.processBlock(buffer.data(), buffer.data(), 128);
        std::copy(inPlace.structure.state.begin(), inPlace.structure.state.end(), stateBefore.begin());
        // A length of zero between the two halves. Were the state disturbed here, the second half
        // would also drift away from the separately buffered filter.
        inPlace.processBlock(buffer.data() + 128, buffer.data() + 128, 0);
        emptyBlockKeptState = std::equal(stateBefore.begin(), stateBefore.end(), inPlace.structure.state.begin());
        separate.processBlock(input.data() + 128, output.data() + 128, 128);
        inPlace.processBlock(buffer.data() + 128, buffer.data() + 128, 128);
        EXPECT_EQ(allocations.count(), 0u);
    }
    EXPECT_TRUE(emptyBlockKeptState);
    EXPECT_EQ(output, buffer);
}

// processBlock runs the recursion with its state in locals; it must give processSample's values and leave the
// same state, bit for bit, for every order and for blocks of any length.
template <typename T, int N>
void expectBlocksMatchSamples()
{
    const auto A = prototype(N, 0.7 + N);
    const auto B = prototype(N, 1.1 + N);
    FixedFilter<T, N, TDFII> blockwise(44100.0f, A, B);
    FixedFilter<T, N, TDFII> samplewise(44100.0f, A, B);
    const auto x = testSignal(600);
    std::size_t start = 0;
    // The lengths add up to 600, the whole signal: 200 samples before the last block and 400 in
    // it. The state carries over from block to block, and the zero shows that an empty one changes
    // nothing.
    for (int length : {1, 2, 5, 128, 0, 64, 400}) {
        // Limits the block to the samples left, so a changed list of lengths cannot read past the
        // signal.
        const int count = std::min<int>(length, static_cast<int>(x.size() - start));
        std::vector<T> block(x.begin() + static_cast<std::ptrdiff_t>(start),
                             x.begin() + static_cast<std::ptrdiff_t>(start + count));
        // Overwrites the block with the output, which is why the samplewise filter takes its input
        // from x.
        blockwise.processBlock(block.data(), block.data(), count);
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(block[static_cast<std::size_t>(i)], samplewise.processSample(T(x[start + i])))
                << "order " << N << " sample " << start + i;
        // Equal outputs alone could hide a state that was written back wrongly at the end of the
        // block; comparing after each block catches it there.
        ASSERT_EQ(blockwise.structure.state, samplewise.structure.state) << "order " << N;
        start += static_cast<std::size_t>(count);
    }
}

TYPED_TEST(IIRFilterTypedTest, ProcessBlockGivesProcessSamplesValuesForEveryOrder)
{
    expectBlocksMatchSamples<TypeParam, 1>();
    expectBlocksMatchSamples<TypeParam, 2>();
    expectBlocksMatchSamples<TypeParam, 3>();
    expectBlocksMatchSamples<TypeParam, 4>();
    // The high-order prototypes do not survive the transform in single precision.
    if constexpr (std::is_same_v<TypeParam, double>) {
        expectBlocksMatchSamples<TypeParam, 5>();
        expectBlocksMatchSamples<TypeParam, 6>();
        expectBlocksMatchSamples<TypeParam, 7>();
        expectBlocksMatchSamples<TypeParam, 8>();
        expectBlocksMatchSamples<TypeParam, 9>();
    }
}

// Filters driven away from rest and then reset must repeat the output of newly built ones bit for
// bit. Comparing outputs covers both structures without knowing how each stores its history.
TEST(IIRFilterTest, ResetReturnsToTheStateOfAFreshFilter)
{
    const auto A = prototype(6, 0.9);
    const auto B = prototype(6, 1.1);
    FixedFilter<double, 6, TDFII> used(48000.0f, A, B);
    FixedFilter<double, 6, DFI> usedDf1(48000.0f, A, B);
    const auto x = testSignal(300);
    for (double v : x) {
        used.processSample(v);
        usedDf1.processSample(v);
    }
    used.reset();
    usedDf1.reset();
    FixedFilter<double, 6, TDFII> fresh(48000.0f, A, B);
    FixedFilter<double, 6, DFI> freshDf1(48000.0f, A, B);
    for (double v : x) {
        EXPECT_EQ(used.processSample(v), fresh.processSample(v));
        EXPECT_EQ(usedDf1.processSample(v), freshDf1.processSample(v));
    }
}

// Records what a notification delivered. Several listeners can share one log, which makes the
// order between them visible. The log is held by reference and must outlive the listener.
struct RecordingListener : BaseIIRFilter<double>::CoefficentsChangeListener
{
    RecordingListener(std::vector<int>& log, int id) : log(log), id(id) {}

    void coefficientsChanged(BaseIIRFilter<double>* f, const double* analogDenominator, const double* analogNumerator,
                             const double* digitalDenominator, const double* digitalNumerator, int order) override
    {
        log.push_back(id);
        filter = f;
        // Keeps the addresses only, so that the test can check they are the filter's own arrays;
        // they are valid no longer than the filter.
        arrays = {analogDenominator, analogNumerator, digitalDenominator, digitalNumerator};
        receivedOrder = order;
        // Copied during the call, because reading through the stored pointer later would show the
        // value at that later time. Needs an order of at least 1.
        seenDenominator1 = digitalDenominator[1];
    }

    std::vector<int>& log;
    int id;
    BaseIIRFilter<double>* filter = nullptr;
    std::array<const double*, 4> arrays{};
    int receivedOrder = -1;
    double seenDenominator1 = 0.0;
};

TEST(IIRFilterTest, SampleRateChangeRederivesCoefficientsKeepsStateAndNotifiesInOrder)
{
    const auto A = prototype(3, 0.5);
    const auto B = prototype(3, 1.5);
    FixedFilter<double, 3, TDFII> filter(44100.0f, A, B);
    FixedFilter<double, 3, TDFII> reference(48000.0f, A, B);
    std::vector<int> log;
    // Room for the entries in advance, so that the listeners' push_back does not allocate inside
    // the counted scope below.
    log.reserve(8);
    RecordingListener first(log, 1);
    RecordingListener second(log, 2);
    filter.addCoefficientsChangeListener(&first);
    filter.addCoefficientsChangeListener(&second);
    // A second registration of the same listener; the log of 1, 2 expected below shows that it is
    // neither called twice nor moved to the end.
    filter.addCoefficientsChangeListener(&first);

    for (double v : testSignal(20))
        filter.processSample(v);
    // Taken after 20 samples, so the later comparison is made with a filter that has been running,
    // not one at rest.
    const auto stateBefore = filter.structure.state;
    const auto coefficientsBefore = filter.digitalDenominator;

    filter.setSampleRate(44100.0f);
    EXPECT_TRUE(log.empty()) << "the current rate must not notify";
    EXPECT_EQ(filter.digitalDenominator, coefficientsBefore);

    {
        testing::ScopedAllocationCounter allocations;
        filter.setSampleRate(48000.0f);
        EXPECT_EQ(allocations.count(), 0u);
    }
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    EXPECT_EQ(filter.getSampleRate(), 48000.0f);
    EXPECT_EQ(filter.digitalDenominator, reference.digitalDenominator);
    EXPECT_EQ(filter.digitalNumerator, reference.digitalNumerator);
    EXPECT_EQ(filter.structure.state, stateBefore);
    EXPECT_EQ(first.filter, &filter);
    EXPECT_EQ(first.arrays[0], filter.analogDenominator.data());
    EXPECT_EQ(first.arrays[1], filter.analogNumerator.data());
    EXPECT_EQ(first.arrays[2], filter.digitalDenominator.data());
    EXPECT_EQ(first.arrays[3], filter.digitalNumerator.data());
    EXPECT_EQ(first.receivedOrder, 3);
    EXPECT_EQ(first.seenDenominator1, reference.digitalDenominator[1]) << "listeners see the new coefficients";

    // One removal is enough although the listener was added twice: only id 2 appears in the log
    // afterwards.
    filter.removeCoefficientsChangeListener(&first);
    log.clear();
    // NaN compares unequal to every value, itself included, so this call notifies and so does the
    // next one, giving two entries.
    filter.setSampleRate(std::numeric_limits<float>::quiet_NaN());
    filter.setSampleRate(96000.0f);
    EXPECT_EQ(log, (std::vector<int>{2, 2})) << "a NaN rate counts as a change";
}

TEST(IIRFilterTest, ImpulseResponseAtAnotherRateLeavesTheFilterAlone)
{
    const auto A = prototype(5, 0.7);
    const auto B = prototype(5, 1.7);
    FixedFilter<double, 5, TDFII> filter(44100.0f, A, B);
    FixedFilter<double, 5, TDFII> atOtherRate(96000.0f, A, B);
    // Moves the filter away from rest, so the checks can tell a preserved state from a cleared
    // one.
    for (double v : testSignal(10))
        filter.processSample(v);
    const auto state = filter.structure.state;
    const auto a = filter.digitalDenominator;
    const auto b = filter.digitalNumerator;

    std::vector<double> response(40);
    // Asks for 96000 Hz while the filter runs at 44100 Hz. The response must equal that of a
    // filter built at 96000 Hz, starting from rest, while state and coefficients here stay as they
    // were.
    filter.getImpulseResponse(response.data(), 40, 96000.0f);
    EXPECT_EQ(filter.structure.state, state);
    EXPECT_EQ(filter.digitalDenominator, a);
    EXPECT_EQ(filter.digitalNumerator, b);
    // From rest the first output to a unit impulse is just the leading numerator coefficient.
    EXPECT_EQ(response[0], atOtherRate.digitalNumerator[0]);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(response[i], atOtherRate.processSample(i == 0 ? 1.0 : 0.0)) << "sample " << i;
}

TEST(IIRFilterTest, ImpulseResponseAlwaysWritesItsFirstSample)
{
    FixedFilter<double, 2, TDFII> filter(48000.0f, {1.0, 1e-4, 1e-9}, {0.5, 2e-4, 0.0});
    // Zero and negative lengths still write one sample, so the caller's buffer needs room for at
    // least one. The -7 in the second element reveals a write too far.
    for (const int length : {1, 0, -3}) {
        std::array<double, 2> out{-7.0, -7.0};
        filter.getImpulseResponse(out.data(), length, 48000.0f);
        EXPECT_EQ(out[0], filter.digitalNumerator[0]) << "length " << length;
        EXPECT_EQ(out[1], -7.0) << "length " << length;
    }
}

TEST(IIRFilterTest, LowerOrderPrototypeBehavesAsTheLowerOrderFilter)
{
    const auto A = prototype(3, 0.3);
    const auto B = prototype(3, 1.2);
    FixedFilter<double, 6, TDFII> padded(48000.0f, A, B);
    FixedFilter<double, 3, TDFII> exact(48000.0f, A, B);
    // A bilinear transform carried out at order 6 would multiply both polynomials by (1 + z^-1)^3
    // and leave nonzero values here. Exact zeros show that the transform follows the order
    // actually present, 3.
    for (int k = 4; k <= 6; ++k) {
        EXPECT_EQ(padded.digitalDenominator[k], 0.0);
        EXPECT_EQ(padded.digitalNumerator[k], 0.0);
    }
    for (double v : testSignal(200))
        EXPECT_NEAR(padded.processSample(v), exact.processSample(v), 1e-12);
}

} // namespace
} // namespace Vantor
