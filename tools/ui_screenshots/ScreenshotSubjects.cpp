/*
 * Builds scenes from the product's windows, panels and popups and writes them as PNG pictures. A
 * Subject pairs a picture's name with a function that makes its component; writeAll makes,
 * photographs and destroys the components one after another, each at two scales. Scenes call
 * refresh and idle functions directly, because a component that is off screen or whose timer is
 * stopped does not update by itself. Many subjects work on the same ZelvikAudioApplication, and
 * slots and metadata set for one stay for those after it, so the order of the list matters.
 */
#include "tools/ui_screenshots/ScreenshotSubjects.h"

#include "app_framework/juce/AudioApplicationEditor.h"
#include "product/ZelvikAudioApplication.h"
#include "product/ZelvikMirrexImpl.h"
#include "product/ZelvikModule.h"
#include "product/ZelvikModulePanel.h"
#include "ui/editor/ModelSelectorComponent.h"
#include "ui/editor/ZelvikAudioApplicationEditor.h"
#include "ui/editor/ZelvikVersionChecker.h"
#include "ui/exchange/UserProfileEditor.h"
#include "ui/exchange/ZelvikMirrexWindows.h"
#include "ui/panels/CabinetComponent.h"
#include "ui/toolkit/AlertHelper.h"
#include "ui/toolkit/InputLevelListenerComponent.h"
#include "ui/toolkit/PopupAlertsLookAndFeel.h"
#include "ui/toolkit/VectorSimpleTunerMeterV2.h"
#include "ui/toolkit/VectorVerticalMeter.h"
#include "ui/toolkit/ZelvikImages.h"
#include "ui/toolkit/ZelvikLookAndFeelImpl.h"

#include "tools/ui_screenshots/FooterScreenshotSubjects.h"

namespace ScreenshotSubjects {

namespace {

juce::Font captionFont()
{
    return juce::Font(ZelvikLookAndFeelImpl::getInterMediumTypeface()).withHeight(14.0f);
}

// Leaves the colour and font of g changed, so a caller that fills something afterwards has to set
// its own colour first. Text too long for the area ends in an ellipsis.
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
    // The scale is needed only for the alerts: they are turned into images here, before the
    // gallery itself is photographed, and have to match its resolution.
    explicit Gallery(float scale)
    {
        setSize(1200, 860);

        off.setButtonText("Off");
        on.setButtonText("On");
        on.setClickingTogglesState(true);
        on.setToggleState(true, juce::dontSendNotification);
        bold.setButtonText("Bold caption");
        // The style travels as a property of the component, which the look-and-feel can read while
        // drawing. The key has to be spelt the same on both sides.
        bold.getProperties().set("l&f_font_style", 1);
        for (auto* button : {&off, &on, &bold})
            addAndMakeVisible(button);
        off.setBounds(20, 50, 120, 32);
        on.setBounds(160, 50, 120, 32);
        bold.setBounds(440, 50, 160, 32);

        // Item ids start at 1 because a combo box uses 0 for "nothing selected". The two items get
        // ids 1 and 2, and the next line selects the first.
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
        // Opened last, when the label is visible and has its text. A label is modal while it is
        // edited, so the destructor has to close the editor again.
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
            // The cast is to a reference and throws if another look-and-feel is in use, so
            // ZelvikLookAndFeelImpl must be the default before a gallery is made. The same holds
            // for paint().
            auto& lookAndFeel = dynamic_cast<ZelvikLookAndFeelImpl&>(getLookAndFeel());
            std::unique_ptr<juce::AlertWindow> alert(lookAndFeel.createAlertWindow(
                "Warning", "The preset could not be saved.", "OK", "Cancel", {}, icon, 2, nullptr));
            // Two alerts a row.
            const juce::Point<int> origin(20 + (index % 2) * (alert->getWidth() + 20),
                                          500 + (index / 2) * (alert->getHeight() + 20));
            // Only the image outlives this pass of the loop; the alert window is destroyed at its
            // end. The image has scaled pixels while the bounds stay in unscaled units, so at
            // scale 2 it is drawn at its normal size with full detail.
            alerts.push_back({alert->createComponentSnapshot(alert->getLocalBounds(), true, scale),
                              alert->getLocalBounds() + origin});
            ++index;
        }
    }

    // The text typed so far is discarded, and the label's modal state ends before the label is
    // destroyed.
    ~Gallery() override { editing.hideEditor(true); }

