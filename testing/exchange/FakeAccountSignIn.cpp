/*
 * Holds the account state a test sets and hands it out through the sign-in interface. Strings and
 * generations are guarded by one mutex, while the renewal counter is atomic; each signIn, a
 * sign-out included, adds an e-mail under a new generation.
 */
#include "testing/exchange/FakeAccountSignIn.h"

namespace Vantor::testing {

void FakeAccountSignIn::signIn(const std::string& newEmail, const std::string& bearerToken)
{
    {
        const std::lock_guard<std::mutex> guard(lock);
        email = newEmail;
        token = bearerToken;
        emails[++generation] = newEmail;
    }
    // Called after the lock is released, so that a getter called during the notification can take
    // the non-recursive mutex.
    notifyChanged();
}

void FakeAccountSignIn::setRenewal(const std::string& errorText, const std::string& token)
{
    const std::lock_guard<std::mutex> guard(lock);
    renewalError = errorText;
    renewedToken = token;
}

std::string FakeAccountSignIn::getEmail() const
{
    const std::lock_guard<std::mutex> guard(lock);
    return email;
}

std::string FakeAccountSignIn::getBearerToken() const
{
    const std::lock_guard<std::mutex> guard(lock);
    return token;
}

std::string FakeAccountSignIn::renewToken()
{
    ++renewals;
    const std::lock_guard<std::mutex> guard(lock);
    // A failed renewal leaves the old token in place.
    if (renewalError.empty())
        token = renewedToken;
    return renewalError;
}

std::uint64_t FakeAccountSignIn::getGeneration() const
{
    const std::lock_guard<std::mutex> guard(lock);
    return generation;
}

std::string FakeAccountSignIn::getEmailOfGeneration(std::uint64_t wanted) const
{
    const std::lock_guard<std::mutex> guard(lock);
    const auto found = emails.find(wanted);
    return found != emails.end() ? found->second : std::string();
}

} // namespace Vantor::testing
