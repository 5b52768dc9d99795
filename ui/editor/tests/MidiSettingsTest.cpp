/*
 * Drives the footer's MIDI settings popup as a user would: clicks on cells and buttons, incoming
 * control changes, and a file chooser replaced by a function. A typical test shows the editor,
 * makes bindings, opens the popup, acts on a cell and then compares the places that have to agree:
 * the table's rows, the handler's bindings and the global bindings file. Bindings that arrive by
 * MIDI learn while the popup is open are read again with refreshTables. The tests on sort order
 * and on message and content texts need no editor and work on plain rows or values.
 */
#include "ui/editor/tests/FooterTestSupport.h"

#include "core/JSON.h"

namespace {

using namespace FooterTesting;
using MidiSettingsTableCommons::DataEntry;
using MidiSettingsTableCommons::MidiBindingActionButton;
using MidiSettingsTableCommons::MidiValueSlider;

class MidiSettingsTest : public FooterTest
{
protected:
    MidiSettingsComponent& popup() { return footer().midiSettingsPopup; }

    void openPopup()
    {
        click(footer().midiSettingsButton);
        // isShowing needs the whole chain of parents to be visible on screen, so showEditor has to
        // run before this helper. ASSERT leaves the function it stands in, which is why this one
        // returns void.
        ASSERT_TRUE(popup().isShowing());
    }

    /** The texts of the first column, in the table's order. */
    static std::vector<juce::String> names(const MidiSettingsTableCommons::BindingsTable& table)
    {
        std::vector<juce::String> result;
        for (int i = 0; i < table.getEntries().count(); ++i)
            result.push_back(MidiSettingsTableCommons::toText(table.getEntries()[i].name));
        return result;
    }

    template <typename Cell>
    static Cell* cell(juce::TableListBox& table, int column, int row)
    {
        // Null when the cell holds another type of component, and also when the table has no
        // component for it, as can happen in JUCE for rows scrolled out of view. Column ids start
        // at 1.
        return dynamic_cast<Cell*>(table.getCellComponent(column, row));
    }

    static juce::String cellText(juce::TableListBox& table, int column, int row)
    {
        if (auto* label = cell<juce::Label>(table, column, row))
            return label->getText();
        if (auto* button = cell<juce::Button>(table, column, row))
            return button->getButtonText();
        // Differs from the texts the tests expect, "None" and the dashes among them, so a missing
        // cell fails a comparison instead of passing for an empty one.
        return "<no cell>";
    }

    /** The row of `table` whose first column reads `name`, or -1. */
    static int rowOf(const MidiSettingsTableCommons::BindingsTable& table, const juce::String& name)
    {
        const auto all = names(table);
        // A tap binding adds " [TAP]" to the text of its name, so both spellings find the row.
        // Where a name occurs twice, the first row wins.
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i] == name || all[i] == name + " [TAP]")
                return static_cast<int>(i);
        return -1;
    }

    /** The error alert the popup shows, or null. */
    juce::AlertWindow* errorAlert()
    {
        // The alert is a child of the popup. One that is still a child but hidden does not count,
        // so a closed alert is not reported.
        for (juce::Component* child : popup().getChildren())
            if (auto* alert = dynamic_cast<juce::AlertWindow*>(child); alert != nullptr && alert->isVisible())
                return alert;
        return nullptr;
    }

    // JUCE returns an empty string for a file that does not exist, so comparing texts does not by
    // itself prove that the file is there.
    static juce::String fileText(const juce::File& file) { return file.loadFileAsString(); }
};

// Rows and cells ---------------------------------------------------------------------------------------------------

TEST_F(MidiSettingsTest, WithoutGlobalBindingsTheSpecialTableListsFourPlaceholders)
{
    showEditor();
    openPopup();
    MidiSettingsSpecialBindingsTableListBox& table = popup().specialTable;
    EXPECT_EQ(names(table),
              (std::vector<juce::String>{"Preset - Next", "Preset - Previous", "Tap Tempo", "Tuner - Show/Hide"}));
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(cellText(table, 2, row), "None");
        EXPECT_EQ(cellText(table, 3, row), " -");
        auto* remove = cell<MidiBindingActionButton>(table, 4, row);
        ASSERT_NE(remove, nullptr);
        EXPECT_EQ(remove->getButtonText(), "Remove");
        EXPECT_FALSE(remove->isEnabled());
        // JUCE keeps a component's opacity in 8 bits, so 0.5 comes back as a neighbouring step;
        // one step, 1/255, is allowed.
        EXPECT_NEAR(remove->getAlpha(), 0.5f, 1.0f / 255.0f);
    }
    EXPECT_EQ(popup().globalTable.getNumRows(), 0);
}

