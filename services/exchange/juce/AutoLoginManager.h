#pragma once

#include "services/exchange/AccountSignIn.h"
#include "services/exchange/MirrexHttpTransport.h"
#include "services/exchange/juce/AnnouncementManager.h"
#include "services/exchange/juce/DownloadableContentManager.h"
#include "services/exchange/juce/MirrexClient.h"
#include "services/exchange/juce/MirrexPluginInterface.h"
#include "services/exchange/juce/PopularPacksManager.h"
#include "services/exchange/juce/ProductDataBroadcastManager.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class SyncConfigManager;

/** The process-wide automatic session of the preset-sharing service.

    Created by the first getInstance of a process and kept while a holder keeps a shared reference. Its constructor
    restores the stored login and queues refreshLoginIfNeeded(true) as the worker pool's first job, so creation never
    waits for the network. A sign-in runs whenever the account, the product version or the session's validity asks
    for one; each write of the stored login is announced with the action message "USER_ID_CHANGED" (delivered on the
    message thread).

    The stored login ".qv" holds one line, token "|" e-mail "|" product version "|" user name "|" anonymous flag,
    sealed with AES-256-GCM under the machine-local secret ".qvkey" beside it (MirrexLocalSecret), and is replaced
    as one step, owner-only.

    Lock order: the getInstance mutex, the refresh lock, then one session lock at a time; no session lock is held
    across a request. Destruction cancels a running request, then waits for the worker.

    Its bases are the four background managers (announcements, downloadable content, popular packs, product data),
    built disabled; their jobs run on the worker pool.
*/
class AutoLoginManager : public juce::ActionBroadcaster,
                         public AnnouncementManager,
                         public DownloadableContentManager,
                         public PopularPacksManager,
                         public ProductDataBroadcastManager
{
public:
    /** The process-wide manager, created from `binding` when none lives. Any thread; allocates; no network. */
    static std::shared_ptr<AutoLoginManager> getInstance(MirrexPluginInterface& binding);

    ~AutoLoginManager() override;

    AutoLoginManager(const AutoLoginManager&) = delete;
    AutoLoginManager& operator=(const AutoLoginManager&) = delete;

    /** Signs the automatic session in again when the account e-mail or the product version changed, or (unless
        `skipExpiryCheck`) it is incomplete or valid for less than 3 more minutes; clears it and deletes the stored
        login when nobody is signed in. Any thread; blocks for the renewal and the request under the refresh lock. */
    void refreshLoginIfNeeded(bool skipExpiryCheck);

    /** Writes the automatic session as the stored login, or deletes the file when the session lacks a token, user
        id or e-mail, then sends "USER_ID_CHANGED". A write failure is logged without content. Any thread. */
    void writeStoredLogin();

    /** Restores both sessions from the stored login; nothing when it is missing or does not open. Any thread. */
    void readStoredLogin();

    /** The service client. */
    const MirrexClient& getClient() const noexcept { return client; }
    /** The single-thread pool of the background jobs. */
    juce::ThreadPool& getWorkerPool() noexcept { return workerPool; }
    /** The configuration namespaces kept on this machine, as the binding named them. */
    const std::vector<std::string>& getLocalNamespaceNames() const noexcept { return localNamespaceNames; }
    /** The configuration namespaces synchronised with the service, as the binding named them. */
    const std::vector<std::string>& getSyncedNamespaceNames() const noexcept { return syncedNamespaceNames; }

    /** The manager's configuration sync, built on the calling thread by the first call (which opens the local
        database); never null, valid while this manager lives. Any thread; the first call blocks on the database. */
    SyncConfigManager* getSyncConfigManager();

protected:
    /** Reserved to getInstance (through AutoLoginManagerMakeSharedEnabler). */
    explicit AutoLoginManager(MirrexPluginInterface& binding);

private:
    /** Adds the manager's cancel flag to every request. */
    class CancellableTransport;

    std::filesystem::path loginPath() const;
    std::filesystem::path keyPath() const;

    std::atomic<bool> cancelRequests{false};
    MirrexClient client;
    std::mutex refreshLock;
    std::shared_ptr<AccountSignIn> accountSignIn;
    std::vector<std::string> localNamespaceNames;
    std::vector<std::string> syncedNamespaceNames;
    int accountListener = 0;
    juce::ThreadPool workerPool;
    // Destroyed before the pool and the client, which its worker uses. Set once under the lock, then published
    // through the atomic pointer for the unlocked reads.
    std::mutex syncConfigManagerLock;
    std::shared_ptr<SyncConfigManager> syncConfigManager;
    std::atomic<SyncConfigManager*> publishedSyncConfigManager{nullptr};
};

/** Gives std::make_shared access to the manager's constructor. */
struct AutoLoginManagerMakeSharedEnabler : AutoLoginManager
{
    explicit AutoLoginManagerMakeSharedEnabler(MirrexPluginInterface& binding) : AutoLoginManager(binding) {}
};
