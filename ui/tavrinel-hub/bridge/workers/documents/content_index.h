#pragma once
// The text of the recent documents, for searching by content: which to
// (re)examine, in batches, what to keep and when a kept text may be used.
// It never reads a file and never waits: the content worker does the reading.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tavrinel-hub/bridge/workers/process/supervisor_kinds.h"
#include "tavrinel-hub/bridge/workers/process/worker_command.h"
#include "tavrinel-hub/model/recent.h"
#include "tavrinel-hub/model/waker.h"

namespace tavrinel_hub::content_index {

// Only the documents a window lists are indexed.
inline constexpr std::size_t MAX_DOCUMENTS = 200;
// Jobs out at once: a search must not start a crowd of workers.
inline constexpr std::size_t MAX_PENDING = 8;
// Texts kept in all; over it a result is kept without its text.
inline constexpr std::uint64_t MAX_TEXT_BYTES = 33'554'432;
inline constexpr std::string_view TEXT_UNAVAILABLE = "Поиск по содержимому недоступен: ";

struct Cached {
    std::optional<content_worker::FileVersion> stamp;
    std::string text;
    std::uint64_t when = 0;
    std::uint64_t size = 0;
    std::uint8_t kind = 0;
    std::uint64_t generation = 0;
    bool over_budget = false;
    std::uint8_t status = 0;
    std::uint8_t attempts = 0;
};

struct Pending {
    std::uint64_t id = 0;
    std::uint64_t generation = 0;
    tavrinel_base::CancelToken cancel;
    std::uint64_t when = 0;
    std::uint64_t size = 0;
    std::uint8_t kind = 0;
    std::uint8_t attempts = 0;
};

class ContentIndex {
  public:
    explicit ContentIndex(std::optional<content_worker::WorkerCommand> command = std::nullopt);
    ~ContentIndex();
    ContentIndex(const ContentIndex&) = delete;
    ContentIndex& operator=(const ContentIndex&) = delete;

    // The new generation, or 0 when the trimmed text is the query already.
    std::uint64_t begin_query(std::string_view text);
    // True when a kept result or a job was added, changed or removed.
    bool index_some(const std::vector<recents::Recent>& documents, std::size_t batch);
    void cancel();
    // Advances the generation, as a change of the recent list asks.
    void advance();
    std::size_t failed_count() const;
    // While the worker's decoder cannot start, TEXT_UNAVAILABLE with the
    // cause its last reply gave; gone with the next text read.
    const std::optional<std::string>& unavailable() const { return unavailable_; }
    void cache(const std::string& path, std::uint64_t when, std::uint64_t size, std::uint8_t kind,
               std::optional<content_worker::FileVersion> stamp, std::uint8_t status, std::string text,
               std::uint8_t attempts);
    void set_waker(Waker waker);

    // The kept text of a record, only while it may be used for it.
    const std::string* text_for(const recents::Recent& r) const;
    const Cached* cached(const std::string& path) const;
    std::uint64_t generation() const { return generation_; }
    std::size_t pending_count() const { return pending_.size(); }
    std::uint64_t deferred() const { return deferred_; }
    std::uint64_t text_bytes() const { return text_bytes_; }
    bool refresh_armed() const { return refresh_armed_; }
    const std::string& query() const { return query_; }
    std::shared_ptr<supervisor::Shared> supervisor_shared() const;

  private:
    void drop_pending(const std::string& path);
    void forget_cached(const std::string& path);
    bool take_replies(const std::vector<const recents::Recent*>& wanted);

    std::optional<content_worker::WorkerCommand> command_;
    std::optional<content_worker::Supervisor> supervisor_;
    std::string query_;
    std::optional<std::string> unavailable_;
    std::unordered_map<std::string, Cached> cached_;
    std::unordered_map<std::string, Pending> pending_;
    Waker waker_;
    std::uint64_t generation_ = 1;
    std::uint64_t next_id_ = 1;
    std::uint64_t text_bytes_ = 0;
    std::uint64_t deferred_ = 0;
    bool refresh_armed_ = false;
};

}  // namespace tavrinel_hub::content_index
