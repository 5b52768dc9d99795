#include "core/Result.h"

namespace Vantor {

Result::Result(bool isOk, const String& text, int32_t resultCode) noexcept : ok(isOk), code(resultCode), message(text)
{}

Result Result::success() noexcept
{
    // One shared text for every success, so that hooks answering "OK" on the audio thread never allocate.
    static const String okText("OK");
    return Result(true, okText);
}

Result Result::failure(const String& text, int32_t resultCode) noexcept
{
    return Result(false, text, resultCode);
}

} // namespace Vantor
