#include "ui/exchange/UserProfileEditor.h"
#include "ui/exchange/ZelvikMirrexWindows.h"

#include "ui/toolkit/AlertHelper.h"
#include "ui/toolkit/PopupAlertsLookAndFeel.h"

#include <memory>
#include <utility>

namespace {

/** The profile panel, owned until the dialog that shows it takes it over. */
class ProfilePanel final : public MirrexWindows::ProfileEditor
{
public:
    explicit ProfilePanel(std::unique_ptr<UserProfileEditor> editor) : owned(std::move(editor)), panel(owned.get()) {}

    void waitUntilImageIsReady() override { panel->waitUntilImageIsReady(); }
    void saveChanges() override { panel->saveChanges(); }

    /** Hands the panel over; this object still reaches it while its new owner keeps it. */
    UserProfileEditor* release() noexcept { return owned.release(); }

private:
    std::unique_ptr<UserProfileEditor> owned;
    UserProfileEditor* panel;
};

/** The end of the profile dialog: hands the result and the panel on while the panel still exists, and keeps the
    alert look-and-feel for one message longer than the dialog. */
class ProfileDialogEnd final : public juce::ModalComponentManager::Callback
{
public:
    ProfileDialogEnd(std::function<void(int, MirrexWindows::ProfileEditor&)> onDismissed,
                     std::unique_ptr<MirrexWindows::ProfileEditor> panel,
                     std::shared_ptr<PopupAlertsLookAndFeel::Usage> hold)
        : onDismissed(std::move(onDismissed)), panel(std::move(panel)), hold(std::move(hold))
    {}
    ~ProfileDialogEnd() override
    {
        if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
            juce::MessageManager::callAsync([released = std::move(hold)] {});
    }

    void modalStateFinished(int result) override
    {
        if (onDismissed)
            onDismissed(result, *panel);
    }

private:
    std::function<void(int, MirrexWindows::ProfileEditor&)> onDismissed;
    std::unique_ptr<MirrexWindows::ProfileEditor> panel;
    std::shared_ptr<PopupAlertsLookAndFeel::Usage> hold;
};

} // namespace

std::unique_ptr<MirrexWindows::ProfileEditor> ZelvikMirrexWindows::createProfileEditor(MirrexUserInfo info,
                                                                                       MirrexManager& manager) const
{
    return std::make_unique<ProfilePanel>(std::make_unique<UserProfileEditor>(std::move(info), manager));
}

void ZelvikMirrexWindows::showProfileDialog(juce::Component* parent, std::unique_ptr<ProfileEditor> editor,
                                            std::function<void(int, ProfileEditor&)> onDismissed) const
{
    auto* panel = dynamic_cast<ProfilePanel*>(editor.get());
    if (parent == nullptr || panel == nullptr)
        return;
    auto hold = std::make_shared<PopupAlertsLookAndFeel::Usage>();
    juce::AlertWindow* dialog = AlertHelper::createAlertWindow(0, {}, {}, parent, &hold->get());
    if (dialog == nullptr)
        return;
    UserProfileEditor* component = panel->release();
    dialog->addCustomComponent(component);
    dialog->addButton("Save", 1, juce::KeyPress(juce::KeyPress::returnKey));
    dialog->addButton("Skip", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    AlertManager::showAlert(dialog, new ProfileDialogEnd(std::move(onDismissed), std::move(editor), std::move(hold)),
                            false, component, 0);
}
