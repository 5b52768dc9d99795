/*
 * Signs the user in, registers new users and uploads single presets or whole folders to the
 * service. An upload first passes through `ensureUserIsLogged`, then runs its request as a job
 * behind a progress window and posts the outcome back to the message thread. Anything that runs
 * later holds the manager and the components weakly and tests them again before use, as either may
 * have gone meanwhile. The steps share `registeredUserSession`, read here under its lock, and the
 * form windows that the manager owns. Sign-up is a side path: a login answered with 404 opens the
 * register form, a successful registration leads to the profile dialog, and the caller's callback
 * runs after that.
 */
#include "services/exchange/juce/MirrexManager.h"

#include "services/exchange/MirrexAnswer.h"
#include "services/exchange/MirrexClock.h"
#include "services/exchange/MirrexCurlTransport.h"
#include "services/exchange/juce/AutoLoginManager.h"
#include "services/exchange/juce/AutoLoginReportUploader.h"
#include "services/exchange/juce/MirrexSession.h"
#include "services/local/ReportHandler.h"

#include <atomic>
#include <utility>

/** The curl transport with a flag of its own that the manager sets when it goes: every running and later request
    of its client then ends at once. Shared by the manager and the client, so the flag lives as long as any job. */
class MirrexManager::CancellableTransport final : public MirrexHttpTransport
{
public:
    MirrexHttpResponse perform(const MirrexHttpRequest& request) override
    {
        // The incoming request is const, so the flag goes into a copy. The pointer stays good for
        // the whole call, because `cancelled` is a member of the transport that is performing it.
        MirrexHttpRequest cancellable = request;
        // A flag that the request already carries is kept; `cancelled` fills in when there is
        // none.
        if (cancellable.cancel == nullptr)
            cancellable.cancel = &cancelled;
        return inner.perform(cancellable);
    }

    // The flag is set once and never cleared, so a transport can't be used again after this.
    // Relaxed order is enough because the flag publishes no other data.
    void cancelAll() noexcept { cancelled.store(true, std::memory_order_relaxed); }

private:
    std::atomic<bool> cancelled{false};
    MirrexCurlTransport inner;
};

/** One preset made ready for the service, with the binding's warning when it has one. */
struct MirrexManager::PreparedUpload
{
    // Shared because the same request may be needed twice: the upload job sends it, and the
    // overwrite after a name clash sends it again without preparing the program anew.
    RequestPtr request;
    // Empty when there is nothing to ask; a value makes the upload wait for the user's "Yes".
    std::optional<std::string> warning;
};

namespace {

constexpr const char* notSignedInMessage = "Please log-in through the account section first.";
constexpr const char* otherUserMessage = "Cannot upload Preset - it was originally made by another user.";
constexpr const char* serializationMessage = "Cannot upload file - error during serialization.";
// Searched for inside the error message of a failed upload. It must match the wording of that
// message, as it alone decides whether overwriting is offered.
constexpr const char* clashText = "already exists for your user";

// Bytes that are not text become an empty text: JUCE's conversion trusts its input.
juce::String fromUtf8(const std::string& text)
{
    if (!isMirrexText(text))
        return {};
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
}

/** The registered session is complete and valid for more than 3 more minutes (strictly). */
bool isRegisteredSessionValid()
{
    // One lock covers all four reads, so the fields are judged together and not across a change
    // made by a writer that holds the same lock.
    const juce::ScopedLock lock(registeredUserSession.lock);
    return registeredUserSession.token.isNotEmpty() && registeredUserSession.userId.isNotEmpty() &&
           registeredUserSession.userEmail.isNotEmpty() && isExpiryValidFor(registeredUserSession.expiryMs, 3);
}

// Returns a copy made under the lock, so the caller can keep it while a worker thread sets a new
// session. It is empty when the session has no user.
std::string registeredUserId()
{
    const juce::ScopedLock lock(registeredUserSession.lock);
    return registeredUserSession.userId.toStdString();
}

} // namespace

// Without a binding the transport, client and sign-in manager all stay null, and the methods that
// need them return early. The initialisers read the member `binding`, since the parameter has been
// moved from, and the client takes `transport`; the class must therefore declare binding,
// transport and client in that order. `serviceWindows` is not owned, and the profile job copies
// the plain pointer, so it has to outlive the manager and that job.
MirrexManager::MirrexManager(std::unique_ptr<MirrexPluginInterface> pluginBinding, const MirrexWindows* serviceWindows)
    : binding(std::move(pluginBinding)),
      transport(binding != nullptr ? std::make_shared<CancellableTransport>() : nullptr),
      client(binding != nullptr ? std::make_shared<const MirrexClient>(binding->getServiceConfig(), transport)
                                : nullptr),
      autoLoginManager(binding != nullptr ? AutoLoginManager::getInstance(*binding) : nullptr), windows(serviceWindows)
{}

