/*
 * Turns requests and replies into byte frames and back, refusing what breaks a limit or a rule.
 * Both start with the same head: magic, version, id and a kind byte, which is the variant index
 * for a request and the index plus one for a reply, with 0 left for failures. Cursor reads a body
 * strictly forward, so a decoder must take fields in the order its encoder wrote them and then
 * reach the end. accept_reply goes further and checks the reply against the request it answers.
 */
#include "tavrinel-vizaza/bridge/spelling_worker/protocol.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "tavrinel-base/byte_order.h"
#include "tavrinel-base/try.h"
#include "tavrinel-unicode/path_units.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_vizaza::spelling_worker {

namespace {

using dictionary_io::journal::put_u32;
using dictionary_io::journal::put_u64;

std::unexpected<Error> bad() {
    return std::unexpected(frame_error());
}

// True where a cut at this byte offset splits no UTF-8 character; continuation bytes have 10 as
// their top bits. In "é", bytes C3 A9, offsets 0 and 2 pass, 1 fails, and 3 is past the end and
// fails too.
bool boundary(std::string_view text, std::size_t at) {
    if (at == 0 || at == text.size()) return true;
    return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

// Runs after an append, so out may already be over the limit when this fails; callers give up on
// the whole frame then.
std::expected<void, Error> fits(const std::string& out) {
    if (out.size() > MAX_FRAME) return bad();
    return {};
}

void put_flag(std::string& out, bool v) {
    out.push_back(v ? '\1' : '\0');
}

// Sixteen bytes with no size check of their own; a later fits covers them.
void put_source(std::string& out, const Source& s) {
    put_u64(out, s.created);
    put_u64(out, s.reserved);
}

// text(limit): a length and that many bytes of UTF-8.
std::expected<void, Error> put_text(std::string& out, std::string_view text, std::size_t limit) {
    // The limit counts bytes, not characters, and is tested before the cheaper-to-fool length is
    // narrowed to 32 bits.
    if (text.size() > limit || !tavrinel_unicode::utf::valid_utf8(text)) return bad();
    put_u32(out, static_cast<std::uint32_t>(text.size()));
    out.append(text);
    return fits(out);
}

// Writes 17 bytes: 4 of magic, 4 of version, 8 of id and 1 of kind. A Load request without a
// folder adds one flag byte and is 18 bytes long.
void header(std::string& out, std::uint64_t id, std::uint8_t kind) {
    out.append(MAGIC);
    put_u32(out, VERSION);
    put_u64(out, id);
    out.push_back(static_cast<char>(kind));
}

}  // namespace

Error frame_error() {
    return dictionary_io::make_error(dictionary_io::ErrorKind::InvalidData, FRAME_TEXT);
}

// Checks the whole list before writing any of it. MAX_CELL_TEXT bounds the sum of the texts, not
// just each one, ids must be unique, and start must fall on a character boundary of its own text.
// Cursor::cells applies the same rules on the way in.
std::expected<void, Error> cells(std::string& out, const std::vector<Cell>& list) {
    if (list.size() > MAX_CELLS) return bad();
    std::size_t total = 0;
    std::unordered_set<std::uint64_t> ids;
    for (const Cell& c : list) {
        total += c.text.size();
        if (total > MAX_CELL_TEXT || !ids.insert(c.id).second || !boundary(c.text, c.start)) return bad();
    }
    put_u32(out, static_cast<std::uint32_t>(list.size()));
    for (const Cell& c : list) {
        // A cell takes 24 bytes plus its text: 8 for the id, 4 each for row, column and start, and
        // 4 for the text length. One holding "cat" takes 27.
        put_u64(out, c.id);
        put_u32(out, c.row);
        put_u32(out, c.column);
        put_u32(out, c.start);
        TAVRINEL_TRY(put_text(out, c.text, MAX_CELL_TEXT));
    }
    return fits(out);
}

std::expected<void, Error> field(std::string& out, std::string_view text) {
    return put_text(out, text, MAX_WORD);
}

// Validates all the words before writing the count. The list must hold no duplicates, since
// Cursor::words refuses a repeated word.
std::expected<void, Error> words(std::string& out, const std::vector<std::string>& list, std::size_t limit) {
    if (list.size() > limit) return bad();
    for (const auto& w : list) TAVRINEL_TRY(dictionary_io::validate_word(w));
    put_u32(out, static_cast<std::uint32_t>(list.size()));
    for (const auto& w : list) TAVRINEL_TRY(put_text(out, w, MAX_WORD));
    return {};
}

// Writes a path as 16-bit units, low byte first, whatever the machine's own byte order: unit
// 0x0416 becomes 16 04. native_path reverses this.
std::string native_bytes(const std::filesystem::path& p) {
    std::string out;
    for (char16_t unit : tavrinel_unicode::path_units::to_units(p.native())) {
        out.push_back(static_cast<char>(unit & 0xFF));
        out.push_back(static_cast<char>(unit >> 8));
    }
    return out;
}

std::expected<void, Error> path(std::string& out, const std::filesystem::path& folder) {
    const std::string bytes = native_bytes(folder);
    // The limit is on encoded bytes, two for each unit, so it allows half as many units.
    if (bytes.size() > MAX_PATH_BYTES) return bad();
    put_u32(out, static_cast<std::uint32_t>(bytes.size()));
    out.append(bytes);
    return fits(out);
}

std::expected<std::filesystem::path, Error> native_path(std::string_view bytes) {
    // Units are two bytes wide, so an odd length means a cut or damaged path.
    if (bytes.size() % 2 != 0) return bad();
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        // The casts to unsigned keep a byte of 0x80 or more from being sign-extended and spoiling
        // the other half of the unit; 16 04 gives 0x0416.
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                         (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
        // A zero unit would end the path early wherever it is passed on as a C string.
        if (units[i] == 0) return bad();
    }
    return std::filesystem::path(tavrinel_unicode::path_units::to_bytes(units));
}

namespace journal {

// An id that is too long gives the general frame error, while one of the wrong form gives the
// dictionary's own error.
std::expected<void, Error> op(std::string& out, std::string_view id) {
    if (id.size() > MAX_ID) return bad();
    if (!dictionary_io::journal::valid_id(id)) return std::unexpected(dictionary_io::invalid());
    return put_text(out, id, MAX_ID);
}

// The length goes first, because Cursor::snapshot must cut out exactly these bytes before it can
// parse them.
std::expected<void, Error> write_snapshot(std::string& out, const Snapshot& snapshot) {
    const std::string wire = snapshot.to_wire();
    if (wire.size() > dictionary_io::journal::snapshot::LONG_WIRE_BYTES) return bad();
    put_u32(out, static_cast<std::uint32_t>(wire.size()));
    out.append(wire);
    return fits(out);
}

}  // namespace journal

std::expected<std::string_view, Error> Cursor::take(std::size_t n) {
    // Written as a subtraction because at_ does not pass the size, so it cannot wrap, whereas at_
    // + n could. A failed take leaves the position where it was. With 10 bytes and at_ at 8, n of
    // 2 passes and 3 fails.
    if (bytes_.size() - at_ < n) return bad();
    auto s = bytes_.substr(at_, n);
    at_ += n;
    return s;
}

std::expected<std::uint8_t, Error> Cursor::byte() {
    TAVRINEL_LET(b, take(1));
    return static_cast<std::uint8_t>(b[0]);
}

// Only 0 and 1 are accepted, so a value that put_flag could not have written is caught here.
std::expected<bool, Error> Cursor::flag() {
    TAVRINEL_LET(b, byte());
    if (b > 1) return bad();
    return b == 1;
}

// Least significant byte first: 2C 01 00 00 reads as 300.
std::expected<std::uint32_t, Error> Cursor::u32() {
    TAVRINEL_LET(b, take(4));
    return tavrinel_base::load_le<std::uint32_t>(reinterpret_cast<const std::uint8_t*>(b.data()));
}

// Reads a number that will size or bound something, so the limit is applied before the caller can
// use it in a loop or a take.
std::expected<std::uint32_t, Error> Cursor::count(std::size_t limit) {
    TAVRINEL_LET(v, u32());
    if (v > limit) return bad();
    return v;
}

std::expected<std::uint64_t, Error> Cursor::number() {
    TAVRINEL_LET(b, take(8));
    return tavrinel_base::load_le<std::uint64_t>(reinterpret_cast<const std::uint8_t*>(b.data()));
}

std::expected<std::string, Error> Cursor::text(std::size_t limit) {
    TAVRINEL_LET(n, count(limit));
    TAVRINEL_LET(b, take(n));
    if (!tavrinel_unicode::utf::valid_utf8(b)) return bad();
    // Copied out, since take gives a view into the frame's own bytes.
    return std::string(b);
}

std::expected<std::string, Error> Cursor::word() {
    TAVRINEL_LET(w, text(MAX_WORD));
    TAVRINEL_TRY(dictionary_io::validate_word(w));
    return w;
}

std::expected<std::vector<std::string>, Error> Cursor::words(std::size_t limit) {
    TAVRINEL_LET(n, count(limit));
    // No space is reserved from the count, so memory grows only with words really present; a large
    // count in a short frame fails at the first missing word.
    std::vector<std::string> out;
    std::unordered_set<std::string> seen;
    for (std::uint32_t i = 0; i < n; ++i) {
        TAVRINEL_LET(w, word());
        // The set keeps its own copy, which is why w can still be moved into the list below.
        if (!seen.insert(w).second) return bad();
        out.push_back(std::move(w));
    }
    return out;
}

std::expected<std::vector<Cell>, Error> Cursor::cells() {
    TAVRINEL_LET(n, count(MAX_CELLS));
    std::vector<Cell> out;
    std::unordered_set<std::uint64_t> ids;
    std::size_t total = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        Cell c;
        TAVRINEL_LET(id, number());
        TAVRINEL_LET(row, u32());
        TAVRINEL_LET(column, u32());
        // The start comes before the text on the wire, so only its range can be checked here;
        // whether it falls on a character boundary waits until the text is read.
        TAVRINEL_LET(start, count(MAX_CELL_TEXT));
        TAVRINEL_LET(text_, text(MAX_CELL_TEXT));
        c.id = id;
        c.row = row;
        c.column = column;
        c.start = start;
        c.text = std::move(text_);
        total += c.text.size();
        // The total runs over all cells so far, so the list is refused at the first cell that
        // takes it past the limit.
        if (total > MAX_CELL_TEXT || !ids.insert(c.id).second || !boundary(c.text, c.start)) return bad();
        out.push_back(std::move(c));
    }
    return out;
}

