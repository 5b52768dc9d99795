/*
 * Tests a real FFT of size n through its double and float entry points, in a packed and a split
 * form. The packed form interleaves n / 2 + 1 complex bins in n + 2 values; the split form keeps
 * real and imaginary parts in two arrays of n / 2 + 1 and has the opposite imaginary sign. Typed
 * tests reach the processor through small adapter structs and compare it with known spectra, a
 * direct DFT or their own input after a round trip. Further tests cover partial input and output,
 * size changes and heap use.
 */
#include "dsp/OouraFFTProcessor.h"

#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double twoPi = 6.283185307179586;

// Routes the typed tests to the double or float entry points of the one processor class.
struct DoubleEntryPoints
{
    using Sample = double;
    static void forward(Vantor::OouraFFTProcessor& f, const double* in, double* out) { f.forward(in, out); }
    // The buffer holds n samples on entry and n + 2 packed values on return, so it needs two
    // elements beyond the input.
    static void forwardInPlace(Vantor::OouraFFTProcessor& f, double* buffer) { f.forwardInPlace(buffer); }
    static void forwardSplit(Vantor::OouraFFTProcessor& f, const double* in, double* re, double* im)
    {
        f.forwardSplit(in, re, im);
    }
    static void inverseSplit(Vantor::OouraFFTProcessor& f, double* out, const double* re, const double* im)
    {
        f.inverseSplit(out, re, im);
    }
    // Error bound relative to the spectrum's scale, per log2(n) stage.
    static constexpr double tolerance = 1e-14;
};

// The float transforms have their own method names on the same processor class; this adapter maps
// them to the names the typed tests call, so both adapters must keep the same set of static
// functions.
struct FloatEntryPoints
{
    using Sample = float;
    static void forward(Vantor::OouraFFTProcessor& f, const float* in, float* out) { f.forwardFloat(in, out); }
    static void forwardInPlace(Vantor::OouraFFTProcessor& f, float* buffer) { f.forwardFloatInPlace(buffer); }
    static void forwardSplit(Vantor::OouraFFTProcessor& f, const float* in, float* re, float* im)
    {
        f.forwardFloatSplit(in, re, im);
    }
    static void inverseSplit(Vantor::OouraFFTProcessor& f, float* out, const float* re, const float* im)
    {
        f.inverseFloatSplit(out, re, im);
    }
    // Float results are held to a bound 1e8 times wider than double ones, used by the same error
    // formulas.
    static constexpr double tolerance = 1e-6;
};

// Carries no state. It exists so that each TYPED_TEST on it runs once per adapter, which the test
// body sees as TypeParam.
template <typename EntryPoints>
class OouraFFTProcessorTest : public ::testing::Test
{};

using EntryPointTypes = ::testing::Types<DoubleEntryPoints, FloatEntryPoints>;
TYPED_TEST_SUITE(OouraFFTProcessorTest, EntryPointTypes);

// Direct O(n * n) sum with exp(-2 pi i j k / n), the sign convention of the split form. It returns
// bins 0 to n / 2 only, since a real input makes the rest their conjugates.
std::vector<std::complex<double>> naiveDft(const std::vector<double>& x)
{
    const std::size_t n = x.size();
    std::vector<double> cosTable(n), sinTable(n);
    for (std::size_t j = 0; j < n; ++j) {
        cosTable[j] = std::cos(twoPi * static_cast<double>(j) / static_cast<double>(n));
        sinTable[j] = std::sin(twoPi * static_cast<double>(j) / static_cast<double>(n));
    }
    std::vector<std::complex<double>> spectrum(n / 2 + 1);
    for (std::size_t k = 0; k <= n / 2; ++k) {
        double re = 0.0, im = 0.0;
        for (std::size_t j = 0; j < n; ++j) {
            // The angle depends on j * k only modulo n, so one table of n entries serves every
            // bin: for n = 8, j = 3 and k = 3 the index is 9 % 8 = 1. Reducing the integer first
            // also avoids the rounding of large angles.
            const std::size_t index = (j * k) % n;
            re += x[j] * cosTable[index];
            im -= x[j] * sinTable[index];
        }
        spectrum[k] = {re, im};
    }
    return spectrum;
}

