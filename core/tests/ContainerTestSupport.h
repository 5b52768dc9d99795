#pragma once

#include "core/AbstractComparator.h"
#include "core/Array.h"

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

namespace Vantor::testing {

/** The elements of an array, for comparing whole contents in one expectation. */
template <typename T>
std::vector<T> elementsOf(const Array<T>& array)
{
    return std::vector<T>(array.begin(), array.end());
}

/** An array holding the listed values, built through the array's constructor from a run of values. */
template <typename T>
Array<T> arrayOf(std::initializer_list<T> values)
{
    return Array<T>(values.begin(), static_cast<int>(values.size()));
}

/** True when every byte from the count to the capacity is zero. */
template <typename T>
bool slackIsZero(const Array<T>& array)
{
    if (array.capacity() == 0)
        return array.data() == nullptr;
    const auto* bytes = reinterpret_cast<const unsigned char*>(array.data() + array.count());
    const std::size_t numBytes = sizeof(T) * std::size_t(array.capacity() - array.count());
    for (std::size_t i = 0; i < numBytes; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

/** Text long enough to live on the heap, so a lost, doubled or stale element shows under the address sanitizer. */
inline std::string longText(const std::string& tag)
{
    return tag + " is a text long enough to need its own heap block";
}

class IntComparator final : public AbstractComparator<int>
{
public:
    static const IntComparator& instance()
    {
        static const IntComparator shared;
        return shared;
    }
    int compare(const int& a, const int& b) const override { return a < b ? -1 : (a > b ? 1 : 0); }
    bool equals(const int& a, const int& b) const override { return a == b; }
};

} // namespace Vantor::testing
