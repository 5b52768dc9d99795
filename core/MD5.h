#pragma once

#include "core/String.h"

#include <array>

namespace Vantor {

/** A 16-byte MD5 digest, first byte first. */
using MD5Digest = std::array<unsigned char, 16>;

/** The MD5 digest (RFC 1321) of the text's UTF-8 bytes without the terminator; a null text hashes as the empty
    input. Keeps no state, so any thread may call it; allocates nothing. MD5 is broken as a guard against deliberate
    collisions: it serves to name and compare data, never to protect it. */
MD5Digest md5(const String& text) noexcept;

/** The 16 bytes as 32 lower-case hexadecimal digits, two per byte, first byte first, no separators. Allocates. */
String toHexString(const MD5Digest& digest);

} // namespace Vantor
