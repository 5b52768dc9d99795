#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

/** The maker account the service signs in for: its e-mail, its bearer token and the renewal of that token, a notice
    when the account changes, and a generation number that counts the changes.

    One provider is installed per process (install); until one is, and after install(nullptr), the default provider
    reports nobody signed in, so nothing signs in or is sent. Every operation is safe from any thread.
*/
class AccountSignIn
{
public:
    /** Called after the signed-in account changed, on the thread that changed it. */
    using ChangeListener = std::function<void()>;

    virtual ~AccountSignIn() = default;

    /** The e-mail of the signed-in account; empty when nobody is signed in. */
    virtual std::string getEmail() const = 0;
    /** The account's current bearer token; empty when nobody is signed in. */
    virtual std::string getBearerToken() const = 0;
    /** Renews the bearer token; empty on success, otherwise the reason. May block. */
    virtual std::string renewToken() = 0;
    /** Counts the changes of the signed-in account since the provider was made. */
    virtual std::uint64_t getGeneration() const = 0;
    /** The e-mail that was signed in at `generation`; empty when unknown or nobody. */
    virtual std::string getEmailOfGeneration(std::uint64_t generation) const = 0;

    /** Adds a listener; answers its id. */
    int addChangeListener(ChangeListener listener);
    /** Removes a listener; on return it is not running and will not be called again. A listener must not add or
        remove listeners. */
    void removeChangeListener(int id);

    /** The installed provider. Allocates nothing beyond a shared reference. */
    static std::shared_ptr<AccountSignIn> getInstance();
    /** Installs `provider` for the process; null installs the default. */
    static void install(std::shared_ptr<AccountSignIn> provider);

    /** The installed provider's generation as last published (at install and at every change notice): a relaxed
        atomic read, for the audio thread. Lock-free; allocates nothing. */
    static std::uint64_t getCurrentGeneration() noexcept;

protected:
    /** Publishes the generation for getCurrentGeneration, then calls every listener, one at a time. */
    void notifyChanged();

private:
    std::mutex listenerLock;
    std::map<int, ChangeListener> listeners;
    int nextListenerId = 1;
};
