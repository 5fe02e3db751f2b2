#pragma once
// Autosave and crash recovery: the window's recovery state, the copy of its
// unsaved work written from a snapshot on a thread of its own, and the scan
// of the store for copies of windows that are gone.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tavrinel-core/recovery.h"

namespace tavrinel_vizaza::app::recover {

// The program's name for the thread; the system keeps its first 15 bytes.
inline constexpr char THREAD_NAME[] = "quobrix-sheets-autosave";
inline constexpr std::size_t KERNEL_THREAD_NAME_BYTES = 15;
// An edit is copied this long after it, and copies follow at most this often.
inline constexpr std::uint64_t DEFAULT_INTERVAL_MS = 5000;
// How often the frame looks at a running copy.
inline constexpr std::uint64_t JOB_POLL_MS = 50;
// A store flooded with names must not hold up the window's start: the scan
// looks at this many entries at most, far above the store's 256 copies.
inline constexpr std::size_t MAX_SCAN_ENTRIES = 65'536;

inline constexpr std::string_view ADOPTED_TEXT = "Книга восстановлена после сбоя — сохраните отдельную копию";
inline constexpr std::string_view UNREADABLE_TEXT = "Автокопия не прочитана; файл оставлен для восстановления.";
inline constexpr std::string_view NOT_WRITTEN_TEXT = "Автокопия не записана. Сохраните книгу вручную: ";
inline constexpr std::string_view LOST_MARK_TEXT =
    "Метка восстановления утрачена; существующие копии сохранены. Сохраните файл вручную.";
inline constexpr std::string_view UNAVAILABLE_TEXT = "Восстановление недоступно: ";
inline constexpr std::string_view OTHER_STORE_TEXT = "Сначала закройте текущее хранилище восстановления";
inline constexpr std::string_view DISABLED_TEXT = "Recovery is disabled";
inline constexpr std::string_view SNAPSHOT_FAILED_TEXT = "не удалось снять копию книги / snapshot failed";
inline constexpr std::string_view THREAD_PANICKED_TEXT = "сбой потока автокопии / autosave thread panicked";

// What the thread hands back when it ends.
struct JobShared {
    std::atomic<bool> done{false};
    std::optional<std::string> error;
};

struct Job {
    std::thread thread;
    std::uint64_t revision = 0;
    std::shared_ptr<JobShared> shared;
};

struct Recovery {
    // Absent: DEFAULT_INTERVAL_MS; 0: autosave off.
    std::optional<std::uint64_t> interval;
    std::optional<std::uint64_t> saved_revision;
    std::optional<std::string> store;
    std::optional<tavrinel_core::recovery::Lease> lease;
    std::optional<std::string> adopted;
    std::optional<std::uint64_t> last_start;
    std::optional<Job> job;

    Recovery() = default;
    Recovery(Recovery&&) = default;
    Recovery& operator=(Recovery&&) = default;
    // A job still running is waited for: its thread holds only its own snapshot.
    ~Recovery();
};

// The sidecar: the document name, then the file's path, each on its own
// line with any line break inside made a space.
std::string sidecar_text(std::string_view name, std::string_view path);

// A spreadsheet copy no live process holds, with its last-write time.
struct Candidate {
    std::string path;
    std::int64_t modified_ns = 0;
};
// The adoptable copies of the store, in the listing's order; a folder that
// does not open (a link included) gives none.
std::vector<Candidate> recovery_candidates(const std::string& dir);

// The name the kernel keeps for a thread: its first 15 bytes.
std::string kernel_thread_name(std::string_view name);

}  // namespace tavrinel_vizaza::app::recover
