/*
 * Checks which requests to CachedResampledImage give the source, a filtered picture or a null one,
 * and which cache keys they leave; then checks the numbers of LanczosResizer. The cache tests
 * compare pixel data pointers, keys and a static count of filtered resizes, which is read only as
 * a difference. The resizer tests use sources with known answers, then a random picture set
 * against directWeights, which works out the filter sample by sample in double precision.
 */
#include "ui/toolkit/CachedResampledImage.h"
#include "ui/toolkit/LanczosResizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>
#include <vector>

namespace {

juce::Image argbImage(int width, int height, juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, width, height, false);
    image.clear(image.getBounds(), colour);
    return image;
}

/** The bytes of an image's pixels, packed row by row, as stored. */
std::vector<uint8_t> bytesOf(const juce::Image& image)
{
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
    std::vector<uint8_t> bytes;
    // Going through getPixelPointer leaves out any padding at the end of a row. ARGB colours come
    // out premultiplied by alpha.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            for (int c = 0; c < data.pixelStride; ++c)
                bytes.push_back(data.getPixelPointer(x, y)[c]);
    return bytes;
}

TEST(CachedResampledImageTest, ZeroOrOwnSizeReturnsTheSourceAndCachesNothing)
{
    const juce::Image source = argbImage(40, 30, juce::Colours::red);
    auto holder = CachedResampledImage::create(source);
    ASSERT_TRUE(holder->isValid());
    for (auto size : {std::pair{0, 0}, std::pair{40, 30}}) {
        const juce::Image result = holder->getResampled(size.first, size.second);
        // Equal pointers mean the very same shared pixels, not merely equal colours.
        EXPECT_EQ(result.getPixelData(), source.getPixelData()) << size.first;
    }
    EXPECT_TRUE(holder->getCacheKeys().empty());
}

TEST(CachedResampledImageTest, OneZeroSideFollowsTheAspectRatioRoundingHalvesToEven)
{
    // At height 50 the width is 133 * 50 / 100 = 66.5, a tie that goes to the even 66. Width 266
    // is exactly twice the source, so height 200 needs no rounding.
    auto holder = CachedResampledImage::create(argbImage(133, 100, juce::Colours::red));
    const juce::Image byHeight = holder->getResampled(0, 50);
    EXPECT_EQ(byHeight.getWidth(), 66);
    EXPECT_EQ(byHeight.getHeight(), 50);
    const juce::Image byWidth = holder->getResampled(266, 0);
    EXPECT_EQ(byWidth.getWidth(), 266);
    EXPECT_EQ(byWidth.getHeight(), 200);
}

TEST(CachedResampledImageTest, RequestsThatCannotBeAnsweredGiveANullPicture)
{
    struct Row
    {
        int sourceWidth;
        int width;
        int height;
        bool valid;
    };
    // A 1-wide source at height 10 would be 0.1 pixels wide; a 133-wide one at width 1 is 0.75 high, so 1.
    for (const Row& row : {Row{133, -1, 10, false}, Row{133, 10, -1, false}, Row{133, 0, -5, false},
                           Row{1, 0, 10, false}, Row{133, 1, 0, true}}) {
        auto holder = CachedResampledImage::create(argbImage(row.sourceWidth, 100, juce::Colours::red));
        EXPECT_EQ(holder->getResampled(row.width, row.height).isValid(), row.valid) << row.width << "x" << row.height;
        EXPECT_EQ(holder->getCacheKeys().size(), row.valid ? 1u : 0u);
    }
    // A holder of a null picture can still be made and asked, even for a size that needs its
    // aspect ratio.
    auto empty = CachedResampledImage::create(juce::Image());
    EXPECT_FALSE(empty->isValid());
    EXPECT_FALSE(empty->getResampled(10, 10).isValid());
    EXPECT_FALSE(empty->getResampled(0, 10).isValid());
}

TEST(CachedResampledImageTest, ARepeatedSizeIsFilteredOnce)
{
    auto holder = CachedResampledImage::create(argbImage(64, 64, juce::Colours::green));
    const int64_t before = LanczosResizer::getNumFilteredResizes();
    const juce::Image first = holder->getResampled(20, 20);
    EXPECT_EQ(LanczosResizer::getNumFilteredResizes(), before + 1);
    const juce::Image second = holder->getResampled(20, 20);
    EXPECT_EQ(LanczosResizer::getNumFilteredResizes(), before + 1);
    EXPECT_EQ(first.getPixelData(), second.getPixelData());
    // The key holds the result's size, then the source area: its origin (0, 0) and its size.
    EXPECT_EQ(holder->getCacheKeys(), std::vector<std::string>{"20_20__0_0_64_64"});
}

