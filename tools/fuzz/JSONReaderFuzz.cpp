// Feeds arbitrary bytes, unnormalised, to the JSON reader. Whatever it accepts must be written in text that reads
// back; the first rewrite may still round numbers to six decimals, after that the text must not change.
#include "core/JSON.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

Vantor::String rewrite(const Vantor::String& text)
{
    Vantor::Variant value;
    if (Vantor::JSON::parse(text, value).failed())
        std::abort();
    return Vantor::JSON::toString(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Vantor::Variant value;
    const Vantor::Result result =
        Vantor::JSON::parse(Vantor::String(reinterpret_cast<const char*>(data), 0, static_cast<int64_t>(size)), value);
    if (result.getMessage().isNullOrEmpty())
        std::abort();
    if (!result.wasOk() || value.isVoid())
        return 0;

    const Vantor::String once = rewrite(Vantor::JSON::toString(value));
    if (!(rewrite(once) == once))
        std::abort();
    return 0;
}
