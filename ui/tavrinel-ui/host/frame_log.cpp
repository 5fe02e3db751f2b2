#include "tavrinel-ui/host/frame_log.h"

#include <variant>

namespace tavrinel_ui::host {

void FrameLog::count(const tavrinel_platform::Event& event) {
    namespace ev = tavrinel_platform::event;
    if (const auto* k = std::get_if<ev::Key>(&event)) {
        const bool text = k->text.has_value();
        if (k->key != tavrinel_platform::key::Other || (text && !text_follows_)) ++inputs_;
        text_follows_ = k->key != tavrinel_platform::key::Other && !text;
    } else if (std::holds_alternative<ev::MouseButton>(event)) {
        ++inputs_;
    }
}

std::string FrameLog::line(std::uint64_t frames) const {
    return "frame " + std::to_string(frames) + ": input " + std::to_string(inputs_);
}

}  // namespace tavrinel_ui::host
