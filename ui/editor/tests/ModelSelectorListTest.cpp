/*
 * Checks which models the selector's list offers for a slot, how it sorts and filters them, and
 * how its rows look and react to the mouse. Most tests build a list on the fixture's application
 * and compare the listed names, in order, with an expected vector. Picks go through the list to
 * the application's controller, where the tests read the slot back, while a change counter
 * observes the list's asynchronous message. The case with a different set of installed archives
 * runs in a child process, because it needs its own resources folder and module table.
 */
#include "ui/editor/tests/ModelSelectorTestSupport.h"

#include "product/ZelvikController.h"
#include "ui/editor/ModelSelectorTableItem.h"
#include "ui/editor/ModelSelectorTableListBox.h"
#include "ui/toolkit/ZelvikLookAndFeelImpl.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace MainEditorTesting;
using Zelvik::Model;
using Zelvik::Slot;

namespace {

// The order matters: the vectors are compared element by element, so they state the expected
// sorting as well as the content.
const std::vector<std::string> stompboxes{"Basic Compressor", "Grelvane", "Ostrovel", "Sovrelle"};
const std::vector<std::string> amplifiers{"Amp 1", "Amp 2", "Amp 3"};
const std::vector<std::string> effects{"Digital Delay", "Digital Reverb", "Parametric Eq"};

class ModelSelectorListTest : public MainEditorTest
{
protected:
    ModelSelectorTableListBox& makeList(Slot::Value slot, int columns = 1)
    {
        // The vector holds pointers, so a list stays at its address when the vector grows, and
        // references handed out earlier remain valid until TearDown.
        lists.push_back(std::make_unique<ModelSelectorTableListBox>(*application, slot, columns));
        return *lists.back();
    }

    void TearDown() override
    {
        // The lists were built on *application, so they are destroyed before the base teardown
        // runs.
        lists.clear();
        MainEditorTest::TearDown();
    }

    ZelvikModule::Instance* slotInstance(Slot::Value slot) { return application->controller.getSlotInstance(slot); }

