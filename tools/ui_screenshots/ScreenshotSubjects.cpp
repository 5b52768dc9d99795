#include "tools/ui_screenshots/ScreenshotSubjects.h"

#include "product/ZelvikModule.h"
#include "product/ZelvikModulePanel.h"
#include "ui/toolkit/ZelvikImages.h"
#include "ui/toolkit/ZelvikLookAndFeelImpl.h"

namespace ScreenshotSubjects {

namespace {

juce::Font captionFont()
{
    return juce::Font(ZelvikLookAndFeelImpl::getInterMediumTypeface()).withHeight(14.0f);
}

void drawCaption(juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area)
{
    g.setColour(ZelvikLookAndFeelImpl::getPaletteGrey());
    g.setFont(captionFont());
    g.drawText(text, area, juce::Justification::centredLeft, true);
}

// The look-and-feel's widgets: live components where a state can be set, direct drawing calls where it cannot
// (hover, highlighted menu items), and alerts, which are desktop windows, photographed and drawn in.
class Gallery : public juce::Component
{
public:
    explicit Gallery(float scale)
    {
        setSize(1200, 860);

        off.setButtonText("Off");
        on.setButtonText("On");
        on.setClickingTogglesState(true);
        on.setToggleState(true, juce::dontSendNotification);
        bold.setButtonText("Bold caption");
        bold.getProperties().set("l&f_font_style", 1);
        for (auto* button : {&off, &on, &bold})
            addAndMakeVisible(button);
        off.setBounds(20, 50, 120, 32);
        on.setBounds(160, 50, 120, 32);
        bold.setBounds(440, 50, 160, 32);

        combo.addItemList({"Amp 1 Rhythm 01", "Amp 2 Lead"}, 1);
        combo.setSelectedId(1, juce::dontSendNotification);
        addAndMakeVisible(combo);
        combo.setBounds(20, 130, 260, 32);

        normal.setText("Label", juce::dontSendNotification);
        editing.setText("Being edited", juce::dontSendNotification);
        editing.setEditable(true);
        addAndMakeVisible(normal);
        addAndMakeVisible(editing);
        normal.setBounds(320, 130, 160, 32);
        editing.setBounds(500, 130, 160, 32);
        editing.showEditor();

        slider.setSliderStyle(juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
        slider.setRange(0.0, 1.0);
        slider.setValue(0.35, juce::dontSendNotification);
        addAndMakeVisible(slider);
        slider.setBounds(20, 210, 400, 30);

        int index = 0;
        for (auto icon : {juce::MessageBoxIconType::NoIcon, juce::MessageBoxIconType::WarningIcon,
                          juce::MessageBoxIconType::InfoIcon, juce::MessageBoxIconType::QuestionIcon}) {
            auto& lookAndFeel = dynamic_cast<ZelvikLookAndFeelImpl&>(getLookAndFeel());
            std::unique_ptr<juce::AlertWindow> alert(lookAndFeel.createAlertWindow(
                "Warning", "The preset could not be saved.", "OK", "Cancel", {}, icon, 2, nullptr));
            // Two alerts a row.
            const juce::Point<int> origin(20 + (index % 2) * (alert->getWidth() + 20),
                                          500 + (index / 2) * (alert->getHeight() + 20));
            alerts.push_back({alert->createComponentSnapshot(alert->getLocalBounds(), true, scale),
                              alert->getLocalBounds() + origin});
            ++index;
        }
    }

    ~Gallery() override { editing.hideEditor(true); }

    void paint(juce::Graphics& g) override
    {
        auto& lookAndFeel = dynamic_cast<ZelvikLookAndFeelImpl&>(getLookAndFeel());
        g.fillAll(findColour(juce::ResizableWindow::backgroundColourId));

        drawCaption(g, "Text buttons: off, on, highlighted, bold caption", {20, 20, 700, 20});
        {
            juce::TextButton highlighted("Highlighted");
            highlighted.setLookAndFeel(&lookAndFeel);
            highlighted.setSize(120, 32);
            juce::Graphics::ScopedSaveState state(g);
            g.setOrigin(300, 50);
            g.reduceClipRegion(highlighted.getLocalBounds());
            lookAndFeel.drawButtonBackground(g, highlighted, {}, true, false);
            lookAndFeel.drawButtonText(g, highlighted, true, false);
            highlighted.setLookAndFeel(nullptr);
        }

        drawCaption(g, "Combo box; labels, normal and being edited", {20, 100, 700, 20});
        drawCaption(g, "Linear slider", {20, 180, 700, 20});

        drawCaption(g, "Popup menu items: plain, highlighted, ticked, inactive, separator, sub-menu, shortcut",
                    {20, 260, 900, 20});
        {
            juce::Graphics::ScopedSaveState state(g);
            g.setOrigin(20, 290);
            // The menu background fills whatever it may draw on.
            g.reduceClipRegion(0, 0, 300, 170);
            lookAndFeel.drawPopupMenuBackground(g, 300, 170);
            const juce::Rectangle<int> row(0, 0, 300, 26);
            int y = 4;
            auto item = [&](const juce::String& text, bool highlighted, bool ticked, bool active, bool sub,
                            const juce::String& shortcut) {
                lookAndFeel.drawPopupMenuItem(g, row.withY(y), false, active, highlighted, ticked, sub, text, shortcut,
                                              nullptr, nullptr);
                y += 26;
            };
            item("Load preset", false, false, true, false, {});
            item("Save preset", true, false, true, false, "Ctrl+S");
            item("MIDI learn", false, true, true, false, {});
            item("Unavailable", false, false, false, false, {});
            lookAndFeel.drawPopupMenuItem(g, row.withY(y).withHeight(10), true, false, false, false, false, {}, {},
                                          nullptr, nullptr);
            y += 10;
            item("Banks", false, false, true, true, {});
            lookAndFeel.drawPopupMenuSectionHeader(g, row.withY(y), "Section");
        }

        drawCaption(g, "Alerts: no icon, warning, information, question", {20, 470, 700, 20});
        for (const auto& alert : alerts)
            g.drawImage(alert.image, alert.bounds.toFloat());
    }

private:
    struct Photographed
    {
        juce::Image image;
        juce::Rectangle<int> bounds;
    };

    juce::TextButton off, on, bold;
    juce::ComboBox combo;
    juce::Label normal, editing;
    juce::Slider slider;
    std::vector<Photographed> alerts;
};

// The shared "Commons" pictures as the archives hold them: strips are cut into their frames.
class CommonsSheet : public juce::Component
{
public:
    CommonsSheet() { setSize(1200, 700); }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(ZelvikLookAndFeelImpl::getPaletteCharcoal());
        int y = 20;

