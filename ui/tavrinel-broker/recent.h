#pragma once
// The shared list of recently used documents and its file "recent.tsv".

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-broker/error.h"
#include "tavrinel-broker/proto.h"

namespace tavrinel_broker {

// The unpinned entries kept; pinned ones are never dropped.
inline constexpr std::size_t MAX_RECENT = 200;
// Staging names tried before a commit gives up.
inline constexpr unsigned MAX_STAGING_ATTEMPTS = 32;
// Far beyond any list the broker writes; a bigger file is not ours.
inline constexpr std::uint64_t MAX_RECENT_FILE = 64ull << 20;
inline constexpr std::string_view RECENT_FILE = "recent.tsv";
inline constexpr std::string_view RECENT_HEADER = "path\tapp\ttitle\tlast_opened\tcount\tpinned";
// Beside the list, the file as it was when lines of it could not be read,
// kept by the first change that replaces it.
inline constexpr std::string_view DAMAGED_SUFFIX = ".damaged";
// The first damage is the one a user wants back, so a kept copy is never
// replaced; past this many, a later damage is not kept.
inline constexpr unsigned MAX_DAMAGED_COPIES = 3;

class RecentStore {
  public:
    // Never fails: a missing or unreadable file gives an empty list, a
    // damaged one the entries of its good lines.
    static RecentStore open(std::filesystem::path file);
    // The entries a file's text holds, sorted and trimmed; a line with fewer
    // than six fields or not valid UTF-8 is skipped, and counted in `skipped`.
    static std::vector<Recent> parse(std::string_view text, std::size_t* skipped = nullptr);

    std::vector<Recent> list(std::size_t limit) const;
    std::expected<void, Error> touch(std::string_view path, std::string_view app, std::string_view title,
                                     std::uint64_t now);
    std::expected<bool, Error> pin(std::string_view path, bool pinned);
    std::expected<bool, Error> remove(std::string_view path);

    const std::filesystem::path& file() const { return file_; }
    // "recent.tsv.damaged" beside the list; later damages go to ".damaged.2"
    // and so on, up to MAX_DAMAGED_COPIES (`nth` from 1).
    std::filesystem::path damaged_copy(unsigned nth = 1) const;

  private:
    RecentStore(std::filesystem::path file, std::vector<Recent> entries, bool damaged)
        : file_(std::move(file)), entries_(std::move(entries)), damaged_(damaged) {}
    std::expected<void, Error> commit(std::vector<Recent> entries);

    std::filesystem::path file_;
    std::vector<Recent> entries_;
    // The file on disk has lines that were skipped; the next commit keeps
    // it beside the new one first.
    bool damaged_ = false;
};

// TAB, LF and CR each become one space: the file has no escapes.
std::string clean(std::string_view text);
// Two paths name one document. The file system here tells letter case apart,
// so the texts must be equal.
bool same_path(std::string_view a, std::string_view b);
// Pinned first, then the newest first, stably; then the oldest unpinned
// entries beyond MAX_RECENT dropped.
void sort_and_trim(std::vector<Recent>& entries);
// The text a commit writes.
std::string render(const std::vector<Recent>& entries);

}  // namespace tavrinel_broker
