#pragma once

#include "services/exchange/AccountSignIn.h"
#include "services/exchange/juce/MirrexClient.h"
#include "services/exchange/juce/MirrexPluginInterface.h"
#include "services/exchange/juce/MirrexWindows.h"
#include "services/exchange/juce/ProfileImageCache.h"
#include "services/local/IPluginProcReportHandler.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AutoLoginManager;
class ReportHandler;

/** The user-interface side of the preset-sharing service: it owns the product binding and a service client of its
    own, shares the process-wide automatic sign-in manager, hands out the usage-report handler, and runs the
    interactive flows (signing in, signing up, uploading one preset or a folder of presets).

    A flow starts on the message thread from a component inside the product's main editor, runs each request on a
    busy window's thread and posts its result back to the message thread. Jobs hold the service client and the
    account sign-in by shared pointers and the manager and the starting component by weak references only, so a
    manager or component that goes while a request runs lets nothing act afterwards; the destructor cancels the
    manager's running requests. Each sign-in asks the account provider installed at that moment. The windows come from
   the MirrexWindows the manager was given; without one the flows show nothing and drop their callbacks.

    After each successful upload the manager sends the action message "Mirrex list needs update".

    Message thread, unless a member says otherwise.
*/
class MirrexManager : public juce::ActionBroadcaster, public juce::ComponentListener
{
public:
    /** The action message sent after a successful upload. */
    static constexpr const char* listNeedsUpdateMessage = "Mirrex list needs update";

    /** Takes over the binding (null: no service; the flows do nothing) and builds the service client from its
        configuration; joins the process-wide automatic sign-in manager, whose creation may sign in on this thread.
        `windows` (may be null) must outlive the manager. The thread that builds the processor; allocates. */
    explicit MirrexManager(std::unique_ptr<MirrexPluginInterface> binding, const MirrexWindows* windows = nullptr);

    /** Cancels the running requests, stops listening to the window parents, deletes the open register and folder
        windows and releases the members in reverse order. */
    ~MirrexManager() override;

    MirrexManager(const MirrexManager&) = delete;
    MirrexManager& operator=(const MirrexManager&) = delete;

    /** Calls `callback` once a valid registered session exists: at once when one does, otherwise after a sign-in
        behind the busy window "Authenticating" over `component`. When the service knows no user for the account
        and `openSignUp` is set, the sign-up window takes over. On every failure, on cancellation and when
        `component` or the manager goes first, the callback is dropped uncalled; an empty callback is never called.
        A component outside any main editor shows nothing and drops the callback. */
    void ensureUserIsLogged(juce::Component& component, std::function<void()> callback, bool openSignUp);

    /** The process-wide usage-report handler, created with the first call and kept; null without a binding. The
        thread that builds the processor, before any other thread uses the manager. */
    std::shared_ptr<IPluginProcReportHandler> getReportHandler();

    /** Queues a job on the automatic sign-in manager's worker pool that has it create its configuration sync
        (which opens the local database there). Any thread; nothing without a binding. */
    void preInitSyncConfigManager();

    /** Makes sure a session exists (sign-up allowed), then loads the user's profile behind "Loading" and shows it
        for completion in a dialog with "Save" and "Skip" inside the main editor that contains `component`; both
        end with `callback`, "Save" after starting the profile upload. A failed load shows the warning "Error" with
        "Close" and drops the callback; a component or manager gone meanwhile gets no dialog. Message thread. */
    void requestUserInfoEditForSignUp(juce::Component& component, std::function<void()> callback);

    /** Uploads `program` for the signed-in user (signing in first, sign-up allowed): refuses a preset another user
        made, prepares it through the binding, asks the binding's warning, sends it behind "Uploading" and offers to
        overwrite a preset of the same name. `impersonateUserId`, when given, is the user the preset is uploaded for.
        Returns at once; the outcome shows in alerts. */
    void uploadProgramToMirrex(std::shared_ptr<MirrexPluginInterface::ProgramInterface> program,
                               juce::Component& component, bool hidden, std::optional<std::string> impersonateUserId);

    /** Uploads `programs` as one folder (signing in first, sign-up allowed): prepares each as a single upload does,
        stopping at the first refusal, asks the binding's warnings last first, then opens the window "Upload Folder"
        with `folderName` and a description field, and sends the folder behind "Uploading". Returns at once. */
    void uploadFolderToMirrex(std::string folderName,
                              std::vector<std::shared_ptr<MirrexPluginInterface::ProgramInterface>> programs,
                              juce::Component& component, bool hidden, std::optional<std::string> impersonateUserId);

    /** Deletes the register windows when `component` is the register alert window's parent; ignores any other. */
    void componentBeingDeleted(juce::Component& component) override;

