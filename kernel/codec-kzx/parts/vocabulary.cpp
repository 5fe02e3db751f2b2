/*
 * Turns names, values and element trees into XML text and back for the parts of a package. Attrs
 * gathers the attributes of one element and packs extension entries into a single attribute, which
 * Reader unpacks again on construction. Texts that XML cannot carry are kept as percent-escaped
 * entries beside a readable substitute. The value parsers return nothing on bad input, leaving
 * defaults to the caller. Style ids are written plain, as hex or as a hash, and hashed ones can be
 * resolved only through a per-thread map that has to be set first. The serialiser then writes the
 * finished tree, indenting only where that adds no text.
 */
#include "codec-kzx/parts/vocabulary.h"

#include "tavrinel-cipher/hashes/sha256.h"
#include "tavrinel-core/trim.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-xml/escape.h"

#include <algorithm>
#include <charconv>

namespace codec_kzx::xml {

namespace {

constexpr char HEX_LOWER[] = "0123456789abcdef";
constexpr char HEX_UPPER[] = "0123456789ABCDEF";

// Plain style ids stay short enough to read; longer ones are hashed.
constexpr std::size_t MAX_PLAIN_ID = 64;
// "u-" plus this many hex digits is the longest reversible style id.
constexpr std::size_t MAX_HEX_ID = 62;
// Bytes of the SHA-256 digest kept in an "h-" id.
constexpr std::size_t HASHED_ID_BYTES = 16;

// Maps a written "h-" id to the style id it stands for. It belongs to one thread, so a map set on
// one thread is not seen by style_id_in on another.
thread_local StyleIds style_ids;

// Takes both cases and gives -1 for any other character, so callers must test the sign before
// using the result.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool id_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// An id that itself begins with "u-" or "h-" is refused, since the reader could mistake it for an
// encoded one. The empty id is refused too and so ends up as a bare "u-".
bool plain_id(std::string_view id, std::size_t max) {
    if (id.empty() || id.size() > max) return false;
    if (id.starts_with("u-") || id.starts_with("h-")) return false;
    return std::ranges::all_of(id, id_byte);
}

std::string hex_of(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    // The unsigned type matters: a byte of 0x80 or more in a signed char would give a negative
    // table index.
    for (unsigned char b : bytes) {
        out += HEX_LOWER[b >> 4];
        out += HEX_LOWER[b & 15];
    }
    return out;
}

// Does the text hold a character XML cannot carry (or bytes that are not UTF-8)?
bool needs_raw(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        auto b = static_cast<unsigned char>(text[pos]);
        if (b < 0x80) {
            if (b < 0x20 && b != '\t' && b != '\n' && b != '\r') return true;
            ++pos;
            continue;
        }
        std::size_t at = pos;
        char32_t c = tavrinel_unicode::utf::next_utf8(text, pos);
        if (!xml_char(c)) return true;
        // The decoder also yields U+FFFD for malformed bytes. Comparing the source bytes tells a
        // genuine U+FFFD, which is fine, from such a substitute.
        if (c == tavrinel_unicode::utf::REPLACEMENT && text.substr(at, pos - at) != "\xEF\xBF\xBD") return true;
    }
    return false;
}

// Escapes the separators ';' and '=', the escape sign itself and whatever XML cannot carry, byte
// by byte. "50%;a" becomes "50%25%3Ba"; other characters, including valid non-ASCII ones, stay
// readable.
void escape_entry_value(std::string_view value, std::string& out) {
    for (std::size_t pos = 0; pos < value.size();) {
        auto b = static_cast<unsigned char>(value[pos]);
        std::size_t at = pos;
        bool carry;
        if (b < 0x80) {
            ++pos;
            carry = b == '%' || b == ';' || b == '=' || (b < 0x20 && b != '\t' && b != '\n' && b != '\r');
        } else {
            char32_t c = tavrinel_unicode::utf::next_utf8(value, pos);
            carry = !xml_char(c) ||
                    (c == tavrinel_unicode::utf::REPLACEMENT && value.substr(at, pos - at) != "\xEF\xBF\xBD");
        }
        if (!carry) {
            out.append(value.substr(at, pos - at));
            continue;
        }
        for (std::size_t i = at; i < pos; ++i) {
            auto byte = static_cast<unsigned char>(value[i]);
            out += '%';
            out += HEX_UPPER[byte >> 4];
            out += HEX_UPPER[byte & 15];
        }
    }
}

// The search resumes after the inserted text, so a replacement is never scanned again. The
// searched text must not be empty, or the loop would not end.
void replace_all(std::string& s, std::string_view from, std::string_view to) {
    std::size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
        s.replace(pos, from.size(), to);
        pos += to.size();
    }
}

