#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <unordered_map>

class DbStorage;

/** A named set of key–value items of one user, each item a JSON value with the time it was set; two copies are
    reconciled item by item, the newer time stamp winning, and nothing is ever removed. Also the row of the table
    "config_namespaces" (primary key: user id, name). Every write reads the stored row, merges it in and writes the
    result back in one exclusive transaction, so processes sharing the database end with the union of their items.
    No lock of its own: one thread at a time. Every member may allocate; those taking a `DbStorage` block on it.
*/
class ConfigNamespace
{
public:
    /** One item: any JSON value, and the time it was set in milliseconds since 1970-01-01 UTC. */
    struct Item
    {
        nlohmann::json value;
        int64_t timestamp = 0;

        bool operator==(const Item&) const = default;
    };

    using Items = std::unordered_map<std::string, Item>;

    /** An empty, unbound namespace record (for rows and answers that are filled through the setters). */
    ConfigNamespace() = default;

    /** Builds the namespace, merges in this user's stored items and writes the row back (creating it with "{}" when
        missing), then marks it dirty so that a synced namespace goes to the service once. Throws when the database
        cannot be written (no namespace is built). */
    ConfigNamespace(std::string name, std::string userId, bool syncEnabled, DbStorage& db);

    const std::string& getName() const noexcept { return name; }
    void setName(std::string newName) { name = std::move(newName); }
    const std::string& getUserId() const noexcept { return userId; }
    void setUserId(std::string newUserId) { userId = std::move(newUserId); }
    /** Whether the namespace holds changes the service has not yet confirmed. */
    bool isDirty() const noexcept { return dirty; }
    void setDirty(bool newDirty) noexcept { dirty = newDirty; }
    /** Whether the namespace takes part in the sync with the service (not stored). */
    bool isSyncEnabled() const noexcept { return syncEnabled; }
    void setSyncEnabled(bool enabled) noexcept { syncEnabled = enabled; }

    const Items& getItems() const noexcept { return items; }

    /** The items in their stored form: a compact JSON object, members in ascending key order, each
        {"timestamp": integer, "value": value}, non-ASCII text as UTF-8; "{}" when empty. */
    std::string getItemsJson() const;
    /** The items as the JSON object of the stored form. */
    nlohmann::json getItemsObject() const;
    /** The deepest nesting of objects and arrays a stored-form text may hold (the items object and each item count). */
    static constexpr int maxStoredDepth = 256;

    /** Replaces the items with those of a stored-form text; throws (items unchanged) when the text is not one or is
        nested deeper than maxStoredDepth. */
    void setItemsJson(const std::string& text);
    /** Parses a stored-form JSON value; throws std::runtime_error or the JSON library's error when it is not one. A
        "timestamp" with a fraction is cut to its integer part; one outside signed 64 bits throws. */
    static Items parseItems(const nlohmann::json& stored);

    /** Sets one item in memory (inserted or replaced) and marks the namespace dirty. */
    void setItem(const std::string& key, const nlohmann::json& value, int64_t timestamp);
    /** Sets one item and persists; a newer item another process stored under the same key wins. */
    void setItemAndPersist(DbStorage& db, const std::string& key, const nlohmann::json& value, int64_t timestamp);
    /** Takes the other copy's items that are missing here or strictly newer; does nothing when its user differs. */
    void mergeFrom(const ConfigNamespace& other);
    /** Applies the service's answer for this namespace: clean, then merged (taking an item marks it dirty again),
        then persisted. Does nothing when the answer's user differs. */
    void applyRemote(DbStorage& db, const ConfigNamespace& remote);
    /** In one exclusive transaction: merges in the stored row and writes the result back (or inserts the row). A
        stored row whose items cannot be read counts as empty, is logged and is overwritten. Throws when the
        transaction cannot begin or a statement fails; nothing is written then. */
    void persist(DbStorage& db);

private:
    std::string name;
    Items items;
    std::string userId;
    bool dirty = false;
    bool syncEnabled = false;
};