    /** The binding given at construction (null when none). */
    MirrexPluginInterface* getPluginInterface() const noexcept { return binding.get(); }
    /** The manager's service client, shared with its running jobs; null without a binding. Never changed. */
    const std::shared_ptr<const MirrexClient>& getClient() const noexcept { return client; }
    /** The process-wide automatic sign-in manager; null without a binding. */
    const std::shared_ptr<AutoLoginManager>& getAutoLoginManager() const noexcept { return autoLoginManager; }
    /** The account sign-in the flows use: the process's provider as installed now, so that one installed after the
        manager was built is used too. Any thread. */
    std::shared_ptr<AccountSignIn> getAccountSignIn() const { return AccountSignIn::getInstance(); }
    /** The windows the flows open; may be null. */
    const MirrexWindows* getWindows() const noexcept { return windows; }
    /** The process-wide profile picture cache, shared by every manager of the process. */
    ProfileImageCache& getProfileImageCache() const noexcept { return *profileImageCache; }

    /** The open folder window and its description field (null when none is open). */
    juce::AlertWindow* getFolderUploadWindow() const noexcept { return folderUploadAlertWindow.get(); }
    juce::TextEditor* getFolderUploadContent() const noexcept { return folderUploadContent.get(); }
    /** The open sign-up window and its panel (null when none is open). */
    juce::AlertWindow* getRegisterAlertWindow() const noexcept { return registerAlertWindow.get(); }
    MirrexWindows::RegisterPanel* getRegisterWindow() const noexcept { return registerWindow.get(); }

    using ProgramPtr = std::shared_ptr<MirrexPluginInterface::ProgramInterface>;
    using RequestPtr = std::shared_ptr<MirrexClient::PostPresetRequest>;

private:
    class CancellableTransport;
    struct PreparedUpload;

    /** Opens the sign-up window inside `component` (replacing one still open) and listens to `component` until
        the window closes; the window takes over `callback`. Nothing outside a main editor. */
    void openRegisterWindow(juce::Component& component, std::function<void()> callback);
    /** Shows the open sign-up window modally, centred in its host. "Save username" registers the typed name
        behind "Authenticating" and goes on to the profile; an empty name, 400 and 409 bring the window back after
        their alert; cancelling, any other failure or the host going closes it and drops the callback. */
    void showRegisterModal(juce::Component& component, std::function<void()> callback);

    /** Steps shared by both uploads: ownership, user id, validation, warning and request; null after a refusal,
        whose alert is shown. */
    std::optional<PreparedUpload> prepareUpload(ProgramPtr& program, const std::string& signedInUserId,
                                                const std::optional<std::string>& impersonateUserId,
                                                juce::Component* editor) const;
    void continueUpload(ProgramPtr program, juce::Component& component, bool hidden,
                        std::optional<std::string> impersonateUserId);
    void continueFolderUpload(std::string folderName, std::vector<ProgramPtr> programs, juce::Component& component,
                              bool hidden, std::optional<std::string> impersonateUserId);

    void showFolderUploadConfirmationOrProceed(std::string folderName, std::vector<std::string> warnings,
                                               juce::Component::SafePointer<juce::Component> weakComponent,
                                               std::vector<RequestPtr> requests, juce::Component& component,
                                               bool hidden, std::optional<std::string> impersonateUserId);
    void openFolderUploadWindow(std::string folderName, std::vector<RequestPtr> requests, juce::Component& component,
                                bool hidden, std::optional<std::string> impersonateUserId);
    void showFolderUploadModal(std::vector<RequestPtr> requests, juce::Component& component, bool hidden,
                               std::optional<std::string> impersonateUserId);
    void performFolderUpload(juce::String folderName, juce::String description, std::vector<RequestPtr> requests,
                             juce::Component& component, bool hidden, std::optional<std::string> impersonateUserId);
    void closeFolderUploadWindow();

    /** An "Error" alert over `editor`. */
    void showError(juce::Component* editor, const juce::String& message) const;

    std::unique_ptr<MirrexPluginInterface> binding;
    /** Cancels the client's requests when the manager goes; shared with the client. */
    std::shared_ptr<CancellableTransport> transport;
    std::shared_ptr<const MirrexClient> client;
    juce::SharedResourcePointer<ProfileImageCache> profileImageCache;
    std::unique_ptr<juce::AlertWindow> folderUploadAlertWindow;
    std::unique_ptr<juce::TextEditor> folderUploadContent;
    std::unique_ptr<juce::AlertWindow> registerAlertWindow;
    std::unique_ptr<MirrexWindows::RegisterPanel> registerWindow;
    std::shared_ptr<IPluginProcReportHandler> reportHandler;
    std::shared_ptr<AutoLoginManager> autoLoginManager;
    const MirrexWindows* windows;

    JUCE_DECLARE_WEAK_REFERENCEABLE(MirrexManager)
};
