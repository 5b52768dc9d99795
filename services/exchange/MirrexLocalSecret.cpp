/*
 * Keeps a random key in a file and uses such a key to encrypt and decrypt text through OpenSSL.
 * Both file writers start with writeTemporary and differ in how the result gets its final name:
 * loadOrCreate uses link, which refuses an existing name, and writeOwnerOnlyFileAtomically uses
 * rename, which replaces it. Sealing and opening touch no file, but must agree on the byte layout
 * of version, nonce, ciphertext and tag.
 */
#include "services/exchange/MirrexLocalSecret.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A change to the sealed layout needs a new value here, because openStoredLogin rejects every
// other version before decrypting.
constexpr unsigned char sealVersion = 1;
// Twelve bytes is OpenSSL's default nonce length for GCM, which is why no call sets it; another
// size would need one.
constexpr std::size_t nonceBytes = 12;
constexpr std::size_t tagBytes = 16;

struct CipherContextDeleter
{
    void operator()(EVP_CIPHER_CTX* context) const noexcept { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

int hexValue(char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string toHex(const MirrexLocalSecret::Key& key)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char byte : key) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

std::optional<std::string> readSmallFile(const std::filesystem::path& path, std::size_t limit)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // Reads one byte past the limit so that an overlong file still shows as overlong: with limit
    // 66, 67 bytes arrive, parse strips at most two, and 65 is not 64.
    std::string text(limit + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer sets the stream's fail state, yet gcount still tells how many
    // bytes arrived.
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

// A new file beside `target` holding `bytes`, owner-only and synced; its path, or empty on failure.
std::optional<std::string> writeTemporary(const std::filesystem::path& target, std::string_view bytes)
{
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    // The temporary sits in the target's own folder because link and rename work only within one
    // file system. mkstemp overwrites the X's, so the pattern then holds the real path.
    std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return std::nullopt;
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    // A write may take fewer bytes than offered, so the loop continues from where it stopped; an
    // interrupted call is repeated.
    for (std::size_t written = 0; ok && written < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            written += static_cast<std::size_t>(n);
    }
    // Synced before the caller gives the file its final name, so that name does not come to stand
    // for unwritten data after a crash.
    ok = ok && ::fsync(fd) == 0;
    // close stands first in the expression so that the descriptor is released even when an earlier
    // step failed.
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(pattern.c_str());
        return std::nullopt;
    }
    return pattern;
}

} // namespace

std::optional<MirrexLocalSecret::Key> MirrexLocalSecret::parse(std::string_view text)
{
    // Line feed first, then carriage return: the other order would leave the '\r' of a "\r\n"
    // ending in place.
    if (!text.empty() && text.back() == '\n')
        text.remove_suffix(1);
    if (!text.empty() && text.back() == '\r')
        text.remove_suffix(1);
    if (text.size() != 2 * keyBytes)
        return std::nullopt;
    Key key{};
    for (std::size_t i = 0; i < keyBytes; ++i) {
        const int high = hexValue(text[2 * i]);
        const int low = hexValue(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // The digits "a3" give 10 * 16 + 3 = 163.
        key[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return key;
}

std::optional<MirrexLocalSecret::Key> MirrexLocalSecret::loadOrCreate(const std::filesystem::path& keyFile)
{
    // Room for 64 digits and a two-byte line end.
    const std::optional<std::string> existing = readSmallFile(keyFile, 2 * keyBytes + 2);
    if (existing)
        if (const std::optional<Key> key = parse(*existing))
            return key;

    Key key{};
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1)
        return std::nullopt;
    const std::optional<std::string> temporary = writeTemporary(keyFile, toHex(key));
    if (!temporary)
        return std::nullopt;
    // A malformed file gives way; a file that another process links meanwhile wins.
    if (existing)
        ::unlink(keyFile.c_str());
    const int linked = ::link(temporary->c_str(), keyFile.c_str());
    // Saved at once, since the unlink that follows may change errno.
    const int linkError = errno;
    ::unlink(temporary->c_str());
    if (linked == 0)
        return key;
    if (linkError != EEXIST)
        return std::nullopt;
    const std::optional<std::string> winner = readSmallFile(keyFile, 2 * keyBytes + 2);
    return winner ? parse(*winner) : std::nullopt;
}

bool writeOwnerOnlyFileAtomically(const std::filesystem::path& target, std::string_view bytes)
{
    const std::optional<std::string> temporary = writeTemporary(target, bytes);
    if (!temporary)
        return false;
    if (::rename(temporary->c_str(), target.c_str()) != 0) {
        ::unlink(temporary->c_str());
        return false;
    }
    return true;
}

std::optional<std::string> sealStoredLogin(std::string_view text, const MirrexLocalSecret::Key& key)
{
    // A 5-byte text seals to 1 + 12 + 5 + 16 = 34 bytes; GCM ciphertext is as long as its text.
    std::string sealed(1 + nonceBytes + text.size() + tagBytes, '\0');
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    out[0] = sealVersion;
    unsigned char* nonce = out + 1;
    unsigned char* cipherText = nonce + nonceBytes;
    if (RAND_bytes(nonce, static_cast<int>(nonceBytes)) != 1)
        return std::nullopt;

    const CipherContext context(EVP_CIPHER_CTX_new());
    int length = 0;
    int finalLength = 0;
    // The update with a null output feeds in the version byte as authenticated data and must
    // precede the text. The tag can be fetched only after the final call.
    if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1 ||
        EVP_EncryptUpdate(context.get(), nullptr, &length, out, 1) != 1 ||
        EVP_EncryptUpdate(context.get(), cipherText, &length, reinterpret_cast<const unsigned char*>(text.data()),
                          static_cast<int>(text.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), cipherText + length, &finalLength) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(tagBytes),
                            cipherText + text.size()) != 1)
        return std::nullopt;
    return sealed;
}

std::optional<std::string> openStoredLogin(std::string_view sealed, const MirrexLocalSecret::Key& key)
{
    // The minimum of 29 bytes, the sealed size of an empty text, also keeps the subtraction for
    // textBytes from wrapping around.
    if (sealed.size() < 1 + nonceBytes + tagBytes || static_cast<unsigned char>(sealed[0]) != sealVersion)
        return std::nullopt;
    const auto* in = reinterpret_cast<const unsigned char*>(sealed.data());
    const unsigned char* nonce = in + 1;
    const unsigned char* cipherText = nonce + nonceBytes;
    const std::size_t textBytes = sealed.size() - 1 - nonceBytes - tagBytes;
    std::string text(textBytes, '\0');
    unsigned char tag[tagBytes];
    std::copy(cipherText + textBytes, cipherText + textBytes + tagBytes, tag);

    const CipherContext context(EVP_CIPHER_CTX_new());
    int length = 0;
    int finalLength = 0;
    // The tag must be set before the final call, which is where it is checked. Text already
    // decrypted by then is dropped when the check fails, so callers receive only authenticated
    // text.
    if (!context || EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1 ||
        EVP_DecryptUpdate(context.get(), nullptr, &length, in, 1) != 1 ||
        EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char*>(text.data()), &length, cipherText,
                          static_cast<int>(textBytes)) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(tagBytes), tag) != 1 ||
        EVP_DecryptFinal_ex(context.get(), reinterpret_cast<unsigned char*>(text.data()) + length, &finalLength) != 1)
        return std::nullopt;
    return text;
}
