#pragma once

#include "core/Variant.h"
#include "dsp/ProgrammableSpecializedAudioProcessor.h"
#include "product/ZelvikModule.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <set>
#include <string>

namespace ZelvikModuleTesting {

/** The registered models with their factories, as the slot controller registers them. */
struct ModuleRow
{
    int32_t model;
    const char* name;
    ZelvikModule::Type type;
    ZelvikModule::Factory factory;
};

inline const ModuleRow moduleRows[] = {
    {0, "Basic Compressor", ZelvikModule::Stompbox, &ZelvikModule::createBasicCompressor},
    {1, "Sovrelle", ZelvikModule::Stompbox, &ZelvikModule::createSovrelle},
    {2, "Grelvane", ZelvikModule::Stompbox, &ZelvikModule::createGrelvane},
    {3, "Ostrovel", ZelvikModule::Stompbox, &ZelvikModule::createOstrovel},
    {4, "Amp 3", ZelvikModule::Amplifier, &ZelvikModule::createAmp3},
    {5, "Amp 2", ZelvikModule::Amplifier, &ZelvikModule::createAmp2},
    {6, "Amp 1", ZelvikModule::Amplifier, &ZelvikModule::createAmp1},
    {7, "Parametric Eq", ZelvikModule::Effect, &ZelvikModule::createParametricEq},
    {9, "Digital Delay", ZelvikModule::Effect, &ZelvikModule::createDigitalDelay},
    {10, "Digital Reverb", ZelvikModule::Effect, &ZelvikModule::createDigitalReverb},
};

inline void PrintTo(const ModuleRow& row, std::ostream* os)
{
    *os << row.name;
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

/** JUCE's message manager for the panels, for the whole test executable. */
class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { juce.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};

} // namespace ZelvikModuleTesting
