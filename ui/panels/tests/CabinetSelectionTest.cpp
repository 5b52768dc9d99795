/*
 * Checks how the cabinet panel's model menus, impulse response menus and step buttons read and
 * write the stored choice of each cabinet. A test puts a value in the metadata, acts on a box, a
 * button or a step method, then compares the metadata and the box's selection. Menus are copied
 * into plain Item trees first, so that texts, ids and ticks can be compared without opening a
 * popup. The first group works on the library's entries, the second on a folder of wave files, and
 * both number their choices from 1000, with id 1 for the fixed first item.
 */
#include "ui/panels/tests/CabinetPanelTestSupport.h"

#include "ui/panels/CabinetComponent.h"

#include <algorithm>
#include <optional>

namespace {

using namespace CabinetTesting;

/** One item of a menu as the box holds it. */
struct Item
{
    // Copied out of the menu, so an Item stays valid after the panel rebuilds that menu.
    std::string text;
    int id;
    bool enabled;
    bool ticked;
    bool separator;
    std::vector<Item> submenu;
};

std::vector<Item> itemsOf(const juce::PopupMenu& menu)
{
    std::vector<Item> items;
    // The iterator is told not to descend; the recursion below does that instead, which keeps the
    // nesting that a recursive iterator would flatten into one sequence.
    for (juce::PopupMenu::MenuItemIterator it(menu, false); it.next();) {
        const juce::PopupMenu::Item& item = it.getItem();
        items.push_back({item.text.toStdString(), item.itemID, item.isEnabled, item.isTicked, item.isSeparator,
                         item.subMenu != nullptr ? itemsOf(*item.subMenu) : std::vector<Item>{}});
    }
    return items;
}

// Cabinet and microphone --------------------------------------------------------------------------------------------

/** The submenu of `cabinet` in `items`, or null. */
const Item* submenuNamed(const std::vector<Item>& items, const std::string& cabinet)
{
    // An item without a submenu is passed over even when its text matches. The result points into
    // the caller's vector, which therefore has to be a named variable that outlives the pointer.
    for (const Item& item : items)
        if (item.text == cabinet && !item.submenu.empty())
            return &item;
    return nullptr;
}

TEST_F(CabinetPanelTest, ModelMenusGroupTheEntriesByCabinet)
{
    build();
    panel->rebuildCabinetMenus();
    // The library keeps its own order (these names are none of its known cabinets or microphones, so their order
    // among themselves is its sort's); the submenus follow the first appearance of each cabinet in it.
    const std::string firstCabinet = entryName(0).substr(0, 2);
    // Only two cabinets exist in the three names, so the second is whichever one the library did
    // not put first.
    const std::string secondCabinet = firstCabinet == "C1" ? "C2" : "C1";
    for (ComboBoxWithClickCallback* box : {&panel->cabinetModelBox1, &panel->cabinetModelBox2}) {
        const std::vector<Item> items = itemsOf(*box->getRootMenu());
        // Four top-level items: "Disconnected", a separator and one submenu for each of the two
        // cabinets. The three entries themselves sit one level down.
        ASSERT_EQ(items.size(), 4u);
        EXPECT_EQ(items[0].text, "Disconnected");
        EXPECT_EQ(items[0].id, 1);
        EXPECT_TRUE(items[1].separator);
        EXPECT_EQ(items[2].text, firstCabinet);
        EXPECT_EQ(items[3].text, secondCabinet);
        // The cabinet rows only open submenus, so they carry id 0, which JUCE reserves for items
        // that cannot be chosen.
        EXPECT_EQ(items[2].id, 0);
        EXPECT_EQ(items[3].id, 0);

        const Item* c1 = submenuNamed(items, "C1");
        ASSERT_NE(c1, nullptr);
        ASSERT_EQ(c1->submenu.size(), 2u);
        // Microphones follow the library's order too, so the expected first one is worked out from
        // the two indices instead of being assumed.
        EXPECT_EQ(c1->submenu[0].text, indexOf("C1 - M1") < indexOf("C1 - M2") ? "M1" : "M2");
        for (const Item& microphone : c1->submenu) {
            EXPECT_EQ(microphone.id, idOf("C1 - " + microphone.text));
            EXPECT_TRUE(microphone.enabled);
        }
        const Item* c2 = submenuNamed(items, "C2");
        ASSERT_NE(c2, nullptr);
        ASSERT_EQ(c2->submenu.size(), 1u);
        EXPECT_EQ(c2->submenu[0].text, "M1");
        EXPECT_EQ(c2->submenu[0].id, idOf("C2 - M1"));
    }
    // The library puts every entry at 1000 + its index.
    std::vector<int> ids{idOf("C1 - M1"), idOf("C1 - M2"), idOf("C2 - M1")};
    // Which name has which id depends on the library's order, so only the sorted set is compared
    // with fixed numbers.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{1000, 1001, 1002}));
}

TEST_F(CabinetPanelTest, TheStoredModelIsTickedAndSelected)
{
    build();
    ASSERT_TRUE(setMetadata("Cab1Model", text("C1 - M2")));
    ASSERT_TRUE(setMetadata("Cab2Model", Vantor::Variant()));
    // Runs the hook of the first box alone; the second box is expected to show its own stored
    // value as well.
    panel->cabinetModelBox1.onBeforePopup();
    EXPECT_EQ(panel->cabinetModelBox1.getSelectedId(), idOf("C1 - M2"));
    EXPECT_EQ(panel->cabinetModelBox2.getSelectedId(), 1);

    const std::vector<Item> first = itemsOf(*panel->cabinetModelBox1.getRootMenu());
    const Item* c1 = submenuNamed(first, "C1");
    const Item* c2 = submenuNamed(first, "C2");
    ASSERT_NE(c1, nullptr);
    ASSERT_NE(c2, nullptr);
    // The tick appears on both levels: on the cabinet's row and on the microphone within it.
    EXPECT_TRUE(c1->ticked);
    EXPECT_FALSE(c2->ticked);
    for (const Item& microphone : c1->submenu)
        EXPECT_EQ(microphone.ticked, microphone.text == "M2") << microphone.text;
    // With a void model the second box selects id 1, "Disconnected", but none of its items is
    // ticked, that one included.
    for (const Item& item : itemsOf(*panel->cabinetModelBox2.getRootMenu())) {
        EXPECT_FALSE(item.ticked) << item.text;
        for (const Item& microphone : item.submenu)
            EXPECT_FALSE(microphone.ticked);
    }
}

TEST_F(CabinetPanelTest, NamesThatDoNotSplitCleanlyGetNoItem)
{
    // All three files become library entries, as build() checks the count, but only the first name
    // has exactly one space on either side of the dash. The second lacks the space after it, and
    // the third leaves spare spaces around both halves.
    build({"C1 - M1", "C1 -M3", "C1  -  M3"});
    panel->refresh();
    const std::vector<Item> items = itemsOf(*panel->cabinetModelBox1.getRootMenu());
    // "Disconnected", the separator and the single cabinet "C1"; neither odd name adds a row of
    // its own.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[2].text, "C1");
    ASSERT_EQ(items[2].submenu.size(), 1u);
    EXPECT_EQ(items[2].submenu[0].text, "M1");
}

TEST_F(CabinetPanelTest, ChoosingAnItemStoresItsEntryAndDisconnectedStoresVoid)
{
    build();
    panel->rebuildCabinetMenus();
    // A synchronous notification runs the box's change callback before the call returns, so the
    // metadata can be read straight away. Id 1002 stands for index 1002 - 1000 = 2.
    panel->cabinetModelBox1.setSelectedId(1002, juce::sendNotificationSync);
    EXPECT_EQ(storedText("Cab1Model"), entryName(2));

    panel->cabinetModelBox1.setSelectedId(1, juce::sendNotificationSync);
    EXPECT_TRUE(metadata("Cab1Model").isVoid());

    panel->cabinetModelBox2.setSelectedId(1000, juce::sendNotificationSync);
    EXPECT_EQ(storedText("Cab2Model"), entryName(0));
    // The second box must write its own key only: the first cabinet stays disconnected.
    EXPECT_TRUE(metadata("Cab1Model").isVoid());
}

TEST_F(CabinetPanelTest, NextWrapsAndPreviousWithoutAModelStartsAtTheLast)
{
    build();
    ASSERT_TRUE(setMetadata("Cab1Model", text(entryName(2))));
    panel->nextMicButton1.triggerClick();
    // JUCE's triggerClick only posts the click, so nothing is stored until the messages have been
    // delivered.
    PanelTesting::deliverPendingMessages(10);
    EXPECT_EQ(storedText("Cab1Model"), entryName(0));

    panel->previousMicButton1.triggerClick();
    PanelTesting::deliverPendingMessages(10);
    EXPECT_EQ(storedText("Cab1Model"), entryName(2));

    ASSERT_TRUE(setMetadata("Cab2Model", Vantor::Variant()));
    // The first argument is the zero-based cabinet, so 1 works on Cab2Model; the second is the
    // direction. With nothing stored, going back lands on the last of the three entries, index 2,
    // and the next step forward wraps to 0.
    panel->stepCabinet(1, -1);
    EXPECT_EQ(storedText("Cab2Model"), entryName(2));
    panel->stepCabinet(1, 1);
    EXPECT_EQ(storedText("Cab2Model"), entryName(0));
}

TEST_F(CabinetPanelTest, AFailingEntryIsSkippedDisabledAndStaysFailed)
{
    build(threeEntries(), true);
    const int broken = indexOf(brokenName);
    ASSERT_GE(broken, 0);
    const int count = library->getNumCabinets();
    // The entry before the broken one, so that next has to pass it.
    const int before = (broken + count - 1) % count;
    ASSERT_TRUE(setMetadata("Cab1Model", text(entryName(before))));
    panel->stepCabinet(0, 1);
    EXPECT_EQ(storedText("Cab1Model"), entryName((broken + 1) % count));
    // Stepping onto the entry tried to load it, and the failure is kept in the library. The
    // comparison accepts OpenFailed and any state ordered after it.
    EXPECT_GE(library->getCabinetReferences()[broken].loadState, ZelvikCabinetManager::OpenFailed);

    panel->rebuildCabinetMenus();
    // Without this flag the loop would pass silently if the broken entry had no menu item at all.
    bool found = false;
    for (const Item& cabinet : itemsOf(*panel->cabinetModelBox1.getRootMenu()))
        for (const Item& microphone : cabinet.submenu)
            if (microphone.id == CabinetComponent::firstEntryId + broken) {
                found = true;
                EXPECT_FALSE(microphone.enabled);
            }
    EXPECT_TRUE(found);

    // A broken name can still be stored directly; stepping is what passes over it. The panel then
    // shows the trouble on its next idle pass, with the warning icon and the name dimmed to 0.4.
    ASSERT_TRUE(setMetadata("Cab1Model", text(brokenName)));
    panel->onIdle();
    EXPECT_TRUE(panel->cabinetWarningIcon1.isVisible());
    EXPECT_FLOAT_EQ(panel->cabinetNameLabel1.getAlpha(), 0.4f);
    // Stepping back starts from the broken entry itself and reaches its predecessor. The failed
    // state must survive this second step.
    panel->stepCabinet(0, -1);
    EXPECT_EQ(storedText("Cab1Model"), entryName(before));
    EXPECT_GE(library->getCabinetReferences()[broken].loadState, ZelvikCabinetManager::OpenFailed);
}

TEST_F(CabinetPanelTest, WithEveryEntryFailedNextStoresVoid)
{
    // The explicit empty list replaces the default names, leaving the broken file as the sole
    // entry. The stored "C1 - M1" is thus not in the library either.
    build({}, true);
    ASSERT_TRUE(setMetadata("Cab1Model", text("C1 - M1")));
    // The search has to end after trying the entries once round; finding none that loads, it
    // clears the model. The second step repeats this from a void model.
    panel->stepCabinet(0, 1);
    EXPECT_TRUE(metadata("Cab1Model").isVoid());
    panel->stepCabinet(0, -1);
    EXPECT_TRUE(metadata("Cab1Model").isVoid());
}

// Impulse responses -------------------------------------------------------------------------------------------------

/** A folder with b.WAV, A.wav, c.aif and a subfolder d.wav beside the panel's library. */
class ImpulseResponseTest : public CabinetPanelTest
{
protected:
    void SetUp() override
    {
        // The base class installs the archives before build() makes the panel, so its SetUp has to
        // come first.
        CabinetPanelTest::SetUp();
        folder = temp.path() / "IRs";
        // A folder whose name ends in .wav checks that the listing takes files only; b.WAV checks
        // that the extension's case does not matter, and c.aif that other extensions are left out
        // even with wave content.
        fs::create_directories(folder / "d.wav");
        for (const char* name : {"b.WAV", "A.wav", "c.aif"})
            writeBytes(folder / name, impulseResponseWave());
        build();
    }

