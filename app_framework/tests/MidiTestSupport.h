/*
 * Gives the binding tests a ready handler and turns its state into short strings that can be
 * compared as a whole. The fixture creates the handler over a reference program and a file in a
 * temporary folder, and attaches a listener that records notifications. learnNow drives a complete
 * learn, after which describe renders the tables; tables and notifications both name targets
 * through targetLabel, so the two read alike. Several helpers contain GoogleTest checks and
 * therefore belong inside a running test.
 */
#pragma once

#include "app_framework/MidiLearnHandler.h"
#include "core/JSON.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace Vantor::testing {

// Valid parameter targets are 0 to 9. The refusal test expects a message that spells out 10, so a
// change here must be made there too.
inline constexpr int numTestParameters = 10;

/** Parameters "Gain 0" .. "Gain 9". */
inline Program makeReferenceProgram()
{
    Program program("Default", numTestParameters, "Test", String());
    // Index and name share the same number, so target 7 appears in saved files as "Gain 7".
    for (int i = 0; i < numTestParameters; ++i)
        program.addParameter(i, String(("Gain " + std::to_string(i)).c_str()), 0.5f, ParameterRange<float>());
    return program;
}

// Leaves kind and number unset, because learning fills them in from the message that answers the
// request.
inline MidiBinding makeBinding(MidiBindingScope scope, int32_t target, float min = 0.0f, float max = 1.0f)
{
    MidiBinding binding;
    binding.scope = scope;
    binding.target = target;
    binding.min = min;
    binding.max = max;
    return binding;
}

inline std::string targetLabel(int32_t target)
{
    switch (target) {
    case MidiBinding::presetNext:
        return "next";
    case MidiBinding::presetPrevious:
        return "prev";
    case MidiBinding::presetUserSelected:
        return "user";
    case MidiBinding::tunerShowHide:
        return "tuner";
    case MidiBinding::metronomeOnOff:
        return "metro";
    case MidiBinding::tapTempo:
        return "tap";
    default:
        return std::to_string(target);
    }
}

/** The tables as "P.CC20[7] G.PC3[tuner,1]": program then global, control then program changes, numbers
    ascending, targets in set order; an empty set shows as "[]". Also checks each binding's own fields against the
    place that holds it. */
inline std::string describe(const MidiBindingTables& tables)
{
    std::string text;
    for (MidiBindingScope scope : {MidiBindingScope::program, MidiBindingScope::global}) {
        for (MidiMessageKind kind : {MidiMessageKind::controlChange, MidiMessageKind::programChange}) {
            const MidiBindingTable& table = tables.table(scope, kind);
            std::vector<int> numbers;
            // The table is walked in bucket order, not by number, so the keys are collected and
            // sorted to give stable text.
            for (const auto& entry : table)
                numbers.push_back(entry.key);
            std::sort(numbers.begin(), numbers.end());
            for (int number : numbers) {
                text += text.empty() ? "" : " ";
                text += std::string(scope == MidiBindingScope::program ? "P." : "G.") +
                        (kind == MidiMessageKind::controlChange ? "CC" : "PC") + std::to_string(number) + "[";
                const MidiBindingSet& bindings = table.get(static_cast<unsigned char>(number));
                for (int i = 0; i < bindings.count(); ++i) {
                    const MidiBinding& b = bindings[i];
                    // A misplaced binding fails the test here even if the text comes out as
                    // expected, so calling this function for its checks alone is useful.
                    EXPECT_EQ(b.scope, scope);
                    EXPECT_EQ(b.messageKind, kind);
                    EXPECT_EQ(b.number, number);
                    text += (i > 0 ? "," : "") + targetLabel(b.target);
                }
                text += "]";
            }
        }
    }
    return text;
}

/** Arms, answers with one message and completes on the calling thread, as the application does across its
    threads. */
inline void learnNow(MidiLearnHandler& handler, const MidiBinding& binding, MidiMessageKind kind, int number,
                     std::optional<MidiAssignment> replaced = std::nullopt)
{
    // A failed ASSERT leaves only this function; the calling test carries on with its next
    // statement.
    ASSERT_TRUE(handler.startLearning(binding, replaced).wasOk());
    MidiLearnHandler::LearnInput input;
    input.kind = kind;
    input.number = static_cast<uint8_t>(number);
    ASSERT_TRUE(handler.learn(input, true));
    ASSERT_EQ(handler.processCompletedLearns(), 1);
}

inline File fileAt(const std::string& path)
{
    return File(String(path.c_str()));
}

inline std::string readText(const std::string& path)
{
    // A file that cannot be opened reads as an empty string, so a missing file shows up as a
    // failed comparison in the caller.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeText(const std::string& path, const std::string& text)
{
    // The stream closes on return, so the text is complete on disk before a handler reads it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline Variant parseJSON(const std::string& text)
{
    Variant value;
    // EXPECT is used because ASSERT cannot return from a function with a result; after a failure
    // the caller still receives value as the parser left it.
    EXPECT_TRUE(JSON::parse(String(text.c_str()), value).wasOk()) << text;
    return value;
}

/** Records every notification as "program learned 7@20" / "global removed tuner@64". */
class RecordingListener : public MidiBindingChangeListener
{
public:
    void programMidiBindingChanged(MidiLearnHandler&, const MidiBinding& b, MidiBindingChange change) override
    {
        record("program", b, change);
    }
    void globalMidiBindingChanged(MidiLearnHandler&, const MidiBinding& b, MidiBindingChange change) override
    {
        record("global", b, change);
    }

    std::vector<std::string> events;

private:
    void record(const char* scope, const MidiBinding& b, MidiBindingChange change)
    {
        // Indexed by the numeric value of the change, so the order must follow the enum, with
        // removed at 4. The "?" fills place 3 and would stand out in a comparison.
        static const char* const names[] = {"learned", "min", "max", "?", "removed"};
        events.push_back(std::string(scope) + " " + names[static_cast<int>(change)] + " " + targetLabel(b.target) +
                         "@" + std::to_string(b.number));
    }
};

/** A handler on a reference program of ten parameters, with its global file in a fresh folder. */
class MidiHandlerFixture : public ::testing::Test
{
protected:
    MidiHandlerFixture() : globalFile(folder.child("GlobalMidiBindings.zvmb")) {}

    // Creates the handler on the first call and returns the same one afterwards. The listener is
    // attached before the caller gets the handler, so it sees the first change as well.
    MidiLearnHandler& handler()
    {
        if (!instance) {
            instance = std::make_unique<MidiLearnHandler>(makeReferenceProgram(), fileAt(globalFile), "MIDI Bindings");
            instance->addListener(&listener);
        }
        return *instance;
    }

    // The order of the members matters: folder must exist before globalFile is built from it, and
    // instance comes last so that the handler is destroyed while its listener and folder are still
    // there.
    TempFolder folder;
    std::string globalFile;
    RecordingListener listener;
    std::unique_ptr<MidiLearnHandler> instance;
};

} // namespace Vantor::testing