TEST_F(MidiSettingsTest, BindingTapTempoReplacesItsPlaceholderAndRemovingItBringsItBack)
{
    showEditor();
    openPopup();
    MidiSettingsSpecialBindingsTableListBox& table = popup().specialTable;
    const int tapRow = rowOf(table, "Tap Tempo");
    ASSERT_GE(tapRow, 0);
    click(*cell<MidiBindingActionButton>(table, 2, tapRow));
    ASSERT_TRUE(application->isMidiLearning());
    controlChange(64);
    // The new binding came in by MIDI, not through the popup, so the test has the tables read the
    // bindings again.
    popup().refreshTables();
    // Still four: the binding stands in for its placeholder and is not a fifth row. The row is
    // looked up again below instead of reusing tapRow, since a refresh may reorder the rows.
    EXPECT_EQ(names(table).size(), 4u);
    EXPECT_EQ(cellText(table, 2, rowOf(table, "Tap Tempo")), "CC # 64");
    const juce::String bound = fileText(globalBindingsFile());
    EXPECT_TRUE(bound.contains("64")) << bound;

    auto* remove = cell<MidiBindingActionButton>(table, 4, rowOf(table, "Tap Tempo"));
    ASSERT_NE(remove, nullptr);
    ASSERT_TRUE(remove->isEnabled());
    click(*remove);
    // No refreshTables this time: the remove button has to update the table itself. The handler
    // and the file are checked after it, because all three have to agree.
    EXPECT_EQ(cellText(table, 2, rowOf(table, "Tap Tempo")), "None");
    EXPECT_EQ(handler().findBinding(Vantor::MidiBindingScope::global, Vantor::MidiMessageKind::controlChange,
                                    Vantor::MidiBinding::tapTempo, 64),
              nullptr);
    EXPECT_NE(fileText(globalBindingsFile()), bound);
    EXPECT_FALSE(fileText(globalBindingsFile()).contains("64"));
}

TEST_F(MidiSettingsTest, AUserSelectedPresetShowsItsBankAndPreset)
{
    showEditor();
    Vantor::VariantObject preset;
    preset.setProperty(Vantor::String("Bank"), Vantor::Variant("Factory"));
    preset.setProperty(Vantor::String("Preset"), Vantor::Variant("Lead"));
    bindGlobally(Vantor::MidiBinding::presetUserSelected, 30, Vantor::Variant(preset));
    openPopup();
    MidiSettingsSpecialBindingsTableListBox& table = popup().specialTable;
    const int row = rowOf(table, "Preset - User selected");
    ASSERT_GE(row, 0);
    EXPECT_EQ(cellText(table, 3, row), "Factory : Lead");
    // Four placeholders and this row: a user selected preset has no placeholder of its own to
    // replace.
    EXPECT_EQ(names(table).size(), 5u);
}

TEST(MidiSettingsContentTest, DataOfAnotherShapeShowsADash)
{
    Vantor::VariantObject numbers;
    numbers.setProperty(Vantor::String("Bank"), Vantor::Variant(1.0));
    numbers.setProperty(Vantor::String("Preset"), Vantor::Variant("Lead"));
    Vantor::VariantObject bankOnly;
    bankOnly.setProperty(Vantor::String("Bank"), Vantor::Variant("Factory"));
    // Both properties have to be strings: one object has a number for the bank, the other lacks
    // the preset. The plain text looks like the finished display, yet it is not taken either.
    for (const Vantor::Variant& data :
         {Vantor::Variant(), Vantor::Variant("Factory : Lead"), Vantor::Variant(numbers), Vantor::Variant(bankOnly)})
        EXPECT_EQ(MidiSettingsSpecialBindingsTableListBox::getContentText(data), " -");
}