    void paint(juce::Graphics& g) override
    {
        auto& lookAndFeel = dynamic_cast<ZelvikLookAndFeelImpl&>(getLookAndFeel());
        g.fillAll(findColour(juce::ResizableWindow::backgroundColourId));

        drawCaption(g, "Text buttons: off, on, highlighted, bold caption", {20, 20, 700, 20});
        {
            // A hover state cannot be set on a live button, so a temporary one only supplies text
            // and size, and the look-and-feel is called directly with the highlighted flag set.
            // The saved state puts origin and clip back at the end of the block. At x = 300 and
            // 120 wide it fills the gap between the live buttons, which end at 280 and go on at
            // 440.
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
            // The height of 170 fits the rows exactly: 4 at the top, four items of 26, a separator
            // of 10, one more item and the section header of 26 each. Adding a row means raising
            // the height in both calls below.
            juce::Graphics::ScopedSaveState state(g);
            g.setOrigin(20, 290);
            // The menu background fills whatever it may draw on.
            g.reduceClipRegion(0, 0, 300, 170);
            lookAndFeel.drawPopupMenuBackground(g, 300, 170);
            const juce::Rectangle<int> row(0, 0, 300, 26);
            int y = 4;
            // Draws one row and moves y down by 26, so the order of the calls is the order in the
            // menu. The flags come here as highlighted, ticked, active, whereas drawPopupMenuItem
            // takes active, highlighted, ticked.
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
            // The separator is drawn without the helper, because it is only 10 high and needs the
            // separator flag, which the helper leaves false.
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
    // An alert as an image in scaled pixels, with the unscaled place in the gallery where paint()
    // draws it.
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

    // An image that cannot be loaded leaves its place empty. The steps of y lie outside the
    // validity checks, so the sections below keep their positions.
    void paint(juce::Graphics& g) override
    {
        g.fillAll(ZelvikLookAndFeelImpl::getPaletteCharcoal());
        int y = 20;

        const juce::Image knob = getCommonsImage("KnobDefault.png");
        drawCaption(g, "KnobDefault.png: frames 0, 27, 55, 83, 110 (drawn at half size)", {20, y, 900, 20});
        y += 24;
        if (knob.isValid()) {
            // Frames are square and stacked downwards, so the strip's width is also the height of
            // one frame.
            const int frameSize = knob.getWidth();
            int x = 20;
            // Roughly the quarter points of the range 0 to 110, whose exact steps would be 27.5
            // frames.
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
            // An invalid strip ends the loop before its first frame, yet the gap of 20 after it is
            // still added. A valid one takes 2 * 37 + 20 = 94, so the three names start at x = 20,
            // 114 and 208.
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
        // 480 by 270 has the same proportions as the 1600 by 900 window, so the fade is not
        // distorted compared with one drawn across the whole window.
        const juce::Rectangle<int> plate(20, y, 480, 270);
        g.setColour(ZelvikLookAndFeelImpl::getPaletteSlate());
        g.fillRect(plate);
        const juce::Image fade = getCommonsImage("BackgroundFade.png");
        if (fade.isValid())
            g.drawImage(fade, plate.toFloat());

        // The caption goes 24 above the logo, level with the caption of the fade to its left. The
        // pointer is only used for drawing and not deleted here.
        if (juce::Drawable* logo = getLogoDrawable("OrvaneLogo.png")) {
            drawCaption(g, "OrvaneLogo.png (compiled in)", {560, y - 24, 300, 20});
            logo->drawWithin(g, juce::Rectangle<float>(560.0f, static_cast<float>(y), 128.0f, 128.0f),
                             juce::RectanglePlacement::centred, 1.0f);
        }
    }

private:
    // Draws one frame of a vertical strip, scaled into the target. With a frame size of 128, frame
    // 27 is read from rows 3456 to 3583. The frame number is not checked against the strip's
    // height.
    static void drawFrame(juce::Graphics& g, const juce::Image& strip, int frame, int frameSize,
                          juce::Rectangle<int> target)
    {
        g.drawImage(strip, target.getX(), target.getY(), target.getWidth(), target.getHeight(), 0, frame * frameSize,
                    strip.getWidth(), frameSize);
    }
};

// The input level popup over its dimmer, inside an editor of the main editor's size with a few controls behind.
// A popup only goes modal and dimmed while it shows on a window, so the editor sits on the desktop meanwhile.
class InputLevelPopupScene : public Vantor::juce_ext::AudioApplicationEditor
{
public:
    explicit InputLevelPopupScene(ZelvikAudioApplication& application)
        : Vantor::juce_ext::AudioApplicationEditor(application, "InputLevelPopupScene"), popup(application)
    {
        setOpaque(true);
        setSize(1600, 900);
        // The buttons start at x = 40 and then every 250, so the sixth ends at 1490, inside the
        // width of 1600. They are held by pointer because components can be neither copied nor
        // moved when the vector grows.
        for (int i = 0; i < 6; ++i) {
            auto& button = behind.emplace_back(std::make_unique<juce::TextButton>("Control " + juce::String(i + 1)));
            addAndMakeVisible(*button);
            button->setBounds(40 + i * 250, 40, 200, 40);
        }
        // Added while still hidden. It is made visible only after the scene is on the desktop and
        // visible itself, since a popup shown earlier would be neither modal nor dimmed.
        addChildComponent(popup);
        popup.setCentrePosition(800, 450);
        addToDesktop(0);
        setVisible(true);
        popup.setVisible(true);
        popup.refresh(true);
    }

    ~InputLevelPopupScene() override
    {
        // Hiding the popup first ends its modal state while the scene still has its window.
        popup.setVisible(false);
        removeFromDesktop();
    }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(ZelvikLookAndFeelImpl::getPaletteSlate());
        drawCaption(g, "Behind the dimmer", {40, 100, 400, 20});
    }

private:
    std::vector<std::unique_ptr<juce::TextButton>> behind;
    InputLevelListenerComponent popup;
};

// Two alerts as the product shows them: children of a component of the editor, centred there by the alert
// functions, then moved side by side for the picture.
class AlertsScene : public juce::Component
{
public:
    AlertsScene()
    {
        // Size, desktop window and visibility come before the alerts, because the alert functions
        // get this component as the parent in which they centre them.
        setSize(1000, 320);
        addToDesktop(0);
        setVisible(true);
        error.reset(AlertHelper::showOneButtonAlert(0, "Error", "The preset could not be uploaded.", "OK", this,
                                                    nullptr, nullptr, true, 8));
        warning.reset(AlertHelper::showTwoButtonAlert(2, "Warning", "A preset of this name exists already.",
                                                      "Overwrite", "Cancel", this, nullptr, nullptr, true, 0));
        // The second alert is placed from the right edge of the first, so they do not overlap
        // whatever widths their texts give them. If either is missing, the other stays where it
        // was centred.
        if (error != nullptr && warning != nullptr) {
            error->setTopLeftPosition(40, 60);
            warning->setTopLeftPosition(error->getRight() + 40, 60);
        }
    }

    ~AlertsScene() override
    {
        // Both modal states end before either window is deleted, and both windows are deleted
        // while their parent still exists and is on the desktop. Either pointer may be null.
        for (auto* alert : {error.get(), warning.get()})
            if (alert != nullptr)
                alert->exitModalState(0);
        error.reset();
        warning.reset();
        removeFromDesktop();
    }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(ZelvikLookAndFeelImpl::getPaletteSlate());
        drawCaption(g, "One-button error (no icon, extra height 8); two-button warning (warning icon)",
                    {40, 20, 900, 20});
    }

private:
    std::unique_ptr<juce::AlertWindow> error;
    std::unique_ptr<juce::AlertWindow> warning;
};

// The registration panel at the size the sign-up window gives it, on the alert look-and-feel's background.
class RegisterWindowScene : public juce::Component
{
public:
    RegisterWindowScene() : panel(ZelvikMirrexWindows::instance().createRegisterWindow())
    {
        // The panel takes 25 to 375 across and 45 to 385 down, which leaves a strip at the top for
        // the caption.
        setSize(400, 400);
        panel->setLookAndFeel(&alerts.get());
        addAndMakeVisible(*panel);
        panel->setBounds(25, 45, 350, 340);
        panel->usernameEditor.setText("player1");
    }
    // The panel lets go of the look-and-feel before the members are destroyed. As alerts is
    // declared before panel, it is also built first and destroyed last; keep that order.
    ~RegisterWindowScene() override { panel->setLookAndFeel(nullptr); }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(ZelvikLookAndFeelImpl::getPaletteSlate());
        g.setColour(alerts.get().findColour(juce::AlertWindow::backgroundColourId));
        // Drawn by the scene behind the panel, at the panel's bounds, since the alert window that
        // would normally provide this background is not part of the picture.
        g.fillRoundedRectangle(panel->getBounds().toFloat(), ZelvikLookAndFeelImpl::getPopupCornerSize());
        drawCaption(g, "Registration panel, 350 x 340", {25, 15, 350, 20});
    }

private:
    PopupAlertsLookAndFeel::Usage alerts;
    std::unique_ptr<RegisterWindow> panel;
};