// Tears down in a fixed order: weak references first, so that callbacks already queued find no
// manager, then the requests, then the windows. Jobs still running share ownership of the client
// and don't touch the manager's members.
MirrexManager::~MirrexManager()
{
    // Nothing posted or asked may reach this manager any more, and the running requests end now.
    masterReference.clear();
    if (transport != nullptr)
        transport->cancelAll();
    // The host component keeps a plain pointer to its listeners, so it must forget this manager
    // before the manager is gone. The host is reachable only as the window's parent, hence the
    // removal before the window is reset.
    if (registerAlertWindow != nullptr)
        if (juce::Component* host = registerAlertWindow->getParentComponent())
            host->removeComponentListener(this);
    // Each window before the component shown inside it.
    registerAlertWindow.reset();
    registerWindow.reset();
    closeFolderUploadWindow();
}

// Runs the callback once the user has a valid session. With one at hand the callback runs at once,
// before this method returns; otherwise a job renews the token, logs in and posts the callback to
// the message thread. If that fails, an alert is shown and the callback is dropped.
void MirrexManager::ensureUserIsLogged(juce::Component& component, std::function<void()> callback, bool openSignUp)
{
    // This check also covers the methods behind it: `continueUpload` and `continueFolderUpload`
    // use the windows, client and binding without testing them. A client exists exactly when there
    // is a binding.
    if (windows == nullptr || client == nullptr)
        return;
    juce::Component* editor = windows->findMainEditor(component);
    if (editor == nullptr)
        return;

    if (isRegisteredSessionValid()) {
        if (callback)
            callback();
        return;
    }

    const std::shared_ptr<AccountSignIn> accountSignIn = getAccountSignIn();
    const std::string email = accountSignIn->getEmail();
    // No address means that no account is signed in, so there is no token to renew and the user is
    // sent to the account section instead.
    if (email.empty()) {
        windows->showOneButtonAlert(editor, "Error", notSignedInMessage, {});
        return;
    }

    const juce::WeakReference<MirrexManager> weakManager(this);
    const juce::Component::SafePointer<juce::Component> weakComponent(&component);
    // Shared, so that the worker thread hands the callback on without copying what it holds.
    auto sharedCallback = std::make_shared<const std::function<void()>>(std::move(callback));
    // The job shares ownership of the account and the client, so both outlast a manager that goes
    // while it runs. The address is converted here once; inside the job `email` names the
    // converted text.
    auto job = [account = accountSignIn, serviceClient = client, weakManager, weakComponent,
                callback = std::move(sharedCallback), openSignUp, email = fromUtf8(email)] {
        // The error alert attaches to the editor that holds the component, if both still exist.
        const auto postError = [weakManager, weakComponent](const juce::String& message) {
            juce::MessageManager::callAsync([weakManager, weakComponent, message] {
                // The weak references are tested here on the message thread, not in the job: a
                // test made on the worker could be out of date by the time the alert is shown.
                MirrexManager* manager = weakManager.get();
                if (manager == nullptr || weakComponent == nullptr)
                    return;
                manager->showError(manager->windows->findMainEditor(*weakComponent), message);
            });
        };

        // An empty text means that the renewal succeeded. It has to come before the login, which
        // sends the bearer token read from the same account.
        if (const std::string renewalError = account->renewToken(); !renewalError.empty()) {
            postError(fromUtf8(renewalError));
            return;
        }
        MirrexLoginResult login;
        const juce::Result outcome = serviceClient->login(fromUtf8(account->getBearerToken()), login);
        if (outcome.wasOk()) {
            // The session is stored before the callback is posted, so a callback that asks for the
            // registered user id finds the user who has just logged in.
            registeredUserSession.setFromToken(login.token, email, login.userName);
            juce::MessageManager::callAsync([weakManager, weakComponent, callback] {
                if (weakManager != nullptr && weakComponent != nullptr && *callback)
                    (*callback)();
            });
        } else if (login.statusCode == 404) {
            // A 404 is taken as an account that the service doesn't know yet. The callback travels
            // on to the register window and runs when sign-up is complete. Without `openSignUp`
            // the job ends here with neither alert nor callback.
            if (openSignUp)
                juce::MessageManager::callAsync([weakManager, weakComponent, callback] {
                    if (MirrexManager* manager = weakManager.get(); manager != nullptr && weakComponent != nullptr)
                        manager->openRegisterWindow(*weakComponent, *callback);
                });
        } else {
            postError(outcome.getErrorMessage());
        }
    };
    windows->launchProgressWindow(windows->makeProgressWindow("Authenticating", std::move(job), &component));
}

std::shared_ptr<IPluginProcReportHandler> MirrexManager::getReportHandler()
{
    // Created on the first call and kept, so later calls return the same handler.
    if (reportHandler == nullptr) {
        // Without a binding there is no service configuration: the handler then counts but stores and sends nothing.
        std::shared_ptr<ReportUploader> uploader;
        if (autoLoginManager != nullptr)
            uploader = std::make_shared<AutoLoginReportUploader>(autoLoginManager);
        reportHandler = ReportHandler::getInstance(std::move(uploader));
    }
    return reportHandler;
}