TEST_F(MidiSettingsTest, ATapBindingShowsTapAndNoRange)
{
    showEditor();
    bindGlobally(FooterComponent::outputLevelParameter, 11, {}, true);
    openPopup();
    MidiSettingsTableListBox& table = popup().globalTable;
    ASSERT_EQ(table.getNumRows(), 1);
    // A tap binding has no sliders in columns 3 and 4, just a dash, here without the leading space
    // the special table puts before its own.
    EXPECT_EQ(cellText(table, 1, 0), "Output Level [TAP]");
    EXPECT_EQ(cellText(table, 3, 0), "-");
    EXPECT_EQ(cellText(table, 4, 0), "-");
}

TEST_F(MidiSettingsTest, SortingByMessageIsTextualBothWays)
{
    showEditor();
    // By name the control-change-7 row comes first.
    bindGlobally(FooterComponent::gateThresholdParameter, 7);
    bindGlobally(FooterComponent::outputLevelParameter, 10);
    openPopup();
    MidiSettingsTableListBox& table = popup().globalTable;
    ASSERT_EQ(table.getNumRows(), 2);
    // Makes sure that the rows start the other way round; otherwise the first check after sorting
    // would pass without any sorting.
    ASSERT_EQ(cellText(table, 2, 0), "CC # 7");
    table.getHeader().setSortColumnId(2, true);
    // The header reports a new sort column asynchronously, so the rows move only once the pending
    // messages are delivered.
    ToolkitTesting::deliverPendingMessages(20);
    // Text order compares character by character: "1" comes before "7", so "CC # 10" precedes "CC
    // # 7" although 10 is greater.
    EXPECT_EQ(cellText(table, 2, 0), "CC # 10");
    EXPECT_EQ(cellText(table, 2, 1), "CC # 7");
    table.getHeader().setSortColumnId(2, false);
    ToolkitTesting::deliverPendingMessages(20);
    EXPECT_EQ(cellText(table, 2, 0), "CC # 7");
    EXPECT_EQ(cellText(table, 2, 1), "CC # 10");
}

struct OrderRow
{
    const char* name;
    DataEntry first;
    DataEntry second;
    bool byMessage;
};

DataEntry entry(const char* name, int32_t type = DataEntry::controlChange, int number = 1)
{
    DataEntry row;
    row.name = Vantor::String(name);
    row.messageType = type;
    row.number = static_cast<uint8_t>(number);
    return row;
}

class MidiSettingsOrderTest : public ::testing::TestWithParam<OrderRow>
{};

TEST_P(MidiSettingsOrderTest, OrdersTheFirstRowBeforeTheSecond)
{
    // The two comparators are different classes, and the conditional operator needs one common
    // type; the cast to the base gives it that.
    const MidiSettingsTableCommons::MidiBindingsComparator& comparator =
        GetParam().byMessage ? static_cast<const MidiSettingsTableCommons::MidiBindingsComparator&>(
                                   MidiSettingsTableCommons::MidiBindingsMidiMessageComparator::getInstance())
                             : MidiSettingsTableCommons::MidiBindingsParameterNameComparator::getInstance();
    // A pair is compared both ways round and a row with itself, because a sort needs consistent
    // answers: swapped operands swap the sign, and equal rows give 0.
    EXPECT_EQ(comparator.compare(GetParam().first, GetParam().second), -1);
    EXPECT_EQ(comparator.compare(GetParam().second, GetParam().first), 1);
    EXPECT_EQ(comparator.compare(GetParam().first, GetParam().first), 0);
}

// Names go by character code, so "Zeta" comes before "alpha". By message it is the displayed text
// that counts, which puts "None" between "CC # 99" and "PC # 1", and "CC # 10" before "CC # 7".
INSTANTIATE_TEST_SUITE_P(Table, MidiSettingsOrderTest,
                         ::testing::Values(OrderRow{"CapitalsFirst", entry("Amp/Gain"), entry("amp/Bass"), false},
                                           OrderRow{"CapitalBeforeAnySmallLetter", entry("Zeta"), entry("alpha"),
                                                    false},
                                           OrderRow{"TenBeforeSeven", entry("x", DataEntry::controlChange, 10),
                                                    entry("x", DataEntry::controlChange, 7), true},
                                           OrderRow{"ControlChangeBeforeNone", entry("x", DataEntry::controlChange, 99),
                                                    entry("x", DataEntry::noMessage, 255), true},
                                           OrderRow{"NoneBeforeProgramChange", entry("x", DataEntry::noMessage, 255),
                                                    entry("x", DataEntry::programChange, 1), true}),
                         [](const ::testing::TestParamInfo<OrderRow>& info) { return std::string(info.param.name); });

