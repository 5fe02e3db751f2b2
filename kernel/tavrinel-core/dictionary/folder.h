#pragma once
// What the custom list, its receipts and its journal share about the one
// dictionaries folder: the error values, the stamps that identify a folder
// and a file version, the open-file check, the reopen-and-flush, the guard of
// a file made but not yet published, the journal's names and id rule, its
// checksum, and the careful reads that trust bytes only when the metadata
// before and after agree. Nothing here takes the folder's lock.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tavrinel-base/byte_order.h"
#include "tavrinel-file-platform/platform.h"

namespace tavrinel_core::dictionary_store {

namespace fp = tavrinel_file_platform;
using fp::Platform;

inline constexpr std::string_view INVALID_TEXT = "invalid or oversized dictionary";
inline constexpr std::string_view CONFLICT_TEXT = "dictionary source changed; refresh before a new action";

enum class ErrorKind : std::uint8_t {
    InvalidData,   // a limit, a broken format, an entry of the wrong kind
    Conflict,      // of kind invalid input: something is no longer what was read
    InvalidInput,  // a request that can never succeed, such as a move across folders
    WouldBlock,    // the journal's queue of pending changes is full
    Other,         // a flush that could not be confirmed, a path without parent or leaf
    Io,            // the system refused; `io` and `os_code` say how
};

struct Error {
    ErrorKind kind = ErrorKind::InvalidData;
    std::string text;  // the English phrase records and replies carry
    int os_code = 0;   // errno when a system call failed, else 0
    fp::IoKind io = fp::IoKind::Other;

    // "русский / English" for the user.
    std::string display() const;
    bool operator==(const Error&) const = default;
};

Error invalid();
Error conflict();
Error make_error(ErrorKind kind, std::string_view text);
Error from_io(const fp::IoError& error);
bool is_not_found(const Error& error);

// The folder's birth time (100-ns units since 1601) where the file system
// keeps one, else its inode number; then a reserved 0.
struct FolderStamp {
    std::uint64_t created = 0;
    std::uint64_t reserved = 0;
    bool operator==(const FolderStamp&) const = default;
};

// Birth time or 0, modification time, size, change time, inode, device and a
// reserved 0: records store the seven values in this order.
struct FileStamp {
    std::uint64_t created = 0, modified = 0, size = 0, changed = 0, inode = 0, device = 0, reserved = 0;
    std::array<std::uint64_t, 7> values() const { return {created, modified, size, changed, inode, device, reserved}; }
    static FileStamp from_values(const std::array<std::uint64_t, 7>& v);
    bool operator==(const FileStamp&) const = default;
};

FolderStamp folder_stamp(const fp::Status& status);
FileStamp file_stamp(const fp::Status& status);
bool plain_folder(const fp::Status& status);
bool plain_file(const fp::Status& status);

// Nothing for a plain file's handle, else the invalid-data error.
std::expected<void, Error> safe(const fp::Status& status);

// Reopens an existing file and flushes it to the device; true when both
// worked or `enabled` is false. Never an error.
bool sync(const std::filesystem::path& path, bool enabled, const Platform& platform = fp::default_platform());

// A folder flush with the same contract: renames and deletions inside a
// folder reach the device only with it.
bool sync_folder(const std::filesystem::path& folder, const Platform& platform = fp::default_platform());

// The folder itself, opened without passing through a link and still of
// `stamp`: files are made, renamed and removed inside it, so a folder swapped
// for a link between two steps changes nothing elsewhere.
std::expected<fp::File, Error> open_checked(const std::filesystem::path& folder, const FolderStamp& stamp,
                                            const Platform& platform = fp::default_platform());

// Deletes, when dropped armed, a file this process made and has not yet
// published, but only while the name still leads to that file in that folder.
class Pending {
  public:
    static std::expected<Pending, Error> create(const std::filesystem::path& path, const fp::File& handle,
                                                const Platform& platform = fp::default_platform());
    Pending(Pending&& other) noexcept;
    Pending& operator=(Pending&&) = delete;
    ~Pending();
    void disarm() { armed_ = false; }