    // Gives the full path in the form that the metadata stores and the assertions compare.
    std::string path(const char* name) const { return (folder / name).string(); }

    fs::path folder;
};

TEST_F(ImpulseResponseTest, TheMenuListsTheWaveFilesBesideTheStoredOne)
{
    ASSERT_TRUE(setMetadata("Cab1IRPath", text(path("A.wav"))));
    panel->impulseResponseBox1.onBeforePopup();
    const std::vector<Item> items = itemsOf(*panel->impulseResponseBox1.getRootMenu());
    // "Load...", the separator and two files. They are sorted without regard to case, so "A" gets
    // 1000 and "b" 1001, and they are shown without extension.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].text, "Load...");
    EXPECT_EQ(items[0].id, 1);
    EXPECT_TRUE(items[1].separator);
    EXPECT_EQ(items[2].text, "A");
    EXPECT_EQ(items[2].id, 1000);
    EXPECT_EQ(items[3].text, "b");
    EXPECT_EQ(items[3].id, 1001);
    EXPECT_EQ(panel->impulseResponseBox1.getSelectedId(), 1000);
    EXPECT_FALSE(panel->impulseResponseWarningIcon1.isVisible());
}

TEST_F(ImpulseResponseTest, NextWrapsAndASingleFileDoesNothing)
{
    ASSERT_TRUE(setMetadata("Cab1IRPath", text(path("b.WAV"))));
    panel->rebuildImpulseResponseMenu(0);
    // b.WAV is the last of two, so next wraps to A.wav; the step back from there wraps to b.WAV
    // again. Both the stored path and the box's selection must move.
    panel->nextImpulseResponseButton1.triggerClick();
    PanelTesting::deliverPendingMessages(10);
    EXPECT_EQ(storedText("Cab1IRPath"), path("A.wav"));
    EXPECT_EQ(panel->impulseResponseBox1.getSelectedId(), 1000);
    panel->stepImpulseResponse(0, -1);
    EXPECT_EQ(storedText("Cab1IRPath"), path("b.WAV"));
    EXPECT_EQ(panel->impulseResponseBox1.getSelectedId(), 1001);

    ASSERT_TRUE(setMetadata("Cab1IRPath", text(path("A.wav"))));
    // Leaves A.wav as the only wave file. The rebuild afterwards reads the folder again, and a
    // step in either direction must then keep path and selection as they are.
    fs::remove(folder / "b.WAV");
    panel->rebuildImpulseResponseMenu(0);
    panel->stepImpulseResponse(0, 1);
    panel->stepImpulseResponse(0, -1);
    EXPECT_EQ(storedText("Cab1IRPath"), path("A.wav"));
    EXPECT_EQ(panel->impulseResponseBox1.getSelectedId(), 1000);
}

TEST_F(ImpulseResponseTest, AMissingFileWarnsWithItsPathAndAnEmptyPathDoesNot)
{
    panel->rebuildImpulseResponseMenu(0);
    EXPECT_FALSE(panel->impulseResponseWarningIcon1.isVisible());

    const fs::path gone = folder / "gone.wav";
    // The file has to be real while its path is being stored; deleting it afterwards leaves a
    // stored path that points at nothing.
    writeBytes(gone, impulseResponseWave());
    ASSERT_TRUE(setMetadata("Cab1IRPath", text(gone.string())));
    fs::remove(gone);
    panel->rebuildImpulseResponseMenu(0);
    EXPECT_TRUE(panel->impulseResponseWarningIcon1.isVisible());
    EXPECT_EQ(panel->impulseResponseWarningIcon1.getTooltip(), "Error loading IR from path:\n" +
                                                                   juce::String(gone.string()) +
                                                                   ".\nCheck if the file exists on your drive");
    const std::vector<Item> items = itemsOf(*panel->impulseResponseBox1.getRootMenu());
    // A.wav and b.WAV are still in that folder, yet they are not listed once the stored file
    // itself is gone. With no selection the box falls back to its placeholder text.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].text, "Load...");
    EXPECT_EQ(panel->impulseResponseBox1.getSelectedId(), 0);
    EXPECT_EQ(panel->impulseResponseBox1.getTextWhenNothingSelected(), "No external IR selected");
}

TEST_F(ImpulseResponseTest, LoadStartsInTheDocumentsFolderAndACancelChangesNothing)
{
    std::vector<juce::File> asked;
    // Replaces the file dialog: it records where the dialog would have started, and an empty
    // optional stands for a cancel.
    panel->chooseImpulseResponseFile = [&asked](const juce::File& start) -> std::optional<juce::File> {
        asked.push_back(start);
        return std::nullopt;
    };
    panel->impulseResponseBox1.setSelectedId(1, juce::sendNotificationSync);
    ASSERT_EQ(asked.size(), 1u);
    // Neither cabinet has a stored path yet, so there is no better place to start.
    EXPECT_EQ(asked[0], juce::File::getSpecialLocation(juce::File::userDocumentsDirectory));
    EXPECT_TRUE(metadata("Cab1IRPath").isVoid());
    // Rebuilt: nothing selected again.
    EXPECT_EQ(panel->impulseResponseBox1.getSelectedId(), 0);

    // With the other cabinet's file stored, the chooser starts there.
    ASSERT_TRUE(setMetadata("Cab2IRPath", text(path("b.WAV"))));
    // Choosing id 1 notifies again only because the cancel reset the selection to 0; a JUCE combo
    // box sends nothing when its selection does not change.
    panel->impulseResponseBox1.setSelectedId(1, juce::sendNotificationSync);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].getFullPathName(), juce::String(path("b.WAV")));
}

