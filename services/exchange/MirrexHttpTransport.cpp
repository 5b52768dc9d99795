/*
 * Compares header names byte by byte with only A to Z folded, independent of the locale.
 */
#include "services/exchange/MirrexHttpTransport.h"

#include <algorithm>

bool MirrexHeaderNameLess::operator()(const std::string& a, const std::string& b) const noexcept
{
    // Adding 32 turns 'A' (65) into 'a' (97).
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](unsigned char x, unsigned char y) { return lower(x) < lower(y); });
}
