/*
 * Checks what the module factories build, how an instance ties its panel to its two processors,
 * and in which order it deletes them. The table-driven tests compare each row with expectations
 * written by hand in this file, so a change in a factory cannot confirm itself. Factory tests then
 * pin down ranges, defaults and flags of single models, often in two rounds: once as built and
 * once after the reference program is loaded. The ownership tests use a recording panel and
 * recording processors that share one log, whose order is the result.
 */
#include "product/ZelvikModule.h"
#include "dsp/SpecializedAudioProcessorStereoWrapper.h"
#include "models/pedals_effects/ParametricEqV2.h"
#include "product/Model.h"
#include "product/tests/ZelvikModuleTestSupport.h"
#include "ui/toolkit/ZelvikModuleEditor.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace ZelvikModuleTesting;
using Processor = ZelvikModule::Processor;

// What each model's factory builds: the parameter count of both processors and the parameters it flags on
// processor 0. Every row of the table with a module must be listed: a new model states them here.
struct Expected
{
    int numParameters;
    // Indices whose flags must read 6 on processor 0. The same indices must read 0 on processor 1.
    std::vector<int> flaggedOnProcessor0;
};

// Keyed by the row's name, which must match exactly. "Amp 3", for example, has 26 parameters, of
// which just the last, index 25, is flagged.
const std::map<std::string, Expected> expectedModules = {
    {"Basic Compressor", {6, {}}}, {"Sovrelle", {4, {}}},
    {"Grelvane", {6, {2}}},        {"Ostrovel", {4, {}}},
    {"Amp 3", {26, {25}}},         {"Amp 2", {19, {18}}},
    {"Amp 1", {16, {14}}},         {"Parametric Eq", {17, {}}},
    {"Digital Delay", {14, {13}}}, {"Digital Reverb", {15, {6, 7, 8}}},
};

// One test parameter: the row as the table has it, beside the count and flags this file expects.
// Keeping numParameters apart from the row's own parameterCount is what allows the two to be
// compared.
struct SetUpRow
{
    ModuleRow module;
    int numParameters;
    std::vector<int> flaggedOnProcessor0;
};

// googletest finds this by argument-dependent lookup and prints the model name in place of the raw
// bytes of the struct.
void PrintTo(const SetUpRow& row, std::ostream* os)
{
    *os << row.module.name;
}

// Every module of the table with its expectations from above (an unlisted one expects what no factory builds).
std::vector<SetUpRow> setUpRows()
{
    std::vector<SetUpRow> rows;
    for (const ModuleRow& row : moduleRows) {
        const auto expected = expectedModules.find(row.name);
        // An unlisted row is kept and not skipped, so its tests run and fail under the model's
        // name. No parameter count can equal -1.
        rows.push_back(expected != expectedModules.end()
                           ? SetUpRow{row, expected->second.numParameters, expected->second.flaggedOnProcessor0}
                           : SetUpRow{row, -1, {}});
    }
    return rows;
}

class ZelvikModuleSetUpTest : public ::testing::TestWithParam<SetUpRow>
{};

TEST_P(ZelvikModuleSetUpTest, IsListedInThisTestWithTheTablesParameterCount)
{
    // Fatal, so that an unlisted model reports what to do and not a meaningless comparison with
    // -1.
    ASSERT_EQ(expectedModules.count(GetParam().module.name), 1u) << "list the model in expectedModules";
    EXPECT_EQ(GetParam().module.parameterCount, GetParam().numParameters);
}

TEST_P(ZelvikModuleSetUpTest, BindsThePanelToBothProcessorsWithProcessorZeroFirst)
{
    const SetUpRow& row = GetParam();
    // Builds the module by hand from the row's fields, so the path through createInstance is
    // tested and not just the bare factory.
    const ZelvikModule module(row.module.model, row.module.type, Vantor::String(row.module.name), row.module.factory);
    const std::unique_ptr<ZelvikModule::Instance> instance = module.createInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->getModel(), row.module.model);
    ZelvikModulePanel* panel = instance->getEditor();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getBindingMode(), 1);
    EXPECT_EQ(panel->getNumProgrammableComponents(), 2);
    EXPECT_EQ(panel->getApplicationEditor(), nullptr);
    Processor* processors[] = {instance->getProcessor(0), instance->getProcessor(1)};
    ASSERT_NE(processors[0], nullptr);
    ASSERT_NE(processors[1], nullptr);
    EXPECT_NE(processors[0], processors[1]);
    // Indices outside 0 and 1 must give null and not reach past the pair.
    EXPECT_EQ(instance->getProcessor(2), nullptr);
    EXPECT_EQ(instance->getProcessor(-1), nullptr);
    for (Processor* processor : processors) {
        EXPECT_EQ(processor->getName().toStdString(), row.module.name);
        EXPECT_EQ(processor->getNumParameters(), row.numParameters);
    }

    // The panel reads values from the first listed component: give the two processors different values of a
    // parameter neither locks, and the panel must show processor 0's.
    const int probe = 1;
    // Both writes must succeed, or the panel check below would prove nothing. No listed model
    // flags index 1, and 0.125 and 0.875 are exact in binary, so the panel's value can be compared
    // without a tolerance.
    ASSERT_TRUE(processors[0]->setParameterValue(probe, 0.125f));
    ASSERT_TRUE(processors[1]->setParameterValue(probe, 0.875f));
    EXPECT_EQ(panel->getParameterValue(probe), 0.125f);
}

