// Programs connected to a broker, as other processes, for the helper's tests.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tavrinel-broker/client.h"

namespace hub_test {

// Another process registered with the broker under `app`, until killed.
inline pid_t client_as(const std::filesystem::path& profile, const std::string& app) {
    int ready[2];
    EXPECT_EQ(::pipe(ready), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        auto c = tavrinel_broker::client::Client::connect(profile, app, false);
        if (!c) ::_exit(1);
        (void)::write(ready[1], "x", 1);
        for (;;) ::pause();
    }
    char c = 0;
    EXPECT_EQ(::read(ready[0], &c, 1), 1) << app;
    ::close(ready[0]);
    ::close(ready[1]);
    return pid;
}

inline void end_client(pid_t pid) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

}  // namespace hub_test
