/*
 * Exercises a component that holds indexed parameters and keyed metadata, where an entry pairs a
 * current value with a default. resetToDefaults moves defaults into the values and
 * storeCurrentAsDefaults moves values into the defaults. The constructor sets the number of
 * parameters and addParameter only fills an existing slot, while addMetadata creates its key.
 * Setters given an unknown index, name or key leave the component as it was. A recording subclass
 * shows when a reset passes through the virtual setters.
 */
#include "app_framework/ParametricComponent.h"
#include "app_framework/ParameterCurve.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Vantor;

// Differs from the default range, so a test can tell whether a record really received it. Its
// midpoint is (20 + 20000) / 2 = 10010.
ParameterRange<float> frequencyRange()
{
    ParameterRange<float> range;
    range.min = 20.0f;
    range.max = 20000.0f;
    return range;
}

// Records every call of the virtual setters, to show what resetToDefaults hands to a subclass.
class RecordingComponent : public ParametricComponent
{
public:
    using ParametricComponent::ParametricComponent;
    using ParametricComponent::setMetadataValue;
    using ParametricComponent::setParameterValue;

    // An override hides the base class overloads of the same name, such as the one taking a
    // parameter name; the using declarations above keep them callable. The call is logged first
    // and then forwarded, so the component still behaves normally.
    void setParameterValue(int index, float value) noexcept override
    {
        calls.push_back("p" + std::to_string(index) + "=" + std::to_string(value));
        ParametricComponent::setParameterValue(index, value);
    }

    // Logs the key alone, because the tests look at which entries were set and not at their
    // values.
    void setMetadataValue(const String& key, const Variant& value) override
    {
        calls.push_back("m" + key.toStdString());
        ParametricComponent::setMetadataValue(key, value);
    }

    // Kept in call order, parameters marked "p" and metadata marked "m", so a test can check the
    // sequence as well as the count.
    std::vector<std::string> calls;
};

TEST(ParametricComponentTest, PlaceholdersAreNumberedWithTheDefaultRange)
{
    ParametricComponent component(3, 0.5f);
    ASSERT_EQ(component.getNumParameters(), 3);
    for (int i = 0; i < 3; ++i) {
        const ParametricComponent::Parameter& p = component.getParameter(i);
        EXPECT_EQ(p.name.toStdString(), "Parameter " + std::to_string(i));
        EXPECT_EQ(p.getValue(), 0.5f);
        EXPECT_EQ(p.defaultValue, 0.5f);
        EXPECT_EQ(p.range, ParameterRange<float>());
        EXPECT_EQ(p.kind, 1);
        EXPECT_EQ(p.decimals, 2);
        EXPECT_TRUE(p.unit.isEmpty());
        EXPECT_EQ(p.labels.count(), 0);
        EXPECT_EQ(p.flags, 0u);
    }
    EXPECT_EQ(component.getMetadataMap().count(), 0);

    component.addParameter(3, "Gain", 0.1f, ParameterRange<float>());
    EXPECT_EQ(component.getNumParameters(), 3);
    EXPECT_EQ(component.indexOfParameter("Gain"), -1) << "an index at the count is ignored";
}

TEST(ParametricComponentTest, AddParameterReplacesThePlaceholderWithAFreshRecord)
{
    ParametricComponent component(2, 0.5f);
    // The flag goes on the placeholder first, so the zero expected below proves that addParameter
    // drops the old record's flags.
    component.addParameterFlags(1, 8);
    component.addParameter(1, "Cutoff", 0.25f, frequencyRange());
    const ParametricComponent::Parameter& p = component.getParameter(1);
    EXPECT_EQ(p.name.toStdString(), "Cutoff");
    EXPECT_EQ(p.getValue(), 0.25f);
    EXPECT_EQ(p.defaultValue, 0.25f);
    EXPECT_EQ(p.range, frequencyRange());
    EXPECT_EQ(p.flags, 0u) << "a new record starts without flags";
}

TEST(ParametricComponentTest, PlainValuesUseTheRecordsOwnRange)
{
    struct Case
    {
        float plain;
        float normalised;
    };
    // The mapping is linear: 10010 gives (10010 - 20) / 19980 = 0.5. Plain values beyond either
    // end, 30000 and 5, land on the nearest end of the normalised range.
    const Case cases[] = {{20000.0f, 1.0f}, {30000.0f, 1.0f}, {20.0f, 0.0f}, {5.0f, 0.0f}, {10010.0f, 0.5f}};
    ParametricComponent component(1, 0.5f);
    component.addParameter(0, "Cutoff", 0.0f, frequencyRange());
    for (const Case& c : cases) {
        component.setParameterPlainValue("Cutoff", c.plain);
        EXPECT_EQ(component.getParameterValue(0), c.normalised) << c.plain;
    }
    // The loop changed only the value. The default is still the normalised 0.0 given to
    // addParameter, which is 20 in plain terms.
    EXPECT_EQ(component.getParameterDefaultPlainValue(0), 20.0f);
    component.setParameterDefaultValue(0, 0.5f);
    // 20 + 0.5 * 19980 = 10010; the default is stored normalised and converted through the range
    // when read.
    EXPECT_EQ(component.getParameterDefaultPlainValue(0), 10010.0f);
}

