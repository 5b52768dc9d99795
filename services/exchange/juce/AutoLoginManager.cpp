#include "services/exchange/juce/AutoLoginManager.h"

#include "services/exchange/MirrexAnswer.h"
#include "services/exchange/MirrexClock.h"
#include "services/exchange/MirrexCurlTransport.h"
#include "services/exchange/MirrexLocalSecret.h"
#include "services/exchange/juce/MirrexSession.h"
#include "services/exchange/juce/SyncConfigManager.h"

#include <fstream>
#include <iostream>
#include <system_error>

class AutoLoginManager::CancellableTransport final : public MirrexHttpTransport
{
public:
    explicit CancellableTransport(const std::atomic<bool>& cancel) : cancel(cancel) {}

    MirrexHttpResponse perform(const MirrexHttpRequest& request) override
    {
        MirrexHttpRequest cancellable = request;
        if (cancellable.cancel == nullptr)
            cancellable.cancel = &cancel;
        return inner.perform(cancellable);
    }

private:
    const std::atomic<bool>& cancel;
    MirrexCurlTransport inner;
};

namespace {

constexpr std::size_t maxStoredLoginBytes = 64 * 1024;

std::mutex instanceLock;
std::weak_ptr<AutoLoginManager> instance;

// Bytes that are not text become an empty text: JUCE's conversion trusts its input.
juce::String fromUtf8(const std::string& text)
{
    if (!isMirrexText(text))
        return {};
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
}

} // namespace

std::shared_ptr<AutoLoginManager> AutoLoginManager::getInstance(MirrexPluginInterface& binding)
{
    const std::lock_guard<std::mutex> guard(instanceLock);
    if (std::shared_ptr<AutoLoginManager> existing = instance.lock())
        return existing;
    std::shared_ptr<AutoLoginManager> created = std::make_shared<AutoLoginManagerMakeSharedEnabler>(binding);
    instance = created;
    return created;
}

AutoLoginManager::AutoLoginManager(MirrexPluginInterface& binding)
    : AnnouncementManager(this), DownloadableContentManager(this), PopularPacksManager(this),
      ProductDataBroadcastManager(this),
      client(binding.getServiceConfig(), std::make_shared<CancellableTransport>(cancelRequests)),
      accountSignIn(AccountSignIn::getInstance()), localNamespaceNames(binding.getLocalConfigNamespaces()),
      syncedNamespaceNames(binding.getSyncedConfigNamespaces()), workerPool(1)
{
    readStoredLogin();
    // The popular-packs and product-data answers are kept as values of the user's local configuration namespace.
    const LocalValueStore keepInConfiguration = [this](const std::string& namespaceName, const std::string& key,
                                                       const nlohmann::json& value) {
        getSyncConfigManager()->setValue(namespaceName, key, value);
    };
    PopularPacksManager::setLocalValueStore(keepInConfiguration);
    ProductDataBroadcastManager::setLocalValueStore(keepInConfiguration);
    workerPool.addJob([this] { refreshLoginIfNeeded(true); });
    // A change of account signs in again on the worker; the listener only queues the job.
    accountListener = accountSignIn->addChangeListener([this] {
        if (!cancelRequests.load())
            workerPool.addJob([this] { refreshLoginIfNeeded(true); });
    });
}

AutoLoginManager::~AutoLoginManager()
{
    // The managers' timers would otherwise queue jobs on a pool that is going away.
    AnnouncementManager::stopTimer();
    DownloadableContentManager::stopTimer();
    accountSignIn->removeChangeListener(accountListener);
    cancelRequests.store(true);
    workerPool.removeAllJobs(true, -1);
}

std::filesystem::path AutoLoginManager::loginPath() const
{
    return client.getConfig().loginFile.getFullPathName().toStdString();
}

std::filesystem::path AutoLoginManager::keyPath() const
{
    return client.getConfig().loginFile.getSiblingFile(".qvkey").getFullPathName().toStdString();
}

void AutoLoginManager::readStoredLogin()
{
    std::ifstream in(loginPath(), std::ios::binary);
    if (!in)
        return;
    std::string sealed(maxStoredLoginBytes + 1, '\0');
    in.read(sealed.data(), static_cast<std::streamsize>(sealed.size()));
    sealed.resize(static_cast<std::size_t>(in.gcount()));
    if (sealed.size() > maxStoredLoginBytes)
        return;
    const std::optional<MirrexLocalSecret::Key> key = MirrexLocalSecret::loadOrCreate(keyPath());
    if (!key)
        return;
    const std::optional<std::string> line = openStoredLogin(sealed, *key);
    const std::optional<MirrexStoredLogin> stored = line ? readMirrexStoredLogin(*line) : std::nullopt;
    if (!stored)
        return;

    const juce::String token = fromUtf8(stored->token);
    const juce::String userEmail = fromUtf8(stored->userEmail);
    const juce::String userName = fromUtf8(stored->userName);
    automaticSession.setFromToken(token, userEmail, userName);
    if (!stored->anonymous)
        registeredUserSession.setFromToken(token, userEmail, userName);
    if (stored->productVersion) {
        const juce::ScopedLock guard(automaticSession.lock);
        automaticSession.productVersion = fromUtf8(*stored->productVersion);
    }
}