// Moves the first `getSyncConfigManager()` call to a pool thread, so the caller doesn't wait for
// it. The result is dropped here; the job matters for what that call leaves behind.
void MirrexManager::preInitSyncConfigManager()
{
    if (autoLoginManager == nullptr)
        return;
    // The pool belongs to the automatic sign-in manager, which waits for its jobs before it goes, so the job can
    // hold it by a plain pointer; a shared one could make the pool's own thread destroy it.
    AutoLoginManager* signInManager = autoLoginManager.get();
    signInManager->getWorkerPool().addJob([signInManager] { signInManager->getSyncConfigManager(); });
}

// Sign-up ----------------------------------------------------------------------------------------------------------

namespace {

/** Behind "Loading": fetches the user's profile, builds the profile panel under the message-manager lock, waits
    for its picture without the lock and shows the panel in the profile dialog. */
void startProfileStep(MirrexManager& manager, juce::Component& component, std::function<void()> callback)
{
    const MirrexWindows* windows = manager.getWindows();
    if (windows == nullptr || manager.getClient() == nullptr)
        return;
    const juce::WeakReference<MirrexManager> weakManager(&manager);
    const juce::Component::SafePointer<juce::Component> weakComponent(&component);
    // `windows` is captured as a plain pointer and not reached through the manager, because the
    // job uses it on the worker thread, where the manager may go at any moment.
    auto job = [serviceClient = manager.getClient(), windows, weakManager, weakComponent,
                callback = std::move(callback)] {
        MirrexUserInfo info;
        const juce::Result loaded = serviceClient->getUserInfo(info);
        if (loaded.failed()) {
            juce::MessageManager::callAsync([weakManager, weakComponent, windows, message = loaded.getErrorMessage()] {
                if (weakManager != nullptr && weakComponent != nullptr)
                    windows->showWarningAlert(windows->findMainEditor(*weakComponent), "Error", message, "Close");
            });
            return;
        }

        // The panel has a single owner, but the lambdas below end up in `std::function`, which
        // needs copyable captures. The shared outer pointer gives them that, and the inner one can
        // still be moved out to the dialog.
        auto editor = std::make_shared<std::unique_ptr<MirrexWindows::ProfileEditor>>();
        {
            // Tied to this thread, so that a busy window told to stop is not kept waiting for the lock.
            const juce::MessageManagerLock lock(juce::Thread::getCurrentThread());
            // The lock is refused when this thread has been told to stop. The job then ends
            // without a panel, a dialog or the callback.
            if (!lock.lockWasGained())
                return;
            // The manager goes only on the message thread, which this lock holds still.
            MirrexManager* owner = weakManager.get();
            // Creating the panel needs a living manager, and the weak pointer can be trusted just
            // as long as the lock is held. The block therefore ends before the wait for the
            // picture, which would otherwise hold up the whole user interface.
            if (owner == nullptr)
                return;
            *editor = windows->createProfileEditor(std::move(info), *owner);
        }
        (*editor)->waitUntilImageIsReady();

        juce::MessageManager::callAsync([weakManager, weakComponent, windows, editor, callback] {
            if (weakManager == nullptr || weakComponent == nullptr) {
                // Destroys the panel now, on the message thread. Left to the last copy of the
                // shared pointer, its end could fall on the worker thread, where components must
                // not be deleted without the lock.
                editor->reset();
                return;
            }
            windows->showProfileDialog(
                windows->findMainEditor(*weakComponent), std::move(*editor),
                [weakManager, weakComponent, callback](int result, MirrexWindows::ProfileEditor& panel) {
                    if (weakManager == nullptr || weakComponent == nullptr)
                        return;
                    // Only result 1 saves the changes, but the callback below runs for any result:
                    // closing the profile dialog without saving doesn't stop the upload that led
                    // here.
                    if (result == 1)
                        panel.saveChanges();
                    if (callback)
                        callback();
                });
        });
    };
    windows->launchProgressWindow(windows->makeProgressWindow("Loading", std::move(job), &component));
}

} // namespace

// Takes the user through login and then the profile dialog. After a registration the new session
// is normally valid already, so `ensureUserIsLogged` goes straight on to the profile step without
// another login.
void MirrexManager::requestUserInfoEditForSignUp(juce::Component& component, std::function<void()> callback)
{
    const juce::WeakReference<MirrexManager> weakManager(this);
    const juce::Component::SafePointer<juce::Component> weakComponent(&component);
    ensureUserIsLogged(
        component,
        [weakManager, weakComponent, callback = std::move(callback)] {
            if (MirrexManager* manager = weakManager.get(); manager != nullptr && weakComponent != nullptr)
                startProfileStep(*manager, *weakComponent, callback);
        },
        true);
}