TEST_P(ZelvikModuleSetUpTest, LocksAndLeavesOutTheFlaggedParametersOfProcessorZeroOnly)
{
    const SetUpRow& row = GetParam();
    const auto instance = row.module.factory(Vantor::String(row.module.name));
    Processor* processor0 = instance->getProcessor(0);
    Processor* processor1 = instance->getProcessor(1);
    // Both sets of names are taken before the loop changes values. They show which parameters a
    // program stores, not what it stores for them.
    const std::set<std::string> stored0 = storedParameterNames(*processor0);
    const std::set<std::string> stored1 = storedParameterNames(*processor1);
    for (int index = 0; index < row.numParameters; ++index) {
        const bool flagged = std::find(row.flaggedOnProcessor0.begin(), row.flaggedOnProcessor0.end(), index) !=
                             row.flaggedOnProcessor0.end();
        const std::string name = processor0->getParameter(index).name.toStdString();
        // Flags of 6 go with two effects checked below: the write is refused and the name is
        // missing from the stored program. Processor 1 must show neither.
        EXPECT_EQ(processor0->getParameterFlags(index), flagged ? 6u : 0u) << name;
        EXPECT_EQ(processor1->getParameterFlags(index), 0u) << name;
        const float before = processor0->getParameterValue(index);
        // Picks a value at least 0.25 away from the current one, so an ignored write cannot pass
        // for a successful one: 0.4 becomes 0.75 and 0.5 becomes 0.25.
        const float other = before < 0.5f ? 0.75f : 0.25f;
        EXPECT_EQ(processor0->setParameterValue(index, other), !flagged) << name;
        EXPECT_EQ(processor0->getParameterValue(index), flagged ? before : other) << name;
        // Processor 1 has to accept the write even where processor 0 has just refused it.
        EXPECT_TRUE(processor1->setParameterValue(index, other)) << name;
        EXPECT_EQ(stored0.count(name), flagged ? 0u : 1u) << name;
        EXPECT_EQ(stored1.count(name), 1u) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Models, ZelvikModuleSetUpTest, ::testing::ValuesIn(setUpRows()),
                         [](const auto& info) { return testName(info.param.module); });

TEST(ZelvikModuleFactoryTest, CompressorThresholdAndReleaseAreStoredAgainstTheirRangesAndAreTheDefaults)
{
    const auto instance = ZelvikModule::createBasicCompressor(Vantor::String("Basic Compressor"));
    for (int p = 0; p < 2; ++p) {
        Processor* processor = instance->getProcessor(p);
        // The first round sees the state the factory left, the second the state after
        // loadReferenceProgram, and both must agree.
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(processor->getParameterRange(1).min, -48.0f);
            EXPECT_EQ(processor->getParameterRange(1).max, 6.0f);
            // The range from -48 to 6 spans 54, and -6 lies 42 above its lower end, so the
            // normalised value is 42/54, about 0.778.
            EXPECT_NEAR(processor->getParameterValue(1), 42.0f / 54.0f, 1e-6f);
            EXPECT_NEAR(processor->getParameterPlainValue(1), -6.0f, 1e-4f);
            EXPECT_NEAR(processor->getParameterValue(4), 1.0f / 3.0f, 1e-6f);
            EXPECT_NEAR(processor->getParameterPlainValue(4), 200.0f, 1e-3f);
            // The defaults must equal the starting values, so that returning a parameter to its
            // default gives the factory's sound.
            EXPECT_NEAR(processor->getParameterDefaultValue(1), 42.0f / 54.0f, 1e-6f);
            EXPECT_NEAR(processor->getParameterDefaultValue(4), 1.0f / 3.0f, 1e-6f);
            // Moving both and returning to the reference program must give the factory's values again.
            processor->setParameterValue(1, 0.0f);
            processor->setParameterValue(4, 1.0f);
            processor->loadReferenceProgram();
        }
    }
}

