/*
 * Turns lengths, colours, borders, language tags and plain text into the strings that ODF
 * attributes and elements hold, and writes a stored XML tree back as text. Every length goes
 * through `pt`, so `extent` and `border` round and trim alike. Text goes through one escaper with
 * two option sets, CONTENT for element text and FIELD for attribute values; the tree walk uses
 * both. No state is kept between calls.
 */
#include "codec-odf/write/text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

#include "tavrinel-unicode/utf.h"
#include "tavrinel-xml/escape.h"

namespace codec_odf::write {

std::string pt(std::int64_t emu) {
    // Any int64 count of EMU, turned into points, needs far fewer than 48 characters with sign and
    // decimals, so `ec` is not looked at.
    std::array<char, 48> buffer;
    double points = static_cast<double>(emu) / static_cast<double>(Length::emu_per_point);
    // to_chars: the same text under every locale.
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), points, std::chars_format::fixed, 6);
    // Fixed format with six decimals puts a point in the text, so stripping zeros stops there at
    // the latest: "10.000000" becomes "10." and then "10", not "1".
    std::string out(buffer.data(), end);
    while (out.ends_with('0')) out.pop_back();
    if (out.ends_with('.')) out.pop_back();
    return out + "pt";
}

std::string pt(Length length) {
    return pt(length.emu);
}

std::string extent(Length length) {
    return pt(std::max<std::int64_t>(length.emu, 1));
}

namespace {

using namespace tavrinel_xml::escape;

// Markup characters as references; tab and line ends as they are; the
// characters XML cannot hold dropped.
constexpr Options CONTENT{Quotes::double_quote, GreaterThan::reference, Breaks::kept, Forbidden::dropped,
                          Malformed::kept};
// Tab and line ends as references, so that attribute normalisation keeps them.
constexpr Options FIELD{Quotes::double_quote, GreaterThan::reference, Breaks::all, Forbidden::dropped, Malformed::kept};

}  // namespace

std::string esc(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_escaped(out, text);
    return out;
}

void append_escaped(std::string& out, std::string_view text) {
    tavrinel_xml::escape::append(out, text, CONTENT);
}

std::string field_attr(std::string_view text) {
    return tavrinel_xml::escape::escaped(text, FIELD);
}

std::string ncname(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c = tavrinel_unicode::utf::next_utf8(text, pos);
        bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '.' || c == '_';
        if (kept) {
            out += static_cast<char>(c);
        } else {
            // Four digits are the least, not the most: a space gives "_x0020_", U+1F600 gives
            // "_x1F600_", and sixteen bytes hold either.
            char hex[16];
            std::snprintf(hex, sizeof hex, "_x%04X_", static_cast<unsigned>(c));
            out += hex;
        }
    }
    // Digits, '-' and '.' may stand inside such a name but not first: "1 a" ends as "S1_x0020_a",
    // and empty text as "S".
    if (out.empty() || out[0] == '-' || out[0] == '.' || (out[0] >= '0' && out[0] <= '9')) out.insert(0, "S");
    return out;
}

Language lang(std::string_view tag) {
    std::size_t cut = tag.find_first_of("-_");
    Language out;
    for (char c : tag.substr(0, cut)) out.language += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (cut != std::string_view::npos) {
        std::string_view rest = tag.substr(cut + 1);
        std::string_view second = rest.substr(0, rest.find_first_of("-_"));
        // The country is read from the second part alone, and only when that has two characters:
        // "zh-Hant-TW" gives "zh" and no country.
        if (second.size() == 2) {
            std::string country;
            for (char c : second) country += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
            out.country = std::move(country);
        }
    }
    return out;
}

std::string color(std::uint32_t rgb) {
    char text[8];
    // The mask caps the number at six digits, which with '#' and the terminator fill the eight
    // bytes exactly.
    std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(rgb & 0xFFFFFF));
    return text;
}

std::string border(const std::optional<tavrinel_text_model::styles::Border>& b) {
    if (!b || b->width.emu <= 0) return "none";
    return pt(b->width) + " solid " + color(b->color);
}

namespace {

void format_into(std::string& out, const tavrinel_xml::Element& e, const StyleNames& names) {
    out += '<';
    out += e.name.str();
    for (const auto& [name, value] : e.attrs) {
        // A view into the element or into `names`, both of which outlive the loop step; a new name
        // is escaped below like any other value.
        std::string_view v = value;
        if (name == "style:name" || name == "style:apply-style-name") {
            if (auto found = names.find(v); found != names.end()) v = found->second;
        }
        out += ' ';
        out += name.str();
        out += "=\"";
        out += field_attr(v);
        out += '"';
    }
    out += '>';
    for (const tavrinel_xml::Node& child : e.children) {
        if (const auto* text = child.text()) {
            out += esc(*text);
        } else {
            format_into(out, *child.element(), names);
        }
    }
    out += "</";
    out += e.name.str();
    out += '>';
}

}  // namespace

std::string format_xml(const tavrinel_xml::Element& element, const StyleNames& names) {
    std::string out;
    format_into(out, element, names);
    return out;
}

}  // namespace codec_odf::write
