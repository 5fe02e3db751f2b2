/*
 * Keeps the recent-documents list in memory and as a tab-separated text file that is replaced
 * whole at each change. Loading parses the text line by line and remembers whether lines were
 * skipped. A change edits a copy of the entries and hands it to commit, which writes the rendered
 * text to a staging file, renames that over the list and then adopts the copy, so a failed write
 * leaves the entries in memory as they were. The store takes no lock, so its callers must
 * serialize their calls.
 */
#include "tavrinel-broker/recent.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <limits>

#include "tavrinel-base/try.h"
#include "tavrinel-broker/paths.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_broker {

namespace fs = std::filesystem;

namespace {

// Shared by all stores in the process. Together with the process id it keeps staging names apart;
// relaxed order is enough because nothing but the number matters.
std::atomic<std::uint64_t> staging_counter{0};

// Decimal digits with an optional leading "+"; nullopt for anything else,
// overflow included.
template <typename T>
std::optional<T> parse_number(std::string_view field) {
    // from_chars takes no plus sign itself, so one is removed here: "+7" gives 7, while "++7"
    // still fails.
    if (!field.empty() && field[0] == '+') field.remove_prefix(1);
    if (field.empty()) return std::nullopt;
    T value{};
    auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    // from_chars stops at the first character it can't use, so "12x" would pass as 12 without the
    // check of the end.
    if (ec != std::errc() || end != field.data() + field.size()) return std::nullopt;
    return value;
}

std::string last_component(std::string_view path) {
    auto name = file_name_of(path);
    return std::string(name ? *name : path);
}

std::string hex(std::uint64_t v) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    // The body runs once even for zero, which gives "0" and not an empty text; 26 gives "1a".
    do {
        out.insert(out.begin(), digits[v & 15]);
        v >>= 4;
    } while (v != 0);
    return out;
}

}  // namespace

std::string clean(std::string_view text) {
    std::string out(text);
    // Going byte by byte is sound in UTF-8, as these three values never occur inside a longer
    // sequence.
    for (char& c : out)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return out;
}

bool same_path(std::string_view a, std::string_view b) {
    return a == b;
}

void sort_and_trim(std::vector<Recent>& entries) {
    // Stability matters for equal times: touch puts its entry in front, and it stays ahead of
    // others from the same second.
    std::stable_sort(entries.begin(), entries.end(), [](const Recent& a, const Recent& b) {
        if (a.pinned != b.pinned) return a.pinned;
        return a.last_opened > b.last_opened;
    });
    // The cap counts pinned entries too: 150 pinned and 60 unpinned make 210, so the ten oldest
    // unpinned go. With 201 pinned and nothing else there is none to drop, and the loop must
    // break.
    while (entries.size() > MAX_RECENT) {
        auto last_unpinned = std::find_if(entries.rbegin(), entries.rend(), [](const Recent& r) { return !r.pinned; });
        if (last_unpinned == entries.rend()) break;
        // base() of a reverse iterator points one past its element, so stepping on once more gives
        // the element itself.
        entries.erase(std::next(last_unpinned).base());
    }
}

std::vector<Recent> RecentStore::parse(std::string_view text, std::size_t* skipped) {
    std::vector<Recent> entries;
    std::size_t bad = 0;
    bool header = true;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Without this a file with CR LF line ends would give "1\r" as its last field, and the
        // entry would lose its pin.
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The first line is dropped whatever it holds, before the UTF-8 check, so it never counts
        // as damage.
        if (std::exchange(header, false)) continue;
        // One damaged line must not take the others with it.
        if (!tavrinel_unicode::utf::valid_utf8(line)) {
            ++bad;
            continue;
        }
        std::string_view fields[6];
        std::size_t n = 0;
        // The sixth field ends at the next tab, so further columns are ignored and the line is
        // still accepted.
        for (std::string_view rest = line; n < 6;) {
            std::size_t tab = rest.find('\t');
            fields[n++] = rest.substr(0, tab);
            if (tab == std::string_view::npos) break;
            rest.remove_prefix(tab + 1);
        }
        if (n < 6) {
            // A blank line holds nothing to lose.
            if (!line.empty()) ++bad;
            continue;
        }
        // An unreadable number doesn't cost the entry: the time falls back to 0, which sorts it
        // last in its group, and the count to 1. Neither counts as a skipped line.
        entries.push_back(Recent{std::string(fields[0]), std::string(fields[1]), std::string(fields[2]),
                                 parse_number<std::uint64_t>(fields[3]).value_or(0),
                                 parse_number<std::uint32_t>(fields[4]).value_or(1), fields[5] == "1"});
    }
    sort_and_trim(entries);
    if (skipped) *skipped = bad;
    return entries;
}

RecentStore RecentStore::open(fs::path file) {
    auto text = read_file(file, MAX_RECENT_FILE);
    if (!text) return RecentStore(std::move(file), {}, false);
    std::size_t skipped = 0;
    auto entries = parse(*text, &skipped);
    return RecentStore(std::move(file), std::move(entries), skipped > 0);
}

fs::path RecentStore::damaged_copy(unsigned nth) const {
    fs::path copy = file_;
    copy += DAMAGED_SUFFIX;
    if (nth > 1) copy += "." + std::to_string(nth);
    return copy;
}

std::vector<Recent> RecentStore::list(std::size_t limit) const {
    return std::vector<Recent>(entries_.begin(),
                               entries_.begin() + static_cast<std::ptrdiff_t>(std::min(limit, entries_.size())));
}

