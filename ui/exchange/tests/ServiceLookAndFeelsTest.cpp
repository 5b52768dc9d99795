/*
 * Compares the look-and-feels of the alerts, the service windows and the user profile with a newly
 * made ZelvikLookAndFeelImpl, so that a colour or font that drifts from the product's fails a
 * named test. A table crosses each look with each colour, and a separate test compares typefaces
 * and alert fonts. The last two tests cover lifetime: the alert and profile look-and-feels are
 * shared while something holds them and are gone once the last holder is. They therefore depend on
 * no other holder being alive when they run.
 */
#include "ui/exchange/ZelvikMirrexWindows.h"
#include "ui/toolkit/PopupAlertsLookAndFeel.h"
#include "ui/toolkit/TessaryLookAndFeel.h"
#include "ui/toolkit/TessaryUserProfileLookAndFeel.h"
#include "ui/toolkit/ZelvikLookAndFeelImpl.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The name becomes part of the test's name, so it must be unique in the table and made of letters,
// digits or underscores.
struct ColourRow
{
    const char* name;
    int colourId;
};

/** Which of the service look-and-feels a row checks. */
enum class ServiceLook
{
    // The order matters: rowName uses the numeric value of these as an index into its array of
    // names.
    popupAlerts,
    service,
    userProfile
};

class ServiceLookAndFeelColourTest : public ::testing::TestWithParam<std::tuple<ServiceLook, ColourRow>>
{};

// Returns a reference into the caller's objects, so the two usages and the profile must outlive
// its use.
juce::LookAndFeel_V4& lookOf(ServiceLook look, PopupAlertsLookAndFeel::Usage& alerts,
                             TessaryLookAndFeel::Usage& service, TessaryUserProfileLookAndFeel& profile)
{
    switch (look) {
    case ServiceLook::popupAlerts:
        return alerts.get();
    case ServiceLook::service:
        return service.get();
    case ServiceLook::userProfile:
        break;
    }
    // The profile is returned after the switch, so that every path out of the function returns a
    // value.
    return profile;
}

TEST_P(ServiceLookAndFeelColourTest, EqualsAFreshProductLookAndFeel)
{
    const ZelvikLookAndFeelImpl fresh;
    PopupAlertsLookAndFeel::Usage alerts;
    TessaryLookAndFeel::Usage service;
    // Kept in a local because lookOf hands back a plain reference, which does not keep the shared
    // instance alive.
    const std::shared_ptr<TessaryUserProfileLookAndFeel> profile = TessaryUserProfileLookAndFeel::getShared();
    const juce::LookAndFeel_V4& look = lookOf(std::get<0>(GetParam()), alerts, service, *profile);
    const int id = std::get<1>(GetParam()).colourId;
    EXPECT_EQ(look.findColour(id).getARGB(), fresh.findColour(id).getARGB());
}

std::string rowName(const ::testing::TestParamInfo<std::tuple<ServiceLook, ColourRow>>& info)
{
    // Must follow the order of ServiceLook. For example, service is 1, so with the row "AlertText"
    // the name is "ServiceAlertText".
    static const char* const looks[] = {"PopupAlerts", "Service", "UserProfile"};
    return std::string(looks[static_cast<int>(std::get<0>(info.param))]) + std::get<1>(info.param).name;
}

// Three looks times twelve colours give 36 tests. A colour added here is checked against all three
// looks.
INSTANTIATE_TEST_SUITE_P(
    Table, ServiceLookAndFeelColourTest,
    ::testing::Combine(::testing::Values(ServiceLook::popupAlerts, ServiceLook::service, ServiceLook::userProfile),
                       ::testing::Values(ColourRow{"AlertBackground", juce::AlertWindow::backgroundColourId},
                                         ColourRow{"AlertText", juce::AlertWindow::textColourId},
                                         ColourRow{"AlertOutline", juce::AlertWindow::outlineColourId},
                                         ColourRow{"TextButton", juce::TextButton::buttonColourId},
                                         ColourRow{"TextButtonText", juce::TextButton::textColourOffId},
                                         ColourRow{"EditorBackground", juce::TextEditor::backgroundColourId},
                                         ColourRow{"EditorText", juce::TextEditor::textColourId},
                                         ColourRow{"EditorOutline", juce::TextEditor::outlineColourId},
                                         ColourRow{"ComboOutline", juce::ComboBox::outlineColourId},
                                         ColourRow{"LabelText", juce::Label::textColourId},
                                         ColourRow{"ProgressBar", juce::ProgressBar::foregroundColourId},
                                         ColourRow{"WindowBackground", juce::ResizableWindow::backgroundColourId})),
    rowName);

