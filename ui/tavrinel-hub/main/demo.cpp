/*
 * Builds the demo folder tree that the pictures show and returns its paths with a recent list.
 * build opens the private folder and works down from it through folder descriptors: own_folder
 * makes or checks each level, and placeholder fills in the missing documents. The two makers, set
 * beforehand through set_document_makers, then replace the budget and report placeholders. Files
 * already there are kept, so a second run completes an earlier one, and the first error stops the
 * build with the path in its text.
 */
#include "tavrinel-hub/main/demo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include "tavrinel-file-platform/file.h"
#include "tavrinel-ui/host/picture_file.h"

namespace tavrinel_hub::demo {

namespace {

namespace fs = std::filesystem;

// Placeholders go out this many bytes at a time.
constexpr std::size_t WRITE_CHUNK = 64 * 1024;

std::string fail(const fs::path& path, std::string_view why) {
    return tavrinel_ui::host::shown_path(path) + ": " + std::string(why);
}

// The errno text is made before fail runs, so the path formatting there cannot disturb it. Call
// this right after the failing call.
std::string fail_errno(const fs::path& path) {
    return fail(path, std::strerror(errno));
}

// A folder of ours under `parent`, made 0700 when missing; opened without
// following a link, so nothing planted between the check and the use counts.
std::expected<tavrinel_file_platform::File, std::string> own_folder(int parent, const char* name,
                                                                    const fs::path& shown) {
    // EEXIST is no error here, because the checks below apply equally to a new folder and an old
    // one.
    if (::mkdirat(parent, name, 0700) != 0 && errno != EEXIST) return std::unexpected(fail_errno(shown));
    tavrinel_file_platform::File fd(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.fd() < 0) {
        // With these flags a link or a non-folder at the name fails with one of these two codes,
        // and the user gets the plainer text.
        if (errno == ELOOP || errno == ENOTDIR)
            return std::unexpected(fail(shown, tavrinel_ui::host::NOT_PLAIN_FILE_TEXT));
        return std::unexpected(fail_errno(shown));
    }
    struct stat st {};
    if (::fstat(fd.fd(), &st) != 0) return std::unexpected(fail_errno(shown));
    // The checks use the opened descriptor, not the name, so they describe the very folder that is
    // returned. Any right for group or others refuses it: 0755 & 0077 leaves 0055, while 0700
    // leaves 0.
    if (st.st_uid != ::geteuid() || (st.st_mode & 0077) != 0) return std::unexpected(fail(shown, NOT_OWN_TEXT));
    return fd;
}

// A plain file of ours at the name, or none (ENOENT).
std::expected<bool, std::string> existing_plain(int folder, const char* name, const fs::path& shown) {
    struct stat st {};
    if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return false;
        return std::unexpected(fail_errno(shown));
    }
    if (!S_ISREG(st.st_mode)) return std::unexpected(fail(shown, tavrinel_ui::host::NOT_PLAIN_FILE_TEXT));
    if (st.st_uid != ::geteuid()) return std::unexpected(fail(shown, NOT_OWN_TEXT));
    return true;
}

// Writes a file of spaces with the listed size, unless a plain file of ours already has the name;
// that one stays as it is, whatever its size.
std::expected<void, std::string> placeholder(int folder, const DemoFile& file, const fs::path& shown) {
    auto there = existing_plain(folder, file.name, shown);
    if (!there) return std::unexpected(there.error());
    if (*there) return {};
    tavrinel_file_platform::File fd(
        ::openat(folder, file.name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.fd() < 0) return std::unexpected(fail_errno(shown));
    const std::string spaces(WRITE_CHUNK, ' ');
    for (std::size_t left = file.placeholder_bytes; left > 0;) {
        // The last piece is shorter: 152000 bytes go out as 65536, 65536 and 20928.
        const std::size_t n = std::min(left, spaces.size());
        const ssize_t put = ::write(fd.fd(), spaces.data(), n);
        if (put <= 0) {
            // The text is taken before the unlink, which may change errno. The partial file has to
            // go, or the next run would find it and keep it as finished.
            const std::string error = fail_errno(shown);
            ::unlinkat(folder, file.name, 0);
            return std::unexpected(error);
        }
        left -= static_cast<std::size_t>(put);
    }
    return {};
}

// Tells a real document from a placeholder: docx and xlsx are ZIP files that begin with PK, a
// placeholder begins with spaces. A file that cannot be opened or is too short counts as not real.
bool begins_with_pk(int folder, const char* name) {
    tavrinel_file_platform::File fd(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.fd() < 0) return false;
    char head[2] = {};
    return ::read(fd.fd(), head, 2) == 2 && head[0] == 'P' && head[1] == 'K';
}

DocumentMakers makers;

}  // namespace

// Replaces both makers at once, so a call that sets only one clears the other. It has to come
// before build to have any effect there.
void set_document_makers(DocumentMakers m) {
    makers = m;
}

std::int64_t pinned_time() {
    std::tm t{};
    t.tm_year = 2027 - 1900;
    // Months count from 0, so 9 is October.
    t.tm_mon = 9;
    t.tm_mday = 5;
    t.tm_hour = 14;
    t.tm_min = 30;
    // A negative value lets mktime work out whether summer time applies. The returned number
    // depends on the time zone, but the local clock time it shows does not.
    t.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&t));
}

std::expected<Demo, std::string> build(const fs::path& private_folder) {
    tavrinel_file_platform::File base(::open(private_folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (base.fd() < 0) return std::unexpected(fail_errno(private_folder));
    Demo demo;
    demo.root = private_folder / DEMO_FOLDER;
    demo.documents = demo.root / DOCUMENTS;
    auto root = own_folder(base.fd(), DEMO_FOLDER, demo.root);
    if (!root) return std::unexpected(root.error());
    auto docs = own_folder(root->fd(), DOCUMENTS, demo.documents);
    if (!docs) return std::unexpected(docs.error());
    for (const DemoFile& f : FILES)
        if (auto made = placeholder(docs->fd(), f, demo.documents / f.name); !made)
            return std::unexpected(made.error());
    // The test keeps a finished document from being made again on each run.
    if (makers.budget && !begins_with_pk(docs->fd(), BUDGET)) makers.budget(demo.documents / BUDGET);
    if (makers.report && !begins_with_pk(docs->fd(), REPORT)) makers.report(demo.documents / REPORT);
    auto profile = own_folder(root->fd(), PROFILE, demo.root / PROFILE);
    if (!profile) return std::unexpected(profile.error());
    (void)::unlinkat(profile->fd(), RECENT_FILE, 0);

    // The entries are built after the makers have run, so their sizes are those of the final
    // files.
    const auto opened = static_cast<std::uint64_t>(pinned_time());
    for (const char* name : {REPORT, BUDGET}) {
        struct stat st {};
        (void)::fstatat(docs->fd(), name, &st, AT_SYMLINK_NOFOLLOW);
        const std::uint8_t kind = std::string_view(name).ends_with(".xlsx") ? 1 : 0;
        demo.recent.push_back(recents::Recent{.path = demo.documents / name,
                                              .app = kind,
                                              .opened = opened,
                                              .size = static_cast<std::uint64_t>(st.st_size),
                                              .exists = true});
    }
    return demo;
}

}  // namespace tavrinel_hub::demo
