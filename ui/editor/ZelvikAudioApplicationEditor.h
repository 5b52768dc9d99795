#pragma once

#include "app_framework/juce/AudioApplicationEditor.h"
#include "core/MessageBroadcaster.h"
#include "ui/editor/AmplifierComponent.h"
#include "ui/editor/EffectsComponent.h"
#include "ui/editor/FooterComponent.h"
#include "ui/editor/StompboxesComponent.h"
#include "ui/editor/UpdatedVersionAvailableComponent.h"
#include "ui/editor/ZelvikBankFiles.h"
#include "ui/panels/CabinetComponent.h"
#include "ui/toolkit/FilmStripControls.h"
#include "ui/toolkit/IconButton.h"
#include "ui/toolkit/MidiAwareControls.h"
#include "ui/toolkit/ZelvikMainEditorMarker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class ZelvikAudioApplication;
class ZelvikVersionChecker;

namespace Vantor {
class Program;
class ProgramBank;
} // namespace Vantor

/** The product's main editor: the window the processor returns to a host or to the standalone program.

    A top bar (preset selector with previous and next, tap tempo and the tempo display, the routing selector with its
    lock, the version badge, the resize, manual and update buttons) sits above four views of the chain, of which one
    shows at a time, and the footer; a tooltip window and a resize corner complete it. Everything is laid out in
    design units of 1600 x 900: at the scale s = height / 900 a design value v becomes round(v * s) pixels, except the
    logo, which keeps its size and place, and the 16-pixel resize corner.

    The processor creates it, hands it to the controller and starts its timer. Each tick runs onIdle, which keeps the
    controls in step with the application and session metadata and refreshes the shown view and the footer. The
    editor state lives in session metadata ("ActiveView", "GUIScalingFactor"), so the next editor opens the same way.

    It broadcasts Message {type, senderName, null}: 0 to 2 before a bank or preset is created or saved (the listener
    stores the slot programs into the program first), 3 first thing in its destructor, while every child still
    exists. Then the dialog in alertWindow goes, then the members in reverse order.

    Message thread only. The members are public because the footer and the preset and bank dialogs work on them.
*/
class ZelvikAudioApplicationEditor : public Vantor::juce_ext::AudioApplicationEditor,
                                     public ZelvikMainEditorMarker,
                                     public Vantor::MessageBroadcaster,
                                     public FooterComponent::Host
{
public:
    /** The broadcast message types. */
    enum MessageType : int32_t
    {
        beforeBankCreated = 0,
        beforePresetCreated = 1,
        beforePresetSaved = 2,
        editorClosing = 3
    };

    /** The sender text of every message of this class. */
    static const char* const senderName;

    /** The design size. */
    static constexpr int designWidth = 1600;
    static constexpr int designHeight = 900;

    /** The scale a stored "GUIScalingFactor" that is not a finite number opens at. */
    static constexpr double defaultScale = 0.75;
    /** The smallest and largest scale, those the resize button and a corner drag reach. */
    static constexpr double minimumScale = 0.5;
    static constexpr double maximumScale = 1.0;

    /** The MIDI-learn targets of the top-bar controls. */
    static constexpr int32_t nextPresetTarget = 0x10000;
    static constexpr int32_t previousPresetTarget = 0x10001;
    static constexpr int32_t userSelectedPresetTarget = 0x10002;
    static constexpr int32_t tapTempoTarget = 0x10005;

    /** Builds every child, restores the view and the size from session metadata; its timer is not running. */
    explicit ZelvikAudioApplicationEditor(ZelvikAudioApplication& application);

    /** Broadcasts editorClosing, deletes the dialog in alertWindow, then the members. */
    ~ZelvikAudioApplicationEditor() override;

    /** Draws "Background.png" stretched over the editor. */
    void paint(juce::Graphics& g) override;
    /** The layout, at every size change. */
    void resizeContent() override;
    /** One refresh step, see the class comment. */
    void onIdle() override;

    /** Shows view 0 (stompboxes), 1 (amplifier), 2 (cabinet) or 3 (effects) and stores its name as "ActiveView";
        any other value shows nothing and stores "Amp". */
    void setActiveView(int view) override;
    /** activeView, for the footer. */
    int getActiveView() const noexcept override { return activeView; }

    /** Reloads the slot modules of every view, repaints the footer and shows the current preset's name. */
    void refreshAllViews();

    /** Shows the footer's tuner popup when it is hidden, hides it when shown. */
    void toggleTuner();

    /** The current scale: height / 900. */
    double getScaleFactor() const noexcept;

    /** One tap of the tap-tempo button at `timeMs` of the tracker's monotonic clock; a completed measurement is
        written into "Preset BPM" as one undo step. A click taps at the current time. */
    void tapTempoAt(int64_t timeMs);

    /** Empties the process-wide tap history, for tests that tap at chosen times. */
    static void clearTapHistory();

    /** The process-wide preset clipboard: null until the first copy. */
    static std::unique_ptr<Vantor::Program>& programClipboard();

    // Header actions -------------------------------------------------------------------------------------------------

    /** Previous and next preset, the manual, the routing lock and the update popup; other buttons do nothing. */
    void buttonClicked(juce::Button* button) override;
    /** A pick in the routing selector goes to routingSelectorChanged; one in the preset selector runs the picked
        action or starts the switch to the picked preset, then shows the current preset's name again. */
    void comboBoxChanged(juce::ComboBox* comboBox) override;
    /** The routing selector's text becomes the current preset's "Routing" (one undo step; refused, and so ignored,
        while the routing is locked). */
    void routingSelectorChanged();

    /** Opens the user manual with the desktop's default application; when it is not an existing file, or cannot be
        opened, shows the error "Manual not found, please reinstall the plug-in". */
    void openManual();
    /** Locks the routing at the current preset's value when `locked`, or releases the lock and writes the value it
        held into the current preset (one undo step). */
    void setRoutingLocked(bool locked);
    /** Hands a previous (-1) or next (+1) click on to the preset switch, which wraps around within the current bank. */
    void stepPreset(int step);
    /** Shows updateAvailableButton exactly while the version checker knows a newer version; the first call takes the
        process-wide checker unless setVersionChecker named one before. */
    void showUpdateButtonWhenNewer();
    /** Reads `checker` (which must outlive the editor) instead of the process-wide one, here and in the update
        popup. For tests; call it before the first idle step. */
    void setVersionChecker(ZelvikVersionChecker& checker);

    /** The checker the update button and popup read; null until the first idle step. */
    ZelvikVersionChecker* versionChecker = nullptr;

    // Members, in the order that fixes their construction and destruction -------------------------------------------

    ZelvikAudioApplication& application;
    juce::ImageComponent logo;
    ComboBoxWithClickCallback presetSelector;
    IconButton previousPresetButton;
    IconButton nextPresetButton;
    IconButton resizeButton;
    juce::TextButton undoButton;
    juce::TextButton redoButton;
    juce::TextButton manualButton;
    TextButtonMidiAware tapTempoButton;
    FilmStripIconButton routingLockButton;
    IconButton updateAvailableButton;
    juce::Label presetsCaption;
    juce::Label tempoCaption;
    juce::Label tempoValueLabel;
    juce::Label routingCaption;
    juce::Label versionLabel;
    ComboBoxWithClickCallback routingSelector;
    juce::TooltipWindow tooltipWindow;
    juce::Viewport stompboxesViewport;
    juce::Viewport effectsViewport;
    StompboxesComponent stompboxesView;
    AmplifierComponent amplifierView;
    CabinetComponent cabinetView;
    EffectsComponent effectsView;
    /** The shown view, 0 to 3. */
    int32_t activeView = 1;
    FooterComponent footer;
    UpdatedVersionAvailableComponent updatedVersionView;
    juce::ResizableCornerComponent resizeCorner;
    juce::ComponentBoundsConstrainer sizeConstrainer;
    /** Puts {"Bank", "Preset"} of the shown preset into the preset selector's MIDI-learn requests. */
    MidiConfigurableControl::RequestPreparer presetLearnDataProvider;
    /** The bank or preset dialog that is open, if any; a new one replaces (and deletes) it. */
    std::unique_ptr<juce::AlertWindow> alertWindow;
    /** The tempo last written into tempoValueLabel; 0 before the first idle step. */
    double lastShownTempo = 0.0;

    // Bank and preset dialogs, and the bank files behind them -------------------------------------------------------

    /** One dialog of the bank and preset family. An empty fieldName makes a question without text field. */
    struct DialogContent
    {
        juce::String title;
        juce::String message;
        juce::String fieldName;
        juce::String initialText;
        juce::String acceptText;
        juce::String rejectText;
    };

    /** The answer of a dialog: the editor and the dialog, both still there, and the button's result (1 accepts). */
    using DialogAnswer =
        std::function<void(ZelvikAudioApplicationEditor& editor, juce::AlertWindow& dialog, int result)>;
    /** Opens a dialog again after its error box; runs only while the editor exists. */
    using DialogOpener = std::function<void(ZelvikAudioApplicationEditor& editor)>;

    /** Builds the dialog (question icon, the text field when named, the accepting button with Return and result 1,
        the other with Escape and result 0, Escape cancelling), moves it into alertWindow, which deletes the dialog
        held before (never answered), centres it over the editor at its own size and enters its modal state with
        the keyboard focus. The dialog is not deleted when its modal state ends. `answer` runs only while the
        editor and this dialog both still exist. Returns the dialog. */
    juce::AlertWindow& showDialog(const DialogContent& content, DialogAnswer answer);

    /** The start of every answer: false, hiding the dialog, for a result other than 1. */
    bool acceptDialog(juce::AlertWindow& dialog, int result);

    /** The start of every text answer: acceptDialog, then the text of field `fieldName` without leading and
        trailing spaces (U+0020 only; other blanks stay) into `name`. An empty name shows the error box
        `emptyMessage`, which opens the dialog again through `reopen`, and answers false. */
    bool takeDialogName(juce::AlertWindow& dialog, int result, const juce::String& fieldName,
                        const juce::String& emptyMessage, const DialogOpener& reopen, Vantor::String& name);

    /** An asynchronous "Error" box (warning icon, button "OK") over the editor; acknowledging it in any way runs
        `reopen` (when given) while the editor exists. */
    void showErrorBox(const juce::String& message, DialogOpener reopen);

    /** `firstLine` + "\nPlease check your user permissions for the bank folder:\n\n" + the banks folder's path. */
    juce::String folderErrorMessage(const juce::String& firstLine);

    /** The application's bank files (see ZelvikBankFiles). */
    ZelvikBankFiles bankFiles();

    /** Loads the stored content of `memory`'s bank file into `target` (ZelvikBankFiles::readStoredBank): a missing
        file is first written from `memory`'s stored form; a file that holds no valid bank leaves `target` as it
        was, so a handler starts `target` from ZelvikBankFiles::storedForm. */
    Vantor::Result readStoredBank(const Vantor::ProgramBank& memory, Vantor::ProgramBank& target);

    // Preset menu, preset switching and confirmations, bank dialogs ------------------------------------------------

    /** The preset menu's action ids. A preset's id is 1001 + 1000 * bank index + preset index while the bank index
        is below 99 and the preset index below 999; other presets take ids from firstOverflowPresetId on, decoded
        through the table the last full refresh built. */
    enum PresetMenuId : int
    {
        newPresetId = 100000,
        revertPresetId = 100001,
        renamePresetId = 100002,
        savePresetId = 100003,
        deletePresetId = 100004,
        copyPresetId = 100005,
        pastePresetId = 100006,
        newBankId = 100007,
        renameBankId = 100008,
        deleteBankId = 100009,
        firstSaveIntoBankId = 1000000,
        saveIntoNewBankId = 2000000,
        firstOverflowPresetId = 2000001
    };

    /** With `textOnly`, shows the current preset's name in the selector; otherwise rebuilds the whole menu (load,
        edit and create sections) from the banks as they are now. Nothing while a pick of the selector is still to be
        delivered, so the pick is not lost. Allocates. */
    void refreshPresetMenu(bool textOnly);

    /** Appends the "Save into Bank" entries: every writable bank other than the current one (id firstSaveIntoBankId
        + bank index), a separator, then "New Bank..." (saveIntoNewBankId), which opens the create-bank dialog. */
    void populateSaveIntoBankMenu(juce::PopupMenu& menu);

    /** The bank and preset index of a preset id of the menu; false for any other id. */
    bool decodePresetId(int id, int& bankIndex, int& programIndex) const;

    /** Runs `onProceed` at once when `program` is not temporary; otherwise asks whether to discard it ("Warning",
        "Yes" 1 / Return, "No" 0 / Escape) and runs `onProceed` on "Yes", `onCancel` on any other answer. Empty
        continuations are skipped. */
    void evaluateProgramIsTemporary(const Vantor::Program& program, std::function<void()> onProceed,
                                    std::function<void()> onCancel);

    /** Runs `onProceed` at once when bank `bankIndex` holds no preset named `name` (ignoring case); otherwise asks
        whether to overwrite it in the "current" (`isCurrentBank`) or "selected" bank, as above. */
    void evaluateProgramOverwrite(const juce::String& name, int bankIndex, bool isCurrentBank,
                                  std::function<void()> onProceed, std::function<void()> onCancel);

    /** The "Error" box for a preset name that another instance has stored meanwhile; no follow-up. */
    void showPresetNameClash(const juce::String& name);

    // Saving presets and the preset dialogs --------------------------------------------------------------------------
    //
    // Each change re-reads the bank's stored file, applies its one change to that content and rewrites the file, and
    // only after a successful write changes the bank in memory: presets other instances stored meanwhile survive, and
    // a failed write leaves memory and the file as they were. A name that only the file holds is refused as stored by
    // another instance. The dialogs answer only while the preset they were opened for is still the current one.

    /** "Save": writes the current preset's present values into its bank's file (the stored preset of its name takes
        them, or it is added), then makes them the preset's stored values. Broadcasts beforePresetSaved first. Nothing
        for a read-only preset; a failed write shows the save error and leaves the preset modified. */
    void saveCurrentPreset();
    /** "Save into Bank": broadcasts beforePresetCreated and asks for a name; then a copy of the current preset under
        that name goes into bank `bankIndex` and its file, the bank becomes current with the copy applied, the preset
        left behind returns to its stored values and the undo history is cleared. Nothing for an index outside the
        banks. */
    void savePresetIntoBank(int bankIndex);
    /** "New Preset": broadcasts beforePresetCreated and asks for a name; then the playing values are stored under it
        in the current bank and its file and the new preset becomes current without being applied, the one left
        returns to its stored values and the undo history is cleared. Nothing for a read-only bank. */
    void addPreset();
    /** "Rename": asks for the current preset's new name and stores the preset under it; after an agreed overwrite
        the preset that bore the name goes. Nothing is applied and the undo history stays. Nothing for a read-only
        preset. */
    void renamePreset();
    /** "Delete": asks, then removes the current preset from its bank and its file (a preset the file lacks from
        memory only); the preset before it, or the next one for the first, becomes current and is applied. Nothing
        for a read-only preset or a bank of one preset. */
    void removePreset();
    /** "Copy": the first copy puts a copy of the current preset into programClipboard; later ones give the held
        preset the current preset's values and keep its name and flags. */
    void copyPreset();

private:
    /** What a switch continuation captured; it acts only while that preset is still the current one, at that index
        of that bank. */
    struct CapturedPreset
    {
        const Vantor::Program* program = nullptr;
        Vantor::String bankName;
        int programIndex = -1;
    };
    CapturedPreset captureCurrentPreset() const;
    bool isStillCurrent(const CapturedPreset& captured) const;

    int presetIdFor(int bankIndex, int programIndex);
    void switchToNeighbourPreset(int step);
    void pickPreset(int bankIndex, int programIndex);
    void revertCurrentPreset();
    void pasteIntoCurrentPreset();

    void addBank();
    void renameBank();
    void removeBank();
    void answerCreateBank(juce::AlertWindow& dialog, int result, const Vantor::String& bankName);
    void answerRenameBank(juce::AlertWindow& dialog, int result, const Vantor::String& bankName);
    void answerRemoveBank(juce::AlertWindow& dialog, int result, const Vantor::String& bankName);
    /** The error box for a bank name that is taken, by a loaded bank or by a file in the folder (ignoring case). */
    bool refuseTakenBankName(const Vantor::String& name, const DialogOpener& reopen);

    /** Bank and preset index of each overflow id, in id order, as the last full refresh numbered them. */
    std::vector<std::pair<int, int>> overflowPresetIds;

    /** A copy of `stored` as it gets written for `memory`: under `memory`'s name, at its first preset, brought to the
        current version. */
    Vantor::ProgramBank makeWorkingCopy(const Vantor::ProgramBank& memory, const Vantor::ProgramBank& stored);
    /** The error text of a failed write of `bank`'s file: the refusal of a file that could not be read at start-up,
        otherwise `firstLine` with the banks folder's path. */
    juce::String presetFileErrorMessage(const Vantor::ProgramBank& bank, const juce::String& firstLine);
    /** Hides the dialog and shows the current preset's name: the end of an answer that changes nothing. */
    void hideDialogAndShowCurrentName();
    /** The continuations of Save into Bank and of the preset dialogs, once the name is agreed or the question
        answered. */
    void reopenSaveIntoBank(const Vantor::String& bankName);
    void saveIntoBank(const Vantor::String& name, const Vantor::String& bankName);
    void createPreset(const Vantor::String& name);
    void renameCurrentPreset(const Vantor::String& name, const CapturedPreset& renamed);
    void removeCurrentPreset(const CapturedPreset& removed);

    void applyStoredScale();
    void cycleScale();
    void tempoTextChanged();
    void prepareRoutingPopup();
    void showCurrentPresetName();
    bool showsTempo() const;

    DisplayImage backgroundCopy;
};
