#pragma once

#include "app_framework/JSONProgramBankPersistenceManager.h"
#include "app_framework/ProgramBank.h"
#include "app_framework/juce/tests/TestApplication.h"
#include "testing/TempFolder.h"

#include <filesystem>
#include <initializer_list>
#include <string>

namespace Vantor::juce_ext::testing {

/** A program of the default layout named `name` whose "Level" is `level`. */
inline Program makeProgram(const char* name, float level)
{
    Program program = makeDefaultProgram();
    program.setName(name);
    program.setParameterValue(2, level);
    return program;
}

/** Writes a bank file `fileName` in `folder` holding a bank `bankName` with the named programs, "Level" 0.1 apart. */
inline void writeBank(const Vantor::testing::TempFolder& folder, const std::string& fileName, const char* bankName,
                      std::initializer_list<const char*> programNames)
{
    ProgramBank bank(bankName, makeDefaultProgram(), &testDescriptor());
    float level = 0.1f;
    for (const char* name : programNames) {
        bank.addProgram(makeProgram(name, level), false);
        level += 0.1f;
    }
    bank.removeProgram(0);
    bank.setCurrentProgramIndex(0);
    JSONProgramBankPersistenceManager manager;
    const Result saved = manager.save(File(String(folder.child(fileName))), bank);
    if (saved.failed())
        throw std::runtime_error(saved.getMessage().toStdString());
}

} // namespace Vantor::juce_ext::testing
