/*
 * Reads and writes file metadata through Linux descriptors and turns it into the attribute word,
 * creation time and security record that the layer works with. The word is gathered from three
 * sources, the mode, the inode flags and the extended attributes, and their bits are ORed
 * together. Lists and values of extended attributes go through a query, allocate, read loop that
 * tolerates a concurrent change. validate_file combines these readers into a decision before a
 * save, while copy_security writes a record onto a file and proves it by reading it back.
 */
#include "tavrinel-file-platform/posix.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tavrinel-base/byte_order.h"
#include "tavrinel-base/try.h"
#include "tavrinel-file-platform/messages.h"

namespace tavrinel_file_platform::posix {

namespace {

// Growing values between the size query and the read are retried this often.
constexpr int XATTR_READ_ATTEMPTS = 4;

// Call it directly after the failed system call, because any call in between may overwrite errno.
std::unexpected<IoError> fail_errno() {
    return std::unexpected(os_error(errno));
}
std::unexpected<IoError> fail_metadata() {
    return std::unexpected(io_error(IoKind::Unsupported, messages::metadata));
}

bool starts_with(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

bool no_such_attribute(int err) {
    return err == ENODATA || err == ENOTSUP;
}

// Whether the layer carries an extended attribute to a replacement: the ACL,
// labels and "user." attributes; anything else would be lost.
bool carried(const std::string& name) {
    return name == ACL_XATTR || starts_with(name, "security.") || starts_with(name, "user.");
}

// Cuts the kernel's NUL-separated list into names. For "a\0b\0" the cuts fall at 1 and 3, giving
// "a" and "b"; empty pieces are dropped and a last name without a NUL is still kept.
std::expected<std::vector<std::string>, IoError> split_names(const std::string& list) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find('\0', start);
        if (end == std::string::npos) end = list.size();
        if (end > start) names.emplace_back(list, start, end - start);
        start = end + 1;
    }
    return names;
}

// Asks for the size with a null buffer, then reads. ERANGE on the read means the list grew in
// between, so the size is asked again; after four such rounds ERANGE itself is returned. A file
// system without extended attributes yields an empty list, not an error.
std::expected<std::string, IoError> read_name_list(auto&& list_call) {
    for (int attempt = 0; attempt < XATTR_READ_ATTEMPTS; ++attempt) {
        ssize_t size = list_call(nullptr, 0);
        if (size < 0) {
            if (errno == ENOTSUP) return std::string();
            return fail_errno();
        }
        if (static_cast<std::size_t>(size) > MAX_XATTR_LIST) return fail_metadata();
        std::string buffer(static_cast<std::size_t>(size), '\0');
        ssize_t got = list_call(buffer.data(), buffer.size());
        if (got >= 0) {
            // The list may have shrunk since the size query; without the trim, stale NUL padding
            // would stay at the end.
            buffer.resize(static_cast<std::size_t>(got));
            return buffer;
        }
        if (errno != ERANGE) return fail_errno();
    }
    return std::unexpected(os_error(ERANGE));
}

// Read-only means that no one has a write bit: 0444 sets it, 0200 does not. Whatever is neither a
// directory nor a regular file counts as a device.
std::uint32_t word_from_mode(mode_t mode) {
    std::uint32_t a = 0;
    if (S_ISDIR(mode)) {
        a |= ATTRIBUTE_DIRECTORY;
    } else if (!S_ISREG(mode)) {
        a |= ATTRIBUTE_DEVICE;
    }
    if ((mode & 0222) == 0) a |= ATTRIBUTE_READ_ONLY;
    return a;
}

// One name that cannot be carried marks the whole file as unpreservable. A record of the wrong
// length does the same and its bytes are ignored.
std::expected<std::uint32_t, IoError> word_from_xattrs(const std::vector<std::string>& names,
                                                       std::optional<std::string> record) {
    std::uint32_t a = 0;
    for (const std::string& name : names) {
        if (!carried(name)) a |= ATTRIBUTE_UNPRESERVABLE;
    }
    if (record) {
        if (record->size() != 4) return a | ATTRIBUTE_UNPRESERVABLE;
        // Low byte first: 22 01 00 00 (hex) gives 0x22 | 0x01 << 8 = 0x122. The cast to uint8_t
        // keeps a byte of 0x80 or more from being sign-extended into the higher bits.
        for (int i = 0; i < 4; ++i) a |= std::uint32_t(static_cast<std::uint8_t>((*record)[i])) << (8 * i);
    }
    return a;
}

std::uint32_t word_from_inode_flags(int fd) {
    int flags = 0;
    if (ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) return 0;  // file systems without inode flags
    std::uint32_t a = 0;
    if (flags & FS_COMPR_FL) a |= ATTRIBUTE_COMPRESSED;
    if (flags & FS_ENCRYPT_FL) a |= ATTRIBUTE_ENCRYPTED;
    if (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) a |= ATTRIBUTE_UNPRESERVABLE;
    return a;
}

std::uint32_t normal_if_none(std::uint32_t a) {
    return a == 0 ? ATTRIBUTE_NORMAL : a;
}

}  // namespace