        const juce::Image knob = getCommonsImage("KnobDefault.png");
        drawCaption(g, "KnobDefault.png: frames 0, 27, 55, 83, 110 (drawn at half size)", {20, y, 900, 20});
        y += 24;
        if (knob.isValid()) {
            const int frameSize = knob.getWidth();
            int x = 20;
            for (int frame : {0, 27, 55, 83, 110}) {
                drawFrame(g, knob, frame, frameSize, {x, y, frameSize / 2, frameSize / 2});
                x += frameSize / 2 + 20;
            }
        }
        y += 80;

        drawCaption(g, "ButtonPower.png, ButtonPhase.png, ButtonLink.png: frames 0 and 1", {20, y, 900, 20});
        y += 24;
        int x = 20;
        for (const char* name : {"ButtonPower.png", "ButtonPhase.png", "ButtonLink.png"}) {
            const juce::Image strip = getCommonsImage(name);
            for (int frame = 0; frame < 2 && strip.isValid(); ++frame) {
                drawFrame(g, strip, frame, strip.getWidth(), {x, y, 27, 27});
                x += 37;
            }
            x += 20;
        }
        y += 50;

        drawCaption(g, "IconClose, IconPrev, IconNext, IconWarning, IconInfo", {20, y, 900, 20});
        y += 24;
        x = 20;
        for (const char* name : {"IconClose.png", "IconPrev.png", "IconNext.png", "IconWarning.png", "IconInfo.png"}) {
            const juce::Image image = getCommonsImage(name);
            if (image.isValid())
                g.drawImage(image, juce::Rectangle<int>(x, y, 28, 28).toFloat());
            x += 48;
        }
        y += 50;

