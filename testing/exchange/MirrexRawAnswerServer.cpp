/*
 * Listens on a loopback port and sends each connection the same stored bytes once its request
 * header has ended, timed out or broken off. One thread serves the connections in turn, and the
 * destructor stops it through an atomic flag.
 */
#include "testing/exchange/MirrexRawAnswerServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace Vantor::testing {

MirrexRawAnswerServer::MirrexRawAnswerServer(std::string answerBytes) : answer(std::move(answerBytes))
{
    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener, 8) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (listener >= 0)
            ::close(listener);
        throw std::runtime_error("The raw answer server could not listen");
    }
    // The port was left at 0 for bind, so the system chose a free one, which getsockname read
    // back.
    port = ntohs(address.sin_port);
    thread = std::thread([this] { serve(); });
}

MirrexRawAnswerServer::~MirrexRawAnswerServer()
{
    // The thread is joined before the listener closes, so serve never polls a closed descriptor.
    stopping.store(true);
    thread.join();
    ::close(listener);
}

std::string MirrexRawAnswerServer::baseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(port);
}

void MirrexRawAnswerServer::serve()
{
    while (!stopping.load()) {
        pollfd waiting{listener, POLLIN, 0};
        // The 20 ms limit lets the loop notice the stop flag without a connection.
        if (::poll(&waiting, 1, 20) <= 0)
            continue;
        const int connection = ::accept(listener, nullptr, nullptr);
        if (connection < 0)
            continue;
        // The request ends at its blank line; the tests send no body.
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            pollfd readable{connection, POLLIN, 0};
            if (::poll(&readable, 1, 2000) <= 0)
                break;
            const ssize_t got = ::recv(connection, buffer, sizeof(buffer), 0);
            if (got <= 0)
                break;
            request.append(buffer, static_cast<size_t>(got));
        }
        for (size_t sent = 0; sent < answer.size();) {
            // One send may take only part of the answer, so the loop continues from there.
            // MSG_NOSIGNAL turns a client that has gone into an error instead of a SIGPIPE that
            // ends the program.
            const ssize_t put = ::send(connection, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
            if (put <= 0)
                break;
            sent += static_cast<size_t>(put);
        }
        ::shutdown(connection, SHUT_WR);
        ::close(connection);
    }
}

} // namespace Vantor::testing
