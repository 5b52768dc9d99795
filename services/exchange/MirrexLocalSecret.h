#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

/** The machine-local key of the stored login: 32 random bytes kept as 64 lowercase hexadecimal digits in a file
    that only its owner may read (0600).

    The file is created without ever replacing one: the new key is written to a temporary file beside it, which is
    then linked into place and fails when a file is already there, so a process that loses the race reads the
    winner's key. Losing the file costs a sign-in, never a preset: what was sealed under the old key reads as absent.
    Any thread; every call reads or writes the file; allocates.
*/
class MirrexLocalSecret
{
public:
    /** Size of the key in bytes. */
    static constexpr std::size_t keyBytes = 32;
    using Key = std::array<unsigned char, keyBytes>;

    /** The key held in `keyFile`; when the file is missing or does not hold exactly 64 hexadecimal digits (a final
        line end allowed), a new key drawn from OpenSSL's generator, stored in a new file. Empty only when no key can
        be drawn, or the folder cannot be made or written. */
    static std::optional<Key> loadOrCreate(const std::filesystem::path& keyFile);

    /** The key written in `text`, or empty when it is not 64 hexadecimal digits with at most a final line end. */
    static std::optional<Key> parse(std::string_view text);
};

/** Writes `bytes` to `target` as one step: a temporary file beside it (mode 0600), synced, then renamed over the
    target, so an interrupted write leaves the old file whole. Makes missing folders. Answers whether every step
    succeeded; on failure the temporary file is removed. Any thread. */
bool writeOwnerOnlyFileAtomically(const std::filesystem::path& target, std::string_view bytes);

/** The sealed form of a stored login: a version byte 1, a random 12-byte nonce, the AES-256-GCM ciphertext of the
    text and its 16-byte tag (the version byte is authenticated too). Empty when encryption fails. Any thread. */
std::optional<std::string> sealStoredLogin(std::string_view text, const MirrexLocalSecret::Key& key);

/** The text of a sealed stored login, or empty when the bytes have another form or fail authentication under
    `key`. Any thread. */
std::optional<std::string> openStoredLogin(std::string_view sealed, const MirrexLocalSecret::Key& key);