std::expected<std::filesystem::path, Error> Cursor::path() {
    TAVRINEL_LET(n, u32());
    if (n > MAX_PATH_BYTES) return bad();
    TAVRINEL_LET(b, take(n));
    return native_path(b);
}

std::expected<Source, Error> Cursor::source() {
    TAVRINEL_LET(created, number());
    TAVRINEL_LET(reserved, number());
    return Source{created, reserved};
}

std::expected<std::string, Error> Cursor::journal_id() {
    TAVRINEL_LET(id, text(MAX_ID));
    if (!dictionary_io::journal::valid_id(id)) return std::unexpected(dictionary_io::invalid());
    return id;
}

std::expected<Snapshot, Error> Cursor::snapshot() {
    TAVRINEL_LET(n, count(dictionary_io::journal::snapshot::LONG_WIRE_BYTES));
    TAVRINEL_LET(b, take(n));
    auto s = Snapshot::from_wire(b);
    // The parser's own reason is dropped; callers see a damaged snapshot as a damaged frame.
    if (!s) return bad();
    return *s;
}

// Bytes left over mean the two sides disagree on the layout, so a frame that decoded well but has
// a tail is still refused.
std::expected<void, Error> Cursor::end() const {
    if (at_ != bytes_.size()) return bad();
    return {};
}

