/*
 * Decodes Base64 text four characters at a time into three bytes, then cuts off the bytes that
 * stood for padding.
 */
#include "services/exchange/Base64.h"

#include <stdexcept>

namespace {

int sextet(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+' || c == '-')
        return 62;
    if (c == '/' || c == '_')
        return 63;
    // Padding is taken as zero bits so that the last group still fills 24 bits; `decode` removes
    // the surplus bytes.
    if (c == '=')
        return 0;
    return -1;
}

} // namespace

std::string Base64::decode(const std::string& text)
{
    if (text.size() % 4 != 0)
        throw std::runtime_error("Base64::decode input data size is not a multiple of 4");
    // "QUI=" has one group, so 3 bytes less 1 for the "=": the bits give 41 42 00 in hex, and the
    // result is "AB".
    size_t length = text.size() / 4 * 3;
    if (!text.empty() && text.back() == '=') {
        --length;
        // The length is a non-zero multiple of 4 here, so a second-last character exists.
        if (text[text.size() - 2] == '=')
            --length;
    }
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        unsigned bits = 0;
        for (size_t k = 0; k < 4; ++k) {
            const int value = sextet(text[i + k]);
            if (value < 0)
                throw std::invalid_argument("Base64::decode input holds a character outside the alphabet");
            bits = bits << 6 | static_cast<unsigned>(value);
        }
        out += static_cast<char>(bits >> 16 & 0xff);
        out += static_cast<char>(bits >> 8 & 0xff);
        out += static_cast<char>(bits & 0xff);
    }
    out.resize(length);
    return out;
}
