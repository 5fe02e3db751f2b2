/*
 * Turns a written encoding name into an enum value, and bytes in that encoding into UTF-8. Each
 * 8-bit encoding keeps ASCII as it is and maps the upper half through a table, except Latin-1,
 * whose byte values are already code points. Nothing here keeps state between calls.
 */
#include "tavrinel-spell/encoding.h"

#include "tavrinel-base/ascii.h"
#include "tavrinel-spell/tables/single_byte.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_spell::encoding {

namespace utf = tavrinel_unicode::utf;

std::optional<Encoding> from_name(std::string_view name) {
    std::string key;
    for (char c : name) {
        bool digit = c >= '0' && c <= '9';
        // Setting bit 0x20 maps A to Z onto a to z. A byte above 0x7F fails the range test whether
        // char is signed or not, so it drops out of the key.
        bool letter = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
        if (digit || letter) key += tavrinel_base::ascii::lower(c);
    }
    struct Name {
        std::string_view name;
        Encoding encoding;
    };
    static constexpr Name names[] = {
        {"utf8", Encoding::Utf8},
        {"koi8r", Encoding::Koi8R},
        {"cp1251", Encoding::Cp1251},
        {"windows1251", Encoding::Cp1251},
        {"microsoftcp1251", Encoding::Cp1251},
        {"iso88591", Encoding::Iso8859_1},
        {"iso88595", Encoding::Iso8859_5},
        {"iso885915", Encoding::Iso8859_15},
    };
    // The whole key must match: ISO-8859-15 becomes iso885915 and is not taken for iso88591. A
    // name with no letter or digit gives an empty key and matches nothing.
    for (const auto& n : names)
        if (n.name == key) return n.encoding;
    return std::nullopt;
}

namespace {

std::string decode_utf8(std::string_view bytes) {
    // Well-formed input, nearly every dictionary, is copied as it is.
    if (utf::valid_utf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    for (std::size_t pos = 0; pos < bytes.size();) utf::append_utf8(out, utf::next_utf8(bytes, pos));
    return out;
}

std::string decode_table(std::string_view bytes, const char16_t (&upper)[128]) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char b : bytes) {
        auto byte = static_cast<unsigned char>(b);
        if (byte < 0x80)
            out += b;
        else
            utf::append_utf8(out, upper[byte - 0x80]);
    }
    return out;
}

std::string decode_latin1(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    // The cast keeps 0xE9 as U+00E9, written as C3 A9; a signed char would be widened to a
    // negative number first.
    for (char b : bytes) utf::append_utf8(out, static_cast<unsigned char>(b));
    return out;
}

}  // namespace

std::string decode(Encoding encoding, std::string_view bytes) {
    switch (encoding) {
        case Encoding::Utf8:
            return decode_utf8(bytes);
        case Encoding::Koi8R:
            return decode_table(bytes, tables::KOI8_R);
        case Encoding::Cp1251:
            return decode_table(bytes, tables::CP1251);
        case Encoding::Iso8859_1:
            return decode_latin1(bytes);
        case Encoding::Iso8859_5:
            return decode_table(bytes, tables::ISO8859_5);
        case Encoding::Iso8859_15:
            return decode_table(bytes, tables::ISO8859_15);
    }
    // Reached only by a value outside the enumerators.
    return decode_utf8(bytes);
}

}  // namespace tavrinel_spell::encoding
