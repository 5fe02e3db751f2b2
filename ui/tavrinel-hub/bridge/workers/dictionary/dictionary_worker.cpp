/*
 * Turns jobs and replies into binary frames and back, checking limits in both directions.
 * encode_job() pairs with decode_job() and encode_reply() with decode_reply(); matching put_ and
 * read_ functions must handle the same fields in the same order, as the frames hold no field
 * names. Writer keeps its fields within FRAME_LIMIT, Cursor keeps reads within the bytes received,
 * and the decoders refuse leftover bytes. A reply is decoded together with its job, whose action
 * decides which parts must be there and what they have to match. No state outlives a call.
 */
#include "tavrinel-hub/bridge/workers/dictionary/dictionary_worker.h"

#include <algorithm>
#include <cerrno>
#include <set>
#include <unordered_set>

#include "tavrinel-base/byte_order.h"
#include "tavrinel-base/try.h"
#include "tavrinel-hub/model/path_bytes.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_hub::dictionary_worker {

namespace {

// Both frames start with four magic bytes, a 32-bit version and the 64-bit number, 4 + 4 + 8 = 16
// bytes. In a job the action index follows at 16 and the path length at 17, so the path itself is
// written from 17 + 4 = 21.
constexpr std::size_t NUMBER_AT = 8;
constexpr std::size_t INDEX_AT = 16;
constexpr std::size_t PATH_LEN_AT = 17;
constexpr std::size_t MAX_PATH_BYTES = 65'536;
constexpr std::size_t MAX_TOKEN_BYTES = snapshot::LONG_WIRE_BYTES;
constexpr std::uint8_t SUMMARY_ADD = 0, SUMMARY_REMOVE = 1, SUMMARY_DAMAGED = 2;

// Appends, refusing to grow the frame past its limit.
class Writer {
  public:
    explicit Writer(Bytes& out) : out_(out) {}
    // The size is tested before anything is appended. A refusal can leave earlier fields in the
    // buffer, but the encoders then return the error and drop the buffer.
    std::expected<void, Error> raw(std::string_view b) {
        if (out_.size() + b.size() > FRAME_LIMIT) return std::unexpected(invalid());
        out_.insert(out_.end(), b.begin(), b.end());
        return {};
    }
    std::expected<void, Error> u8(std::uint8_t v) { return raw(std::string_view(reinterpret_cast<char*>(&v), 1)); }
    std::expected<void, Error> u32(std::uint32_t v) {
        std::string s;
        ds::journal::put_u32(s, v);
        return raw(s);
    }
    std::expected<void, Error> u64(std::uint64_t v) {
        std::string s;
        ds::journal::put_u64(s, v);
        return raw(s);
    }
    // Writes a 32-bit byte count, then the bytes: "en" takes 4 + 2 = 6 bytes. The limit is tested
    // first, so an overlong string writes not even its length.
    std::expected<void, Error> text(std::string_view s, std::size_t limit) {
        if (s.size() > limit) return std::unexpected(invalid());
        TAVRINEL_TRY(u32(static_cast<std::uint32_t>(s.size())));
        return raw(s);
    }

  private:
    Bytes& out_;
};

// Reads forward through a frame it does not own. at_ must not exceed the frame's size, also at
// construction, or the subtraction in take() would wrap.
class Cursor {
  public:
    Cursor(std::span<const std::uint8_t> b, std::size_t at) : b_(b), at_(at) {}
    std::expected<std::string_view, Error> take(std::size_t n) {
        // Comparing with the remaining length avoids an overflow in at_ + n: with 30 bytes and at_
        // at 28, n = 4 is refused because 2 are left.
        if (n > b_.size() - at_) return std::unexpected(invalid());
        std::string_view s(reinterpret_cast<const char*>(b_.data() + at_), n);
        at_ += n;
        return s;
    }
    std::expected<std::uint8_t, Error> u8() {
        TAVRINEL_LET(s, take(1));
        return static_cast<std::uint8_t>(s[0]);
    }
    std::expected<bool, Error> flag() {
        TAVRINEL_LET(v, u8());
        if (v > 1) return std::unexpected(invalid());
        return v == 1;
    }
    std::expected<std::uint32_t, Error> u32() {
        TAVRINEL_LET(s, take(4));
        return ds::journal::get_u32(s, 0);
    }
    std::expected<std::uint64_t, Error> number() {
        TAVRINEL_LET(s, take(8));
        return ds::journal::get_u64(s, 0);
    }
    std::expected<std::uint32_t, Error> count(std::uint32_t limit) {
        TAVRINEL_LET(n, u32());
        if (n > limit) return std::unexpected(invalid());
        return n;
    }
    // Tests the length before taking the bytes and their UTF-8 validity before copying them; an
    // empty string passes, so callers that need content test for it.
    std::expected<std::string, Error> text(std::size_t limit) {
        TAVRINEL_LET(n, u32());
        if (n > limit) return std::unexpected(invalid());
        TAVRINEL_LET(s, take(n));
        if (!tavrinel_unicode::utf::valid_utf8(s)) return std::unexpected(invalid());
        return std::string(s);
    }
    bool done() const { return at_ == b_.size(); }

