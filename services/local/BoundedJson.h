#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string_view>

/** What a bounded look at JSON text found. */
enum class BoundedJsonCheck
{
    /** JSON as nlohmann json reads it, within the limits asked for. */
    ok,
    /** Not JSON (nlohmann json would throw its parse error). */
    notJson,
    /** Objects and arrays nested deeper than allowed. */
    tooDeep,
    /** An integer outside signed 64 bits, which nlohmann json would keep as an unsigned value or a rounded float. */
    integerOutOfRange
};

/** Reads `text` through nlohmann json's event parser without building anything and stops at the first object or
    array nested more than `maxDepth` deep, or, when `integersWithinInt64` is set, at the first integer outside signed
    64 bits. The event parser keeps its own stack on the heap, so no text can exhaust the thread's stack here, and a
    text that passes can then be built, written and walked recursively. Any thread; allocates. */
BoundedJsonCheck checkBoundedJson(std::string_view text, int maxDepth, bool integersWithinInt64);

/** A JSON number as a signed 64-bit integer: an integer unchanged, a float with its fraction cut off; empty when
    the value is not a number or lies outside signed 64 bits (never wrapped). Any thread; no allocation. */
std::optional<int64_t> truncatedInt64Of(const nlohmann::json& value) noexcept;