TEST(ParametricComponentTest, ByNameOperationsReachOnlyTheFirstOfTwoEqualNames)
{
    ParametricComponent component(3, 0.5f);
    // Record 1 differs from record 0 only in case and record 2 repeats its name exactly. Every
    // by-name call below must stop at record 0 and leave the other two untouched.
    component.addParameter(0, "Level", 0.5f, ParameterRange<float>());
    component.addParameter(1, "level", 0.5f, ParameterRange<float>());
    component.addParameter(2, "Level", 0.5f, ParameterRange<float>());
    component.setParameterValue("Level", 0.9f);
    component.setParameterDefaultValue("Level", 0.8f);
    component.addParameterFlags("Level", ParametricComponent::notStoredFlag);
    ParameterRange<float> range = frequencyRange();
    component.setParameterRange("Level", range);
    // An unknown name is ignored, so the values checked below stay as the earlier calls left them.
    component.setParameterValue("Missing", 0.1f);

    EXPECT_EQ(component.getParameterValue(0), 0.9f);
    EXPECT_EQ(component.getParameter(0).defaultValue, 0.8f);
    EXPECT_EQ(component.getParameter(0).flags, ParametricComponent::notStoredFlag);
    EXPECT_EQ(component.getParameterRange(0), range);
    EXPECT_EQ(component.getParameterValue("Level"), 0.9f);
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(component.getParameterValue(i), 0.5f) << i;
        EXPECT_EQ(component.getParameter(i).defaultValue, 0.5f) << i;
        EXPECT_EQ(component.getParameter(i).flags, 0u) << i;
        EXPECT_EQ(component.getParameterRange(i), ParameterRange<float>()) << i;
    }
}

TEST(ParametricComponentTest, IndexOutsideTheParametersChangesNothing)
{
    ParametricComponent component(2, 0.5f);
    // One below the first index, the count itself, and a value far beyond it.
    for (const int index : {-1, 2, 100}) {
        component.setParameterValue(index, 0.9f);
        component.setParameterDefaultValue(index, 0.9f);
        component.setParameterPlainValue(index, 0.9f);
        component.addParameterFlags(index, 4);
        component.setParameterRange(index, frequencyRange());
        // Reading outside the range is allowed and yields neutral results: 0.0 as the value, which
        // differs from the 0.5 of the real records, and a record whose name is null.
        EXPECT_EQ(component.getParameterValue(index), 0.0f);
        EXPECT_TRUE(component.getParameter(index).name.isNull());
    }
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(component.getParameterValue(i), 0.5f);
        EXPECT_EQ(component.getParameter(i).flags, 0u);
    }
}

TEST(ParametricComponentTest, ReAddingAMetadataKeyResetsValueDefaultAndFlags)
{
    ParametricComponent component(0, 0.5f);
    component.addMetadata("Routing", Variant("Mono"));
    component.setMetadataValue("Routing", Variant("Stereo"));
    // By now value and flags have both left their initial state, so adding the key again has
    // something to reset.
    component.addMetadataFlags("Routing", ParametricComponent::lockedFlag | ParametricComponent::notStoredFlag);
    component.addMetadata("Routing", Variant(3));
    const ParametricComponent::Metadata& record = component.getMetadata("Routing");
    EXPECT_EQ(record.key.toStdString(), "Routing");
    EXPECT_EQ(record.value, Variant(3));
    EXPECT_EQ(record.defaultValue, Variant(3));
    EXPECT_EQ(record.flags, 0u);
    // The key was replaced in place, even though its value changed from a string to an integer; no
    // second entry appears.
    EXPECT_EQ(component.getMetadataMap().count(), 1);

    component.setMetadataValue("Absent", Variant(1));
    EXPECT_FALSE(component.hasMetadata("Absent")) << "setters never add keys";
    // Reading an absent key gives a void Variant, and the read does not insert the key either.
    EXPECT_TRUE(component.getMetadataValue("Absent").isVoid());
}

