/*
 * Runs one template catalogue job: a frame is read and checked, its roots are scanned in order,
 * and one reply frame is written. A single Scan gathers entries and issues across the roots, so
 * its lists and counters hold the limits of the whole job, not of one root. Trouble with one file
 * or folder becomes an issue and the scan goes on; passing a scan-wide limit ends it with empty
 * lists and the limit status. Stat data taken before and after reading is compared, so a change
 * seen in between is reported instead of a mixed result.
 */
#include "tavrinel-hub/bridge/workers/templates/catalog_worker.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>

#include "tavrinel-base/ascii.h"
#include "tavrinel-base/byte_order.h"
#include "tavrinel-base/try.h"
#include "tavrinel-cipher/hashes/sha256.h"
#include "tavrinel-hub/bridge/workers/process/frame_cursor.h"
#include "tavrinel-hub/bridge/workers/process/worker_process.h"
#include "tavrinel-hub/model/path_bytes.h"
#include "tavrinel-hub/model/recent.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_hub::template_catalog_worker {

namespace fs = std::filesystem;
using template_catalog::Entry;
using template_catalog::Format;
using template_catalog::Issue;
using template_catalog::IssueKind;
using template_catalog::Root;

namespace {

constexpr std::size_t ID_AT = 8;
constexpr std::size_t ROOTS_AT = 16;
// The id takes bytes 8 to 15 and the root count bytes 16 to 19, so a shorter frame lacks a
// complete head.
constexpr std::size_t JOB_HEAD_BYTES = 20;

// The extensions the editors open as templates, lower-case, with their format.
struct Known {
    std::string_view extension;
    Format format;
};
constexpr Known EDITOR_EXTENSIONS[] = {
    {"docx", Format::Docx}, {"docm", Format::Docx}, {"dotx", Format::Dotx}, {"dotm", Format::Dotx},
    {"odt", Format::Odt},   {"ott", Format::Ott},   {"xlsx", Format::Xlsx}, {"xlsm", Format::Xlsx},
    {"xltx", Format::Xltx}, {"xltm", Format::Xltx}, {"kzx", Format::Kzx},   {"kzt", Format::Kzt},
};

constexpr std::size_t READ_CHUNK = 65'536;

Error invalid() {
    return error(ErrorKind::InvalidData, TEXT_INVALID);
}

// What says a folder stayed the same: which object it is, when it was last
// written or had its status changed, and its size.
bool same_folder(const struct stat& a, const struct stat& b) {
    // Also used for template files. The nanoseconds matter: two writes within the same second
    // would otherwise look like no change when the size stays equal.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
           a.st_ctim.tv_nsec == b.st_ctim.tv_nsec && a.st_size == b.st_size;
}

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

struct Dir {
    DIR* dir = nullptr;
    // closedir also closes the descriptor that fdopendir took over, so that descriptor must not be
    // held in an Fd as well.
    ~Dir() {
        if (dir) ::closedir(dir);
    }
};

// A file name as a card's title: valid UTF-8 with no control character.
std::string title_of(std::string_view name) {
    const std::string text = recents::lossy_text(name);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char32_t cp = tavrinel_unicode::utf::next_utf8(text, i);
        const bool control = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
        // Whole characters only: a title stops before the limit.
        const std::size_t before = out.size();
        // A replaced control character grows from one or two bytes to three, so the limit is
        // checked on the output, not on the name.
        tavrinel_unicode::utf::append_utf8(out, control ? U'\uFFFD' : cp);
        if (out.size() > MAX_TEXT_BYTES) {
            out.resize(before);
            break;
        }
    }
    return out;
}

// One scan: the entries and issues so far, the items listed and the bytes
// read over all roots.
class Scan {
  public:
    explicit Scan(const ItemHook& hook) : hook_(hook) {}

    // False when a scan-wide limit was passed.
    bool root(const Root& r);
    std::vector<Entry> take_entries() { return std::move(entries_); }
    std::vector<Issue> take_issues() { return std::move(issues_); }

