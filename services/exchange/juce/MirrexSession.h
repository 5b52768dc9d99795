#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>

/** The signed-in state of the preset-sharing service. Every field is read and written only under `lock`; no code
    holds the locks of two sessions at once, and none holds one across a network request. */
class MirrexSession
{
public:
    /** The service's bearer token, without "Bearer ". */
    juce::String token;
    /** The token's claim "sub". */
    juce::String userId;
    /** Identity of the maker account for which the session was obtained. */
    juce::String userEmail;
    /** The service user name. */
    juce::String userName;
    /** The product version at the time of the automatic sign-in; empty otherwise. */
    juce::String productVersion;
    /** The token's claim "exp" in milliseconds since 1970-01-01 UTC; 0 when unset. */
    std::int64_t expiryMs = 0;
    /** Guards every field (recursive). */
    juce::CriticalSection lock;

    /** Empties the five texts and sets the expiry to 0. Any thread; takes the lock. */
    void clear();

    /** Empties token, user id and expiry; then, when `newToken` carries a payload object with a text "sub" and an
        integer "exp" whose × 1000 fits in signed 64 bits, stores the token, "sub", the e-mail, the user name and
        "exp" × 1000. Any thread; takes the lock; allocates. */
    void setFromToken(const juce::String& newToken, const juce::String& newUserEmail, const juce::String& newUserName);

    /** The user id of the automatic session. Any thread; allocates. */
    static std::string getUserId();
    /** The user e-mail of the automatic session. Any thread; allocates. */
    static std::string getUserEmail();
    /** The registered session's user name when it is not empty and holds no "#", otherwise the automatic session's
        under the same rule, otherwise empty. Any thread; takes one lock at a time; allocates. */
    static std::string getDisplayUserName();
};

/** The session of a named, registered service user (uploads and profile). Lives until program exit. */
extern MirrexSession registeredUserSession;
/** The session of the automatic sign-in, possibly anonymous. Lives until program exit. */
extern MirrexSession automaticSession;

/** The payload object of a three-part token (its middle part, unpadded URL-safe Base64 of JSON), or void when the
    token is empty, has another number of parts, or its payload is not Base64 or not JSON as parseMirrexAnswer reads
    it. Any thread; allocates; never throws. */
juce::var decodeJwtPayload(const juce::String& token);

/** True when the token's payload is an object whose "exp" is an integer, "exp" × 1000 fits in signed 64 bits and
    lies strictly after now + `minutes`. Any thread; allocates. */
bool isTokenValidFor(const juce::String& token, unsigned minutes);

/** Reads an answer of the service as JUCE's parser would give it for objects, texts and integers, with the bounded
    reader of the client (parseMirrexJson): text that is not UTF-8, nested deeper than the client's limit, holds an
    integer outside signed 64 bits or an object member with an empty name fails. `result` is void on failure. Any
    thread; allocates. */
juce::Result parseMirrexAnswer(const std::string& text, juce::var& result);