  private:
    Pending(const Platform& platform) : platform_(&platform) {}
    const Platform* platform_;
    // The parent as it was when the file was made, held open so that the
    // removal happens there whatever the path names by then.
    std::optional<FolderStamp> parent_;
    fp::File folder_;
    std::filesystem::path parent_path_;
    std::string leaf_;
    // The file's birth time with its inode and device: a same-named
    // replacement differs in at least one of them.
    std::uint64_t created_ = 0, inode_ = 0, device_ = 0;
    bool armed_ = false;
};

namespace journal {

// Decimal runs: a process id, nanoseconds and a counter fit well within this.
inline constexpr std::size_t MAX_ID_BYTES = 96;
inline constexpr std::string_view INTENT_PREFIX = ".custom.dic.intent-";
inline constexpr std::string_view INTENT_SUFFIX = ".zqsi";
inline constexpr std::string_view ATTEMPT_SUFFIX = ".attempt";
// The largest intent: a full list as its source and 4,096 words to remove.
inline constexpr std::size_t MAX_INTENT_BYTES = 540'800;
// An attempt record is 84 bytes; the limit leaves room to see a longer file.
inline constexpr std::size_t MAX_ATTEMPT_BYTES = 128;

struct FileSnapshot {
    std::string bytes;
    FileStamp stamp;
    bool operator==(const FileSnapshot&) const = default;
};

struct Record {
    std::string id;
    FolderStamp folder;
    FileSnapshot intent;
    std::optional<FileSnapshot> attempt;
    bool operator==(const Record&) const = default;
};

// Little-endian fields of the journal's records.
inline void put_u32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
inline void put_u64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
inline void put_stamp(std::string& out, const FileStamp& stamp) {
    for (std::uint64_t v : stamp.values()) put_u64(out, v);
}
// The caller has checked that the field lies inside `bytes`.
inline std::uint32_t get_u32(std::string_view bytes, std::size_t at) {
    return tavrinel_base::load_le<std::uint32_t>(reinterpret_cast<const std::uint8_t*>(bytes.data() + at));
}
inline std::uint64_t get_u64(std::string_view bytes, std::size_t at) {
    return tavrinel_base::load_le<std::uint64_t>(reinterpret_cast<const std::uint8_t*>(bytes.data() + at));
}
inline FileStamp get_stamp(std::string_view bytes, std::size_t at) {
    std::array<std::uint64_t, 7> v{};
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = get_u64(bytes, at + 8 * i);
    return FileStamp::from_values(v);
}

// At most 96 bytes: three non-empty runs of ASCII digits joined by "-".
bool valid_id(std::string_view id);
std::expected<std::filesystem::path, Error> path(const std::filesystem::path& folder, std::string_view id);
std::expected<std::filesystem::path, Error> attempt_path(const std::filesystem::path& folder, std::string_view id);
// CRC-32 of zlib and PNG.
std::uint32_t crc32(std::string_view bytes);

// The folder exists as a plain folder with this stamp.
std::expected<void, Error> validate_directory(const std::filesystem::path& folder, const FolderStamp& stamp,
                                              const Platform& platform = fp::default_platform());
// One plain file of at most `limit` bytes with the stamp its bytes belong
// to; the folder is checked after the read.
std::expected<FileSnapshot, Error> read_file(const std::filesystem::path& folder, const FolderStamp& stamp,
                                             const std::filesystem::path& path, std::size_t limit,
                                             const Platform& platform = fp::default_platform());
// Nothing when the id has no attempt file.
std::expected<std::optional<FileSnapshot>, Error> read_attempt(const std::filesystem::path& folder,
                                                               const FolderStamp& stamp, std::string_view id,
                                                               const Platform& platform = fp::default_platform());
// A missing intent file is the platform's not-found error.
std::expected<Record, Error> read_record(const std::filesystem::path& folder, const FolderStamp& stamp,
                                         std::string_view id, const Platform& platform = fp::default_platform());
// The intent file is still exactly the record's.
std::expected<void, Error> validate_record(const std::filesystem::path& folder, const Record& record,
                                           const Platform& platform = fp::default_platform());

}  // namespace journal

}  // namespace tavrinel_core::dictionary_store
