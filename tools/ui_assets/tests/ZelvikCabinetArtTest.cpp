/*
 * Samples pixels of the generated cabinet fronts, microphone strip and backdrop and checks them
 * against the sizes and disc positions that ZelvikCabinetArt exports, so no reference picture is
 * needed. The parameterised tests look at one speaker front per design and side; the plain tests
 * compare designs with each other, microphone frames with each other, and points on the discs with
 * other parts of the backdrop. Each test asks for its own pictures and shares no state, so their
 * order does not matter.
 */
#include "tools/ui_assets/ZelvikCabinetArt.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using ZelvikCabinetArt::Design;

// One case of the parameterised tests. The name becomes the end of the test's name, so it must be
// unique and hold only letters, digits and underscores.
struct FrontRow
{
    const char* name;
    Design design;
    bool left;
};

class ZelvikCabinetFrontTest : public ::testing::TestWithParam<FrontRow>
{};

TEST_P(ZelvikCabinetFrontTest, OnlyTheSpeakerFrontAroundItsDiscIsOpaque)
{
    const juce::Image front = ZelvikCabinetArt::speakerFront(GetParam().design, GetParam().left);
    ASSERT_EQ(front.getWidth(), ZelvikCabinetArt::pictureWidth);
    ASSERT_EQ(front.getHeight(), ZelvikCabinetArt::pictureHeight);
    const float cx = GetParam().left ? ZelvikCabinetArt::leftDiscX : ZelvikCabinetArt::rightDiscX;
    const float cy = ZelvikCabinetArt::discY;
    const float r = ZelvikCabinetArt::discRadius;
    int opaqueOutside = 0;
    int clearInside = 0;
    for (int y = 0; y < front.getHeight(); y += 9)
        for (int x = 0; x < front.getWidth(); x += 9) {
            const float dx = std::abs(static_cast<float>(x) - cx);
            const float dy = std::abs(static_cast<float>(y) - cy);
            const juce::uint8 alpha = front.getPixelAt(x, y).getAlpha();
            // The baffle is a rounded square a little larger than the disc.
            if ((dx > 1.15f * r || dy > 1.15f * r) && alpha != 0)
                ++opaqueOutside;
            // Between the two limits any alpha passes. With r = 100, a point 110 to the side of
            // the centre is not judged, one 116 to the side must be clear, and one at 70, 70
            // (distance 99) must be opaque.
            if (std::hypot(dx, dy) < r && alpha != 255)
                ++clearInside;
        }
    EXPECT_EQ(opaqueOutside, 0);
    EXPECT_EQ(clearInside, 0);
}

// Every built-in cabinet is a 4x12: a speaker's domed cap, lighter than its cone, at the centre of each quarter of
// the front.
TEST_P(ZelvikCabinetFrontTest, ShowsFourSpeakers)
{
    const juce::Image front = ZelvikCabinetArt::speakerFront(GetParam().design, GetParam().left);
    const float cx = GetParam().left ? ZelvikCabinetArt::leftDiscX : ZelvikCabinetArt::rightDiscX;
    const float r = ZelvikCabinetArt::discRadius;
    // Brightness is the largest of the three colour channels on a scale of 0 to 1, so the margin
    // of 0.1 below is about 26 of 255 steps.
    const auto brightnessAt = [&front](float x, float y) {
        return front.getPixelAt(juce::roundToInt(x), juce::roundToInt(y)).getBrightness();
    };
    for (const float dx : {-0.5f, 0.5f})
        for (const float dy : {-0.5f, 0.5f}) {
            const float x = cx + dx * r;
            const float y = ZelvikCabinetArt::discY + dy * r;
            // The cap's highlight lies a little up and left of its centre; the cone a third of a speaker out.
            EXPECT_GT(brightnessAt(x - 0.03f * r, y - 0.03f * r), brightnessAt(x + 0.15f * r, y) + 0.1f)
                << "no speaker at " << dx << ", " << dy;
        }
}

INSTANTIATE_TEST_SUITE_P(Designs, ZelvikCabinetFrontTest,
                         ::testing::Values(FrontRow{"BritLeft", Design::brit, true},
                                           FrontRow{"BritRight", Design::brit, false},
                                           FrontRow{"Cali2000Left", Design::cali2000, true},
                                           FrontRow{"Cali2001Right", Design::cali2001, false}),
                         [](const ::testing::TestParamInfo<FrontRow>& info) { return std::string(info.param.name); });

TEST(ZelvikCabinetArtTest, TheThreeDesignsDifferOverTheDisc)
{
    const juce::Image fronts[3] = {ZelvikCabinetArt::speakerFront(Design::brit, true),
                                   ZelvikCabinetArt::speakerFront(Design::cali2000, true),
                                   ZelvikCabinetArt::speakerFront(Design::cali2001, true)};
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b) {
            int differing = 0;
            // 60 by 60 samples make 3600 points, so a pair must differ in more than about one
            // point in seven.
            for (int y = 600; y < 900; y += 5)
                for (int x = 720; x < 1020; x += 5)
                    differing += fronts[a].getPixelAt(x, y) != fronts[b].getPixelAt(x, y) ? 1 : 0;
            EXPECT_GT(differing, 500) << a << " " << b;
        }
}

TEST(ZelvikCabinetArtTest, MicrophoneFramesTurnStepByStep)
{
    const int frames = 45;
    const juce::Image strip = ZelvikCabinetArt::microphoneStrip(frames, 128);
    ASSERT_EQ(strip.getHeight(), frames * 128);
    // The frames are stacked downwards, so frame 44 starts at row 5632. The clipped image refers
    // to the strip's pixels instead of copying them.
    const auto frame = [&strip](int index) { return strip.getClippedImage({0, index * 128, 128, 128}); };
    const auto differing = [](const juce::Image& a, const juce::Image& b) {
        int count = 0;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                count += a.getPixelAt(x, y) != b.getPixelAt(x, y) ? 1 : 0;
        return count;
    };
    EXPECT_GT(differing(frame(0), frame(1)), 0);
    // A strip that came back to its first position at the last frame would fail here, even if its
    // neighbours differ.
    EXPECT_GT(differing(frame(0), frame(frames - 1)), differing(frame(0), frame(1)));
    // The capsule stays over the centre in every frame.
    for (int index : {0, 22, 44})
        EXPECT_EQ(frame(index).getPixelAt(64, 64).getAlpha(), 255) << index;
}

TEST(ZelvikCabinetArtTest, BackdropRingsBothDiscs)
{
    const juce::Image backdrop = ZelvikCabinetArt::backdrop();
    ASSERT_EQ(backdrop.getWidth(), ZelvikCabinetArt::pictureWidth);
    const juce::Colour plain = backdrop.getPixelAt(10, 10);
    for (const float x : {ZelvikCabinetArt::leftDiscX, ZelvikCabinetArt::rightDiscX}) {
        // Three pixels inside the radius. 20 pixels below the centre line the circle has moved in
        // only a little, 0.4 pixels for a radius of 500, so the point still lies within the disc.
        const int ringX = static_cast<int>(x + ZelvikCabinetArt::discRadius - 3.0f);
        EXPECT_NE(backdrop.getPixelAt(ringX, static_cast<int>(ZelvikCabinetArt::discY) + 20), plain);
        // Both points lie in one column, so a backdrop that shades only from left to right cannot
        // pass.
        EXPECT_NE(backdrop.getPixelAt(static_cast<int>(x) + 40, static_cast<int>(ZelvikCabinetArt::discY) + 60),
                  backdrop.getPixelAt(static_cast<int>(x) + 40, 100));
    }
}

} // namespace
