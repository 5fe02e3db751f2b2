#include "tavrinel-core/dictionary/store.h"

#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "tavrinel-base/try.h"
#include "tavrinel-core/dictionary/temporary.h"
#include "tavrinel-core/lines.h"
#include "tavrinel-core/trim.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-unicode/utf8_check.h"

namespace tavrinel_core::dictionary_store {

namespace fs = std::filesystem;

namespace {

bool is_control(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Absent gives nothing; other failures pass unchanged.
std::expected<std::optional<fp::Status>, Error> entry(const fs::path& path, const Platform& platform) {
    auto st = platform.status_at(path.string());
    if (!st) {
        if (st.error().kind == fp::IoKind::NotFound) return std::optional<fp::Status>{};
        return std::unexpected(from_io(st.error()));
    }
    return std::optional<fp::Status>{*st};
}

std::expected<fp::Status, Error> handle_status(const fp::File& file, const Platform& platform) {
    auto st = platform.status(file);
    if (!st) return std::unexpected(from_io(st.error()));
    return *st;
}

// A plain folder's stamp; absent gives nothing; anything else is refused.
std::expected<std::optional<FolderStamp>, Error> folder_of(const fs::path& folder, const Platform& platform) {
    TAVRINEL_LET(st, entry(folder, platform));
    if (!st) return std::optional<FolderStamp>{};
    if (!plain_folder(*st)) return std::unexpected(invalid());
    return std::optional<FolderStamp>{folder_stamp(*st)};
}

// Payloads of a change without a journal record; no receipt ever names them.
std::atomic<std::uint64_t> plain_counter{0};

std::expected<fs::path, Error> plain_payload(const fs::path& folder) {
    return folder / (std::string(PAYLOAD_PREFIX) + std::to_string(::getpid()) + "-" +
                     std::to_string(plain_counter.fetch_add(1)) + ".tmp");
}

// Control characters of valid UTF-8, byte by byte: C0 and DEL are single
// bytes, and C1 (U+0080 to U+009F) is 0xC2 followed by 0x80 to 0x9F.
bool has_control_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) return true;
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return true;
    }
    return false;
}

