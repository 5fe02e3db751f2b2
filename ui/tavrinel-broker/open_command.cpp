/*
 * Opens the files named on a command line through the broker. run makes each name absolute, drops
 * the missing ones with a message, sends the rest in one request and prints what problem says of
 * each outcome. The exit status remembers a failure while the other files still go on.
 */
#include "tavrinel-broker/open_command.h"

#include <sys/stat.h>

#include <filesystem>
#include <iostream>
#include <system_error>

#include "tavrinel-broker/client.h"

namespace tavrinel_broker::open_command {

namespace fs = std::filesystem;

std::string problem(const Opened& outcome) {
    switch (outcome.how) {
        case How::Forwarded:
        case How::Spawned:
            return {};
        case How::Unknown:
            return outcome.path + ": " + std::string(TEXT_NO_PROGRAM);
        case How::Failed:
            return outcome.path + ": " + std::string(TEXT_NOT_STARTED);
    }
    return {};
}

int run(std::span<const std::string> paths) {
    if (paths.empty()) {
        std::cerr << TEXT_USAGE << '\n';
        return 2;
    }
    // Once 1 it stays 1: with one missing file and one opened, the second is still sent and the
    // result is 1.
    int status = 0;
    std::vector<std::string> asked;
    for (const auto& path : paths) {
        // The broker runs in a folder of its own: a relative name is this caller's.
        std::error_code ec;
        const fs::path full = fs::absolute(path, ec);
        struct stat st {};
        if (ec || ::stat(full.c_str(), &st) != 0) {
            std::cerr << path << ": " << TEXT_MISSING << '\n';
            status = 1;
            continue;
        }
        asked.push_back(full.lexically_normal().string());
    }
    // With no file left, no broker is started; status is already 1 here.
    if (asked.empty()) return status;
    auto client = client::connect_or_spawn(CLIENT_APP, false);
    if (!client) {
        std::cerr << "tavrinel-broker: " << client.error().text << '\n';
        return 1;
    }
    // `asked` is moved away, so the messages below take their paths from the outcomes.
    auto opened = (*client)->open(std::move(asked), std::nullopt);
    if (!opened) {
        std::cerr << "tavrinel-broker: " << opened.error().text << '\n';
        return 1;
    }
    for (const auto& outcome : *opened) {
        if (const std::string line = problem(outcome); !line.empty()) {
            std::cerr << line << '\n';
            status = 1;
        }
    }
    return status;
}

}  // namespace tavrinel_broker::open_command
