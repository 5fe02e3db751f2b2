/*
 * Answers one request for the list of recent documents. The list file's lines, or the history sent
 * in its place, become the same kind of change as the request's own and pass through one apply
 * step. The resulting state is then joined with the broker's list and the documents found in the
 * root folders, sorted, cut and sent. Removed paths stay in the state as markers, so neither the
 * broker's list nor a folder scan brings them back. Paths are matched by a normalised key
 * throughout, not by their text.
 */
#include "tavrinel-hub/bridge/workers/documents/recents_worker.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <unordered_map>
#include <unordered_set>

#include "tavrinel-base/byte_order.h"
#include "tavrinel-base/try.h"
#include "tavrinel-broker/apps.h"
#include "tavrinel-broker/recent.h"
#include "tavrinel-core/atomic_file.h"
#include "tavrinel-core/settings_store.h"
#include "tavrinel-hub/bridge/workers/process/frame_cursor.h"
#include "tavrinel-hub/bridge/workers/process/worker_process.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_hub::recents_worker {

namespace fs = std::filesystem;
namespace fp = tavrinel_file_platform;

namespace {

// The id fills bytes 8 to 15, so the flag is byte 16 and the part of varying length begins at 17.
constexpr std::size_t SEQ_AT = 8;
constexpr std::size_t FILE_FLAG_AT = 16;

Error invalid() {
    return error(ErrorKind::InvalidData, TEXT_INVALID);
}

std::expected<std::vector<Action>, Error> actions_from(frames::Cursor& c) {
    TAVRINEL_LET(n, c.count(MAX_CHANGES));
    std::vector<Action> list;
    for (std::uint32_t i = 0; i < n; ++i) {
        Action a;
        TAVRINEL_TRY_SET(a.kind, c.u8());
        TAVRINEL_TRY_SET(a.time, c.number());
        // REMOVE is the highest kind accepted, and a removal has to carry time 0.
        if (a.kind > REMOVE || (a.kind == REMOVE && a.time != 0)) return std::unexpected(invalid());
        TAVRINEL_TRY_SET(a.path, c.path());
        list.push_back(std::move(a));
    }
    return list;
}

// Empty parts and "." are dropped, so "/a//./b/" gives "a" and "b". A ".." is kept, because behind
// a link it need not lead back to the part before it.
std::vector<std::string_view> components(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i <= s.size()) {
        std::size_t j = s.find('/', i);
        if (j == std::string_view::npos) j = s.size();
        auto part = s.substr(i, j - i);
        if (!part.empty() && part != ".") out.push_back(part);
        i = j + 1;
    }
    return out;
}

bool rooted(std::string_view s) {
    return !s.empty() && s.front() == '/';
}

// Ascending by components, each compared byte-wise.
bool path_before(const fs::path& a, const fs::path& b) {
    auto x = components(a.native());
    auto y = components(b.native());
    // The components of "/a" and "a" are equal, so the leading slash is compared apart; rooted
    // paths come first.
    if (rooted(a.native()) != rooted(b.native())) return rooted(a.native());
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
}