// Every "%XX" back to its byte; values of other writers that are not UTF-8
// afterwards fall back to the three escapes of the plain vocabulary.
std::string unescape_entry_value(std::string_view value) {
    if (value.find('%') == std::string_view::npos) return std::string(value);
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A '%' without two hex digits after it is kept literally.
        if (value[i] == '%' && i + 2 < value.size()) {
            int hi = hex_value(value[i + 1]), lo = hex_value(value[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += value[i];
    }
    if (tavrinel_unicode::utf::valid_utf8(out)) return out;
    out = std::string(value);
    replace_all(out, "%3D", "=");
    replace_all(out, "%3B", ";");
    // The percent sign has to come last. Done first, "%253D" would turn into "%3D" and then
    // wrongly into "=".
    replace_all(out, "%25", "%");
    return out;
}

std::string replaced_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        auto b = static_cast<unsigned char>(text[pos]);
        if (b < 0x80) {
            out += (b < 0x20 && b != '\t' && b != '\n' && b != '\r') ? std::string_view("\xEF\xBF\xBD")
                                                                     : std::string_view(&text[pos], 1);
            ++pos;
            continue;
        }
        char32_t c = tavrinel_unicode::utf::next_utf8(text, pos);
        tavrinel_unicode::utf::append_utf8(out, xml_char(c) ? c : tavrinel_unicode::utf::REPLACEMENT);
    }
    return out;
}

using namespace tavrinel_xml::escape;

// Characters XML cannot carry, and bytes that are not UTF-8, become U+FFFD.
constexpr Options ATTRIBUTE{Quotes::double_quote, GreaterThan::kept, Breaks::all, Forbidden::replaced,
                            Malformed::each_sequence};
// A parser turns a literal carriage return into a line feed, so it is escaped in text; in
// attribute values tabs and line feeds would also become spaces, hence all breaks there. Escaping
// '>' keeps "]]>" out of text, where XML forbids it.
constexpr Options TEXT{Quotes::kept, GreaterThan::reference, Breaks::carriage_return, Forbidden::replaced,
                       Malformed::each_sequence};

void indent(std::string& out, std::size_t depth) {
    out += '\n';
    out.append(depth * 2, ' ');
}

}  // namespace

std::optional<std::string_view> prefix_of(std::string_view uri) {
    for (auto it = std::rbegin(NAMESPACES); it != std::rend(NAMESPACES); ++it)
        if (it->uri == uri) return it->prefix;
    return std::nullopt;
}

// The mapper is built once, on first use, and lives until the program ends, so the reference may
// be kept.
const tavrinel_xml::PrefixMapper& prefix_mapper() {
    static const tavrinel_xml::PrefixMapper mapper = [](std::string_view uri) { return prefix_of(uri); };
    return mapper;
}

// The table is walked rather than the list, so {"t", "m"} still declares m before t, and a
// repeated prefix is declared once.
Element with_ns(Element element, std::span<const std::string_view> prefixes) {
    std::vector<Element::Attribute> attrs;
    for (const Namespace& ns : NAMESPACES)
        if (std::ranges::find(prefixes, ns.prefix) != prefixes.end())
            attrs.emplace_back("xmlns:" + std::string(ns.prefix), std::string(ns.uri));
    for (auto& a : element.attrs) attrs.push_back(std::move(a));
    element.attrs = std::move(attrs);
    return element;
}

// Names are not checked for repeats. Each one should be set once per element, as XML does not
// allow duplicate attributes.
void Attrs::set(std::string_view name, std::string value) {
    plain_.emplace_back(std::string(name), std::move(value));
}

void Attrs::x(std::string_view name, std::string value) {
    ext_.emplace_back(std::string(name), std::move(value));
}

void Attrs::text(std::string_view name, std::string_view value) {
    // Ordinary texts take this path and cost no extension entry.
    if (!needs_raw(value)) {
        set(name, std::string(value));
        return;
    }
    set(name, replaced_text(value));
    x("raw:" + std::string(name), std::string(value));
}

// Uses up the builder, which is why it can only be called on an rvalue. The extension attribute is
// added last, and only if there are entries.
std::vector<Element::Attribute> Attrs::finish() && {
    if (!ext_.empty()) plain_.emplace_back(std::string(X_ATTRS), encode_entries(ext_));
    return std::move(plain_);
}

Element Attrs::into_el(std::string_view name) && {
    Element e{std::string(name)};
    e.attrs = std::move(*this).finish();
    return e;
}

