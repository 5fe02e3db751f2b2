#pragma once
// The user's custom word list "custom.dic" in a dictionaries folder, and the
// folder's write lock. Every program that adds words goes through here, so
// the start centre, the word processor and the spreadsheet agree on the file
// and serialise on one lock. Nothing is kept between calls: each operation
// reads what it needs and compares what it read before it acts.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_core::dictionary_store {

inline constexpr std::size_t MAX_FILE_BYTES = 0x40000;
// One byte past the limit tells "exactly at the limit" from "too large".
inline constexpr std::size_t READ_BYTES = MAX_FILE_BYTES + 1;
inline constexpr std::size_t MAX_WORDS = 4096;
inline constexpr std::size_t MAX_WORD_BYTES = 1024;
inline constexpr std::string_view CUSTOM_FILE = "custom.dic";
inline constexpr std::string_view LOCK_FILE = ".custom.dic.lock";
inline constexpr std::string_view PAYLOAD_PREFIX = ".custom.dic.intent-";

inline constexpr std::string_view INVALID_TEXT = "invalid or oversized dictionary";
inline constexpr std::string_view CONFLICT_TEXT = "dictionary source changed; refresh before a new action";

enum class ErrorKind : std::uint8_t {
    InvalidData,  // a limit, a malformed file, something that is not a plain folder or file
    Conflict,     // the folder or the file changed between two reads
    Io,           // the system refused; `text` is its message
};

struct Error {
    ErrorKind kind = ErrorKind::InvalidData;
    std::string text;
    int os_code = 0;  // errno when a system call failed, else 0

    bool operator==(const Error&) const = default;
};

Error invalid();
Error conflict();

// A folder is the same folder while its identity holds.
struct FolderStamp {
    std::uint64_t device = 0, inode = 0;
    bool operator==(const FolderStamp&) const = default;
};

// A file is unchanged while its identity, size and change times hold.
struct FileStamp {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modified_ns = 0, changed_ns = 0;
    bool operator==(const FileStamp&) const = default;
};

// What one read saw.
struct Source {
    std::optional<FolderStamp> folder;
    std::optional<FileStamp> file;
    std::string bytes;
    bool operator==(const Source&) const = default;
};

struct Custom {
    Source source;
    std::vector<std::string> words;  // file order, no repeats
};

struct Commit {
    Custom custom;
    bool durable = false;  // the final flush reached the device
};

// Nothing for 1 to 1024 bytes of UTF-8 without surrounding white space and
// without control characters (below U+0020, U+007F to U+009F).
std::expected<void, Error> validate_word(std::string_view word);

// The words of the file's bytes: LF lines, a CR before the LF dropped, each
// line trimmed, blank lines skipped, repeats dropped.
std::expected<std::vector<std::string>, Error> parse(std::string_view bytes);

// A missing folder or file gives no words; links, FIFOs and anything but a
// plain folder and a regular file are refused without being opened.
std::expected<Custom, Error> read_custom(const std::filesystem::path& folder);

// Creates the folder and its parents; it must then be a plain folder.
std::expected<void, Error> ensure(const std::filesystem::path& folder);

// The folder's write lock, held until destroyed. A lock held by anyone else,
// in this process or another, fails at once.
class Lock {
  public:
    Lock(Lock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Lock& operator=(Lock&&) = delete;
    ~Lock();

  private:
    friend std::expected<Lock, Error> lock(const std::filesystem::path& folder);
    explicit Lock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

std::expected<Lock, Error> lock(const std::filesystem::path& folder);

// Appends the word unless present and replaces the file in one rename; the
// folder must still be the one of `expected`. Called with the lock held.
std::expected<Commit, Error> add_locked(const std::filesystem::path& folder, const Lock& held,
                                        const FolderStamp& expected, std::string_view word);

// Writes `words` as the whole list when `base` is still what the folder
// holds: each word and an LF, or no file for an empty list.
std::expected<Commit, Error> commit(const std::filesystem::path& folder, const Lock& held, const Custom& base,
                                    const std::vector<std::string>& words);

}  // namespace tavrinel_core::dictionary_store