// One leading plus is allowed and stripped here, since from_chars does not take it. An empty text,
// a minus, trailing characters as in "12x" and a value past 64 bits all give nothing.
std::optional<std::uint64_t> decimal(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    std::uint64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// One line of the list file as the change it stands for.
std::optional<Action> line_change(std::string_view line) {
    std::string_view fields[3];
    std::size_t n = 0;
    for (std::size_t i = 0;;) {
        std::size_t tab = line.find('\t', i);
        // Reached with three fields already taken, so a further tab makes the line invalid, even
        // with nothing after it.
        if (n == 3) return std::nullopt;
        fields[n++] = line.substr(i, tab == std::string_view::npos ? std::string_view::npos : tab - i);
        if (tab == std::string_view::npos) break;
        i = tab + 1;
    }
    // The time may be missing and is then 0. A path, a tab, 1, a tab and 500 is a pin with time
    // 500.
    if (n < 2 || fields[0].empty() || fields[1].size() != 1) return std::nullopt;
    std::uint64_t time = 0;
    if (n == 3) {
        auto t = decimal(fields[2]);
        if (!t) return std::nullopt;
        time = *t;
    }
    Action a;
    a.path = fs::path(std::string(fields[0]));
    switch (fields[1][0]) {
        case '0':
            a.kind = ADD;
            a.time = time;
            break;
        case '1':
            a.kind = PIN;
            a.time = time;
            break;
        // A time on such a line must still be a valid number, but it is not kept.
        case '-':
            a.kind = REMOVE;
            break;
        default:
            return std::nullopt;
    }
    return a;
}

// The file's bytes, at most one past the limit; nothing for a missing file.
struct Loaded {
    std::uint8_t status = STATUS_DONE;
    std::optional<std::string> text;
};
Loaded read_list(const fs::path& file, const fp::Platform& platform) {
    auto opened = platform.open_entry(file.string(), false);
    // A missing file is a success without text, so a list that does not exist yet counts as empty.
    if (!opened) return {opened.error().kind == fp::IoKind::NotFound ? STATUS_DONE : STATUS_FAILED, std::nullopt};
    // A link, FIFO or device is not a list file; O_NONBLOCK kept the open from hanging.
    auto st = platform.status(*opened);
    if (!st || st->type != fp::Status::Type::Regular) return {STATUS_FAILED, std::nullopt};
    // Each line is checked on its own: one damaged line costs only itself.
    auto bytes = platform.read_head(*opened, MAX_FILE_BYTES + 1);
    if (!bytes) return {STATUS_FAILED, std::nullopt};
    if (bytes->size() > MAX_FILE_BYTES) return {STATUS_LIMIT, std::nullopt};
    return {STATUS_DONE, std::move(*bytes)};
}

// The broker's own list beside the start centre's fallback list, in the
// broker's layout, only read: the history a person expects while the broker
// is away. A file that cannot be read adds nothing.
std::vector<tavrinel_broker::Recent> broker_list(const fs::path& file, const fp::Platform& platform) {
    if (file.filename() != recents::HUB_RECENT_FILE) return {};
    auto loaded = read_list(file.parent_path() / tavrinel_broker::RECENT_FILE, platform);
    if (loaded.status != STATUS_DONE || !loaded.text) return {};
    return tavrinel_broker::RecentStore::parse(*loaded.text);
}

// Paths already dealt with, by key. Adding returns true only for the first sight of a path, which
// makes it the filter for duplicates.
struct Keys {
    std::unordered_set<std::string> seen;
    bool add(const fs::path& p) { return seen.insert(path_key(p)).second; }
    bool has(const fs::path& p) const { return seen.contains(path_key(p)); }
};

// Keeps the list within twice the shown length while a scan adds to it; the
// order is total, so cutting early keeps the same 200 as one final sort.
void bounded_push(std::vector<recents::Recent>& list, recents::Recent r) {
    list.push_back(std::move(r));
    // Sorting also cuts the list to MAX_LISTED, so a sort comes once for many additions and not
    // after each one.
    if (list.size() >= 2 * MAX_LISTED) sort(list);
}

// Looks at the direct children of each root and does not descend: a folder is not a regular file,
// so its entry does not count as existing. The limit on names is shared by all roots.
std::uint8_t scan(const std::vector<fs::path>& roots, Keys& keys, std::vector<recents::Recent>& list) {
    std::size_t scanned = 0;
    for (const auto& root : roots) {
        DIR* d = ::opendir(root.c_str());
        if (!d) {
            // A root that does not exist is passed over; another failure to open one fails the
            // whole scan.
            if (errno == ENOENT) continue;
            return STATUS_FAILED;
        }
        std::uint8_t status = STATUS_DONE;
        for (;;) {
            // readdir returns null both at the end and on an error; only errno, cleared
            // beforehand, tells them apart.
            errno = 0;
            dirent* e = ::readdir(d);
            if (!e) {
                if (errno != 0) status = STATUS_FAILED;
                break;
            }
            std::string_view name(e->d_name);
            if (name == "." || name == "..") continue;
            // Counted before the filters, so names that are then skipped use up the limit too. The
            // break, unlike a return, still closes the folder.
            if (++scanned > MAX_SCANNED) {
                status = STATUS_LIMIT;
                break;
            }
            // Office programs leave such owner files beside a document that is open.
            if (name.starts_with("~$")) continue;
            fs::path path = root / fs::path(std::string(name));
            // Covers listed and removed paths alike, and spares the file lookup for them.
            if (keys.has(path)) continue;
            auto r = entry(path, false, 0);
            if (!r || !r->exists) continue;
            keys.add(path);
            bounded_push(list, std::move(*r));
        }
        ::closedir(d);
        if (status != STATUS_DONE) return status;
    }
    return STATUS_DONE;
}

}  // namespace

