#include "services/local/ConfigNamespace.h"
#include "services/local/BoundedJson.h"
#include "services/local/DbStorage.h"

#include <optional>
#include <stdexcept>
#include <string>

ConfigNamespace::ConfigNamespace(std::string namespaceName, std::string ownerId, bool sync, DbStorage& db)
    : name(std::move(namespaceName)), userId(std::move(ownerId)), syncEnabled(sync)
{
    persist(db);
    dirty = true;
}

nlohmann::json ConfigNamespace::getItemsObject() const
{
    // The library's objects keep their members sorted by name, which gives the stored order.
    nlohmann::json stored = nlohmann::json::object();
    for (const auto& [key, item] : items)
        stored[key] = {{"value", item.value}, {"timestamp", item.timestamp}};
    return stored;
}

std::string ConfigNamespace::getItemsJson() const
{
    return getItemsObject().dump();
}

ConfigNamespace::Items ConfigNamespace::parseItems(const nlohmann::json& stored)
{
    if (!stored.is_object())
        throw std::runtime_error(std::string("type must be object, but is ") + stored.type_name());
    Items parsed;
    for (const auto& [key, member] : stored.items()) {
        if (!member.is_object())
            throw std::runtime_error(std::string("type must be object, but is ") + member.type_name());
        const nlohmann::json& timestamp = member.at("timestamp");
        if (!timestamp.is_number())
            throw std::runtime_error(std::string("timestamp must be a number, but is ") + timestamp.type_name());
        const std::optional<int64_t> milliseconds = truncatedInt64Of(timestamp);
        if (!milliseconds)
            throw std::runtime_error("timestamp " + timestamp.dump() + " lies outside signed 64 bits");
        parsed[key] = Item{member.at("value"), *milliseconds};
    }
    return parsed;
}

void ConfigNamespace::setItemsJson(const std::string& text)
{
    // Writing the items back recurses into every value, so a stored text nested deeper than any real item is refused.
    if (checkBoundedJson(text, maxStoredDepth, false) == BoundedJsonCheck::tooDeep)
        throw std::runtime_error("items nested deeper than " + std::to_string(maxStoredDepth) + " levels");
    items = parseItems(nlohmann::json::parse(text));
}

void ConfigNamespace::setItem(const std::string& key, const nlohmann::json& value, int64_t timestamp)
{
    items[key] = Item{value, timestamp};
    dirty = true;
}

void ConfigNamespace::setItemAndPersist(DbStorage& db, const std::string& key, const nlohmann::json& value,
                                        int64_t timestamp)
{
    setItem(key, value, timestamp);
    persist(db);
}

void ConfigNamespace::mergeFrom(const ConfigNamespace& other)
{
    if (other.userId != userId)
        return;
    for (const auto& [key, item] : other.items) {
        const auto here = items.find(key);
        if (here == items.end() || item.timestamp > here->second.timestamp)
            setItem(key, item.value, item.timestamp);
    }
}

void ConfigNamespace::applyRemote(DbStorage& db, const ConfigNamespace& remote)
{
    if (remote.userId != userId)
        return;
    dirty = false;
    mergeFrom(remote);
    persist(db);
}

void ConfigNamespace::persist(DbStorage& db)
{
    DbStorage::ExclusiveTransaction transaction(db);
    SqlConnection& connection = transaction.connection();

    SqlStatement select = connection.prepare(
        "SELECT \"mItems\" FROM \"config_namespaces\" WHERE \"mUserId\" = ?1 AND \"mNamespace\" = ?2");
    select.bind(1, userId).bind(2, name);
    const bool exists = select.step();
    if (exists) {
        ConfigNamespace stored;
        stored.userId = userId;
        try {
            stored.setItemsJson(select.columnText(0));
        } catch (const std::exception& e) {
            // Only this class writes the column; an unreadable text is replaced by this copy's items.
            DbStorage::log("Unreadable items of namespace \"" + name + "\" replaced: " + e.what());
        }
        mergeFrom(stored);
    }

    const std::string itemsJson = getItemsJson();
    const int64_t dirtyFlag = dirty ? 1 : 0;
    if (exists) {
        connection
            .prepare("UPDATE \"config_namespaces\" SET \"mItems\" = ?1, \"mDirty\" = ?2 "
                     "WHERE \"mUserId\" = ?3 AND \"mNamespace\" = ?4")
            .bind(1, itemsJson)
            .bind(2, dirtyFlag)
            .bind(3, userId)
            .bind(4, name)
            .run();
    } else {
        connection
            .prepare("INSERT INTO \"config_namespaces\" (\"mNamespace\", \"mItems\", \"mUserId\", \"mDirty\") "
                     "VALUES (?1, ?2, ?3, ?4)")
            .bind(1, name)
            .bind(2, itemsJson)
            .bind(3, userId)
            .bind(4, dirtyFlag)
            .run();
    }
    db.closeTransactionIfOpen();
    if (!connection.isAutocommit())
        throw std::runtime_error("The namespace \"" + name + "\" could not be committed");
}