// The level meters as the footer sets them up, and the tuning meters as the tuner popup, the compact tuner and
// their own defaults draw them.
class MetersScene : public juce::Component
{
public:
    MetersScene()
    {
        setSize(900, 400);
        const juce::Colour grey = ZelvikLookAndFeelImpl::getPaletteGrey();
        int x = 40;
        // One meter for each value, at x = 40, 100, 160 and 220. The values cover both ends of the
        // range and two points between them.
        for (float value : {0.0f, 0.3f, 0.7f, 1.0f}) {
            auto& meter = levels.emplace_back(
                std::make_unique<VectorVerticalMeter>(grey, grey.withBrightness(0.2f), 48, juce::String()));
            meter->setEnabled(false);
            addAndMakeVisible(*meter);
            meter->setBounds(x, 60, 24, 280);
            meter->setValue(value);
            x += 60;
        }

        // One row of the tuning meters. With transparent set, background and outline are made
        // invisible so that the scene's ground shows through; otherwise the meter keeps its
        // default colours, as in the last row.
        struct Tuner
        {
            juce::Colour needle;
            int steps;
            bool transparent;
            float value;
        };
        int y = 80;
        // The rows start at y = 80, 150, 220 and 290, in the order the caption names them. 0.5 is
        // the middle of the scale and means in tune, so 0.3 reads as low, 0.53 as nearly in tune
        // and 0.9 as high.
        for (const Tuner& tuner :
             {Tuner{grey, 400, true, 0.5f}, Tuner{grey, 400, true, 0.3f},
              Tuner{ZelvikLookAndFeelImpl::getPaletteSlate(), 100, true, 0.53f}, Tuner{grey, 400, false, 0.9f}}) {
            auto& meter = tuners.emplace_back(
                std::make_unique<VectorSimpleTunerMeterV2>(tuner.needle, tuner.steps, juce::String()));
            if (tuner.transparent) {
                meter->setBackgroundColour(juce::Colours::transparentBlack);
                meter->setOutlineColour(juce::Colours::transparentBlack);
            }
            addAndMakeVisible(*meter);
            meter->setBounds(340, y, 500, 24);
            meter->setValue(tuner.value);
            y += 70;
        }
    }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(ZelvikLookAndFeelImpl::getPaletteCharcoal());
        drawCaption(g, "Level meters at 0, 0.3, 0.7, 1", {40, 20, 280, 20});
        drawCaption(g, "Tuning meters: in tune, low (popup style), compact near tune, default colours high",
                    {340, 20, 560, 20});
    }

