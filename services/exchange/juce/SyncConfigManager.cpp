#include "services/exchange/juce/SyncConfigManager.h"

#include "services/exchange/MirrexClock.h"
#include "services/exchange/juce/AutoLoginManager.h"
#include "services/exchange/juce/MirrexSession.h"
#include "services/local/DbStorage.h"

#include <stdexcept>

// Ends the manager's requests as soon as it is destroyed, so a closing host does not wait out a transfer.
class SyncConfigManager::CancellableTransport final : public MirrexHttpTransport
{
public:
    CancellableTransport(std::shared_ptr<MirrexHttpTransport> inner, const std::atomic<bool>& cancel)
        : inner(std::move(inner)), cancel(cancel)
    {}

    MirrexHttpResponse perform(const MirrexHttpRequest& request) override
    {
        MirrexHttpRequest cancellable = request;
        cancellable.cancel = &cancel;
        return inner->perform(cancellable);
    }

private:
    std::shared_ptr<MirrexHttpTransport> inner;
    const std::atomic<bool>& cancel;
};

namespace {

constexpr const char* localNamespaceName = "local_def";
// The first pass is due at once.
constexpr std::chrono::seconds initialAge{18000};

std::string databasePathOf(const AutoLoginManager& owner)
{
    return owner.getClient().getConfig().databaseFile.getFullPathName().toStdString();
}

} // namespace

SyncConfigManager::SyncConfigManager(AutoLoginManager& owner, std::shared_ptr<SyncConfigClock> clock)
    : owner(owner), clock(std::move(clock)),
      client(owner.getClient().getConfig(),
             std::make_shared<CancellableTransport>(owner.getClient().getTransport(), stop)),
      packFavouritesName(owner.getClient().getConfig().productId.toStdString() + "_artist_pack_favourites"),
      presetFavouritesName(owner.getClient().getConfig().productId.toStdString() + "_artist_preset_favourites")
{
    database = DbStorage::getInstance(databasePathOf(owner));
    lastSync = this->clock->now() - initialAge;
    owner.addActionListener(this);
    worker = std::thread([this] { syncThreadFunc(); });
}

SyncConfigManager::~SyncConfigManager()
{
    owner.removeActionListener(this);
    stop.store(true);
    clock->wake();
    if (worker.joinable())
        worker.join();
}

void SyncConfigManager::actionListenerCallback(const juce::String& message)
{
    if (message == "USER_ID_CHANGED")
        rebuildRequested.store(true);
}

bool SyncConfigManager::hasNamespace(const std::string& name) const
{
    const std::lock_guard<std::recursive_mutex> guard(mutex);
    return namespaces.find(name) != namespaces.end();
}

void SyncConfigManager::setValue(const std::string& namespaceName, const std::string& key, const nlohmann::json& value)
{
    const std::lock_guard<std::recursive_mutex> guard(mutex);
    if (!hasNamespace(namespaceName))
        return;
    try {
        namespaces.at(namespaceName).setItemAndPersist(*database, key, value, MirrexClock::nowMs());
        unsaved.erase(namespaceName);
    } catch (const std::exception& e) {
        // The item stays in memory; the next due pass writes it.
        DbStorage::log("SyncConfigManager: \"" + namespaceName + "\" could not be written: " + e.what());
        unsaved.insert(namespaceName);
    }
}

void SyncConfigManager::setUser(const std::string& userId, const std::vector<std::string>& syncedNames,
                                const std::vector<std::string>& localNames)
{
    const std::lock_guard<std::recursive_mutex> guard(mutex);
    namespaces.clear();
    unsaved.clear();
    if (userId.empty())
        return;
    if (database == nullptr)
        throw std::logic_error("no local database");

    std::unordered_map<std::string, ConfigNamespace> built;
    const auto add = [&](const std::string& name, bool syncEnabled) {
        if (built.find(name) == built.end())
            built.emplace(name, ConfigNamespace(name, userId, syncEnabled, *database));
    };
    add(localNamespaceName, false);
    add(packFavouritesName, true);
    add(presetFavouritesName, true);
    for (const std::string& name : syncedNames)
        add(name, true);
    for (const std::string& name : localNames)
        add(name, false);
    namespaces = std::move(built);
}

void SyncConfigManager::syncThreadFunc()
{
    while (!stop.load()) {
        const SyncConfigClock::TimePoint nextLook = runOnce();
        clock->sleepUntil(nextLook, stop);
    }
}

