/*
 * Turns method calls into D-Bus wire bytes and wire bytes into checked messages.
 * bus_message_length works out from the fixed 16-byte header how much to wait for, and
 * parse_bus_message then takes exactly that many bytes. It walks the header fields and then the
 * body through a Reader, with type_end cutting the signature into single types and read_value
 * recursing through each. Input in either byte order is read, while output is little-endian.
 * Alignment counts from the start of the message, so each Reader and each output buffer has to
 * begin at a multiple of 8 within it.
 */
#include "tavrinel-platform/desktop/bus_message.h"

#include <bit>
#include <cstring>

#include "tavrinel-base/byte_order.h"

namespace tavrinel_platform::desktop {

namespace {

namespace bo = tavrinel_base;

BusError malformed() {
    return {BusError::Kind::Malformed, "сообщение шины повреждено / malformed bus message"};
}

// Reads within the message only; every length is checked before use.
class Reader {
  public:
    // The Reader only borrows the bytes, which must outlive it.
    Reader(std::span<const std::uint8_t> b, bool big) : b_(b), big_(big) {}
    std::size_t pos() const { return pos_; }
    // Moves up to the next multiple of n, which must not be 0: from position 5 with n = 4 it goes
    // to 8 and requires bytes 5, 6 and 7 to be zero.
    bool align(std::size_t n) {
        const std::size_t to = (pos_ + n - 1) / n * n;
        if (to > b_.size()) return false;
        for (std::size_t i = pos_; i < to; ++i)
            if (b_[i] != 0) return false;  // padding must be zero
        pos_ = to;
        return true;
    }
    // pos_ never passes the end of b_, so the subtraction can't wrap.
    bool have(std::size_t n) const { return n <= b_.size() - pos_; }
    template <class T>
    std::optional<T> number() {
        // A number is aligned to its own size. The padding may already be consumed when the read
        // fails, so a failed Reader is not for retrying.
        if (!align(sizeof(T)) || !have(sizeof(T))) return std::nullopt;
        std::uint64_t v = 0;
        const std::uint8_t* p = &b_[pos_];
        if constexpr (sizeof(T) == 1) v = p[0];
        if constexpr (sizeof(T) == 2) v = big_ ? bo::load_be16(p) : bo::load_le16(p);
        if constexpr (sizeof(T) == 4) v = big_ ? bo::load_be32(p) : bo::load_le32(p);
        if constexpr (sizeof(T) == 8) v = big_ ? bo::load_be64(p) : bo::load_le64(p);
        pos_ += sizeof(T);
        T out;
        if constexpr (sizeof(T) == 8) {
            // Copies the bits rather than converting the value, which is what a double needs.
            std::memcpy(&out, &v, 8);
        } else {
            using U = std::conditional_t<sizeof(T) == 1, std::uint8_t,
                                         std::conditional_t<sizeof(T) == 2, std::uint16_t, std::uint32_t>>;
            // Narrowing to the unsigned type of the same width first keeps the sign right: the two
            // bytes 0xFFFE come out as -2 for int16_t.
            out = static_cast<T>(static_cast<U>(v));
        }
        return out;
    }
    // s and o: u32 length, bytes, NUL; g: u8 length, bytes, NUL.
    std::optional<std::string> text(bool short_length) {
        std::size_t n = 0;
        if (short_length) {
            const auto len = number<std::uint8_t>();
            if (!len) return std::nullopt;
            n = *len;
        } else {
            const auto len = number<std::uint32_t>();
            if (!len) return std::nullopt;
            n = *len;
        }
        // have(n) goes first so that n + 1 can't wrap where size_t has 32 bits. The NUL lies
        // outside the declared length but must be there.
        if (!have(n) || !have(n + 1) || b_[pos_ + n] != 0) return std::nullopt;
        std::string s(reinterpret_cast<const char*>(&b_[pos_]), n);
        // A NUL inside the text is refused, so the result reads the same as a C string and as a
        // std::string.
        if (s.find('\0') != std::string::npos) return std::nullopt;
        pos_ += n + 1;
        return s;
    }
    bool skip_to(std::size_t end) {
        if (end > b_.size() || end < pos_) return false;
        pos_ = end;
        return true;
    }