TEST(CachedResampledImageTest, DrawFiltersAtThePhysicalPixelScale)
{
    auto holder = CachedResampledImage::create(argbImage(180, 180, juce::Colours::blue));
    juce::Image canvas(juce::Image::ARGB, 100, 100, true);
    {
        juce::Graphics g(canvas);
        // Under this scale the 50 x 50 area covers 100 x 100 canvas pixels, and the key below must
        // name that physical size.
        g.addTransform(juce::AffineTransform::scale(2.0f));
        holder->draw(g, {0, 0, 50, 50});
    }
    EXPECT_EQ(holder->getCacheKeys(), std::vector<std::string>{"100_100__0_0_180_180"});
    EXPECT_EQ(canvas.getPixelAt(0, 0), juce::Colours::blue);
    EXPECT_EQ(canvas.getPixelAt(99, 99), juce::Colours::blue);
}

// The resizer ---------------------------------------------------------------------------------------------------

TEST(LanczosResizerTest, OnePixelWideResultSamplesTheMiddleOfTheRow)
{
    // Width 9 has a middle sample, number 4, worth 40. Width 8 has none: its middle lies between
    // samples 3 and 4, worth 35.
    for (int width : {9, 8}) {
        std::vector<uint8_t> row(static_cast<std::size_t>(width));
        for (int x = 0; x < width; ++x)
            row[static_cast<std::size_t>(x)] = static_cast<uint8_t>(10 * x);
        uint8_t out = 0;
        LanczosResizer().resize(row.data(), width, 1, &out, 1, 1, 1);
        // A ramp is odd about its middle, so the symmetric kernel gives the value there: 10 (width - 1) / 2.
        EXPECT_EQ(out, 5 * (width - 1)) << width;
    }
}

TEST(LanczosResizerTest, UniformSourceStaysUniform)
{
    // Four different values would expose mixed-up channels. Weights that add up to 1 keep each
    // value, also where the kernel reaches past an edge.
    const uint8_t pixel[4] = {50, 100, 200, 255};
    std::vector<uint8_t> source;
    for (int i = 0; i < 37 * 23; ++i)
        source.insert(source.end(), pixel, pixel + 4);
    for (auto size : {std::pair{16, 41}, std::pair{90, 70}, std::pair{5, 3}}) {
        std::vector<uint8_t> out(static_cast<std::size_t>(size.first * size.second * 4));
        LanczosResizer().resize(source.data(), 37, 23, out.data(), size.first, size.second, 4);
        for (std::size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], pixel[i % 4]) << size.first << "x" << size.second << " byte " << i;
    }
}

TEST(LanczosResizerTest, OnePixelHighSourceRepeatsItsRow)
{
    // All vertical taps must land on the single row. Across, the width is unchanged, so positions
    // fall on samples, where the kernel is 1 at its own sample and 0 at the others.
    const std::vector<uint8_t> row{0, 255, 7, 90, 180, 33, 250, 1, 128, 64, 12};
    const int width = static_cast<int>(row.size());
    std::vector<uint8_t> out(static_cast<std::size_t>(width * 5));
    LanczosResizer().resize(row.data(), width, 1, out.data(), width, 5, 1);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < width; ++x)
            EXPECT_EQ(out[static_cast<std::size_t>(y * width + x)], row[static_cast<std::size_t>(x)]) << x << "," << y;
}

TEST(LanczosResizerTest, ShrinkByTwoAndAHalfUsesSixteenTapsWithTheOuterOnesOutsideAtZero)
{
    // The kernel reaches 3 samples to each side and widens only when shrinking: 2 * 3 * 2.5 = 15
    // taps, made even at 16.
    EXPECT_EQ(LanczosResizer::getTapCount(0.5), 6);
    EXPECT_EQ(LanczosResizer::getTapCount(1.0), 6);
    EXPECT_EQ(LanczosResizer::getTapCount(2.0), 12);
    EXPECT_EQ(LanczosResizer::getTapCount(2.5), 16);

    // Tap i of fraction f lies at u = i - 7 - f from the position; the kernel ends at 7.5.
    struct Row
    {
        double fraction;
        bool firstZero;
        bool lastZero;
    };
    // For 0.75 the outer taps lie at -7.75, outside, and 7.25, inside. For 0.25 they lie at -7.25
    // and 7.75, so the zero changes ends.
    for (const Row& row : {Row{0.75, true, false}, Row{0.25, false, true}, Row{0.6, true, false}}) {
        const std::vector<float> weights = LanczosResizer::getFilterWeights(2.5, row.fraction);
        ASSERT_EQ(weights.size(), 16u);
        EXPECT_EQ(weights.front() == 0.0f, row.firstZero) << row.fraction << " " << weights.front();
        EXPECT_EQ(weights.back() == 0.0f, row.lastZero) << row.fraction << " " << weights.back();
        EXPECT_NEAR(std::accumulate(weights.begin(), weights.end(), 0.0), 1.0, 1e-6);
    }
}

