#pragma once
// The system calls beneath the file layer, and the emulation of what the layer
// keeps for a file that Linux has no place for: the attribute word and the
// creation time live in extended attributes, named streams are the file's
// "user." extended attributes, and the security is owner, group, mode, the
// POSIX access ACL and any "security." labels.

#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tavrinel-file-platform/io_error.h"

namespace tavrinel_file_platform::posix {

inline constexpr std::uint32_t ATTRIBUTE_READ_ONLY = 0x1;
inline constexpr std::uint32_t ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr std::uint32_t ATTRIBUTE_DEVICE = 0x40;
inline constexpr std::uint32_t ATTRIBUTE_NORMAL = 0x80;
inline constexpr std::uint32_t ATTRIBUTE_COMPRESSED = 0x800;
inline constexpr std::uint32_t ATTRIBUTE_ENCRYPTED = 0x4000;
// Linux-only: immutable or append-only files, or metadata in an extended
// attribute this layer cannot carry; never saved in place.
inline constexpr std::uint32_t ATTRIBUTE_UNPRESERVABLE = 0x80000000;
// read-only, hidden, system, archive, normal, temporary, offline, not indexed
inline constexpr std::uint32_t PRESERVABLE_ATTRIBUTES = 0x31A7;
// hidden, system, archive, temporary, offline, not indexed
inline constexpr std::uint32_t COPIED_ATTRIBUTES = 0x3126;

inline constexpr char ATTRIBUTES_XATTR[] = "user.tavrinel.attributes";
inline constexpr char CREATION_XATTR[] = "user.tavrinel.creation";
inline constexpr char ACL_XATTR[] = "system.posix_acl_access";

// The kernel's cap on one extended attribute's value (XATTR_SIZE_MAX).
inline constexpr std::size_t MAX_XATTR_VALUE = 65536;
// The kernel's cap on a file's list of extended-attribute names (XATTR_LIST_MAX).
inline constexpr std::size_t MAX_XATTR_LIST = 65536;

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

using Xattr = std::pair<std::string, std::string>;

struct FileSecurity {
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;                 // permission bits with set-id and sticky bits
    std::optional<std::string> acl;  // the access ACL as the kernel stores it
    std::vector<Xattr> label;        // "security." attributes, sorted by name
    bool operator==(const FileSecurity&) const = default;
};

std::expected<FileIdentity, IoError> identity(int fd);
// The identity of a folder entry itself, not following a link.
std::expected<FileIdentity, IoError> identity_at(int dir_fd, const std::string& name);

// The attribute word of an open file or of the file a path leads to.
std::expected<std::uint32_t, IoError> attributes(int fd);
std::expected<std::uint32_t, IoError> path_attributes(const std::string& path);

std::expected<std::vector<std::string>, IoError> xattr_names(int fd);
std::expected<std::optional<std::string>, IoError> get_xattr(int fd, const std::string& name);
std::expected<void, IoError> set_xattr(int fd, const std::string& name, const std::string& value);
std::expected<void, IoError> remove_xattr(int fd, const std::string& name);

// Creation time in nanoseconds since 1970: the carried value, else the file
// system's birth time, else none.
std::expected<std::optional<std::int64_t>, IoError> creation_time(int fd);

std::expected<FileSecurity, IoError> security(int fd);
// Owner, group, mode, ACL and labels of `from` onto the file, then read back and compared.
std::expected<void, IoError> copy_security(const FileSecurity& from, int fd);
// Drops an inherited ACL and leaves owner-only read and write.
std::expected<void, IoError> make_owner_only(int fd);
// Owned by the effective user, no access for group or others, no ACL, on a
// file system that keeps permissions.
std::expected<void, IoError> verify_private(int fd);

// Refuses a file whose metadata cannot be carried over (first refusal wins):
// hard links, attributes outside the preservable set, read-only.
std::expected<void, IoError> validate_file(int fd);

}  // namespace tavrinel_file_platform::posix