private:
    std::vector<std::unique_ptr<VectorVerticalMeter>> levels;
    std::vector<std::unique_ptr<VectorSimpleTunerMeterV2>> tuners;
};

// A module's panel as its factory builds it, its controls showing the processors' reference values, at one size.
class PanelPhotograph : public juce::Component
{
public:
    PanelPhotograph(ZelvikModule::FactoryFunction& factory, const char* modelName, int width, int height)
        : instance(factory(Vantor::String(modelName)))
    {
        // The size is set before the instance is checked, so a factory that returns nothing gives
        // an empty picture of the requested size.
        setSize(width, height);
        if (instance == nullptr)
            return;
        // The panel is reached through the instance and is not owned by this component. It is laid
        // out first and then updated with the force flag, so that its controls show the
        // processor's values without an idle step.
        ZelvikModulePanel* panel = instance->getEditor();
        addAndMakeVisible(panel);
        panel->setBounds(getLocalBounds());
        panel->updateFromProcessor(true);
        panel->processorUpdated();
    }

    ~PanelPhotograph() override
    {
        // Takes the panel out of this component while the instance that provides it still exists;
        // the instance is destroyed only after this body.
        if (instance != nullptr)
            removeChildComponent(instance->getEditor());
    }

private:
    std::unique_ptr<ZelvikModule::Instance> instance;
};

// The profile panel of the sign-up flow as its dialog shows it, for a user with a bio and no picture yet.
class ProfileEditorScene : public juce::Component
{
public:
    explicit ProfileEditorScene(ZelvikAudioApplication& application)
        : manager(std::make_unique<ZelvikMirrexImpl>(application), &ZelvikMirrexWindows::instance()),
          panel(user(), manager)
    {
        setSize(350, 285);
        addAndMakeVisible(panel);
        panel.setBounds(getLocalBounds());
    }

    void paint(juce::Graphics& g) override { g.fillAll(ZelvikLookAndFeelImpl::getPaletteCharcoal()); }

private:
    // Static, because the constructor calls it in its initialiser list, before the members exist.
    // The line break in the bio makes the picture show text of more than one line.
    static MirrexUserInfo user()
    {
        MirrexUserInfo info;
        info.name = "newplayer";
        info.bio = "Rhythm player in a garage band.\nLong delays, short fuses.";
        return info;
    }

    // The panel is constructed with the manager, so the manager has to be declared first. That
    // also makes the panel go first on destruction.
    MirrexManager manager;
    UserProfileEditor panel;
};

Subject panelSubject(const juce::String& name, ZelvikModule::FactoryFunction& factory, const char* modelName, int width,
                     int height)
{
    // The factory is held by reference and the model name as a bare pointer, so both must live as
    // long as the subject. The callers pass factories of ZelvikModule and string literals.
    return {name, [&factory, modelName, width, height](float) {
                return std::make_unique<PanelPhotograph>(factory, modelName, width, height);
            }};
}

// The update popup reads a checker that was told of version 1.0.5 by a stand-in for the version service.
class NewerVersionService : public MirrexHttpTransport
{
public:
    // Answers any request with the same successful response and does not look at the request, so
    // the picture depends on no network.
    MirrexHttpResponse perform(const MirrexHttpRequest&) override
    {
        MirrexHttpResponse response;
        response.statusCode = 200;
        response.body = R"({"version":"1.0.5"})";
        return response;
    }
};

std::unique_ptr<ZelvikVersionChecker> newerVersionChecker()
{
    // The product is given as version 1.0.4, one step below the 1.0.5 that the service reports, so
    // the checker has a newer version to announce.
    auto checker = std::make_unique<ZelvikVersionChecker>(
        ZelvikVersionChecker::Product{"Orvane Mirelune - Oskevar", "1.0.4", "2"}, ZelvikVersionChecker::Settings(),
        std::make_shared<NewerVersionService>(), true);
    // The check finishes outside this loop, which looks again every millisecond and has no time
    // limit. Returning earlier would let a popup read a checker that has no answer yet.
    while (!checker->isCheckFinished())
        juce::Thread::sleep(1);
    return checker;
}