  private:
    std::span<const std::uint8_t> b_;
    bool big_;
    std::size_t pos_ = 0;
};

// A variant aligns to 1 because it begins with its signature, whose length is a single byte. The 0
// for an unknown code is also how type_end recognises an invalid type.
std::size_t alignment_of(char code) {
    switch (code) {
        case 'y':
        case 'g':
        case 'v':
            return 1;
        case 'n':
        case 'q':
            return 2;
        case 'b':
        case 'i':
        case 'u':
        case 's':
        case 'o':
        case 'a':
        case 'h':
            return 4;
        case 'x':
        case 't':
        case 'd':
        case '(':
        case '{':
            return 8;
        default:
            return 0;
    }
}

// The end of the single complete type at sig[i], or npos.
std::size_t type_end(std::string_view sig, std::size_t i, int depth = 0) {
    // The depth limit bounds the recursion on a signature such as a long run of 'a'.
    if (i >= sig.size() || depth > max_bus_depth) return std::string_view::npos;
    const char c = sig[i];
    // An array is 'a' and the one complete type after it; an 'a' at the end of the signature finds
    // none and gives npos.
    if (c == 'a') return type_end(sig, i + 1, depth + 1);
    if (c == '(' || c == '{') {
        const char close = c == '(' ? ')' : '}';
        // In "a{sv}u" from index 0, the array hands over to '{' at 1, its members end at 3 and 4,
        // and the closing brace makes the result 5, where 'u' starts.
        std::size_t j = i + 1, members = 0;
        while (j < sig.size() && sig[j] != close) {
            j = type_end(sig, j, depth + 1);
            if (j == std::string_view::npos) return j;
            ++members;
        }
        // An unclosed or empty bracket is invalid, and a dict entry must hold exactly a key and a
        // value.
        if (j >= sig.size() || members == 0 || (c == '{' && members != 2)) return std::string_view::npos;
        return j + 1;
    }
    return alignment_of(c) != 0 && c != ')' && c != '}' ? i + 1 : std::string_view::npos;
}

// Declared ahead because read_value and read_sequence call each other.
bool read_value(Reader& r, std::string_view type, int depth, BusValue* out);

bool read_sequence(Reader& r, std::string_view sig, int depth) {
    for (std::size_t i = 0; i < sig.size();) {
        const std::size_t end = type_end(sig, i);
        if (end == std::string_view::npos) return false;
        if (!read_value(r, sig.substr(i, end - i), depth, nullptr)) return false;
        i = end;
    }
    return true;
}

// Checks and consumes one value of the given type. With out null the value is still checked in
// full but dropped, which is how container members are read.
bool read_value(Reader& r, std::string_view type, int depth, BusValue* out) {
    if (depth > max_bus_depth || type.empty()) return false;
    BusValue v;
    switch (type[0]) {
        case 'y': {
            auto n = r.number<std::uint8_t>();
            if (!n) return false;
            v = {BusValue::Kind::Unsigned, 0, *n};
            break;
        }
        case 'b': {
            auto n = r.number<std::uint32_t>();
            // A boolean takes four bytes on the wire, and only 0 and 1 are valid.
            if (!n || *n > 1) return false;
            v = {BusValue::Kind::Boolean, 0, *n};
            break;
        }
        case 'n': {
            auto n = r.number<std::int16_t>();
            if (!n) return false;
            v = {BusValue::Kind::Signed, *n};
            break;
        }
        case 'q': {
            auto n = r.number<std::uint16_t>();
            if (!n) return false;
            v = {BusValue::Kind::Unsigned, 0, *n};
            break;
        }
        case 'i': {
            auto n = r.number<std::int32_t>();
            if (!n) return false;
            v = {BusValue::Kind::Signed, *n};
            break;
        }
        case 'u':
        case 'h': {
            auto n = r.number<std::uint32_t>();
            if (!n) return false;
            v = {BusValue::Kind::Unsigned, 0, *n};
            break;
        }
        case 'x': {
            auto n = r.number<std::int64_t>();
            if (!n) return false;
            v = {BusValue::Kind::Signed, *n};
            break;
        }
        case 't': {
            auto n = r.number<std::uint64_t>();
            if (!n) return false;
            v = {BusValue::Kind::Unsigned, 0, *n};
            break;
        }
        case 'd': {
            auto n = r.number<double>();
            if (!n) return false;
            v.kind = BusValue::Kind::Double;
            v.double_value = *n;
            break;
        }
        case 's':
        case 'o':
        case 'g': {
            auto s = r.text(type[0] == 'g');
            if (!s) return false;
            v.kind = BusValue::Kind::Text;
            v.text = std::move(*s);
            break;
        }
        case 'v': {
            auto inner = r.text(true);
            // The variant's signature must be one complete type: "ss" ends its first type at 1,
            // not 2, and is refused. An invalid one gives npos, which matches no size.
            if (!inner || type_end(*inner, 0) != inner->size()) return false;
            // Passing out along unwraps nested variants, and the raised depth stops a message that
            // nests them without end.
            return read_value(r, *inner, depth + 1, out);
        }
        case 'a': {
            auto length = r.number<std::uint32_t>();
            const std::string_view element = type.substr(1);
            // The padding before the first element is there even for an empty array and is not
            // part of the length. An array of structs at position 0 has its length in bytes 0 to 3
            // and its elements from 8.
            if (!length || element.empty() || !r.align(alignment_of(element[0]))) return false;
            // Checked before end is computed, so a huge declared length fails here.
            if (!r.have(*length)) return false;
            const std::size_t end = r.pos() + *length;
            while (r.pos() < end)
                if (!read_value(r, element, depth + 1, nullptr)) return false;
            // The last element has to stop exactly at the declared end; one that runs over it
            // makes the message malformed.
            if (r.pos() != end) return false;
            break;
        }
        case '(':
        case '{':
            // Structs and dict entries start at a multiple of 8; the substr takes off the brackets
            // and leaves the member types.
            if (!r.align(8) || !read_sequence(r, type.substr(1, type.size() - 2), depth + 1)) return false;
            break;
        default:
            return false;
    }
    // Arrays, structs and dict entries never touch v, so they come out with its default kind,
    // Container.
    if (out != nullptr) *out = std::move(v);
    return true;
}

void pad(std::vector<std::uint8_t>& out, std::size_t n) {
    while (out.size() % n != 0) out.push_back(0);
}

// Pads by the buffer's own size, so the buffer must start at an aligned place in the message.
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    pad(out, 4);
    bo::append_le<std::uint32_t>(out, v);
}

void put_text(std::vector<std::uint8_t>& out, std::string_view s, bool short_length) {
    if (short_length) {
        out.push_back(static_cast<std::uint8_t>(s.size()));
    } else {
        put_u32(out, static_cast<std::uint32_t>(s.size()));
    }
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
}

// A header field is a struct of a code byte and a variant: the bytes 1, type, 0 are the variant's
// one-letter signature, and the value follows.
void put_field(std::vector<std::uint8_t>& out, std::uint8_t code, char type, std::string_view value) {
    pad(out, 8);
    out.push_back(code);
    out.push_back(1);
    out.push_back(static_cast<std::uint8_t>(type));
    out.push_back(0);
    put_text(out, value, type == 'g');
}

}  // namespace

