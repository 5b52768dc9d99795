/*
 * Selects an item in a ComboBox with each kind of notification and checks hasPendingChange before
 * the selection, straight after it and once any queued change has arrived. The rows supply the
 * notification and the answer expected straight after the call.
 */
#include "ui/toolkit/ComboBoxPendingChange.h"

#include "ui/toolkit/tests/PopupTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct PendingRow
{
    const char* name;
    juce::NotificationType notification;
    bool pendingBeforeDelivery;
};

// Test output names a row by its name.
void PrintTo(const PendingRow& row, std::ostream* os)
{
    *os << row.name;
}

class ComboBoxPendingChangeTest : public ::testing::TestWithParam<PendingRow>
{};

// Only an asynchronous notification waits in the queue, and only until it is delivered.
TEST_P(ComboBoxPendingChangeTest, IsPendingOnlyWhileAnAsynchronousChangeWaits)
{
    juce::ComboBox box;
    box.addItem("One", 1);
    box.addItem("Two", 2);
    int delivered = 0;
    box.onChange = [&delivered] { ++delivered; };
    EXPECT_FALSE(hasPendingChange(box));

    box.setSelectedId(2, GetParam().notification);
    EXPECT_EQ(hasPendingChange(box), GetParam().pendingBeforeDelivery);
    // JUCE delivers an asynchronous change from the message loop, so onChange cannot have run yet.
    // The loop must be pumped before the last check; the other two rows leave nothing queued and
    // go straight to it.
    if (GetParam().pendingBeforeDelivery) {
        EXPECT_EQ(delivered, 0);
        ASSERT_TRUE(ToolkitTesting::pumpUntil([&delivered] { return delivered == 1; }));
    }
    EXPECT_FALSE(hasPendingChange(box));
}

INSTANTIATE_TEST_SUITE_P(Notifications, ComboBoxPendingChangeTest,
                         ::testing::Values(PendingRow{"Async", juce::sendNotificationAsync, true},
                                           PendingRow{"Sync", juce::sendNotificationSync, false},
                                           PendingRow{"None", juce::dontSendNotification, false}),
                         [](const ::testing::TestParamInfo<PendingRow>& info) { return std::string(info.param.name); });

} // namespace