// The update popup on its own at its design size.
class UpdatePopupScene : public juce::Component
{
public:
    explicit UpdatePopupScene(ZelvikAudioApplication& application)
        : checker(newerVersionChecker()), popup(application, "UpdatedVersionAvailableView")
    {
        setSize(600, 300);
        // The popup gets its checker while it is still hidden, and is shown as the last step, so
        // it never appears without version data.
        popup.setVersionChecker(*checker);
        addChildComponent(popup);
        popup.setBounds(getLocalBounds());
        popup.setVisible(true);
    }

private:
    // Declared before the popup, which was given a reference to it, so the checker is destroyed
    // after the popup. The scene over the editor orders its members in the same way.
    std::unique_ptr<ZelvikVersionChecker> checker;
    UpdatedVersionAvailableComponent popup;
};

// The update popup opened by the update button over the main window at full size; the window sits on the desktop,
// since a popup only goes modal and dimmed while it shows on a window.
class UpdatePopupOverEditorScene : public juce::Component
{
public:
    explicit UpdatePopupOverEditorScene(ZelvikAudioApplication& application) : checker(newerVersionChecker())
    {
        application.setSessionMetadata(Vantor::String("GUIScalingFactor"), Vantor::Variant(1.0));
        editor.reset(dynamic_cast<ZelvikAudioApplicationEditor*>(application.createEditor()));
        setSize(1600, 900);
        setOpaque(true);
        if (editor == nullptr)
            return;
        editor->stopTimer();
        // Replaces the editor's checker before the first idle step, so that this step already
        // works with the answer saying a newer version exists.
        editor->setVersionChecker(*checker);
        addAndMakeVisible(*editor);
        editor->setTopLeftPosition(0, 0);
        addToDesktop(0);
        setVisible(true);
        editor->onIdle();
        // Calls the click handler directly instead of sending a mouse event. The window is on the
        // desktop by now, which the popup needs to go modal.
        editor->buttonClicked(&editor->updateAvailableButton);
    }

    ~UpdatePopupOverEditorScene() override
    {
        if (editor != nullptr)
            editor->updatedVersionView.setVisible(false);
        removeFromDesktop();
    }

private:
    std::unique_ptr<ZelvikVersionChecker> checker;
    std::unique_ptr<ZelvikAudioApplicationEditor> editor;
};

// The main window at scale 1 showing module view `view` (0 stompboxes, 1 amplifier, 3 effects), after `models` were
// placed into their slots (model -1 empties a slot) and `arrange` prepared the editor. Off screen the idle pass skips
// the views, so the views and their panels are brought up to date directly.
struct SlotModel
{
    Zelvik::Slot::Value slot;
    // Any negative value empties the slot instead of filling it.
    int32_t model;
};

// Common base of the module view pictures. It changes the application first, then makes an editor
// on it, updates the chosen view, and runs the caller's arrangement last. Slots that are not in
// the list keep what an earlier subject put there, so a picture that depends on a slot has to name
// it.
std::unique_ptr<juce::Component> moduleViewWindow(ZelvikAudioApplication& application, int view,
                                                  std::vector<SlotModel> models,
                                                  std::function<void(ZelvikAudioApplicationEditor&)> arrange = {},
                                                  double scale = 1.0)
{
    for (const SlotModel& placed : models) {
        if (placed.model < 0)
            application.controller.clearSlot(placed.slot);
        else
            application.controller.setSlotModel(placed.model, placed.slot);
    }
    // Stored before the editor is made, so that the editor starts at this size. The value stays in
    // the application afterwards, which is why scenes that need full size store 1.0 themselves.
    application.setSessionMetadata(Vantor::String("GUIScalingFactor"), Vantor::Variant(scale));
    std::unique_ptr<juce::AudioProcessorEditor> editor(application.createEditor());
    // A second view of the same object; the unique pointer keeps owning it. An editor of another
    // type is returned as it is, without any of the steps below.
    auto* main = dynamic_cast<ZelvikAudioApplicationEditor*>(editor.get());
    if (main == nullptr)
        return editor;
    // Stopping the timer leaves the explicit calls below as the only idle steps, in a fixed order:
    // choose the view, refresh all views, then step the main window and its views.
    main->stopTimer();
    main->setActiveView(view);
    main->refreshAllViews();
    main->onIdle();
    main->stompboxesView.onIdle();
    main->amplifierView.onIdle();
    main->effectsView.onIdle();
    // The cabinet view fills its cabinet boxes and its mix captions in its idle step; off screen its own step also
    // skips the microphone positioners.
    main->cabinetView.onIdle();
    main->cabinetView.micPositioner1.refresh(true);
    main->cabinetView.micPositioner2.refresh(true);
    // A slot without a module has a null entry here, for example the emptied third column of the
    // swap picture.
    for (ZelvikModulePanel* panel : main->stompboxesView.slotEditors)
        if (panel != nullptr)
            panel->updateFromProcessor(true);
    for (ZelvikModulePanel* panel : main->effectsView.slotEditors)
        if (panel != nullptr)
            panel->updateFromProcessor(true);
    if (main->amplifierView.slotEditor != nullptr)
        main->amplifierView.slotEditor->updateFromProcessor(true);
    // Runs after all updates, so a selector it opens or a button it clicks is not reset by them.
    // An empty function is skipped.
    if (arrange)
        arrange(*main);
    return editor;
}

