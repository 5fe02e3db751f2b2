/*
 * Declares one virtual method per file step, each with a working default, so code written against
 * a const Platform reference runs on the real system unless a derived class replaces a step.
 * Failures travel as IoError values inside std::expected, which lets an override inject one by
 * returning std::unexpected. Steps address their file by path, by open File, or by a name together
 * with an open folder.
 */
#pragma once
// The seam between the kernel's file logic and the system: every file operation
// of atomic replacement, the recovery store, the settings file and the
// dictionary store goes through a `Platform`, so a
// test can make any one step fail or end the process there.

#include "tavrinel-file-platform/entries.h"
#include "tavrinel-file-platform/file_platform.h"

namespace tavrinel_file_platform {

// Has no data members and only const operations, so one instance can serve many callers. A derived
// class that counts calls or scripts failures needs mutable or outside state. The defaults do not
// call one another through the virtual table, so replacing one step leaves the behaviour of the
// others as it was.
class Platform {
  public:
    virtual ~Platform() = default;

    virtual std::expected<EntryInfo, IoError> entry_info(const std::string& path) const;
    virtual std::expected<std::uint32_t, IoError> target_attributes(const std::string& path) const;
    virtual std::expected<std::string, IoError> final_path(const std::string& path) const;
    virtual std::expected<File, IoError> open_existing(const std::string& path, Access access) const;
    virtual std::expected<File, IoError> open_or_create(const std::string& path, bool must_be_new) const;
    virtual std::expected<void, IoError> write_all(const File& file, std::string_view data) const;
    virtual std::expected<std::string, IoError> read_head(const File& file, std::size_t max_bytes) const;
    virtual std::expected<void, IoError> flush(const File& file) const;
    virtual std::expected<void, IoError> lock_exclusive(const File& file) const;
    // The one operation without a result; an override cannot signal a failure by its return value.
    virtual void unlock(const File& file) const;
    virtual std::expected<std::vector<std::string>, IoError> list_directory(const std::string& path) const;
    virtual std::expected<void, IoError> remove_file(const std::string& path) const;
    virtual std::expected<void, IoError> rename_no_replace(const std::string& from, const std::string& to) const;
    virtual std::expected<FileIdentity, IoError> identity(const File& file) const;
    virtual std::expected<FileIdentity, IoError> path_identity(const std::string& path) const;
    virtual std::expected<File, IoError> create_pending(const std::string& path) const;
    virtual std::expected<void, IoError> make_private(const File& file) const;
    virtual std::expected<void, IoError> validate_file(const File& file) const;
    virtual std::expected<void, IoError> preserve(const File& old_file, const File& replacement) const;
    // An override has to repeat the non-const File&, or it hides this method instead of replacing
    // it; marking it `override` makes the compiler check that.
    virtual std::expected<void, IoError> commit_pending(File& pending, const std::string& target) const;
    virtual std::expected<void, IoError> discard_pending(const File& pending) const;

    virtual std::expected<Status, IoError> status_at(const std::string& path) const;
    virtual std::expected<Status, IoError> status(const File& file) const;
    virtual std::expected<File, IoError> open_entry(const std::string& path, bool writable) const;
    virtual std::expected<File, IoError> open_folder(const std::string& path) const;
    virtual std::expected<void, IoError> flush_folder(const std::string& path) const;
    virtual std::expected<void, IoError> rename_replace(const std::string& from, const std::string& to) const;
    virtual std::expected<void, IoError> rename_in_folder(const File& folder, const std::string& from,
                                                          const std::string& to) const;
    virtual std::expected<void, IoError> create_directories(const std::string& path) const;
    virtual std::expected<void, IoError> lock_whole(const File& file) const;
    // Replacing status_at does not affect this call: the default goes straight to its own free
    // function. A test of folder-relative code has to override the folder-relative methods.
    virtual std::expected<Status, IoError> status_in(const File& folder, const std::string& name) const;
    virtual std::expected<File, IoError> create_in(const File& folder, const std::string& name, bool must_be_new) const;
    virtual std::expected<void, IoError> remove_in(const File& folder, const std::string& name) const;
    virtual std::expected<void, IoError> rename_replace_in(const File& folder, const std::string& from,
                                                           const std::string& to) const;
};

// The system itself.
const Platform& default_platform();

}  // namespace tavrinel_file_platform
