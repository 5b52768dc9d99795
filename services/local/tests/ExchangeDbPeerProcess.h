#pragma once

#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace Vantor::testing {

/** The database tests' second process (exchange_db_peer), started with its arguments and its standard output on a
    pipe. The destructor kills and reaps it when it is still running. */
class ExchangeDbPeerProcess
{
public:
    explicit ExchangeDbPeerProcess(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), VANTOR_EXCHANGE_DB_PEER);
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);

        int fds[2];
        if (::pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        output = ::fdopen(fds[0], "r");
    }

    ~ExchangeDbPeerProcess()
    {
        if (pid > 0 && !reaped) {
            ::kill(pid, SIGKILL);
            wait();
        }
        if (output != nullptr)
            std::fclose(output);
    }

    ExchangeDbPeerProcess(const ExchangeDbPeerProcess&) = delete;
    ExchangeDbPeerProcess& operator=(const ExchangeDbPeerProcess&) = delete;

    /** Blocks until the peer prints a line; answers it without its line break, or "" when the peer ended first. */
    std::string readLine()
    {
        char buffer[256];
        if (output == nullptr || std::fgets(buffer, sizeof buffer, output) == nullptr)
            return {};
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        return line;
    }

    /** True while the peer has not ended. */
    bool isRunning()
    {
        if (pid <= 0 || reaped)
            return false;
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) != pid)
            return true;
        reaped = true;
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return false;
    }

    /** Kills the peer at once, as a crash would. */
    void kill()
    {
        if (pid > 0 && !reaped)
            ::kill(pid, SIGKILL);
    }

    /** Waits for the peer to end; answers its exit code, or −1 when it did not exit normally. */
    int wait()
    {
        if (pid <= 0)
            return -1;
        if (!reaped) {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0) {
            }
            reaped = true;
            exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return exitCode;
    }

private:
    pid_t pid = -1;
    FILE* output = nullptr;
    bool reaped = false;
    int exitCode = -1;
};

} // namespace Vantor::testing