  private:
    std::span<const std::uint8_t> b_;
    std::size_t at_;
};

// A file needs a folder, and the bytes must be as long as the file's stamp says, or empty without
// a file: a stamp of 12 with 11 bytes is refused. The layout is a folder flag with two numbers if
// set, a file flag with the stamp's values if set, then the content.
std::expected<void, Error> put_source(Writer& w, const ds::Source& s) {
    if (s.file && !s.folder) return std::unexpected(ds::invalid());
    if (s.bytes.size() > ds::MAX_FILE_BYTES || s.bytes.size() != (s.file ? s.file->size : 0))
        return std::unexpected(ds::invalid());
    TAVRINEL_TRY(w.u8(s.folder ? 1 : 0));
    if (s.folder) {
        TAVRINEL_TRY(w.u64(s.folder->created));
        TAVRINEL_TRY(w.u64(s.folder->reserved));
    }
    TAVRINEL_TRY(w.u8(s.file ? 1 : 0));
    if (s.file)
        for (std::uint64_t v : s.file->values()) TAVRINEL_TRY(w.u64(v));
    return w.text(s.bytes, ds::MAX_FILE_BYTES);
}

// Mirrors put_source() and passes the result to custom_of(), so the word list is rebuilt from the
// bytes and is not sent separately.
std::expected<ds::Custom, Error> read_source(Cursor& c) {
    ds::Source s;
    TAVRINEL_LET(has_folder, c.flag());
    if (has_folder) {
        ds::FolderStamp f;
        TAVRINEL_TRY_SET(f.created, c.number());
        TAVRINEL_TRY_SET(f.reserved, c.number());
        s.folder = f;
    }
    TAVRINEL_LET(has_file, c.flag());
    if (has_file) {
        std::array<std::uint64_t, 7> v{};
        for (auto& x : v) TAVRINEL_TRY_SET(x, c.number());
        s.file = ds::FileStamp::from_values(v);
    }
    TAVRINEL_LET(n, c.count(ds::MAX_FILE_BYTES));
    TAVRINEL_LET(bytes, c.take(n));
    s.bytes = std::string(bytes);
    return ds::custom_of(std::move(s));
}

std::expected<void, Error> put_token(Writer& w, const snapshot::Snapshot& s) {
    return w.text(s.to_wire(), MAX_TOKEN_BYTES);
}

// Dictionary names: each non-empty, without control bytes, in strictly rising byte order.
std::expected<std::vector<std::string>, Error> read_names(Cursor& c) {
    std::vector<std::string> out;
    TAVRINEL_LET(n, c.count(ds::MAX_NAMES));
    for (std::uint32_t i = 0; i < n; ++i) {
        TAVRINEL_LET(name, c.text(ds::MAX_NAME_BYTES));
        // The cast matters where char is signed: the UTF-8 bytes of a Cyrillic name are above 0x7f
        // and would otherwise be negative and count as control bytes.
        bool control = std::any_of(name.begin(), name.end(),
                                   [](char ch) { return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f; });
        // One comparison with the previous name enforces both order and uniqueness: "en_US" then
        // "ru_RU" passes, while "en_US" twice or the reverse order fails.
        if (name.empty() || control || (!out.empty() && out.back() >= name)) return std::unexpected(invalid());
        out.push_back(std::move(name));
    }
    return out;
}

// The token is taken as raw bytes, without the UTF-8 test of text(); from_wire() decides whether
// it is well formed.
std::expected<snapshot::Snapshot, Error> read_token(Cursor& c) {
    TAVRINEL_LET(n, c.count(MAX_TOKEN_BYTES));
    TAVRINEL_LET(b, c.take(n));
    auto s = snapshot::Snapshot::from_wire(b);
    if (!s) return std::unexpected(invalid());
    return *s;
}

std::expected<void, Error> put_id(Writer& w, std::string_view id) {
    if (!ds::journal::valid_id(id)) return std::unexpected(ds::invalid());
    return w.text(id, ds::journal::MAX_ID_BYTES);
}

std::expected<std::string, Error> read_id(Cursor& c) {
    TAVRINEL_LET(id, c.text(ds::journal::MAX_ID_BYTES));
    if (!ds::journal::valid_id(id)) return std::unexpected(ds::invalid());
    return id;
}

std::expected<void, Error> put_word(Writer& w, std::string_view word) {
    TAVRINEL_TRY(ds::validate_word(word));
    return w.text(word, ds::MAX_WORD_BYTES);
}

std::expected<std::string, Error> read_word(Cursor& c) {
    TAVRINEL_LET(word, c.text(ds::MAX_WORD_BYTES));
    TAVRINEL_TRY(ds::validate_word(word));
    return word;
}

// The kind byte decides what follows it: a word for Add, a count from 1 to MAX_WORDS for Remove,
// nothing for Damaged.
std::expected<void, Error> put_item(Writer& w, const journal::RecoveryItem& item) {
    TAVRINEL_TRY(put_id(w, item.id));
    TAVRINEL_TRY(put_token(w, item.snapshot));
    using K = journal::Summary::Kind;
    switch (item.summary.kind) {
        case K::Add:
            TAVRINEL_TRY(w.u8(SUMMARY_ADD));
            return put_word(w, item.summary.word);
        case K::Remove:
            if (item.summary.count == 0 || item.summary.count > ds::MAX_WORDS) return std::unexpected(invalid());
            TAVRINEL_TRY(w.u8(SUMMARY_REMOVE));
            return w.u32(item.summary.count);
        case K::Damaged:
            return w.u8(SUMMARY_DAMAGED);
    }
    return std::unexpected(invalid());
}

std::expected<journal::RecoveryItem, Error> read_item(Cursor& c) {
    journal::RecoveryItem item;
    TAVRINEL_TRY_SET(item.id, read_id(c));
    TAVRINEL_TRY_SET(item.snapshot, read_token(c));
    TAVRINEL_LET(kind, c.u8());
    using K = journal::Summary::Kind;
    if (kind == SUMMARY_ADD) {
        item.summary.kind = K::Add;
        TAVRINEL_TRY_SET(item.summary.word, read_word(c));
    } else if (kind == SUMMARY_REMOVE) {
        item.summary.kind = K::Remove;
        TAVRINEL_TRY_SET(item.summary.count, c.u32());
        if (item.summary.count == 0 || item.summary.count > ds::MAX_WORDS) return std::unexpected(invalid());
    } else if (kind == SUMMARY_DAMAGED) {
        item.summary.kind = K::Damaged;
    } else {
        return std::unexpected(invalid());
    }
    return item;
}

// A removal names words of the source's list, none twice.
std::expected<void, Error> check_removal(const std::vector<std::string>& words,
                                         const std::vector<std::string>& listed) {
    if (words.empty() || words.size() > ds::MAX_WORDS) return std::unexpected(invalid());
    // The views point into the two vectors, which outlive both sets. With a and b listed, {a, b}
    // passes, {a, a} fails on the repeat, and {c} fails because it is not listed.
    std::unordered_set<std::string_view> in(listed.begin(), listed.end()), seen;
    for (const auto& w : words)
        if (!in.contains(w) || !seen.insert(w).second) return std::unexpected(invalid());
    return {};
}

// The folder stamp is required, and an applied mutation must name its record by a token. The list
// is parsed from the source's own bytes, so a removal is checked against the version it was made
// for.
std::expected<void, Error> put_mutation(Writer& w, const journal::Mutation& m) {
    if (!m.source.folder || (m.applied && !m.snapshot)) return std::unexpected(invalid());
    TAVRINEL_TRY(put_source(w, m.source));
    TAVRINEL_LET(listed, ds::parse(m.source.bytes));
    if (m.operation.kind == journal::Operation::Kind::Remove) {
        for (const auto& word : m.operation.words) TAVRINEL_TRY(ds::validate_word(word));
        TAVRINEL_TRY(check_removal(m.operation.words, listed));
        TAVRINEL_TRY(w.u8(1));
        TAVRINEL_TRY(w.u32(static_cast<std::uint32_t>(m.operation.words.size())));
        for (const auto& word : m.operation.words) TAVRINEL_TRY(w.text(word, ds::MAX_WORD_BYTES));
    } else {
        if (m.operation.words.size() != 1) return std::unexpected(invalid());
        TAVRINEL_TRY(w.u8(0));
        TAVRINEL_TRY(put_word(w, m.operation.words[0]));
    }
    TAVRINEL_TRY(put_id(w, m.id));
    TAVRINEL_TRY(w.u8(m.snapshot ? 1 : 0));
    if (m.snapshot) TAVRINEL_TRY(put_token(w, *m.snapshot));
    TAVRINEL_TRY(w.u8(m.applied ? 1 : 0));
    return w.u8(m.uncertain ? 1 : 0);
}

std::expected<journal::Mutation, Error> read_mutation(Cursor& c) {
    journal::Mutation m;
    TAVRINEL_LET(custom, read_source(c));
    if (!custom.source.folder) return std::unexpected(invalid());
    // Only the source is moved out here; custom.words is still needed below to check a removal.
    m.source = std::move(custom.source);
    TAVRINEL_LET(op, c.u8());
    if (op == 0) {
        TAVRINEL_LET(word, read_word(c));
        m.operation = journal::Operation::add(std::move(word));
    } else if (op == 1) {
        // Read without count() because zero must be refused as well; both bounds hold before the
        // loop starts.
        TAVRINEL_LET(n, c.u32());
        if (n == 0 || n > ds::MAX_WORDS) return std::unexpected(invalid());
        std::vector<std::string> words;
        for (std::uint32_t i = 0; i < n; ++i) {
            TAVRINEL_LET(word, read_word(c));
            words.push_back(std::move(word));
        }
        TAVRINEL_TRY(check_removal(words, custom.words));
        m.operation = journal::Operation::remove(std::move(words));
    } else {
        return std::unexpected(invalid());
    }
    TAVRINEL_TRY_SET(m.id, read_id(c));
    TAVRINEL_LET(has_snapshot, c.flag());
    if (has_snapshot) TAVRINEL_TRY_SET(m.snapshot, read_token(c));
    TAVRINEL_TRY_SET(m.applied, c.flag());
    TAVRINEL_TRY_SET(m.uncertain, c.flag());
    if (m.applied && !m.snapshot) return std::unexpected(invalid());
    return m;
}

std::expected<void, Error> put_head(Bytes& out, std::uint64_t number) {
    static constexpr char magic[] = {'Z', 'Q', 'H', LETTER};
    out.insert(out.end(), magic, magic + 4);
    Writer w(out);
    TAVRINEL_TRY(w.u32(VERSION));
    return w.u64(number);
}

// The size is tested first so that the eight bytes can be read. The number behind them is left to
// the decoders, which require a longer frame.
bool has_head(std::span<const std::uint8_t> f) {
    return f.size() >= 8 && f[0] == 'Z' && f[1] == 'Q' && f[2] == 'H' && f[3] == LETTER &&
           tavrinel_base::load_le32(f.data() + 4) == VERSION;
}

bool is_applied_pass(const Action& a) {
    auto* c = std::get_if<Change>(&a);
    return c && c->mutation.applied;
}

bool dismisses(const Action& a) {
    auto* r = std::get_if<Resolve>(&a);
    return r && !r->confirm;
}

// Whether a reply to this action carries the custom list.
bool carries_custom(const Action& a) {
    // A scan, a change's first pass and a confirmed recovery carry it; a created folder, an
    // applied pass and a dismissal do not. The reply has no flag for the list, so a worker that
    // filled dictionaries by another rule would make decode_reply() misread the bytes that follow.
    return !std::holds_alternative<EnsureFolder>(a) && !is_applied_pass(a) && !dismisses(a);
}

// A reply's list belongs to the job and shows its change.
std::expected<void, Error> validate_custom(const Action& action, const ds::Custom& custom) {
    if (auto* r = std::get_if<Resolve>(&action)) {
        if (custom.source.folder != r->folder_stamp) return std::unexpected(invalid());
    } else if (auto* c = std::get_if<Change>(&action)) {
        const auto& m = c->mutation;
        if (custom.source.folder != m.source.folder) return std::unexpected(invalid());
        std::unordered_set<std::string_view> now(custom.words.begin(), custom.words.end());
        for (const auto& w : m.operation.words) {
            bool present = now.contains(w);
            // An added word must be present and a removed one absent: after removing {a, b}, a
            // list that still has b compares true with false and is refused.
            if (present != (m.operation.kind == journal::Operation::Kind::Add)) return std::unexpected(invalid());
        }
    }
    return {};
}

}  // namespace