struct MessageTextRow
{
    const char* name;
    int32_t type;
    int number;
    const char* text;
};

class MidiSettingsMessageTextTest : public ::testing::TestWithParam<MessageTextRow>
{};

TEST_P(MidiSettingsMessageTextTest, NamesTheMessage)
{
    EXPECT_EQ(entry("x", GetParam().type, GetParam().number).getMidiMessageText(), GetParam().text);
}

// A number above 127 reads "None", in these rows with type 0 and type 3. Up to 127 the type picks
// the prefix: type 3 has an empty one and leaves " # 5", and the unknown type 4 gives "N.A."
// without the number.
INSTANTIATE_TEST_SUITE_P(
    Table, MidiSettingsMessageTextTest,
    ::testing::Values(MessageTextRow{"ControlChange", 0, 7, "CC # 7"}, MessageTextRow{"ProgramChange", 1, 0, "PC # 0"},
                      MessageTextRow{"Expression", 2, 127, "EXP # 127"}, MessageTextRow{"NoType", 3, 5, " # 5"},
                      MessageTextRow{"UnknownType", 4, 5, "N.A."}, MessageTextRow{"NumberTooLarge", 0, 128, "None"},
                      MessageTextRow{"Placeholder", 3, 255, "None"}),
    [](const ::testing::TestParamInfo<MessageTextRow>& info) { return std::string(info.param.name); });

// Editing ----------------------------------------------------------------------------------------------------------

TEST_F(MidiSettingsTest, AMinDragWritesOnlyWhenItEndsAndMayPassMax)
{
    showEditor();
    bindGlobally(FooterComponent::outputLevelParameter, 7);
    openPopup();
    MidiSettingsTableListBox& table = popup().globalTable;
    // Looks the binding up again at each call, so the checks read the handler's present state and
    // not a pointer kept from before a write.
    const auto binding = [this] {
        return handler().findBinding(Vantor::MidiBindingScope::global, Vantor::MidiMessageKind::controlChange,
                                     FooterComponent::outputLevelParameter, 7);
    };
    // `during` runs between the drag and the release, the moment when slider and binding may
    // differ.
    const auto drag = [](MidiValueSlider& slider, float fromX, float toX, const std::function<void()>& during) {
        const float y = slider.getHeight() / 2.0f;
        const juce::Point<float> start(fromX, y), end(toX, y);
        const auto mods = juce::ModifierKeys::leftButtonModifier;
        slider.mouseDown(ToolkitTesting::mouseEvent(slider, mods, start, start));
        slider.mouseDrag(ToolkitTesting::mouseEvent(slider, mods, end, start, 1, true));
        during();
        slider.mouseUp(ToolkitTesting::mouseEvent(slider, mods, end, start, 1, true));
    };

    MidiValueSlider* maxSlider = cell<MidiValueSlider>(table, 4, 0);
    ASSERT_NE(maxSlider, nullptr);
    EXPECT_TRUE(maxSlider->isMax);
    // Pulls the maximum down first, below 0.2, so that the minimum, dragged above 0.9 afterwards,
    // has something to pass.
    drag(*maxSlider, 100.0f, 0.0f, [] {});
    const float max = binding()->max;
    EXPECT_LT(max, 0.2f);

    MidiValueSlider* minSlider = cell<MidiValueSlider>(table, 3, 0);
    ASSERT_NE(minSlider, nullptr);
    EXPECT_FALSE(minSlider->isMax);
    // The slider already shows the new value while the binding still holds 0; the release writes
    // it.
    drag(*minSlider, 0.0f, 200.0f, [&] {
        EXPECT_GT(minSlider->getValue(), 0.9);
        EXPECT_EQ(binding()->min, 0.0f);
    });
    EXPECT_GT(binding()->min, 0.9f);
    // The range is now upside down, with min above max. The editing accepts that and does not push
    // max along.
    EXPECT_EQ(binding()->max, max);
}

TEST_F(MidiSettingsTest, ANumberOfNoMessageCannotBeRemoved)
{
    showEditor();
    openPopup();
    MidiSettingsSpecialBindingsTableListBox& table = popup().specialTable;
    auto* remove = cell<MidiBindingActionButton>(table, 4, 0);
    ASSERT_NE(remove, nullptr);
    // A placeholder has no message, and its number of 128 or more says so; MIDI numbers end at
    // 127.
    EXPECT_GE(remove->number, 128);
    click(*remove);
    EXPECT_EQ(names(table).size(), 4u);
    EXPECT_FALSE(globalBindingsFile().existsAsFile());
}