TYPED_TEST(OouraFFTProcessorTest, ImpulseGivesFlatSpectrumInBothForms)
{
    using T = typename TypeParam::Sample;
    Vantor::OouraFFTProcessor fft(8);
    const std::vector<T> impulse{1, 0, 0, 0, 0, 0, 0, 0};

    // The -7 filler makes an element the transform fails to write show up in the comparison, the
    // zeros included.
    std::vector<T> packed(10, T(-7));
    TypeParam::forward(fft, impulse.data(), packed.data());
    const std::vector<T> expectedPacked{1, 0, 1, 0, 1, 0, 1, 0, 1, 0};
    EXPECT_EQ(packed, expectedPacked);

    std::vector<T> re(5, T(-7)), im(5, T(-7));
    TypeParam::forwardSplit(fft, impulse.data(), re.data(), im.data());
    EXPECT_EQ(re, std::vector<T>(5, T(1)));
    EXPECT_EQ(im, std::vector<T>(5, T(0)));
}

TYPED_TEST(OouraFFTProcessorTest, SineHasOppositeImaginarySignInPackedAndSplitForms)
{
    using T = typename TypeParam::Sample;
    Vantor::OouraFFTProcessor fft(8);
    std::vector<T> sine(8);
    for (int j = 0; j < 8; ++j)
        sine[j] = static_cast<T>(std::sin(twoPi * j / 8.0));

    std::vector<T> packed(10);
    TypeParam::forward(fft, sine.data(), packed.data());
    std::vector<T> re(5), im(5);
    TypeParam::forwardSplit(fft, sine.data(), re.data(), im.data());

    // A unit sine in bin 1 has magnitude n / 2 = 4. The split form gives -4 as in the usual
    // forward DFT, the packed form +4 at index 2 * 1 + 1 = 3.
    EXPECT_NEAR(im[1], -4.0, 1e-6);
    EXPECT_NEAR(packed[3], 4.0, 1e-6);
    for (int k = 0; k <= 4; ++k) {
        EXPECT_NEAR(re[k], 0.0, 1e-6) << "bin " << k;
        EXPECT_NEAR(packed[2 * k], 0.0, 1e-6) << "bin " << k;
        if (k != 1) {
            EXPECT_NEAR(im[k], 0.0, 1e-6) << "bin " << k;
            EXPECT_NEAR(packed[2 * k + 1], 0.0, 1e-6) << "bin " << k;
        }
    }
}

TYPED_TEST(OouraFFTProcessorTest, BothFormsMatchNaiveDftUpTo8192)
{
    using T = typename TypeParam::Sample;
    std::mt19937 random(1234);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    for (std::uint64_t n = 2; n <= 8192; n *= 2) {
        std::vector<double> x(n);
        // Each value is rounded to the sample type before it goes back to double, so the reference
        // DFT sees exactly the samples that the transform under test gets. Otherwise the float run
        // would also measure input rounding.
        for (auto& v : x)
            v = static_cast<double>(static_cast<T>(uniform(random)));
        const auto expected = naiveDft(x);
        const std::vector<T> input(x.begin(), x.end());

        Vantor::OouraFFTProcessor fft(n);
        std::vector<T> packed(n + 2), inPlace(n + 2), re(n / 2 + 1), im(n / 2 + 1);
        TypeParam::forward(fft, input.data(), packed.data());
        std::copy(input.begin(), input.end(), inPlace.begin());
        TypeParam::forwardInPlace(fft, inPlace.data());
        TypeParam::forwardSplit(fft, input.data(), re.data(), im.data());

        // The spectrum's scale is the input norm, about sqrt(n / 3) here.
        const double bound = TypeParam::tolerance * std::sqrt(static_cast<double>(n)) * std::log2(2.0 * n) * 4.0;
        double worst = 0.0;
        for (std::size_t k = 0; k <= n / 2; ++k) {
            const double re0 = expected[k].real(), im0 = expected[k].imag();
            // Packed imaginary parts carry the opposite sign, so they are added to the reference
            // where the split ones are subtracted.
            worst = std::max({worst, std::abs(re[k] - re0), std::abs(im[k] - im0), std::abs(packed[2 * k] - re0),
                              std::abs(packed[2 * k + 1] + im0), std::abs(inPlace[2 * k] - re0),
                              std::abs(inPlace[2 * k + 1] + im0)});
        }
        EXPECT_LT(worst, bound) << "n = " << n;
        // At bins 0 and n / 2 a real input has no imaginary part, and these slots must be written
        // as exact zeros rather than rounding residue.
        EXPECT_EQ(im[0], T(0));
        EXPECT_EQ(im[n / 2], T(0));
        EXPECT_EQ(packed[1], T(0));
        EXPECT_EQ(packed[n + 1], T(0));
    }
}