std::expected<FileIdentity, IoError> identity(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return fail_errno();
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::expected<FileIdentity, IoError> identity_at(int dir_fd, const std::string& name) {
    struct stat st {};
    if (fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return fail_errno();
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::expected<std::vector<std::string>, IoError> xattr_names(int fd) {
    auto list = read_name_list([fd](char* buffer, std::size_t size) { return flistxattr(fd, buffer, size); });
    if (!list) return std::unexpected(list.error());
    return split_names(*list);
}

// An absent attribute gives nullopt, an existing empty one gives an empty string. An attribute
// that vanishes between the two calls also counts as absent.
std::expected<std::optional<std::string>, IoError> get_xattr(int fd, const std::string& name) {
    for (int attempt = 0; attempt < XATTR_READ_ATTEMPTS; ++attempt) {
        ssize_t size = fgetxattr(fd, name.c_str(), nullptr, 0);
        if (size < 0) {
            if (no_such_attribute(errno)) return std::nullopt;
            return fail_errno();
        }
        if (static_cast<std::size_t>(size) > MAX_XATTR_VALUE) return fail_metadata();
        std::string value(static_cast<std::size_t>(size), '\0');
        ssize_t got = fgetxattr(fd, name.c_str(), value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return value;
        }
        if (no_such_attribute(errno)) return std::nullopt;
        if (errno != ERANGE) return fail_errno();
    }
    return std::unexpected(os_error(ERANGE));
}

// Flag 0 creates the attribute or replaces an existing value.
std::expected<void, IoError> set_xattr(int fd, const std::string& name, const std::string& value) {
    if (fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0) return fail_errno();
    return {};
}

// An attribute that is already absent counts as removed, so callers need not look first.
std::expected<void, IoError> remove_xattr(int fd, const std::string& name) {
    if (fremovexattr(fd, name.c_str()) != 0 && !no_such_attribute(errno)) return fail_errno();
    return {};
}

std::expected<std::uint32_t, IoError> attributes(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return fail_errno();
    std::uint32_t a = word_from_mode(st.st_mode);
    // Inode flags are read for regular files only; other kinds are described by mode and extended
    // attributes.
    if (S_ISREG(st.st_mode)) a |= word_from_inode_flags(fd);
    TAVRINEL_LET(names, xattr_names(fd));
    TAVRINEL_LET(record, get_xattr(fd, ATTRIBUTES_XATTR));
    TAVRINEL_LET(extra, word_from_xattrs(names, record));
    return normal_if_none(a | extra);
}

// Follows links, and unlike the descriptor version does not look at inode flags, so compression,
// encryption and immutability do not show up in this result.
std::expected<std::uint32_t, IoError> path_attributes(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return fail_errno();
    std::uint32_t a = word_from_mode(st.st_mode);
    auto list =
        read_name_list([&path](char* buffer, std::size_t size) { return listxattr(path.c_str(), buffer, size); });
    if (!list) return std::unexpected(list.error());
    auto names = split_names(*list);
    std::optional<std::string> record;
    // A valid record has 4 bytes. One of 5 to 8 still fits and is rejected by its length in
    // word_from_xattrs; a longer one fails with ERANGE and becomes an empty record, which is
    // rejected in the same way.
    char value[8];
    ssize_t got = getxattr(path.c_str(), ATTRIBUTES_XATTR, value, sizeof value);
    if (got >= 0) {
        record.emplace(value, static_cast<std::size_t>(got));
    } else if (errno == ERANGE) {
        record.emplace();  // longer than any valid record
    } else if (!no_such_attribute(errno)) {
        return fail_errno();
    }
    TAVRINEL_LET(extra, word_from_xattrs(*names, record));
    return normal_if_none(a | extra);
}

// The carried record wins over the file system, since a replacement file has a birth time of its
// own. A record that is not 8 bytes long is an error and does not fall back to statx.
std::expected<std::optional<std::int64_t>, IoError> creation_time(int fd) {
    TAVRINEL_LET(record, get_xattr(fd, CREATION_XATTR));
    if (record) {
        if ((record)->size() != 8) return fail_metadata();
        return static_cast<std::int64_t>(
            tavrinel_base::load_le64(reinterpret_cast<const std::uint8_t*>((record)->data())));
    }
    struct statx sx {};
    if (statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &sx) != 0) {
        if (errno == ENOSYS) return std::nullopt;
        return fail_errno();
    }
    // A successful statx may still lack a birth time; the mask tells whether the field was filled.
    if (!(sx.stx_mask & STATX_BTIME)) return std::nullopt;
    return std::int64_t(sx.stx_btime.tv_sec) * 1'000'000'000 + sx.stx_btime.tv_nsec;
}

std::expected<FileSecurity, IoError> security(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return fail_errno();
    FileSecurity s;
    s.owner = st.st_uid;
    s.group = st.st_gid;
    s.mode = st.st_mode & 07777;
    auto acl = get_xattr(fd, ACL_XATTR);
    if (!acl) return std::unexpected(acl.error());
    s.acl = std::move(*acl);
    TAVRINEL_LET(names, xattr_names(fd));
    for (const std::string& name : names) {
        if (!starts_with(name, "security.")) continue;
        TAVRINEL_LET(value, get_xattr(fd, name));
        if (value) s.label.emplace_back(name, std::move(*value));
    }
    // The kernel promises no order for names, and the comparison of two records goes element by
    // element.
    std::sort(s.label.begin(), s.label.end());
    return s;
}

std::expected<void, IoError> copy_security(const FileSecurity& from, int fd) {
    TAVRINEL_LET(current, security(fd));
    // Skipped when nothing differs, as changing the owner normally needs privileges that an
    // ordinary user lacks.
    if (current.owner != from.owner || current.group != from.group) {
        if (fchown(fd, from.owner, from.group) != 0) return fail_errno();
    }
    // After the owner: changing it clears the set-id bits.
    if (fchmod(fd, from.mode) != 0) return fail_errno();
    if (from.acl) {
        if (auto r = set_xattr(fd, ACL_XATTR, *from.acl); !r) return r;
    } else if (current.acl) {
        if (auto r = remove_xattr(fd, ACL_XATTR); !r) return r;
    }
    for (const Xattr& label : from.label) {
        // Labels that already match in name and value are not written again, which spares a call
        // that may need privileges.
        if (std::find(current.label.begin(), current.label.end(), label) != current.label.end()) continue;
        if (auto r = set_xattr(fd, label.first, label.second); !r) return r;
    }
    for (const Xattr& label : current.label) {
        // Names alone are compared here, because differing values were overwritten in the loop
        // above.
        bool kept =
            std::any_of(from.label.begin(), from.label.end(), [&](const Xattr& x) { return x.first == label.first; });
        if (!kept) {
            if (auto r = remove_xattr(fd, label.first); !r) return r;
        }
    }
    // Successful calls alone are not taken as proof; any remaining difference in owner, group,
    // mode, ACL or labels is refused.
    TAVRINEL_LET(after, security(fd));
    if (!(after == from)) return fail_metadata();
    return {};
}

// Removing the ACL is a step of its own because fchmod would leave its named entries in place.
std::expected<void, IoError> make_owner_only(int fd) {
    if (auto r = remove_xattr(fd, ACL_XATTR); !r) return r;
    if (fchmod(fd, 0600) != 0) return fail_errno();
    return {};
}

std::expected<void, IoError> verify_private(int fd) {
    TAVRINEL_LET(s, security(fd));
    // A file system that does not keep permissions (FAT) shows other bits here.
    if (s.owner != geteuid() || (s.mode & 077) != 0 || s.acl) return fail_metadata();
    return {};
}

std::expected<void, IoError> validate_file(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return fail_errno();
    // Directories are exempt from the link count, which subdirectories can raise. They are still
    // refused below, since 0x10 lies outside PRESERVABLE_ATTRIBUTES.
    if (!S_ISDIR(st.st_mode) && st.st_nlink > 1) {
        return std::unexpected(io_error(IoKind::Unsupported, messages::HARD_LINK));
    }
    TAVRINEL_LET(a, attributes(fd));
    if (a & ~PRESERVABLE_ATTRIBUTES) return fail_metadata();
    if (a & ATTRIBUTE_READ_ONLY) return std::unexpected(io_error(IoKind::PermissionDenied, messages::READ_ONLY));
    // The value is discarded; the call only makes sure that the security can be read before a save
    // depends on it.
    TAVRINEL_TRY(security(fd));
    return {};
}

}  // namespace tavrinel_file_platform::posix
