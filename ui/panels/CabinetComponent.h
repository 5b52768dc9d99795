#pragma once

#include "app_framework/juce/AudioApplicationEditor.h"
#include "cabinet/ZelvikCabinetManager.h"
#include "core/Array.h"
#include "core/File.h"
#include "core/HashMap.h"
#include "core/String.h"
#include "product/ZelvikAudioApplication.h"
#include "ui/panels/CabinetMicPositionerComponent.h"
#include "ui/toolkit/FilmStripControls.h"
#include "ui/toolkit/IconButton.h"
#include "ui/toolkit/KnobListeningValueLabel.h"
#include "ui/toolkit/MidiAwareControls.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>

/** The cabinet view of the main editor: one 1600 x 900 design panel that edits the two cabinet positions of the
    signal chain, cabinet 1 on the left and cabinet 2 mirrored on the right.

    Each cabinet is internal (an entry of the cabinet library, whose microphone the positioner moves) or external
    (an impulse-response file of the user's). Per cabinet the panel sets the microphone position, distance and angle,
    the resonance, a high-pass and a low-pass filter, the phase and the level; a slider at the top centre sets the
    balance between them, and three pairs of link buttons couple the distance, high-pass and low-pass settings.

    It is no module panel: it works on host parameters 173 to 191 of the application directly and reads and writes
    the cabinet metadata ("Cab1Model", "Cab1IRPath", "Cab1Type", the link flags, and those of cabinet 2) with the
    application's getMetadata and setMetadata. Its idle step makes every control follow the parameters and the
    metadata; results of writes are not examined, the controls follow the stored values at the next step.

    The cabinet library is the one the application's chain loads from (its getCabinetManager), so a test that points
    the chain at its own library points the panel at it too. Choosing a library entry with the microphone buttons
    loads the cabinet synchronously on the message thread: the interface waits while the file is read, the audio
    thread does not (the cabinet processors take the built cabinet over through their handler mailbox).

    Message thread only. Construction, the menu rebuilds and the file listing allocate and read the file system.
*/
class CabinetComponent : public Vantor::juce_ext::AudioApplicationEditor,
                         public CabinetMicPositionerComponent::MicPositionListener
{
public:
    /** The design size. */
    static constexpr int designWidth = 1600;
    static constexpr int designHeight = 900;
    /** Menu ids: the first item, and the first library entry or listed file (id = firstEntryId + index). */
    static constexpr int disconnectedId = 1;
    static constexpr int loadId = 1;
    static constexpr int firstEntryId = 1000;
    static constexpr int numKnobs = 10;

    /** Asks for an impulse-response file, starting in the given folder or file; nothing when the user cancels. */
    using FileChooserFunction = std::function<std::optional<juce::File>(const juce::File& startLocation)>;

    /** The panel on `application`, named `name`, laid out at its design size; the impulse-response menus are filled,
        the cabinet menus wait for the first refresh or opening. The application must outlive it. */
    CabinetComponent(ZelvikAudioApplication& application, const juce::String& name);
    ~CabinetComponent() override;

    /** Rebuilds the cabinet menus and both impulse-response menus. */
    void refresh();
    using Vantor::juce_ext::AudioApplicationEditor::refresh;

    /** The backdrop, the pictures of the two selected cabinets (dimmed when external) and the fade on top. */
    void paint(juce::Graphics& g) override;
    /** Makes every control follow the host parameters and the metadata; refreshes both positioners. */
    void onIdle() override;
    /** Places every control for the current size. */
    void resizeContent() override;

    /** Copies a linked knob's value to its twin parameter. */
    void sliderValueChanged(juce::Slider* slider) override;
    /** A model box stores its library entry, an impulse-response box its file; any other box repaints. */
    void comboBoxChanged(juce::ComboBox* comboBox) override;
    /** Copies the distance to the other cabinet while "CabsLinkDistance" is on. */
    void micPositionChanged(CabinetMicPositionerComponent* positioner) override;
    void micPositionDragStarted(CabinetMicPositionerComponent*) override {}
    void micPositionDragEnded(CabinetMicPositionerComponent*) override {}

    /** Refills both model boxes from the library, grouped by cabinet with one submenu of microphones each, and
        selects the stored entries ("Disconnected" for none). */
    void rebuildCabinetMenus();
    /** Refills the impulse-response box of `cabinet` (0 or 1) with "Load..." and the WAV files beside the stored
        file, selects it, and shows the warning icon when a stored path names no file. */
    void rebuildImpulseResponseMenu(int cabinet);
    /** The "Error" alert for a refused file, modal inside the editor without a modal loop; when it is dismissed the
        menu of `cabinet` is rebuilt. */
    void showInvalidImpulseResponseAlert(int cabinet);

    /** Steps cabinet `cabinet` (0 or 1) to the next (`direction` 1) or previous (-1) library entry that loads. */
    void stepCabinet(int cabinet, int direction);
    /** Steps cabinet `cabinet` to the next or previous listed impulse-response file. */
    void stepImpulseResponse(int cabinet, int direction);

    /** The picture of a cabinet's selection: its file name in "Commons" (empty for none) and the opacity it is
        drawn with. */
    struct CabinetPicture
    {
        juce::String fileName;
        float alpha = 0.0f;
    };
    /** What paint draws for cabinet `cabinet` (0 or 1): the picture of a known cabinet name, fully opaque when the
        cabinet is internal and dimmed when external; none for a void, empty or unknown model. */
    CabinetPicture cabinetPictureOf(int cabinet);

    /** The library the chain loads from; null when the chain has none. */
    ZelvikCabinetManager* getCabinetLibrary() const;

    /** The file chooser seam: when set, "Load..." asks it instead of opening the system's dialog. */
    FileChooserFunction chooseImpulseResponseFile;

    /** The chooser's title. */
    static const char* const chooserTitle;
    /** The refusal alert's texts. */
    static const char* const invalidFileTitle;
    static const char* const invalidFileMessage;

    // The controls, owned; public so that the main editor's tests and the screenshot tool can reach them.
    ComboBoxWithClickCallback cabinetModelBox1, cabinetModelBox2;
    ComboBoxWithClickCallback impulseResponseBox1, impulseResponseBox2;
    IconButton previousMicButton1, nextMicButton1, previousMicButton2, nextMicButton2;
    IconButton previousImpulseResponseButton1, nextImpulseResponseButton1, previousImpulseResponseButton2,
        nextImpulseResponseButton2;
    FilmStripIconButton internalCabinetButton1, internalCabinetButton2, externalCabinetButton1, externalCabinetButton2;
    FilmStripIconButton phaseButton1, phaseButton2;
    FilmStripIconButton linkDistanceButton1, linkDistanceButton2, linkHighPassButton1, linkHighPassButton2,
        linkLowPassButton1, linkLowPassButton2;
    juce::Label cabinetNameLabel1, cabinetNameLabel2, balanceLabel1, balanceLabel2, internalCabinetTitle1,
        internalCabinetTitle2, impulseResponseTitle1, impulseResponseTitle2;
    CabinetMicPositionerComponent micPositioner1, micPositioner2;
    FilmStripKnob distanceKnob1, angleKnob1, resonanceKnob1, highPassKnob1, lowPassKnob1;
    FilmStripKnob distanceKnob2, angleKnob2, resonanceKnob2, highPassKnob2, lowPassKnob2;
    SliderMidiAware balanceSlider, levelSlider1, levelSlider2;
    /** Label i shows knob i of the order distance, angle, resonance, high-pass, low-pass; cabinet 1, then 2. */
    std::array<KnobListeningValueLabel, numKnobs> valueLabels;
    juce::ImageComponent cabinetWarningIcon1, cabinetWarningIcon2, impulseResponseWarningIcon1,
        impulseResponseWarningIcon2, impulseResponseInfoIcon1, impulseResponseInfoIcon2;
    /** The files listed in each impulse-response menu, in menu order. */
    Vantor::Array<Vantor::File> impulseResponseFiles1, impulseResponseFiles2;
    /** Cabinet name -> prefix of its pictures ("Left.png" and "Right.png" follow). */
    Vantor::HashMap<Vantor::String, Vantor::String> cabinetPictures;

private:
    /** The controls and keys of one cabinet. */
    struct Side
    {
        ComboBoxWithClickCallback& modelBox;
        ComboBoxWithClickCallback& impulseResponseBox;
        IconButton& previousMic;
        IconButton& nextMic;
        IconButton& previousImpulseResponse;
        IconButton& nextImpulseResponse;
        FilmStripIconButton& internalButton;
        FilmStripIconButton& externalButton;
        FilmStripIconButton& phaseButton;
        FilmStripIconButton& linkDistance;
        FilmStripIconButton& linkHighPass;
        FilmStripIconButton& linkLowPass;
        juce::Label& nameLabel;
        juce::Label& balanceLabel;
        juce::Label& internalTitle;
        juce::Label& impulseResponseTitle;
        CabinetMicPositionerComponent& positioner;
        FilmStripKnob& distance;
        FilmStripKnob& angle;
        FilmStripKnob& resonance;
        FilmStripKnob& highPass;
        FilmStripKnob& lowPass;
        SliderMidiAware& level;
        juce::ImageComponent& cabinetWarning;
        juce::ImageComponent& impulseResponseWarning;
        juce::ImageComponent& info;
        Vantor::Array<Vantor::File>& files;
        const char* modelKey;
        const char* pathKey;
        const char* typeKey;
        const char* pictureSuffix;
    };

    Side sideOf(int cabinet);
    const Vantor::Variant& metadata(const char* key);
    void storeMetadata(const char* key, const Vantor::Variant& value);
    bool isInternal(int cabinet);
    float parameterValue(int index) const;
    void setParameterValue(int index, float value);
    void buildControls();
    void installClickActions();
    void updateCabinet(int cabinet);
    void placeSide(int cabinet);
    void paintCabinetPicture(juce::Graphics& g, int cabinet);
    void modelBoxChanged(int cabinet);
    void impulseResponseBoxChanged(int cabinet);
    void chooseFile(int cabinet);
    void storeChosenFile(int cabinet, std::optional<juce::File> chosen);

    ZelvikAudioApplication& application;
    std::unique_ptr<juce::FileChooser> fileChooser;
    DisplayImage backdropCopy;
    std::array<DisplayImage, 2> cabinetCopies;
    DisplayImage fadeCopy;
};
