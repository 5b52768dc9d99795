#pragma once

#include "services/exchange/juce/MirrexWindows.h"
#include "ui/exchange/RegisterWindow.h"

/** The service flows' windows as the product draws them: the toolkit's alerts and busy windows on the shared alert
    look-and-feel, attached inside the product's main editor, and the registration panel on the Inter typefaces.
    Stateless; the assembly layer hands the one instance to every manager. Message thread. */
class ZelvikMirrexWindows final : public MirrexWindows
{
public:
    /** The process-wide instance (stateless, lives until exit). Any thread. */
    static const ZelvikMirrexWindows& instance() noexcept;

    juce::Component* findMainEditor(juce::Component& component) const override;
    void showOneButtonAlert(juce::Component* parent, const juce::String& title, const juce::String& message,
                            std::function<void(int)> onDismissed) const override;
    void showTwoButtonAlert(juce::Component* parent, const juce::String& title, const juce::String& message,
                            const juce::String& firstButton, const juce::String& secondButton,
                            std::function<void(int)> onDismissed) const override;
    std::unique_ptr<PendingProgress> makeProgressWindow(const juce::String& title, std::function<void()> job,
                                                        juce::Component* parent) const override;
    void launchProgressWindow(std::unique_ptr<PendingProgress> window) const override;
    std::unique_ptr<juce::AlertWindow> createFormWindow(const juce::String& title, const juce::String& message,
                                                        juce::Component& parent) const override;
    std::unique_ptr<RegisterPanel> createRegisterPanel() const override;
    /** The registration panel as this product draws it, on the Inter typefaces. */
    std::unique_ptr<RegisterWindow> createRegisterWindow() const;
    void showWarningAlert(juce::Component* parent, const juce::String& title, const juce::String& message,
                          const juce::String& buttonText) const override;
    std::unique_ptr<ProfileEditor> createProfileEditor(MirrexUserInfo info, MirrexManager& manager) const override;
    void showProfileDialog(juce::Component* parent, std::unique_ptr<ProfileEditor> editor,
                           std::function<void(int, ProfileEditor&)> onDismissed) const override;

    /** The extra height of every service alert, in pixels. */
    static constexpr int extraAlertHeight = 8;
};
