#include "services/local/BoundedJson.h"

#include <limits>
#include <string>

namespace {

class BoundedEvents
{
public:
    BoundedEvents(int maxDepth, bool integersWithinInt64) : maxDepth(maxDepth), integersWithinInt64(integersWithinInt64)
    {}

    BoundedJsonCheck outcome = BoundedJsonCheck::ok;

    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(nlohmann::json::number_integer_t) { return true; }
    bool number_unsigned(nlohmann::json::number_unsigned_t value)
    {
        if (integersWithinInt64 && value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            return stop(BoundedJsonCheck::integerOutOfRange);
        return true;
    }
    bool number_float(nlohmann::json::number_float_t, const std::string& literal)
    {
        // The library reads an integer too long for 64 bits as a float; its literal has neither point nor exponent.
        if (integersWithinInt64 && literal.find_first_of(".eE") == std::string::npos)
            return stop(BoundedJsonCheck::integerOutOfRange);
        return true;
    }
    bool string(std::string&) { return true; }
    bool binary(nlohmann::json::binary_t&) { return true; }
    bool key(std::string&) { return true; }
    bool start_object(std::size_t) { return enter(); }
    bool end_object() { return leave(); }
    bool start_array(std::size_t) { return enter(); }
    bool end_array() { return leave(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&)
    {
        return stop(BoundedJsonCheck::notJson);
    }

private:
    bool enter()
    {
        if (++depth > maxDepth)
            return stop(BoundedJsonCheck::tooDeep);
        return true;
    }
    bool leave()
    {
        --depth;
        return true;
    }
    bool stop(BoundedJsonCheck why)
    {
        outcome = why;
        return false;
    }

    int maxDepth;
    bool integersWithinInt64;
    int depth = 0;
};

} // namespace

BoundedJsonCheck checkBoundedJson(std::string_view text, int maxDepth, bool integersWithinInt64)
{
    BoundedEvents events(maxDepth, integersWithinInt64);
    const bool read = nlohmann::json::sax_parse(text.begin(), text.end(), &events);
    if (!read && events.outcome == BoundedJsonCheck::ok)
        return BoundedJsonCheck::notJson;
    return events.outcome;
}

std::optional<int64_t> truncatedInt64Of(const nlohmann::json& value) noexcept
{
    if (value.is_number_unsigned()) {
        const uint64_t number = value.get<uint64_t>();
        if (number > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            return std::nullopt;
        return static_cast<int64_t>(number);
    }
    if (value.is_number_integer())
        return value.get<int64_t>();
    if (value.is_number_float()) {
        // 2^63 is exact as a double; anything from it on, below -2^63, or NaN has no 64-bit value.
        const double number = value.get<double>();
        constexpr double limit = 9223372036854775808.0;
        if (!(number >= -limit && number < limit))
            return std::nullopt;
        return static_cast<int64_t>(number);
    }
    return std::nullopt;
}