std::uint64_t load8(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

std::uint64_t mix(std::uint64_t h, std::uint64_t w) {
    h = (h ^ w) * 0x9E3779B97F4A7C15;
    return h ^ h >> 29;
}

// Every byte of a line: four lanes of eight bytes each mixed by one
// multiplication keep it near the speed of reading. The list is the user's
// own and holds at most MAX_WORDS lines, so a hash that resists chosen
// collisions buys nothing here.
struct WholeHash {
    std::uint64_t operator()(std::string_view s) const noexcept {
        const char* p = s.data();
        std::size_t n = s.size();
        std::uint64_t a = n, b = ~n, c = n << 17, d = ~(n << 17);
        for (; n >= 32; p += 32, n -= 32) {
            a = mix(a, load8(p));
            b = mix(b, load8(p + 8));
            c = mix(c, load8(p + 16));
            d = mix(d, load8(p + 24));
        }
        std::uint64_t h = mix(mix(mix(a, b), c), d);
        for (; n >= 8; p += 8, n -= 8) h = mix(h, load8(p));
        if (n > 0) {
            std::uint64_t w = 0;
            std::memcpy(&w, p, n);
            h = mix(h, w);
        }
        return mix(h, h >> 32);
    }
};

// The high and low halves of a 128-bit product: one multiplication mixes
// two words.
std::uint64_t fold(std::uint64_t a, std::uint64_t b) {
    const unsigned __int128 r = static_cast<unsigned __int128>(a) * b;
    return static_cast<std::uint64_t>(r) ^ static_cast<std::uint64_t>(r >> 64);
}

// A line's length and sixteen bytes at its start, middle and end: all of a
// line up to 48 bytes, and enough to tell nearly any two longer words apart,
// at a cost that does not grow with their length. The three parts are mixed
// side by side, so a word waits on two products, not on a chain of seven.
// No factor is zero: the bytes of each constant are no valid UTF-8.
struct SampleHash {
    std::uint64_t operator()(std::string_view s) const noexcept {
        const char* p = s.data();
        const std::size_t n = s.size();
        if (n < 16) {
            std::uint64_t w[2] = {0, 0};
            std::memcpy(w, p, n);
            return fold(w[0] ^ 0xA0761D6478BD642F, w[1] ^ 0xE7037ED1A0B428DB ^ n);
        }
        const char* middle = p + n / 2 - 8;
        const std::uint64_t head = fold(load8(p) ^ 0xA0761D6478BD642F, load8(p + 8) ^ 0xE7037ED1A0B428DB ^ n);
        const std::uint64_t centre = fold(load8(middle) ^ 0x8EBC6AF09C88C6E3, load8(middle + 8) ^ 0x589965CC75374CC3);
        const std::uint64_t tail = fold(load8(p + n - 16) ^ 0x1D8E4E27C47D124F, load8(p + n - 8) ^ 0x9E3779B97F4A7C15);
        return fold(head ^ 0xA0761D6478BD642F, centre ^ tail ^ 0xE7037ED1A0B428DB);
    }
};

// Lines that agree in every sampled byte but differ elsewhere each cost a
// full comparison; past this many the list is split again hashing every
// byte, so no list costs more than twice a whole-byte pass.
constexpr std::size_t FALSE_MATCHES = 256;

constexpr std::size_t FIRST_SLOTS = 1024;

// Neither white space nor a control: a line that begins and ends with such
// bytes is trimmed already.
bool plain_ascii(char c) {
    return c > 0x20 && c < 0x7F;
}

// The check and the split go a piece at a time, so each piece is split
// while it is still in the nearest cache: the bytes come from memory once.
// A piece ends after a line feed, where no UTF-8 sequence can be cut.
constexpr std::size_t PIECE_BYTES = 8192;

std::size_t piece_end(std::string_view bytes, std::size_t start) {
    if (bytes.size() - start <= PIECE_BYTES) return bytes.size();
    if (const void* feed = ::memrchr(bytes.data() + start, '\n', PIECE_BYTES))
        return static_cast<std::size_t>(static_cast<const char*>(feed) - bytes.data()) + 1;
    const std::size_t next = bytes.find('\n', start + PIECE_BYTES);
    return next == std::string_view::npos ? bytes.size() : next + 1;
}

// The words of the bytes as views into them; false when more than
// `false_matches` pairs of distinct lines hashed alike.
template <class Hash>
std::expected<bool, Error> split_words(std::string_view bytes, std::size_t false_matches,
                                       std::vector<std::string_view>& words) {
    words.clear();
    // The words kept so far by their hashes: open addressing over at least
    // twice as many slots as words, each slot a word's place plus one. The
    // table starts small and doubles, so a short list clears no 32 KiB.
    std::vector<std::uint32_t> slots(FIRST_SLOTS, 0);
    std::size_t mask = FIRST_SLOTS - 1;
    std::vector<std::uint64_t> hashes;
    for (std::size_t from = 0; from < bytes.size();) {
        const std::size_t to = piece_end(bytes, from);
        const std::string_view piece = bytes.substr(from, to - from);
        from = to;
        // One pass over the piece for its encoding and for the bytes that
        // may begin a control character.
        const auto checked = tavrinel_unicode::utf8_check::check_lines(piece);
        if (!checked.valid) return std::unexpected(invalid());
        for (std::size_t start = 0; start < piece.size();) {
            std::string_view line = lines::next_line(piece, start);
            if (line.empty()) continue;
            if (!plain_ascii(line.front()) || !plain_ascii(line.back())) {
                line = trim::trim_white_space(line);
                if (line.empty()) continue;
            }
            // The piece is valid UTF-8 and the line is trimmed: what is left
            // of the word rules is its length and its control characters.
            if (line.size() > MAX_WORD_BYTES || (checked.may_hold_control && has_control_utf8(line)))
                return std::unexpected(invalid());
            const std::uint64_t hash = Hash{}(line);
            if (words.size() < MAX_WORDS && 2 * (words.size() + 1) > slots.size()) {
                slots.assign(2 * slots.size(), 0);
                mask = slots.size() - 1;
                for (std::size_t kept = 0; kept < hashes.size(); ++kept) {
                    std::size_t free = hashes[kept] & mask;
                    while (slots[free] != 0) free = (free + 1) & mask;
                    slots[free] = static_cast<std::uint32_t>(kept + 1);
                }
            }
            std::size_t at = hash & mask;
            bool repeat = false;
            for (; slots[at] != 0; at = (at + 1) & mask) {
                const std::uint32_t kept = slots[at] - 1;
                if (hashes[kept] != hash) continue;
                if (words[kept] == line) {
                    repeat = true;
                    break;
                }
                if (false_matches-- == 0) return false;
            }
            if (repeat) continue;
            if (words.size() >= MAX_WORDS) return std::unexpected(invalid());
            slots[at] = static_cast<std::uint32_t>(words.size() + 1);
            hashes.push_back(hash);
            words.push_back(line);
        }
    }
    return true;
}

// A source's parts agree: a file only in a folder, and its size read whole.
std::expected<void, Error> consistent(const Source& source) {
    if (source.file && !source.folder) return std::unexpected(invalid());
    const std::uint64_t size = source.file ? source.file->size : 0;
    if (source.bytes.size() != size) return std::unexpected(invalid());
    return {};
}

bool valid_name(std::string_view name) {
    if (name.empty() || name.size() > MAX_NAME_BYTES || !tavrinel_unicode::utf::valid_utf8(name)) return false;
    for (std::size_t pos = 0; pos < name.size();)
        if (is_control(tavrinel_unicode::utf::next_utf8(name, pos))) return false;
    return true;
}

}  // namespace