// Names all four columns, so the stompbox pictures look the same whatever was in the slots before.
const std::vector<SlotModel> fourPedals{{Zelvik::Slot::Stompbox1, Zelvik::Model::BasicCompressor},
                                        {Zelvik::Slot::Stompbox2, Zelvik::Model::Grelvane},
                                        {Zelvik::Slot::Stompbox3, Zelvik::Model::Ostrovel},
                                        {Zelvik::Slot::Stompbox4, Zelvik::Model::Sovrelle}};
const std::vector<SlotModel> threeEffects{{Zelvik::Slot::Effect1, Zelvik::Model::ParametricEq},
                                          {Zelvik::Slot::Effect2, Zelvik::Model::DigitalDelay},
                                          {Zelvik::Slot::Effect3, Zelvik::Model::DigitalReverb}};

// The main window as the processor makes it, on the program it holds (the default program on a fresh home), at the
// stored scale `scale`, with its views and panels brought up to date as the program's first idle steps do.
std::unique_ptr<juce::Component> mainWindow(ZelvikAudioApplication& application, double scale)
{
    // No slots are named, so the window shows whatever the application holds at that moment. Scale
    // 0.75 makes the 1600 by 900 window 1200 by 675, and 0.5 makes it 800 by 450.
    return moduleViewWindow(application, 1, {}, {}, scale);
}

Subject amplifierViewSubject(const juce::String& name, ZelvikAudioApplication& application, int32_t model)
{
    return {name, [&application, model](float) {
                return moduleViewWindow(application, 1, {{Zelvik::Slot::Amplifier, model}});
            }};
}

Subject viewAtScale(const juce::String& name, ZelvikAudioApplication& application, int view,
                    std::vector<SlotModel> models, double scale)
{
    // The models are copied into the function, since it runs long after this call has returned.
    // Only the application is held by reference.
    return {name, [&application, view, models, scale](float) {
                return moduleViewWindow(application, view, models, {}, scale);
            }};
}

// The selector as its owner opens it, left visible but not modal, so that no modal state outlives the photograph.
void showSelector(ModelSelectorComponent& selector)
{
    // The order matters: the modal state ends first and the selector is made visible afterwards,
    // so it shows whatever ending the modal state did to it. It comes to the front without taking
    // the keyboard focus, and the forced refresh fills it without waiting for an idle step.
    selector.exitModalState(0);
    selector.setVisible(true);
    selector.toFront(false);
    selector.refresh(true);
}

// The stompbox view at `scale` with its selector open for column 2, as its model button opens it.
Subject stompboxSelectorAtScale(const juce::String& name, ZelvikAudioApplication& application, double scale)
{
    return {name, [&application, scale](float) {
                return moduleViewWindow(
                    application, 0, fourPedals,
                    [](ZelvikAudioApplicationEditor& main) {
                        // Columns are counted from 0, so 1 is column 2. The click handler prepares
                        // and opens the selector for that column; showSelector then only takes
                        // away its modal state.
                        main.stompboxesView.modelClicked(1);
                        showSelector(main.stompboxesView.modelSelector);
                    },
                    scale);
            }};
}

// The stompbox view at the default size with column 2's swap button clicked and column 3 empty: the pending
// column's and the other columns' swap colours.
std::unique_ptr<juce::Component> swapPendingWindow(ZelvikAudioApplication& application)
{
    // The third slot is named with -1 because leaving it out would not empty it: earlier subjects
    // have put a pedal there.
    return moduleViewWindow(
        application, 0,
        {{Zelvik::Slot::Stompbox1, Zelvik::Model::BasicCompressor},
         {Zelvik::Slot::Stompbox2, Zelvik::Model::Grelvane},
         {Zelvik::Slot::Stompbox3, -1},
         {Zelvik::Slot::Stompbox4, Zelvik::Model::Sovrelle}},
        [](ZelvikAudioApplicationEditor& main) {
            main.stompboxesView.swapClicked(1);
            // The click alone changes the pending state; the view's idle step then runs once more,
            // so that the picture shows the swap colours that follow from it.
            main.stompboxesView.onIdle();
        },
        0.75);
}