void AutoLoginManager::writeStoredLogin()
{
    juce::String token, userId, userEmail, productVersion, userName;
    {
        const juce::ScopedLock guard(automaticSession.lock);
        token = automaticSession.token;
        userId = automaticSession.userId;
        userEmail = automaticSession.userEmail;
        productVersion = automaticSession.productVersion;
        userName = automaticSession.userName;
    }
    std::error_code ignored;
    if (token.isEmpty() || userId.isEmpty() || userEmail.isEmpty()) {
        std::filesystem::remove(loginPath(), ignored);
    } else {
        juce::String registeredName;
        {
            const juce::ScopedLock guard(registeredUserSession.lock);
            registeredName = registeredUserSession.userName;
        }
        const bool anonymous = userName.isEmpty() || userName != registeredName;
        const juce::String line =
            token + "|" + userEmail + "|" + productVersion + "|" + userName + "|" + (anonymous ? "true" : "false");
        const std::optional<MirrexLocalSecret::Key> key = MirrexLocalSecret::loadOrCreate(keyPath());
        const std::optional<std::string> sealed = key ? sealStoredLogin(line.toStdString(), *key) : std::nullopt;
        if (!sealed || !writeOwnerOnlyFileAtomically(loginPath(), *sealed))
            std::cout << "AutoLoginManager: the stored login could not be written" << std::endl;
    }
    sendActionMessage("USER_ID_CHANGED");
}

void AutoLoginManager::refreshLoginIfNeeded(bool skipExpiryCheck)
{
    const std::lock_guard<std::mutex> guard(refreshLock);
    const juce::String accountEmail = fromUtf8(accountSignIn->getEmail());
    const juce::String productVersion = client.getConfig().productVersion;

    bool changed = false;
    bool complete = false;
    bool signedOutBefore = false;
    std::int64_t expiryMs = 0;
    juce::String sessionName;
    {
        const juce::ScopedLock sessionGuard(automaticSession.lock);
        signedOutBefore = automaticSession.userEmail.isEmpty();
        changed = accountEmail != automaticSession.userEmail || automaticSession.productVersion != productVersion;
        complete = automaticSession.token.isNotEmpty() && automaticSession.userId.isNotEmpty() &&
                   automaticSession.userEmail.isNotEmpty();
        expiryMs = automaticSession.expiryMs;
        sessionName = automaticSession.userName;
    }

    if (accountEmail.isEmpty()) {
        if (!signedOutBefore) {
            automaticSession.clear();
            writeStoredLogin();
        }
        return;
    }
    if (!skipExpiryCheck)
        changed = changed || !complete || !isExpiryValidFor(expiryMs, 3);
    if (!changed && sessionName.isNotEmpty())
        return;

    automaticSession.clear();
    bool renewed = true;
    if (!isTokenValidFor(fromUtf8(accountSignIn->getBearerToken()), 5))
        renewed = accountSignIn->renewToken().empty();
    if (renewed) {
        MirrexLoginResult result;
        if (client.loginV2(fromUtf8(accountSignIn->getBearerToken()), result).wasOk()) {
            automaticSession.setFromToken(result.token, accountEmail, result.userName);
            {
                const juce::ScopedLock sessionGuard(automaticSession.lock);
                automaticSession.productVersion = productVersion;
            }
            if (!result.anon)
                registeredUserSession.setFromToken(result.token, accountEmail, result.userName);
        } else if (cancelRequests.load()) {
            // Cancelled by destruction: the stored login stays for the next manager.
            return;
        }
    }
    writeStoredLogin();
}

SyncConfigManager* AutoLoginManager::getSyncConfigManager()
{
    if (SyncConfigManager* published = publishedSyncConfigManager.load(std::memory_order_acquire))
        return published;
    const std::lock_guard<std::mutex> guard(syncConfigManagerLock);
    if (syncConfigManager == nullptr) {
        syncConfigManager = std::make_shared<SyncConfigManagerMakeSharedEnabler>(*this);
        publishedSyncConfigManager.store(syncConfigManager.get(), std::memory_order_release);
    }
    return syncConfigManager.get();
}