        drawCaption(g, "BackgroundFade.png over a slate plate", {20, y, 900, 20});
        y += 24;
        const juce::Rectangle<int> plate(20, y, 480, 270);
        g.setColour(ZelvikLookAndFeelImpl::getPaletteSlate());
        g.fillRect(plate);
        const juce::Image fade = getCommonsImage("BackgroundFade.png");
        if (fade.isValid())
            g.drawImage(fade, plate.toFloat());

        if (juce::Drawable* logo = getLogoDrawable("OrvaneLogo.png")) {
            drawCaption(g, "OrvaneLogo.png (compiled in)", {560, y - 24, 300, 20});
            logo->drawWithin(g, juce::Rectangle<float>(560.0f, static_cast<float>(y), 128.0f, 128.0f),
                             juce::RectanglePlacement::centred, 1.0f);
        }
    }

private:
    static void drawFrame(juce::Graphics& g, const juce::Image& strip, int frame, int frameSize,
                          juce::Rectangle<int> target)
    {
        g.drawImage(strip, target.getX(), target.getY(), target.getWidth(), target.getHeight(), 0, frame * frameSize,
                    strip.getWidth(), frameSize);
    }
};

// A module panel as its factory builds it, at its design size (its controls at rest: no application editor drives
// its refresh here).
class PanelSheet : public juce::Component
{
public:
    PanelSheet(ZelvikModule::FactoryFunction& factory, const char* moduleName)
        : instance(factory(Vantor::String(moduleName))), panel(instance->getEditor())
    {
        setSize(533, 533);
        addAndMakeVisible(panel);
        panel->setTopLeftPosition(0, 0);
    }

    ~PanelSheet() override { removeChildComponent(panel); }

private:
    std::unique_ptr<ZelvikModule::Instance> instance;
    ZelvikModulePanel* panel;
};

Subject panelSubject(const char* subjectName, ZelvikModule::FactoryFunction& factory, const char* moduleName)
{
    return {subjectName, [&factory, moduleName](float) { return std::make_unique<PanelSheet>(factory, moduleName); }};
}

} // namespace

std::vector<Subject> all()
{
    return {{"LookAndFeelGallery", [](float scale) { return std::make_unique<Gallery>(scale); }},
            {"CommonsImages", [](float) { return std::make_unique<CommonsSheet>(); }},
            panelSubject("BasicCompressorPanel", ZelvikModule::createBasicCompressor, "Basic Compressor"),
            panelSubject("SovrellePanel", ZelvikModule::createSovrelle, "Sovrelle"),
            panelSubject("GrelvanePanel", ZelvikModule::createGrelvane, "Grelvane"),
            panelSubject("OstrovelPanel", ZelvikModule::createOstrovel, "Ostrovel"),
            panelSubject("ParametricEqPanel", ZelvikModule::createParametricEq, "Parametric Eq"),
            panelSubject("DigitalDelayPanel", ZelvikModule::createDigitalDelay, "Digital Delay"),
            panelSubject("DigitalReverbPanel", ZelvikModule::createDigitalReverb, "Digital Reverb")};
}

bool writeAll(const juce::File& folder)
{
    if (!folder.createDirectory())
        return false;
    for (const Subject& subject : all()) {
        for (float scale : {1.0f, 2.0f}) {
            std::unique_ptr<juce::Component> component = subject.make(scale);
            const juce::Image image = component->createComponentSnapshot(component->getLocalBounds(), true, scale);
            const juce::File file = folder.getChildFile(subject.name + (scale == 1.0f ? ".png" : "@2x.png"));
            file.deleteFile();
            juce::FileOutputStream stream(file);
            if (!stream.openedOk() || !juce::PNGImageFormat().writeImageToStream(image, stream))
                return false;
        }
    }
    return true;
}

} // namespace ScreenshotSubjects