    std::vector<std::unique_ptr<ModelSelectorTableListBox>> lists;
};

// Candidates ---------------------------------------------------------------------------------------------------------

struct CandidateRow
{
    const char* name;
    // A plain integer instead of the enum lets the table hold values outside the slots, such as -1
    // and 12. The test casts it when it builds the list.
    int32_t slot;
    std::vector<std::string> expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const CandidateRow& row, std::ostream* os)
{
    *os << row.name;
}

class ModelSelectorCandidatesTest : public ModelSelectorListTest, public ::testing::WithParamInterface<CandidateRow>
{};

TEST_P(ModelSelectorCandidatesTest, ListsTheInstalledModelsThatFitTheSlotSortedByName)
{
    const CandidateRow& row = GetParam();
    ModelSelectorTableListBox& list = makeList(static_cast<Slot::Value>(row.slot));
    EXPECT_EQ(listedNames(list), row.expected);
    EXPECT_EQ(list.getNumRows(), static_cast<int>(row.expected.size()));
    // Every entry carries the value of the model it names.
    for (int k = 0; k < static_cast<int>(row.expected.size()); ++k)
        EXPECT_EQ(list.getEntryModel(k), Model::fromName(row.expected[static_cast<std::size_t>(k)]));
}

// The first and last slot of a kind expect the same list. Cabinet expects an empty one, and a
// value below or above the slots expects the stompboxes rather than an empty list.
INSTANTIATE_TEST_SUITE_P(Slots, ModelSelectorCandidatesTest,
                         ::testing::Values(CandidateRow{"Stompbox1", Slot::Stompbox1, stompboxes},
                                           CandidateRow{"Stompbox4", Slot::Stompbox4, stompboxes},
                                           CandidateRow{"Amplifier", Slot::Amplifier, amplifiers},
                                           CandidateRow{"Cabinet", Slot::Cabinet, {}},
                                           CandidateRow{"Effect1", Slot::Effect1, effects},
                                           CandidateRow{"Effect4", Slot::Effect4, effects},
                                           CandidateRow{"BelowTheSlots", -1, stompboxes},
                                           CandidateRow{"AboveTheSlots", 12, stompboxes}),
                         [](const auto& info) { return std::string(info.param.name); });

// In a process of its own, whose Resources folder lacks "Sovrelle" and holds an archive for model 8, which has a
// descriptor but no module. Reports on standard error and exits 1 on a mismatch.
int listWithSovrelleMissingAndModel8Installed()
{
    namespace fs = std::filesystem;
    const fs::path resources = PluginProperties::getInstance().getResourcesFolder().getPath().toStdString();
    fs::create_directories(resources);
    // Copies every archive but one, so Sovrelle keeps its descriptor and module while its archive
    // is absent.
    for (const fs::directory_entry& archive : fs::directory_iterator(VANTOR_BUILD_RESOURCES))
        if (archive.path().extension() == ".rsc" && archive.path().filename() != "Sovrelle.rsc")
            fs::copy_file(archive.path(), resources / archive.path().filename(), fs::copy_options::overwrite_existing);
    // A copy of an existing archive under Brantiq's name is enough here, because the model must
    // count as installed but is expected to stay out of the list.
    fs::copy_file(fs::path(VANTOR_BUILD_RESOURCES) / "Parametric Eq.rsc", resources / "Brantiq.rsc",
                  fs::copy_options::overwrite_existing);
    Model::setModuleTable(ZelvikProductAssembly::moduleTable());
    // Confirms the setup before anything is listed. Without it, a failed copy could make Brantiq's
    // absence from the list look like a pass. The separate exit code 2 tells a broken setup from a
    // wrong list, which gives 1.
    if (!Model::getDescriptor(Model::Brantiq)->isUsable() || Model::getDescriptor(Model::Sovrelle)->available) {
        std::fprintf(stderr, "the archives were not installed as intended\n");
        return 2;
    }

    ZelvikAudioApplication application(ZelvikProductAssembly::get());
    int mismatches = 0;
    // Stompbox1 must lose Sovrelle, and Effect1 must show its usual three models without gaining
    // Brantiq.
    const struct
    {
        Slot::Value slot;
        std::vector<std::string> expected;
    } cases[] = {{Slot::Stompbox1, {"Basic Compressor", "Grelvane", "Ostrovel"}}, {Slot::Effect1, effects}};
    for (const auto& c : cases) {
        ModelSelectorTableListBox list(application, c.slot, 1);
        if (listedNames(list) != c.expected) {
            std::fprintf(stderr, "slot %d lists something else\n", c.slot);
            ++mismatches;
        }
    }
    return mismatches == 0 ? 0 : 1;
}

TEST(ModelSelectorArchiveTest, AModelWithoutItsArchiveOrWithoutAModuleIsNotListed)
{
    // In this style GoogleTest starts the test binary again for the child instead of merely
    // forking, so the child does not inherit the parent's already initialised application state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // _Exit: the child leaves without running the process's static destructors, which expect the GUI environment's
    // orderly shutdown.
    EXPECT_EXIT(
        {
            const int result = listWithSovrelleMissingAndModel8Installed();
            std::fflush(stderr);
            std::_Exit(result);
        },
        ::testing::ExitedWithCode(0), "");
}

// Sorting ------------------------------------------------------------------------------------------------------------

TEST(ModelSelectorComparatorTest, PutsListedEntriesFirstThenCapitalsBeforeSmallLetters)
{
    using Entry = ModelSelectorTableListBox::DataEntry;
    const auto& comparator = Entry::Comparator::getInstance();
    EXPECT_EQ(&comparator, &Entry::Comparator::getInstance());

    // Capital letters have smaller character codes than small ones ('A' is 65, 'a' is 97), so "Amp
    // 2" precedes "amp". A comparison ignoring case would reverse the pair, because "amp" is a
    // prefix of "Amp 2".
    const Entry amp2{Model::Amp2, "Amp 2", 1};
    const Entry lowerAmp{Model::Amp1, "amp", 1};
    EXPECT_GT(comparator.compare(lowerAmp, amp2), 0);
    EXPECT_LT(comparator.compare(amp2, lowerAmp), 0);

    // The names alone would put "Aaa" first. The third field decides before the name does, so the
    // entry with 1 precedes the one with 0. Both argument orders are tried because a sort needs
    // the sign to flip when the arguments are swapped.
    const Entry listedLate{Model::Ostrovel, "Zzz", 1};
    const Entry unlisted{Model::Grelvane, "Aaa", 0};
    EXPECT_LT(comparator.compare(listedLate, unlisted), 0);
    EXPECT_GT(comparator.compare(unlisted, listedLate), 0);

    // Equality looks at the model alone: name and third field both differ here, yet the entries
    // are equal.
    EXPECT_TRUE(comparator.equals(amp2, Entry{Model::Amp2, "Other", 0}));
    EXPECT_FALSE(comparator.equals(amp2, lowerAmp));
}

// Filter -------------------------------------------------------------------------------------------------------------

struct FilterRow
{
    const char* name;
    int32_t slot;
    const char* text;
    std::vector<std::string> expected;
};

void PrintTo(const FilterRow& row, std::ostream* os)
{
    *os << row.name;
}

class ModelSelectorFilterTest : public ModelSelectorListTest, public ::testing::WithParamInterface<FilterRow>
{};

TEST_P(ModelSelectorFilterTest, KeepsTheModelsWhoseTagsNameOrDescriptionContainTheText)
{
    const FilterRow& row = GetParam();
    ModelSelectorTableListBox& list = makeList(static_cast<Slot::Value>(row.slot));
    list.setFilterText(row.text);
    EXPECT_EQ(listedNames(list), row.expected);
    EXPECT_EQ(list.getNumRows(), static_cast<int>(row.expected.size()));
    // The list stores the text without its outer blanks. " rectifier amplifier " is kept as
    // "rectifier amplifier", with the inner blank intact, and a text of blanks alone filters
    // nothing out.
    EXPECT_EQ(list.getFilterText(), juce::String(row.text).trim());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ModelSelectorFilterTest,
    ::testing::Values(FilterRow{"OnlyBlanks", Slot::Stompbox1, "  ", stompboxes},
                      FilterRow{"NameIgnoringCase", Slot::Amplifier, "AMP 2", {"Amp 2"}},
                      FilterRow{"DescriptionOnly", Slot::Stompbox2, "octaver", {"Sovrelle"}},
                      FilterRow{"DescriptionOnlyAmplifier", Slot::Amplifier, " rectifier amplifier ", {"Amp 3"}},
                      FilterRow{"SearchTagOnly", Slot::Amplifier, "two channel", {"Amp 1"}},
                      FilterRow{"SearchTagOnlyWithCapitals", Slot::Amplifier, "Rectifier High", {"Amp 3"}},
                      FilterRow{"NothingMatches", Slot::Effect1, "zzz", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModelSelectorListTest, SelectingTheSingleResultPlacesItOnlyWhenThereIsExactlyOne)
{
    ModelSelectorTableListBox& list = makeList(Slot::Amplifier);
    ChangeCounter changes(list);
    application->controller.clearSlot(Slot::Amplifier);

    // Two matches are ambiguous, so nothing is placed and the slot cleared above stays null. One
    // match is placed, and no match is refused again, which leaves a single change message for all
    // three attempts.
    list.setFilterText("three-channel");
    ASSERT_EQ(list.getNumRows(), 2);
    EXPECT_FALSE(list.selectSingleResult());
    EXPECT_EQ(slotInstance(Slot::Amplifier), nullptr);

    list.setFilterText("AMP 2");
    ASSERT_EQ(list.getNumRows(), 1);
    EXPECT_TRUE(list.selectSingleResult());
    ASSERT_NE(slotInstance(Slot::Amplifier), nullptr);
    EXPECT_EQ(slotInstance(Slot::Amplifier)->getModel(), Model::Amp2);

    list.setFilterText("zzz");
    EXPECT_FALSE(list.selectSingleResult());
    ToolkitTesting::deliverPendingMessages(30);
    EXPECT_EQ(changes.count, 1);
}

// Two columns
// ----------------------------------------------------------------------------------------------------------

TEST_F(ModelSelectorListTest, TwoColumnsOfThreeEntriesLeaveTheLastCellEmptyAndDeaf)
{
    ModelSelectorTableListBox& list = makeList(Slot::Amplifier, 2);
    ChangeCounter changes(list);
    // Cells are filled row by row, and column ids start at 1, so a cell's entry is row * 2 +
    // column - 1. Cell (0, 2) is entry 1, Amp 2; cell (1, 1) is entry 2, Amp 3; cell (1, 2) would
    // be entry 3, past the end. Three entries in two columns round up to two rows.
    ASSERT_EQ(list.getNumRows(), 2);

    // With no existing component to reuse, the list creates one and passes ownership to the
    // caller, hence the unique_ptr.
    std::unique_ptr<juce::Component> first(list.refreshComponentForCell(0, 2, false, nullptr));
    auto* item = dynamic_cast<ModelSelectorTableItem*>(first.get());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getModel(), Model::Amp2);
    EXPECT_EQ(item->nameLabel.getText(), "Amp 2");

    // An empty cell deletes what it is given and shows nothing.
    EXPECT_EQ(list.refreshComponentForCell(1, 2, false, new juce::Component()), nullptr);

    ZelvikModule::Instance* before = slotInstance(Slot::Amplifier);
    const juce::MouseEvent event = leftMouse(list, {}, {});
    list.cellClicked(1, 2, event);
    // A change message would arrive later, so the loop is pumped before the count is expected to
    // be zero.
    ToolkitTesting::deliverPendingMessages(30);
    EXPECT_EQ(slotInstance(Slot::Amplifier), before);
    EXPECT_EQ(changes.count, 0);

    list.cellClicked(1, 1, event);
    ASSERT_NE(slotInstance(Slot::Amplifier), nullptr);
    EXPECT_EQ(slotInstance(Slot::Amplifier)->getModel(), Model::Amp3);
    EXPECT_TRUE(ToolkitTesting::pumpUntil([&] { return changes.count == 1; }));
}

// Rows ---------------------------------------------------------------------------------------------------------------

class ModelSelectorRowScaleTest : public ModelSelectorListTest, public ::testing::WithParamInterface<double>
{};

TEST_P(ModelSelectorRowScaleTest, LabelsSitAtTheirDesignCentresWithScaledFonts)
{
    const double s = GetParam();
    ModelSelectorTableListBox& list = makeList(Slot::Amplifier);
    ModelSelectorTableItem item(list, 0, 1, Model::Amp1);
    item.setSize(static_cast<int>(1500 * s), static_cast<int>(180 * s));

    const struct
    {
        juce::Label& label;
        // Centre coordinates and font height in design units, for a row of 1500 x 180. At scale
        // 0.5 the name label's centre is expected at (472.5, 12) with a font height of 15. The
        // tolerance of one pixel absorbs the rounding to whole-pixel bounds; the font height is
        // not rounded and is checked more tightly.
        double x, y, font;
    } expectations[] = {{item.nameLabel, 945, 24, 30}, {item.descriptionLabel, 936, 108, 24}};
    for (const auto& e : expectations) {
        SCOPED_TRACE(e.label.getText().toStdString());
        EXPECT_NEAR(e.label.getBounds().toDouble().getCentreX(), e.x * s, 1.0);
        EXPECT_NEAR(e.label.getBounds().toDouble().getCentreY(), e.y * s, 1.0);
        EXPECT_NEAR(e.label.getFont().getHeight(), e.font * s, 0.01);
        EXPECT_EQ(e.label.findColour(juce::Label::textColourId), ZelvikLookAndFeelImpl::getPaletteWhite());
    }
    EXPECT_EQ(item.nameLabel.getText(), "Amp 1");
    EXPECT_EQ(item.descriptionLabel.getText(), Model::getDescriptor(Model::Amp1)->description);
}

INSTANTIATE_TEST_SUITE_P(Scales, ModelSelectorRowScaleTest, ::testing::Values(1.0, 0.5));

TEST_F(ModelSelectorListTest, RowPictureBrightensUnderTheMouseOverAGreyBottomLine)
{
    ModelSelectorTableListBox& list = makeList(Slot::Amplifier);
    ModelSelectorTableItem item(list, 0, 1, Model::Amp2);
    item.setSize(1500, 180);

    const juce::Image picture = Model::getDescriptor(Model::Amp2)->selectorImage();
    ASSERT_TRUE(picture.isValid());
    ASSERT_EQ(picture.getWidth(), 810);
    ASSERT_EQ(picture.getHeight(), 270);
    // The picture fills the row's height from the left edge: 810 x 270 becomes 540 x 180. A point inside a flat part
    // of the plate (the control panel left of the damping switch), away from its edges, knobs and text.
    const juce::Colour source = picture.getPixelAt(93, 171);
    // An opaque source pixel keeps the picture's own transparency out of the blend, so the row's
    // alpha alone determines the expected colour.
    ASSERT_EQ(source.getAlpha(), 255);
    const juce::Colour base = ZelvikLookAndFeelImpl::getPaletteCharcoal();

    // Each call paints the row afresh and so reflects the current hover state. The picture is
    // scaled by 180 / 270 = 2/3, which maps source pixel (93, 171) to (62, 114). The expected
    // colour lies the fraction alpha of the way from the background to the source: with channels
    // 40 and 140, an alpha of 0.8 gives 120.
    const auto shown = [&](float alpha) {
        const juce::Image snapshot = item.createComponentSnapshot(item.getLocalBounds(), false);
        return std::make_pair(snapshot.getPixelAt(62, 114), base.interpolatedWith(source, alpha));
    };
    const auto expectClose = [](juce::Colour actual, juce::Colour expected) {
        EXPECT_NEAR(actual.getRed(), expected.getRed(), 2);
        EXPECT_NEAR(actual.getGreen(), expected.getGreen(), 2);
        EXPECT_NEAR(actual.getBlue(), expected.getBlue(), 2);
    };
    // If the two colours were equal, every alpha would give the same pixel and the brightening
    // could not be seen.
    ASSERT_NE(source, base);

    const auto [resting, restingExpected] = shown(0.8f);
    expectClose(resting, restingExpected);

    item.mouseEnter(leftMouse(item, {40, 30}, {40, 30}));
    EXPECT_EQ(item.nameLabel.findColour(juce::Label::textColourId), ModelSelectorTableItem::getHoverTextColour());
    EXPECT_EQ(item.descriptionLabel.findColour(juce::Label::textColourId),
              ModelSelectorTableItem::getHoverTextColour());
    const auto [lit, litExpected] = shown(1.0f);
    expectClose(lit, litExpected);
    EXPECT_NE(lit, resting);

    item.mouseExit(leftMouse(item, {40, 30}, {40, 30}));
    EXPECT_EQ(item.nameLabel.findColour(juce::Label::textColourId), ZelvikLookAndFeelImpl::getPaletteWhite());
    const auto [again, againExpected] = shown(0.8f);
    expectClose(again, againExpected);

    const juce::Image snapshot = item.createComponentSnapshot(item.getLocalBounds(), false);
    // The three positions lie on the picture, which ends at x = 540, to the right of it, and near
    // the right edge, so the line has to cross the picture and span the row. In a row 180 high, y
    // = 179 is the last pixel row; y = 178 must not be grey, so the line is one pixel thick.
    for (int x : {5, 700, 1490})
        EXPECT_EQ(snapshot.getPixelAt(x, 179), ZelvikLookAndFeelImpl::getPaletteGrey()) << x;
    EXPECT_NE(snapshot.getPixelAt(700, 178), ZelvikLookAndFeelImpl::getPaletteGrey());
}

TEST_F(ModelSelectorListTest, APressOnALabelReachesTheRowAndPlacesItsModel)
{
    ModelSelectorTableListBox& list = makeList(Slot::Amplifier);
    ChangeCounter changes(list);
    application->controller.clearSlot(Slot::Amplifier);
    ModelSelectorTableItem item(list, 2, 1, Model::Amp3);
    item.setSize(1500, 180);
    // JUCE's getComponentAt finds nothing in an invisible component, and this row has no parent
    // that would show it.
    item.setVisible(true);

    for (juce::Label* label : {&item.nameLabel, &item.descriptionLabel}) {
        const juce::Point<int> centre = label->getBounds().getCentre();
        // The hit test at a label's centre has to return the row itself. If a label caught the
        // mouse, a press on the text would not reach the row's mouseDown.
        EXPECT_EQ(item.getComponentAt(centre), &item) << label->getText();
    }
    const juce::Point<float> onName = item.nameLabel.getBounds().getCentre().toFloat();
    item.mouseDown(leftMouse(item, onName, onName));
    ASSERT_NE(slotInstance(Slot::Amplifier), nullptr);
    EXPECT_EQ(slotInstance(Slot::Amplifier)->getModel(), Model::Amp3);
    EXPECT_TRUE(ToolkitTesting::pumpUntil([&] { return changes.count == 1; }));
}

} // namespace