TEST_F(ImpulseResponseTest, AChosenFileIsStoredListedAndSelected)
{
    panel->chooseImpulseResponseFile = [this](const juce::File&) -> std::optional<juce::File> {
        return juce::File(juce::String(path("b.WAV")));
    };
    panel->impulseResponseBox2.setSelectedId(1, juce::sendNotificationSync);
    EXPECT_EQ(storedText("Cab2IRPath"), path("b.WAV"));
    // Storing the path also fills the list from the file's folder, where b.WAV comes second after
    // A.wav.
    EXPECT_EQ(panel->impulseResponseBox2.getSelectedId(), 1001);
    EXPECT_EQ(panel->impulseResponseBox2.getText(), "b");
}

TEST_F(ImpulseResponseTest, ChoosingAListedFileStoresItAndClearingTheSelectionStoresVoid)
{
    ASSERT_TRUE(setMetadata("Cab2IRPath", text(path("A.wav"))));
    panel->rebuildImpulseResponseMenu(1);
    panel->impulseResponseBox2.setSelectedId(1001, juce::sendNotificationSync);
    EXPECT_EQ(storedText("Cab2IRPath"), path("b.WAV"));
    EXPECT_TRUE(metadata("Cab1IRPath").isVoid());

    // Id 0 is JUCE's "nothing selected", and clearing the box clears the stored path with it.
    panel->impulseResponseBox2.setSelectedId(0, juce::sendNotificationSync);
    EXPECT_TRUE(metadata("Cab2IRPath").isVoid());
}

