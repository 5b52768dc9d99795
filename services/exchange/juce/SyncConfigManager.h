#pragma once

#include "services/exchange/SyncConfigClock.h"
#include "services/exchange/juce/MirrexClient.h"
#include "services/local/ConfigNamespace.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

class AutoLoginManager;
class DbStorage;

/** The configuration namespaces of the user signed in to the preset-sharing service, and their sync.

    A user has the namespace "local_def" (kept on this machine), the product's pack and preset favourites (product id
    + "_artist_pack_favourites" / "_artist_preset_favourites", synced) and the synced and local names the product
    binding lists. A worker thread builds them from the local database whenever the signed-in user may have changed
    ("USER_ID_CHANGED" only raises a flag for it), and at most once per 120 s sends the synced namespaces with
    unconfirmed changes to the service in one request, merging the answer back; it looks every 500 ms. A database
    failure (also a database that cannot be opened) is logged and retried at the next due pass. Destruction cancels
    a running request instead of waiting for it.

    Made only through AutoLoginManager::getSyncConfigManager (SyncConfigManagerMakeSharedEnabler), which owns it.
    Lock order: the manager's mutex, then the database's lock; no lock of the manager is held during a request.
*/
class SyncConfigManager : public juce::ActionListener
{
public:
    /** Spacing of passes: from the end of one to the start of the next. */
    static constexpr std::chrono::seconds minSyncInterval{120};
    /** How often the worker looks for work. */
    static constexpr std::chrono::milliseconds pollInterval{500};

    /** Stops listening, cancels a running request and joins the worker. Any thread but the worker. */
    ~SyncConfigManager() override;

    SyncConfigManager(const SyncConfigManager&) = delete;
    SyncConfigManager& operator=(const SyncConfigManager&) = delete;

    /** Sets `key` of the current user's namespace `namespaceName` to `value`, stamped with the current wall-clock
        time, and writes the namespace; does nothing when the user has no such namespace. A database failure is
        logged and the write retried at the next due pass. Any thread; blocks on the database; allocates. */
    void setValue(const std::string& namespaceName, const std::string& key, const nlohmann::json& value);

    /** True when the current user has a namespace of that name. Any thread; blocks while the worker writes. */
    bool hasNamespace(const std::string& name) const;

    /** On "USER_ID_CHANGED" asks the worker to rebuild the namespaces for the session's user (also when it is the
        same user); other messages are ignored. Message thread; returns at once; no allocation. */
    void actionListenerCallback(const juce::String& message) override;

    /** Rebuilds the namespaces: removes them all and, for a non-empty `userId`, builds "local_def", the two
        favourites, then `syncedNames` and `localNames` (a name already there is skipped), each loading and writing
        back its stored row. Throws when the database fails (the namespaces are then empty) and std::logic_error
        without a database. Worker thread; blocks on the database; allocates. */
    void setUser(const std::string& userId, const std::vector<std::string>& syncedNames,
                 const std::vector<std::string>& localNames);

protected:
    /** Opens the shared database, asks the worker for a first build and starts it; nothing blocks on the network.
        Reserved to SyncConfigManagerMakeSharedEnabler. */
    SyncConfigManager(AutoLoginManager& owner, std::shared_ptr<SyncConfigClock> clock);

private:
    class CancellableTransport;

    void syncThreadFunc();
    /** One look of the worker; answers when it wants to look again. */
    SyncConfigClock::TimePoint runOnce();
    bool rebuild();
    bool ensureDatabase();
    bool persistUnsaved();
    juce::Array<ConfigNamespace> collectDirtyNamespaces() const;
    std::vector<ConfigNamespace> performSync(const juce::Array<ConfigNamespace>& copies);
    void applyResult(const juce::Array<ConfigNamespace>& sent, const std::vector<ConfigNamespace>& result);

    AutoLoginManager& owner;
    std::shared_ptr<SyncConfigClock> clock;
    std::atomic<bool> stop{false};
    std::atomic<bool> rebuildRequested{true};
    MirrexClient client;
    const std::string packFavouritesName;
    const std::string presetFavouritesName;

    mutable std::recursive_mutex mutex;
    std::shared_ptr<DbStorage> database;                         // null while it cannot be opened
    std::unordered_map<std::string, ConfigNamespace> namespaces; // the current user's, by name
    std::set<std::string> unsaved;                               // namespaces whose last write failed

    // The worker's own state.
    SyncConfigClock::TimePoint lastSync;
    bool retryRebuildAtNextPass = false;

    std::thread worker;
};

/** Gives std::make_shared access to the manager's constructor. */
struct SyncConfigManagerMakeSharedEnabler : SyncConfigManager
{
    /** Builds the manager of `owner` on `clock` (the steady clock unless a test drives one). */
    explicit SyncConfigManagerMakeSharedEnabler(AutoLoginManager& owner,
                                                std::shared_ptr<SyncConfigClock> clock = SyncConfigClock::steady())
        : SyncConfigManager(owner, std::move(clock))
    {}
};