std::expected<void, Error> validate_word(std::string_view word) {
    if (word.empty() || word.size() > MAX_WORD_BYTES || !tavrinel_unicode::utf::valid_utf8(word))
        return std::unexpected(invalid());
    if (trim::trim_white_space(word).size() != word.size()) return std::unexpected(invalid());
    for (std::size_t pos = 0; pos < word.size();)
        if (is_control(tavrinel_unicode::utf::next_utf8(word, pos))) return std::unexpected(invalid());
    return {};
}

template <class Word>
Words::Words(std::span<const Word> words) {
    std::size_t total = 0;
    for (const auto& w : words) total += w.size();
    auto bytes = std::make_shared<std::string>();
    bytes->reserve(total);
    for (const auto& w : words) bytes->append(w);
    views_.reserve(words.size());
    for (std::size_t at = 0; const auto& w : words) {
        views_.emplace_back(bytes->data() + at, w.size());
        at += w.size();
    }
    bytes_ = std::move(bytes);
}

template Words::Words(std::span<const std::string>);
template Words::Words(std::span<const std::string_view>);

std::expected<std::vector<std::string_view>, Error> parse_views(std::string_view bytes) {
    if (bytes.size() > MAX_FILE_BYTES) return std::unexpected(invalid());
    std::vector<std::string_view> words;
    TAVRINEL_LET(sampled, split_words<SampleHash>(bytes, FALSE_MATCHES, words));
    if (!sampled) TAVRINEL_TRY(split_words<WholeHash>(bytes, SIZE_MAX, words));
    return words;
}

std::expected<std::vector<std::string>, Error> parse(std::string_view bytes) {
    TAVRINEL_LET(views, parse_views(bytes));
    return std::vector<std::string>(views.begin(), views.end());
}

std::expected<Source, Error> read_source(const fs::path& folder, const Platform& platform) {
    TAVRINEL_LET(before, folder_of(folder, platform));
    Source source;
    source.folder = before;
    if (before) {
        const fs::path path = folder / CUSTOM_FILE;
        // Opened without following a link and without blocking on a FIFO;
        // its own status says whether it is a plain file worth reading.
        auto file = platform.open_entry(path.string(), false);
        if (file) {
            TAVRINEL_LET(opened, handle_status(*file, platform));
            if (!plain_file(opened) || opened.size > MAX_FILE_BYTES) return std::unexpected(invalid());
            auto bytes = platform.read_head(*file, opened.size);
            if (!bytes) return std::unexpected(from_io(bytes.error()));
            // The name still leads to that file with the same stamp: a write, a
            // growth or a replacement meanwhile each change it, so this one look
            // covers both the handle and the name.
            TAVRINEL_LET(again, entry(path, platform));
            if (!again) return std::unexpected(conflict());
            TAVRINEL_TRY(safe(*again));
            if (file_stamp(*again) != file_stamp(opened) || bytes->size() != opened.size)
                return std::unexpected(conflict());
            source.file = file_stamp(*again);
            source.bytes = std::move(*bytes);
        } else if (file.error().kind != fp::IoKind::NotFound) {
            return std::unexpected(from_io(file.error()));
        }
    }
    TAVRINEL_LET(after, folder_of(folder, platform));
    if (after != before) return std::unexpected(conflict());
    return source;
}

std::expected<Custom, Error> read_custom(const fs::path& folder, const Platform& platform) {
    TAVRINEL_LET(source, read_source(folder, platform));
    return custom_of(std::move(source));
}

