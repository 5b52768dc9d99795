#pragma once

#include <string_view>

/** The deepest nesting of objects and arrays that the service client parses; deeper answers are treated as not JSON,
    so that no answer can exhaust a recursive parser's stack. */
constexpr int mirrexMaxJsonDepth = 64;

/** True when `json` opens more than `maxDepth` objects or arrays inside one another (brackets inside double-quoted
    strings do not count). Matches only a parser of standard JSON, which knows no other kind of string; the service
    client's answers go through the bounded reader (parseMirrexJson) instead. Does not check that the text is
    otherwise valid. Any thread; no allocation. */
bool isJsonNestedDeeperThan(std::string_view json, int maxDepth) noexcept;
