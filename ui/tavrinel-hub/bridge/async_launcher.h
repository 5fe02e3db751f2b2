#pragma once
// The window's launcher that never blocks it: every command goes over a
// bounded queue to the thread "hub-launcher", where the back-end launcher
// (routed at start-up) carries it out; the answers come back through `poll`
// as launcher events. It also keeps the live-document list, refreshed 500 ms
// after each result while the window watches it.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tavrinel-base/bounded_queue.h"
#include "tavrinel-hub/model/launcher.h"

namespace tavrinel_hub::async_launcher {

inline constexpr const char* THREAD_NAME = "hub-launcher";
inline constexpr const char* TEXT_STOPPED = "Фоновая очередь остановлена; перезапустите Vav";
inline constexpr const char* TEXT_FULL = "Очередь команд заполнена; дождитесь подтверждения";
inline constexpr const char* TEXT_BAD_VALUE = "Команда содержит неподдерживаемый путь или слишком длинное значение";
inline constexpr const char* TEXT_LIVE_LIMIT = "Список текущих документов превышает лимит";

// Commands waiting for the worker and its answers; past this a command is
// refused, so the window learns at once that the back-end is behind.
inline constexpr std::size_t QUEUE_CAPACITY = 32;
inline constexpr std::size_t MAX_REPLIES_PER_POLL = 32;
// How often an idle worker looks at its stop flag and the refresh time.
inline constexpr std::chrono::milliseconds IDLE_WAKE{25};
inline constexpr std::chrono::milliseconds REFRESH_DELAY{500};
inline constexpr std::size_t MAX_PATH_BYTES = 65'536;
inline constexpr std::size_t MAX_TEXT_BYTES = 4'096;
// A live list from an editor is shown whole; these keep it small enough.
inline constexpr std::size_t MAX_LIVE_DOCUMENTS = 1'000;
inline constexpr std::size_t MAX_LIVE_FIELD_BYTES = 4'096;
inline constexpr std::size_t MAX_LIVE_TOTAL_BYTES = 2'097'152;
inline constexpr std::size_t MAX_MESSAGE_BYTES = 4'096;

struct Launch {
    std::uint8_t kind = 0;
    std::optional<std::filesystem::path> path;
    std::optional<std::string> template_request;
};
struct Reveal {
    std::filesystem::path path;
};
struct LiveDocuments {};
struct FocusLiveDocument {
    std::string document_id;
};
using Action = std::variant<Launch, Reveal, LiveDocuments, FocusLiveDocument>;

struct Job {
    Action action;
    std::uint64_t generation = 0;
};

struct Reply {
    std::expected<std::vector<app::LiveDocument>, std::string> result;
    Job job;
};

// A failure text cut at a character boundary at or before 4,096 bytes, "…" after.
std::string cut_message(std::string text);
// Whether a back-end's live list keeps within the limits.
bool live_list_fits(const std::vector<app::LiveDocument>& docs);
// Whether an action keeps within the limits (kinds, paths, texts).
bool action_fits(const Action& action);

using Factory = std::function<std::unique_ptr<app::Launcher>(std::shared_ptr<std::atomic<bool>> stop)>;

class AsyncLauncher final : public app::Launcher {
  public:
    // Starts "hub-launcher", where `factory` builds the back-end.
    static std::expected<std::unique_ptr<AsyncLauncher>, std::string> with_factory_stop(Factory factory);
    ~AsyncLauncher() override;

    std::expected<void, std::string> submit(Action action);
    void arm_refresh();

    std::expected<void, std::string> launch(std::uint8_t kind, const std::optional<std::filesystem::path>& path,
                                            const std::optional<std::string>& template_request) override;
    std::expected<void, std::string> reveal(const std::filesystem::path& path) override;
    std::expected<std::vector<app::LiveDocument>, std::string> live_documents() override;
    std::expected<void, std::string> focus_live_document(std::string_view document_id) override;
    bool is_async() const override { return true; }
    bool is_busy() const override;
    std::optional<std::string> error() const override;
    std::vector<app::LauncherEvent> poll() override;
    void retry() override;
    void set_waker(Waker waker) override;
    void set_live_watch(bool on) override;

    // What the window and the worker share.
    struct Shared {
        std::atomic<bool> ready{false}, alive{true}, live_watch{false}, refresh_due{false};
        WakerSlot waker;
        std::mutex refresh_mutex;
        std::optional<std::chrono::steady_clock::time_point> refresh_at;
    };

  private:
    AsyncLauncher() = default;

    std::shared_ptr<Shared> shared_;
    std::shared_ptr<std::atomic<bool>> stop_;
    std::optional<tavrinel_base::Sender<Job>> jobs_;
    std::optional<tavrinel_base::Receiver<Reply>> replies_;
    std::vector<app::LiveDocument> live_cache_;
    std::vector<std::pair<Action, std::string>> failed_;
    std::deque<Action> pending_;
    std::optional<std::string> last_error_, live_error_;
    std::uint64_t generation_ = 0;
    std::uint64_t in_flight_ = 0;
    bool live_in_flight_ = false;
    bool live_failed_ = false;
};

}  // namespace tavrinel_hub::async_launcher