// Applies the decoder's word and id rules while writing, so a bad request fails here with an error
// instead of reaching the pipe. Id 0 is refused, as decode_request refuses it too.
std::expected<std::string, Error> encode_request(std::uint64_t id, const Request& request) {
    if (id == 0) return bad();
    std::string out;
    // The order of alternatives in Request is thus part of the wire format: moving one changes its
    // kind byte, and the cases in decode_request must follow.
    header(out, id, static_cast<std::uint8_t>(request.index()));
    auto folder_and_source = [&](const std::filesystem::path& folder,
                                 const Source& expected) -> std::expected<void, Error> {
        TAVRINEL_TRY(path(out, folder));
        put_source(out, expected);
        return {};
    };
    std::expected<void, Error> done = std::visit(
        [&](const auto& r) -> std::expected<void, Error> {
            using T = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<T, request::Load>) {
                put_flag(out, r.folder.has_value());
                if (r.folder) TAVRINEL_TRY(path(out, *r.folder));
            } else if constexpr (std::is_same_v<T, request::Check>) {
                TAVRINEL_TRY(cells(out, r.cells));
                TAVRINEL_TRY(words(out, r.ignored, MAX_WORDS));
            } else if constexpr (std::is_same_v<T, request::AddWord>) {
                // Validated first because field checks only length and UTF-8, not the rules for a
                // dictionary word.
                TAVRINEL_TRY(dictionary_io::validate_word(r.word));
                TAVRINEL_TRY(folder_and_source(r.folder, r.expected));
                TAVRINEL_TRY(field(out, r.word));
            } else if constexpr (std::is_same_v<T, request::ReplaceAll>) {
                TAVRINEL_TRY(dictionary_io::validate_word(r.from));
                TAVRINEL_TRY(dictionary_io::validate_word(r.to));
                TAVRINEL_TRY(cells(out, r.cells));
                TAVRINEL_TRY(field(out, r.from));
                TAVRINEL_TRY(field(out, r.to));
            } else if constexpr (std::is_same_v<T, request::Prepare>) {
                TAVRINEL_TRY(dictionary_io::validate_word(r.word));
                TAVRINEL_TRY(folder_and_source(r.folder, r.expected));
                TAVRINEL_TRY(journal::op(out, r.id));
                TAVRINEL_TRY(field(out, r.word));
            } else if constexpr (std::is_same_v<T, request::Commit>) {
                TAVRINEL_TRY(dictionary_io::validate_word(r.word));
                TAVRINEL_TRY(folder_and_source(r.folder, r.expected));
                TAVRINEL_TRY(journal::op(out, r.id));
                TAVRINEL_TRY(field(out, r.word));
                TAVRINEL_TRY(journal::write_snapshot(out, r.snapshot));
            } else if constexpr (std::is_same_v<T, request::ListRecoveries>) {
                TAVRINEL_TRY(folder_and_source(r.folder, r.expected));
            } else {
                // Finish and Cancel.
                TAVRINEL_TRY(folder_and_source(r.folder, r.expected));
                // Finish and Cancel have the same body; the kind byte, 6 or 8, is the only thing
                // that tells them apart.
                TAVRINEL_TRY(journal::op(out, r.id));
                TAVRINEL_TRY(journal::write_snapshot(out, r.snapshot));
            }
            return {};
        },
        request);
    if (!done) return std::unexpected(done.error());
    // Flags and sources are appended without a check, so the final size is tested once more.
    TAVRINEL_TRY(fits(out));
    return out;
}