TEST(ServiceLookAndFeelTest, TypefacesAndAlertFontsEqualAFreshProductLookAndFeel)
{
    ZelvikLookAndFeelImpl fresh;
    PopupAlertsLookAndFeel::Usage alerts;
    TessaryLookAndFeel::Usage service;
    const std::shared_ptr<TessaryUserProfileLookAndFeel> profile = TessaryUserProfileLookAndFeel::getShared();
    // A default font names no concrete typeface, so each look-and-feel has to resolve it to its
    // own default.
    const juce::Font plain;
    for (juce::LookAndFeel_V4* look :
         std::vector<juce::LookAndFeel_V4*>{&alerts.get(), &service.get(), profile.get()}) {
        EXPECT_EQ(look->getTypefaceForFont(plain)->getName(), fresh.getTypefaceForFont(plain)->getName());
        EXPECT_EQ(look->getAlertWindowMessageFont().getTypefaceName(),
                  fresh.getAlertWindowMessageFont().getTypefaceName());
        EXPECT_FLOAT_EQ(look->getAlertWindowMessageFont().getHeight(), fresh.getAlertWindowMessageFont().getHeight());
        EXPECT_EQ(look->getAlertWindowTitleFont().getTypefaceName(), fresh.getAlertWindowTitleFont().getTypefaceName());
    }
}

TEST(ServiceLookAndFeelTest, TwoAlertsUseOneAlertLookAndFeel)
{
    juce::Component parent;
    parent.setSize(400, 300);
    ZelvikMirrexWindows::instance().showOneButtonAlert(&parent, "Error", "first", {});
    ZelvikMirrexWindows::instance().showTwoButtonAlert(&parent, "Warning", "second", "Yes", "No", {});
    ASSERT_EQ(parent.getNumChildComponents(), 2);
    juce::LookAndFeel* first = &parent.getChildComponent(0)->getLookAndFeel();
    EXPECT_EQ(first, &parent.getChildComponent(1)->getLookAndFeel());
    EXPECT_EQ(first, static_cast<juce::LookAndFeel*>(PopupAlertsLookAndFeel::getInstanceIfHeld()));
    EXPECT_NE(first, &parent.getLookAndFeel());
    // Counts down so that the indexes still to visit stay valid even if a dismissed alert leaves
    // the parent.
    for (int i = parent.getNumChildComponents(); --i >= 0;)
        parent.getChildComponent(i)->exitModalState(0);
    // Dismissal finishes through the message loop, so the alerts hold their look-and-feel until
    // these messages have run.
    ToolkitTesting::deliverPendingMessages(30);
    // The alerts were its only holders.
    EXPECT_EQ(PopupAlertsLookAndFeel::getInstanceIfHeld(), nullptr);
}

TEST(ServiceLookAndFeelTest, UserProfileLookAndFeelIsSharedWhileHeldAndMadeAgainAfter)
{
    // A weak pointer watches the instance without holding it, so it can expire when the block
    // below drops both shared pointers.
    std::weak_ptr<TessaryUserProfileLookAndFeel> firstInstance;
    {
        const std::shared_ptr<TessaryUserProfileLookAndFeel> first = TessaryUserProfileLookAndFeel::getShared();
        const std::shared_ptr<TessaryUserProfileLookAndFeel> second = TessaryUserProfileLookAndFeel::getShared();
        EXPECT_EQ(first, second);
        firstInstance = first;
    }
    EXPECT_TRUE(firstInstance.expired());
    const std::shared_ptr<TessaryUserProfileLookAndFeel> third = TessaryUserProfileLookAndFeel::getShared();
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third, TessaryUserProfileLookAndFeel::getShared());
}

} // namespace
