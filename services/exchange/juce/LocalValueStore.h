#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

/** Where the popular-packs and product-data managers keep their answers: a value under a key of a configuration
    namespace of the signed-in user. Called on the owner's worker-pool thread; may block and allocate. */
using LocalValueStore =
    std::function<void(const std::string& namespaceName, const std::string& key, const nlohmann::json& value)>;