namespace {

// Magic with version as one value, an identifier, a kind byte.
struct Head {
    std::uint64_t id = 0;
    std::uint8_t kind = 0;
};

std::expected<Head, Error> read_head(Cursor& c, std::string_view frame) {
    // The magic is compared on the raw bytes. A frame of 8 to 16 bytes gets past this line but
    // fails below, when the id or the kind cannot be read.
    if (frame.size() > MAX_FRAME || frame.size() < 8 || frame.substr(0, 4) != MAGIC) return bad();
    // Read only to move the cursor past the four bytes already compared.
    TAVRINEL_LET(magic, c.u32());
    (void)magic;
    TAVRINEL_LET(version, c.u32());
    if (version != VERSION) return bad();
    TAVRINEL_LET(id, c.number());
    TAVRINEL_LET(kind, c.byte());
    return Head{id, kind};
}

std::expected<void, Error> check_word(const std::string& w) {
    return dictionary_io::validate_word(w);
}

}  // namespace

std::expected<Framed, Error> decode_request(std::string_view frame) {
    Cursor c(frame);
    TAVRINEL_LET(head, read_head(c, frame));
    // With larger kinds refused here, the default case below can receive only 6 and 8.
    if (head.id == 0 || head.kind > 8) return bad();
    // The Load is a placeholder, replaced in whichever case runs.
    Framed out{head.id, request::Load{}};
    auto folder_source = [&](std::filesystem::path& folder, Source& expected) -> std::expected<void, Error> {
        TAVRINEL_LET(p, c.path());
        TAVRINEL_LET(s, c.source());
        folder = std::move(p);
        expected = s;
        return {};
    };
    switch (head.kind) {
        case 0: {
            request::Load r;
            TAVRINEL_LET(has, c.flag());
            if (has) {
                TAVRINEL_LET(p, c.path());
                r.folder = std::move(p);
            }
            out.request = std::move(r);
            break;
        }
        case 1: {
            request::Check r;
            // The reads must stay in the order encode_request wrote: cells, then ignored words.
            // Swapped, they would take one list's bytes for the other's.
            TAVRINEL_LET(list, c.cells());
            TAVRINEL_LET(ignored, c.words(MAX_WORDS));
            r.cells = std::move(list);
            r.ignored = std::move(ignored);
            out.request = std::move(r);
            break;
        }
        case 2: {
            request::AddWord r;
            TAVRINEL_TRY(folder_source(r.folder, r.expected));
            TAVRINEL_LET(w, c.word());
            r.word = std::move(w);
            out.request = std::move(r);
            break;
        }
        case 3: {
            request::ReplaceAll r;
            TAVRINEL_LET(list, c.cells());
            TAVRINEL_LET(from, c.word());
            TAVRINEL_LET(to, c.word());
            r.cells = std::move(list);
            r.from = std::move(from);
            r.to = std::move(to);
            out.request = std::move(r);
            break;
        }
        case 4: {
            request::Prepare r;
            TAVRINEL_TRY(folder_source(r.folder, r.expected));
            TAVRINEL_LET(id, c.journal_id());
            TAVRINEL_LET(w, c.word());
            r.id = std::move(id);
            r.word = std::move(w);
            out.request = std::move(r);
            break;
        }
        case 5: {
            request::Commit r;
            TAVRINEL_TRY(folder_source(r.folder, r.expected));
            TAVRINEL_LET(id, c.journal_id());
            TAVRINEL_LET(w, c.word());
            TAVRINEL_LET(s, c.snapshot());
            r.id = std::move(id);
            r.word = std::move(w);
            r.snapshot = std::move(s);
            out.request = std::move(r);
            break;
        }
        case 7: {
            request::ListRecoveries r;
            TAVRINEL_TRY(folder_source(r.folder, r.expected));
            out.request = std::move(r);
            break;
        }
        default: {
            std::filesystem::path folder;
            Source expected;
            TAVRINEL_TRY(folder_source(folder, expected));
            TAVRINEL_LET(id, c.journal_id());
            TAVRINEL_LET(s, c.snapshot());
            if (head.kind == 6)
                out.request = request::Finish{std::move(folder), expected, std::move(id), std::move(s)};
            else
                out.request = request::Cancel{std::move(folder), expected, std::move(id), std::move(s)};
            break;
        }
    }
    // One check after the switch covers the trailing bytes of all request kinds.
    TAVRINEL_TRY(c.end());
    return out;
}

