#pragma once

#include "services/exchange/AccountSignIn.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>

namespace Vantor::testing {

/** An account sign-in whose account, token and renewal the test sets; give it the account tokens the test server
    knows. Every operation is safe from any thread. */
class FakeAccountSignIn final : public AccountSignIn
{
public:
    /** Signs `email` in with `bearerToken` (empty e-mail: signs out), starts a new generation and notifies. */
    void signIn(const std::string& email, const std::string& bearerToken);
    /** What the next renewals answer (empty: success) and the token a successful one installs. */
    void setRenewal(const std::string& errorText, const std::string& renewedToken);
    /** How many renewals were asked for. */
    int getRenewalCount() const noexcept { return renewals.load(); }

    std::string getEmail() const override;
    std::string getBearerToken() const override;
    std::string renewToken() override;
    std::uint64_t getGeneration() const override;
    std::string getEmailOfGeneration(std::uint64_t generation) const override;

private:
    mutable std::mutex lock;
    std::string email;
    std::string token;
    std::string renewalError;
    std::string renewedToken;
    std::uint64_t generation = 0;
    std::map<std::uint64_t, std::string> emails;
    std::atomic<int> renewals{0};
};

} // namespace Vantor::testing