std::expected<std::size_t, BusError> bus_message_length(std::span<const std::uint8_t> bytes) {
    // Too few bytes is no error: 0 tells the caller to read on.
    if (bytes.size() < 16) return 0;
    if (bytes[0] != 'l' && bytes[0] != 'B') return std::unexpected(malformed());
    const bool big = bytes[0] == 'B';
    const std::uint64_t body = big ? bo::load_be32(&bytes[4]) : bo::load_le32(&bytes[4]);
    const std::uint64_t fields = big ? bo::load_be32(&bytes[12]) : bo::load_le32(&bytes[12]);
    // The fields are padded to a multiple of 8 and the body is not: 61 bytes of fields and 10 of
    // body give 80 + 10 = 90. In 64 bits the sum of two 32-bit lengths can't wrap.
    const std::uint64_t total = (16 + fields + 7) / 8 * 8 + body;
    if (total > max_bus_message)
        return std::unexpected(
            BusError{BusError::Kind::TooLarge, "сообщение шины слишком велико / bus message too large"});
    return static_cast<std::size_t>(total);
}

std::expected<BusMessage, BusError> parse_bus_message(std::span<const std::uint8_t> bytes) {
    auto length = bus_message_length(bytes);
    if (!length) return std::unexpected(length.error());
    // With the size equal to the computed length, the spans cut below stay inside bytes. Byte 3 is
    // the protocol version.
    if (*length == 0 || *length != bytes.size() || bytes[3] != 1) return std::unexpected(malformed());
    const bool big = bytes[0] == 'B';
    BusMessage m;
    m.type = static_cast<MessageType>(bytes[1]);
    m.flags = bytes[2];
    if (bytes[1] == 0 || bytes[1] > 4) return std::unexpected(malformed());
    const std::uint32_t body_length = big ? bo::load_be32(&bytes[4]) : bo::load_le32(&bytes[4]);
    m.serial = big ? bo::load_be32(&bytes[8]) : bo::load_le32(&bytes[8]);
    const std::uint32_t fields_length = big ? bo::load_be32(&bytes[12]) : bo::load_le32(&bytes[12]);
    if (m.serial == 0) return std::unexpected(malformed());

    const std::size_t fields_end = 16 + static_cast<std::size_t>(fields_length);
    const std::size_t body_start = (fields_end + 7) / 8 * 8;
    // Starts at the message's first byte to keep alignment right and stops at fields_end, so a
    // field can't read into the body.
    Reader header(bytes.first(fields_end), big);
    header.skip_to(16);
    while (header.pos() < fields_end) {
        if (!header.align(8)) return std::unexpected(malformed());
        auto code = header.number<std::uint8_t>();
        auto type = header.text(true);
        // A field's type must be a single letter, which leaves no room for an array or a struct
        // with members.
        if (!code || !type || type->size() != 1) return std::unexpected(malformed());
        BusValue v;
        // The value is read before the code is looked at, so an unknown field is still checked and
        // stepped over.
        if (!read_value(header, *type, 1, &v)) return std::unexpected(malformed());
        const char t = (*type)[0];
        const auto want = [&](char expected) { return t == expected; };
        switch (*code) {
            case 1:
                if (!want('o')) return std::unexpected(malformed());
                m.path = v.text;
                break;
            case 2:
            case 3:
            case 4:
            case 6:
            case 7:
                if (!want('s')) return std::unexpected(malformed());
                (*code == 2   ? m.interface
                 : *code == 3 ? m.member
                 : *code == 4 ? m.error_name
                 : *code == 6 ? m.destination
                              : m.sender) = v.text;
                break;
            case 5:
                if (!want('u')) return std::unexpected(malformed());
                m.reply_serial = static_cast<std::uint32_t>(v.unsigned_value);
                break;
            case 8:
                if (!want('g')) return std::unexpected(malformed());
                m.signature = v.text;
                break;
            default:
                break;  // unknown fields are skipped, as the protocol asks
        }
    }
    if (header.pos() != fields_end) return std::unexpected(malformed());
    for (std::size_t i = fields_end; i < body_start; ++i)
        if (bytes[i] != 0) return std::unexpected(malformed());

    // body_start is a multiple of 8, so positions counted from here align as they do in the whole
    // message.
    Reader body(bytes.subspan(body_start, body_length), big);
    const std::string_view sig = m.signature;
    for (std::size_t i = 0; i < sig.size();) {
        const std::size_t end = type_end(sig, i);
        if (end == std::string_view::npos) return std::unexpected(malformed());
        BusValue v;
        if (!read_value(body, sig.substr(i, end - i), 1, &v)) return std::unexpected(malformed());
        m.args.push_back(std::move(v));
        i = end;
    }
    // The signature must account for the whole body; a body without a signature fails here too,
    // since nothing was read.
    if (body.pos() != body_length) return std::unexpected(malformed());
    return m;
}

