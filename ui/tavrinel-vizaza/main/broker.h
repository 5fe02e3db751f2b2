#pragma once
// The window and the broker: which workbook the window shows, sent only when
// it changed, and what the broker asks of the window (come forward, a new
// workbook, files to open), carried out here or in a new process.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-broker/client.h"
#include "tavrinel-platform/spawn.h"
#include "tavrinel-vizaza/app/app.h"

namespace tavrinel_vizaza::broker {

using tavrinel_broker::DocumentState;
using tavrinel_broker::Event;

inline constexpr char APP_NAME[] = "vizaza";
inline constexpr char UNAVAILABLE_TEXT[] = "брокер недоступен / broker unavailable: ";
inline constexpr char NEW_BOOK_TEXT[] = "новая книга / new book: ";

// "vizaza:<pid>:<window>:<book>".
std::string document_id(std::uint64_t pid, std::uint64_t window, std::uint64_t book);

// The window's one document as the broker lists it.
DocumentState document_state(const app::App& app, std::uint64_t window);

// Whether the App shows the file: both paths canonical where they can be.
bool is_open_here(const app::App& app, std::string_view path);

// What a batch of events asks, in their order.
struct Asked {
    std::vector<std::string> paths;
    std::vector<std::optional<std::string>> new_documents;
    bool come_forward = false;
};
Asked collect(std::span<const Event> events, std::string_view own_id);

// What carrying out the broker's asks needs of the window.
class Window {
  public:
    virtual ~Window() = default;
    virtual std::uint64_t id() const = 0;
    // Restores an iconic window and brings it forward.
    virtual void come_forward(bool repaint) = 0;
    // The program again; a failure prints `prefix` and the reason.
    virtual void start(std::vector<tavrinel_platform::SelfArgument> arguments, std::string prefix) = 0;
    // A file opened here, for the recently used list.
    virtual void opened(const std::string& path) = 0;
};

class Link {
  public:
    explicit Link(std::unique_ptr<tavrinel_broker::client::Client> client) : client_(std::move(client)) {}

    // The activation notice when one is due, then the document state when it
    // differs from what the broker last accepted.
    void sync(const app::App& app, std::uint64_t window, bool& activated);
    // Every event waiting, without blocking; true when the window repaints.
    bool events(app::App& app, Window& window);
    // Carries out a batch as `events` does.
    bool carry_out(app::App& app, Window& window, const Asked& asked);
    // One use of each path; a failure is one line on standard error.
    void touch(std::span<const std::string> paths);

    const std::optional<DocumentState>& live() const { return live_; }
    // Document states sent so far.
    std::uint64_t sent() const { return sent_; }
    tavrinel_broker::client::Client& client() { return *client_; }

  private:
    std::unique_ptr<tavrinel_broker::client::Client> client_;
    std::optional<DocumentState> live_;
    std::uint64_t sent_ = 0;
};

}  // namespace tavrinel_vizaza::broker