// Builds the register form and shows it, replacing one that is still open. The callback is carried
// through the form, the registration and the profile dialog.
void MirrexManager::openRegisterWindow(juce::Component& component, std::function<void()> callback)
{
    if (windows == nullptr || windows->findMainEditor(component) == nullptr)
        return;
    // The old host can only be found through the old window, so the listener is removed before
    // that window is destroyed.
    if (registerAlertWindow != nullptr)
        if (juce::Component* host = registerAlertWindow->getParentComponent())
            host->removeComponentListener(this);
    registerAlertWindow.reset();
    registerWindow.reset();

    registerAlertWindow = windows->createFormWindow({}, {}, component);
    registerWindow = windows->createRegisterPanel();
    registerWindow->setSize(350, 340);
    // Tells the manager when the host goes. The listener is removed elsewhere through the window's
    // parent, so `createFormWindow` has to make `component` that parent.
    component.addComponentListener(this);
    // An AlertWindow doesn't own its custom components. The panel stays with the manager and must
    // outlive the window that shows it.
    registerAlertWindow->addCustomComponent(registerWindow.get());
    showRegisterModal(component, std::move(callback));
}

// Shows the existing form, both the first time and again after an error. It doesn't rebuild
// anything, so the name typed before is still there. The host is taken from the window's parent,
// which is why the component parameter has no name.
void MirrexManager::showRegisterModal(juce::Component&, std::function<void()> callback)
{
    if (registerAlertWindow == nullptr || registerAlertWindow->getParentComponent() == nullptr)
        return;
    juce::Component& host = *registerAlertWindow->getParentComponent();
    registerAlertWindow->setCentrePosition(host.getLocalBounds().getCentre());
    const juce::WeakReference<MirrexManager> weakManager(this);
    const juce::Component::SafePointer<juce::Component> weakHost(&host);

    // Each step after the window ends reaches the manager only through the weak reference.
    const auto closeWindows = [](MirrexManager& manager, juce::Component* hostComponent) {
        // Null means that the host is already gone and there is no listener to remove.
        if (hostComponent != nullptr)
            hostComponent->removeComponentListener(&manager);
        manager.registerAlertWindow.reset();
        manager.registerWindow.reset();
    };
    // Used as the answer handler of the error alerts. The button doesn't matter, so the number is
    // ignored; the form returns if the manager and the host still exist.
    const auto reshow = [weakManager, weakHost, callback](int) {
        if (MirrexManager* manager = weakManager.get(); manager != nullptr && weakHost != nullptr)
            manager->showRegisterModal(*weakHost, callback);
    };

    auto finished = [weakManager, weakHost, callback, closeWindows, reshow](int result) {
        MirrexManager* manager = weakManager.get();
        if (manager == nullptr)
            return;
        // The windows may already have been destroyed by `componentBeingDeleted`; resetting them a
        // second time changes nothing.
        if (weakHost == nullptr) {
            closeWindows(*manager, nullptr);
            return;
        }
        if (result != 1 || manager->registerWindow == nullptr) {
            closeWindows(*manager, weakHost);
            return;
        }
        const juce::String name = manager->registerWindow->getTypedUsername();
        // The window is hidden and not destroyed, so that `reshow` can bring it back with its
        // contents once the alert is dismissed.
        manager->registerAlertWindow->setVisible(false);
        if (name.isEmpty()) {
            manager->windows->showOneButtonAlert(weakHost, "Error", "Please enter user name", reshow);
            return;
        }

        // The request runs behind "Authenticating" rather than on the message thread; the sessions and the stored
        // login are written there, as soon as the service has answered.
        auto job = [serviceClient = manager->client, account = manager->getAccountSignIn(),
                    signInManager = manager->autoLoginManager, name, weakManager, weakHost, callback, closeWindows,
                    reshow] {
            MirrexLoginResult login;
            const juce::Result outcome =
                serviceClient->registerUser({fromUtf8(account->getBearerToken()), name}, login);
            // Both sessions and the stored login are written on the worker, before anything is
            // posted. They are kept even if the manager or the host has gone by the time the
            // message thread takes over.
            if (outcome.wasOk()) {
                const juce::String email = fromUtf8(account->getEmail());
                registeredUserSession.setFromToken(login.token, email, login.userName);
                automaticSession.setFromToken(login.token, email, login.userName);
                if (signInManager != nullptr)
                    signInManager->writeStoredLogin();
            }
            const int status = login.statusCode;
            juce::MessageManager::callAsync([weakManager, weakHost, callback, closeWindows, reshow, outcome, status] {
                MirrexManager* owner = weakManager.get();
                if (owner == nullptr)
                    return;
                if (weakHost == nullptr) {
                    closeWindows(*owner, nullptr);
                    return;
                }
                if (outcome.wasOk()) {
                    owner->requestUserInfoEditForSignUp(*weakHost, callback);
                    closeWindows(*owner, weakHost);
                } else if (status == 409 || status == 400) {
                    // With 409 or 400 the user can try another name, so the hidden form returns
                    // after the alert. Any other failure, for example 500, shows its message and
                    // closes the form.
                    owner->windows->showOneButtonAlert(weakHost, "Error", outcome.getErrorMessage(), reshow);
                } else {
                    owner->windows->showOneButtonAlert(weakHost, "Error", outcome.getErrorMessage(), {});
                    closeWindows(*owner, weakHost);
                }
            });
        };
        manager->windows->launchProgressWindow(
            manager->windows->makeProgressWindow("Authenticating", std::move(job), weakHost));
    };
    // The last argument keeps JUCE from deleting the window when it is dismissed; the manager's
    // own pointer does that, and both doing so would delete it twice. Entering the modal state
    // also makes a hidden window visible again.
    registerAlertWindow->enterModalState(true, juce::ModalCallbackFunction::create(std::move(finished)), false);
}