std::expected<void, Error> RecentStore::touch(std::string_view path, std::string_view app, std::string_view title,
                                              std::uint64_t now) {
    std::vector<Recent> entries = entries_;
    auto found = std::find_if(entries.begin(), entries.end(), [&](const Recent& r) { return same_path(r.path, path); });
    if (found != entries.end()) {
        // Moved out before the erase, which invalidates `found`. The pin travels with the entry.
        Recent entry = std::move(*found);
        entries.erase(found);
        entry.last_opened = now;
        if (entry.count < std::numeric_limits<std::uint32_t>::max()) ++entry.count;
        entry.app = std::string(app);
        // An empty title keeps the one already known; a new entry falls back to the last component
        // of its path.
        if (!title.empty()) entry.title = std::string(title);
        entries.insert(entries.begin(), std::move(entry));
    } else {
        std::string shown = title.empty() ? last_component(path) : std::string(title);
        entries.insert(entries.begin(), Recent{std::string(path), std::string(app), std::move(shown), now, 1, false});
    }
    // With 200 pinned entries a new unpinned one is the 201st and is dropped at once, yet the
    // touch succeeds.
    sort_and_trim(entries);
    return commit(std::move(entries));
}

std::expected<bool, Error> RecentStore::pin(std::string_view path, bool pinned) {
    std::vector<Recent> entries = entries_;
    auto found = std::find_if(entries.begin(), entries.end(), [&](const Recent& r) { return same_path(r.path, path); });
    if (found == entries.end()) return false;
    found->pinned = pinned;
    // Unpinning can drop the entry itself when the list is over the cap, as with 201 pinned.
    sort_and_trim(entries);
    TAVRINEL_TRY(commit(std::move(entries)));
    return true;
}

std::expected<bool, Error> RecentStore::remove(std::string_view path) {
    std::vector<Recent> entries = entries_;
    // Drops all entries with this path, since parse doesn't merge duplicates. Finding none writes
    // nothing.
    auto dropped = std::erase_if(entries, [&](const Recent& r) { return same_path(r.path, path); });
    if (dropped == 0) return false;
    TAVRINEL_TRY(commit(std::move(entries)));
    return true;
}

// The columns must stay in the order parse reads them. clean keeps a tab in a title from shifting
// the later fields.
std::string render(const std::vector<Recent>& entries) {
    std::string text(RECENT_HEADER);
    text += '\n';
    for (const auto& r : entries) {
        text += clean(r.path);
        text += '\t';
        text += clean(r.app);
        text += '\t';
        text += clean(r.title);
        text += '\t';
        text += std::to_string(r.last_opened);
        text += '\t';
        text += std::to_string(r.count);
        text += '\t';
        text += r.pinned ? '1' : '0';
        text += '\n';
    }
    return text;
}

namespace {

// The whole text under `target`, through a new staging file beside `list`
// renamed over it.
std::expected<void, Error> replace_whole(const fs::path& list, const fs::path& target, std::string_view text) {
    fs::path staging;
    std::optional<File> file;
    for (unsigned attempt = 0; attempt < MAX_STAGING_ATTEMPTS && !file; ++attempt) {
        // Named after the list, so it lies in the same folder and the rename stays within it:
        // process 812 with counter 26 gives "recent.tsv.tmp.812.1a".
        staging = list;
        staging.replace_extension("tsv.tmp." + std::to_string(process_id()) + "." +
                                  hex(staging_counter.fetch_add(1, std::memory_order_relaxed)));
        auto created = File::create_new(staging);
        if (created) {
            file.emplace(std::move(*created));
        } else if (created.error().kind != ErrorKind::AlreadyExists) {
            return std::unexpected(std::move(created).error());
        }
    }
    if (!file) return std::unexpected(error(ErrorKind::AlreadyExists, "recent staging names exhausted"));
    // The order counts: the data is synced and the file closed before the rename, so the target's
    // name never points at text still being written.
    auto written = [&]() -> std::expected<void, Error> {
        TAVRINEL_TRY(file->write_all(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
        TAVRINEL_TRY(file->sync());
        TAVRINEL_TRY(file->close());
        return rename_file(staging, target);
    }();
    if (!written) {
        file.reset();
        remove_file(staging);
        return std::unexpected(std::move(written).error());
    }
    return {};
}

}  // namespace

std::expected<void, Error> RecentStore::commit(std::vector<Recent> entries) {
    if (damaged_) {
        // The skipped lines stay readable beside the list; a copy that cannot
        // be made keeps the list as it is rather than lose them.
        // Every kept copy taken, the list goes on without one.
        auto text = read_file(file_, MAX_RECENT_FILE);
        for (unsigned nth = 1; text && nth <= MAX_DAMAGED_COPIES; ++nth) {
            std::error_code ec;
            // symlink_status doesn't follow links, so a dangling link counts as a taken name, and
            // so does a status that can't be read.
            if (fs::symlink_status(damaged_copy(nth), ec).type() != fs::file_type::not_found) continue;
            TAVRINEL_TRY(replace_whole(file_, damaged_copy(nth), *text));
            break;
        }
    }
    TAVRINEL_TRY(replace_whole(file_, file_, render(entries)));
    // The rename is durable only once the folder is; the list is already
    // replaced, so a failure here is not reported as a lost change.
    (void)sync_folder(file_.parent_path());
    // Reached after the file is replaced, so memory and disk agree. The new file holds rendered
    // lines alone, hence the cleared flag.
    entries_ = std::move(entries);
    damaged_ = false;
    return {};
}

}  // namespace tavrinel_broker
