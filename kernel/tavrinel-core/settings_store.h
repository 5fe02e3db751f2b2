#pragma once
// The shared settings file ("settings.tsv"): its limits, its check, its safe
// read and its one writer. Every program reads and writes the file through
// here, so all agree on what a valid file is and no write loses another's key.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "tavrinel-file-platform/platform.h"

namespace tavrinel_core::settings_store {

// Keys compare byte-wise, which is the order of lines in the file.
using Values = std::map<std::string, std::string, std::less<>>;

// The file and every valid map fit in 0x40000 bytes, so a read stays small.
inline constexpr std::size_t MAX_FILE_BYTES = 0x40000;
// One byte past the limit tells "exactly at the limit" from "too large".
inline constexpr std::size_t READ_BYTES = MAX_FILE_BYTES + 1;
inline constexpr std::size_t MAX_ENTRIES = 768;
inline constexpr std::size_t MAX_FAVOURITES = 512;
inline constexpr std::size_t MAX_OTHERS = 256;
inline constexpr std::size_t MAX_KEY_BYTES = 256;
inline constexpr std::size_t MAX_VALUE_BYTES = 0x10000;
// Key + tab + value + line feed over all entries.
inline constexpr std::size_t MAX_SERIALISED_BYTES = 0x40000;
inline constexpr std::string_view FAVOURITE_PREFIX = "template.favorite.";
// The prefix and a SHA-256 in hexadecimal.
inline constexpr std::size_t FAVOURITE_KEY_BYTES = 82;
// How often a writer looks again at a lock another process holds.
inline constexpr std::chrono::milliseconds LOCK_RETRY{20};
// What a window thread waits for the lock before it gives up and says so: a
// hung process holding it must not freeze the window.
inline constexpr std::chrono::milliseconds EDITOR_WAIT{2000};
inline constexpr std::string_view LOCK_EXTENSION = "tsv.lock";
inline constexpr std::string_view TEMPORARY_EXTENSION = "tsv.tmp";

enum class ErrorKind : std::uint8_t {
    // The file or a map breaks the format or a limit.
    InvalidData,
    // The path is a directory, a link or another non-regular entry.
    InvalidInput,
    // The system refused to examine, open, read or write the file.
    Io,
    // The lock stayed held by another process past the caller's wait.
    Busy,
};

struct Error {
    ErrorKind kind = ErrorKind::InvalidData;
    std::string russian;
    std::string english;
    int os_code = 0;  // errno when a system call failed, else 0

    std::string display() const { return russian + " / " + english; }
    bool operator==(const Error&) const = default;
};

Error invalid_settings();
Error not_regular();
Error busy();

// "template.favorite." followed by exactly 64 hexadecimal digits.
bool is_favourite_key(std::string_view key);

// What `validate` judges a map by, as sums an entry at a time: a map that
// changes one entry at a time keeps its tally and judges each change
// without a pass over every entry.
struct Tally {
    std::size_t entries = 0;
    std::size_t favourites = 0;
    // Key + tab + value + line feed over all entries.
    std::size_t bytes = 0;
    // Entries that break a rule of their own: key or value size, a control
    // character, a favourite key or value of the wrong form.
    std::size_t broken = 0;

    static Tally of(const Values& values);
    void add(std::string_view key, std::string_view value);
    void remove(std::string_view key, std::string_view value);
    // The sums `of` gives once `apply_change(values, key, value)` is made,
    // without walking the map.
    void change(const Values& values, std::string_view key, std::string_view value);
    bool valid() const;
    bool operator==(const Tally&) const = default;
};

// Success, or "invalid or oversized settings".
std::expected<void, Error> validate(const Values& values);

// Whether a regular file is there, looking at the entry itself: absent gives
// false; a directory, a link, a FIFO, a socket or a device is refused.
std::expected<bool, Error> regular(const std::filesystem::path& path, const tavrinel_file_platform::Platform& platform =
                                                                          tavrinel_file_platform::default_platform());

// The file's entries; an absent file gives an empty map. The file is opened
// once without following a link and without blocking, checked again through
// the open descriptor and read in one pass of at most READ_BYTES.
std::expected<Values, Error> read_values(
    const std::filesystem::path& path,
    const tavrinel_file_platform::Platform& platform = tavrinel_file_platform::default_platform());

// The entries of the file's bytes, checked as `read_values` checks them.
std::expected<Values, Error> parse(std::string_view bytes);

// A favourite set to "0" is removed; anything else is stored. No limit is checked.
void apply_change(Values& values, std::string_view key, std::string_view value);

// Each entry as key, TAB, value, LF, in key order.
std::string serialise(const Values& values);

// The sibling of a path with its extension replaced: "settings.tsv" and
// "tsv.lock" give "settings.tsv.lock"; a path without one gets it appended.
std::filesystem::path sibling(const std::filesystem::path& path, std::string_view extension);

// The one locked write of a profile file: with its "tsv.lock" sibling held
// (retried every LOCK_RETRY while another process holds it, for at most
// `wait` when one is given), `merge` reads what is there and gives the new
// bytes; they go to a fresh "tsv.tmp" sibling, are flushed, renamed over the
// file and the folder is flushed.
std::expected<void, Error> write_locked(
    const std::filesystem::path& path, const std::function<std::expected<std::string, Error>()>& merge,
    std::optional<std::chrono::milliseconds> wait,
    const tavrinel_file_platform::Platform& platform = tavrinel_file_platform::default_platform());

// Merges the changes into the file under its lock and returns the map as
// written. The start centre's worker passes no wait (its deadline ends it);
// the editors pass EDITOR_WAIT and get `busy` when it runs out.
std::expected<Values, Error> persist(
    const std::filesystem::path& path, const Values& changes,
    std::optional<std::chrono::milliseconds> wait = std::nullopt,
    const tavrinel_file_platform::Platform& platform = tavrinel_file_platform::default_platform());

}  // namespace tavrinel_core::settings_store