TEST_F(MidiSettingsTest, ReBindingARowWhoseBindingIsGoneStartsNoLearn)
{
    showEditor();
    bindGlobally(FooterComponent::outputLevelParameter, 7);
    openPopup();
    MidiSettingsTableListBox& table = popup().globalTable;
    auto* rebind = cell<MidiBindingActionButton>(table, 2, 0);
    ASSERT_NE(rebind, nullptr);
    // Removed behind the popup's back, so the table still shows a row whose binding no longer
    // exists when the button is clicked.
    handler().removeBinding(FooterComponent::outputLevelParameter, {Vantor::MidiMessageKind::controlChange, 7});
    click(*rebind);
    EXPECT_FALSE(application->isMidiLearning());
    EXPECT_EQ(table.getNumRows(), 0);
}

TEST_F(MidiSettingsTest, ReBindingARowLearnsAnotherMessageInItsPlace)
{
    showEditor();
    bindGlobally(FooterComponent::outputLevelParameter, 7);
    openPopup();
    MidiSettingsTableListBox& table = popup().globalTable;
    click(*cell<MidiBindingActionButton>(table, 2, 0));
    ASSERT_TRUE(application->isMidiLearning());
    controlChange(12);
    popup().refreshTables();
    ASSERT_EQ(table.getNumRows(), 1);
    EXPECT_EQ(cellText(table, 2, 0), "CC # 12");
}

// Popup --------------------------------------------------------------------------------------------------------------

TEST_F(MidiSettingsTest, OpensInTheGlobalViewAndSwitchesToThePresetView)
{
    showEditor();
    openPopup();
    EXPECT_TRUE(popup().showsGlobalView());
    const juce::Point<int> onGlobal = popup().globalViewButton.getBoundsInParent().getCentre();
    // getComponentAt finds what a click at that point would reach. The button of the view on show
    // is not reached there, and after the switch the two buttons change roles.
    EXPECT_NE(popup().getComponentAt(onGlobal), &popup().globalViewButton);

    click(popup().presetViewButton);
    EXPECT_FALSE(popup().showsGlobalView());
    EXPECT_TRUE(popup().presetViewButton.getToggleState());
    for (juce::Component* hidden :
         {static_cast<juce::Component*>(&popup().globalTable), static_cast<juce::Component*>(&popup().specialTable),
          static_cast<juce::Component*>(&popup().importButton), static_cast<juce::Component*>(&popup().exportButton)})
        EXPECT_FALSE(hidden->isVisible()) << hidden->getName();
    EXPECT_TRUE(popup().presetTable.isShowing());
    EXPECT_TRUE(popup().reminder.isShowing());
    const juce::Point<int> onPreset = popup().presetViewButton.getBoundsInParent().getCentre();
    EXPECT_NE(popup().getComponentAt(onPreset), &popup().presetViewButton);
    EXPECT_EQ(popup().getComponentAt(onGlobal), &popup().globalViewButton);
}

TEST_F(MidiSettingsTest, EscapeClosesItAndReopeningKeepsTheView)
{
    showEditor();
    openPopup();
    click(popup().presetViewButton);
    popup().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    ToolkitTesting::deliverPendingMessages(20);
    EXPECT_FALSE(popup().isVisible());
    openPopup();
    // The popup is a member of the footer and the same object after closing, and the chosen view
    // stays with it; the global view is just the first one.
    EXPECT_FALSE(popup().showsGlobalView());
    EXPECT_TRUE(popup().presetTable.isShowing());
}