TEST_F(ImpulseResponseTest, ARefusedFileShowsOneErrorAlertThenTheStoredFile)
{
    // Starts as a RIFF file but has "JUNK" where "WAVE" belongs, so the name looks right while the
    // content cannot be loaded.
    writeBytes(folder / "bad.wav", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'J', 'U', 'N', 'K'});
    ASSERT_TRUE(setMetadata("Cab1IRPath", text(path("A.wav"))));
    panel->rebuildImpulseResponseMenu(0);
    panel->chooseImpulseResponseFile = [this](const juce::File&) -> std::optional<juce::File> {
        return juce::File(juce::String(path("bad.wav")));
    };
    panel->impulseResponseBox1.setSelectedId(1, juce::sendNotificationSync);
    // The refusal must leave the path stored earlier untouched.
    EXPECT_EQ(storedText("Cab1IRPath"), path("A.wav"));

    std::vector<juce::AlertWindow*> alerts;
    // The alert is a child of the panel instead of a desktop window, so it can be found among the
    // panel's children.
    for (juce::Component* child : panel->getChildren())
        if (auto* alert = dynamic_cast<juce::AlertWindow*>(child))
            alerts.push_back(alert);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->getName(), "Error");
    EXPECT_STREQ(CabinetComponent::invalidFileMessage, "The selected audio file format is not valid for this plug-in.");
    ASSERT_EQ(alerts[0]->getNumButtons(), 1);
    int okButtons = 0;
    for (juce::Component* child : alerts[0]->getChildren())
        if (auto* button = dynamic_cast<juce::Button*>(child); button != nullptr && button->getButtonText() == "OK")
            ++okButtons;
    EXPECT_EQ(okButtons, 1);
    EXPECT_TRUE(alerts[0]->isCurrentlyModal());

    // Puts the box on an id that no file has, since the three wave names reach 1002 at most.
    // Closing the alert must then bring the selection back to the stored file, which would go
    // unnoticed if the box already showed it.
    panel->impulseResponseBox1.setSelectedId(1003, juce::dontSendNotification);
    alerts[0]->exitModalState(0);
    // JUCE reports the end of a modal state through the message loop, so the box is restored only
    // once messages have run.
    PanelTesting::deliverPendingMessages(30);
    EXPECT_EQ(panel->impulseResponseBox1.getSelectedId(), 1000);
    EXPECT_EQ(panel->impulseResponseBox1.getText(), "A");
}

} // namespace