// The output is compared with the input directly, so the inverse must include the 1 / n scaling.
// With 4096 points the allowed error is 20 * 13 * tolerance, 2.6e-4 for float.
TYPED_TEST(OouraFFTProcessorTest, SplitRoundTripReturnsInputWithoutAllocating)
{
    using T = typename TypeParam::Sample;
    std::mt19937 random(99);
    std::uniform_real_distribution<T> uniform(-1, 1);
    for (std::uint64_t n : {2u, 8u, 256u, 4096u}) {
        Vantor::OouraFFTProcessor fft(n);
        // Odd offsets: caller buffers need no particular alignment.
        std::vector<T> storage(n + 1), re(n / 2 + 2), im(n / 2 + 2), output(n + 1, T(0));
        T* input = storage.data() + 1;
        for (std::uint64_t j = 0; j < n; ++j)
            input[j] = uniform(random);

        // The counter starts after the vectors and the processor exist, so it sees the two
        // transforms alone.
        Vantor::testing::ScopedAllocationCounter counter;
        TypeParam::forwardSplit(fft, input, re.data() + 1, im.data() + 1);
        TypeParam::inverseSplit(fft, output.data() + 1, re.data() + 1, im.data() + 1);
        EXPECT_EQ(counter.count(), 0u);
        for (std::uint64_t j = 0; j < n; ++j)
            ASSERT_NEAR(output[j + 1], input[j], 20 * TypeParam::tolerance * std::log2(2.0 * n)) << "n " << n;
    }
}

// Here one buffer of n + 2 values carries samples, then the packed spectrum, then samples again;
// only its first n values are meaningful at the end.
TEST(OouraFFTProcessorPackedTest, InverseInPlaceUndoesForwardInPlace)
{
    for (std::uint64_t n : {8u, 64u, 8192u}) {
        Vantor::OouraFFTProcessor fft(n);
        std::vector<double> input(n), buffer(n + 2);
        for (std::uint64_t j = 0; j < n; ++j)
            input[j] = std::sin(0.37 * static_cast<double>(j)) + 0.25 * static_cast<double>(j % 3);
        std::copy(input.begin(), input.end(), buffer.begin());
        {
            Vantor::testing::ScopedAllocationCounter counter;
            fft.forwardInPlace(buffer.data());
            fft.inverseInPlace(buffer.data());
            EXPECT_EQ(counter.count(), 0u);
        }
        for (std::uint64_t j = 0; j < n; ++j)
            ASSERT_NEAR(buffer[j], input[j], 1e-12) << "n " << n << " sample " << j;
    }
}

TEST(OouraFFTProcessorPackedTest, InverseIgnoresImaginaryPartsAtZeroAndNyquist)
{
    Vantor::OouraFFTProcessor fft(8);
    std::vector<double> clean{3, 0, 1, -2, 0, 0.5, -1, 0.25, 2, 0};
    std::vector<double> dirty = clean;
    // Index 1 is the imaginary part of bin 0 and index 9, or 2 * 4 + 1, that of bin 4, the Nyquist
    // bin for n = 8.
    dirty[1] = 5.0;
    dirty[9] = -3.0;
    fft.inverseInPlace(clean.data());
    fft.inverseInPlace(dirty.data());
    for (int j = 0; j < 8; ++j)
        EXPECT_DOUBLE_EQ(dirty[j], clean[j]) << j;
}

