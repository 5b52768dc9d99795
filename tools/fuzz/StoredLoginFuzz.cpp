// The stored login: its key file, its sealed file and the line inside. The first byte chooses which one the rest
// is. A key is read only from exactly 64 hexadecimal digits; a sealed file opens only when it was sealed under the
// key; a line seals and opens unchanged, and its fields are text split at every "|".
#include "services/exchange/MirrexAnswer.h"
#include "services/exchange/MirrexLocalSecret.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

const MirrexLocalSecret::Key& fixedKey()
{
    static const MirrexLocalSecret::Key key = [] {
        MirrexLocalSecret::Key made{};
        for (size_t i = 0; i < made.size(); ++i)
            made[i] = static_cast<unsigned char>(i * 37 + 11);
        return made;
    }();
    return key;
}

void checkKeyText(std::string_view text)
{
    const std::optional<MirrexLocalSecret::Key> key = MirrexLocalSecret::parse(text);
    if (!key)
        return;
    std::string_view digits = text;
    if (!digits.empty() && digits.back() == '\n')
        digits.remove_suffix(1);
    if (!digits.empty() && digits.back() == '\r')
        digits.remove_suffix(1);
    require(digits.size() == 64);
    for (char c : digits)
        require(std::isxdigit(static_cast<unsigned char>(c)) != 0);
}

void checkLine(std::string_view line)
{
    const std::optional<std::string> sealed = sealStoredLogin(line, fixedKey());
    require(sealed.has_value());
    const std::optional<std::string> opened = openStoredLogin(*sealed, fixedKey());
    require(opened && *opened == line);

    const std::optional<MirrexStoredLogin> login = readMirrexStoredLogin(line);
    if (!login)
        return;
    require(isMirrexText(login->token) && isMirrexText(login->userEmail) && isMirrexText(login->userName));
    require(login->token.find('|') == std::string::npos && login->userEmail.find('|') == std::string::npos);
    (void)isMirrexTokenValidFor(login->token, 3);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        checkKeyText(rest);
        break;
    case 1:
        if (const std::optional<std::string> opened = openStoredLogin(rest, fixedKey()))
            checkLine(*opened);
        break;
    default:
        checkLine(rest);
        break;
    }
    return 0;
}