// The kind is Other, so fail() reports it as STATUS_FAILED without a conflict.
Error invalid() {
    return ds::make_error(ds::ErrorKind::Other, TEXT_INVALID);
}

// The kind is Conflict, so fail() turns it into CONFLICT_CHANGED, for which the page advises
// refreshing the list.
Error intent_changed() {
    return ds::make_error(ds::ErrorKind::Conflict, TEXT_INTENT_CHANGED);
}

// The reference points into the action, which must outlive it. Each alternative of Action needs a
// folder member, or the visit does not compile.
const std::filesystem::path& folder_of(const Action& action) {
    return std::visit([](const auto& a) -> const std::filesystem::path& { return a.folder; }, action);
}

namespace journal {

// The errors are texts that the view returns to the page as they are. The new mutation has no
// snapshot and applied is false, which makes its first sending the pass that carries the list
// back.
std::expected<Mutation, std::string> Mutation::create(ds::Source source, Operation operation) {
    if (!source.folder) return std::unexpected(std::string(TEXT_NO_FOLDER));
    auto id = ds::journal::new_id();
    if (!id) return std::unexpected(std::string(TEXT_NO_ID));
    return Mutation{std::move(source), std::move(operation), std::nullopt, std::move(*id), false, false};
}

// The intent must match in both modes. When tolerant, an expected token without an attempt matches
// any attempt: {X, none} accepts {X, 5}. Otherwise the same pair fails, because none differs from
// 5.
bool accepted_token(const snapshot::Snapshot& expected, const snapshot::Snapshot& actual, bool tolerant) {
    if (expected.intent != actual.intent) return false;
    if (tolerant && !expected.attempt) return true;
    return expected.attempt == actual.attempt;
}

}  // namespace journal