// A padded forward transform reads only its count samples, and must not see the samples that earlier transforms
// (a full forward, an inverse) left in its work area; a prefix inverse writes its count samples and nothing more.
struct PartialRow
{
    // Becomes the suffix of the test name, so it must be unique among the rows and made of letters
    // and digits.
    const char* name;
    // May exceed the transform size, in which case the whole size is used.
    std::uint64_t count;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in place
// of its raw bytes.
void PrintTo(const PartialRow& row, std::ostream* os)
{
    *os << row.name;
}

class OouraFFTProcessorPartialTest : public ::testing::TestWithParam<PartialRow>
{};

TEST_P(OouraFFTProcessorPartialTest, PaddedForwardAndPrefixInverseMatchTheFullTransforms)
{
    constexpr std::uint64_t n = 256;
    const std::uint64_t count = GetParam().count;
    // The count is clamped to n: the row with 300 may touch only 256 samples, while frame holds
    // 264 and prefix 260.
    const std::uint64_t used = std::min(count, n);
    Vantor::OouraFFTProcessor fft(n);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> uniform(-1, 1);
    std::vector<double> loud(n), frame(n + 8);
    for (double& x : loud)
        x = uniform(random);
    for (double& x : frame)
        x = uniform(random);
    // The reference is an ordinary full transform of the frame's first samples followed by
    // explicit zeros, computed before any leftovers exist in the work area.
    std::vector<double> padded(n, 0.0);
    std::copy(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(used), padded.begin());

    std::vector<double> re(n / 2 + 1), im(n / 2 + 1), expectedRe(n / 2 + 1), expectedIm(n / 2 + 1);
    std::vector<double> full(n), prefix(n + 4, 99.0);
    fft.forwardSplit(padded.data(), expectedRe.data(), expectedIm.data());
    for (int pass = 0; pass < 2; ++pass) {
        // Dirty the work areas with a full transform of other samples and its inverse before each padded one.
        fft.forwardSplit(loud.data(), re.data(), im.data());
        fft.inverseSplit(full.data(), re.data(), im.data());
        Vantor::testing::ScopedAllocationCounter counter;
        fft.forwardSplitPadded(frame.data(), count, re.data(), im.data());
        EXPECT_EQ(counter.count(), 0u);
        // Exact equality: a padded transform must give the same bits of value as the zero-filled
        // one, so even a tiny leftover sample would fail here.
        EXPECT_EQ(re, expectedRe) << "pass " << pass;
        EXPECT_EQ(im, expectedIm) << "pass " << pass;
    }

    fft.inverseSplit(full.data(), expectedRe.data(), expectedIm.data());
    {
        Vantor::testing::ScopedAllocationCounter counter;
        fft.inverseSplitPrefix(prefix.data(), count, expectedRe.data(), expectedIm.data());
        EXPECT_EQ(counter.count(), 0u);
    }
    for (std::uint64_t j = 0; j < used; ++j)
        ASSERT_EQ(prefix[j], full[j]) << j;
    // For counts of 256 and 300 this still checks the four 99 markers past the end of the
    // transform.
    for (std::uint64_t j = used; j < prefix.size(); ++j)
        ASSERT_EQ(prefix[j], 99.0) << "written past the prefix at " << j;
}

const PartialRow partialRows[] = {
    {"Nothing", 0}, {"OneSample", 1}, {"AQuarter", 64}, {"AllButOne", 255}, {"All", 256}, {"MoreThanAll", 300},
};

// Names each instance after its row, so a failure reads AQuarter or AllButOne instead of an index.
INSTANTIATE_TEST_SUITE_P(Counts, OouraFFTProcessorPartialTest, ::testing::ValuesIn(partialRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The first counter proves that setting the current size again is free of heap use; the second
// proves that a new size does allocate, so such a call does not belong where allocation is
// forbidden.
TEST(OouraFFTProcessorSizeTest, SameSizeKeepsTablesAndNewSizeRebuildsThem)
{
    Vantor::OouraFFTProcessor fft(16);
    {
        Vantor::testing::ScopedAllocationCounter counter;
        fft.setSize(16);
        EXPECT_EQ(counter.count(), 0u);
    }
    {
        Vantor::testing::ScopedAllocationCounter counter;
        fft.setSize(32);
        EXPECT_GT(counter.count(), 0u);
    }
    EXPECT_EQ(fft.getSize(), 32u);
    std::vector<double> impulse(32, 0.0), packed(34, -1.0);
    impulse[0] = 1.0;
    // The flat spectrum shows that the rebuilt tables serve 32 points, with 17 bins at the even
    // indices of 34 values.
    fft.forward(impulse.data(), packed.data());
    for (int k = 0; k <= 16; ++k)
        EXPECT_EQ(packed[2 * k], 1.0) << k;
}

TEST(OouraFFTProcessorSizeTest, UnsupportedLengthsLeaveAnEmptyProcessorThatWritesNothing)
{
    // These lengths are below 2 or not powers of two. Starting from a working size of 64 shows
    // that a rejected length also drops the old size instead of keeping it.
    for (std::uint64_t n : {0u, 1u, 12u, 100u}) {
        Vantor::OouraFFTProcessor fft(64);
        fft.setSize(n);
        EXPECT_EQ(fft.getSize(), 0u) << n;
        // With size 0 both transforms must return without a write, so the -1 markers survive a
        // forward and an inverse call.
        std::vector<double> input(128, 1.0), output(130, -1.0);
        fft.forward(input.data(), output.data());
        fft.inverseInPlace(output.data());
        EXPECT_EQ(output, std::vector<double>(130, -1.0)) << n;
    }
}

} // namespace