TEST(ZelvikModuleFactoryTest, DelayFiltersUseLinearRangesAndModulationTypeIsFlaggedOnProcessorZero)
{
    const auto instance = ZelvikModule::createDigitalDelay(Vantor::String("Digital Delay"));
    for (int p = 0; p < 2; ++p) {
        Processor* processor = instance->getProcessor(p);
        for (int round = 0; round < 2; ++round) {
            // On a linear range 0.5 gives the mean of both ends: a plain value of 210 means ends
            // that add up to 420, and 11400 means 22800. A curved range would in general land
            // elsewhere.
            ASSERT_TRUE(processor->setParameterValue(8, 0.5f));
            ASSERT_TRUE(processor->setParameterValue(9, 0.5f));
            EXPECT_NEAR(processor->getParameterPlainValue(8), 210.0f, 1e-3f);
            EXPECT_NEAR(processor->getParameterPlainValue(9), 11400.0f, 1e-2f);
            EXPECT_EQ(processor->getParameterRange(8).curveType, 0);
            EXPECT_EQ(processor->getParameterRange(9).curveType, 0);
            // The second round repeats the checks to show that loading the reference program
            // leaves the linear ranges in place.
            processor->loadReferenceProgram();
        }
        EXPECT_EQ(processor->getParameterFlags(13), p == 0 ? 6u : 0u);
    }
}

TEST(ZelvikModuleFactoryTest, ReverbStartsFromTheFactoryValuesOnBothProcessors)
{
    const struct
    {
        int index;
        float value;
        // Flags expected on processor 0 alone; processor 1 is compared with 0 for every entry.
        uint64_t flags0;
    } expected[] = {{6, 0.05f, 6}, {7, 0.65f, 6}, {8, 0.25f, 6}, {10, 0.0f, 0}, {11, 0.5f, 0}};
    const auto instance = ZelvikModule::createDigitalReverb(Vantor::String("Digital Reverb"));
    for (int p = 0; p < 2; ++p) {
        Processor* processor = instance->getProcessor(p);
        // Moves an unlocked parameter away from its expected 0.0 first, so the load has something
        // to restore.
        processor->setParameterValue(10, 0.9f);
        processor->loadReferenceProgram();
        for (const auto& e : expected) {
            EXPECT_EQ(processor->getParameterValue(e.index), e.value) << p << "/" << e.index;
            EXPECT_EQ(processor->getParameterDefaultValue(e.index), e.value) << p << "/" << e.index;
            EXPECT_EQ(processor->getParameterFlags(e.index), p == 0 ? e.flags0 : 0u) << p << "/" << e.index;
        }
    }
}

TEST(ZelvikModuleFactoryTest, EqualiserProcessorOneIsAStereoWrapperOfTwoFurtherEqualisers)
{
    using Wrapper = Vantor::SpecializedAudioProcessorStereoWrapper<double>;
    const auto instance = ZelvikModule::createParametricEq(Vantor::String("Parametric Eq"));
    Processor* processor0 = instance->getProcessor(0);
    // The cast gives null if processor 1 is of another type, and the fatal check below stops the
    // test before it is dereferenced.
    auto* wrapper = dynamic_cast<Wrapper*>(instance->getProcessor(1));
    EXPECT_NE(dynamic_cast<Vantor::ParametricEqV2*>(processor0), nullptr);
    ASSERT_NE(wrapper, nullptr);
    auto* left = dynamic_cast<Vantor::ParametricEqV2*>(&wrapper->getLeft());
    auto* right = dynamic_cast<Vantor::ParametricEqV2*>(&wrapper->getRight());
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_NE(left, right);
    // Cast to the common base so that pointers of one type are compared. Neither channel may be
    // processor 0 itself, since the two processors would then share state.
    EXPECT_NE(static_cast<Processor*>(left), processor0);
    EXPECT_NE(static_cast<Processor*>(right), processor0);
    // The wrapper shows the 17 parameters of one equaliser, not the 34 of both channels together.
    EXPECT_EQ(wrapper->getNumParameters(), 17);
    EXPECT_EQ(wrapper->getName().toStdString(), "Parametric Eq");
    EXPECT_FALSE(wrapper->getLayoutSupport(static_cast<int32_t>(Vantor::ChannelLayout::MonoToStereo)));
    EXPECT_TRUE(wrapper->getLayoutSupport(static_cast<int32_t>(Vantor::ChannelLayout::Stereo)));
}

