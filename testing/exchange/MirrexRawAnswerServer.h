#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace Vantor::testing {

/** A server on 127.0.0.1 at a free port that answers every request with the same bytes, exactly as given (status
    line, headers and body, none of them checked), and closes the connection. For answers no HTTP library would
    send. Started by the constructor and stopped by the destructor; its thread is its own. */
class MirrexRawAnswerServer
{
public:
    /** Starts listening; throws std::runtime_error when no socket can be bound. */
    explicit MirrexRawAnswerServer(std::string answer);
    ~MirrexRawAnswerServer();

    MirrexRawAnswerServer(const MirrexRawAnswerServer&) = delete;
    MirrexRawAnswerServer& operator=(const MirrexRawAnswerServer&) = delete;

    /** "http://127.0.0.1:<port>". */
    std::string baseUrl() const;

private:
    void serve();

    std::string answer;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::thread thread;
};

} // namespace Vantor::testing