TEST_F(MidiSettingsTest, LaysOutItsChildrenAtItsDesignSize)
{
    showEditor();
    openPopup();
    ASSERT_EQ(popup().getWidth(), 900);
    ASSERT_EQ(popup().getHeight(), 780);
    // The preset table takes the space of the other two: they span 120 to 400 and 416 to 696
    // vertically, and it spans 122 to 698.
    const struct
    {
        juce::Component& child;
        juce::Point<int> centre;
        juce::Point<int> size;
    } rows[] = {{popup().specialTable, {450, 260}, {860, 280}},   {popup().globalTable, {450, 556}, {860, 280}},
                {popup().presetTable, {450, 410}, {860, 576}},    {popup().importButton, {700, 740}, {100, 36}},
                {popup().exportButton, {820, 740}, {100, 36}},    {popup().closeButton, {880, 20}, {28, 28}},
                {popup().globalViewButton, {240, 74}, {400, 48}}, {popup().presetViewButton, {660, 74}, {400, 48}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.child.getName());
        EXPECT_EQ(row.child.getBounds().getCentre(), row.centre);
        EXPECT_EQ(row.child.getWidth(), row.size.x);
        EXPECT_EQ(row.child.getHeight(), row.size.y);
    }
    const auto& header = popup().specialTable.getHeader();
    // Column 3 gets four tenths of the table's width less 8 pixels: 852 * 0.4 is 340.8, cut to
    // 340.
    EXPECT_EQ(header.getColumnWidth(3), static_cast<int>((860 - 8) * 0.4));
}

TEST_F(MidiSettingsTest, ACancelledChooserDoesNothing)
{
    showEditor();
    bindGlobally(FooterComponent::outputLevelParameter, 7);
    openPopup();
    std::vector<juce::String> titles;
    std::vector<juce::File> folders;
    // Stands in for the file chooser and notes what it was asked for. An empty File is the answer
    // of a cancelled chooser.
    popup().fileChoiceForTesting = [&](const juce::String& title, const juce::File& folder) {
        titles.push_back(title);
        folders.push_back(folder);
        return juce::File();
    };
    const juce::String before = fileText(globalBindingsFile());
    click(popup().exportButton);
    click(popup().importButton);
    EXPECT_EQ(titles,
              (std::vector<juce::String>{MidiSettingsComponent::exportTitle, MidiSettingsComponent::importTitle}));
    for (const juce::File& folder : folders)
        EXPECT_EQ(folder, globalBindingsFile().getParentDirectory());
    EXPECT_EQ(errorAlert(), nullptr);
    EXPECT_EQ(popup().globalTable.getNumRows(), 1);
    EXPECT_EQ(fileText(globalBindingsFile()), before);
}

TEST_F(MidiSettingsTest, AFailedExportShowsTheHandlersMessage)
{
    showEditor();
    openPopup();
    const juce::File blocker = juce::File::createTempFile("blocker");
    ASSERT_TRUE(blocker.replaceWithText("a file, not a folder"));
    // A path below a plain file cannot be created whatever the user's rights, so the export fails
    // reliably.
    const juce::File target = blocker.getChildFile("bindings.zvmb");
    popup().fileChoiceForTesting = [&](const juce::String&, const juce::File&) { return target; };
    click(popup().exportButton);
    juce::AlertWindow* alert = errorAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getName(), "Error");
    EXPECT_EQ(alert->getDescription(), "Error. Error writing file: " + target.getFullPathName() +
                                           "\nCheck your user permission for the selected folder and the available "
                                           "drive space.");
    EXPECT_TRUE(popup().isVisible());
    // Closes the alert, and the delivery after it lets the closing finish before the test ends.
    alert->exitModalState(0);
    ToolkitTesting::deliverPendingMessages(20);
    blocker.deleteFile();
}

TEST_F(MidiSettingsTest, ANonJsonImportShowsWhyAndChangesNoRow)
{
    showEditor();
    bindGlobally(FooterComponent::outputLevelParameter, 7);
    openPopup();
    const juce::File file = juce::File::createTempFile("zvmb");
    ASSERT_TRUE(file.replaceWithText("this is { not json"));
    popup().fileChoiceForTesting = [&](const juce::String&, const juce::File&) { return file; };
    click(popup().importButton);
    juce::AlertWindow* alert = errorAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getDescription(), "Error. The selected file doesn't contain valid MIDI bindings data");
    EXPECT_EQ(popup().globalTable.getNumRows(), 1);
    EXPECT_EQ(names(popup().globalTable), (std::vector<juce::String>{"Output Level"}));
    alert->exitModalState(0);
    ToolkitTesting::deliverPendingMessages(20);
    file.deleteFile();
}