// Only values are escaped. Names go out as they are, so they must not contain ';' or '='.
std::string encode_entries(std::span<const Element::Attribute> entries) {
    std::string out;
    for (const auto& [name, value] : entries) {
        if (!out.empty()) out += ';';
        out += name;
        out += '=';
        escape_entry_value(value, out);
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> decode_entries(std::string_view value) {
    std::vector<std::pair<std::string, std::string>> out;
    std::size_t start = 0;
    // The bound is inclusive so that the last piece, which has no ';' after it, is handled; start
    // then becomes size + 1 and the loop ends. Empty pieces are skipped, so an empty value gives
    // no entries.
    while (start <= value.size()) {
        std::size_t end = value.find(';', start);
        if (end == std::string_view::npos) end = value.size();
        std::string_view piece = value.substr(start, end - start);
        start = end + 1;
        if (piece.empty()) continue;
        std::size_t eq = piece.find('=');
        if (eq == std::string_view::npos) {
            // A piece without '=' is kept as a name with an empty value.
            out.emplace_back(std::string(piece), std::string());
        } else {
            out.emplace_back(std::string(piece.substr(0, eq)), unescape_entry_value(piece.substr(eq + 1)));
        }
    }
    return out;
}

// Keeps a pointer to the element, which must outlive the reader. Entries are decoded once here,
// and views returned by x() point into them, so they last no longer than the reader.
Reader::Reader(const Element& element) : element_(&element) {
    if (auto v = element.attr(X_ATTRS)) ext_ = decode_entries(*v);
}

std::optional<std::string_view> Reader::x(std::string_view name) const {
    // Searching from the back makes the last of several equal names win.
    for (auto it = ext_.rbegin(); it != ext_.rend(); ++it)
        if (it->first == name) return std::string_view(it->second);
    return std::nullopt;
}

std::optional<std::string> Reader::text(std::string_view name) const {
    if (!ext_.empty()) {
        std::string raw = "raw:" + std::string(name);
        if (auto v = x(raw)) return std::string(*v);
    }
    if (auto v = attr(name)) return std::string(*v);
    return std::nullopt;
}

// Absent, malformed and out-of-range values all give the same empty result; "256" is not cut down
// to 0.
std::optional<std::uint8_t> Reader::u8(std::string_view name) const {
    auto v = attr(name);
    return v ? parse_int<std::uint8_t>(*v) : std::nullopt;
}

std::optional<std::uint16_t> Reader::u16(std::string_view name) const {
    auto v = attr(name);
    return v ? parse_int<std::uint16_t>(*v) : std::nullopt;
}

std::optional<std::uint32_t> Reader::u32(std::string_view name) const {
    auto v = attr(name);
    return v ? parse_int<std::uint32_t>(*v) : std::nullopt;
}

// Dropping empty texts also matters for layout, because any text child makes ser stop indenting
// the element.
void push_text(std::vector<Node>& children, std::string text) {
    if (!text.empty()) children.emplace_back(std::move(text));
}

std::string_view trimmed(std::string_view text) {
    return tavrinel_core::trim::trim_white_space(text);
}

// Three outcomes: words outside these lists, including "TRUE" with capitals, are absent rather
// than false.
std::optional<bool> parse_bool(std::string_view text) {
    std::string_view t = trimmed(text);
    if (t == "1" || t == "true" || t == "on") return true;
    if (t == "0" || t == "false" || t == "off") return false;
    return std::nullopt;
}

std::optional<std::uint64_t> parse_uint(std::string_view text, std::uint64_t max) {
    std::string_view t = trimmed(text);
    if (t.starts_with('+')) t.remove_prefix(1);
    if (t.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Checking after each digit stops early, before long input can overflow the 64-bit sum for
        // the integer types Reader uses. With a maximum of 65535, "70000" fails at its last digit.
        if (value > max) return std::nullopt;
    }
    return value;
}

// A bare whole number is taken as EMU, the form len_out writes. Anything else, including a number
// too large for 64 bits, is left to Length::parse.
std::optional<Length> parse_len(std::string_view text) {
    std::string_view t = trimmed(text);
    std::string_view digits = t;
    if (digits.starts_with('+') || digits.starts_with('-')) digits.remove_prefix(1);
    if (!digits.empty() && std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) {
        std::int64_t v = 0;
        // from_chars accepts a leading minus but not a plus, so only the plus is removed.
        std::string_view number = t.starts_with('+') ? t.substr(1) : t;
        auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), v);
        if (ec == std::errc() && end == number.data() + number.size()) return Length{v};
    }
    auto parsed = Length::parse(t);
    if (!parsed) return std::nullopt;
    return *parsed;
}

std::optional<std::uint32_t> parse_color(std::string_view text) {
    std::string_view t = trimmed(text);
    // Accepts '#' with six or eight characters after it. Only the first six are read, so
    // "#11223344" gives 0x112233.
    if ((t.size() != 7 && t.size() != 9) || t[0] != '#') return std::nullopt;
    std::uint32_t v = 0;
    for (std::size_t i = 1; i < 7; ++i) {
        int h = hex_value(t[i]);
        if (h < 0) return std::nullopt;
        v = v * 16 + static_cast<std::uint32_t>(h);
    }
    return v;
}