std::expected<Bytes, Error> encode_job(const Job& job) {
    if (job.number == 0) return std::unexpected(invalid());
    Bytes out;
    TAVRINEL_TRY(put_head(out, job.number));
    // The variant's index is the value in the frame, and decode_job() expects 0 for Scan, 1 for
    // Change, 2 for EnsureFolder and 3 for Resolve. Reordering the alternatives of Action would
    // change the protocol.
    out.push_back(static_cast<std::uint8_t>(job.action.index()));
    auto path = content_worker::native_bytes(folder_of(job.action));
    if (path.empty() || path.size() > MAX_PATH_BYTES) return std::unexpected(invalid());
    Writer w(out);
    TAVRINEL_TRY(w.u32(static_cast<std::uint32_t>(path.size())));
    TAVRINEL_TRY(w.raw(std::string_view(reinterpret_cast<const char*>(path.data()), path.size())));
    if (auto* r = std::get_if<Resolve>(&job.action)) {
        // A damaged entry can be dismissed but not confirmed; decode_job() applies the same rule.
        if (r->confirm && r->item.summary.kind == journal::Summary::Kind::Damaged) return std::unexpected(invalid());
        TAVRINEL_TRY(w.u64(r->folder_stamp.created));
        TAVRINEL_TRY(w.u64(r->folder_stamp.reserved));
        TAVRINEL_TRY(put_item(w, r->item));
        TAVRINEL_TRY(w.u8(r->confirm ? 1 : 0));
    } else if (auto* c = std::get_if<Change>(&job.action)) {
        TAVRINEL_TRY(put_mutation(w, c->mutation));
    }
    return out;
}

