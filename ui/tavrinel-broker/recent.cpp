#include "tavrinel-broker/recent.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <limits>

#include "tavrinel-base/try.h"
#include "tavrinel-broker/paths.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_broker {

namespace fs = std::filesystem;

namespace {

std::atomic<std::uint64_t> staging_counter{0};

// Decimal digits with an optional leading "+"; nullopt for anything else,
// overflow included.
template <typename T>
std::optional<T> parse_number(std::string_view field) {
    if (!field.empty() && field[0] == '+') field.remove_prefix(1);
    if (field.empty()) return std::nullopt;
    T value{};
    auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (ec != std::errc() || end != field.data() + field.size()) return std::nullopt;
    return value;
}

std::string last_component(std::string_view path) {
    auto name = file_name_of(path);
    return std::string(name ? *name : path);
}

bool goes_before(const Recent& a, const Recent& b) {
    if (a.pinned != b.pinned) return a.pinned;
    return a.last_opened > b.last_opened;
}

// One ordering for the entries themselves and for pointers to them, so a
// change can be laid out and written before the list itself is touched.
template <typename T, typename Get>
void sort_and_trim_by(std::vector<T>& entries, Get get) {
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const T& a, const T& b) { return goes_before(get(a), get(b)); });
    while (entries.size() > MAX_RECENT) {
        auto last_unpinned = std::find_if(entries.rbegin(), entries.rend(), [&](const T& r) { return !get(r).pinned; });
        if (last_unpinned == entries.rend()) break;
        entries.erase(std::next(last_unpinned).base());
    }
}

Recent& entry_of(Recent* r) {
    return *r;
}

// Whether a byte below 14 (TAB, LF and CR are 9, 10 and 13) occurs, eight
// bytes at a time: most fields hold none.
bool has_low_byte(std::string_view field) {
    constexpr std::uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
    std::size_t i = 0;
    for (; i + 8 <= field.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, field.data() + i, 8);
        if ((word - ones * 14) & ~word & highs) return true;
    }
    for (; i < field.size(); ++i)
        if (static_cast<unsigned char>(field[i]) < 14) return true;
    return false;
}

// The field copied in as clean() would give it.
char* put_clean(char* out, std::string_view field) {
    std::memcpy(out, field.data(), field.size());
    if (has_low_byte(field))
        for (std::size_t i = 0; i < field.size(); ++i)
            if (out[i] == '\t' || out[i] == '\n' || out[i] == '\r') out[i] = ' ';
    return out + field.size();
}

template <typename T, typename Get>
std::string render_by(const std::vector<T>& entries, Get get) {
    // Room for every field, two numbers of at most 20 digits, the flag and
    // six separators a line.
    std::size_t size = RECENT_HEADER.size() + 1;
    for (const auto& e : entries) {
        const Recent& r = get(e);
        size += r.path.size() + r.app.size() + r.title.size() + 47;
    }
    std::string text;
    text.resize_and_overwrite(size, [&](char* begin, std::size_t) {
        char* out = begin;
        std::memcpy(out, RECENT_HEADER.data(), RECENT_HEADER.size());
        out += RECENT_HEADER.size();
        *out++ = '\n';
        for (const auto& e : entries) {
            const Recent& r = get(e);
            out = put_clean(out, r.path);
            *out++ = '\t';
            out = put_clean(out, r.app);
            *out++ = '\t';
            out = put_clean(out, r.title);
            *out++ = '\t';
            out = std::to_chars(out, out + 20, r.last_opened).ptr;
            *out++ = '\t';
            out = std::to_chars(out, out + 20, r.count).ptr;
            *out++ = '\t';
            *out++ = r.pinned ? '1' : '0';
            *out++ = '\n';
        }
        return static_cast<std::size_t>(out - begin);
    });
    return text;
}

std::string hex(std::uint64_t v) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    do {
        out.insert(out.begin(), digits[v & 15]);
        v >>= 4;
    } while (v != 0);
    return out;
}

}  // namespace

std::string clean(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return out;
}

bool same_path(std::string_view a, std::string_view b) {
    return a == b;
}

void sort_and_trim(std::vector<Recent>& entries) {
    sort_and_trim_by(entries, [](const Recent& r) -> const Recent& { return r; });
}

