#pragma once

#include <string>

/** Base64 as the service's tokens use it. */
namespace Base64 {

/** Decodes `text` in the standard alphabet or the URL-safe one (RFC 4648; "-" and "_" stand for "+" and "/"), both
    accepted in one text; "=" counts as zero bits, and a final "=" (and one before it) shortens the output by a byte
    each. Throws std::runtime_error when the length is not a multiple of 4 and std::invalid_argument on a character
    outside both alphabets. Any thread; allocates. */
std::string decode(const std::string& text);

} // namespace Base64
