// A whole connection of fuzzed frames through the broker's greeting and
// request handling, against a state in a temporary profile. Starts are
// recorded and must name a program of the table beside the broker.
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tavrinel-broker/apps.h"
#include "tavrinel-broker/proto.h"
#include "tavrinel-broker/server.h"
#include "tavrinel-broker/transport.h"
#include "tavrinel-broker/wire.h"

namespace {

namespace fs = std::filesystem;
namespace tb = tavrinel_broker;

// Never destroyed, so the exit handler can still remove it.
const fs::path& profile() {
    static const fs::path* folder = [] {
        std::string pattern = (fs::temp_directory_path() / "broker-session-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        auto* made = new fs::path(pattern);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(profile(), ignored);
        });
        return made;
    }();
    return *folder;
}

const fs::path EXE_DIR = "/nonexistent/tavrinel-bin";

std::expected<std::uint32_t, tb::Error> record(const tb::process::Command& command, std::string_view role) {
    bool known = tb::app_from_id(role).has_value() || role == "hub";
    if (!known || command.executable.parent_path() != EXE_DIR ||
        command.executable.filename() != "tavrinel-" + std::string(role))
        std::abort();
    return 0;
}

// The frames of the input; an accepted Stop would end the process, so those
// are left out.
std::vector<std::uint8_t> frames_of(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> out;
    std::size_t pos = 0;
    while (pos + 4 <= size) {
        std::uint32_t length =
            data[pos] | data[pos + 1] << 8 | data[pos + 2] << 16 | std::uint32_t(data[pos + 3]) << 24;
        std::size_t body = pos + 4;
        std::size_t end = body + std::min<std::size_t>(length, size - body);
        auto message = tb::Message::decode(std::span(data + body, end - body));
        bool stop = message && std::holds_alternative<tb::Message::Call>(message->value) &&
                    std::holds_alternative<tb::request::Stop>(std::get<tb::Message::Call>(message->value).request);
        if (!stop) out.insert(out.end(), data + pos, data + end);
        pos = end;
    }
    out.insert(out.end(), data + pos, data + size);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fs::remove(profile() / tb::RECENT_FILE);
    auto config = std::make_shared<tb::server::Config>();
    config->profile = profile();
    config->exe_dir = EXE_DIR;
    config->idle.reset();
    config->start = record;
    auto state = std::make_shared<tb::server::State>(tb::RecentStore::open(profile() / tb::RECENT_FILE));

    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) std::abort();
    std::vector<std::uint8_t> input = frames_of(data, size);
    std::thread peer([&] {
        std::size_t sent = 0;
        while (sent < input.size()) {
            ssize_t n = ::send(fds[1], input.data() + sent, input.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        ::shutdown(fds[1], SHUT_WR);
        char sink[4096];
        while (::recv(fds[1], sink, sizeof sink, 0) > 0) {}
    });
    tb::server::run_connection(state, config, "n", tb::adopt_connection(fds[0]));
    peer.join();
    ::close(fds[1]);
    // Whatever happened, the connection left no client behind.
    if (!state->clients.empty()) std::abort();
    return 0;
}
