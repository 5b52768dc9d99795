// The cabinet panel's menus: library entries grouped by cabinet, the impulse-response files beside the stored one,
// the file chooser and the previous and next buttons of both.

#include "ui/panels/CabinetComponent.h"

#include "app_framework/juce/JuceConversions.h"
#include "core/DirectoryIterator.h"
#include "core/LinkedHashMap.h"
#include "core/Set.h"
#include "product/ZelvikMetadataKeys.h"
#include "ui/toolkit/AlertHelper.h"

namespace {

// Used both to split library names and to join them again in rebuildCabinetMenus, so the two
// operations cannot drift apart. The static is built on the first call.
const Vantor::String& entrySeparator()
{
    static const Vantor::String separator(" - ");
    return separator;
}

// A value that is not a string reads as empty text, so a key cleared by storing an empty Variant
// compares as "nothing chosen".
Vantor::String stringOf(const Vantor::Variant& value)
{
    return value.isString() ? value.getString() : Vantor::String("");
}

// Compares by order, not equality: OpenFailed and every state numbered above it count as failures.
// A new state that is not a failure has to be numbered below OpenFailed.
bool hasFailed(int32_t loadState)
{
    return loadState >= ZelvikCabinetManager::OpenFailed;
}

/** The regular file a metadata value names, or nothing. */
std::optional<juce::File> existingFileOf(const Vantor::Variant& value)
{
    if (!value.isString())
        return std::nullopt;
    const Vantor::File file(value.getString());
    if (!file.isExistingFile())
        return std::nullopt;
    return juce::File(Vantor::toJuceString(file.getPath()));
}

} // namespace

// --- cabinet and microphone ---------------------------------------------------------------------------------------

void CabinetComponent::rebuildCabinetMenus()
{
    // Both boxes are emptied and refilled without notification, so a rebuild is not mistaken for a
    // user's choice and does not write metadata.
    for (ComboBoxWithClickCallback* box : {&cabinetModelBox1, &cabinetModelBox2}) {
        box->clear(juce::dontSendNotification);
        box->addItem("Disconnected", disconnectedId);
        box->addSeparator();
    }
    const Vantor::String stored[2] = {stringOf(metadata(ZelvikMetadataKeys::cab1Model)),
                                      stringOf(metadata(ZelvikMetadataKeys::cab2Model))};
    // Disconnected is the fallback for both boxes. A stored name that matches no menu entry
    // therefore shows as Disconnected, while the metadata itself is left as it was.
    int selected[2] = {disconnectedId, disconnectedId};

    // Without a library the reference list is empty, so no groups form and the later loop that
    // dereferences library is never entered.
    ZelvikCabinetManager* library = getCabinetLibrary();
    const Vantor::Array<ZelvikCabinetManager::CabinetReference> references =
        library != nullptr ? library->getCabinetReferences() : Vantor::Array<ZelvikCabinetManager::CabinetReference>();

    Vantor::LinkedHashMap<Vantor::String, Vantor::Set<Vantor::String>> microphonesByCabinet;
    for (const ZelvikCabinetManager::CabinetReference& reference : references) {
        // Splits a name at the separator: "A - B" becomes cabinet "A" with microphone "B". A name
        // without a separator gets no menu entry.
        const int64_t at = reference.name.indexOf(entrySeparator());
        if (at < 0)
            continue;
        const Vantor::String cabinet = reference.name.substring(0, at).trim(U' ');
        const Vantor::String microphone = reference.name.substring(at + entrySeparator().length()).trim(U' ');
        if (!microphonesByCabinet.containsKey(cabinet))
            microphonesByCabinet.set(cabinet, Vantor::Set<Vantor::String>());
        // Collecting microphones in a set means two references with the same cabinet and
        // microphone give one menu item.
        microphonesByCabinet.get(cabinet).add(microphone);
    }

    for (const auto& group : microphonesByCabinet) {
        juce::PopupMenu submenus[2];
        bool ticked[2] = {false, false};
        for (const Vantor::String& microphone : group.value) {
            // The full name is put together again because the group holds only its two halves,
            // while the library and the stored metadata both use the whole name.
            const Vantor::String fullName = group.key + entrySeparator() + microphone;
            const int index = library->indexOfCabinet(fullName);
            // Blanks around the separator that the trim removed rebuild another name, which the library lacks.
            if (index < 0)
                continue;
            // The id carries the library index, not the position in the menu, because grouping
            // changes the order. Library index 7 gives firstEntryId + 7, and modelBoxChanged
            // subtracts firstEntryId to get 7 back.
            const int id = firstEntryId + index;
            // A cabinet that failed to load stays listed but cannot be picked. This needs
            // indexOfCabinet to count in the same order as the references array fetched above.
            const bool enabled = !hasFailed(references[index].loadState);
            for (int box = 0; box < 2; ++box) {
                const bool isStored = fullName == stored[box];
                submenus[box].addItem(id, Vantor::toJuceString(microphone), enabled, isStored);
                if (isStored) {
                    ticked[box] = true;
                    selected[box] = id;
                }
            }
        }
        const juce::String cabinetText = Vantor::toJuceString(group.key);
        // The submenu's own entry is ticked when it contains the stored microphone, so the user
        // can find the current choice without opening each cabinet.
        cabinetModelBox1.getRootMenu()->addSubMenu(cabinetText, submenus[0], true, nullptr, ticked[0]);
        cabinetModelBox2.getRootMenu()->addSubMenu(cabinetText, submenus[1], true, nullptr, ticked[1]);
    }

    cabinetModelBox1.setSelectedId(selected[0], juce::dontSendNotification);
    cabinetModelBox2.setSelectedId(selected[1], juce::dontSendNotification);
}