TEST_F(MidiSettingsTest, AValidImportShowsItsRowsAtOnceAndIsWrittenToTheGlobalFile)
{
    showEditor();
    bindGlobally(FooterComponent::outputLevelParameter, 7);
    bindGlobally(Vantor::MidiBinding::tapTempo, 64);
    const juce::File exported = juce::File::createTempFile("zvmb");
    ASSERT_TRUE(
        handler().exportGlobalBindings(Vantor::File(Vantor::fromJuceString(exported.getFullPathName()))).wasOk());
    // Takes both bindings out again after exporting them, so that the rows seen later can have
    // come from the import alone.
    handler().removeBinding(FooterComponent::outputLevelParameter, {Vantor::MidiMessageKind::controlChange, 7});
    handler().removeBinding(Vantor::MidiBinding::tapTempo, {Vantor::MidiMessageKind::controlChange, 64});
    const juce::String emptied = fileText(globalBindingsFile());

    openPopup();
    ASSERT_EQ(popup().globalTable.getNumRows(), 0);
    popup().fileChoiceForTesting = [&](const juce::String&, const juce::File&) { return exported; };
    click(popup().importButton);
    EXPECT_EQ(errorAlert(), nullptr);
    EXPECT_EQ(names(popup().globalTable), (std::vector<juce::String>{"Output Level"}));
    EXPECT_EQ(cellText(popup().specialTable, 2, rowOf(popup().specialTable, "Tap Tempo")), "CC # 64");

    EXPECT_NE(fileText(globalBindingsFile()), emptied);
    // Equal text, since the import puts the bindings into the global file in the form in which the
    // export wrote them.
    EXPECT_EQ(fileText(globalBindingsFile()), fileText(exported));
    exported.deleteFile();
}

TEST_F(MidiSettingsTest, AnImportWhoseGlobalFileCannotBeWrittenSaysSoAndKeepsTheBindings)
{
    showEditor();
    bindGlobally(FooterComponent::outputLevelParameter, 7);
    const juce::File exported = juce::File::createTempFile("zvmb");
    ASSERT_TRUE(
        handler().exportGlobalBindings(Vantor::File(Vantor::fromJuceString(exported.getFullPathName()))).wasOk());
    handler().removeBinding(FooterComponent::outputLevelParameter, {Vantor::MidiMessageKind::controlChange, 7});
    // A folder where the file should be: no safe replace can write it.
    ASSERT_TRUE(globalBindingsFile().deleteFile());
    ASSERT_TRUE(globalBindingsFile().createDirectory());

    openPopup();
    popup().fileChoiceForTesting = [&](const juce::String&, const juce::File&) { return exported; };
    click(popup().importButton);
    juce::AlertWindow* alert = errorAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(
        alert->getDescription().startsWith("Error. Error writing file: " + globalBindingsFile().getFullPathName()))
        << alert->getDescription();
    // The failure concerns the saving alone: the imported binding is in the table and in the
    // handler although the alert is up.
    EXPECT_EQ(names(popup().globalTable), (std::vector<juce::String>{"Output Level"}));
    EXPECT_NE(handler().findBinding(Vantor::MidiBindingScope::global, Vantor::MidiMessageKind::controlChange,
                                    FooterComponent::outputLevelParameter, 7),
              nullptr);
    alert->exitModalState(0);
    ToolkitTesting::deliverPendingMessages(20);
    exported.deleteFile();
    // Removes the folder, since a later test that writes its bindings to this path needs a file
    // there.
    globalBindingsFile().deleteRecursively();
}

TEST_F(MidiSettingsTest, ThePresetViewNeverListsASpecialTarget)
{
    showEditor();
    application->startMidiLearn(0, Vantor::MidiBinding::presetNext, 0.0f, 1.0f, {}, false);
    controlChange(40);
    application->startMidiLearn(0, 1, 0.0f, 1.0f, {}, false);
    controlChange(41);
    // Shows that the special binding does exist in the program scope. Its absence from the list
    // below is then the work of the preset view and not of a failed learn.
    ASSERT_NE(handler().findBinding(Vantor::MidiBindingScope::program, Vantor::MidiMessageKind::controlChange,
                                    Vantor::MidiBinding::presetNext, 40),
              nullptr);
    openPopup();
    click(popup().presetViewButton);
    EXPECT_EQ(names(popup().presetTable), (std::vector<juce::String>{"Stomps Status"}));
    EXPECT_EQ(popup().globalTable.getNumRows(), 0);
}

} // namespace
