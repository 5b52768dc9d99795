/*
 * Checks the product's model table through its two lookups, Model::getDescriptor by value and
 * Model::fromName by text. The rows of descriptorCases feed the parameterized tests, which compare
 * a descriptor's fixed properties, its address over repeated calls and the way back from name to
 * value. The remaining tests cover values outside the table, near misses of names, and reading
 * descriptors without allocating once they are built.
 */
#include "product/Model.h"
#include "product/Slot.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

namespace {

using Zelvik::Model;
using Zelvik::SlotKind;

// One expected descriptor. The texts are UTF-8 and become juce::String only when compared;
// slotKinds is a bit mask of SlotKind values.
struct DescriptorCase
{
    Model::Value value;
    const char* name;
    const char* description;
    const char* searchTags;
    uint64_t slotKinds;
    bool oversampled;
};

// Each row is looked up by its own value, so the order of the rows has no meaning. A model added
// to the product needs a row here to be covered by both parameterized tests.
const DescriptorCase descriptorCases[] = {
    {Model::BasicCompressor, "Basic Compressor", "Simple Guitar Compressor", "", SlotKind::Stompbox, false},
    {Model::Sovrelle, "Sovrelle", "Dual Voice Octaver", "", SlotKind::Stompbox, false},
    {Model::Grelvane, "Grelvane", "Advanced boutique overdrive", "Boutique Overdrive", SlotKind::Stompbox, true},
    {Model::Ostrovel, "Ostrovel", "Boutique green overdrive", "Green Overdrive", SlotKind::Stompbox, true},
    {Model::Amp3, "Amp 3", "This model is based on a three-channel high-gain rectifier amplifier.",
     "Rectifier High Gain", SlotKind::Amplifier, true},
    {Model::Amp2, "Amp 2", "This model is based on a three-channel high-gain amplifier.", "Three Channel High Gain",
     SlotKind::Amplifier, true},
    {Model::Amp1, "Amp 1", "This model is based on a two-channel high-gain amplifier.", "Two Channel High Gain",
     SlotKind::Amplifier, true},
    {Model::ParametricEq, "Parametric Eq", "Parametric Eq", "", SlotKind::Effect, false},
    {Model::Brantiq, "Brantiq", "7 band graphic eq", "Seven Band Graphic Equalizer", SlotKind::Effect, false},
    {Model::DigitalDelay, "Digital Delay", "Stereo Delay with filters and modulation", "", SlotKind::Effect, false},
    {Model::DigitalReverb, "Digital Reverb", "Stereo Reverb with filters and modulation", "", SlotKind::Effect, false},
};

// GoogleTest finds this by argument-dependent lookup and prints a failing row by its name instead
// of as raw bytes.
void PrintTo(const DescriptorCase& c, std::ostream* os)
{
    *os << c.name;
}

class ModelDescriptorTest : public ::testing::TestWithParam<DescriptorCase>
{};

TEST_P(ModelDescriptorTest, CarriesItsFixedProperties)
{
    const DescriptorCase& c = GetParam();
    const Model::Descriptor* descriptor = Model::getDescriptor(c.value);
    // Fatal on purpose: the lines below dereference the pointer.
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(descriptor->name, juce::String::fromUTF8(c.name));
    EXPECT_EQ(descriptor->description, juce::String::fromUTF8(c.description));
    EXPECT_EQ(descriptor->searchTags, juce::String::fromUTF8(c.searchTags));
    EXPECT_EQ(descriptor->slotKinds, c.slotKinds);
    EXPECT_EQ(descriptor->oversampled, c.oversampled);
    // Compares the whole flag word, so one extra bit set beside enabledFlag fails too.
    EXPECT_EQ(descriptor->flags, Model::enabledFlag);
    // The callable must hold a target before it is called at the end of the test.
    ASSERT_TRUE(descriptor->selectorImage);
    // The test home has no resource archives, so the model is neither available nor usable.
    EXPECT_FALSE(descriptor->available);
    EXPECT_FALSE(descriptor->isUsable());
    EXPECT_FALSE(descriptor->selectorImage().isValid());
}

TEST_P(ModelDescriptorTest, IsTheSameObjectOnEveryCallAndFoundByItsName)
{
    const DescriptorCase& c = GetParam();
    const Model::Descriptor* first = Model::getDescriptor(c.value);
    // Compares addresses, not contents: a descriptor rebuilt with equal fields on each call would
    // fail.
    EXPECT_EQ(Model::getDescriptor(c.value), first);
    EXPECT_EQ(Model::getDescriptor(c.value), first);
    // The way back works only while no two models share a name.
    EXPECT_EQ(Model::fromName(juce::String::fromUTF8(c.name)), c.value);
}

// GoogleTest allows only letters, digits and underscores in these names, so "Amp 1" with its space
// could not serve; the numeric value can, as long as it is unique and not negative.
INSTANTIATE_TEST_SUITE_P(AllModels, ModelDescriptorTest, ::testing::ValuesIn(descriptorCases),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param.value)); });

TEST(ModelTest, ValuesOutsideTheTableHaveNoDescriptor)
{
    // The eleven models take the values 0 to 10, so -1 and 11 are the nearest misses on either
    // side; the two extremes would expose a range check that overflows.
    for (const int32_t value : {-1, 11, 12, INT32_MIN, INT32_MAX})
        EXPECT_EQ(Model::getDescriptor(static_cast<Model::Value>(value)), nullptr) << value;
}

TEST(ModelTest, FromNameComparesExactlyAndAnswersZeroForUnknownNames)
{
    // The near misses differ by case, by a space at either end or by being a mere prefix. An
    // unknown name and "Basic Compressor" give the same answer, so a caller can't tell them apart
    // by the result.
    const struct
    {
        const char* text;
        Model::Value expected;
    } cases[] = {
        {"Amp 1", Model::Amp1},
        {"amp 1", Model::BasicCompressor},
        {"Amp 1 ", Model::BasicCompressor},
        {" Amp 1", Model::BasicCompressor},
        {"", Model::BasicCompressor},
        {"Brantiq", Model::Brantiq},
        {"Digital Reverb", Model::DigitalReverb},
        {"Amp", Model::BasicCompressor},
        {"Basic Compressor", Model::BasicCompressor},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Model::fromName(juce::String::fromUTF8(c.text)), c.expected) << '"' << c.text << '"';
}

TEST(ModelTest, BuiltDescriptorsAreReadWithoutAllocating)
{
    // Touches every descriptor once, so that whatever is built on first use allocates before the
    // counting starts.
    for (int32_t value = 0; value < Model::count; ++value)
        ASSERT_NE(Model::getDescriptor(static_cast<Model::Value>(value)), nullptr);

    Vantor::testing::ScopedAllocationCounter counter;
    uint64_t kinds = 0;
    // Runs one value past each end, so the path that answers null is measured as well.
    for (int round = 0; round < 100; ++round)
        for (int32_t value = -1; value <= Model::count; ++value)
            if (const auto* descriptor = Model::getDescriptor(static_cast<Model::Value>(value)))
                kinds |= descriptor->slotKinds;
    EXPECT_EQ(counter.count(), 0u);
    // The collected bits show that the loop really read descriptors of all three kinds, and that
    // none carries a further bit.
    EXPECT_EQ(kinds, SlotKind::Stompbox | SlotKind::Amplifier | SlotKind::Effect);
}

} // namespace