TEST(ParametricComponentTest, ResetWithNotifyCallsTheSettersForEveryEntryEvenWhenUnchanged)
{
    RecordingComponent component(2, 0.5f);
    component.addMetadata("A", Variant(1));
    component.addMetadata("B", Variant(2));
    // Drops whatever the set-up logged, so that the counts below belong to the resets alone.
    component.calls.clear();

    // Without notification the reset bypasses the virtual setters. A subclass that reacts in its
    // overrides does not hear of it.
    component.resetToDefaults(false);
    EXPECT_TRUE(component.calls.empty());

    component.resetToDefaults(true);
    // Two parameters and two metadata entries make four calls, although each entry already holds
    // its default.
    ASSERT_EQ(component.calls.size(), 4u);
    // std::to_string prints six decimals, hence 0.500000. Parameters come first, in index order.
    EXPECT_EQ(component.calls[0], "p0=0.500000");
    EXPECT_EQ(component.calls[1], "p1=0.500000");
    // Metadata follows in the order of the map, which this test leaves open: it asks only for two
    // metadata calls with different keys.
    EXPECT_EQ(component.calls[2].substr(0, 1), "m");
    EXPECT_EQ(component.calls[3].substr(0, 1), "m");
    EXPECT_NE(component.calls[2], component.calls[3]);
}

TEST(ParametricComponentTest, ResetAndStoreMoveValuesAndDefaults)
{
    ParametricComponent component(2, 0.5f);
    component.addMetadata("Cab", Variant("A"));
    component.setParameterValue(0, 0.1f);
    component.setMetadataValue("Cab", Variant("B"));
    // A silent reset still restores the values themselves, for parameters and metadata alike.
    component.resetToDefaults(false);
    EXPECT_EQ(component.getParameterValue(0), 0.5f);
    EXPECT_EQ(component.getMetadataValue("Cab"), Variant("A"));

    component.setParameterValue(1, 0.9f);
    component.setMetadataValue("Cab", Variant("C"));
    // From here 0.9 and "C" are the defaults, so the next reset undoes 0.2 and "D" to these and
    // not to the initial 0.5 and "A".
    component.storeCurrentAsDefaults();
    component.setParameterValue(1, 0.2f);
    component.setMetadataValue("Cab", Variant("D"));
    component.resetToDefaults(false);
    EXPECT_EQ(component.getParameterValue(1), 0.9f);
    EXPECT_EQ(component.getMetadataValue("Cab"), Variant("C"));
}

TEST(ParametricComponentTest, CopiesAreDeepAndAssignmentReplacesEverything)
{
    ParametricComponent source(2, 0.5f);
    source.addParameter(0, "Gain", 0.3f, frequencyRange());
    source.addParameterFlags(0, 2);
    source.addMetadata("Key", Variant("v"));

    ParametricComponent copy(source);
    // The source changes after the copy was made; records shared between the two would let 0.9 and
    // "changed" show through in the copy.
    source.setParameterValue(0, 0.9f);
    source.setMetadataValue("Key", Variant("changed"));
    EXPECT_EQ(copy.getParameterValue(0), 0.3f);
    EXPECT_EQ(copy.getParameter(0).flags, 2u);
    EXPECT_EQ(copy.getParameterRange(0), frequencyRange());
    EXPECT_EQ(copy.getMetadataValue("Key"), Variant("v"));

    // The target has more parameters than the source and a key of its own, so assignment must
    // shrink it from 5 to 2 and remove that key, not merge.
    ParametricComponent other(5, 0.1f);
    other.addMetadata("Other", Variant(1));
    other = copy;
    EXPECT_EQ(other.getNumParameters(), 2);
    EXPECT_EQ(other.getParameter(0).name.toStdString(), "Gain");
    EXPECT_FALSE(other.hasMetadata("Other"));
    EXPECT_EQ(other.getMetadataValue("Key"), Variant("v"));

    // An assignment that cleared its target before reading the source would lose both parameters
    // here.
    other = other;
    EXPECT_EQ(other.getNumParameters(), 2);
}

TEST(ParametricComponentTest, AssignedCopyListsMetadataInTheSourcesOrder)
{
    ParametricComponent source(0, 0.5f);
    for (int i = 0; i < 20; ++i)
        source.addMetadata(String("Key ") + String(i, "%d"), Variant(i));
    ParametricComponent target(0, 0.5f);
    // The target's map is already in use before the assignment, so its earlier content must not
    // influence the order.
    target.addMetadata("Unrelated", Variant(0));
    target = source;
    std::vector<std::string> sourceOrder, targetOrder;
    for (const auto& entry : source.getMetadataMap())
        sourceOrder.push_back(entry.key.toStdString());
    for (const auto& entry : target.getMetadataMap())
        targetOrder.push_back(entry.key.toStdString());
    // Only equality of the two orders is required. Neither has to be the order in which the keys
    // were added.
    EXPECT_EQ(targetOrder, sourceOrder);
}

} // namespace
