// A python3 broker that refuses, stays silent or breaks the protocol on
// purpose (stub_broker.py), on the address of a Broker's profile.
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "broker_run.h"

namespace broker_test {

// Points this process's profile and socket folder at the broker's.
inline void use_broker(const Broker& b) {
    ::setenv("QUOBRIX_PROFILE", b.profile().c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", b.runtime().c_str(), 1);
    ::unsetenv("QUOBRIX_BROKER_EXE");
}

// A python3 broker of the given mode on the profile's address.
class Stub {
  public:
    Stub(const Broker& b, const std::string& mode, const std::string& seconds = "") : record_(b.dir() / "record") {
        use_broker(b);
        std::error_code ignored;
        fs::remove(record_, ignored);
        std::vector<std::string> args = {"/usr/bin/python3", script("stub_broker.py"), b.address().string(),
                                         b.profile().string(), mode};
        if (!seconds.empty()) args.push_back(seconds);
        args.push_back(record_.string());
        pid_ = ::fork();
        if (pid_ == 0) {
            // Gone with a test that dies before its destructors run.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (read_text(record_).find("ready") == std::string::npos && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
    }
    ~Stub() { kill(); }
    void kill() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    std::string record() const { return read_text(record_); }

  private:
    fs::path record_;
    pid_t pid_ = -1;
};

}  // namespace broker_test