// Ownership: a processor and a panel that write their name into a shared log when they go.
class RecordingProcessor : public Processor
{
public:
    // The log is held by reference and written in the destructor, so it must outlive the
    // processor. The name for the log is separate from the component name "Recording", which is
    // the same for all.
    RecordingProcessor(std::vector<std::string>& log_, std::string name_)
        : Processor(1, 1, 44100.0f, Vantor::String("Recording"), 2), log(log_), name(std::move(name_))
    {}
    ~RecordingProcessor() override { log.push_back(name); }

private:
    std::vector<std::string>& log;
    std::string name;
};

class RecordingPanel : public ZelvikModuleEditor
{
public:
    // Additions are counted from 1, so a throwAtAddition of 0 never throws.
    RecordingPanel(std::vector<std::string>& log_, int throwAtAddition_)
        : ZelvikModuleEditor(nullptr, 0, &Vantor::FalseParameterBinder::getInstance()), log(log_),
          throwAtAddition(throwAtAddition_)
    {}
    ~RecordingPanel() override { log.push_back("panel"); }

    void programmableComponentAdded(Vantor::ProgrammableComponent* component) override
    {
        // Logged before the possible throw, so the addition that fails appears in the log as well.
        log.push_back("added " + component->getName().toStdString());
        if (++additions == throwAtAddition)
            throw std::runtime_error("panel preparation failed");
    }

private:
    std::vector<std::string>& log;
    int throwAtAddition;
    int additions = 0;
};

TEST(ZelvikModuleInstanceTest, DeletesProcessorZeroThenProcessorOneThenThePanel)
{
    std::vector<std::string> log;
    auto instance = std::make_unique<ZelvikModule::Instance>(6, std::make_unique<RecordingPanel>(log, 0),
                                                             std::make_unique<RecordingProcessor>(log, "processor 0"),
                                                             std::make_unique<RecordingProcessor>(log, "processor 1"));
    // Both processors are added to the panel while the instance is being constructed. Clearing the
    // log afterwards leaves just the deletions to compare.
    EXPECT_EQ(log, (std::vector<std::string>{"added Recording", "added Recording"}));
    log.clear();
    instance.reset();
    EXPECT_EQ(log, (std::vector<std::string>{"processor 0", "processor 1", "panel"}));
}

TEST(ZelvikModuleInstanceTest, FailingPanelPreparationDeletesEverythingItOwns)
{
    // Fails once at the first processor and once at the second, so a panel with nothing attached
    // yet and one that already knows processor 0 are both covered.
    for (int throwAt : {1, 2}) {
        std::vector<std::string> log;
        EXPECT_THROW(ZelvikModule::Instance(6, std::make_unique<RecordingPanel>(log, throwAt),
                                            std::make_unique<RecordingProcessor>(log, "processor 0"),
                                            std::make_unique<RecordingProcessor>(log, "processor 1")),
                     std::runtime_error);
        // For throwAt 2 this gives two "added Recording" entries, then the deletions in the same
        // order as in a normal destruction.
        std::vector<std::string> expected(static_cast<size_t>(throwAt), "added Recording");
        expected.insert(expected.end(), {"processor 0", "processor 1", "panel"});
        EXPECT_EQ(log, expected) << throwAt;
    }
}

TEST(ZelvikModuleTest, CreateInstanceHandsTheModuleNameToTheFactory)
{
    // The name differs from the one in the table, so finding "Renamed" on the processors proves
    // that it came from the module.
    const ZelvikModule module(Zelvik::Model::Amp1, ZelvikModule::Amplifier, Vantor::String("Renamed"),
                              &ZelvikModule::createAmp1);
    const auto instance = module.createInstance();
    EXPECT_EQ(instance->getProcessor(0)->getName().toStdString(), "Renamed");
    EXPECT_EQ(instance->getProcessor(1)->getName().toStdString(), "Renamed");
    EXPECT_EQ(module.name.toStdString(), "Renamed");
    EXPECT_EQ(module.model, Zelvik::Model::Amp1);
    EXPECT_EQ(module.type, ZelvikModule::Amplifier);
}

} // namespace
