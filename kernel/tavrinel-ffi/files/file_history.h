#pragma once
// The earlier versions of a document file, kept in a folder beside it: at
// most 20 entries and 256 MiB, newest first, each named after its time, a
// version-7 identifier and the SHA-256 of its content. An encrypted save
// removes every readable earlier version.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-ffi/files/error.h"
#include "tavrinel-ffi/files/paths.h"

namespace tavrinel_ffi::file_history {

using saved_file::Error;
using saved_file::Path;
using Bytes = std::span<const std::uint8_t>;

inline constexpr std::size_t MAX_ENTRIES = 20;
inline constexpr std::uint64_t MAX_BYTES = 268'435'456;
inline constexpr std::size_t TIME_DIGITS = 20;
inline constexpr std::size_t ID_DIGITS = 32;
inline constexpr std::size_t DIGEST_DIGITS = 64;
inline constexpr int MAX_RESTORED_COPIES = 1000;

inline constexpr char NOT_DIRECTORY_TEXT[] = "History is not a regular directory";
inline constexpr char NONREGULAR_TEXT[] = "History contains a nonregular file";
inline constexpr char SIZE_OVERFLOW_TEXT[] = "History size overflow";
inline constexpr char OVER_LIMIT_TEXT[] = "History exceeds its storage limit";
inline constexpr char BAD_NAME_TEXT[] = "Invalid history entry name";
inline constexpr char BAD_TIME_TEXT[] = "Invalid history timestamp";
inline constexpr char ENTRY_CHANGED_TEXT[] = "History entry changed or is not a regular file";
inline constexpr char CHECKSUM_TEXT[] = "History checksum mismatch";
inline constexpr char NO_QUOTA_TEXT[] = "History quota is unavailable";
inline constexpr char NO_RESTORE_NAME_TEXT[] = "No free restored-copy name";
inline constexpr char CLOCK_TEXT[] = "System clock is before 1970";
inline constexpr char RESTORED_WORD[] = "восстановлено";

struct Entry {
    std::string name;
    std::uint64_t time = 0;  // milliseconds since 1970
    std::uint64_t size = 0;
    bool operator==(const Entry&) const = default;
};

// Called by the save under the file's save lock, before the file is replaced.
std::expected<void, Error> before_save(const Path& target, std::optional<Bytes> previous, Bytes next);
// The previous version already in the history folder under a temporary
// name (a link to the old file, or its copy); the entry is made by renaming
// it, and a caller removes what is still at `path` afterwards.
struct Staged {
    Path path;
    saved_file::Digest digest{};
    std::uint64_t size = 0;
};
// An encrypted document: its save keeps no readable earlier version.
bool sealed(Bytes bytes);
// A temporary name in the history folder beside `target` (the folder made).
std::expected<Path, Error> stage_path(const Path& target);
std::expected<void, Error> keep_staged(const Path& target, const Staged& previous, Bytes next,
                                       const saved_file::Digest& next_digest);
std::expected<std::vector<Entry>, Error> list(const Path& path);
// The path of the new file beside the document.
std::expected<Path, Error> restore_copy(const Path& path, const Entry& entry);

// ".quobrix-history-" and the SHA-256 of the file name's bytes as they are.
Path directory(const Path& file);
std::expected<std::vector<Entry>, Error> entries(const Path& folder);
std::expected<Entry, Error> parse(std::string_view name, std::uint64_t size);
std::expected<std::vector<std::uint8_t>, Error> read_entry(const Path& folder, const Entry& entry);
std::string digest(Bytes bytes);
std::expected<bool, Error> ensure_directory(const Path& folder, bool create);

// "<20-digit time>-<32 hex id>-<64 hex digest>"
std::string entry_name(std::uint64_t time, std::string_view id_hex, std::string_view digest_hex);

}  // namespace tavrinel_ffi::file_history
