/*
 * Checks the product's module table row by row and against the code that depends on it: the model
 * registry, the factories, the host parameter ranges of the slots and the default program. A row's
 * position is its model number, which is why order matters as much as content. The registry tests
 * expect the table to have been handed in already, as the shared JuceEnvironment does in its
 * SetUp. The last test then tries to replace it and confirms that the registry still points at the
 * same rows.
 */
#include "product/ZelvikModuleTable.h"
#include "assembly/ZelvikProductAssembly.h"
#include "core/Variant.h"
#include "product/Model.h"
#include "product/Slot.h"
#include "product/ZelvikDefaultProgram.h"
#include "product/ZelvikHostParameters.h"
#include "product/tests/ZelvikModuleTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace ZelvikModuleTesting;
using Zelvik::Model;
using Zelvik::Slot;
using Zelvik::SlotKind;

// Every call must refer to the same rows: the tests keep references into a returned temporary and
// compare data() between calls.
ZelvikModuleTable table()
{
    return ZelvikProductAssembly::moduleTable();
}

TEST(ZelvikModuleTableTest, HoldsOneRowPerModelInModelOrderWithUniqueNames)
{
    ASSERT_EQ(table().size(), static_cast<size_t>(Model::count));
    std::set<std::string> names;
    for (size_t i = 0; i < table().size(); ++i) {
        const ModuleRow& row = table()[i];
        EXPECT_EQ(row.model, static_cast<int32_t>(i));
        // Fatal, because building a std::string from a null pointer in the next lines is
        // undefined.
        ASSERT_NE(row.name, nullptr);
        EXPECT_NE(std::string(row.name), "") << i;
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
    }
}

TEST(ZelvikModuleTableTest, RegistryDescribesEveryModelFromTheTable)
{
    for (const ModuleRow& row : table()) {
        SCOPED_TRACE(row.name);
        const Model::Descriptor* descriptor = Model::getDescriptor(row.model);
        ASSERT_NE(descriptor, nullptr);
        EXPECT_EQ(descriptor->name.toStdString(), row.name);
        EXPECT_EQ(descriptor->description.toStdString(), row.description);
        EXPECT_EQ(descriptor->searchTags.toStdString(), row.searchTags);
        EXPECT_EQ(descriptor->slotKinds, row.slotKinds);
        EXPECT_EQ(descriptor->oversampled, row.oversampled);
        EXPECT_EQ(descriptor->flags, row.flags);
        // Looks the model up by name as well, so the way back from name to number is covered too.
        EXPECT_EQ(Model::fromName(descriptor->name), row.model);
    }
    // Compares addresses, not contents: the registry must refer to the table's own rows and not to
    // a copy.
    EXPECT_EQ(Model::getModuleTable().data(), table().data());
}

// A row's factories are all there or all missing, and its module type serves the slots its descriptor names.
TEST(ZelvikModuleTableTest, ModuleRowsHaveAllFactoriesAndATypeOfTheirSlotKind)
{
    int withModule = 0;
    for (const ModuleRow& row : table()) {
        SCOPED_TRACE(row.name);
        // Each comparison adds 0 or 1, so a sum of 1 or 2 reveals a half-filled row.
        const int factories = (row.factory != nullptr) + (row.processors != nullptr) + (row.panel != nullptr);
        EXPECT_TRUE(factories == 0 || factories == 3) << factories;
        if (!row.hasModule()) {
            EXPECT_EQ(row.parameterCount, 0);
            continue;
        }
        ++withModule;
        // Indexed by module type, so the order must follow the numbering of the types. The cabinet
        // entry keeps its place although no row may have that type. The two fatal range checks
        // guard the array access.
        const uint64_t kindOfType[] = {SlotKind::Stompbox, SlotKind::Amplifier, SlotKind::Cabinet, SlotKind::Effect};
        ASSERT_GE(row.type, 0);
        ASSERT_LT(row.type, 4);
        EXPECT_NE(row.type, ZelvikModule::Cabinet);
        // Equality and not a mask test: a row with a module serves exactly one kind of slot.
        EXPECT_EQ(row.slotKinds, kindOfType[row.type]);
    }
    // The model without a module (the graphic equaliser) is the only one.
    EXPECT_EQ(withModule, Model::count - 1);
    EXPECT_FALSE(table()[Model::Brantiq].hasModule());
}