std::vector<std::uint8_t> encode_method_call(const MethodCall& call, std::uint32_t serial) {
    std::vector<std::uint8_t> body;
    std::string signature;
    if (call.list) {
        put_u32(body, 0);  // the array's length, set below
        const std::size_t start = body.size();
        for (std::string_view s : *call.list) put_text(body, s, false);
        // The length counts the padding between texts but not itself: "a" and "bc" take 6 bytes, 2
        // of padding and 7, so 15 is stored. A text aligns to 4, so no gap follows the length.
        bo::store_le32(&body[start - 4], static_cast<std::uint32_t>(body.size() - start));
        signature = "as";
    }
    for (std::string_view s : call.strings) put_text(body, s, false);
    signature.append(call.strings.size(), 's');
    // Byte order, message type, flags and version; with the three numbers after them they fill the
    // 16 bytes that the fields must follow.
    std::vector<std::uint8_t> out = {'l', 1, static_cast<std::uint8_t>(call.no_reply ? 1 : 0), 1};
    bo::append_le<std::uint32_t>(out, static_cast<std::uint32_t>(body.size()));
    bo::append_le<std::uint32_t>(out, serial);
    bo::append_le<std::uint32_t>(out, 0);  // the fields' length, set below
    put_field(out, 1, 'o', call.path);
    if (!call.interface.empty()) put_field(out, 2, 's', call.interface);
    put_field(out, 3, 's', call.member);
    if (!call.destination.empty()) put_field(out, 6, 's', call.destination);
    if (!signature.empty()) put_field(out, 8, 'g', signature);
    // Set before the final padding, because the fields' length must leave out the zeros that bring
    // the body to a multiple of 8.
    bo::store_le32(&out[12], static_cast<std::uint32_t>(out.size() - 16));
    pad(out, 8);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

}  // namespace tavrinel_platform::desktop