// Called while the host is being destroyed and is still usable. The form is its child, so the
// window and panel go first, and the callback of the form then finds no host.
void MirrexManager::componentBeingDeleted(juce::Component& component)
{
    if (registerAlertWindow == nullptr || registerAlertWindow->getParentComponent() != &component)
        return;
    component.removeComponentListener(this);
    registerAlertWindow.reset();
    registerWindow.reset();
}

void MirrexManager::showError(juce::Component* editor, const juce::String& message) const
{
    if (windows != nullptr)
        windows->showOneButtonAlert(editor, "Error", message, {});
}

// Uploads ----------------------------------------------------------------------------------------------------------

std::optional<MirrexManager::PreparedUpload>
MirrexManager::prepareUpload(ProgramPtr& program, const std::string& signedInUserId,
                             const std::optional<std::string>& impersonateUserId, juce::Component* editor) const
{
    // A program without an owner may be uploaded by anyone. Otherwise the owner must be the
    // signed-in user or the impersonated one: with owner "7" and signed-in user "3" the upload is
    // refused, but it goes on when "7" is impersonated. An empty result from this method means
    // that the user has already seen the alert, so callers simply return.
    const std::string owner = program->getUserId();
    if (!owner.empty() && owner != signedInUserId && (!impersonateUserId.has_value() || owner != *impersonateUserId)) {
        showError(editor, otherUserMessage);
        return std::nullopt;
    }
    // The owner is written before the check below, which tests the program against the same id.
    // The flag is true only for an impersonated user.
    if (impersonateUserId.has_value())
        program->setUserId(*impersonateUserId, true);
    else
        program->setUserId(signedInUserId, false);

    const juce::Result valid = binding->validateProgramForUpload(*program, impersonateUserId.value_or(signedInUserId));
    if (valid.failed()) {
        showError(editor, valid.getErrorMessage());
        return std::nullopt;
    }

    // The warning and the entity type are read from the program as it came in. The next steps
    // replace it with the version prepared by the binding, and the bytes, name and metadata come
    // from that one.
    PreparedUpload prepared{std::make_shared<MirrexClient::PostPresetRequest>(), binding->getUploadWarning(*program)};
    MirrexClient::PostPresetRequest& request = *prepared.request;
    request.entityType = fromUtf8(binding->getEntityType(*program));
    program = binding->prepareProgramForUpload(program);
    std::optional<juce::MemoryBlock> bytes;
    if (program != nullptr)
        bytes = binding->programToString(*program);
    // Reached with no bytes in two cases: the binding returned no prepared program, or it couldn't
    // serialize the one it returned. Both give the same message.
    if (!bytes.has_value()) {
        showError(editor, serializationMessage);
        return std::nullopt;
    }
    request.fileData = std::move(*bytes);
    request.name = fromUtf8(binding->getProgramName(*program));
    // A preset named "Lead" is sent as "Lead.ph".
    request.fileName = request.name + ".ph";
    request.entityMetadata = juce::var(binding->createMetadataObject(*program));
    return prepared;
}

void MirrexManager::uploadProgramToMirrex(ProgramPtr program, juce::Component& component, bool hidden,
                                          std::optional<std::string> impersonateUserId)
{
    const juce::WeakReference<MirrexManager> weakManager(this);
    const juce::Component::SafePointer<juce::Component> weakComponent(&component);
    ensureUserIsLogged(
        component,
        [weakManager, program = std::move(program), weakComponent, hidden,
         impersonateUserId = std::move(impersonateUserId)] {
            // Sign-in may have led through registration and the profile dialog, so much can have
            // changed since the call. The captures are const here, and `continueUpload` receives
            // copies that it may alter.
            if (MirrexManager* manager = weakManager.get(); manager != nullptr && weakComponent != nullptr)
                manager->continueUpload(program, *weakComponent, hidden, impersonateUserId);
        },
        true);
}

