#include "ui/panels/CabinetComponent.h"
#include "ui/panels/tests/CabinetPanelTestSupport.h"
#include "ui/panels/tests/PanelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

using namespace PanelTesting;
using CabinetTesting::CabinetPanelTest;
using Zelvik::Model;

namespace {

// One caption the art generator drew on a panel's plate, with its box in the plate's design pixels.
struct DrawnCaption
{
    juce::String text;
    juce::Rectangle<float> box;
};

// The captions of `archive` from the record the art step wrote beside its archives.
std::vector<DrawnCaption> captionsOf(const juce::String& archive)
{
    juce::StringArray lines;
    juce::File(VANTOR_CAPTION_RECORDS).getChildFile(archive + ".captions.tsv").readLines(lines);
    lines.removeEmptyStrings();
    std::vector<DrawnCaption> captions;
    for (int i = 1; i < lines.size(); ++i) {
        const juce::StringArray fields = juce::StringArray::fromTokens(lines[i], "\t", "");
        const juce::StringArray box = juce::StringArray::fromTokens(fields[fields.size() - 1], " ", "");
        if (fields.size() == 6 && box.size() == 4)
            captions.push_back(
                {fields[1],
                 {box[0].getFloatValue(), box[1].getFloatValue(), box[2].getFloatValue(), box[3].getFloatValue()}});
    }
    return captions;
}

// A control the player sees on the panel: every showing child but the invisible click areas over drawn jacks.
struct ShownControl
{
    juce::Component* component;
    juce::Rectangle<int> area;
    juce::Image drawn;
};

std::vector<ShownControl> shownControls(juce::Component& panel)
{
    std::vector<ShownControl> controls;
    for (juce::Component* child : panel.getChildren())
        if (child->isVisible() && child->getAlpha() > 0.0f && !child->getBoundsInParent().isEmpty())
            controls.push_back({child, child->getBoundsInParent(),
                                child->createComponentSnapshot(child->getLocalBounds(), false, 1.0f)});
    return controls;
}

// Whether `control` draws a pixel of its own inside `box` (panel pixels): a knob's frame round its disc is clear.
bool drawsInside(juce::Component& panel, const ShownControl& control, juce::Rectangle<int> box)
{
    const juce::Rectangle<int> common = box.getIntersection(control.area);
    for (int y = common.getY(); y < common.getBottom(); ++y)
        for (int x = common.getX(); x < common.getRight(); ++x) {
            const juce::Point<int> local = control.component->getLocalPoint(&panel, juce::Point<int>(x, y));
            if (control.drawn.getBounds().contains(local) && control.drawn.getPixelAt(local.x, local.y).getAlpha() > 48)
                return true;
        }
    return false;
}

// No control of `panel` draws inside a caption's box (scaled by `toPanel` from design pixels), and no two captions'
// boxes meet.
void expectCaptionsClear(juce::Component& panel, const std::vector<DrawnCaption>& captions, float toPanel)
{
    const std::vector<ShownControl> controls = shownControls(panel);
    for (std::size_t i = 0; i < captions.size(); ++i) {
        const juce::Rectangle<float> box = captions[i].box * toPanel;
        // Whole pixels wholly inside the caption's box.
        const juce::Rectangle<int> inside(static_cast<int>(std::ceil(box.getX())),
                                          static_cast<int>(std::ceil(box.getY())),
                                          static_cast<int>(std::floor(box.getRight()) - std::ceil(box.getX())),
                                          static_cast<int>(std::floor(box.getBottom()) - std::ceil(box.getY())));
        for (const ShownControl& control : controls)
            EXPECT_FALSE(drawsInside(panel, control, inside))
                << captions[i].text << " " << box.toString() << " is touched by a control at "
                << control.area.toString();
        for (std::size_t j = i + 1; j < captions.size(); ++j)
            EXPECT_FALSE(captions[i].box.intersects(captions[j].box))
                << captions[i].text << " runs into " << captions[j].text;
    }
}

struct CaptionRow
{
    const char* archive;
    int32_t model;
    int designWidth;
    int designHeight;
    float scale;
};

std::ostream& operator<<(std::ostream& out, const CaptionRow& row)
{
    return out << row.archive << " at " << row.scale;
}

class PanelCaptionsTest : public PanelFixture, public ::testing::WithParamInterface<CaptionRow>
{};

// The plate's captions are readable where they are drawn: no control of the panel covers or touches one, and no two
// run into each other, at the window's smallest, default and full sizes.
TEST_P(PanelCaptionsTest, NoControlTouchesACaptionAndNoCaptionsRunTogether)
{
    const CaptionRow& row = GetParam();
    place(row.model, slotFor(row.model));
    const int width = juce::roundToInt(static_cast<float>(row.designWidth) * row.scale);
    const int height = juce::roundToInt(static_cast<float>(row.designHeight) * row.scale);
    host->setSize(width, height);
    panel->setSize(width, height);
    panel->updateFromProcessor(true);

    const std::vector<DrawnCaption> captions = captionsOf(row.archive);
    ASSERT_FALSE(captions.empty()) << "no caption record for " << row.archive;
    expectCaptionsClear(*panel, captions, static_cast<float>(height) / static_cast<float>(row.designHeight));
}

// The cabinet panel's knob captions lie on the shared backdrop in "Commons".
TEST_F(CabinetPanelTest, NoControlTouchesACaptionOfTheBackdrop)
{
    build();
    const std::vector<DrawnCaption> captions = captionsOf("Commons");
    ASSERT_FALSE(captions.empty()) << "no caption record for Commons";
    for (const float scale : {0.5f, 0.75f, 1.0f}) {
        SCOPED_TRACE(scale);
        panel->setSize(juce::roundToInt(1600.0f * scale), juce::roundToInt(900.0f * scale));
        panel->refresh();
        expectCaptionsClear(*panel, captions, static_cast<float>(panel->getHeight()) / 900.0f);
    }
}

std::vector<CaptionRow> captionRows()
{
    const struct
    {
        const char* archive;
        int32_t model;
        int width;
        int height;
    } panels[] = {{"Basic Compressor", Model::BasicCompressor, 533, 533},
                  {"Sovrelle", Model::Sovrelle, 533, 533},
                  {"Grelvane", Model::Grelvane, 533, 533},
                  {"Ostrovel", Model::Ostrovel, 533, 533},
                  {"Parametric Eq", Model::ParametricEq, 533, 533},
                  {"Digital Delay", Model::DigitalDelay, 533, 533},
                  {"Digital Reverb", Model::DigitalReverb, 533, 533},
                  {"Amp 1", Model::Amp1, 1600, 900},
                  {"Amp 2", Model::Amp2, 1600, 900},
                  {"Amp 3", Model::Amp3, 1600, 900}};
    std::vector<CaptionRow> rows;
    for (const auto& panel : panels)
        for (const float scale : {0.5f, 0.75f, 1.0f})
            rows.push_back({panel.archive, panel.model, panel.width, panel.height, scale});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Panels, PanelCaptionsTest, ::testing::ValuesIn(captionRows()),
                         [](const ::testing::TestParamInfo<CaptionRow>& info) {
                             std::string name = info.param.archive;
                             std::erase(name, ' ');
                             return name + "At" + std::to_string(juce::roundToInt(info.param.scale * 100.0f));
                         });

} // namespace
