/*
 * Carries out the default file operations by passing each one to the free function of the same
 * name in the enclosing namespace, arguments and result unchanged. A call through a Platform
 * reference reaches the most derived override first; where a derived class has not replaced a
 * step, it lands here and goes on to the system layer. No state, locking or error translation is
 * added on the way, so an IoError arrives as the free function produced it. The shared instance
 * for ordinary use comes from default_platform.
 */
#include "tavrinel-file-platform/platform.h"

namespace tavrinel_file_platform {

// The namespace prefix is needed in this body and in those below: an unqualified entry_info would
// find the member first, and the call would dispatch back to itself without end.
std::expected<EntryInfo, IoError> Platform::entry_info(const std::string& path) const {
    return tavrinel_file_platform::entry_info(path);
}

std::expected<std::uint32_t, IoError> Platform::target_attributes(const std::string& path) const {
    return tavrinel_file_platform::target_attributes(path);
}

std::expected<std::string, IoError> Platform::final_path(const std::string& path) const {
    return tavrinel_file_platform::final_path(path);
}

std::expected<File, IoError> Platform::open_existing(const std::string& path, Access access) const {
    return tavrinel_file_platform::open_existing(path, access);
}

// The flag goes on untouched. No existence check is made at this level, since another process
// could create the file between such a check and the opening.
std::expected<File, IoError> Platform::open_or_create(const std::string& path, bool must_be_new) const {
    return tavrinel_file_platform::open_or_create(path, must_be_new);
}

std::expected<void, IoError> Platform::write_all(const File& file, std::string_view data) const {
    return tavrinel_file_platform::write_all(file, data);
}

std::expected<std::string, IoError> Platform::read_head(const File& file, std::size_t max_bytes) const {
    return tavrinel_file_platform::read_head(file, max_bytes);
}

std::expected<void, IoError> Platform::flush(const File& file) const {
    return tavrinel_file_platform::flush(file);
}

std::expected<void, IoError> Platform::lock_exclusive(const File& file) const {
    return tavrinel_file_platform::lock_exclusive(file);
}

// With no result to return, a failed release cannot be reported to the caller through this call.
void Platform::unlock(const File& file) const {
    tavrinel_file_platform::unlock(file);
}

std::expected<std::vector<std::string>, IoError> Platform::list_directory(const std::string& path) const {
    return tavrinel_file_platform::list_directory(path);
}

std::expected<void, IoError> Platform::remove_file(const std::string& path) const {
    return tavrinel_file_platform::remove_file(path);
}

std::expected<void, IoError> Platform::rename_no_replace(const std::string& from, const std::string& to) const {
    return tavrinel_file_platform::rename_no_replace(from, to);
}

std::expected<FileIdentity, IoError> Platform::identity(const File& file) const {
    return tavrinel_file_platform::identity(file);
}

std::expected<FileIdentity, IoError> Platform::path_identity(const std::string& path) const {
    return tavrinel_file_platform::path_identity(path);
}

std::expected<File, IoError> Platform::create_pending(const std::string& path) const {
    return tavrinel_file_platform::create_pending(path);
}

std::expected<void, IoError> Platform::make_private(const File& file) const {
    return tavrinel_file_platform::make_private(file);
}

std::expected<void, IoError> Platform::validate_file(const File& file) const {
    return tavrinel_file_platform::validate_file(file);
}

// Both parameters have the same type, so swapped arguments would compile: the file being replaced
// comes first, its replacement second.
std::expected<void, IoError> Platform::preserve(const File& old_file, const File& replacement) const {
    return tavrinel_file_platform::preserve(old_file, replacement);
}

// The handle is passed by non-const reference, unlike the File arguments of the other forwards, so
// the callee may alter the caller's object. Code that uses `pending` after the call has to allow
// for that.
std::expected<void, IoError> Platform::commit_pending(File& pending, const std::string& target) const {
    return tavrinel_file_platform::commit_pending(pending, target);
}

std::expected<void, IoError> Platform::discard_pending(const File& pending) const {
    return tavrinel_file_platform::discard_pending(pending);
}

std::expected<Status, IoError> Platform::status_at(const std::string& path) const {
    return tavrinel_file_platform::status_at(path);
}

std::expected<Status, IoError> Platform::status(const File& file) const {
    return tavrinel_file_platform::status(file);
}

std::expected<File, IoError> Platform::open_entry(const std::string& path, bool writable) const {
    return tavrinel_file_platform::open_entry(path, writable);
}

std::expected<File, IoError> Platform::open_folder(const std::string& path) const {
    return tavrinel_file_platform::open_folder(path);
}

std::expected<void, IoError> Platform::flush_folder(const std::string& path) const {
    return tavrinel_file_platform::flush_folder(path);
}

// Two plain strings again, source before target as in rename_no_replace; the compiler cannot catch
// a reversed pair.
std::expected<void, IoError> Platform::rename_replace(const std::string& from, const std::string& to) const {
    return tavrinel_file_platform::rename_replace(from, to);
}

std::expected<void, IoError> Platform::rename_in_folder(const File& folder, const std::string& from,
                                                        const std::string& to) const {
    return tavrinel_file_platform::rename_in_folder(folder, from, to);
}

std::expected<void, IoError> Platform::create_directories(const std::string& path) const {
    return tavrinel_file_platform::create_directories(path);
}

std::expected<void, IoError> Platform::lock_whole(const File& file) const {
    return tavrinel_file_platform::lock_whole(file);
}

std::expected<Status, IoError> Platform::status_in(const File& folder, const std::string& name) const {
    return tavrinel_file_platform::status_in(folder, name);
}

std::expected<File, IoError> Platform::create_in(const File& folder, const std::string& name, bool must_be_new) const {
    return tavrinel_file_platform::create_in(folder, name, must_be_new);
}

std::expected<void, IoError> Platform::remove_in(const File& folder, const std::string& name) const {
    return tavrinel_file_platform::remove_in(folder, name);
}

// The folder handle applies to both names, so this form has no way to name a second folder by
// handle.
std::expected<void, IoError> Platform::rename_replace_in(const File& folder, const std::string& from,
                                                         const std::string& to) const {
    return tavrinel_file_platform::rename_replace_in(folder, from, to);
}

const Platform& default_platform() {
    // Never destroyed: a detached thread (the writer's dictionary load) may
    // still be reading files through it while the process exits.
    static const Platform* const platform = new Platform;
    // The local static is initialised once even when several threads arrive together. The
    // reference stays valid until the process ends, and callers must not delete the object behind
    // it.
    return *platform;
}

}  // namespace tavrinel_file_platform
