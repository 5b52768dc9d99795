#include "tools/ui_assets/ZelvikArtArchives.h"

#include "tools/ui_assets/ZelvikArt.h"
#include "tools/ui_assets/ZelvikCabinetArt.h"
#include "tools/ui_assets/ZelvikFaceplateArt.h"
#include "tools/ui_assets/ZelvikFooterArt.h"
#include "ui/style/ZelvikStyle.h"

#include <algorithm>
#include <cmath>

namespace ZelvikArtArchives {

namespace {

// Design sizes of the shared art, drawn at twice the size they appear at so frames stay sharp on a 2x display.
constexpr int knobFrames = 111;
constexpr int knobPx = 120;
constexpr int buttonPx = 54;
constexpr int iconPx = 56;
constexpr int fadeWidth = 2400;
constexpr int fadeHeight = 1350;
constexpr int logoPx = 256;
// The main window shows the logo at its image size divided by 1.75, in pixels and at every scale, at its top-left
// corner; at half scale the resize button starts 18 pixels down and the presets caption 58 pixels across, so the
// logo stays inside 57 x 17 pixels.
constexpr int wordmarkWidth = 100;
constexpr int wordmarkHeight = 31;

juce::Path closeShape()
{
    juce::Path lines;
    lines.startNewSubPath(0.0f, 0.0f);
    lines.lineTo(1.0f, 1.0f);
    lines.startNewSubPath(1.0f, 0.0f);
    lines.lineTo(0.0f, 1.0f);
    return ZelvikArt::stroked(lines, 0.14f);
}

juce::Path chevron(bool pointsLeft)
{
    juce::Path lines;
    const float tip = pointsLeft ? 0.25f : 0.75f;
    const float back = pointsLeft ? 0.65f : 0.35f;
    lines.startNewSubPath(back, 0.1f);
    lines.lineTo(tip, 0.5f);
    lines.lineTo(back, 0.9f);
    return ZelvikArt::stroked(lines, 0.14f);
}

// A glyph of Inter Bold cut out of `shape` (even-odd filling), centred in the unit square's lower part.
juce::Path withCutGlyph(juce::Path shape, const juce::String& glyph, juce::Rectangle<float> area)
{
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText(ZelvikStyle::fontOn(ZelvikStyle::interBold(), area.getHeight()), glyph, area.getX(),
                         area.getY(), area.getWidth(), area.getHeight(), juce::Justification::centred, 1);
    glyphs.createPath(shape);
    shape.setUsingNonZeroWinding(false);
    return shape;
}

juce::Path warningShape()
{
    juce::Path triangle;
    triangle.addTriangle(50.0f, 0.0f, 100.0f, 88.0f, 0.0f, 88.0f);
    return withCutGlyph(triangle.createPathWithRoundedCorners(8.0f), "!", {30.0f, 26.0f, 40.0f, 56.0f});
}

juce::Path infoShape()
{
    juce::Path disc;
    disc.addEllipse(0.0f, 0.0f, 100.0f, 100.0f);
    return withCutGlyph(disc, "i", {30.0f, 18.0f, 40.0f, 64.0f});
}

// Two arrows pointing away from each other along the diagonal: the window grows or shrinks.
juce::Path resizeShape()
{
    juce::Path lines;
    lines.startNewSubPath(0.15f, 0.85f);
    lines.lineTo(0.85f, 0.15f);
    lines.startNewSubPath(0.5f, 0.15f);
    lines.lineTo(0.85f, 0.15f);
    lines.lineTo(0.85f, 0.5f);
    lines.startNewSubPath(0.15f, 0.5f);
    lines.lineTo(0.15f, 0.85f);
    lines.lineTo(0.5f, 0.85f);
    return ZelvikArt::stroked(lines, 0.12f);
}

// Two arrows running past each other in opposite directions: two slots trade their models.
juce::Path swapShape()
{
    juce::Path lines;
    lines.startNewSubPath(0.1f, 0.32f);
    lines.lineTo(0.9f, 0.32f);
    lines.startNewSubPath(0.68f, 0.1f);
    lines.lineTo(0.9f, 0.32f);
    lines.lineTo(0.68f, 0.54f);
    lines.startNewSubPath(0.9f, 0.68f);
    lines.lineTo(0.1f, 0.68f);
    lines.startNewSubPath(0.32f, 0.46f);
    lines.lineTo(0.1f, 0.68f);
    lines.lineTo(0.32f, 0.9f);
    return ZelvikArt::stroked(lines, 0.11f);
}

// A circular arrow: a newer version waits.
juce::Path refreshShape()
{
    juce::Path arc;
    arc.addCentredArc(0.5f, 0.5f, 0.36f, 0.36f, 0.0f, 0.35f * juce::MathConstants<float>::pi,
                      1.85f * juce::MathConstants<float>::pi, true);
    juce::Path shape = ZelvikArt::stroked(arc, 0.12f);
    juce::Path head;
    head.addTriangle(0.38f, 0.0f, 0.7f, 0.14f, 0.4f, 0.32f);
    shape.addPath(head);
    return shape;
}

// A padlock, its shackle raised (open) or down (closed).
juce::Path lockShape(bool closed)
{
    juce::Path shackle;
    const float lift = closed ? 0.0f : 0.14f;
    shackle.startNewSubPath(0.3f, 0.46f);
    shackle.lineTo(0.3f, 0.3f - lift);
    shackle.addCentredArc(0.5f, 0.3f - lift, 0.2f, 0.2f, 0.0f, -0.5f * juce::MathConstants<float>::pi,
                          0.5f * juce::MathConstants<float>::pi);
    shackle.lineTo(0.7f, closed ? 0.46f : 0.3f - lift);
    juce::Path shape = ZelvikArt::stroked(shackle, 0.09f);
    juce::Path body;
    body.addRoundedRectangle(0.18f, 0.46f, 0.64f, 0.48f, 0.07f);
    shape.addPath(body);
    juce::Path keyhole;
    keyhole.addEllipse(0.45f, 0.6f, 0.1f, 0.1f);
    keyhole.addRectangle(0.48f, 0.66f, 0.04f, 0.14f);
    shape.addPath(keyhole);
    shape.setUsingNonZeroWinding(false);
    return shape;
}

// Frame 0 the open lock in grey, frame 1 the closed lock in white.
juce::Image lockStrip(int px)
{
    juce::Image strip(juce::Image::ARGB, px, 2 * px, true);
    juce::Graphics g(strip);
    g.drawImageAt(ZelvikArt::icon(lockShape(false), ZelvikStyle::grey(), px), 0, 0);
    g.drawImageAt(ZelvikArt::icon(lockShape(true), ZelvikStyle::white(), px), 0, px);
    return strip;
}

std::vector<Entry> commonsEntries()
{
    const juce::Colour white = ZelvikStyle::white();
    std::vector<Entry> entries;
    entries.push_back({"KnobDefault.png", knobFrames, ZelvikArt::knobStrip(knobFrames, knobPx)});
    entries.push_back({"ButtonPower.png", 2, ZelvikArt::toggleStrip(ZelvikArt::powerSymbol(), buttonPx)});
    entries.push_back({"ButtonPhase.png", 2, ZelvikArt::toggleStrip(ZelvikArt::phaseSymbol(), buttonPx)});
    entries.push_back({"ButtonLink.png", 2, ZelvikArt::toggleStrip(ZelvikArt::linkSymbol(), buttonPx)});
    entries.push_back({"IconClose.png", 1, ZelvikArt::icon(closeShape(), white, iconPx)});
    entries.push_back({"IconPrev.png", 1, ZelvikArt::icon(chevron(true), white, iconPx)});
    entries.push_back({"IconNext.png", 1, ZelvikArt::icon(chevron(false), white, iconPx)});
    entries.push_back({"IconWarning.png", 1, ZelvikArt::icon(warningShape(), juce::Colour(ZelvikArt::amber), iconPx)});
    entries.push_back({"IconInfo.png", 1, ZelvikArt::icon(infoShape(), ZelvikStyle::grey(), iconPx)});
    entries.push_back({"BackgroundFade.png", 1, ZelvikArt::fadeOverlay(fadeWidth, fadeHeight)});
    entries.push_back({"Background.png", 1, ZelvikArt::editorBackground(fadeWidth, fadeHeight)});
    entries.push_back({"Logo.png", 1, ZelvikArt::wordmark(wordmarkWidth, wordmarkHeight)});
    entries.push_back({"IconResize.png", 1, ZelvikArt::icon(resizeShape(), white, iconPx)});
    entries.push_back({"IconSwap.png", 1, ZelvikArt::icon(swapShape(), white, iconPx)});
    entries.push_back(
        {"IconRefreshYellow.png", 1, ZelvikArt::icon(refreshShape(), juce::Colour(ZelvikArt::amber), iconPx)});
    entries.push_back({"ButtonLock.png", 2, lockStrip(iconPx)});
    for (Entry& entry : ZelvikFooterArt::entries())
        entries.push_back(std::move(entry));
    entries.push_back({"CabinetView.png", 1, ZelvikCabinetArt::backdrop()});
    using CabinetDesign = ZelvikCabinetArt::Design;
    for (const auto& [prefix, design] :
         {std::pair{"CabBrit", CabinetDesign::brit}, std::pair{"CabCali2000", CabinetDesign::cali2000},
          std::pair{"CabCali2001", CabinetDesign::cali2001}}) {
        entries.push_back({juce::String(prefix) + "Left.png", 1, ZelvikCabinetArt::speakerFront(design, true)});
        entries.push_back({juce::String(prefix) + "Right.png", 1, ZelvikCabinetArt::speakerFront(design, false)});
    }
    entries.push_back({"KnobMicrophone.png", 45, ZelvikCabinetArt::microphoneStrip(45, 128)});
    return entries;
}

// Every frame of `strip` resampled to `width` x `frameHeight`, for controls whose frames are not square.
juce::Image reshaped(const juce::Image& strip, int frames, int width, int frameHeight)
{
    const int sourceHeight = strip.getHeight() / frames;
    juce::Image image(juce::Image::ARGB, width, frames * frameHeight, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    for (int frame = 0; frame < frames; ++frame)
        g.drawImage(strip, 0, frame * frameHeight, width, frameHeight, 0, frame * sourceHeight, strip.getWidth(),
                    sourceHeight);
    return image;
}

// A two-frame strip with its frames swapped: for lamps whose control draws the lit state with the first frame.
juce::Image swapped(const juce::Image& strip)
{
    const int frameHeight = strip.getHeight() / 2;
    juce::Image image(juce::Image::ARGB, strip.getWidth(), strip.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g(image);
    g.drawImageAt(strip.getClippedImage({0, frameHeight, strip.getWidth(), frameHeight}), 0, 0);
    g.drawImageAt(strip.getClippedImage({0, 0, strip.getWidth(), frameHeight}), 0, frameHeight);
    return image;
}

// A lit lamp alone: the second frame of a lamp strip.
juce::Image litLamp(int px)
{
    return ZelvikArt::lampStrip(px).getClippedImage({0, px, px, px}).createCopy();
}

// A slide-switch symbol: a lever in a slot, in the unit square.
juce::Path leverSymbol()
{
    juce::Path lever;
    lever.addRoundedRectangle(0.0f, 0.35f, 1.0f, 0.3f, 0.15f);
    lever.addEllipse(0.55f, 0.2f, 0.6f, 0.6f);
    return lever;
}

// The plates of the amplifiers are drawn at one and a half times the panel's design size (1600 x 900).
constexpr int plateWidth = 2400;
constexpr int plateHeight = 1350;
constexpr float plateScale = 1.5f;

using ZelvikFaceplateArt::Label;
using ZelvikFaceplateArt::Section;

// A caption `text` centred `below` design units under the design point (x, y).
Label captionAt(const char* text, int x, int y, int below, bool accent = false)
{
    return {text, {static_cast<float>(x), static_cast<float>(y + below)}, accent};
}

juce::Image amplifierPlate(const juce::String& modelName, const std::vector<Section>& sections,
                           const std::vector<Label>& labels)
{
    return ZelvikFaceplateArt::amplifierHead({modelName, sections, labels}, plateScale);
}

// A model's members, and its front plate with its knobs on it for the model selector's picture.
struct ModelArt
{
    std::vector<Entry> entries;
    juce::Image pictured;
};

// A knob of the front plate: its centre and drawn diameter in design pixels.
struct PlateKnob
{
    float x;
    float y;
    float diameter;
};

// A copy of `plate` (drawn at `k` pixels per design pixel) with a knob, its pointer up, at each of `knobs`.
juce::Image withKnobs(const juce::Image& plate, const std::vector<PlateKnob>& knobs, float k)
{
    juce::Image pictured = plate.createCopy();
    juce::Graphics g(pictured);
    for (const PlateKnob& knob : knobs) {
        const int px = juce::roundToInt(knob.diameter * k);
        const juce::Image strip = ZelvikArt::knobStrip(3, px);
        g.drawImageAt(strip.getClippedImage({0, px, px, px}), juce::roundToInt(knob.x * k) - px / 2,
                      juce::roundToInt(knob.y * k) - px / 2);
    }
    return pictured;
}

// An input jack drawn into a plate at the design point (x, y).
void drawJack(juce::Image& plate, int x, int y)
{
    juce::Graphics g(plate);
    const auto jack = juce::Rectangle<float>(plateScale * 28.0f, plateScale * 28.0f)
                          .withCentre({plateScale * static_cast<float>(x), plateScale * static_cast<float>(y)});
    g.setColour(ZelvikStyle::grey());
    g.fillEllipse(jack);
    g.setColour(juce::Colours::black);
    g.fillEllipse(jack.reduced(0.3f * jack.getWidth()));
}

// Where the Amp 3 plate shows its (drawn, not clickable) input jack, left of the channels.
constexpr int amp3InputX = 470;

ModelArt amp3Entries()
{
    constexpr int knobFramePx = 100;
    struct Knob
    {
        const char* part;
        const char* caption;
        int x;
        int y;
    };
    // Per channel: design centres of gain, bass, mid, treble, presence, master for channel 1; the others shift left.
    const Knob knobs[] = {{"Gain", "Gain", 1234, 564},         {"Bass", "Bass", 1096, 636},
                          {"Mid", "Mid", 1165, 636},           {"Treble", "Treble", 1234, 636},
                          {"Presence", "Presence", 1096, 564}, {"Master", "Master", 1165, 564}};
    const int channelShift[] = {0, 248, 492};
    std::vector<Entry> entries;
    std::vector<Label> captions;
    for (int channel = 0; channel < 3; ++channel)
        for (const Knob& knob : knobs) {
            const juce::String name = "CH" + juce::String(channel + 1) + knob.part + ".png";
            entries.push_back({name, knobFrames, ZelvikArt::knobStrip(knobFrames, knobFramePx)});
            captions.push_back(captionAt(knob.caption, knob.x - channelShift[channel], knob.y, 32));
        }
    const int switchX[] = {1282, 1034, 789};
    for (int channel = 0; channel < 3; ++channel) {
        const int states = channel == 0 ? 2 : 3;
        const juce::String number(channel + 1);
        entries.push_back(
            {"CH" + number + "Switch.png", states, reshaped(ZelvikArt::switchStrip(states, 72), states, 72, 108)});
        captions.push_back(captionAt("Ch", switchX[channel], 660, 0, true));
        captions.back().text << number;
        // The mode switch is named at the head of its column, clear of the gain knob beside it.
        captions.push_back(captionAt("Mode", switchX[channel] - 5, 535, 0));
    }
    for (int channel = 0; channel < 3; ++channel)
        entries.push_back({"CH" + juce::String(channel + 1) + "LED.png", 2, ZelvikArt::lampStrip(48)});
    entries.push_back({"PowerSwitch.png", 2, reshaped(ZelvikArt::kickButtonStrip(80), 2, 80, 120)});
    entries.push_back({"PowerLED.png", 2, ZelvikArt::lampStrip(40)});
    captions.push_back(captionAt("Power", 265, 602, 46));
    captions.push_back(captionAt("On", 324, 602, 28));
    captions.push_back(captionAt("Input", amp3InputX, 602, 36));
    // The power switch and its lamp framed as a section of their own, the input jack in another, then one framed
    // section per channel: its two rows of knobs, its mode switch and its lamp. A channel's frame reaches as far
    // right as its neighbour allows, round its switch's caption.
    std::vector<Section> sections{{{196.0f, 524.0f, 176.0f, 156.0f}}, {{408.0f, 524.0f, 124.0f, 156.0f}}};
    const float channelRight[] = {1310.0f, 1054.0f, 807.0f};
    for (int channel = 0; channel < 3; ++channel) {
        const float left = 1058.0f - static_cast<float>(channelShift[channel]);
        sections.push_back({{left, 524.0f, channelRight[channel] - left, 156.0f}});
    }
    std::vector<PlateKnob> pictured;
    for (int channel = 0; channel < 3; ++channel)
        for (const Knob& knob : knobs)
            pictured.push_back(
                {static_cast<float>(knob.x - channelShift[channel]), static_cast<float>(knob.y), 0.5f * knobFramePx});
    juce::Image plate = amplifierPlate("Amp 3", sections, captions);
    drawJack(plate, amp3InputX, 602);
    entries.push_back({"Background.png", 1, plate});
    return {entries, withKnobs(plate, pictured, plateScale)};
}

ModelArt amp2Entries()
{
    constexpr int knobFramePx = 128;
    struct Knob
    {
        const char* file;
        const char* caption;
        int x;
        int y;
    };
    const Knob knobs[] = {
        {"CleanBass.png", "Bass", 1198, 591},     {"CleanMid.png", "Mid", 1128, 591},
        {"CleanTreble.png", "Treble", 1058, 591}, {"CleanVolume.png", "Volume", 1268, 591},
        {"CrunchGain.png", "Gain", 897, 630},     {"CrunchBass.png", "Bass", 756, 630},
        {"CrunchMid.png", "Mid", 685, 630},       {"CrunchTreble.png", "Treble", 615, 630},
        {"CrunchVolume.png", "Volume", 826, 630}, {"UltraGain.png", "Gain", 897, 550},
        {"UltraBass.png", "Bass", 756, 550},      {"UltraMid.png", "Mid", 685, 550},
        {"UltraTreble.png", "Treble", 615, 550},  {"UltraVolume.png", "Volume", 826, 550},
        {"Master.png", "Master", 501, 591},
    };
    std::vector<Entry> entries;
    std::vector<Label> captions;
    for (const Knob& knob : knobs) {
        entries.push_back({knob.file, knobFrames, ZelvikArt::knobStrip(knobFrames, knobFramePx)});
        captions.push_back(captionAt(knob.caption, knob.x, knob.y, 36));
    }
    entries.push_back({"ButtonChannel.png", 3, ZelvikArt::switchStrip(3, 100)});
    entries.push_back({"ButtonDamping.png", 3, ZelvikArt::switchStrip(3, 100)});
    captions.push_back(captionAt("Channel", 1418, 591, 34));
    captions.push_back(captionAt("Damping", 404, 591, 34));
    // The indicators and the power lamp draw their lit state with the first frame.
    for (const char* name : {"IndicatorClean.png", "IndicatorCrunch.png", "IndicatorUltra.png"})
        entries.push_back({name, 2, swapped(ZelvikArt::lampStrip(32))});
    // The lamps' captions name the channel sections they sit in.
    captions.push_back(captionAt("Clean", 1306, 570, -16, true));
    // Right of the lamp's centre, clear of the crunch gain knob beside it.
    captions.push_back(captionAt("Crunch", 953, 611, 16, true));
    captions.push_back(captionAt("Ultra", 937, 528, -16, true));
    entries.push_back({"ButtonPower.png", 2, ZelvikArt::kickButtonStrip(100)});
    entries.push_back({"PowerLED.png", 2, swapped(ZelvikArt::lampStrip(40))});
    captions.push_back(captionAt("Power", 152, 591, 34));
    captions.push_back(captionAt("On", 202, 591, 22));
    // The ultra row, the crunch row and the clean group, each framed as its channel's section.
    const std::vector<Section> sections{
        {{576.0f, 500.0f, 418.0f, 98.0f}}, {{576.0f, 601.0f, 418.0f, 84.0f}}, {{1022.0f, 538.0f, 316.0f, 104.0f}}};
    std::vector<PlateKnob> pictured;
    for (const Knob& knob : knobs)
        pictured.push_back({static_cast<float>(knob.x), static_cast<float>(knob.y), 0.45f * knobFramePx});
    entries.push_back({"Background.png", 1, amplifierPlate("Amp 2", sections, captions)});
    return {entries, withKnobs(entries.back().image, pictured, plateScale)};
}

ModelArt amp1Entries()
{
    constexpr int knobFramePx = 108;
    struct Control
    {
        const char* file;
        const char* caption;
        int x;
        int y;
    };
    const Control knobs[] = {
        {"RhythmPreGain.png", "Rhythm\nGain", 412, 602},
        {"LeadPreGain.png", "Lead\nGain", 584, 602},
        {"Low.png", "Low", 669, 602},
        {"Mid.png", "Mid", 755, 602},
        {"High.png", "High", 841, 602},
        {"RhythmPostGain.png", "Rhythm\nVolume", 926, 602},
        {"LeadPostGain.png", "Lead\nVolume", 1011, 602},
        {"Resonance.png", "Resonance", 1096, 602},
        {"Presence.png", "Presence", 1182, 602},
    };
    std::vector<Entry> entries;
    std::vector<Label> captions;
    for (const Control& knob : knobs) {
        entries.push_back({knob.file, knobFrames, ZelvikArt::knobStrip(knobFrames, knobFramePx)});
        // A two-line caption is centred lower, so that its first line sits about level with the others.
        const bool twoLines = juce::String(knob.caption).containsChar('\n');
        captions.push_back(captionAt(knob.caption, knob.x, knob.y, twoLines ? 55 : 46));
    }
    const Control switches[] = {{"ButtonChannel.png", "Channel", 313, 587},
                                {"ButtonBright.png", "Bright", 472, 587},
                                {"ButtonCrunch.png", "Crunch", 472, 614}};
    for (const Control& control : switches)
        entries.push_back({control.file, 2, reshaped(ZelvikArt::toggleStrip(leverSymbol(), 54), 2, 54, 32)});
    captions.push_back(captionAt("Channel", 313, 587, 26));
    captions.push_back(captionAt("Bright", 472, 587, -20));
    captions.push_back(captionAt("Crunch", 472, 614, 20));
    // Both channel indicators light with their first frame: the panel shows Rhythm's second frame on the Lead
    // channel and Lead's (reversed) on the Rhythm channel, so the lamp of the other channel is the dark one. The
    // power indicator always shows its first frame.
    entries.push_back({"IndicatorRhythm.png", 2, swapped(ZelvikArt::lampStrip(40))});
    entries.push_back({"IndicatorLead.png", 2, swapped(ZelvikArt::lampStrip(40))});
    entries.push_back({"IndicatorPower.png", 2, swapped(ZelvikArt::lampStrip(40))});
    captions.push_back(captionAt("Rhythm", 364, 574, -18, true));
    captions.push_back(captionAt("Lead", 533, 574, -18, true));
    entries.push_back({"ButtonPower.png", 2, reshaped(ZelvikArt::kickButtonStrip(80), 2, 80, 120)});
    captions.push_back(captionAt("Power", 1384, 602, 46));
    entries.push_back({"IndicatorInput.png", 1, litLamp(40)});
    captions.push_back(captionAt("High", 216, 602, 30));
    captions.push_back(captionAt("Low", 272, 602, 30));
    captions.push_back(captionAt("Input", 244, 602, 52));
    // The input indicators (one lights, by the input in use) and the power indicator.
    captions.push_back(captionAt("High", 112, 572, 26));
    captions.push_back(captionAt("Low", 169, 572, 26));
    captions.push_back(captionAt("On", 1300, 574, 22));

    // The inputs with the two channels' preamp, the shared tone stack and the output, framed apart.
    const std::vector<Section> sections{
        {{192.0f, 528.0f, 436.0f, 150.0f}}, {{632.0f, 528.0f, 252.0f, 150.0f}}, {{888.0f, 528.0f, 336.0f, 150.0f}}};
    // The two input jacks, drawn into the plate where the panel's invisible click areas lie.
    juce::Image plate = amplifierPlate("Amp 1", sections, captions);
    for (const int x : {216, 272})
        drawJack(plate, x, 602);
    std::vector<PlateKnob> pictured;
    for (const Control& knob : knobs)
        pictured.push_back({static_cast<float>(knob.x), static_cast<float>(knob.y), knobFramePx * 2.0f / 3.0f});
    entries.push_back({"Background.png", 1, plate});
    return {entries, withKnobs(plate, pictured, plateScale)};
}

// The pedal and effect panels: knob strips of 128 frames drawn at 1.5 times the size they appear at, buttons and
// lamps at twice theirs, and an 800 x 800 background shown at 533 x 533.
constexpr int panelKnobFrames = 128;
constexpr int panelKnobPx = 144;
constexpr int footswitchPx = 144;
constexpr int lampPx = 40;
constexpr int panelBackgroundPx = 800;
constexpr float panelArtScale = 800.0f / 533.0f;
constexpr int eqKnobPx = 96;
constexpr int syncWidth = 80;
constexpr int syncHeight = 48;

// A caption of a control at (x, y) of the 533 x 533 design space, centred `dx` across and `dy` down from the
// control's centre; `knob` is the drawn diameter of the knob it names, 0 for a button.
struct PanelCaption
{
    const char* text;
    float x;
    float y;
    float dx;
    float dy;
    float knob;
};

// Captions sit just clear of their knobs: 58 units below or 54 above the centre of a knob of 96 units, nearer for
// the smaller equaliser knobs.
PanelCaption below(const char* text, float x, float y, float knob = 96.0f, float dy = 58.0f)
{
    return {text, x, y, 0.0f, dy, knob};
}

PanelCaption above(const char* text, float x, float y, float knob = 96.0f)
{
    return {text, x, y, 0.0f, -54.0f, knob};
}

PanelCaption ofButton(const char* text, float x, float y, float dy)
{
    return {text, x, y, 0.0f, dy, 0.0f};
}

// Where a unit's enclosure parts sit, in its 533 x 533 design space. Every unit reads from the top down like a
// pedal: its knobs with their captions, then the name band, then the footswitch.
struct Enclosure
{
    // A stompbox's body is narrower than its 400-unit column, so that neighbouring pedals stand apart; an effect's
    // fills its 533-unit column.
    bool stompbox;
    juce::Point<float> footswitch;
    float footswitchRadius;
    juce::Point<float> lamp;
    float nameY;
};

// A stompbox's name sits between its knobs and its footswitch.
constexpr float stompboxNameY = 328.0f;

ModelArt panelEntries(const juce::String& modelName, const Enclosure& enclosure,
                      const std::vector<PanelCaption>& captions, bool standardKnob)
{
    ZelvikFaceplateArt::PedalDesign design;
    design.modelName = modelName;
    design.body = enclosure.stompbox ? juce::Rectangle<float>(72.0f, 16.0f, 389.0f, 500.0f)
                                     : juce::Rectangle<float>(20.0f, 16.0f, 493.0f, 500.0f);
    design.nameY = enclosure.nameY;
    design.footswitch = enclosure.footswitch;
    design.footswitchRadius = enclosure.footswitchRadius;
    design.lamp = enclosure.lamp;
    for (const PanelCaption& caption : captions)
        design.labels.push_back({caption.text, {caption.x + caption.dx, caption.y + caption.dy}});
    std::vector<Entry> entries;
    if (standardKnob)
        entries.push_back({"Knob.png", panelKnobFrames, ZelvikArt::knobStrip(panelKnobFrames, panelKnobPx)});
    entries.push_back({"ButtonFootswitch.png", 2, ZelvikArt::kickButtonStrip(footswitchPx)});
    entries.push_back({"IndicatorPower.png", 2, ZelvikArt::lampStrip(lampPx)});
    entries.push_back({"Background.png", 1, ZelvikFaceplateArt::pedal(design, panelArtScale)});
    // The picture's knobs stand where the captions say.
    std::vector<PlateKnob> pictured;
    for (const PanelCaption& caption : captions)
        if (caption.knob > 0.0f)
            pictured.push_back({caption.x, caption.y, caption.knob});
    return {entries, withKnobs(entries.back().image, pictured, panelArtScale)};
}

// A knob strip whose rim and whole pointer are drawn in `accent`, over the standard knob's geometry.
juce::Image accentKnobStrip(int frames, int framePx, juce::Colour accent)
{
    juce::Image image = ZelvikArt::knobStrip(frames, framePx, accent);
    juce::Graphics g(image);
    const float size = static_cast<float>(framePx);
    const float radius = 0.42f * size;
    const float rim = std::max(2.0f, 0.05f * size);
    const float width = std::max(2.0f, 0.055f * size);
    g.setColour(accent);
    for (int frame = 0; frame < frames; ++frame) {
        const juce::Point<float> centre(0.5f * size, (static_cast<float>(frame) + 0.5f) * size);
        g.drawEllipse(juce::Rectangle<float>(2.0f * radius - rim, 2.0f * radius - rim).withCentre(centre), rim);
        const float angle = juce::degreesToRadians(ZelvikArt::knobAngleDegrees(frame, frames));
        const juce::Point<float> direction(std::sin(angle), -std::cos(angle));
        g.drawLine({centre + direction * (0.12f * size), centre + direction * (radius - rim - 0.04f * size)}, width);
    }
    return image;
}

// A two-frame switch of `syncWidth` x `syncHeight`: a charcoal plate with a grey edge and a lamp, lit amber in
// frame 0 and dark in frame 1 (its panel shows it reversed, so frame 0 is "on").
juce::Image syncButtonStrip()
{
    juce::Image image(juce::Image::ARGB, syncWidth, 2 * syncHeight, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    for (int frame = 0; frame < 2; ++frame) {
        const juce::Rectangle<float> plate =
            juce::Rectangle<float>(0.0f, static_cast<float>(frame * syncHeight), static_cast<float>(syncWidth),
                                   static_cast<float>(syncHeight))
                .reduced(2.0f);
        g.setColour(ZelvikStyle::charcoal());
        g.fillRoundedRectangle(plate, 6.0f);
        g.setColour(ZelvikStyle::grey());
        g.drawRoundedRectangle(plate, 6.0f, 2.0f);
        g.setColour(frame == 0 ? juce::Colour(ZelvikArt::amber) : ZelvikStyle::grey().darker(0.6f));
        g.fillEllipse(juce::Rectangle<float>(16.0f, 16.0f).withCentre(plate.getCentre()));
    }
    return image;
}

ModelArt pedalEntries(const juce::String& archiveName)
{
    if (archiveName == "Basic Compressor")
        // The small makeup knob sits between the four others, so the upper pair is named above and the makeup knob
        // at its left, in the clear band between the rows.
        return panelEntries(archiveName, {true, {266.0f, 404.0f}, 36.0f, {266.0f, 88.0f}, stompboxNameY},
                            {above("Threshold", 201, 121),
                             above("Ratio", 332, 121),
                             {"Makeup", 266, 176, -72.0f, 0.0f, 72.0f},
                             below("Attack", 201, 232),
                             below("Release", 332, 232)},
                            true);
    if (archiveName == "Sovrelle")
        return panelEntries(archiveName, {true, {267.0f, 404.0f}, 36.0f, {269.0f, 88.0f}, stompboxNameY},
                            {below("Up", 328, 132), below("Down", 204, 132), below("Dry", 267, 229)}, true);
    if (archiveName == "Grelvane")
        return panelEntries(
            archiveName, {true, {269.0f, 404.0f}, 36.0f, {269.0f, 88.0f}, stompboxNameY},
            {below("Drive", 333, 120), below("Level", 201, 120), below("HPF", 201, 231), below("LPF", 333, 231)}, true);
    if (archiveName == "Ostrovel")
        // The upper pair is named above: below them their long names would reach the tone knob.
        return panelEntries(archiveName, {true, {267.0f, 404.0f}, 36.0f, {267.0f, 99.0f}, stompboxNameY},
                            {above("Overdrive", 204, 132), above("Balance", 328, 132), below("Tone", 267, 229)}, true);
    return {};
}

// The delay's row of switches below its name band: ping-pong, the bypass footswitch, tap and sync.
constexpr float delaySwitchRowY = 450.0f;

ModelArt effectEntries(const juce::String& archiveName)
{
    if (archiveName == "Digital Delay") {
        // The time knob's caption sits higher than the others, leaving room for its readout below.
        ModelArt art = panelEntries(
            archiveName, {false, {266.0f, delaySwitchRowY}, 26.0f, {266.0f, 323.0f}, 388.0f},
            {below("Wet", 107, 143), below("Dry", 214, 143), below("Feedback", 323, 143),
             below("Time", 431, 143, 96.0f, 52.0f), below("Depth", 104, 292), below("Rate", 214, 292),
             below("HPF", 324, 292), below("LPF", 435, 292), ofButton("Ping Pong", 96, delaySwitchRowY, 26),
             ofButton("Tap", 380, delaySwitchRowY, 44), ofButton("Sync", 450, delaySwitchRowY, 26)},
            true);
        art.entries.push_back({"ButtonSync.png", 2, syncButtonStrip()});
        return art;
    }
    if (archiveName == "Digital Reverb")
        return panelEntries(archiveName, {false, {266.0f, 416.0f}, 30.0f, {266.0f, 283.0f}, 340.0f},
                            {below("Wet", 107, 143, 96.0f, 54.0f), below("Dry", 214, 143, 96.0f, 54.0f),
                             below("Pre Delay", 323, 143, 96.0f, 54.0f), below("Time", 431, 143, 96.0f, 54.0f),
                             below("Depth", 107, 249, 96.0f, 54.0f), below("Rate", 214, 249, 96.0f, 54.0f),
                             below("HPF", 324, 249, 96.0f, 54.0f), below("LPF", 435, 249, 96.0f, 54.0f)},
                            true);
    if (archiveName == "Parametric Eq") {
        // Frequency knobs are drawn 72 units wide, gains 77 and Q knobs 64.
        ModelArt art = panelEntries(archiveName, {false, {266.0f, 482.0f}, 16.0f, {206.0f, 482.0f}, 428.0f},
                                    {below("HPF", 73, 142, 72.0f, 46.0f), below("Low Freq", 73, 246, 72.0f, 46.0f),
                                     below("Low Gain", 73, 350, 77.0f, 44.0f), below("Freq 1", 170, 142, 72.0f, 46.0f),
                                     below("Q 1", 170, 246, 64.0f, 42.0f), below("Gain 1", 170, 350, 77.0f, 44.0f),
                                     below("Freq 2", 266, 142, 72.0f, 46.0f), below("Q 2", 266, 246, 64.0f, 42.0f),
                                     below("Gain 2", 266, 350, 77.0f, 44.0f), below("Freq 3", 363, 142, 72.0f, 46.0f),
                                     below("Q 3", 363, 246, 64.0f, 42.0f), below("Gain 3", 363, 350, 77.0f, 44.0f),
                                     below("High Freq", 460, 246, 72.0f, 46.0f),
                                     below("High Gain", 460, 350, 77.0f, 44.0f), below("LPF", 460, 142, 72.0f, 46.0f)},
                                    false);
        art.entries.push_back(
            {"KnobRed.png", panelKnobFrames, accentKnobStrip(panelKnobFrames, eqKnobPx, juce::Colour(0xFFE0524Fu))});
        art.entries.push_back(
            {"KnobCyan.png", panelKnobFrames, accentKnobStrip(panelKnobFrames, eqKnobPx, juce::Colour(0xFF3FBFD0u))});
        art.entries.push_back(
            {"KnobViolet.png", panelKnobFrames, accentKnobStrip(panelKnobFrames, eqKnobPx, juce::Colour(0xFF9A7FE0u))});
        return art;
    }
    return pedalEntries(archiveName);
}

} // namespace

namespace {

ModelArt modelEntries(const juce::String& archiveName)
{
    if (archiveName == "Amp 3")
        return amp3Entries();
    if (archiveName == "Amp 2")
        return amp2Entries();
    if (archiveName == "Amp 1")
        return amp1Entries();
    return effectEntries(archiveName);
}

// The model selector's picture of every model: its front plate in small. The list shows the picture at two thirds of
// its size in a row of 1500 x 180 design pixels and writes the name and the description from 382 design pixels on.
constexpr int selectorWidth = 810;
constexpr int selectorHeight = 270;
constexpr int selectorPictureWidth = 560;

// The bounds of the pixels of `image` that are not clear.
juce::Rectangle<int> drawnBounds(const juce::Image& image)
{
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    int left = image.getWidth(), top = image.getHeight(), right = 0, bottom = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (pixels.getPixelColour(x, y).getAlpha() > 0) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
    return right > left ? juce::Rectangle<int>(left, top, right - left, bottom - top) : image.getBounds();
}

juce::Image selectorPicture(const juce::Image& pictured)
{
    return ZelvikFaceplateArt::selectorTile(pictured, drawnBounds(pictured), selectorWidth, selectorHeight,
                                            selectorPictureWidth);
}

} // namespace

std::vector<Entry> entriesFor(const juce::String& archiveName)
{
    if (archiveName == "Commons")
        return commonsEntries();
    ModelArt art = modelEntries(archiveName);
    if (!art.entries.empty())
        art.entries.push_back({"Selector.png", 1, selectorPicture(art.pictured)});
    return art.entries;
}

juce::Image logoImage()
{
    return ZelvikArt::logo(logoPx);
}

juce::MemoryBlock encodePng(const juce::Image& image)
{
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat().writeImageToStream(image, stream);
    return stream.getMemoryBlock();
}

namespace {

bool writePng(const juce::Image& image, const juce::File& file)
{
    const juce::MemoryBlock bytes = encodePng(image);
    return bytes.getSize() > 0 && file.replaceWithData(bytes.getData(), bytes.getSize());
}

} // namespace

juce::String captionRecordLine(const juce::String& archiveName, const ZelvikArt::CaptionRecord& record)
{
    const juce::Rectangle<float>& box = record.box;
    return archiveName + "\t" + record.text.replaceCharacter('\n', ' ') + "\t" + juce::String(record.designHeight, 2) +
           "\t" + record.colour.toString() + "\t" + record.background.toString() + "\t" + juce::String(box.getX(), 1) +
           " " + juce::String(box.getY(), 1) + " " + juce::String(box.getWidth(), 1) + " " +
           juce::String(box.getHeight(), 1);
}

bool writeArchive(const juce::String& archiveName, const juce::File& folder, const juce::File& captionRecord)
{
    if (!folder.createDirectory())
        return false;
    std::vector<Entry> entries;
    juce::StringArray lines{"archive\ttext\tdesign height\tcolour\tbackground\tdesign box"};
    {
        const ZelvikArt::CaptionLog log;
        entries = entriesFor(archiveName);
        for (const ZelvikArt::CaptionRecord& record : log.records)
            lines.add(captionRecordLine(archiveName, record));
    }
    for (const Entry& entry : entries)
        if (!writePng(entry.image, folder.getChildFile(entry.fileName)))
            return false;
    return captionRecord == juce::File() || captionRecord.replaceWithText(lines.joinIntoString("\n") + "\n");
}

bool writeLogo(const juce::File& file)
{
    return file.getParentDirectory().createDirectory() && writePng(logoImage(), file);
}

} // namespace ZelvikArtArchives