  private:
    // The list lengths before a root was listed; both lists only grow during the listing, so
    // cutting back to them removes just that root's share.
    struct Mark {
        std::size_t entries, issues;
    };
    // False once MAX_ITEMS issues are held, which ends the whole scan like the other limits.
    bool add(fs::path path, IssueKind kind) {
        if (issues_.size() >= MAX_ITEMS) return false;
        issues_.push_back(Issue{std::move(path), static_cast<std::uint8_t>(kind)});
        return true;
    }
    // Replaces a root's partial result with one issue for the root itself: with 5 entries at the
    // mark and 9 now, the last 4 go. The counters of items listed and bytes read stay as they are,
    // since that work was done.
    bool roll_back(Mark mark, const Root& r, IssueKind kind) {
        entries_.resize(mark.entries);
        issues_.resize(mark.issues);
        return add(r.path, kind);
    }
    bool unavailable(const Root& r);
    // nullopt: a limit passed; false: the listing broke off.
    std::optional<bool> list(const Root& r, int fd);
    // One template file of the listing; false when a limit passed.
    bool file(const Root& r, int fd, std::string_view name, Format format);

    // Held by reference: the hook must outlive the Scan.
    const ItemHook& hook_;
    std::vector<Entry> entries_;
    std::vector<Issue> issues_;
    std::uint32_t listed_ = 0;
    std::uint64_t read_ = 0;
};

bool Scan::unavailable(const Root& r) {
    struct stat st {};
    // Asks again by path, because the caller may have failed at a later step than its own stat and
    // errno must belong to this call. A missing folder is passed over for a User root alone; other
    // roots get an issue.
    if (::stat(r.path.c_str(), &st) != 0 && errno == ENOENT &&
        r.kind == static_cast<std::uint8_t>(template_catalog::Source::User))
        return true;  // the user has no templates folder yet
    return add(r.path, IssueKind::Unreadable);
}