// Runs on the message thread once the user is signed in. It prepares the request, builds the
// upload job and launches it, after a question if the binding has a warning. The job's outcome is
// a success alert, the offer to overwrite, or an error.
void MirrexManager::continueUpload(ProgramPtr program, juce::Component& component, bool hidden,
                                   std::optional<std::string> impersonateUserId)
{
    if (program == nullptr)
        return;
    juce::Component* editor = windows->findMainEditor(component);
    // The user id is read now and not when the upload was asked for, because the login may just
    // have set a new session.
    std::optional<PreparedUpload> prepared = prepareUpload(program, registeredUserId(), impersonateUserId, editor);
    if (!prepared.has_value())
        return;
    const RequestPtr request = prepared->request;
    request->hidden = hidden;
    request->impersonateUserId = impersonateUserId;

    const juce::WeakReference<MirrexManager> weakManager(this);
    const juce::Component::SafePointer<juce::Component> weakComponent(&component);

    // The overwrite after a clash: the same request again with PUT, and no further question.
    auto overwrite = [weakManager, weakComponent, request](int answer) {
        MirrexManager* manager = weakManager.get();
        // Anything but "Overwrite", which answers 1, leaves the preset on the service as it is.
        if (answer != 1 || manager == nullptr || weakComponent == nullptr)
            return;
        auto job = [serviceClient = manager->client, request, weakManager, weakComponent] {
            int status = 0;
            const juce::Result result = serviceClient->updatePreset(*request, &status);
            juce::MessageManager::callAsync([weakManager, weakComponent, result] {
                MirrexManager* owner = weakManager.get();
                if (owner == nullptr || weakComponent == nullptr)
                    return;
                juce::Component* target = owner->windows->findMainEditor(*weakComponent);
                if (result.failed()) {
                    owner->showError(target, result.getErrorMessage());
                    return;
                }
                owner->windows->showOneButtonAlert(target, "Success", "Preset overwritten successfully.", {});
                owner->sendActionMessage(listNeedsUpdateMessage);
            });
        };
        manager->windows->launchProgressWindow(manager->windows->makeProgressWindow(
            "Overwriting...", std::move(job), manager->windows->findMainEditor(*weakComponent)));
    };

    // `overwrite` is handed through the job to the posted handler, since the clash is known only
    // after the service has answered.
    auto job = [serviceClient = client, request, weakManager, weakComponent, overwrite] {
        int status = 0;
        const juce::Result result = serviceClient->postPreset(*request, &status);
        juce::MessageManager::callAsync([weakManager, weakComponent, result, overwrite] {
            MirrexManager* manager = weakManager.get();
            if (manager == nullptr || weakComponent == nullptr)
                return;
            juce::Component* target = manager->windows->findMainEditor(*weakComponent);
            if (result.wasOk()) {
                manager->windows->showOneButtonAlert(target, "Success", "Preset uploaded successfully.", {});
                // Sent only after a success, so that listeners don't refresh their list when
                // nothing was changed.
                manager->sendActionMessage(listNeedsUpdateMessage);
            } else if (result.getErrorMessage().contains(clashText)) {
                // A clash is recognised by its text and not by the status. A message containing
                // "already exists for your user" brings the question; any other failure is just
                // shown.
                manager->windows->showTwoButtonAlert(target, "Warning", result.getErrorMessage(), "Overwrite", "Cancel",
                                                     overwrite);
            } else {
                manager->showError(target, result.getErrorMessage());
            }
        });
    };

    // The progress window is created before the question, but its job starts only when it is
    // launched. The shared outer pointer makes the single-owner window fit into the copyable
    // answer handler below.
    auto pending = std::make_shared<std::unique_ptr<MirrexWindows::PendingProgress>>(
        windows->makeProgressWindow("Uploading", std::move(job), editor));
    if (!prepared->warning.has_value()) {
        windows->launchProgressWindow(std::move(*pending));
        return;
    }
    // Answered with anything but "Yes", the upload is dropped unlaunched with the last copy of `pending`.
    windows->showTwoButtonAlert(editor, "Warning", fromUtf8(*prepared->warning), "Yes", "No",
                                [weakManager, pending](int answer) {
                                    if (MirrexManager* manager = weakManager.get(); manager != nullptr && answer == 1)
                                        manager->windows->launchProgressWindow(std::move(*pending));
                                });
}

void MirrexManager::uploadFolderToMirrex(std::string folderName, std::vector<ProgramPtr> programs,
                                         juce::Component& component, bool hidden,
                                         std::optional<std::string> impersonateUserId)
{
    const juce::WeakReference<MirrexManager> weakManager(this);
    const juce::Component::SafePointer<juce::Component> weakComponent(&component);
    ensureUserIsLogged(
        component,
        [weakManager, folderName = std::move(folderName), programs = std::move(programs), weakComponent, hidden,
         impersonateUserId = std::move(impersonateUserId)] {
            if (MirrexManager* manager = weakManager.get(); manager != nullptr && weakComponent != nullptr)
                manager->continueFolderUpload(folderName, programs, *weakComponent, hidden, impersonateUserId);
        },
        true);
}