// The cabinet panel after its first refresh and idle step: both cabinets internal on two built-in cabinet names, or
// cabinet 2 external.
class CabinetPanelPhotograph : public juce::Component
{
public:
    CabinetPanelPhotograph(ZelvikAudioApplication& application, bool secondExternal)
    {
        // All settings are stored before the panel is made, so its first refresh reads them. Each
        // of the two pictures sets the same keys, so neither depends on the other, but the values
        // stay in the application for later subjects.
        const auto set = [&application](const char* key, const char* value) {
            static_cast<void>(application.setMetadata(Vantor::String(key), Vantor::Variant(Vantor::String(value))));
        };
        set("Cab1Model", "4x12 Brit 60 V30 TR - Dyn 57");
        set("Cab2Model", "4x12 Cali OS 2001 V30 TR - Con 414");
        set("Cab1Type", "Cab1TypeInternal");
        set("Cab2Type", secondExternal ? "Cab1TypeExternal" : "Cab1TypeInternal");
        static_cast<void>(application.setMetadata(Vantor::String("CabsLinkHPF"), Vantor::Variant(true)));
        panel = std::make_unique<CabinetComponent>(application, "CabinetView");
        setSize(1600, 900);
        addAndMakeVisible(*panel);
        panel->setBounds(getLocalBounds());
        // The refresh comes before the idle step, and both need the panel at its final size. The
        // positioners are refreshed last.
        panel->refresh();
        panel->onIdle();
        // Off screen the panel's own step skips its positioners.
        panel->micPositioner1.refresh(true);
        panel->micPositioner2.refresh(true);
    }

private:
    std::unique_ptr<CabinetComponent> panel;
};

// The create-bank dialog as the preset menu's "New Bank" opens it on a real editor, taken out of the editor and
// photographed alone at its own size.
class CreateBankDialogPhotograph : public juce::Component
{
public:
    explicit CreateBankDialogPhotograph(ZelvikAudioApplication& application)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor(application.createEditor());
        auto* main = dynamic_cast<ZelvikAudioApplicationEditor*>(editor.get());
        if (main == nullptr)
            return;
        main->stopTimer();
        // Fills the preset menu first, because the entry with newBankId has to exist before it can
        // be selected.
        main->refreshPresetMenu(false);
        // The synchronous notification runs the selection handler before this call returns, so the
        // dialog is already there on the next line. An asynchronous one would leave nothing to
        // take.
        main->presetSelector.setSelectedId(ZelvikAudioApplicationEditor::newBankId, juce::sendNotificationSync);
        // Ownership moves here before the editor is destroyed; left in place, the dialog would be
        // destroyed with it.
        dialog = std::move(main->alertWindow);
        // Without its editor the dialog's answer does nothing.
        editor.reset();
        if (dialog == nullptr)
            return;
        // The dialog was opened as a modal window of its own. It gives up that state and its
        // desktop window before it becomes a child, and this component then takes exactly the
        // dialog's size.
        dialog->exitModalState(0);
        dialog->removeFromDesktop();
        setSize(dialog->getWidth(), dialog->getHeight());
        addAndMakeVisible(*dialog);
        dialog->setTopLeftPosition(0, 0);
    }

    ~CreateBankDialogPhotograph() override
    {
        if (dialog != nullptr)
            removeChildComponent(dialog.get());
    }

private:
    std::unique_ptr<juce::AlertWindow> dialog;
};

} // namespace