/** The normalised Lanczos weight of source sample s for position p, a = 3, stretched by k when shrinking. */
std::vector<std::pair<int, double>> directWeights(double p, double k, int length)
{
    // Shrinking widens the kernel: k = 2.5 gives a cutoff of 0.4 and a support of 7.5 source
    // pixels. Enlarging keeps the support at 3.
    const double cutoff = k <= 1.0 ? 1.0 : 1.0 / k;
    const double support = 3.0 / cutoff;
    std::vector<std::pair<int, double>> weights;
    double sum = 0.0;
    for (int s = static_cast<int>(std::floor(p - support)); s <= static_cast<int>(std::ceil(p + support)); ++s) {
        const double x = (s - p) * cutoff;
        // Floor and ceil can take in samples beyond the support, where the formula yields lobes
        // outside the kernel.
        if (std::abs(x) >= 3.0)
            continue;
        // At zero the formula is 0 / 0, which would turn the sum into NaN.
        const auto sinc = [](double v) { return v == 0.0 ? 1.0 : std::sin(M_PI * v) / (M_PI * v); };
        const double w = sinc(x) * sinc(x / 3.0);
        // The weight uses the unclamped position; only the index is held inside the picture. An
        // edge sample can therefore appear several times, and callers add up all entries.
        weights.emplace_back(std::clamp(s, 0, length - 1), w);
        sum += w;
    }
    // Sampled weights do not add up to exactly 1, and without this division flat areas would
    // change brightness.
    for (auto& entry : weights)
        entry.second /= sum;
    return weights;
}

TEST(LanczosResizerTest, RandomPictureAgreesWithADirectDoublePrecisionSum)
{
    constexpr int srcW = 37, srcH = 23, channels = 4;
    std::mt19937 random(56);
    std::uniform_int_distribution<int> byte(0, 255);
    juce::Image source(juce::Image::ARGB, srcW, srcH, false);
    {
        const juce::Image::BitmapData data(source, juce::Image::BitmapData::writeOnly);
        // Bytes are written raw, so a colour may exceed its alpha, unlike in valid premultiplied
        // pixels. The comparison treats each channel on its own.
        for (int y = 0; y < srcH; ++y)
            for (int x = 0; x < srcW; ++x)
                for (int c = 0; c < channels; ++c)
                    data.getPixelPointer(x, y)[c] = static_cast<uint8_t>(byte(random));
    }
    const std::vector<uint8_t> in = bytesOf(source);

    for (auto size : {std::pair{16, 41}, std::pair{90, 70}}) {
        const int dstW = size.first, dstH = size.second;
        const juce::Image result = resampleImage(source, dstW, dstH);
        ASSERT_EQ(result.getWidth(), dstW);
        ASSERT_EQ(result.getHeight(), dstH);
        ASSERT_EQ(result.getFormat(), juce::Image::ARGB);
        const std::vector<uint8_t> out = bytesOf(result);

        // Pixel centres are aligned: (j + 0.5) * k - 0.5 equals (k - 1) / 2 + k * j. From 37 to 16
        // pixels k is 2.3125, so column 0 lies at 0.65625 and column 1 at 2.96875.
        const double kx = static_cast<double>(srcW) / dstW, ky = static_cast<double>(srcH) / dstH;
        int worst = 0;
        for (int i = 0; i < dstH; ++i) {
            const auto wy = directWeights((ky - 1.0) * 0.5 + ky * i, ky, srcH);
            for (int j = 0; j < dstW; ++j) {
                const auto wx = directWeights((kx - 1.0) * 0.5 + kx * j, kx, srcW);
                for (int c = 0; c < channels; ++c) {
                    double sum = 0.0;
                    for (const auto& [y, weightY] : wy)
                        for (const auto& [x, weightX] : wx)
                            sum += weightY * weightX * in[static_cast<std::size_t>((y * srcW + x) * channels + c)];
                    // The kernel has negative lobes, so a sum can fall below 0 or rise above 255.
                    const int expected = static_cast<int>(std::nearbyint(std::clamp(sum, 0.0, 255.0)));
                    const int got = out[static_cast<std::size_t>((i * dstW + j) * channels + c)];
                    worst = std::max(worst, std::abs(got - expected));
                }
            }
        }
        EXPECT_LE(worst, 1) << dstW << "x" << dstH;
    }
}

TEST(LanczosResizerTest, FormatsKeepTheirChannelsAndOthersGiveNull)
{
    for (auto format : {juce::Image::ARGB, juce::Image::RGB, juce::Image::SingleChannel}) {
        juce::Image source(format, 12, 8, true);
        source.clear(source.getBounds(), juce::Colours::white);
        const juce::Image result = resampleImage(source, 5, 7);
        ASSERT_TRUE(result.isValid());
        EXPECT_EQ(result.getFormat(), format);
        EXPECT_EQ(bytesOf(result), std::vector<uint8_t>(bytesOf(result).size(), 255)) << static_cast<int>(format);
    }
    EXPECT_FALSE(resampleImage(juce::Image(), 5, 5).isValid());
    EXPECT_FALSE(resampleImage(argbImage(4, 4, juce::Colours::red), 0, 5).isValid());
}

} // namespace