// Cannot fail, unlike encode_reply: the frame is 18 bytes whatever the request was, a head of kind
// 0 and the code.
std::string limit_reply(std::uint64_t id) {
    std::string out;
    header(out, id, 0);
    out.push_back(static_cast<char>(Failure::Limit));
    return out;
}

std::expected<std::string, Error> encode_reply(std::uint64_t id, const Outcome& outcome) {
    std::string out;
    if (!outcome) {
        // Kind 0 marks a failure, and the single byte after the head is its code.
        header(out, id, 0);
        out.push_back(static_cast<char>(outcome.error()));
        return out;
    }
    // Shifted by one to keep 0 free for failures: the first alternative, Loaded, has index 0 and
    // goes out as kind 1.
    header(out, id, static_cast<std::uint8_t>(outcome->index() + 1));
    std::expected<void, Error> done = std::visit(
        [&](const auto& r) -> std::expected<void, Error> {
            using T = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<T, reply::Loaded>) {
                if (r.dictionaries > MAX_DICTIONARIES) return bad();
                put_u32(out, r.dictionaries);
                put_flag(out, r.source.has_value());
                if (r.source) put_source(out, *r.source);
                TAVRINEL_TRY(words(out, r.custom, MAX_WORDS));
            } else if constexpr (std::is_same_v<T, reply::Checked>) {
                put_u32(out, r.examined);
                put_flag(out, r.miss.has_value());
                if (r.miss) {
                    // Sent as a list of one, which reuses the layout and checks of cells;
                    // accept_body insists on exactly one on the way back.
                    TAVRINEL_TRY(cells(out, {r.miss->cell}));
                    put_u32(out, r.miss->start);
                    put_u32(out, r.miss->end);
                    TAVRINEL_TRY(words(out, r.miss->suggestions, MAX_SUGGESTIONS));
                }
            } else if constexpr (std::is_same_v<T, reply::WordAdded>) {
                put_source(out, r.source);
                put_flag(out, r.durable);
                TAVRINEL_TRY(words(out, r.words, MAX_WORDS));
            } else if constexpr (std::is_same_v<T, reply::Replaced>) {
                std::vector<Cell> list;
                for (const auto& x : r.cells) list.push_back(x.cell);
                // The original cells go first as one list, then the new texts in the same order
                // with no count of their own. The decoder reads one text for each cell, so the two
                // loops must keep step.
                TAVRINEL_TRY(cells(out, list));
                for (const auto& x : r.cells) TAVRINEL_TRY(put_text(out, x.text, MAX_NEW_TEXT));
            } else if constexpr (std::is_same_v<T, reply::Prepared>) {
                TAVRINEL_TRY(journal::op(out, r.id));
                TAVRINEL_TRY(journal::write_snapshot(out, r.snapshot));
            } else if constexpr (std::is_same_v<T, reply::Committed>) {
                TAVRINEL_TRY(journal::op(out, r.id));
                TAVRINEL_TRY(journal::write_snapshot(out, r.snapshot));
                put_source(out, r.source);
                put_flag(out, r.durable);
                TAVRINEL_TRY(words(out, r.words, MAX_WORDS));
            } else if constexpr (std::is_same_v<T, reply::Settled>) {
                TAVRINEL_TRY(journal::op(out, r.id));
                TAVRINEL_TRY(journal::write_snapshot(out, r.snapshot));
                put_flag(out, r.settled);
            } else {
                if (r.items.size() > MAX_RECOVERIES) return bad();
                put_source(out, r.source);
                put_u32(out, static_cast<std::uint32_t>(r.items.size()));
                std::unordered_set<std::string> ids;
                for (const auto& item : r.items) {
                    // Ids must be unique within the list, and decode_reply checks the same on
                    // reading.
                    if (!ids.insert(item.id).second) return bad();
                    TAVRINEL_TRY(journal::op(out, item.id));
                    TAVRINEL_TRY(journal::write_snapshot(out, item.snapshot));
                    // The byte decides what follows: Add has a word, Remove has a count, and
                    // Undecoded has nothing. decode_reply expects 1, 2 and 3 for them.
                    out.push_back(static_cast<char>(item.operation));
                    using Op = journal::RecoveryItem::Operation;
                    if (item.operation == Op::Add) {
                        TAVRINEL_TRY(check_word(item.word));
                        TAVRINEL_TRY(field(out, item.word));
                    } else if (item.operation == Op::Remove) {
                        if (item.removed == 0 || item.removed > MAX_WORDS) return bad();
                        put_u32(out, item.removed);
                    }
                }
            }
            return {};
        },
        *outcome);
    if (!done) return std::unexpected(done.error());
    TAVRINEL_TRY(fits(out));
    return out;
}

