/*
 * Lists the user extended attributes of an open file and copies them to another, leaving out two
 * names reserved for other records. The copy works from a list taken earlier and holds both files
 * to it: a source or target that does not match turns the copy into an error. Streams written
 * before an error stay on the target.
 */
#include "tavrinel-file-platform/streams.h"

#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>

#include "tavrinel-base/try.h"
#include "tavrinel-file-platform/messages.h"
#include "tavrinel-file-platform/posix.h"

namespace tavrinel_file_platform::streams {

namespace {

bool is_stream(const std::string& name) {
    return name.rfind("user.", 0) == 0 && name != posix::ATTRIBUTES_XATTR && name != posix::CREATION_XATTR;
}

std::unexpected<IoError> changed() {
    return std::unexpected(io_error(IoKind::InvalidData, messages::STREAM_CHANGED));
}

// No room in the file system's attribute space, or no support for user
// attributes: the stream cannot be carried.
bool cannot_carry(int err) {
    return err == ENOSPC || err == E2BIG || err == ENOTSUP || err == ERANGE;
}

}  // namespace

std::expected<std::vector<Stream>, IoError> inventory(int fd) {
    TAVRINEL_LET(names, posix::xattr_names(fd));
    std::vector<Stream> out;
    for (const std::string& name : names) {
        if (!is_stream(name)) continue;
        TAVRINEL_LET(value, posix::get_xattr(fd, name));
        if (!value) continue;  // removed since the listing
        out.push_back(Stream{name, (value)->size()});
    }
    // copy_streams compares whole lists, so the order must not depend on how the system happens to
    // list the names.
    std::sort(out.begin(), out.end(), [](const Stream& a, const Stream& b) { return a.name < b.name; });
    return out;
}

std::expected<void, IoError> copy_streams(int from_fd, int to_fd, const std::vector<Stream>& streams) {
    for (const Stream& stream : streams) {
        TAVRINEL_LET(value, posix::get_xattr(from_fd, stream.name));
        if (!value || (value)->size() != stream.size) return changed();
        // XATTR_CREATE refuses a name the target already has, so nothing there is overwritten;
        // that error goes out as the system's own.
        if (fsetxattr(to_fd, stream.name.c_str(), (value)->data(), (value)->size(), XATTR_CREATE) != 0) {
            if (cannot_carry(errno)) return std::unexpected(io_error(IoKind::Unsupported, messages::metadata));
            return std::unexpected(os_error(errno));
        }
        // The second read catches a value altered or removed while it was being written.
        TAVRINEL_LET(again, posix::get_xattr(from_fd, stream.name));
        if (again != value) return changed();
    }
    // A stream added to the source meanwhile, or an extra one on the target, shows up in these
    // fresh lists.
    TAVRINEL_LET(source_after, inventory(from_fd));
    TAVRINEL_LET(target_after, inventory(to_fd));
    if (source_after != streams || target_after != streams) {
        return std::unexpected(io_error(IoKind::Unsupported, messages::metadata));
    }
    return {};
}

}  // namespace tavrinel_file_platform::streams