// Prepares all the presets before anything is shown or sent. One missing program, or one that
// fails its checks, ends the whole folder upload, so a folder is never sent with some of its
// presets left out.
void MirrexManager::continueFolderUpload(std::string folderName, std::vector<ProgramPtr> programs,
                                         juce::Component& component, bool hidden,
                                         std::optional<std::string> impersonateUserId)
{
    juce::Component* editor = windows->findMainEditor(component);
    const std::string signedInUserId = registeredUserId();
    std::vector<std::string> warnings;
    std::vector<RequestPtr> requests;
    // Taken by reference because `prepareUpload` puts the prepared program in place of the
    // original, here in this method's own copy of the list.
    for (ProgramPtr& program : programs) {
        if (program == nullptr)
            return;
        std::optional<PreparedUpload> prepared = prepareUpload(program, signedInUserId, impersonateUserId, editor);
        if (!prepared.has_value())
            return;
        // Warnings are only gathered here, and asked about when every preset has passed.
        if (prepared->warning.has_value())
            warnings.push_back(*prepared->warning);
        // Every preset of a folder is sent as part of the folder request, which carries the caller's flag.
        prepared->request->hidden = false;
        prepared->request->impersonateUserId = impersonateUserId;
        requests.push_back(prepared->request);
    }
    showFolderUploadConfirmationOrProceed(std::move(folderName), std::move(warnings),
                                          juce::Component::SafePointer<juce::Component>(&component),
                                          std::move(requests), component, hidden, std::move(impersonateUserId));
}

// Asks about the warnings one at a time, taken from the end of the list. With warnings A and B it
// asks about B; "Yes" calls this method again with A alone, and the next "Yes" with an empty list,
// which opens the form. A single "No" drops the whole upload.
void MirrexManager::showFolderUploadConfirmationOrProceed(std::string folderName, std::vector<std::string> warnings,
                                                          juce::Component::SafePointer<juce::Component> weakComponent,
                                                          std::vector<RequestPtr> requests, juce::Component& component,
                                                          bool hidden, std::optional<std::string> impersonateUserId)
{
    if (weakComponent == nullptr)
        return;
    if (warnings.empty()) {
        openFolderUploadWindow(std::move(folderName), std::move(requests), component, hidden,
                               std::move(impersonateUserId));
        return;
    }
    const juce::String warning = fromUtf8(warnings.back());
    warnings.pop_back();
    const juce::WeakReference<MirrexManager> weakManager(this);
    windows->showTwoButtonAlert(
        windows->findMainEditor(component), "Warning", warning, "Yes", "No",
        [weakManager, folderName = std::move(folderName), warnings = std::move(warnings), weakComponent,
         requests = std::move(requests), hidden, impersonateUserId = std::move(impersonateUserId)](int answer) {
            MirrexManager* manager = weakManager.get();
            if (answer != 1 || manager == nullptr || weakComponent == nullptr)
                return;
            manager->showFolderUploadConfirmationOrProceed(folderName, warnings, weakComponent, requests,
                                                           *weakComponent, hidden, impersonateUserId);
        });
}

void MirrexManager::openFolderUploadWindow(std::string folderName, std::vector<RequestPtr> requests,
                                           juce::Component& component, bool hidden,
                                           std::optional<std::string> impersonateUserId)
{
    juce::Component* editor = windows->findMainEditor(component);
    if (editor == nullptr)
        return;
    // Only one folder form exists at a time. The callback of the one closed here notices that it
    // was replaced and does nothing.
    closeFolderUploadWindow();

    folderUploadAlertWindow = windows->createFormWindow("Upload Folder", {}, *editor);
    juce::AlertWindow& window = *folderUploadAlertWindow;
    // "BankName" is the key by which `showFolderUploadModal` reads the text and sets the focus, so
    // the three places must agree.
    window.addTextEditor("BankName", fromUtf8(folderName), "Folder name", false);

    folderUploadContent = std::make_unique<juce::TextEditor>("Description");
    juce::TextEditor& description = *folderUploadContent;
    description.setMultiLine(true, true);
    // Return is also the shortcut of the "Upload" button. Inside the description it has to start a
    // new line and not send the form.
    description.setReturnKeyStartsNewLine(true);
    description.setSelectAllWhenFocused(true);
    description.setTextToShowWhenEmpty("Description", juce::Colour(0xff656565));
    description.setColour(juce::TextEditor::outlineColourId, window.findColour(juce::ComboBox::outlineColourId));
    description.setFont(window.getLookAndFeel().getAlertWindowMessageFont());
    // Takes 80 percent of the window's width, so 400 pixels give 320. The size is set before the
    // editor is added, as the window lays itself out around the size it finds.
    description.setSize(static_cast<int>(static_cast<float>(window.getWidth()) * 0.8f), 70);
    window.addCustomComponent(&description);

    // `showFolderUploadModal` tests for these results: 1 uploads, and 0 closes the form.
    window.addButton("Upload", 1, juce::KeyPress(juce::KeyPress::returnKey));
    window.addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    showFolderUploadModal(std::move(requests), component, hidden, std::move(impersonateUserId));
}