std::vector<Recent> RecentStore::parse(std::string_view text) {
    std::vector<Recent> entries;
    bool header = true;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (std::exchange(header, false)) continue;
        std::string_view fields[6];
        std::size_t n = 0;
        for (std::string_view rest = line; n < 6;) {
            std::size_t tab = rest.find('\t');
            fields[n++] = rest.substr(0, tab);
            if (tab == std::string_view::npos) break;
            rest.remove_prefix(tab + 1);
        }
        if (n < 6) continue;
        entries.push_back(Recent{std::string(fields[0]), std::string(fields[1]), std::string(fields[2]),
                                 parse_number<std::uint64_t>(fields[3]).value_or(0),
                                 parse_number<std::uint32_t>(fields[4]).value_or(1), fields[5] == "1"});
    }
    sort_and_trim(entries);
    return entries;
}

RecentStore RecentStore::open(fs::path file) {
    auto text = read_file(file, MAX_RECENT_FILE);
    if (!text || !tavrinel_unicode::utf::valid_utf8(*text)) return RecentStore(std::move(file), {});
    return RecentStore(std::move(file), parse(*text));
}

std::vector<Recent> RecentStore::list(std::size_t limit) const {
    return std::vector<Recent>(entries_.begin(),
                               entries_.begin() + static_cast<std::ptrdiff_t>(std::min(limit, entries_.size())));
}

std::expected<void, Error> RecentStore::touch(std::string_view path, std::string_view app, std::string_view title,
                                              std::uint64_t now) {
    auto found =
        std::find_if(entries_.begin(), entries_.end(), [&](const Recent& r) { return same_path(r.path, path); });
    Recent entry;
    if (found != entries_.end()) {
        entry = *found;
        entry.last_opened = now;
        if (entry.count < std::numeric_limits<std::uint32_t>::max()) ++entry.count;
        entry.app = std::string(app);
        if (!title.empty()) entry.title = std::string(title);
    } else {
        std::string shown = title.empty() ? last_component(path) : std::string(title);
        entry = Recent{std::string(path), std::string(app), std::move(shown), now, 1, false};
    }
    std::vector<Recent*> order;
    order.reserve(entries_.size() + 1);
    order.push_back(&entry);
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (it != found) order.push_back(&*it);
    sort_and_trim_by(order, entry_of);
    return commit(order);
}

std::expected<bool, Error> RecentStore::pin(std::string_view path, bool pinned) {
    auto found =
        std::find_if(entries_.begin(), entries_.end(), [&](const Recent& r) { return same_path(r.path, path); });
    if (found == entries_.end()) return false;
    Recent entry = *found;
    entry.pinned = pinned;
    std::vector<Recent*> order;
    order.reserve(entries_.size());
    for (auto it = entries_.begin(); it != entries_.end(); ++it) order.push_back(it == found ? &entry : &*it);
    sort_and_trim_by(order, entry_of);
    TAVRINEL_TRY(commit(order));
    return true;
}

std::expected<bool, Error> RecentStore::remove(std::string_view path) {
    std::vector<Recent*> order;
    order.reserve(entries_.size());
    for (auto& r : entries_)
        if (!same_path(r.path, path)) order.push_back(&r);
    if (order.size() == entries_.size()) return false;
    TAVRINEL_TRY(commit(order));
    return true;
}

std::string render(const std::vector<Recent>& entries) {
    return render_by(entries, [](const Recent& r) -> const Recent& { return r; });
}

std::expected<void, Error> RecentStore::commit(const std::vector<Recent*>& order) {
    std::string text = render_by(order, entry_of);
    fs::path staging;
    std::optional<File> file;
    for (unsigned attempt = 0; attempt < MAX_STAGING_ATTEMPTS && !file; ++attempt) {
        staging = file_;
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
    auto written = [&]() -> std::expected<void, Error> {
        TAVRINEL_TRY(file->write_all(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
        TAVRINEL_TRY(file->sync());
        TAVRINEL_TRY(file->close());
        return rename_file(staging, file_);
    }();
    if (!written) {
        file.reset();
        remove_file(staging);
        return std::unexpected(std::move(written).error());
    }
    // The rename is durable only once the folder is; the list is already
    // replaced, so a failure here is not reported as a lost change.
    (void)sync_folder(file_.parent_path());
    // Only now do the entries move into their new order; until here a failure
    // left the list as it was.
    std::vector<Recent> entries;
    entries.reserve(order.size());
    for (Recent* r : order) entries.push_back(std::move(*r));
    entries_ = std::move(entries);
    return {};
}

}  // namespace tavrinel_broker