std::expected<Job, Error> decode_job(std::span<const std::uint8_t> frame) {
    // The minimum size keeps the fixed offsets below inside the frame and frame.size() -
    // JOB_PATH_AT from wrapping in the test of the path length.
    if (frame.size() < JOB_PATH_AT || frame.size() > FRAME_LIMIT || !has_head(frame)) return std::unexpected(invalid());
    Job job;
    job.number = tavrinel_base::load_le64(frame.data() + NUMBER_AT);
    std::uint8_t index = frame[INDEX_AT];
    std::uint32_t p = tavrinel_base::load_le32(frame.data() + PATH_LEN_AT);
    if (job.number == 0 || index > 3 || p == 0 || p > MAX_PATH_BYTES || p > frame.size() - JOB_PATH_AT)
        return std::unexpected(invalid());
    auto units = frame.subspan(JOB_PATH_AT, p);
    auto folder = content_worker::native_path(Bytes(units.begin(), units.end()));
    if (!folder) return std::unexpected(invalid());
    Cursor c(frame, JOB_PATH_AT + p);
    switch (index) {
        case 0:
            job.action = Scan{*folder};
            break;
        case 2:
            job.action = EnsureFolder{*folder};
            break;
        case 1: {
            TAVRINEL_LET(m, read_mutation(c));
            job.action = Change{std::move(m), *folder};
            break;
        }
        default: {
            Resolve r;
            r.folder = *folder;
            TAVRINEL_TRY_SET(r.folder_stamp.created, c.number());
            TAVRINEL_TRY_SET(r.folder_stamp.reserved, c.number());
            TAVRINEL_TRY_SET(r.item, read_item(c));
            TAVRINEL_TRY_SET(r.confirm, c.flag());
            if (r.confirm && r.item.summary.kind == journal::Summary::Kind::Damaged) return std::unexpected(invalid());
            job.action = std::move(r);
        }
    }
    // Leftover bytes mean that the two sides disagree on the layout, so the job is refused. A Scan
    // or EnsureFolder must therefore end with its path.
    if (!c.done()) return std::unexpected(invalid());
    return job;
}

