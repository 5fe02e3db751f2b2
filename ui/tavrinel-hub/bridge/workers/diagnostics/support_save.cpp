/*
 * Saves a package under a new name and reads saved files back for comparison. save_new works
 * through descriptors: it opens the target's folder, makes a private folder inside it, writes and
 * flushes the file there, then links that file to the target name. Cleanup hangs on OwnedTemp, so
 * each early return after the private folder exists also removes it. verify_saved goes through
 * read_capped, which bounds how much of a file is held in memory.
 */
#include "tavrinel-hub/bridge/workers/diagnostics/support_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "tavrinel-cipher/hashes/sha256.h"
#include "tavrinel-file-platform/file.h"
#include "tavrinel-hub/bridge/workers/diagnostics/support_package.h"

namespace tavrinel_hub::diagnostics {

namespace {

// The explicit code is for refusals where no system call failed and errno would hold something
// unrelated.
Error system_error(const char* what, int code) {
    return Error{
        ErrorKind::Io,
        std::string("не удалось сохранить пакет / cannot save the package: ") + what + ": " + std::strerror(code),
        code};
}

Error system_error(const char* what) {
    return system_error(what, errno);
}

// The name check is case-sensitive and wants something before the extension: "a.zip" passes, while
// ".zip" and "a.ZIP" do not.
bool acceptable_name(const std::filesystem::path& path) {
    if (!path.is_absolute() || !path.has_filename()) return false;
    const std::string name = path.filename().string();
    return name.size() > 4 && name.ends_with(".zip") && name != "..";
}

// Owns the private folder from its creation: its file and then the folder
// go however the save ends; the target, a link to the file, stays.
struct OwnedTemp {
    // Borrowed, not owned: this descriptor must still be open when the destructor runs.
    int parent = -1;
    std::string name;
    ~OwnedTemp() {
        std::string file = name + "/" + TEMP_FILE;
        ::unlinkat(parent, file.c_str(), 0);
        ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
    }
};

// The test is needed because calling an empty std::function throws.
void step(const SaveHook& after, std::string_view name) {
    if (after) after(name);
}

}  // namespace

std::expected<bool, Error> save_new(const std::filesystem::path& path, std::span<const std::uint8_t> package,
                                    std::uint64_t job_id, const SaveHook& after) {
    if (!acceptable_name(path) || package.size() > MAX_PACKAGE_BYTES) return std::unexpected(invalid_package());
    // Every step below is relative to this one folder, so a link swapped in
    // for it midway cannot move part of the save elsewhere.
    tavrinel_file_platform::File folder{::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (folder.fd() < 0) return std::unexpected(system_error("open folder"));
    const std::string target = path.filename().string();
    // Process 4242 with job 7 uses ".quobrix-support-4242-7". If that name is taken, mkdirat fails
    // and the save stops.
    const std::string temp = TEMP_PREFIX + std::to_string(::getpid()) + "-" + std::to_string(job_id);
    if (::mkdirat(folder.fd(), temp.c_str(), 0700) != 0) return std::unexpected(system_error("mkdir"));
    // Made only after mkdirat succeeded, so a folder that was already there is never removed.
    // Declared after `folder`, it is destroyed first, while the parent descriptor is still open.
    OwnedTemp owned{folder.fd(), temp};
    step(after, "folder");
    tavrinel_file_platform::File own{
        ::openat(folder.fd(), temp.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    if (own.fd() < 0) return std::unexpected(system_error("open temporary folder"));
    {
        tavrinel_file_platform::File file{
            ::openat(own.fd(), TEMP_FILE, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)};
        if (file.fd() < 0) return std::unexpected(system_error("create"));
        step(after, "created");
        std::size_t done = 0;
        // write may take only part of the data, so each pass continues from what is already
        // written.
        while (done < package.size()) {
            ssize_t n = ::write(file.fd(), package.data() + done, package.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return std::unexpected(system_error("write"));
            done += static_cast<std::size_t>(n);
        }
        step(after, "written");
        if (::fsync(file.fd()) != 0) return std::unexpected(system_error("fsync"));
        step(after, "flushed");
        // The descriptor is taken out of its owner so that the result of close can be checked; a
        // late write error may show only there.
        int fd = file.release();
        if (::close(fd) != 0) return std::unexpected(system_error("close"));
    }
    // linkat fails with EEXIST on a taken name, where a rename would replace the file.
    if (::linkat(own.fd(), TEMP_FILE, folder.fd(), target.c_str(), 0) != 0)
        return std::unexpected(system_error("link"));
    step(after, "linked");
    // The target already exists by now, so a failed folder flush returns false rather than an
    // error.
    bool durable = ::fsync(folder.fd()) == 0;
    step(after, "synced");
    return durable;
}

std::expected<std::vector<std::uint8_t>, Error> read_capped(const std::filesystem::path& path, std::size_t limit) {
    // Non-blocking: a FIFO put in the file's place must not hold the worker.
    tavrinel_file_platform::File f{::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (f.fd() < 0) return std::unexpected(system_error("open"));
    struct ::stat st {};
    if (::fstat(f.fd(), &st) != 0) return std::unexpected(system_error("fstat"));
    if (!S_ISREG(st.st_mode)) return std::unexpected(system_error("not a plain file", EINVAL));
    std::vector<std::uint8_t> out(limit);
    std::size_t got = 0;
    // Reaching the limit is not an error: a longer file is silently cut to `limit` bytes, and the
    // caller has to allow for that.
    while (got < limit) {
        ssize_t n = ::read(f.fd(), out.data() + got, limit - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::unexpected(system_error("read"));
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    return out;
}

std::expected<bool, Error> verify_saved(const std::filesystem::path& path, std::span<const std::uint8_t> expected) {
    // One byte over the limit exposes an oversized file: 70,000 bytes on disk read as 65,537,
    // which cannot equal a package of at most 65,536.
    auto read = read_capped(path, MAX_PACKAGE_BYTES + 1);
    if (!read) return std::unexpected(read.error());
    if (read->size() != expected.size()) return false;
    return tavrinel_cipher::sha256::sha256(*read) == tavrinel_cipher::sha256::sha256(expected);
}

}  // namespace tavrinel_hub::diagnostics
