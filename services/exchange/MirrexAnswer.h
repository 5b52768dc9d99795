#pragma once

#include "services/exchange/MirrexHttpTransport.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/** True when `bytes` are well-formed UTF-8 (shortest forms, no surrogate, nothing above U+10FFFF) holding no NUL
    byte: the only kind of network text the client hands on to a string class or a parser. Any thread; no
    allocation. */
bool isMirrexText(std::string_view bytes) noexcept;

/** Drops every header whose name or value is not text (isMirrexText) and empties a body that is not text, so each
    piece that is not text reads as absent: a token that is not text as a missing "authorization" header, a body
    as one that does not parse. The status is kept. Any thread; no allocation. */
void keepMirrexTextOnly(MirrexHttpResponse& response) noexcept;

/** An answer body read as JSON: text, one value with nothing after it, objects and arrays nested at most
    mirrexMaxJsonDepth deep, every integer within signed 64 bits and every number finite. Members keep the order of
    the text (a repeated name keeps its first place and its last value). Empty for any other body. Any thread;
    allocates. */
std::optional<nlohmann::ordered_json> parseMirrexJson(std::string_view body);

/** The longest version text a version answer may name. */
constexpr std::size_t mirrexMaxVersionLength = 32;

/** True when `text` is 1 to mirrexMaxVersionLength ASCII letters, digits, "." and "-": the only form of a version
    the version check takes, since the text ends up in an address that is opened. Any thread; no allocation. */
bool isMirrexVersionText(std::string_view text) noexcept;

/** The version a version answer names. The body is read by parseMirrexJson and must be an object; its "version"
    member, when present, must be a string in the form isMirrexVersionText accepts, and the result is that string;
    an object without "version" gives an empty string. Empty (no value) for any other body: one that is not such
    JSON, another root, or a "version" that is a number, null, another kind or another text. Other members are
    ignored. Any thread; allocates. */
std::optional<std::string> readMirrexVersionAnswer(std::string_view body);

/** The service token of a sign-in answer: the value of its "authorization" header (name compared without regard
    to case) after "Bearer " (compared with case); empty when the header is missing, has another prefix or is not
    text. Any thread; allocates. */
std::optional<std::string> mirrexBearerToken(const MirrexHttpHeaders& headers);

/** The payload of a token of three parts split at every ".": its middle part padded with "=" to a multiple of 4,
    decoded as Base64 and read by parseMirrexJson. Empty when the token is empty or not text, has another number
    of parts, or its payload is not Base64 or not such JSON. Any thread; allocates; never throws. */
std::optional<nlohmann::ordered_json> decodeMirrexTokenPayload(std::string_view token);

/** The expiry of a token payload in milliseconds: "exp" × 1000 when the payload is an object whose "exp" is an
    integer and the product fits in signed 64 bits; empty otherwise (a fraction, another kind, or an overflow). Any
    thread; no allocation. */
std::optional<int64_t> mirrexExpiryMsOf(const nlohmann::ordered_json& payload) noexcept;

/** True when the token's payload (decodeMirrexTokenPayload) has an expiry (mirrexExpiryMsOf) strictly after now +
    `minutes` by the wall clock. Any thread; allocates. */
bool isMirrexTokenValidFor(std::string_view token, unsigned minutes);

/** The fields of a stored-login line "token|e-mail|product version|user name|anonymous". */
struct MirrexStoredLogin
{
    std::string token;
    std::string userEmail;
    /** Set when the line has a third field. */
    std::optional<std::string> productVersion;
    /** The fourth field; empty when the line has fewer. */
    std::string userName;
    /** True when the line has fewer than five fields or the fifth is "true". */
    bool anonymous = true;
};

/** Splits a stored-login line at every "|"; empty when it holds no "|" or is not text. Any thread; allocates. */
std::optional<MirrexStoredLogin> readMirrexStoredLogin(std::string_view line);