std::expected<Bytes, Error> encode_reply(const Reply& reply, const Action& action) {
    Bytes out;
    TAVRINEL_TRY(put_head(out, reply.id));
    out.push_back(reply.status);
    out.push_back(static_cast<std::uint8_t>(action.index()));
    out.push_back(reply.confirmed);
    out.push_back(reply.conflict);
    Writer w(out);
    if (reply.dictionaries) {
        TAVRINEL_TRY(put_source(w, reply.dictionaries->custom.source));
        if (std::holds_alternative<Scan>(action)) {
            if (reply.dictionaries->names.size() > ds::MAX_NAMES) return std::unexpected(invalid());
            TAVRINEL_TRY(w.u32(static_cast<std::uint32_t>(reply.dictionaries->names.size())));
            for (const auto& n : reply.dictionaries->names) TAVRINEL_TRY(w.text(n, ds::MAX_NAME_BYTES));
        }
    }
    // For a failure or a created folder nothing more is written; decode_reply() expects no bytes
    // behind the head in either case.
    if (reply.status != STATUS_DONE || std::holds_alternative<EnsureFolder>(action)) return out;
    if (std::holds_alternative<Scan>(action)) {
        if (reply.recovered.size() > MAX_RECOVERED) return std::unexpected(invalid());
        TAVRINEL_TRY(w.u32(static_cast<std::uint32_t>(reply.recovered.size())));
        for (const auto& item : reply.recovered) TAVRINEL_TRY(put_item(w, item));
        if (reply.system.size() > ds::MAX_NAMES) return std::unexpected(invalid());
        TAVRINEL_TRY(w.u32(static_cast<std::uint32_t>(reply.system.size())));
        for (const auto& n : reply.system) TAVRINEL_TRY(w.text(n, ds::MAX_NAME_BYTES));
        return out;
    }
    // A successful change or recovery must return a token: the view stores it and sends it back in
    // the second pass.
    if (!reply.snapshot) return std::unexpected(invalid());
    TAVRINEL_TRY(put_token(w, *reply.snapshot));
    return out;
}