std::expected<Custom, Error> custom_of(Source source) {
    TAVRINEL_TRY(consistent(source));
    // The words are views into the source's own copy of the bytes.
    auto kept = source.bytes.shared();
    TAVRINEL_LET(views, parse_views(source.bytes));
    return Custom{std::move(source), Words(std::move(kept), std::move(views))};
}

std::expected<std::vector<std::string>, Error> validate_source(const Source& source) {
    TAVRINEL_TRY(consistent(source));
    return parse(source.bytes);
}

std::expected<std::unordered_set<std::string>, Error> validate_removal(const Source& expected,
                                                                       const std::vector<std::string>& words) {
    TAVRINEL_LET(known, validate_source(expected));
    std::unordered_set<std::string> present(known.begin(), known.end());
    std::unordered_set<std::string> out;
    if (known.empty()) {
        if (words.empty()) return out;
        TAVRINEL_TRY(validate_word(words.front()));
        return std::unexpected(invalid());
    }
    for (const auto& w : words) {
        TAVRINEL_TRY(validate_word(w));
        if (!present.contains(w)) return std::unexpected(invalid());
        if (!out.insert(w).second) return std::unexpected(invalid());
    }
    return out;
}

std::expected<Snapshot, Error> scan(const fs::path& folder, const Platform& platform) {
    TAVRINEL_LET(first, read_custom(folder, platform));
    Snapshot out;
    if (first.source.folder) {
        auto listed = platform.list_directory(folder.string());
        if (!listed) return std::unexpected(from_io(listed.error()));
        if (listed->size() > MAX_FOLDER_ENTRIES) return std::unexpected(invalid());
        for (const auto& name : *listed) {
            const std::size_t dot = name.rfind('.');
            if (dot == std::string::npos || dot == 0 || name.compare(dot + 1, std::string::npos, "aff") != 0) continue;
            TAVRINEL_LET(aff, entry(folder / name, platform));
            if (!aff || !plain_file(*aff)) continue;
            const std::string stem = name.substr(0, dot);
            TAVRINEL_LET(dic, entry(folder / (stem + ".dic"), platform));
            if (!dic || !plain_file(*dic)) continue;
            if (!valid_name(stem) || out.names.size() >= MAX_NAMES) return std::unexpected(invalid());
            out.names.push_back(stem);
        }
        std::stable_sort(out.names.begin(), out.names.end());
    }
    TAVRINEL_LET(second, read_custom(folder, platform));
    if (second.source != first.source) return std::unexpected(conflict());
    out.custom = std::move(first);
    return out;
}

std::expected<void, Error> ensure(const fs::path& folder, const Platform& platform) {
    if (auto made = platform.create_directories(folder.string()); !made) return std::unexpected(from_io(made.error()));
    TAVRINEL_LET(stamp, folder_of(folder, platform));
    if (!stamp) return std::unexpected(conflict());
    return {};
}

std::expected<Lock, Error> lock(const fs::path& folder, const Platform& platform) {
    TAVRINEL_LET(stamp, folder_of(folder, platform));
    if (!stamp) return std::unexpected(conflict());
    TAVRINEL_LET(dir, open_checked(folder, *stamp, platform));
    const std::string name(LOCK_FILE);
    if (auto st = platform.status_in(dir, name); st) {
        if (!plain_file(*st)) return std::unexpected(invalid());
    } else if (st.error().kind != fp::IoKind::NotFound) {
        return std::unexpected(from_io(st.error()));
    }
    auto file = platform.create_in(dir, name, false);
    if (!file) return std::unexpected(from_io(file.error()));
    TAVRINEL_LET(opened, handle_status(*file, platform));
    if (!plain_file(opened)) return std::unexpected(invalid());
    // Each open is its own lock, so a second one in this process is refused too.
    if (auto held = platform.lock_whole(*file); !held) return std::unexpected(from_io(held.error()));
    TAVRINEL_LET(still, handle_status(*file, platform));
    auto now = platform.status_in(dir, name);
    if (!now) return std::unexpected(from_io(now.error()));
    if (file_stamp(*now) != file_stamp(still)) return std::unexpected(conflict());
    return Lock(std::move(*file));
}

std::expected<Commit, Error> add_locked(const fs::path& folder, const Lock& held, const FolderStamp& expected,
                                        std::string_view word, const journal::Record* record,
                                        const Platform& platform) {
    TAVRINEL_LET(current, read_custom(folder, platform));
    if (!current.source.folder || *current.source.folder != expected) return std::unexpected(conflict());
    std::vector<std::string> words = current.words.strings();
    if (std::find(words.begin(), words.end(), word) == words.end()) words.emplace_back(word);
    return commit(folder, held, current, words, record, platform);
}