namespace {

// Decodes a reply only if its kind suits the request: Load takes 1, Check 2, AddWord 3 and
// ReplaceAll 4. The journal kinds, 5 to 8, go on to journal::decode_reply. Fields that repeat the
// request are compared with it, so an answer to some other question is not taken.
std::expected<Reply, Error> accept_body(std::uint8_t kind, const Request& request, Cursor& c) {
    switch (kind) {
        case 1: {
            if (!std::holds_alternative<request::Load>(request)) return bad();
            reply::Loaded r;
            TAVRINEL_LET(n, c.count(MAX_DICTIONARIES));
            TAVRINEL_LET(has, c.flag());
            // Dictionaries cannot be reported without the source they came from; a count of 0 may
            // come with a source or without one.
            if (n != 0 && !has) return bad();
            r.dictionaries = n;
            if (has) {
                TAVRINEL_LET(s, c.source());
                r.source = s;
            }
            TAVRINEL_LET(custom, c.words(MAX_WORDS));
            r.custom = std::move(custom);
            return r;
        }
        case 2: {
            const auto* check = std::get_if<request::Check>(&request);
            if (!check) return bad();
            reply::Checked r;
            TAVRINEL_LET(examined, c.u32());
            TAVRINEL_LET(has, c.flag());
            if (examined > check->cells.size()) return bad();
            r.examined = examined;
            if (!has) {
                // No miss is a claim that all the text was checked, so examined must equal the
                // number of cells sent. For 5 cells, a reply of 3 with no miss is refused.
                if (examined != check->cells.size()) return bad();
                return r;
            }
            TAVRINEL_LET(list, c.cells());
            TAVRINEL_LET(start, c.count(MAX_CELL_TEXT));
            TAVRINEL_LET(end, c.count(MAX_CELL_TEXT));
            TAVRINEL_LET(suggestions, c.words(MAX_SUGGESTIONS));
            // The miss must lie in the last cell examined: examined of 3 points at cells[2], which
            // has to match in full. Testing examined for 0 first keeps the index from wrapping.
            if (list.size() != 1 || examined < 1 || list[0] != check->cells[examined - 1]) return bad();
            const Cell& cell = list[0];
            // The span is in bytes, with end just past the word, and may not begin before the
            // cell's own start. In "teh cat" with start 0, the span 0 to 3 passes; were the cell's
            // start 4, it would be refused.
            if (start >= end || start < cell.start || end > cell.text.size() || !boundary(cell.text, start) ||
                !boundary(cell.text, end))
                return bad();
            r.miss = reply::Miss{cell, start, end, std::move(suggestions)};
            return r;
        }
        case 3: {
            const auto* add = std::get_if<request::AddWord>(&request);
            if (!add) return bad();
            reply::WordAdded r;
            TAVRINEL_LET(s, c.source());
            TAVRINEL_LET(durable, c.flag());
            TAVRINEL_LET(list, c.words(MAX_WORDS));
            // Success has to show: the same source as asked for, and a returned list that holds
            // the added word.
            if (s != add->expected || std::find(list.begin(), list.end(), add->word) == list.end()) return bad();
            r.source = s;
            r.durable = durable;
            r.words = std::move(list);
            return r;
        }
        case 4: {
            const auto* replace = std::get_if<request::ReplaceAll>(&request);
            if (!replace) return bad();
            TAVRINEL_LET(list, c.cells());
            reply::Replaced r;
            for (auto& cell : list) {
                // A cell must equal one that was sent, text included, so the reply cannot bring in
                // a cell the request did not have. An empty list is accepted and means nothing was
                // replaced.
                if (std::find(replace->cells.begin(), replace->cells.end(), cell) == replace->cells.end()) return bad();
                TAVRINEL_LET(text, c.text(MAX_NEW_TEXT));
                // A cell whose text did not change does not belong in the reply.
                if (text == cell.text) return bad();
                r.cells.push_back(reply::Replacement{std::move(cell), std::move(text)});
            }
            return r;
        }
        default:
            return journal::decode_reply(kind, request, c);
    }
}

}  // namespace

