/*
 * Counts the inputs a window has taken, formats them into its frame line, and can point standard
 * output at a log file of its own process.
 */
#include "tavrinel-ui/host/frame_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <variant>

namespace tavrinel_ui::host {

void FrameLog::count(const tavrinel_platform::Event& event) {
    namespace ev = tavrinel_platform::event;
    if (const auto* k = std::get_if<ev::Key>(&event)) {
        const bool text = k->text.has_value();
        // The key 'a', its text, then a lone text add 1, 0 and 1: the flag set by the key swallows
        // one text. Other without text adds nothing.
        if (k->key != tavrinel_platform::key::Other || (text && !text_follows_)) ++inputs_;
        text_follows_ = k->key != tavrinel_platform::key::Other && !text;
    } else if (std::holds_alternative<ev::MouseButton>(event)) {
        ++inputs_;
    }
}

std::string FrameLog::line(std::uint64_t frames) const {
    return "frame " + std::to_string(frames) + ": input " + std::to_string(inputs_);
}

bool frame_log_from_environment(std::string_view program) {
    const char* folder = std::getenv("TAVRINEL_FRAME_LOG");
    if (folder == nullptr || *folder == '\0') return false;
    const std::string path =
        std::string(folder) + "/" + std::string(program) + "." + std::to_string(::getpid()) + ".log";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // Text already buffered must reach the old output before the descriptor is replaced.
    std::fflush(stdout);
    const bool moved = ::dup2(fd, STDOUT_FILENO) >= 0;
    ::close(fd);
    return moved;
}

}  // namespace tavrinel_ui::host