std::expected<Commit, Error> remove_locked(const fs::path& folder, const Lock& held, const Source& expected,
                                           const std::vector<std::string>& words, bool resume,
                                           const journal::Record* record, const Platform& platform) {
    TAVRINEL_LET(gone, validate_removal(expected, words));
    TAVRINEL_LET(current, read_custom(folder, platform));
    if (current.source.folder != expected.folder) return std::unexpected(conflict());
    std::vector<std::string> kept;
    kept.reserve(current.words.size());
    bool any_left = false;
    for (std::string& w : current.words.strings()) {
        if (gone.contains(w))
            any_left = true;
        else
            kept.push_back(std::move(w));
    }
    if (resume && any_left && (current.source.file != expected.file || !(current.source.bytes == expected.bytes)))
        return std::unexpected(conflict());
    return commit(folder, held, current, kept, record, platform);
}

std::expected<Commit, Error> commit(const fs::path& folder, const Lock&, const Custom& base,
                                    const std::vector<std::string>& words, const journal::Record* record,
                                    const Platform& platform) {
    if (words.size() > MAX_WORDS) return std::unexpected(invalid());
    std::size_t total = 0;
    for (const auto& w : words) total += w.size() + 1;
    if (total > MAX_FILE_BYTES) return std::unexpected(invalid());
    std::string content;
    content.reserve(total);
    for (const auto& w : words) {
        content += w;
        content += '\n';
    }
    // The list reads back as exactly these words only when each is a word
    // `validate_word` takes and none repeats: one pass checks them all.
    TAVRINEL_LET(listed, parse_views(content));
    if (!std::ranges::equal(listed, words)) return std::unexpected(invalid());
    const fs::path target = folder / CUSTOM_FILE;
    if (words == base.words) return Commit{base, base.source.file ? sync(target, true, platform) : true};
    if (words.empty()) {
        TAVRINEL_LET(now, read_source(folder, platform));
        if (now != base.source) return std::unexpected(conflict());
        if (base.source.file) {
            TAVRINEL_LET(dir, open_checked(folder, *base.source.folder, platform));
            if (auto gone = platform.remove_in(dir, std::string(CUSTOM_FILE)); !gone)
                return std::unexpected(from_io(gone.error()));
        }
    } else {
        if (!base.source.folder) return std::unexpected(conflict());
        TAVRINEL_LET(dir, open_checked(folder, *base.source.folder, platform));
        TAVRINEL_LET(payload,
                     record ? journal::temporary::Owner::payload_path(folder, *record) : plain_payload(folder));
        auto file = platform.create_in(dir, payload.filename().string(), true);
        if (!file) return std::unexpected(from_io(file.error()));
        TAVRINEL_LET(guard, Pending::create(payload, *file, platform));
        if (auto wrote = platform.write_all(*file, content); !wrote) return std::unexpected(from_io(wrote.error()));
        if (auto flushed = platform.flush(*file); !flushed) return std::unexpected(from_io(flushed.error()));
        if (record) TAVRINEL_TRY(journal::temporary::Owner::bind(*record, folder, payload, *file, platform));
        file->close();
        TAVRINEL_LET(now, read_source(folder, platform));
        if (now != base.source) return std::unexpected(conflict());
        if (auto moved = platform.rename_replace_in(dir, payload.filename().string(), std::string(CUSTOM_FILE)); !moved)
            return std::unexpected(from_io(moved.error()));
        guard.disarm();
    }
    // The new list's bytes went down before the rename; the rename or the
    // deletion, the receipt's move and the attempt are on the device only
    // once the folder is flushed: the one folder flush of the change.
    const bool durable = sync_folder(folder, platform);
    // The list reads back as the bytes written, so its words are the ones
    // already checked, each at the same place.
    TAVRINEL_LET(back, read_source(folder, platform));
    if (!(back.bytes == content)) return std::unexpected(conflict());
    TAVRINEL_TRY(consistent(back));
    const std::string_view read = back.bytes;
    for (auto& w : listed) w = read.substr(static_cast<std::size_t>(w.data() - content.data()), w.size());
    auto kept = back.bytes.shared();
    return Commit{Custom{std::move(back), Words(std::move(kept), std::move(listed))}, durable};
}

}  // namespace tavrinel_core::dictionary_store
