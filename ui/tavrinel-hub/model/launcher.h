#pragma once
// The one way the window opens and creates documents, shows files and brings
// open documents forward, and what a queued launcher reports back later.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tavrinel-broker/proto.h"
#include "tavrinel-hub/model/waker.h"

namespace tavrinel_hub::app {

using tavrinel_broker::LiveDocument;

namespace event {
struct Opened {
    std::optional<std::filesystem::path> path;
    std::uint8_t kind = 0;
};
struct Live {
    std::vector<LiveDocument> documents;
};
struct FocusFailed {
    std::string document_id;
};
struct LiveChanged {};
struct Failed {
    std::string message;
};
struct Focused {};
}  // namespace event

using LauncherEvent =
    std::variant<event::Opened, event::Live, event::FocusFailed, event::LiveChanged, event::Failed, event::Focused>;

// The path's bytes as one file URI, every byte outside the unreserved set
// and "/" percent-encoded.
std::string file_uri(const std::filesystem::path& path);
// Shows the file selected in the desktop's file manager (app/launch.cpp).
std::expected<void, std::string> reveal_in_file_manager(const std::filesystem::path& path);

class Launcher {
  public:
    virtual ~Launcher() = default;
    virtual std::expected<void, std::string> launch(std::uint8_t kind, const std::optional<std::filesystem::path>& path,
                                                    const std::optional<std::string>& template_request) = 0;
    virtual std::expected<void, std::string> reveal(const std::filesystem::path& path) {
        return reveal_in_file_manager(path);
    }
    virtual std::expected<std::vector<LiveDocument>, std::string> live_documents() = 0;
    virtual std::expected<void, std::string> focus_live_document(std::string_view document_id) = 0;
    // True when the calls above only queue and the outcome comes by `poll`.
    virtual bool is_async() const { return false; }
    virtual bool is_busy() const { return false; }
    virtual std::optional<std::string> error() const { return std::nullopt; }
    virtual std::vector<LauncherEvent> poll() { return {}; }
    virtual void retry() {}
    virtual void set_waker(Waker) {}
    virtual void set_live_watch(bool) {}
};

}  // namespace tavrinel_hub::app