// Checks only the shape of the tag: parts of one to eight characters joined by '-', letters alone
// in the first and letters or digits later. "es-419" passes; "419" and "en-" do not.
bool is_language(std::string_view text) {
    if (text.empty()) return false;
    bool first = true;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find('-', start);
        std::string_view sub = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (sub.empty() || sub.size() > 8) return false;
        for (char c : sub) {
            bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            bool digit = c >= '0' && c <= '9';
            if (!letter && (first || !digit)) return false;
        }
        if (end == std::string_view::npos) return true;
        first = false;
        start = end + 1;
    }
}

std::string bool_out(bool value) {
    return value ? "1" : "0";
}

std::string len_out(Length value) {
    return std::to_string(value.emu);
}

std::string color_out(std::uint32_t rgb) {
    std::string out = "#";
    // Starts at the top digit of a 24-bit value, so higher bits are ignored and leading zeros are
    // kept: 0xFF80 gives "#00FF80".
    for (int shift = 20; shift >= 0; shift -= 4) out += HEX_UPPER[(rgb >> shift) & 15];
    return out;
}

// Three forms are tried in turn. A plain id stays as it is; one of up to 31 bytes becomes
// reversible hex, so "h-1" gives "u-682d31"; a longer one becomes "h-" and 32 hex digits, which
// cannot be reversed without the map.
std::string style_id_out(std::string_view id) {
    if (plain_id(id, MAX_PLAIN_ID)) return std::string(id);
    std::string hex = hex_of(id);
    if (hex.size() <= MAX_HEX_ID) return "u-" + hex;
    auto digest =
        tavrinel_cipher::sha256::sha256(std::span(reinterpret_cast<const std::uint8_t*>(id.data()), id.size()));
    return "h-" + hex_of(std::string_view(reinterpret_cast<const char*>(digest.data()), HASHED_ID_BYTES));
}

// Has no length limit and never hashes, so the result can be decoded without the style id map.
std::string local_id_out(std::string_view id) {
    if (plain_id(id, std::string_view::npos)) return std::string(id);
    return "u-" + hex_of(id);
}

std::string style_id_in(std::string_view text) {
    if (text.size() >= 2 && text.size() % 2 == 0 && text.starts_with("u-")) {
        std::string bytes;
        bool ok = true;
        for (std::size_t i = 2; i < text.size(); i += 2) {
            int hi = hex_value(text[i]), lo = hex_value(text[i + 1]);
            if (hi < 0 || lo < 0) {
                ok = false;
                break;
            }
            bytes += static_cast<char>(hi * 16 + lo);
        }
        // Bad hex or bytes that are not UTF-8 fall through, and the text is then returned as an
        // ordinary id. A bare "u-" decodes to the empty id.
        if (ok && tavrinel_unicode::utf::valid_utf8(bytes)) return bytes;
    }
    // A hashed id missing from the map is returned unchanged.
    if (text.starts_with("h-"))
        if (auto it = style_ids.find(text); it != style_ids.end()) return it->second;
    return std::string(text);
}

// The previous map is discarded, not merged, so ids from an earlier document cannot resolve in the
// next one.
void set_style_ids(StyleIds ids) {
    style_ids = std::move(ids);
}

bool fits_xml(std::string_view text) {
    return !needs_raw(text);
}

bool xml_char(char32_t c) {
    if (c < 0x20) return c == '\t' || c == '\n' || c == '\r';
    return c != 0xFFFE && c != 0xFFFF;
}

void ser(const Element& element, std::string& out, bool pretty, std::size_t depth) {
    out += '<';
    out += element.name;
    for (const auto& [name, value] : element.attrs) {
        out += ' ';
        out += name;
        out += "=\"";
        tavrinel_xml::escape::append(out, value, ATTRIBUTE);
        out += '"';
    }
    if (element.children.empty()) {
        out += "/>";
        return;
    }
    out += '>';
    // Whitespace added inside a paragraph, or beside text, would become part of the content.
    // Layout is therefore switched off there, and the flag passed down keeps it off for everything
    // nested inside.
    bool layout = pretty && element.name != "t:p" &&
                  std::ranges::none_of(element.children, [](const Node& n) { return !n.is_element(); });
    for (const Node& child : element.children) {
        if (const std::string* text = child.text()) {
            tavrinel_xml::escape::append(out, *text, TEXT);
            continue;
        }
        if (layout) indent(out, depth + 1);
        ser(*child.element(), out, layout, depth + 1);
    }
    if (layout) indent(out, depth);
    out += "</";
    out += element.name;
    out += '>';
}

std::string document(const Element& root) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    ser(root, out, true, 0);
    out += '\n';
    return out;
}

}  // namespace codec_kzx::xml
