#pragma once
// The version cell of a document file. Opening records which file was read
// and its SHA-256; every save takes the file's save lock, checks that the
// file on disk is still that one, keeps the previous content in the file
// history and replaces the file atomically.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrinel-ffi/files/error.h"
#include "tavrinel-ffi/files/paths.h"
#include "tavrinel-ffi/files/session.h"

namespace tavrinel_ffi::saved_file {

inline constexpr char UNUSABLE_TEXT[] = "Saved-file state is unavailable";
inline constexpr char IMPORT_REFUSED_TEXT[] =
    "Импорт не может заменить исходник. Сохраните отдельную копию / save an imported document as a separate copy";
inline constexpr char EXPORT_REFUSED_TEXT[] =
    "Экспорт не может заменить исходный документ. Выберите другое имя / export cannot replace its source";
inline constexpr char RESERVED_NAME_TEXT[] = "Reserved Quobrix lock file";
inline constexpr char IN_HISTORY_TEXT[] = "Restore a history entry as a separate copy before editing";
inline constexpr char PREVIOUS_TOO_LARGE_TEXT[] = "Previous version exceeds 256 MiB; save a separate copy";
inline constexpr char HISTORY_COPIED_TEXT[] =
    "Папка не допускает жёстких ссылок, прежняя версия скопирована в историю / "
    "hard link refused, the previous version was copied into the history: ";

// What a save did beyond replacing the file.
struct SaveReport {
    // Why the history copied the previous version instead of linking it.
    std::optional<std::string> history_copied;
};

// The history reads the whole previous version into memory.
inline constexpr std::uint64_t MAX_PREVIOUS_BYTES = 268'435'456;
// The recovery store's limits: 1 GiB and 256 copies.
inline constexpr std::uint64_t COPY_QUOTA_BYTES = 1'073'741'824;
inline constexpr std::uint64_t COPY_QUOTA_FILES = 256;

using Bytes = std::span<const std::uint8_t>;

class SavedFile {
  public:
    // An empty cell: a new document, or one write of a copy.
    SavedFile();

    struct Opened;
    static std::expected<Opened, Error> read(const Path& path);
    static std::expected<std::pair<SavedFile, std::string>, Error> from_session(Bytes record);
    static std::expected<void, Error> write_copy(const Path& path, Bytes bytes);

    // The normal save; on success the cell holds the new version.
    std::expected<void, Error> write_inner(const Path& path, Bytes bytes, bool keep_history,
                                           SaveReport* report = nullptr) const;
    // Refuses the document's own file and its import source; the cell stays.
    std::expected<void, Error> write_export(const Path& path, Bytes bytes) const;
    std::expected<void, Error> protect_source() const;
    std::expected<std::string, Error> session(std::string_view text) const;

    // A copy of what the cell holds (none when empty or unusable).
    std::optional<Version> version() const;
    bool unusable() const;
    bool shares_cell_with(const SavedFile& other) const { return cell_ == other.cell_; }

  private:
    struct Cell {
        std::mutex mutex;
        std::optional<Version> version;
        bool unusable = false;
    };
    class Held;

    explicit SavedFile(std::optional<Version> version);
    std::expected<void, Error> write_locked(Cell& cell, const Path& path, Bytes bytes, bool keep_history,
                                            SaveReport* report) const;

    std::shared_ptr<Cell> cell_;
};

struct SavedFile::Opened {
    std::vector<std::uint8_t> bytes;
    SavedFile file;
};

// 0 on success; -7 with the conflict's text, or -1 with the context, ": "
// and the error's text, left in the last-error slot.
int status(std::string_view context, const std::expected<void, Error>& result);

namespace testing {
// Runs at the start of every commit check, so a test can change the file
// between the lock and the rename.
void set_commit_hook(std::function<void()> hook);
// Every later hard link of the history fails with `err` (0: links again).
void refuse_links(int err);
}  // namespace testing

}  // namespace tavrinel_ffi::saved_file