std::expected<Reply, Error> decode_reply(std::span<const std::uint8_t> frame, const Job& job) {
    if (frame.size() < REPLY_HEAD_BYTES || frame.size() > FRAME_LIMIT || !has_head(frame))
        return std::unexpected(invalid());
    Reply r;
    r.id = tavrinel_base::load_le64(frame.data() + NUMBER_AT);
    r.status = frame[16];
    r.kind = frame[17];
    r.confirmed = frame[18];
    r.conflict = frame[19];
    const Action& action = job.action;
    bool done = r.status == STATUS_DONE;
    // The number and the kind tie the reply to this very job, so one that answers another job is
    // not taken for it.
    if (r.id != job.number || r.kind != action.index() || r.confirmed > 1 || r.conflict > CONFLICT_BUSY)
        return std::unexpected(invalid());
    if (!done && (r.status != STATUS_FAILED && r.status != STATUS_INVALID)) return std::unexpected(invalid());
    // A success has no conflict and a failure no confirmation. A change or recovery may still
    // succeed unconfirmed, which the view shows as changed but not synced.
    if (done ? r.conflict != CONFLICT_NONE : r.confirmed != 0) return std::unexpected(invalid());
    bool is_scan = std::holds_alternative<Scan>(action);
    // A list and a created folder are on the disk as read.
    if (done && (is_scan || std::holds_alternative<EnsureFolder>(action)) && r.confirmed != 1)
        return std::unexpected(invalid());
    Cursor c(frame, REPLY_HEAD_BYTES);
    if (done && carries_custom(action)) {
        auto custom = read_source(c);
        if (!custom) return std::unexpected(invalid());
        ds::Snapshot d{std::move(*custom), {}};
        if (is_scan) TAVRINEL_TRY_SET(d.names, read_names(c));
        TAVRINEL_TRY(validate_custom(action, d.custom));
        r.dictionaries = std::move(d);
    }
    if (done && is_scan) {
        TAVRINEL_LET(n, c.count(MAX_RECOVERED));
        // The view allows one queued action per journal id, so two entries with the same id are
        // refused here.
        std::set<std::string> ids;
        for (std::uint32_t i = 0; i < n; ++i) {
            auto item = read_item(c);
            if (!item || !ids.insert(item->id).second) return std::unexpected(invalid());
            r.recovered.push_back(std::move(*item));
        }
        // A missing folder has no installed pairs and no journal.
        if (!r.dictionaries->custom.source.folder && (!r.dictionaries->names.empty() || !r.recovered.empty()))
            return std::unexpected(invalid());
        TAVRINEL_TRY_SET(r.system, read_names(c));
    } else if (done && !std::holds_alternative<EnsureFolder>(action)) {
        auto token = read_token(c);
        if (!token) return std::unexpected(invalid());
        // Stays true for a change sent without a token, as there is nothing to compare the
        // returned one with.
        bool ok = true;
        if (auto* res = std::get_if<Resolve>(&action)) {
            // Confirming is tolerant: the item's token may lack an attempt, and the returned one
            // may then have any. A dismissal, like the applied pass of a change below, must get
            // back the same attempt it was sent with.
            ok = journal::accepted_token(res->item.snapshot, *token, res->confirm);
        } else if (auto* ch = std::get_if<Change>(&action); ch->mutation.snapshot) {
            ok = journal::accepted_token(*ch->mutation.snapshot, *token, !ch->mutation.applied);
        }
        if (!ok) return std::unexpected(invalid());
        r.snapshot = *token;
    }
    if (!c.done()) return std::unexpected(invalid());
    return r;
}

// Turns the reply into a failure and keeps its number. Only InvalidData gives STATUS_INVALID;
// Conflict and InvalidInput become CONFLICT_CHANGED, and a would-block error, known by its kind or
// its errno, becomes CONFLICT_BUSY.
void fail(Reply& reply, const Error& e) {
    reply.status = e.kind == ds::ErrorKind::InvalidData ? STATUS_INVALID : STATUS_FAILED;
    reply.confirmed = 0;
    bool busy = e.kind == ds::ErrorKind::WouldBlock ||
                (e.kind == ds::ErrorKind::Io && (e.os_code == EWOULDBLOCK || e.os_code == EAGAIN));
    bool changed = e.kind == ds::ErrorKind::Conflict || e.kind == ds::ErrorKind::InvalidInput;
    reply.conflict = changed ? CONFLICT_CHANGED : busy ? CONFLICT_BUSY : CONFLICT_NONE;
    // A list left here would be written behind the head, and decode_reply() would then refuse the
    // whole reply, hiding the status and the conflict.
    reply.dictionaries.reset();
    reply.snapshot.reset();
    reply.recovered.clear();
}

}  // namespace tavrinel_hub::dictionary_worker
