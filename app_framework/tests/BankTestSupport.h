#pragma once

#include "app_framework/ApplicationDescriptor.h"
#include "app_framework/Program.h"
#include "app_framework/ProgramBank.h"
#include "core/JSON.h"
#include "core/Variant.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor::banktest {

/** An application "Tone" by "Maker", version 1.0.4, with two parameters. */
inline ApplicationDescriptor toneApplication()
{
    ApplicationDescriptor d;
    d.setName("Tone");
    d.setVendor("Maker");
    d.setVersion("1.0.4");
    d.setNumParameters(2);
    return d;
}

/** The template of the application's programs: "Gain" 0.25, "Level" 0.75 and metadata "Routing" "Mono". */
inline Program toneTemplate()
{
    Program program("Default", 2, "Tone", String());
    program.addParameter(0, "Gain", 0.25f, ParameterRange<float>());
    program.addParameter(1, "Level", 0.75f, ParameterRange<float>());
    program.addMetadata("Routing", Variant("Mono"));
    return program;
}

/** A copy of the template named `name` with "Gain" at `gain`. */
inline Program toneProgram(const char* name, float gain = 0.5f)
{
    Program program = Program::createUserCopy(name, toneTemplate());
    program.setParameterValue("Gain", gain);
    return program;
}

inline Variant parseJSON(const std::string& text)
{
    Variant value;
    const Result result = JSON::parse(String(text), value);
    EXPECT_TRUE(result.wasOk()) << text << ": " << result.getMessage().toStdString();
    return value;
}

inline std::string bankText(const ProgramBank& bank)
{
    Variant object(Variant::Type::Object);
    bank.toJSON(object);
    return JSON::toString(object).toStdString();
}

inline std::vector<std::string> programNames(const ProgramBank& bank)
{
    std::vector<std::string> names;
    for (int i = 0; i < bank.getNumPrograms(); ++i)
        names.push_back(bank.getProgram(i)->getName().toStdString());
    return names;
}

/** A bank object of application "Tone" with the given name text (a JSON value) and programs array text. */
inline std::string bankObject(const std::string& programs, const std::string& rest = "")
{
    return R"({ "Name" : "Stored", "Application" : { "Name" : "Tone" }, "Programs" : )" + programs + rest + " }";
}

} // namespace Vantor::banktest
