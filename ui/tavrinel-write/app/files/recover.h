#pragma once
// Recovery copies of the window's documents in the shared recovery folder:
// the copy record with its two-line sidecar, the window's recovery state, and
// the autosave jobs that write copies off the window thread.
#include <atomic>
#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "tavrinel-core/recovery.h"

namespace tavrinel_write::app::recover {

inline constexpr char TEXT_RECOVERED_SUFFIX[] = " (восстановлен)";
inline constexpr char DEFAULT_TITLE[] = "Документ";
inline constexpr char PROTECTED_TITLE[] = "Защищённый документ";
inline constexpr char RELEASED_PREFIX[] = "0-recovered-";
inline constexpr char THREAD_NAME[] = "quobrix-autosav";  // the system keeps 15 bytes of "quobrix-autosave"
inline constexpr std::uint64_t AUTOSAVE_DEFAULT_MS = 5000;
inline constexpr std::uint64_t MINUTE_MS = 60000;
// A sidecar is two short lines; a longer file is not one of ours.
inline constexpr std::size_t MAX_SIDECAR_BYTES = 64 * 1024;

inline constexpr char OTHER_STORE_TEXT[] = "Сначала закройте текущее хранилище восстановления";
inline constexpr char UNAVAILABLE_TEXT[] = "Восстановление недоступно: ";
inline constexpr char LEASE_LOST_TEXT[] =
    "Метка восстановления утрачена; существующие копии сохранены. Сохраните файл вручную.";
inline constexpr char DISABLED_TEXT[] = "Recovery is disabled";
inline constexpr char CLAIM_FAILED_TEXT[] = "Копия не открыта и сохранена на диске: ";
inline constexpr char UNREADABLE_TEXT[] = "Не удалось прочитать автокопию; она сохранена: ";
inline constexpr char RELEASE_FAILED_TEXT[] = "Копия сохранена, но не освобождена: ";
inline constexpr char RECOVERED_PREFIX[] = "Восстановлено после сбоя документов: ";
inline constexpr char RECOVERED_END[] = ". Сохраните нужные.";
inline constexpr char MISSING_DIR_TEXT[] = "Missing recovery directory";
inline constexpr char OTHER_DIR_TEXT[] = "Recovery claim must stay in its directory";
inline constexpr char OWNED_TEXT[] = "Recovery copy is owned by a live window";
inline constexpr char NOT_REGULAR_TEXT[] = "копия не является обычным файлом / the copy is not a regular file";
inline constexpr char FOLDER_NOT_PRIVATE_TEXT[] =
    "папка восстановления чужая или ссылка / the recovery folder is a link or another user's: ";
inline constexpr char NOT_SAVED_TEXT[] = "Автокопия не записана. Сохраните документ вручную: ";
inline constexpr char QUOTA_MARK[] = "recovery quota exceeded";
inline constexpr char BUSY_MARK[] = "recovery store is busy";
inline constexpr char PANIC_TEXT[] = "сбой потока автокопии / autosave thread panicked";
inline constexpr char DROP_FAILED_TEXT[] = "Не удалось убрать прежнюю автокопию: ";

// Deletes a file; a missing one counts as done. The error is the path, ": "
// and the system's text.
std::expected<void, std::string> remove_if_present(const std::filesystem::path& path);

// A path as text, invalid sequences replaced by U+FFFD.
std::string path_text(const std::filesystem::path& path);

struct RecoveryCopy {
    std::filesystem::path path;
    std::string title;
    std::optional<std::filesystem::path> source;

    // Title and source on one line each; line breaks inside become spaces.
    std::string sidecar() const;
    // The copy, then (only when that went) its sidecar.
    std::expected<void, std::string> remove() const;
};

struct SidecarLines {
    std::string title;
    std::optional<std::filesystem::path> source;
};
// The title ("Документ" when missing or empty) and the source of a sidecar's text.
SidecarLines parse_sidecar(std::string_view text);
// The sidecar beside a copy: a regular file of at most MAX_SIDECAR_BYTES, not
// a link; anything else reads as empty.
std::string read_sidecar(const std::filesystem::path& copy);

// Makes the recovery folder with its parents, 0700, and refuses a link or a
// folder of another user; a folder open to others is closed to them.
std::expected<void, std::string> prepare_folder(const std::filesystem::path& dir);

// One running autosave thread; the result is set once, just before `done`.
struct Job {
    struct State {
        std::atomic<bool> done{false};
        std::expected<void, std::string> result;
    };
    std::thread thread;
    std::shared_ptr<State> state;
    std::uint64_t tab = 0;
    std::uint64_t revision = 0;

    Job() = default;
    Job(Job&&) = default;
    Job& operator=(Job&&) = default;
    ~Job() {
        if (thread.joinable()) thread.join();
    }
};

struct Recovery {
    std::optional<std::uint64_t> autosave_interval_ms;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> written;
    std::vector<std::pair<std::uint64_t, RecoveryCopy>> adopted;
    std::deque<RecoveryCopy> awaiting_password;
    std::vector<Job> jobs;
    std::optional<std::filesystem::path> dir;
    std::optional<tavrinel_core::recovery::Lease> lease;

    bool has_written(std::uint64_t tab, std::uint64_t revision) const;
};

// The interval of the "autosave_minutes" setting (already capped at 60).
std::optional<std::uint64_t> interval_of(std::optional<std::uint32_t> minutes);

}  // namespace tavrinel_write::app::recover