static std::vector<Subject> toolkitSubjects(ZelvikAudioApplication& application)
{
    // The names become file names, so they must differ. The main window pictures come before the
    // subjects that fill slots, and the cabinet views before the panel pictures that store cabinet
    // settings, so they show the application's own state; keep new subjects that change it behind
    // them. Only the gallery uses the scale it is given.
    return {
        {"LookAndFeelGallery", [](float scale) { return std::make_unique<Gallery>(scale); }},
        {"CommonsImages", [](float) { return std::make_unique<CommonsSheet>(); }},
        {"InputLevelPopup", [&application](float) { return std::make_unique<InputLevelPopupScene>(application); }},
        {"Alerts", [](float) { return std::make_unique<AlertsScene>(); }},
        {"Meters", [](float) { return std::make_unique<MetersScene>(); }},
        {"MainWindow", [&application](float) { return mainWindow(application, 1.0); }},
        {"MainWindowDefaultSize", [&application](float) { return mainWindow(application, 0.75); }},
        {"MainWindowHalfSize", [&application](float) { return mainWindow(application, 0.5); }},
        panelSubject("Amp3Panel", ZelvikModule::createAmp3, "Amp 3", 1600, 900),
        panelSubject("Amp3PanelSmall", ZelvikModule::createAmp3, "Amp 3", 800, 450),
        panelSubject("Amp2Panel", ZelvikModule::createAmp2, "Amp 2", 1600, 900),
        panelSubject("Amp2PanelSmall", ZelvikModule::createAmp2, "Amp 2", 800, 450),
        panelSubject("Amp1Panel", ZelvikModule::createAmp1, "Amp 1", 1600, 900),
        panelSubject("Amp1PanelSmall", ZelvikModule::createAmp1, "Amp 1", 800, 450),
        panelSubject("BasicCompressorPanel", ZelvikModule::createBasicCompressor, "Basic Compressor", 533, 533),
        panelSubject("SovrellePanel", ZelvikModule::createSovrelle, "Sovrelle", 533, 533),
        panelSubject("GrelvanePanel", ZelvikModule::createGrelvane, "Grelvane", 533, 533),
        panelSubject("OstrovelPanel", ZelvikModule::createOstrovel, "Ostrovel", 533, 533),
        panelSubject("ParametricEqPanel", ZelvikModule::createParametricEq, "Parametric Eq", 533, 533),
        panelSubject("DigitalDelayPanel", ZelvikModule::createDigitalDelay, "Digital Delay", 533, 533),
        panelSubject("DigitalReverbPanel", ZelvikModule::createDigitalReverb, "Digital Reverb", 533, 533),
        {"UpdatePopup", [&application](float) { return std::make_unique<UpdatePopupScene>(application); }},
        {"UpdatePopupOverEditor",
         [&application](float) { return std::make_unique<UpdatePopupOverEditorScene>(application); }},
        amplifierViewSubject("AmplifierViewAmp1", application, Zelvik::Model::Amp1),
        amplifierViewSubject("AmplifierViewAmp2", application, Zelvik::Model::Amp2),
        amplifierViewSubject("AmplifierViewAmp3", application, Zelvik::Model::Amp3),
        {"StompboxesView", [&application](float) { return moduleViewWindow(application, 0, fourPedals); }},
        // Every view at the default and at the smallest window size.
        viewAtScale("StompboxesViewDefaultSize", application, 0, fourPedals, 0.75),
        viewAtScale("StompboxesViewHalfSize", application, 0, fourPedals, 0.5),
        viewAtScale("AmplifierViewAmp2DefaultSize", application, 1, {{Zelvik::Slot::Amplifier, Zelvik::Model::Amp2}},
                    0.75),
        viewAtScale("AmplifierViewAmp2HalfSize", application, 1, {{Zelvik::Slot::Amplifier, Zelvik::Model::Amp2}}, 0.5),
        viewAtScale("CabinetViewDefaultSize", application, 2, {}, 0.75),
        viewAtScale("CabinetViewHalfSize", application, 2, {}, 0.5),
        viewAtScale("EffectsViewDefaultSize", application, 3, threeEffects, 0.75),
        viewAtScale("EffectsViewHalfSize", application, 3, threeEffects, 0.5),
        {"EffectsView", [&application](float) { return moduleViewWindow(application, 3, threeEffects); }},
        {"ModelSelectorAmplifier",
         [&application](float) {
             return moduleViewWindow(application, 1, {{Zelvik::Slot::Amplifier, Zelvik::Model::Amp2}},
                                     [](ZelvikAudioApplicationEditor& main) {
                                         // The view opens its selector in the normal way first,
                                         // which sets it up for the current amplifier slot. The
                                         // helper then keeps it visible without the modal state.
                                         main.amplifierView.openModelSelector();
                                         showSelector(main.amplifierView.modelSelector);
                                     });
         }},
        stompboxSelectorAtScale("ModelSelectorStompbox", application, 1.0),
        stompboxSelectorAtScale("ModelSelectorStompboxDefaultSize", application, 0.75),
        stompboxSelectorAtScale("ModelSelectorStompboxHalfSize", application, 0.5),
        {"StompboxesViewSwapPending", [&application](float) { return swapPendingWindow(application); }},
        {"CabinetPanel",
         [&application](float) { return std::make_unique<CabinetPanelPhotograph>(application, false); }},
        {"CabinetPanelExternal",
         [&application](float) { return std::make_unique<CabinetPanelPhotograph>(application, true); }},
        {"CreateBankDialog",
         [&application](float) { return std::make_unique<CreateBankDialogPhotograph>(application); }},
        {"RegisterWindow", [](float) { return std::make_unique<RegisterWindowScene>(); }},
        {"UserProfileEditor", [&application](float) { return std::make_unique<ProfileEditorScene>(application); }}};
}

std::vector<Subject> all(ZelvikAudioApplication& application)
{
    std::vector<Subject> subjects = toolkitSubjects(application);
    // The footer subjects come last and see the application as the toolkit subjects left it. The
    // returned vector lives until the loop ends, so its elements can be moved out.
    for (Subject& subject : FooterScreenshotSubjects::all(application))
        subjects.push_back(std::move(subject));
    return subjects;
}

// Stops at the first failure and returns false; pictures written up to then stay in the folder.
bool writeAll(const juce::File& folder, ZelvikAudioApplication& application)
{
    // A folder that already exists counts as success.
    if (!folder.createDirectory())
        return false;
    for (const Subject& subject : all(application)) {
        // Each subject is made anew for each scale, so whatever it does to the application happens
        // twice. The component is destroyed at the end of each pass, before the next one is made.
        for (float scale : {1.0f, 2.0f}) {
            std::unique_ptr<juce::Component> component = subject.make(scale);
            const juce::Image image = component->createComponentSnapshot(component->getLocalBounds(), true, scale);
            const juce::File file = folder.getChildFile(subject.name + (scale == 1.0f ? ".png" : "@2x.png"));
            // A FileOutputStream appends to an existing file, so an old picture has to be deleted
            // first or the new data would follow the old.
            file.deleteFile();
            juce::FileOutputStream stream(file);
            if (!stream.openedOk() || !juce::PNGImageFormat().writeImageToStream(image, stream))
                return false;
        }
    }
    return true;
}

} // namespace ScreenshotSubjects
