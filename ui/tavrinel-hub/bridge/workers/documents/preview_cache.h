#pragma once
// The previews the window shows, kept by file version: each frame asks for
// the item in view and gets at once a preview, a message or the placeholder
// while one job runs in the preview worker.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "tavrinel-hub/bridge/workers/process/supervisor_kinds.h"
#include "tavrinel-hub/bridge/workers/process/worker_command.h"
#include "tavrinel-hub/model/preview.h"
#include "tavrinel-hub/model/waker.h"

namespace tavrinel_hub::preview {

// The preview worker started from `command`, or from this program's own
// when none is given, told to wake the window; none when it cannot start.
std::optional<preview_worker::Supervisor> start_worker(const std::optional<content_worker::WorkerCommand>& command,
                                                       const Waker& waker);

// Entries kept: a page image is up to 1.2 MB, and the window shows one item.
inline constexpr std::size_t MAX_ENTRIES = 16;
inline constexpr std::size_t MAX_BYTES = 8'388'608;

inline constexpr const char* TEXT_PREPARING = "Готовится предпросмотр…";
inline constexpr const char* TEXT_CSV = "Текст CSV — без предпросмотра";
inline constexpr const char* TEXT_LATER = "Предпросмотр появится вместе с приложением";
inline constexpr const char* TEXT_NO_WORKER = "Обработчик предпросмотра недоступен";
inline constexpr const char* TEXT_FAILED = "Предпросмотр не удалось подготовить";

// The page's text for a status without a preview.
const char* status_message(std::uint8_t status);

struct Key {
    std::filesystem::path path;
    std::uint8_t kind = 0;
    std::uint64_t first = 0, second = 0;  // the caller's values: a recent entry's time and size
};

struct Cached {
    std::optional<content_worker::FileVersion> stamp;
    Key key;
    Preview preview;
    std::uint64_t generation = 0;
    std::uint8_t status = 0;
    std::uint8_t attempts = 0;
};

class Cache {
  public:
    explicit Cache(std::optional<content_worker::WorkerCommand> command = std::nullopt);
    ~Cache();
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    // Valid until the next call on the cache.
    const Preview& get(const std::filesystem::path& path, std::uint8_t kind, std::uint64_t first, std::uint64_t second);
    bool poll();
    void cancel();
    void invalidate();
    void forget();
    void set_waker(Waker waker);
    void cache(const Key& key, std::optional<content_worker::FileVersion> stamp, Preview preview, std::uint8_t status,
               std::uint8_t attempts);

    const std::vector<Cached>& entries() const { return entries_; }
    std::size_t bytes() const { return bytes_; }
    bool pending() const { return pending_.has_value(); }
    std::uint64_t generation() const { return generation_; }
    // What the cache shares with its thread, none before the first job.
    std::shared_ptr<supervisor::Shared> supervisor_shared() const;

  private:
    struct Pending {
        Key key;
        tavrinel_base::CancelToken cancel;
        std::uint64_t seq = 0;
        std::uint64_t generation = 0;
        std::uint8_t attempts = 0;
    };
    void raise();
    const Preview& store(const Key& key, std::optional<content_worker::FileVersion> stamp, Preview preview,
                         std::uint8_t status, std::uint8_t attempts);
    void take(preview_worker::Reply reply);

    std::optional<content_worker::WorkerCommand> command_;
    std::optional<preview_worker::Supervisor> supervisor_;
    std::vector<Cached> entries_;
    std::optional<Key> current_;
    std::optional<Pending> pending_;
    Preview placeholder_ = Message{TEXT_PREPARING};
    Waker waker_;
    std::uint64_t generation_ = 1;
    std::uint64_t next_seq_ = 1;
    std::size_t bytes_ = 0;
    bool retry_handoff_ = false;
    bool refresh_armed_ = false;
};

}  // namespace tavrinel_hub::preview