// Turns the selected id back into a library name and stores that name. Ids up to disconnectedId
// store an empty Variant instead, which clears the choice.
void CabinetComponent::modelBoxChanged(int cabinet)
{
    const Side side = sideOf(cabinet);
    const int id = side.modelBox.getSelectedId();
    if (id <= disconnectedId) {
        storeMetadata(side.modelKey, Vantor::Variant());
        return;
    }
    ZelvikCabinetManager* library = getCabinetLibrary();
    if (library == nullptr)
        return;
    // The list is fetched afresh, so it may differ from the one the menu was built from; an index
    // that no longer fits is ignored.
    const Vantor::Array<ZelvikCabinetManager::CabinetReference> references = library->getCabinetReferences();
    const int index = id - firstEntryId;
    if (index < 0 || index >= references.count())
        return;
    storeMetadata(side.modelKey, Vantor::Variant(references[index].name));
    repaint();
}

// Moves to the next cabinet for a positive direction and to the previous one for any other value.
// The starting index is -1 when nothing is stored, the name is unknown or there is no library.
void CabinetComponent::stepCabinet(int cabinet, int direction)
{
    const Side side = sideOf(cabinet);
    ZelvikCabinetManager* library = getCabinetLibrary();
    const Vantor::Variant model = metadata(side.modelKey);
    const int current = model.isString() && library != nullptr ? library->indexOfCabinet(model.getString()) : -1;

    // Loads each candidate here, on the message thread: the interface waits for the file, the audio thread does not.
    int target = -1;
    if (library != nullptr)
        target = direction > 0 ? library->getNextCabinetIndex(current, true)
                               : library->getPreviousCabinetIndex(current, true);
    // A negative target means there is no library or it offered no cabinet to move to; the stored
    // model is then cleared, not kept.
    if (target < 0) {
        storeMetadata(side.modelKey, Vantor::Variant());
        return;
    }
    storeMetadata(side.modelKey, Vantor::Variant(library->getCabinetReferences()[target].name));
    repaint();
}

// --- impulse responses --------------------------------------------------------------------------------------------

void CabinetComponent::rebuildImpulseResponseMenu(int cabinet)
{
    const Side side = sideOf(cabinet);
    side.impulseResponseBox.clear(juce::dontSendNotification);
    side.impulseResponseBox.addItem("Load...", loadId);
    side.impulseResponseBox.addSeparator();

    const Vantor::String path = stringOf(metadata(side.pathKey));
    const Vantor::File file(path);
    const bool exists = file.isExistingFile();
    if (exists) {
        side.files.clearAndReserve(16);
        Vantor::DirectoryIterator entries(file.getParentDirectory());
        while (entries.hasNext()) {
            const Vantor::File entry = entries.next();
            if (entry.isDotOrDotDot() || !entry.isExistingFile())
                continue;
            // The extension is compared with its dot and without regard to case, so "Room.WAV" is
            // listed too.
            if (entry.getFileExtension(true).equalsIgnoreCase(Vantor::String(".wav")))
                side.files.add(entry);
        }
        // Sorting has to come before the items are added, since it decides which index each id
        // stands for and the order in which stepping moves.
        if (side.files.count() > 1)
            side.files.sort(Vantor::File::CaseInsensitiveTypeAndNameComparator::getInstance());

        // Zero means no match, and JUCE reserves it for "no item". It remains when the stored file
        // exists but was not listed, for example because of another extension, and the box then
        // shows no selection.
        int selected = 0;
        for (int i = 0; i < side.files.count(); ++i) {
            side.impulseResponseBox.addItem(Vantor::toJuceString(side.files[i].getFileName(false)), firstEntryId + i);
            if (side.files[i].getPath().equalsIgnoreCase(file.getPath()))
                selected = firstEntryId + i;
        }
        if (selected != 0)
            side.impulseResponseBox.setSelectedId(selected, juce::dontSendNotification);
    }

    side.impulseResponseWarning.setTooltip("Error loading IR from path:\n" + Vantor::toJuceString(path) +
                                           ".\nCheck if the file exists on your drive");
    // The warning needs a path that is set but names no existing file. An empty path just means
    // that no impulse response was chosen.
    side.impulseResponseWarning.setVisible(!exists && !path.isEmpty());
}