// A problem with the file itself is noted as an issue and still returns true, so the listing goes
// on; false comes from a full issue or entry list.
bool Scan::file(const Root& r, int dir, std::string_view name, Format format) {
    const std::string c_name(name);
    fs::path path = r.path / fs::path(c_name);
    // Read through its link; a link that leads nowhere, a folder, a FIFO or
    // a device lists nothing and stops nothing.
    struct stat st {};
    if (::fstatat(dir, c_name.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) return true;
    const auto size = static_cast<std::uint64_t>(st.st_size);
    // The size test comes first, so the sum cannot overflow. With 40 MiB read, a 30 MiB file would
    // make 70 and is named too large, while a later 20 MiB file still fits under 64.
    if (size > MAX_FILE_BYTES || read_ + size > MAX_READ_BYTES) return add(std::move(path), IssueKind::TooLarge);
    // The name may have come to mean something else since the stat: O_NONBLOCK keeps the open from
    // waiting on a FIFO, and O_NOCTTY keeps a terminal from becoming the controlling one.
    Fd fd{::openat(dir, c_name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (fd.fd < 0) return add(std::move(path), IssueKind::Unreadable);
    struct stat opened {};
    // Ties the descriptor to the object whose size was checked against the limits above.
    if (::fstat(fd.fd, &opened) != 0 || !S_ISREG(opened.st_mode) || !same_folder(st, opened))
        return add(std::move(path), IssueKind::ChangedDuringRead);
    tavrinel_cipher::sha256::Sha256 hash;
    std::vector<std::uint8_t> chunk(READ_CHUNK);
    std::uint64_t got = 0;
    for (;;) {
        const ssize_t n = ::read(fd.fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return add(std::move(path), IssueKind::Unreadable);
        if (n == 0) break;
        got += static_cast<std::uint64_t>(n);
        // Counted as bytes arrive, so a file that fails halfway still uses up part of the job's
        // total.
        read_ += static_cast<std::uint64_t>(n);
        // Stops a growing file at once; otherwise the loop could follow a writer far past the size
        // that was checked.
        if (got > size) return add(std::move(path), IssueKind::ChangedDuringRead);
        hash.update(std::span(chunk.data(), static_cast<std::size_t>(n)));
    }
    struct stat after {};
    // A file that shrank shows in the byte count; one rewritten in place at the same length shows
    // in its times.
    if (got != size || ::fstat(fd.fd, &after) != 0 || !same_folder(opened, after))
        return add(std::move(path), IssueKind::ChangedDuringRead);
    if (entries_.size() >= MAX_ITEMS) return false;
    Entry e;
    e.root = r;
    e.path = std::move(path);
    e.format = static_cast<std::uint8_t>(format);
    e.texts[template_catalog::Title] = title_of(name);
    e.texts[template_catalog::Category] = std::string(FILE_CATEGORY);
    e.size = size;
    // A time before 1970 is negative and would turn into a huge unsigned number, so it becomes 0.
    e.modified = st.st_mtim.tv_sec < 0 ? 0 : static_cast<std::uint64_t>(st.st_mtim.tv_sec);
    e.digest = hash.finish();
    entries_.push_back(std::move(e));
    return true;
}

std::optional<bool> Scan::list(const Root& r, int fd) {
    Dir d;
    // The listing gets its own duplicate, because closedir closes it, while the caller's
    // descriptor is still needed to open files and for the final fstat.
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0 || !(d.dir = ::fdopendir(own))) {
        if (own >= 0) ::close(own);
        return false;
    }
    for (;;) {
        // readdir returns null both at the end and on an error, and only errno tells them apart.
        // It is cleared on each pass because the calls made for the previous item may have set it.
        errno = 0;
        const dirent* item = ::readdir(d.dir);
        if (!item) return errno == 0;
        const std::string_view name = item->d_name;
        if (name == "." || name == "..") continue;
        // Counted before the name filters, so hidden files, sub-folders and other formats use up
        // the limit too: item 8192 passes, the next one ends the scan.
        if (++listed_ > MAX_LISTED) return std::nullopt;
        if (hook_) hook_(r);
        // Office programs leave "~$" owner files beside open documents; they carry the document's
        // extension but are not templates.
        if (name.starts_with('.') || name.starts_with("~$")) continue;
        // Sub-folders and files of other formats are left out quietly: a
        // line for each would bury the cards.
        const auto format = editor_format(name);
        if (format && !file(r, fd, name, *format)) return std::nullopt;
    }
}

// Opens the folder, lists it, then checks that it held still. Failures before the mark add an
// issue directly; later ones must go through roll_back, or cards from a half-read folder would
// remain.
bool Scan::root(const Root& r) {
    // A templates folder may be a link to another disk: read through it.
    struct stat first {};
    if (::stat(r.path.c_str(), &first) != 0) return unavailable(r);
    if (!S_ISDIR(first.st_mode)) return add(r.path, IssueKind::Unsupported);
    Fd fd{::open(r.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    struct stat opened {};
    if (fd.fd < 0 || ::fstat(fd.fd, &opened) != 0) return unavailable(r);
    if (!S_ISDIR(opened.st_mode) || !same_folder(first, opened)) return add(r.path, IssueKind::ChangedDuringRead);
    const Mark mark{entries_.size(), issues_.size()};
    struct stat before {};
    if (::fstat(fd.fd, &before) != 0) return roll_back(mark, r, IssueKind::Unreadable);
    const auto listed = list(r, fd.fd);
    if (!listed) return false;
    if (!*listed) return roll_back(mark, r, IssueKind::Unreadable);
    struct stat after {
    }, again{};
    // The descriptor shows whether names were added, removed or renamed in the folder; the path
    // shows whether it now leads to another folder, which the open descriptor alone cannot reveal.
    if (::fstat(fd.fd, &after) != 0 || ::stat(r.path.c_str(), &again) != 0 || !S_ISDIR(again.st_mode) ||
        !same_folder(before, after) || !same_folder(before, again))
        return roll_back(mark, r, IssueKind::ChangedDuringRead);
    return true;
}

// By the bytes of the UTF-16LE form, so a code unit's low byte decides first.
template <class T>
std::vector<T> by_path(std::vector<T> items) {
    // Each key is made once here rather than in every comparison; it is complete before the item
    // is moved, since arguments are evaluated ahead of the call. As an example of the order,
    // U+0100 (bytes 00 01) comes before "A" (41 00).
    std::vector<std::pair<std::vector<std::uint8_t>, T>> keyed;
    keyed.reserve(items.size());
    for (auto& i : items) keyed.emplace_back(content_worker::native_bytes(i.path), std::move(i));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<T> out;
    out.reserve(keyed.size());
    for (auto& [key, item] : keyed) out.push_back(std::move(item));
    return out;
}

}  // namespace

std::expected<Job, Error> decode_job(std::span<const std::uint8_t> frame) {
    if (frame.size() < JOB_HEAD_BYTES || frame.size() > CATALOG_FRAME_LIMIT || !frames::has_header(frame, 'T', 2))
        return std::unexpected(invalid());
    Job job;
    job.id = tavrinel_base::load_le64(frame.data() + ID_AT);
    frames::Cursor c(frame, ROOTS_AT, TEXT_INVALID);
    TAVRINEL_LET(count, c.count(static_cast<std::uint32_t>(MAX_ROOTS)));
    for (std::uint32_t i = 0; i < count; ++i) {
        Root r;
        TAVRINEL_TRY_SET(r.kind, c.u8());
        if (r.kind >= ROOT_KINDS) return std::unexpected(invalid());
        TAVRINEL_TRY_SET(r.path, c.path());
        job.roots.push_back(std::move(r));
    }
    // Id 0 is refused here because encode_reply refuses it too, and then not even a failure could
    // be answered.
    if (!c.done() || job.id == 0 || !valid_roots(job.roots)) return std::unexpected(invalid());
    return job;
}

std::expected<std::vector<std::uint8_t>, Error> encode_reply(const Reply& reply, const std::vector<Root>& roots) {
    const auto& snap = reply.snapshot;
    if (reply.id == 0 || snap.entries.size() > MAX_ITEMS || snap.issues.size() > MAX_ITEMS ||
        (reply.status != STATUS_DONE && (!snap.entries.empty() || !snap.issues.empty())))
        return std::unexpected(invalid());
    std::vector<std::uint8_t> out;
    frames::put_header(out, 'T', 2);
    frames::put_u64(out, reply.id);
    out.push_back(reply.status);
    frames::put_u32(out, static_cast<std::uint32_t>(snap.entries.size()));
    for (const auto& e : snap.entries) {
        // An entry's root travels as its position in the job's list, so the third root is written
        // as 2; the caller must pass the same list the scan used.
        const auto at = std::find(roots.begin(), roots.end(), e.root);
        if (at == roots.end()) return std::unexpected(invalid());
        out.push_back(static_cast<std::uint8_t>(at - roots.begin()));
        TAVRINEL_TRY(frames::put_path(out, e.path, CATALOG_FRAME_LIMIT, TEXT_INVALID));
        out.push_back(e.format);
        for (const auto& t : e.texts) {
            if (t.size() > MAX_TEXT_BYTES) return std::unexpected(invalid());
            frames::put_u32(out, static_cast<std::uint32_t>(t.size()));
            out.insert(out.end(), t.begin(), t.end());
        }
        frames::put_u64(out, e.size);
        frames::put_u64(out, e.modified);
        out.insert(out.end(), e.digest.begin(), e.digest.end());
        // Checked after each entry, so an oversized reply is given up early instead of being built
        // to its end.
        if (out.size() > CATALOG_FRAME_LIMIT) return std::unexpected(invalid());
    }
    frames::put_u32(out, static_cast<std::uint32_t>(snap.issues.size()));
    for (const auto& issue : snap.issues) {
        TAVRINEL_TRY(frames::put_path(out, issue.path, CATALOG_FRAME_LIMIT, TEXT_INVALID));
        out.push_back(issue.kind);
        if (out.size() > CATALOG_FRAME_LIMIT) return std::unexpected(invalid());
    }
    return out;
}

std::optional<Format> editor_format(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    // Only the last dot counts: "plan.old.DOCX" gives docx, while a name without a dot, or with
    // its only dot in front, has no format.
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    const std::string_view ext = name.substr(dot + 1);
    if (ext.empty() || !tavrinel_unicode::utf::valid_utf8(ext)) return std::nullopt;
    const std::string lower = tavrinel_base::ascii::to_lower(ext);
    for (const Known& k : EDITOR_EXTENSIONS)
        if (k.extension == lower) return k.format;
    return std::nullopt;
}

Reply scan(const Job& job, const ItemHook& after_item) {
    Scan s(after_item);
    // Results of earlier roots are dropped as well when a limit is passed, so the failure status
    // goes out with empty lists, as encode_reply demands.
    for (const auto& r : job.roots)
        if (!s.root(r)) return Reply{{}, job.id, STATUS_LIMIT};
    Reply reply{{}, job.id, STATUS_DONE};
    reply.snapshot.entries = by_path(s.take_entries());
    reply.snapshot.issues = by_path(s.take_issues());
    return reply;
}

bool worker_main() {
    auto frame = worker_process::read_frame(CATALOG_FRAME_LIMIT);
    if (!frame) return false;
    auto job = decode_job(*frame);
    if (!job) return false;
    auto reply = encode_reply(scan(*job), job->roots);
    // A result that cannot be encoded, such as one too large for the frame, is answered as a
    // passed limit. An unreadable or invalid job gets no reply, just false.
    if (!reply) reply = encode_reply(Reply{{}, job->id, STATUS_LIMIT}, job->roots);
    return reply && worker_process::write_frame(*reply).has_value();
}

}  // namespace tavrinel_hub::template_catalog_worker
