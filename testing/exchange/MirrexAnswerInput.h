#pragma once

#include "services/exchange/MirrexHttpTransport.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace Vantor::testing {

/** The client calls an answer input is meant for, by its first byte modulo their count. */
enum class MirrexAnswerCall
{
    login,
    loginV2,
    registerUser,
    userInfo,
    notifications,
    syncUserConfig,
    popularPacks,
    downloadablePacks,
    productData,
    count
};

/** One answer as the fuzz target and the corpus replay read it: [call] [status high] [status low] header lines
    "name: value" up to an empty line, then the body. */
struct MirrexAnswerInput
{
    MirrexAnswerCall call = MirrexAnswerCall::login;
    MirrexHttpResponse response;

    /** Reads any bytes; missing parts are empty. Allocates. */
    static MirrexAnswerInput read(std::string_view input)
    {
        MirrexAnswerInput parsed;
        if (input.empty())
            return parsed;
        parsed.call = static_cast<MirrexAnswerCall>(static_cast<unsigned char>(input[0]) %
                                                    static_cast<unsigned char>(MirrexAnswerCall::count));
        input.remove_prefix(1);
        if (input.size() >= 2)
            parsed.response.statusCode =
                (static_cast<unsigned char>(input[0]) << 8 | static_cast<unsigned char>(input[1])) % 600;
        input.remove_prefix(std::min<size_t>(2, input.size()));
        while (!input.empty()) {
            const size_t end = input.find('\n');
            const std::string_view line = input.substr(0, end);
            input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
            if (line.empty())
                break;
            const size_t colon = line.find(':');
            if (colon == std::string_view::npos)
                continue;
            std::string_view value = line.substr(colon + 1);
            while (!value.empty() && value.front() == ' ')
                value.remove_prefix(1);
            auto [it, inserted] =
                parsed.response.headers.emplace(std::string(line.substr(0, colon)), std::string(value));
            if (!inserted)
                it->second.append(",").append(value);
        }
        parsed.response.body = std::string(input);
        return parsed;
    }
};

} // namespace Vantor::testing