SyncConfigClock::TimePoint SyncConfigManager::runOnce()
{
    const SyncConfigClock::TimePoint now = clock->now();
    const bool due = now - lastSync >= minSyncInterval;

    // A build that failed waits for the next due pass rather than trying every poll.
    if ((due || !retryRebuildAtNextPass) && rebuildRequested.exchange(false)) {
        retryRebuildAtNextPass = !rebuild();
        if (retryRebuildAtNextPass) {
            rebuildRequested.store(true);
            lastSync = clock->now();
            return lastSync + pollInterval;
        }
    }
    if (!due)
        return now + pollInterval;

    const bool saved = persistUnsaved();
    const juce::Array<ConfigNamespace> copies = collectDirtyNamespaces();
    if (copies.isEmpty()) {
        if (!saved)
            lastSync = now;
        return now + pollInterval;
    }
    const std::vector<ConfigNamespace> result = performSync(copies);
    if (stop.load())
        return now;
    applyResult(copies, result);
    lastSync = clock->now();
    return lastSync + pollInterval;
}

bool SyncConfigManager::rebuild()
{
    std::string userId;
    {
        const juce::ScopedLock sessionGuard(automaticSession.lock);
        userId = automaticSession.userId.toStdString();
    }
    const std::vector<std::string> syncedNames = owner.getSyncedNamespaceNames();
    const std::vector<std::string> localNames = owner.getLocalNamespaceNames();

    bool haveDatabase = false;
    {
        const std::lock_guard<std::recursive_mutex> guard(mutex);
        haveDatabase = database != nullptr;
    }
    if (!userId.empty() && !haveDatabase) {
        // Opened outside the mutex: the opening may wait for another process's check of the file.
        std::shared_ptr<DbStorage> opened = DbStorage::getInstance(databasePathOf(owner));
        const std::lock_guard<std::recursive_mutex> guard(mutex);
        if (database == nullptr)
            database = std::move(opened);
    }
    try {
        setUser(userId, syncedNames, localNames);
        return true;
    } catch (const std::exception& e) {
        DbStorage::log(std::string("SyncConfigManager: the namespaces could not be built: ") + e.what());
        return false;
    }
}

bool SyncConfigManager::persistUnsaved()
{
    const std::lock_guard<std::recursive_mutex> guard(mutex);
    for (auto name = unsaved.begin(); name != unsaved.end();) {
        const auto space = namespaces.find(*name);
        if (space == namespaces.end()) {
            name = unsaved.erase(name);
            continue;
        }
        try {
            space->second.persist(*database);
            name = unsaved.erase(name);
        } catch (const std::exception& e) {
            DbStorage::log("SyncConfigManager: \"" + *name + "\" could not be written: " + e.what());
            return false;
        }
    }
    return true;
}

juce::Array<ConfigNamespace> SyncConfigManager::collectDirtyNamespaces() const
{
    const std::lock_guard<std::recursive_mutex> guard(mutex);
    juce::Array<ConfigNamespace> copies;
    for (const auto& [name, space] : namespaces)
        if (space.isSyncEnabled() && space.isDirty())
            copies.add(space);
    return copies;
}

std::vector<ConfigNamespace> SyncConfigManager::performSync(const juce::Array<ConfigNamespace>& copies)
{
    owner.refreshLoginIfNeeded(false);
    MirrexClient::UserConfigSyncResponse response;
    const juce::Result sent = client.syncUserConfig(copies, response);
    if (sent.failed()) {
        DbStorage::log("SyncConfigManager: sync failed: " + sent.getErrorMessage().toStdString());
        return {};
    }
    std::vector<ConfigNamespace> result(response.namespaces.begin(), response.namespaces.end());
    // A namespace the service answers nothing for counts as accepted as sent.
    for (const ConfigNamespace& copy : copies) {
        bool answered = false;
        for (const ConfigNamespace& remote : response.namespaces)
            answered = answered || remote.getName() == copy.getName();
        if (!answered) {
            result.push_back(copy);
            result.back().setDirty(false);
        }
    }
    return result;
}

void SyncConfigManager::applyResult(const juce::Array<ConfigNamespace>& sent,
                                    const std::vector<ConfigNamespace>& result)
{
    const std::lock_guard<std::recursive_mutex> guard(mutex);
    for (const ConfigNamespace& remote : result) {
        const auto space = namespaces.find(remote.getName());
        if (space == namespaces.end() || database == nullptr)
            continue;
        // An item set while the request ran was not sent: the namespace must stay unconfirmed.
        bool changedMeanwhile = false;
        for (const ConfigNamespace& copy : sent)
            if (copy.getName() == remote.getName() && copy.getUserId() == space->second.getUserId())
                changedMeanwhile = copy.getItems() != space->second.getItems();
        try {
            space->second.applyRemote(*database, remote);
            if (changedMeanwhile)
                space->second.setDirty(true);
        } catch (const std::exception& e) {
            // Still unconfirmed: it goes out, and is written, again at the next due pass.
            DbStorage::log("SyncConfigManager: the answer for \"" + remote.getName() +
                           "\" could not be written: " + e.what());
            space->second.setDirty(true);
        }
    }
}
