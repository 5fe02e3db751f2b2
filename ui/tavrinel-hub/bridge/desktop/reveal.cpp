// Showing a file in the desktop's file manager: one ShowItems call on the
// session bus, the path as one file URI, no shell and no program started.

#include <chrono>
#include <string>

#include "tavrinel-hub/model/launcher.h"
#include "tavrinel-platform/desktop/bus.h"

namespace tavrinel_hub::app {

namespace {

namespace desktop = tavrinel_platform::desktop;

// Connecting to a local bus takes milliseconds; a stalled one must not hold
// the window thread.
constexpr std::chrono::milliseconds BUS_DEADLINE{500};

bool unreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '/';
}

}  // namespace

std::string file_uri(const std::filesystem::path& path) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : path.native()) {
        if (unreserved(c)) {
            uri.push_back(static_cast<char>(c));
        } else {
            uri.push_back('%');
            uri.push_back(HEX[c >> 4]);
            uri.push_back(HEX[c & 15]);
        }
    }
    return uri;
}

std::expected<void, std::string> reveal_in_file_manager(const std::filesystem::path& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (ec) return std::unexpected(ec.message());
    const auto deadline = desktop::BusClock::now() + BUS_DEADLINE;
    auto bus = desktop::BusConnection::open_session(deadline);
    if (!bus) return std::unexpected(bus.error().text);
    const std::string uri = file_uri(absolute);
    desktop::MethodCall call;
    call.destination = "org.freedesktop.FileManager1";
    call.path = "/org/freedesktop/FileManager1";
    call.interface = "org.freedesktop.FileManager1";
    call.member = "ShowItems";
    call.list = std::vector<std::string_view>{uri};
    call.strings = {""};
    call.no_reply = true;
    if (auto sent = (*bus)->call(call, deadline); !sent) return std::unexpected(sent.error().text);
    return {};
}

}  // namespace tavrinel_hub::app
