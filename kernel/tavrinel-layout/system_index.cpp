/*
 * Builds the list of installed faces by family name and keeps an encoded copy of it on disk.
 * `kept_or_built` ties the parts together: it decodes the copy, checks its folder list and stamps,
 * and otherwise runs `build` and writes a new copy. `encode` and `decode` must agree field by
 * field, since the bytes carry no names. `files` and `file_stamps` run in parallel, and an entry
 * points into both by position.
 */
#include "tavrinel-layout/system_index.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <set>
#include <utility>

#include "tavrinel-base/ascii.h"
#include "tavrinel-font/names.h"
#include "tavrinel-fontpack/system_files.h"
#include "tavrinel-wire/wire.h"

namespace tavrinel_layout::font {

namespace fs = std::filesystem;
namespace wire = tavrinel_wire;

namespace {

// Bumped when the copy's form or what an entry says changes: an older
// copy then reads as none.
constexpr std::uint64_t KEPT_FORM = 1;

// The native bytes are stored unconverted, so a file name in any encoding comes back through
// `path_of` exactly as the file system gave it.
std::vector<std::uint8_t> path_bytes(const fs::path& p) {
    const std::string& s = p.native();
    return {s.begin(), s.end()};
}

fs::path path_of(const std::vector<std::uint8_t>& bytes) {
    return fs::path(std::string(bytes.begin(), bytes.end()));
}

void put_paths(wire::Bytes& out, const std::vector<fs::path>& paths) {
    std::vector<std::vector<std::uint8_t>> all;
    all.reserve(paths.size());
    for (const auto& p : paths) all.push_back(path_bytes(p));
    wire::put(out, all);
}

wire::Result<std::vector<fs::path>> take_paths(wire::Reader& r) {
    TAVRINEL_LET(all, wire::take<std::vector<std::vector<std::uint8_t>>>(r));
    std::vector<fs::path> paths;
    paths.reserve(all.size());
    for (const auto& bytes : all) paths.push_back(path_of(bytes));
    return paths;
}

void put_stamps(wire::Bytes& out, const std::vector<PathStamp>& stamps) {
    wire::put_uint(out, stamps.size());
    for (const PathStamp& s : stamps)
        wire::put_all(out, path_bytes(s.path), s.present, s.device, s.inode, s.size, s.modified_s, s.modified_ns,
                      s.changed_s, s.changed_ns);
}

wire::Result<std::vector<PathStamp>> take_stamps(wire::Reader& r) {
    // The count comes from the copy itself, so the space set aside goes through `reservation`
    // rather than straight from the number. The fields are then read in the order `put_stamps`
    // wrote them.
    TAVRINEL_LET(count, r.len_prefix());
    std::vector<PathStamp> stamps;
    stamps.reserve(r.reservation(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        PathStamp s;
        std::vector<std::uint8_t> path;
        TAVRINEL_TRY(wire::take_all(r, path, s.present, s.device, s.inode, s.size, s.modified_s, s.modified_ns,
                                    s.changed_s, s.changed_ns));
        s.path = path_of(path);
        stamps.push_back(std::move(s));
    }
    return stamps;
}

// A copy of its own beside the kept one, then moved over it: a reader
// never sees half a copy, and starts at once each keep their own.
void write_kept(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    static std::atomic<std::uint64_t> serial{0};
    std::error_code ignored;
    fs::create_directories(path.parent_path(), ignored);
    // The process id separates running processes and the serial separates calls within one. The
    // name sits in the same folder as the target, because a rename replaces a file in one step
    // only within a file system.
    const fs::path temp = path.parent_path() / ("." + path.filename().string() + "." + std::to_string(::getpid()) +
                                                "." + std::to_string(serial.fetch_add(1)));
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return;
    std::size_t done = 0;
    // A write may take just part of the bytes, so the loop goes on from `done`. An interrupted
    // call is repeated; any other failure ends the loop with `done` short of the size.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    const bool whole = done == bytes.size() && ::close(fd) == 0;
    // When the new bytes are incomplete or the rename fails, the temporary file is removed and the
    // copy kept before stays as it was.
    if (!whole || ::rename(temp.c_str(), path.c_str()) != 0) ::unlink(temp.c_str());
}

}  // namespace

PathStamp PathStamp::of(const fs::path& path) {
    PathStamp s{path};
    struct stat st {};
    // A path that cannot be read keeps `present` false and zeros elsewhere. Two such stamps of one
    // path are equal, so a folder that was missing and still is does not force a new index.
    if (::stat(path.c_str(), &st) != 0) return s;
    s.present = true;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    // A folder's size is left at 0 and takes no part in the comparison; its times tell of changes
    // to its contents.
    s.size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
    s.modified_s = st.st_mtim.tv_sec;
    s.modified_ns = st.st_mtim.tv_nsec;
    s.changed_s = st.st_ctim.tv_sec;
    s.changed_ns = st.st_ctim.tv_nsec;
    return s;
}

SystemIndex SystemIndex::build(const std::vector<fs::path>& dirs) {
    SystemIndex index;
    index.dirs = dirs;
    // `seen` is shared by the whole list of folders, so what one call records is known to the
    // calls for the folders after it.
    std::set<std::pair<std::uint64_t, std::uint64_t>> seen;
    std::vector<fs::path> folders;
    for (const auto& dir : dirs) {
        // A folder of the list that is missing now is stamped absent: made later, it is searched.
        std::error_code unreadable;
        if (!fs::is_directory(dir, unreadable)) folders.push_back(dir);
        tavrinel_fontpack::collect_font_files(dir, 0, index.files, seen, &folders);
    }
    // Cut before the stamps and entries are made, so `files` and `file_stamps` end up equally long
    // and within the limit `decode` insists on.
    if (index.files.size() > MAX_FILES) index.files.resize(MAX_FILES);
    for (const auto& folder : folders) index.folders.push_back(PathStamp::of(folder));
    for (std::size_t f = 0; f < index.files.size(); ++f) {
        // Stamped before it is read: a change while reading shows at the next start.
        index.file_stamps.push_back(PathStamp::of(index.files[f]));
        const tavrinel_fontpack::FontFileReader file(index.files[f]);
        const auto read = [&](std::uint64_t offset, std::uint32_t size) { return file.read(offset, size); };
        for (tavrinel_font::names::FaceName& n : tavrinel_font::names::faces(read))
            index.entries.push_back({tavrinel_base::ascii::to_lower(n.family), f, n.index, n.bold, n.italic});
    }
    return index;
}

std::vector<std::uint8_t> SystemIndex::encode() const {
    wire::Bytes out;
    // The form number goes first so that `decode` can turn away another layout before reading any
    // field by the wrong rule.
    wire::put(out, KEPT_FORM);
    put_paths(out, dirs);
    put_paths(out, files);
    put_stamps(out, folders);
    put_stamps(out, file_stamps);
    wire::put_uint(out, entries.size());
    for (const SystemEntry& e : entries) wire::put_all(out, e.family, e.file, e.index, e.bold, e.italic);
    return out;
}

std::optional<SystemIndex> SystemIndex::decode(const std::vector<std::uint8_t>& bytes) {
    wire::Reader r(bytes);
    const auto read = [&]() -> wire::Result<SystemIndex> {
        TAVRINEL_LET(form, wire::take<std::uint64_t>(r));
        if (form != KEPT_FORM) return std::unexpected(wire::WireError::invalid("form"));
        SystemIndex index;
        TAVRINEL_TRY_SET(index.dirs, take_paths(r));
        TAVRINEL_TRY_SET(index.files, take_paths(r));
        TAVRINEL_TRY_SET(index.folders, take_stamps(r));
        TAVRINEL_TRY_SET(index.file_stamps, take_stamps(r));
        TAVRINEL_LET(count, r.len_prefix());
        for (std::uint64_t i = 0; i < count; ++i) {
            SystemEntry e;
            TAVRINEL_TRY(wire::take_all(r, e.family, e.file, e.index, e.bold, e.italic));
            // `SystemFaces::load` uses this number to index `files` without a check of its own, so
            // an entry pointing past the list makes the whole copy invalid.
            if (e.file >= index.files.size()) return std::unexpected(wire::WireError::invalid("file"));
            index.entries.push_back(std::move(e));
        }
        if (index.files.size() != index.file_stamps.size() || index.files.size() > MAX_FILES)
            return std::unexpected(wire::WireError::invalid("files"));
        for (std::size_t f = 0; f < index.files.size(); ++f) {
            // `current` looks at the stamps while faces are read from `files`. Were the two paths
            // allowed to differ, an unchanged stamp would say nothing about the file really
            // opened.
            if (index.file_stamps[f].path != index.files[f]) return std::unexpected(wire::WireError::invalid("stamp"));
            if (!within(index.dirs, index.files[f])) return std::unexpected(wire::WireError::invalid("file"));
        }
        // Bytes left over mean the copy is not what `encode` writes, so it is refused even though
        // every field was read.
        if (r.unread() != 0) return std::unexpected(wire::WireError::trailing());
        return index;
    };
    auto index = read();
    if (!index) return std::nullopt;
    return std::move(*index);
}

bool SystemIndex::within(const std::vector<fs::path>& dirs, const fs::path& file) {
    if (!file.is_absolute()) return false;
    // The comparison below goes by names alone and resolves nothing, so a path with ".." could
    // match a folder's parts and still lead out of it.
    for (const auto& part : file)
        if (part == ".." || part == ".") return false;
    for (fs::path dir : dirs) {
        // A trailing slash adds an empty last part that no file path would match, so "/a/fonts/"
        // is first brought to "/a/fonts".
        if (!dir.has_filename()) dir = dir.parent_path();
        // Whole parts are compared, not characters: "/a/fonts" holds "/a/fonts/x.ttf" but not
        // "/a/fonts2/x.ttf". The folder's own path does not count, as at least one part must
        // remain after it.
        const auto [d, f] = std::mismatch(dir.begin(), dir.end(), file.begin(), file.end());
        if (d == dir.end() && f != file.end()) return true;
    }
    return false;
}

bool SystemIndex::current() const {
    // Each stamp is taken afresh and compared in full, which costs one `stat` per path but opens
    // no font. The first difference ends the check.
    for (const PathStamp& s : folders)
        if (PathStamp::of(s.path) != s) return false;
    for (const PathStamp& s : file_stamps)
        if (PathStamp::of(s.path) != s) return false;
    return true;
}

SystemIndex SystemIndex::kept_or_built(const std::vector<fs::path>& dirs, const fs::path& kept, bool* was_kept) {
    // The folder list must match in order as well as content. It is compared before `current`, so
    // a copy made for other folders is dropped without a look at its stamps.
    if (auto bytes = tavrinel_fontpack::read_font_file(kept, MAX_KEPT_BYTES))
        if (auto index = decode(*bytes); index && index->dirs == dirs && index->current()) {
            if (was_kept) *was_kept = true;
            return std::move(*index);
        }
    if (was_kept) *was_kept = false;
    SystemIndex index = build(dirs);
    write_kept(kept, index.encode());
    return index;
}

std::optional<fs::path> kept_index_path() {
    const fs::path leaf = fs::path("Quobrix") / "installed-fonts";
    // An empty or relative value counts as unset, so the copy never lands relative to the working
    // directory.
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && cache[0] == '/') return fs::path(cache) / leaf;
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return fs::path(home) / ".cache" / leaf;
    return std::nullopt;
}

}  // namespace tavrinel_layout::font