// Turns any decoding error into Incomplete, so the caller sees one result for an unusable reply
// and keeps the detailed codes for failures the worker reported itself.
Outcome accept_reply(std::string_view frame, std::uint64_t id, const Request& request) {
    Cursor c(frame);
    auto head = read_head(c, frame);
    // Comparing ids keeps a reply to another request from being taken for this one.
    if (!head || head->id != id || head->kind > 8) return std::unexpected(Failure::Incomplete);
    if (head->kind == 0) {
        auto code = c.byte();
        // Codes run from 1 to 10 and nothing may follow them; 0 or 11 is treated as a broken reply
        // and not cast to Failure.
        if (!code || *code < 1 || *code > 10 || !c.end()) return std::unexpected(Failure::Incomplete);
        return std::unexpected(static_cast<Failure>(*code));
    }
    auto body = accept_body(head->kind, request, c);
    if (!body || !c.end()) return std::unexpected(Failure::Incomplete);
    return std::move(*body);
}

namespace journal {

std::expected<Reply, Error> decode_reply(std::uint8_t kind, const Request& request, Cursor& c) {
    switch (kind) {
        case 5: {
            const auto* prepare = std::get_if<request::Prepare>(&request);
            if (!prepare) return bad();
            TAVRINEL_LET(id, c.journal_id());
            TAVRINEL_LET(s, c.snapshot());
            // Compared after both fields are read; a Prepared reply for a different id is refused.
            if (id != prepare->id) return bad();
            return reply::Prepared{std::move(id), std::move(s)};
        }
        case 6: {
            const auto* commit = std::get_if<request::Commit>(&request);
            if (!commit) return bad();
            reply::Committed r;
            TAVRINEL_LET(id, c.journal_id());
            TAVRINEL_LET(s, c.snapshot());
            TAVRINEL_LET(src, c.source());
            TAVRINEL_LET(durable, c.flag());
            TAVRINEL_LET(list, c.words(MAX_WORDS));
            // The id, source and word must be those of the request. The snapshot must keep the
            // same intent; if the request already had an attempt, the whole snapshot must be
            // equal, and otherwise the reply may bring an attempt the request did not have.
            if (id != commit->id || src != commit->expected ||
                std::find(list.begin(), list.end(), commit->word) == list.end() ||
                s.intent != commit->snapshot.intent || (commit->snapshot.attempt && s != commit->snapshot))
                return bad();
            r.id = std::move(id);
            r.snapshot = std::move(s);
            r.source = src;
            r.durable = durable;
            r.words = std::move(list);
            return r;
        }
        case 7: {
            // Finish and Cancel share this reply kind, so the pointers pick out the id and
            // snapshot of whichever was sent.
            const std::string* want_id = nullptr;
            const Snapshot* want_snapshot = nullptr;
            if (const auto* f = std::get_if<request::Finish>(&request)) {
                want_id = &f->id;
                want_snapshot = &f->snapshot;
            } else if (const auto* x = std::get_if<request::Cancel>(&request)) {
                want_id = &x->id;
                want_snapshot = &x->snapshot;
            } else {
                return bad();
            }
            TAVRINEL_LET(id, c.journal_id());
            TAVRINEL_LET(s, c.snapshot());
            TAVRINEL_LET(settled, c.flag());
            // Nothing may differ here, not even the attempt. Whether the entry was settled is left
            // to the flag, which is passed on as it came.
            if (id != *want_id || s != *want_snapshot) return bad();
            return reply::Settled{std::move(id), std::move(s), settled};
        }
        case 8: {
            const auto* list = std::get_if<request::ListRecoveries>(&request);
            if (!list) return bad();
            reply::Recoveries r;
            TAVRINEL_LET(src, c.source());
            // A list for another source is refused before its items are read.
            if (src != list->expected) return bad();
            r.source = src;
            TAVRINEL_LET(n, c.count(MAX_RECOVERIES));
            std::unordered_set<std::string> ids;
            for (std::uint32_t i = 0; i < n; ++i) {
                RecoveryItem item;
                TAVRINEL_LET(id, c.journal_id());
                if (!ids.insert(id).second) return bad();
                TAVRINEL_LET(s, c.snapshot());
                TAVRINEL_LET(op_byte, c.byte());
                item.id = std::move(id);
                item.snapshot = std::move(s);
                if (op_byte == 1) {
                    TAVRINEL_LET(w, c.word());
                    item.operation = RecoveryItem::Operation::Add;
                    item.word = std::move(w);
                } else if (op_byte == 2) {
                    TAVRINEL_LET(count, c.count(MAX_WORDS));
                    // A removal of no words is refused, as encode_reply refuses to write one.
                    if (count == 0) return bad();
                    item.operation = RecoveryItem::Operation::Remove;
                    item.removed = count;
                } else if (op_byte == 3) {
                    // Carries no further data, so the next item, or the end of the frame, follows
                    // directly.
                    item.operation = RecoveryItem::Operation::Undecoded;
                } else {
                    return bad();
                }
                r.items.push_back(std::move(item));
            }
            return r;
        }
        default:
            return bad();
    }
}

// Returns a filtered copy in the same order and leaves items as it was; an id that is not there
// gives back the full list.
std::vector<RecoveryItem> without(const std::vector<RecoveryItem>& items, std::string_view id) {
    std::vector<RecoveryItem> out;
    for (const auto& item : items)
        if (item.id != id) out.push_back(item);
    return out;
}

}  // namespace journal

}  // namespace tavrinel_vizaza::spelling_worker
