#include "tavrinel-hub/bridge/updates/suite.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

#include "tavrinel-broker/apps.h"
#include "tavrinel-broker/client.h"

namespace tavrinel_hub::updates_net {

namespace {

namespace tb = tavrinel_broker;
using Connection = std::unique_ptr<tb::client::Client>;

bool no_broker(const tb::Error& e) {
    return e.kind == tb::ErrorKind::NotFound || e.os_code == ECONNREFUSED || e.os_code == ENOENT;
}

// The broker's connection, none when no broker runs.
std::expected<std::optional<Connection>, std::string> connect(const std::filesystem::path& profile) {
    auto c = tb::client::Client::connect(profile, CLIENT_NAME, false);
    if (c) return std::optional<Connection>(std::move(*c));
    if (no_broker(c.error())) return std::optional<Connection>{};
    return std::unexpected(c.error().text);
}

// The process through a pidfd, only when it runs the broker program as this
// user: a number handed on to another process is never signalled.
std::expected<void, std::string> end_broker(std::uint32_t pid) {
    int fd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    if (fd < 0) return std::unexpected(std::string("pidfd_open: ") + std::strerror(errno));
    std::error_code ec;
    const std::string proc = "/proc/" + std::to_string(pid);
    auto exe = std::filesystem::read_symlink(proc + "/exe", ec);
    struct ::stat st {};
    bool ours = !ec && exe.filename() == BROKER_PROGRAM && ::stat(proc.c_str(), &st) == 0 && st.st_uid == ::geteuid();
    if (!ours) {
        ::close(fd);
        return std::unexpected("процесс " + std::to_string(pid) + " — не tavrinel-broker / not the broker");
    }
    // The pidfd names the process looked at above, whatever its number becomes.
    int sent = static_cast<int>(::syscall(SYS_pidfd_send_signal, fd, SIGTERM, nullptr, 0));
    int code = errno;
    ::close(fd);
    if (sent != 0) return std::unexpected(std::string("pidfd_send_signal: ") + std::strerror(code));
    return {};
}

}  // namespace

std::expected<std::vector<tb::ClientInfo>, std::string> suite_clients(const std::filesystem::path& profile) {
    auto c = connect(profile);
    if (!c) return std::unexpected(c.error());
    if (!*c) return std::vector<tb::ClientInfo>{};
    auto list = (**c)->clients();
    if (!list) return std::unexpected(list.error().text);
    const auto self = static_cast<std::uint32_t>(::getpid());
    std::erase_if(*list, [&](const tb::ClientInfo& i) { return i.pid == self; });
    return std::move(*list);
}

std::expected<std::vector<std::string>, std::string> editors(const std::filesystem::path& profile) {
    auto clients = suite_clients(profile);
    if (!clients) return std::unexpected(clients.error());
    std::vector<std::string> names;
    for (const auto& c : *clients)
        if (auto kind = tb::app_from_id(c.app)) names.emplace_back(tb::app_of(*kind).name);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::expected<void, std::string> stop_broker(const std::filesystem::path& profile) {
    auto first = connect(profile);
    if (!first) return std::unexpected(first.error());
    if (!*first) return {};
    auto pid = (**first)->ping();
    if (!pid) return std::unexpected(pid.error().text);
    auto reply = (**first)->call(tb::Request{tb::request::Stop{}});
    first->reset();
    if (reply) {
        if (std::holds_alternative<tb::reply::Error>(*reply))
            return std::unexpected(std::get<tb::reply::Error>(*reply).message);
        if (!std::holds_alternative<tb::reply::Ok>(*reply)) return std::unexpected(tb::client::describe(*reply));
    } else {
        auto again = connect(profile);
        if (!again) return std::unexpected(again.error());
        if (*again) {
            auto now = (**again)->ping();
            if (!now) return std::unexpected(now.error().text);
            if (*now == *pid) {
                auto list = (**again)->clients();
                if (!list) return std::unexpected(list.error().text);
                std::string busy;
                for (const auto& c : *list) {
                    if (c.pid == static_cast<std::uint32_t>(::getpid()) || c.app == CLIENT_NAME || c.app == "menubar")
                        continue;
                    busy += (busy.empty() ? "" : ", ") + c.app;
                }
                if (!busy.empty()) return std::unexpected("брокер занят: " + busy);
                again->reset();
                if (auto ended = end_broker(*pid); !ended) return ended;
            }
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + BROKER_EXIT_LIMIT;
    for (;;) {
        auto c = tb::client::Client::connect(profile, CLIENT_NAME, false);
        if (!c && no_broker(c.error())) return {};
        if (c) {
            auto now = (*c)->ping();
            if (now && *now != *pid) return {};
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return std::unexpected("брокер " + std::to_string(*pid) + " не завершился / did not exit");
        std::this_thread::sleep_for(BROKER_EXIT_POLL);
    }
}

}  // namespace tavrinel_hub::updates_net