// Works on the text alone: links are not followed and case counts. "/a//b" and "/a/./b" get the
// same key. The zero byte after each part cannot occur in a file name, so "ab/c" and "a/bc" stay
// apart.
std::string path_key(const fs::path& p) {
    std::string key = rooted(p.native()) ? "/" : "";
    for (auto part : components(p.native())) {
        key.append(part);
        key.push_back('\0');
    }
    return key;
}

bool same_path(const fs::path& a, const fs::path& b) {
    return path_key(a) == path_key(b);
}

bool storable(const fs::path& p) {
    const std::string& s = p.native();
    if (s.empty() || s.size() > MAX_PATH_TEXT || !tavrinel_unicode::utf::valid_utf8(s)) return false;
    // Tabs and line breaks would split a line of the list file. The explicit length of 4 makes the
    // zero byte part of the set instead of its end.
    return s.find_first_of(std::string_view("\t\n\r\0", 4)) == std::string::npos;
}

std::expected<Job, Error> decode_request(std::span<const std::uint8_t> frame) {
    // The size is tested first because the id and the flag are read at fixed offsets right after.
    if (frame.size() < FILE_FLAG_AT + 1 || frame.size() > CATALOG_FRAME_LIMIT || !frames::has_header(frame, 'R', 1))
        return std::unexpected(invalid());
    Job job;
    job.id = tavrinel_base::load_le64(frame.data() + SEQ_AT);
    std::uint8_t flag = frame[FILE_FLAG_AT];
    if (job.id == 0 || flag > 1) return std::unexpected(invalid());
    frames::Cursor c(frame, FILE_FLAG_AT + 1, TEXT_INVALID);
    if (flag == 1) TAVRINEL_TRY_SET(job.file, c.path());
    TAVRINEL_LET(roots, c.count(MAX_ROOTS));
    for (std::uint32_t i = 0; i < roots; ++i) {
        TAVRINEL_LET(root, c.path());
        job.roots.push_back(std::move(root));
    }
    TAVRINEL_TRY_SET(job.changes, actions_from(c));
    TAVRINEL_TRY_SET(job.history, actions_from(c));
    // The old list comes either from the file or from the history, never from both. Bytes left
    // over also refuse the request.
    if (!c.done() || (job.file && !job.history.empty())) return std::unexpected(invalid());
    return job;
}

std::expected<std::vector<std::uint8_t>, Error> encode_reply(std::uint64_t seq, std::uint8_t status,
                                                             const std::vector<recents::Recent>& entries) {
    // A status other than done goes out without rows.
    if (entries.size() > MAX_ENTRIES || (status != STATUS_DONE && !entries.empty())) return std::unexpected(invalid());
    std::vector<std::uint8_t> out;
    frames::put_header(out, 'R', 1);
    frames::put_u64(out, seq);
    out.push_back(status);
    frames::put_u32(out, static_cast<std::uint32_t>(entries.size()));
    for (const auto& r : entries) {
        TAVRINEL_TRY(frames::put_path(out, r.path, CATALOG_FRAME_LIMIT, TEXT_INVALID));
        frames::put_u64(out, r.opened);
        frames::put_u64(out, r.size);
        out.push_back(static_cast<std::uint8_t>((r.pinned ? FLAG_PINNED : 0) | (r.exists ? FLAG_EXISTS : 0)));
        // Tested after each row, so the frame stops growing soon after it passes the limit.
        if (out.size() > CATALOG_FRAME_LIMIT) return std::unexpected(invalid());
    }
    return out;
}