class ZelvikModuleTableRowTest : public ::testing::TestWithParam<ModuleRow>
{};

TEST_P(ZelvikModuleTableRowTest, ProcessorsCarryTheRowsNameAndParameterCountWhichItsSlotsHaveRoomFor)
{
    const ModuleRow& row = GetParam();
    const auto instance = row.factory(Vantor::String(row.name));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->getModel(), row.model);
    for (int p = 0; p < 2; ++p) {
        ASSERT_NE(instance->getProcessor(p), nullptr) << p;
        EXPECT_EQ(instance->getProcessor(p)->getName().toStdString(), row.name) << p;
        EXPECT_EQ(instance->getProcessor(p)->getNumParameters(), row.parameterCount) << p;
    }
    // The processor factory alone builds the same pair.
    const ZelvikModule::Processors processors = row.processors(Vantor::String(row.name));
    ASSERT_NE(processors.first, nullptr);
    ASSERT_NE(processors.second, nullptr);
    EXPECT_EQ(processors.first->getNumParameters(), row.parameterCount);
    EXPECT_EQ(processors.second->getName().toStdString(), row.name);
    EXPECT_NE(row.panel(), nullptr);

    for (int32_t s = 0; s < Slot::count; ++s) {
        const auto slot = static_cast<Slot::Value>(s);
        // A model can go into each slot whose kind bit it carries, so its parameters must fit the
        // range of every one of them. A model with 26 parameters needs at least 26 in each
        // matching slot.
        if ((Slot::getKind(slot) & row.slotKinds) != 0) {
            EXPECT_LE(row.parameterCount, ZelvikHostParameters::getSlotRangeSize(slot)) << Slot::getName(slot);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Models, ZelvikModuleTableRowTest, ::testing::ValuesIn(moduleRows),
                         [](const auto& info) { return testName(info.param); });

TEST(ZelvikModuleTableTest, DefaultProgramPlacesOnlyModelsOfTheTableThatHaveAModule)
{
    const Vantor::Program program = ZelvikDefaultProgram::build();
    int placed = 0;
    for (int32_t s = 0; s < Slot::count; ++s) {
        const Vantor::Variant& entry =
            program.getMetadataValue(Vantor::String(Slot::getName(static_cast<Slot::Value>(s))));
        // A void entry means that the program leaves this slot empty.
        if (entry.isVoid())
            continue;
        const std::string model = entry.asObject().getProperty(Vantor::String("Model")).getString().toStdString();
        const ModuleRow* row = findRow(model);
        ASSERT_NE(row, nullptr) << model;
        EXPECT_TRUE(row->hasModule()) << model;
        // The slot must also accept the model's kind, since a known name alone could still sit in
        // the wrong slot.
        EXPECT_NE(Slot::getKind(static_cast<Slot::Value>(s)) & row->slotKinds, 0u) << model;
        ++placed;
    }
    // Four stompboxes, the amplifier, the equaliser, the delay and the reverb.
    EXPECT_EQ(placed, 8);
}

// The registry keeps the one table it was handed and refuses anything else with a clear error.
TEST(ZelvikModuleTableTest, RegistryRefusesAMalformedOrSecondTable)
{
    // A copy has equal contents at another address, which separates a malformed table from a
    // well-formed second one.
    const std::vector<ModuleRow> rows(table().begin(), table().end());
    EXPECT_THROW(Model::setModuleTable(ZelvikModuleTable(rows.data(), rows.size() - 1)), std::invalid_argument);
    std::vector<ModuleRow> swapped = rows;
    std::swap(swapped[0], swapped[1]);
    EXPECT_THROW(Model::setModuleTable(swapped), std::invalid_argument);
    EXPECT_THROW(Model::setModuleTable(rows), std::logic_error);
    // Handing in the same table again is accepted, so repeated set-up within one process does not
    // fail.
    EXPECT_NO_THROW(Model::setModuleTable(table()));
    // The refused calls must have left the registry as it was.
    EXPECT_EQ(Model::getModuleTable().data(), table().data());
}

} // namespace
