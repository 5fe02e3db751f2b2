#pragma once
// Where the broker's files live, the broker's address, its nonce, and the few
// file operations the stores above need. With transport.h, the only module
// that calls the system.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "tavrinel-broker/error.h"
#include "tavrinel-core/profile.h"

namespace tavrinel_broker {

// The profile folder's rule is the kernel's, shared with the recovery copies.
using tavrinel_core::profile::Env;
using tavrinel_core::profile::process_env;
using tavrinel_core::profile::profile_dir;

std::uint64_t fnv1a64(std::string_view bytes);

// "quobrix-" and the 16 hexadecimal digits of FNV-1a 64 over the user name
// (empty when absent or not UTF-8), "|" and the profile path as text.
std::string broker_name(const std::optional<std::string>& user, const std::filesystem::path& profile);

// "$XDG_RUNTIME_DIR" when it is absolute and a folder of `uid` with mode 0700,
// else "/tmp/quobrix-<uid>".
std::filesystem::path socket_folder(const Env& env, unsigned uid);

// The socket path of the broker of this user ("USERNAME") and profile.
std::filesystem::path broker_addr(const std::filesystem::path& profile);
std::filesystem::path broker_addr(const std::filesystem::path& profile, const Env& env, unsigned uid);

// Creates the folder 0700 when it is missing, then accepts it only when it is
// a folder (not a link) of this user without group or other permissions.
std::expected<void, Error> ensure_private_folder(const std::filesystem::path& folder);

// mkdir -p with 0700 for every folder it creates; existing ones are left as
// they are (a profile named by the user may be a folder the user shares).
std::expected<void, Error> create_folders(const std::filesystem::path& folder);

// Draws a new nonce, stores it as "broker.nonce" (0600, through
// "broker.nonce.tmp", links refused) in the profile folder, which is created
// 0700 when missing, and returns it.
std::expected<std::string, Error> new_nonce(const std::filesystem::path& profile);
// The nonce a running broker stored, white space at both ends removed.
std::expected<std::string, Error> read_nonce(const std::filesystem::path& profile);
// Far beyond the 64 digits a broker writes.
inline constexpr std::uint64_t MAX_NONCE_FILE = 4096;
inline constexpr std::string_view NONCE_FILE = "broker.nonce";
inline constexpr std::string_view NONCE_STAGING = "broker.nonce.tmp";

// An absolute path made lexically, without touching the file system.
std::filesystem::path full_path(const std::filesystem::path& path);

// The last component of a path, trailing "/" ignored; nullopt when there is
// none or it is "." or "..".
std::optional<std::string_view> file_name_of(std::string_view path);

// Invalid UTF-8 becomes U+FFFD.
std::string display_text(std::string_view bytes);

struct FileStatus {
    bool regular = false;
    std::uint64_t size = 0;
};

// An open file; closed when dropped.
class File {
  public:
    // For reading without waiting: a FIFO or a device cannot stall the caller.
    static std::expected<File, Error> open_nonblocking(const std::filesystem::path& path);
    // For writing a file that must not exist yet; mode 0600, links refused.
    static std::expected<File, Error> create_new(const std::filesystem::path& path);
    // Created or truncated for writing with mode 0600; links and files of
    // other users refused.
    static std::expected<File, Error> create_private(const std::filesystem::path& path);
    static File adopt(int fd) { return File(fd); }

    File(File&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    File& operator=(File&&) = delete;
    ~File();

    std::expected<FileStatus, Error> status() const;
    // One read at `offset`; fewer bytes than asked near the end.
    std::expected<std::size_t, Error> read_once(std::uint64_t offset, std::span<std::uint8_t> buffer) const;
    // Reads until the buffer is full or the file ends.
    std::expected<std::size_t, Error> read_at(std::uint64_t offset, std::span<std::uint8_t> buffer) const;
    std::expected<void, Error> write_all(std::span<const std::uint8_t> bytes);
    std::expected<void, Error> sync();
    std::expected<void, Error> close();

  private:
    explicit File(int fd) : fd_(fd) {}
    int fd_;
};

// The whole file, refused when it is larger than `cap`.
std::expected<std::string, Error> read_file(const std::filesystem::path& path, std::uint64_t cap);
std::expected<void, Error> rename_file(const std::filesystem::path& from, const std::filesystem::path& to);
void remove_file(const std::filesystem::path& path);
std::expected<void, Error> sync_folder(const std::filesystem::path& folder);
// A regular file itself, not a link to one.
bool is_plain_file(const std::filesystem::path& path);
unsigned process_id();

}  // namespace tavrinel_broker
