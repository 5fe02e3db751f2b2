/*
 * Reads and writes the primitive parts of a snapshot: varints, zigzag integers, little-endian
 * doubles, code points and length-prefixed UTF-8 text. Each take function pulls its bytes through
 * a Reader, which moves one position over borrowed input, and hands a failure up as a WireError;
 * the put functions just append. Static text ends in one process-wide table behind a mutex, which
 * decodes on different threads share.
 */
#include "tavrinel-wire/wire.h"

#include "tavrinel-base/byte_order.h"
#include "tavrinel-base/try.h"
#include "tavrinel-unicode/utf.h"

#include <bit>
#include <deque>
#include <limits>
#include <mutex>

namespace tavrinel_wire {

std::string WireError::display() const {
    switch (kind_) {
        case Kind::Truncated:
            return "снимок оборван / truncated snapshot";
        case Kind::Invalid:
            return "неверное значение в снимке: " + std::string(what_) + " / invalid snapshot value";
        case Kind::Limit:
            return "снимок за пределом: " + std::string(what_) + " / snapshot limit";
        case Kind::Trailing:
            break;
    }
    return "лишние байты после снимка / trailing snapshot bytes";
}

// ---------------------------------------------------------------------------
// Reader

Result<std::uint64_t> Reader::long_uint() {
    // Rows, columns and lengths mostly take two or three bytes.
    if (data_.size() - pos_ >= 3) {
        // uint() has already handled a first byte below 0x80, so p[0] is known to continue here.
        // Bytes AC 02 give 0x2C | (2 << 7) = 300.
        const std::uint8_t* p = data_.data() + pos_;
        if (p[1] < 0x80) {
            pos_ += 2;
            return (p[0] & 0x7Fu) | (std::uint64_t{p[1]} << 7);
        }
        if (p[2] < 0x80) {
            pos_ += 3;
            return (p[0] & 0x7Fu) | (std::uint64_t{p[1] & 0x7Fu} << 7) | (std::uint64_t{p[2]} << 14);
        }
    }
    // Ten bytes carry 64 bits; the tenth holds only bit 63.
    static constexpr int MAX_BYTES = 10;
    std::uint64_t v = 0;
    for (int i = 0; i < MAX_BYTES; ++i) {
        if (pos_ >= data_.size()) return std::unexpected(WireError::truncated());
        std::uint8_t b = data_[pos_++];
        // The tenth byte is shifted by 63, so a payload above 1 would lose bits; a set
        // continuation bit also fails this test.
        if (i == MAX_BYTES - 1 && b > 1) return std::unexpected(WireError::invalid("varint"));
        v |= static_cast<std::uint64_t>(b & 0x7F) << (7 * i);
        if (b < 0x80) return v;
    }
    return std::unexpected(WireError::invalid("varint"));  // unreachable: the tenth byte ends
}

Result<std::uint64_t> Reader::len_prefix() {
    auto n = uint();
    if (!n) return n;
    // Compared after the count itself is consumed: with 5 bytes left, 5 passes and 6 is a limit
    // error, not a truncation.
    if (*n > unread()) return std::unexpected(WireError::limit("length"));
    return n;
}

Result<std::span<const std::uint8_t>> Reader::raw(std::uint64_t n) {
    // Comparing with unread() avoids the overflow that pos_ + n could hit for a huge n. A failed
    // call leaves the position where it was.
    if (n > unread()) return std::unexpected(WireError::truncated());
    auto bytes = data_.subspan(pos_, n);
    pos_ += n;
    return bytes;
}

Result<void> Reader::enter() {
    // Level 512 passes and 513 fails. The count stays raised on failure, and containers skip
    // leave() on their error paths, so a Reader is not reusable after an error.
    if (++depth_ > MAX_DEPTH) return std::unexpected(WireError::limit("depth"));
    return {};
}

void put_long_uint(Bytes& out, std::uint64_t v) {
    // Byte by byte: a range insert of two or three bytes costs more.
    while (v >= 0x80) {
        // The cast keeps the low eight bits: seven of payload plus the continuation flag. 300 is
        // written as AC, then 02.
        out.push_back(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(v));
}

// ---------------------------------------------------------------------------
// Intern table

namespace {

struct InternTable {
    std::mutex mutex;
    // Ordered by bytewise comparison; the views point into `storage`.
    std::set<std::string_view> entries;
    // A deque keeps its elements in place as it grows. Short strings may hold their characters
    // inside the object, so moving one would leave its view in `entries` dangling.
    std::deque<std::string> storage;  // never shrinks: the copies live for the process
    std::size_t learned = 0;          // entries that came from input
};

InternTable& table() {
    static auto* t = new InternTable;  // never destroyed: interned views outlive static teardown
    return *t;
}

// The caller holds the mutex and has checked that the text is absent. The set must receive the
// view of the stored copy, since `text` may die after the call.
std::string_view insert_locked(InternTable& t, std::string_view text) {
    t.storage.emplace_back(text);
    std::string_view copy = t.storage.back();
    t.entries.insert(copy);
    return copy;
}

}  // namespace

Result<std::string_view> intern(std::string_view text) {
    InternTable& t = table();
    std::lock_guard lock(t.mutex);
    // Looked up before the limits are tested, so a known text is still found when the table is
    // full.
    if (auto it = t.entries.find(text); it != t.entries.end()) return *it;
    if (text.size() > MAX_INTERNED_BYTES || t.learned >= MAX_INTERNED)
        return std::unexpected(WireError::limit("interned strings"));
    ++t.learned;
    return insert_locked(t, text);
}

void intern_vocabulary(std::span<const std::string_view> texts) {
    InternTable& t = table();
    std::lock_guard lock(t.mutex);
    for (std::string_view text : texts)
        if (!t.entries.contains(text)) insert_locked(t, text);
}

// ---------------------------------------------------------------------------
// Primitive values

namespace {

std::uint64_t zigzag(std::int64_t s) {
    // The right shift gives all ones for a negative number, flipping the doubled value: -3 becomes
    // 5, while 3 becomes 6.
    return (static_cast<std::uint64_t>(s) << 1) ^ static_cast<std::uint64_t>(s >> 63);
}

std::int64_t unzigzag(std::uint64_t u) {
    // ~(u & 1) + 1 negates the low bit, giving zero or all ones: 5 becomes 2 ^ all ones = -3.
    return static_cast<std::int64_t>((u >> 1) ^ (~(u & 1) + 1));
}

Result<std::string> take_text(Reader& r) {
    TAVRINEL_LET(n, r.len_prefix());
    TAVRINEL_LET(bytes, r.raw(n));
    std::string s(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // put_text does not check its input, so malformed text is first refused here, on reading.
    if (!tavrinel_unicode::utf::valid_utf8(s)) return std::unexpected(WireError::invalid("utf-8"));
    return s;
}

void put_text(Bytes& out, std::string_view s) {
    put_uint(out, s.size());
    out.insert(out.end(), s.begin(), s.end());
}

}  // namespace

void Wire<std::int32_t>::put(const std::int32_t& v, Bytes& out) {
    put_uint(out, zigzag(v));
}
Result<std::int32_t> Wire<std::int32_t>::take(Reader& r) {
    TAVRINEL_LET(u, r.uint());
    std::int64_t s = unzigzag(u);
    // Checked in 64 bits before narrowing: 4294967295 decodes to the minimum, -2147483648, while
    // 4294967296 decodes to 2147483648 and is refused.
    if (s < std::numeric_limits<std::int32_t>::min() || s > std::numeric_limits<std::int32_t>::max())
        return std::unexpected(WireError::invalid("i32"));
    return static_cast<std::int32_t>(s);
}

void Wire<std::int64_t>::put(const std::int64_t& v, Bytes& out) {
    put_uint(out, zigzag(v));
}
Result<std::int64_t> Wire<std::int64_t>::take(Reader& r) {
    TAVRINEL_LET(u, r.uint());
    return unzigzag(u);
}

void Wire<double>::put(const double& v, Bytes& out) {
    std::uint8_t bytes[8];
    // Copying the bit pattern preserves negative zero and NaN payloads.
    tavrinel_base::store_le64(bytes, std::bit_cast<std::uint64_t>(v));
    out.insert(out.end(), bytes, bytes + 8);
}
Result<double> Wire<double>::take(Reader& r) {
    TAVRINEL_LET(bytes, r.raw(8));
    return std::bit_cast<double>(tavrinel_base::load_le64(bytes.data()));
}

void Wire<char32_t>::put(const char32_t& v, Bytes& out) {
    put_uint(out, v);
}
Result<char32_t> Wire<char32_t>::take(Reader& r) {
    TAVRINEL_LET(v, r.uint());
    if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return std::unexpected(WireError::invalid("char"));
    return static_cast<char32_t>(v);
}

void Wire<std::string>::put(const std::string& v, Bytes& out) {
    put_text(out, v);
}
Result<std::string> Wire<std::string>::take(Reader& r) {
    return take_text(r);
}

void Wire<std::string_view>::put(const std::string_view& v, Bytes& out) {
    put_text(out, v);
}
Result<std::string_view> Wire<std::string_view>::take(Reader& r) {
    TAVRINEL_LET(s, take_text(r));
    // `s` dies on return, so the view handed out must be the table's copy.
    return intern(s);
}

void Wire<std::shared_ptr<const std::string>>::put(const std::shared_ptr<const std::string>& v, Bytes& out) {
    // The pointer must not be null: no presence byte is written. Pointers sharing one string are
    // written separately and come back as separate objects.
    put_text(out, *v);
}
Result<std::shared_ptr<const std::string>> Wire<std::shared_ptr<const std::string>>::take(Reader& r) {
    TAVRINEL_LET(s, take_text(r));
    return std::make_shared<const std::string>(std::move(s));
}

}  // namespace tavrinel_wire