// Ids below loadId clear the stored path, loadId opens the chooser, and higher ids select from
// side.files.
void CabinetComponent::impulseResponseBoxChanged(int cabinet)
{
    const Side side = sideOf(cabinet);
    const int id = side.impulseResponseBox.getSelectedId();
    if (id < loadId) {
        storeMetadata(side.pathKey, Vantor::Variant());
        return;
    }
    if (id == loadId) {
        chooseFile(cabinet);
        return;
    }
    const int index = id - firstEntryId;
    if (index < 0 || index >= side.files.count())
        return;
    // The application can refuse the file, so the result is checked here. On failure the alert's
    // callback rebuilds the menu, which brings the box back to the path still stored.
    if (application.setMetadata(Vantor::String(side.pathKey), Vantor::Variant(side.files[index].getPath())).failed())
        showInvalidImpulseResponseAlert(cabinet);
    repaint();
}

// The chooser opens at this side's stored file, else at the other side's, else in the documents
// folder. The cabinet argument must be 0 or 1, since 1 - cabinet picks the other side.
void CabinetComponent::chooseFile(int cabinet)
{
    const Side side = sideOf(cabinet);
    const Side other = sideOf(1 - cabinet);
    std::optional<juce::File> start = existingFileOf(metadata(side.pathKey));
    if (!start)
        start = existingFileOf(metadata(other.pathKey));
    if (!start)
        start = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);

    // When this callback is set it replaces the dialog and answers at once, so the result is
    // stored before the method returns.
    if (chooseImpulseResponseFile) {
        storeChosenFile(cabinet, chooseImpulseResponseFile(*start));
        return;
    }
    // The chooser is a member because launchAsync returns while the dialog is still open, and a
    // local object would be destroyed under it.
    fileChooser = std::make_unique<juce::FileChooser>(chooserTitle, *start, "*.wav", true, false, nullptr);
    // The panel may be deleted before the user answers; the SafePointer then turns null and the
    // callback does nothing.
    juce::Component::SafePointer<CabinetComponent> panel(this);
    fileChooser->launchAsync(
        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
        [panel, cabinet](const juce::FileChooser& chooser) {
            if (panel == nullptr)
                return;
            const juce::File result = chooser.getResult();
            // JUCE reports a cancelled dialog as an empty File, which is passed on as "nothing
            // chosen".
            panel->storeChosenFile(cabinet, result == juce::File() ? std::nullopt : std::optional<juce::File>(result));
        });
}

void CabinetComponent::storeChosenFile(int cabinet, std::optional<juce::File> chosen)
{
    const Side side = sideOf(cabinet);
    if (chosen) {
        const Vantor::Variant path(Vantor::fromJuceString(chosen->getFullPathName()));
        if (application.setMetadata(Vantor::String(side.pathKey), path).failed())
            showInvalidImpulseResponseAlert(cabinet);
    }
    // Runs after a cancel too: the box would otherwise still show "Load..." instead of the stored
    // file.
    rebuildImpulseResponseMenu(cabinet);
}

void CabinetComponent::showInvalidImpulseResponseAlert(int cabinet)
{
    // Inside the main editor when the panel is shown there; on its own (as in the tests) the panel holds it.
    juce::Component* parent = findParentApplicationEditor(this);
    if (parent == nullptr)
        parent = this;
    // The alert is answered later, so the panel is held by a SafePointer as in chooseFile. The
    // rebuild on closing drops the refused file from the box.
    juce::Component::SafePointer<CabinetComponent> panel(this);
    AlertHelper::showOneButtonAlert(static_cast<int>(juce::MessageBoxIconType::WarningIcon), invalidFileTitle,
                                    invalidFileMessage, "OK", parent,
                                    juce::ModalCallbackFunction::create([panel, cabinet](int) {
                                        if (panel != nullptr)
                                            panel->rebuildImpulseResponseMenu(cabinet);
                                    }),
                                    nullptr, false, 0);
}

// Steps through side.files as last filled by rebuildImpulseResponseMenu, without reading the
// folder again. Nothing happens if the stored path is not in the list or the list has fewer than
// two files.
void CabinetComponent::stepImpulseResponse(int cabinet, int direction)
{
    const Side side = sideOf(cabinet);
    const Vantor::File file(stringOf(metadata(side.pathKey)));
    int current = -1;
    for (int i = 0; i < side.files.count() && current < 0; ++i)
        if (side.files[i].getPath().equalsIgnoreCase(file.getPath()))
            current = i;
    const int count = side.files.count();
    if (current < 0 || count < 2)
        return;
    // Adding count - 1 steps back without a negative operand for the remainder. With 5 files, back
    // from 0 gives (0 + 4) % 5 = 4, and forward from 4 gives 5 % 5 = 0.
    const int target = (current + (direction > 0 ? 1 : count - 1)) % count;
    // The box moves only once the application has accepted the file, and without notification, so
    // impulseResponseBoxChanged does not store the same path a second time.
    if (application.setMetadata(Vantor::String(side.pathKey), Vantor::Variant(side.files[target].getPath())).wasOk())
        side.impulseResponseBox.setSelectedId(firstEntryId + target, juce::dontSendNotification);
    else
        showInvalidImpulseResponseAlert(cabinet);
}
