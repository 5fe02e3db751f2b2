// The local HTTPS feed the update tests fetch from.
#pragma once

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "testing/temp_dir.h"

// Where feed_server.py lies, for test programs of other libraries.
#ifndef TAVRINEL_FEED_DATA
#define TAVRINEL_FEED_DATA TAVRINEL_TEST_DATA
#endif

// The local feed: a certificate made for 127.0.0.1 and trusted through
// CURL_CA_BUNDLE, and the python3 server of tests/data.
class Feed {
  public:
    Feed() {
        const std::string cert = (dir_ / "cert.pem").string(), key = (dir_ / "key.pem").string();
        const std::string make =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
            "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
            key + "' -out '" + cert + "' >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0) return;
        ::setenv("CURL_CA_BUNDLE", cert.c_str(), 1);
        const std::string start = std::string("exec python3 '") + TAVRINEL_FEED_DATA + "/feed_server.py' '" + cert +
                                  "' '" + key + "' '" + dir_.path().string() + "' 2>/dev/null";
        pipe_ = ::popen(start.c_str(), "r");
        if (pipe_ && std::fscanf(pipe_, "%d %d", &port_, &pid_) != 2) port_ = 0;
    }
    ~Feed() {
        if (pid_ > 0) ::kill(pid_, SIGTERM);
        if (pipe_) ::pclose(pipe_);
    }
    bool up() const { return port_ > 0; }
    // What the server serves as files.
    const std::filesystem::path& folder() const { return dir_.path(); }
    std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }

  private:
    tavrinel_testing::TempDir dir_{"tavrinel-feed"};
    FILE* pipe_ = nullptr;
    int port_ = 0, pid_ = 0;
};

inline Feed& feed() {
    static Feed f;
    return f;
}
