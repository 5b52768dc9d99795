#pragma once

#include "core/String.h"

#include <cstdint>

namespace Vantor {

/** The hash codes of the map key types: a stateless policy that `HashMap` calls as `H::hashCode(key)`.

    The codes decide which bucket each key lands in, and with it the order in which a plain map visits its entries,
    which saved files reflect; they must never change. Every function is pure, thread-safe and allocation-free.
*/
struct DefaultHashGenerator
{
    /** The absolute value of the key; the most negative int32 is its own absolute value. */
    static constexpr std::int32_t hashCode(std::int32_t key) noexcept
    {
        const auto magnitude = key < 0 ? 0u - static_cast<std::uint32_t>(key) : static_cast<std::uint32_t>(key);
        return static_cast<std::int32_t>(magnitude);
    }

    /** The key's value, 0 to 255. */
    static constexpr std::int32_t hashCode(unsigned char key) noexcept { return key; }

    /** The address taken as a signed 64-bit integer; the map reduces it to a bucket in 64 bits before truncating. */
    template <typename T>
    static std::int64_t hashCode(T* key) noexcept
    {
        return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(key));
    }

    /** The String's own hashCode: h = h * 31 + each UTF-8 byte as a signed 8-bit value, wrapping in 32 bits. */
    static std::int32_t hashCode(const String& key) noexcept { return key.hashCode(); }
};

} // namespace Vantor