// Keeps each path either among the entries or among the removed, not in both. The key set mirrors
// the removed list, and both have to change together.
std::uint8_t State::apply(const Action& change) {
    if (!storable(change.path)) return STATUS_FAILED;
    const std::string key = path_key(change.path);
    auto equal = [&](const fs::path& p) { return path_key(p) == key; };
    if (change.kind == REMOVE) {
        std::erase_if(entries, [&](const Item& i) { return equal(i.path); });
        if (removed_keys_.contains(key)) return STATUS_DONE;
        // The entry is already erased when this limit is hit; answer() drops the whole state on
        // such a status, so the half-made change is not written.
        if (removed.size() >= MAX_REMOVED) return STATUS_LIMIT;
        removed.push_back(change.path);
        removed_keys_.insert(key);
        return STATUS_DONE;
    }
    // Any change other than a removal lifts an earlier removal of the same path.
    if (removed_keys_.erase(key) != 0) std::erase_if(removed, equal);
    auto found = std::find_if(entries.begin(), entries.end(), [&](const Item& i) { return equal(i.path); });
    if (found != entries.end()) {
        // Adding again renews the time and leaves the pin; the other kinds set or clear the pin
        // and leave the time.
        if (change.kind == ADD)
            found->time = change.time;
        else
            found->pinned = change.kind == PIN;
        return STATUS_DONE;
    }
    if (entries.size() >= MAX_LISTED) {
        auto oldest = entries.end();
        // Room is made by dropping the unpinned entry with the lowest time, the first one when
        // times are equal. If all are pinned, the change fails with the limit status.
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if (!it->pinned && (oldest == entries.end() || it->time < oldest->time)) oldest = it;
        if (oldest == entries.end()) return STATUS_LIMIT;
        entries.erase(oldest);
    }
    entries.push_back(Item{change.path, change.kind == PIN, change.time});
    return STATUS_DONE;
}

// Replays the lines in order through apply(), so a path listed twice ends as one entry: a pinned
// line with time 5 followed by an unpinned one with time 9 gives a pinned entry with time 9.
std::uint8_t State::load(std::string_view text) {
    while (!text.empty()) {
        std::size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
        // Accepts lines that end in a carriage return and a line feed.
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.empty()) continue;
        auto change = line_change(line);
        if (!change || !storable(change->path)) {
            ++skipped;
            continue;
        }
        // The path was checked just above, so a failure here is a limit, and it ends the load
        // instead of skipping the line.
        if (auto s = apply(*change); s != STATUS_DONE) return s;
    }
    return STATUS_DONE;
}

fs::path damaged_copy(const fs::path& list) {
    fs::path copy = list;
    copy += DAMAGED_SUFFIX;
    return copy;
}

// Writes the form that load() reads. Skipped lines are not part of the state and would be lost
// here, which is why answer() saves the damaged text first.
std::string State::render() const {
    std::string out;
    for (const auto& i : entries) {
        out += i.path.native();
        out += i.pinned ? "\t1\t" : "\t0\t";
        out += std::to_string(i.time);
        out += '\n';
    }
    for (const auto& p : removed) {
        out += p.native();
        out += "\t-\t0\n";
    }
    return out;
}

// Gives nothing for a path whose kind is not recognised. A missing file still gets a row with
// exists false; the scan drops such rows, the stored list keeps them.
std::optional<recents::Recent> entry(const fs::path& path, bool pinned, std::uint64_t time) {
    auto app = tavrinel_broker::kind_from_path(path.native());
    if (!app) return std::nullopt;
    recents::Recent r{path, static_cast<std::uint8_t>(*app), time, 0, pinned, false};
    struct stat st {};
    // lstat does not follow links, so a link to a document does not count as existing.
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        r.exists = true;
        r.size = static_cast<std::uint64_t>(st.st_size);
        // The later of the two times wins: opened at 100 and modified at 250 gives 250. A time
        // before 1970 is left out, since the cast would turn it into a huge number.
        if (st.st_mtim.tv_sec >= 0) r.opened = std::max(time, static_cast<std::uint64_t>(st.st_mtim.tv_sec));
    }
    return r;
}

void sort(std::vector<recents::Recent>& list) {
    std::stable_sort(list.begin(), list.end(), [](const recents::Recent& a, const recents::Recent& b) {
        if (a.pinned != b.pinned) return a.pinned;
        if (a.opened != b.opened) return a.opened > b.opened;
        return path_before(a.path, b.path);
    });
    // The cut takes from the end, so pinned rows, which sort first, are the last to go.
    if (list.size() > MAX_LISTED) list.resize(MAX_LISTED);
}

