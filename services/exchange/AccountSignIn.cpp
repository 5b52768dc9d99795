/*
 * Keeps one sign-in provider for the whole process, and in each provider a list of change
 * listeners. Installing a provider swaps the shared pointer and publishes its generation in an
 * atomic; a change notice from the installed provider publishes again and then calls that
 * provider's own listeners. Readers of the current generation touch only the atomic, never a lock.
 */
#include "services/exchange/AccountSignIn.h"

#include <atomic>
#include <utility>

namespace {

// The product has no account sign-in on this platform.
class NobodySignedIn final : public AccountSignIn
{
public:
    std::string getEmail() const override { return {}; }
    std::string getBearerToken() const override { return {}; }
    std::string renewToken() override { return "No account is signed in."; }
    std::uint64_t getGeneration() const override { return 0; }
    std::string getEmailOfGeneration(std::uint64_t) const override { return {}; }
};

std::mutex installedLock;
std::atomic<std::uint64_t> publishedGeneration{0};

// Answers a reference to the shared slot itself, so callers must hold `installedLock` while they
// use it. The default provider is made on first use.
std::shared_ptr<AccountSignIn>& installed()
{
    static std::shared_ptr<AccountSignIn> provider = std::make_shared<NobodySignedIn>();
    return provider;
}

} // namespace

int AccountSignIn::addChangeListener(ChangeListener listener)
{
    const std::lock_guard<std::mutex> guard(listenerLock);
    // Ids count up and are not handed out again, so removing an old id twice cannot remove a newer
    // listener.
    const int id = nextListenerId++;
    listeners.emplace(id, std::move(listener));
    return id;
}

void AccountSignIn::removeChangeListener(int id)
{
    const std::lock_guard<std::mutex> guard(listenerLock);
    listeners.erase(id);
}

void AccountSignIn::notifyChanged()
{
    {
        // Only the installed provider's changes are published; a provider being built or replaced may notify too.
        const std::lock_guard<std::mutex> guard(installedLock);
        // `getGeneration` runs with `installedLock` held, so a provider's implementation must not
        // call `getInstance` or `install` from it: the mutex is not recursive.
        if (installed().get() == this)
            publishedGeneration.store(getGeneration(), std::memory_order_relaxed);
    }
    // Held while calling, so that a removed listener is never called after removeChangeListener returned.
    const std::lock_guard<std::mutex> guard(listenerLock);
    for (auto& [id, listener] : listeners)
        listener();
}

std::shared_ptr<AccountSignIn> AccountSignIn::getInstance()
{
    // The copy made under the lock keeps the provider alive for the caller even if another one is
    // installed meanwhile.
    const std::lock_guard<std::mutex> guard(installedLock);
    return installed();
}

void AccountSignIn::install(std::shared_ptr<AccountSignIn> provider)
{
    const std::lock_guard<std::mutex> guard(installedLock);
    installed() = provider != nullptr ? std::move(provider) : std::make_shared<NobodySignedIn>();
    publishedGeneration.store(installed()->getGeneration(), std::memory_order_relaxed);
}

std::uint64_t AccountSignIn::getCurrentGeneration() noexcept
{
    return publishedGeneration.load(std::memory_order_relaxed);
}
