#pragma once

#include "assembly/ZelvikProductAssembly.h"
#include "core/Variant.h"
#include "dsp/ProgrammableSpecializedAudioProcessor.h"
#include "product/Model.h"
#include "product/ZelvikModule.h"
#include "product/ZelvikModuleTable.h"
#include "testing/VirtualDisplay.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

/** Test output names a table row by its model name (found by argument-dependent lookup, so beside the row's type). */
inline void PrintTo(const ZelvikModuleRow& row, std::ostream* os)
{
    *os << row.name;
}

namespace ZelvikModuleTesting {

/** A row of the product's module table. */
using ModuleRow = ZelvikModuleRow;

/** The rows of the real module table that have a module, in table order: what the slot controller registers, so a
    new row is walked by every test that walks these, with no test edit. */
inline std::vector<ModuleRow> rowsWithModules()
{
    std::vector<ModuleRow> rows;
    for (const ModuleRow& row : ZelvikProductAssembly::moduleTable())
        if (row.hasModule())
            rows.push_back(row);
    return rows;
}

inline const std::vector<ModuleRow> moduleRows = rowsWithModules();

/** The table's row named `name`, or null. */
inline const ModuleRow* findRow(const std::string& name)
{
    for (const ModuleRow& row : ZelvikProductAssembly::moduleTable())
        if (name == row.name)
            return &row;
    return nullptr;
}

inline std::string testName(const ModuleRow& row)
{
    std::string text;
    for (const char* c = row.name; *c != 0; ++c)
        if (*c != ' ')
            text += *c;
    return text;
}

/** The parameter names present in a program's JSON form. */
inline std::set<std::string> storedParameterNames(const Vantor::ProgrammableComponent& component)
{
    Vantor::Variant json;
    component.getCurrentProgram().toJSON(json);
    std::set<std::string> names;
    const Vantor::Array<Vantor::Variant>& entries = json.asObject().getProperty(Vantor::String("Parameters")).asArray();
    for (int i = 0; i < entries.count(); ++i)
        for (int p = 0; p < entries[i].asObject().count(); ++p)
            names.insert(entries[i].asObject().getPropertyName(p).toStdString());
    return names;
}

/** JUCE's message manager for the panels and editors, on a display prepared for desktop windows, and the model
    registry's module table (which a product processor hands in itself), for the whole test executable. */
class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        display = std::make_unique<Vantor::testing::VirtualDisplay>();
        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        Zelvik::Model::setModuleTable(ZelvikProductAssembly::moduleTable());
    }
    void TearDown() override
    {
        juce.reset();
        display.reset();
    }

private:
    std::unique_ptr<Vantor::testing::VirtualDisplay> display;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};

} // namespace ZelvikModuleTesting