Answer answer(const Job& job, const fp::Platform& platform) {
    State state;
    std::optional<std::string> damaged;  // the file's text, when lines of it were skipped
    auto load_and_apply = [&]() -> std::uint8_t {
        if (job.file) {
            auto loaded = read_list(*job.file, platform);
            if (loaded.status != STATUS_DONE) return loaded.status;
            if (loaded.text)
                if (auto s = state.load(*loaded.text); s != STATUS_DONE) return s;
            // Moved only after the load is over, because the load reads through a view of this
            // text.
            if (state.skipped > 0) damaged = std::move(loaded.text);
        }
        // The history is applied before the changes, so the newer changes have the last word.
        for (const auto* list : {&job.history, &job.changes})
            for (const auto& change : *list)
                if (auto s = state.apply(change); s != STATUS_DONE) return s;
        return STATUS_DONE;
    };
    std::uint8_t status = STATUS_DONE;
    // Without changes the file is only read: no lock is taken here and nothing is replaced.
    if (job.file && !job.changes.empty()) {
        // The whole read, change and replace under the list's lock, through
        // the one locked write every profile file shares.
        namespace store = tavrinel_core::settings_store;
        auto written = store::write_locked(
            *job.file,
            [&]() -> std::expected<std::string, store::Error> {
                // The status is kept outside the callback, since the error returned from it
                // carries no reason.
                status = load_and_apply();
                std::string text;
                if (status == STATUS_DONE) {
                    text = state.render();
                    if (text.size() > MAX_FILE_BYTES) status = STATUS_LIMIT;
                }
                // The skipped lines stay readable beside the list before it
                // is replaced; without the copy the file stays as it is.
                if (status == STATUS_DONE && damaged &&
                    !tavrinel_core::atomic_file::write_atomic(damaged_copy(*job.file).string(), *damaged, platform))
                    status = STATUS_FAILED;
                if (status != STATUS_DONE) return std::unexpected(store::Error{});
                return text;
            },
            std::nullopt, platform);
        // A failed write while the status still says done was not refused by the callback, so the
        // write itself failed.
        if (!written && status == STATUS_DONE) status = STATUS_FAILED;
    } else {
        status = load_and_apply();
    }
    if (status != STATUS_DONE) return {status, {}};

    Answer out;
    Keys keys;
    for (const auto& item : state.entries) {
        // The key is recorded even when no row follows, so the later sources do not bring the path
        // in again.
        keys.add(item.path);
        if (auto r = entry(item.path, item.pinned, item.time)) out.entries.push_back(std::move(*r));
    }
    // From here on a removed path counts as seen, which keeps it out of the broker's rows and the
    // scan.
    for (const auto& p : state.removed) keys.add(p);
    if (job.file) {
        std::unordered_map<std::string, std::size_t> listed;
        // Positions stay valid while rows are appended below; the sort has to wait until that loop
        // is over.
        for (std::size_t i = 0; i < out.entries.size(); ++i) listed.emplace(path_key(out.entries[i].path), i);
        for (const auto& b : broker_list(*job.file, platform)) {
            fs::path p(b.path);
            if (!storable(p)) continue;
            // One row a document, at the newer of the two times.
            if (auto at = listed.find(path_key(p)); at != listed.end()) {
                auto& shown = out.entries[at->second];
                shown.opened = std::max(shown.opened, b.last_opened);
                continue;
            }
            // Refuses removed paths and a path that the broker's list names twice.
            if (!keys.add(p)) continue;
            if (auto r = entry(p, b.pinned, b.last_opened)) out.entries.push_back(std::move(*r));
        }
        // Cuts the joined list before the scan adds to it, and the scan's additions need the sort
        // after it.
        sort(out.entries);
    }
    if (auto s = scan(job.roots, keys, out.entries); s != STATUS_DONE) return {s, {}};
    sort(out.entries);
    return out;
}

// A failed job is still answered, with its status and no rows. False means that the request could
// not be read or decoded, or the reply not encoded or written.
bool serve(const fp::Platform& platform) {
    auto frame = worker_process::read_frame(CATALOG_FRAME_LIMIT);
    if (!frame) return false;
    auto job = decode_request(*frame);
    if (!job) return false;
    auto result = answer(*job, platform);
    auto reply = encode_reply(job->id, result.status, result.entries);
    return reply && worker_process::write_frame(*reply).has_value();
}

}  // namespace tavrinel_hub::recents_worker