// Shows the form, also for a second time when a field was left empty. The requests and flags
// travel in the callback, since this method returns while the window is still open.
void MirrexManager::showFolderUploadModal(std::vector<RequestPtr> requests, juce::Component& component, bool hidden,
                                          std::optional<std::string> impersonateUserId)
{
    if (folderUploadAlertWindow == nullptr)
        return;
    juce::AlertWindow& window = *folderUploadAlertWindow;
    juce::Component* editor = window.getParentComponent();
    if (editor == nullptr)
        return;
    window.centreAroundComponent(editor, window.getWidth(), window.getHeight());

    const juce::WeakReference<MirrexManager> weakManager(this);
    const juce::Component::SafePointer<juce::Component> weakEditor(editor);
    const juce::Component::SafePointer<juce::Component> weakComponent(&component);
    // Guards the comparison by address in the callback: a destroyed window reads as null here,
    // even if a newer one was created at the same address.
    const juce::Component::SafePointer<juce::Component> shownWindow(&window);
    auto finished = [weakManager, weakEditor, shownWindow, requests = std::move(requests), weakComponent, hidden,
                     impersonateUserId = std::move(impersonateUserId)](int result) {
        MirrexManager* manager = weakManager.get();
        // A window whose editor went stays with the manager until the next folder upload or the manager goes; the
        // end of a window that a newer one replaced concerns nobody.
        if (manager == nullptr || weakEditor == nullptr || shownWindow == nullptr ||
            manager->folderUploadAlertWindow.get() != shownWindow.getComponent())
            return;
        // If the component has gone, nothing can be uploaded for it and the form is just closed.
        if (result == 1 && weakComponent != nullptr) {
            juce::AlertWindow& shown = *manager->folderUploadAlertWindow;
            const juce::String name = shown.getTextEditorContents("BankName");
            const juce::String description =
                manager->folderUploadContent != nullptr ? manager->folderUploadContent->getText() : juce::String();
            // The name is tested first, so with both fields empty the user is asked for the name,
            // and for the description on the next try.
            const char* missing = name.isEmpty()          ? "Please enter folder name"
                                  : description.isEmpty() ? "Please enter folder description"
                                                          : nullptr;
            if (missing != nullptr) {
                // The window comes back with everything typed once the error is dismissed.
                shown.setVisible(false);
                manager->windows->showOneButtonAlert(
                    weakEditor.getComponent(), "Error", missing,
                    [weakManager, weakEditor, requests, weakComponent, hidden, impersonateUserId](int) {
                        MirrexManager* again = weakManager.get();
                        if (again != nullptr && weakEditor != nullptr && weakComponent != nullptr)
                            again->showFolderUploadModal(requests, *weakComponent, hidden, impersonateUserId);
                    });
                // Leaves before the form is closed below; otherwise the window and the typed text
                // would be gone when the alert's handler shows it again.
                return;
            }
            // The name and description are passed as copies, so the upload doesn't depend on the
            // form, which is destroyed right after it is launched.
            manager->performFolderUpload(name, description, requests, *weakComponent, hidden, impersonateUserId);
        }
        manager->closeFolderUploadWindow();
    };
    window.enterModalState(true, juce::ModalCallbackFunction::create(std::move(finished)), false);
    // Comes after the modal state is entered, because a component can take the keyboard focus only
    // while it is showing.
    if (juce::TextEditor* field = window.getTextEditor("BankName"))
        field->grabKeyboardFocus();
}

// Sends all the presets in one request. The folder is put together inside the job, so copying the
// presets' bytes doesn't hold up the message thread.
void MirrexManager::performFolderUpload(juce::String folderName, juce::String description,
                                        std::vector<RequestPtr> requests, juce::Component& component, bool hidden,
                                        std::optional<std::string> impersonateUserId)
{
    const juce::WeakReference<MirrexManager> weakManager(this);
    const juce::Component::SafePointer<juce::Component> weakComponent(&component);
    auto job = [serviceClient = client, folderName, description, requests, weakManager, weakComponent, hidden,
                impersonateUserId] {
        MirrexClient::PresetFolderRequest folder;
        folder.name = folderName;
        // The object is reference counted, and the `juce::var` built from it below takes it over,
        // so it must not be deleted by hand.
        auto* metadata = new juce::DynamicObject;
        metadata->setProperty("Notes", description);
        folder.entityMetadata = juce::var(metadata);
        for (const RequestPtr& request : requests)
            folder.presets.add(
                {request->entityType, request->name, request->entityMetadata, request->fileData, request->fileName});
        folder.hidden = hidden;
        folder.impersonateUserId = impersonateUserId;
        int status = 0;
        const juce::Result result = serviceClient->postPresetFolder(folder, &status);
        juce::MessageManager::callAsync([weakManager, weakComponent, result] {
            MirrexManager* manager = weakManager.get();
            if (manager == nullptr || weakComponent == nullptr)
                return;
            juce::Component* target = manager->windows->findMainEditor(*weakComponent);
            // Unlike the single upload, a folder has no overwrite question: a name clash is shown
            // like any other error, and the user has to start again.
            if (result.failed()) {
                manager->showError(target, result.getErrorMessage());
                return;
            }
            manager->windows->showOneButtonAlert(target, "Success", "Folder uploaded successfully.", {});
            manager->sendActionMessage(listNeedsUpdateMessage);
        });
    };
    windows->launchProgressWindow(
        windows->makeProgressWindow("Uploading", std::move(job), windows->findMainEditor(component)));
}

// The window refers to the description editor without owning it, so the editor goes second. With
// no form open, both resets do nothing.
void MirrexManager::closeFolderUploadWindow()
{
    folderUploadAlertWindow.reset();
    folderUploadContent.reset();
}
