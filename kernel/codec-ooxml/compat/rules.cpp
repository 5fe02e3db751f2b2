/*
 * Decides for one XML element at a time whether it counts in the compatibility scan, and for a
 * section how many references count. The functions read only what they are given and keep no
 * state, so they can be called in any order. The filters differ in what a missing attribute means:
 * some take it as set, others as a default that does not count. Values are compared
 * case-sensitively, except colours, which are lowered first.
 */
#include "codec-ooxml/compat/rules.h"

#include "tavrinel-unicode/props.h"

#include <charconv>
#include <optional>
#include <string>

namespace codec_ooxml::compat {

namespace {

using tavrinel_unicode::props::trim_white_space;
using tavrinel_xml::Element;

// Changes only A to Z, so the bytes of multi-byte characters pass through and the locale plays no
// part.
std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A number other than zero, or no number at all, counts as set.
bool not_zero_number(std::string_view text) {
    // std::from_chars rejects a leading plus, so it is dropped first: "+0" is then zero and "+5"
    // is not. Text with a tail, such as "0pt", fails the whole-string check below and counts as
    // set.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return true;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) {
        // Out of range still names a number, and never zero.
        return true;
    }
    return value != 0;  // NaN too
}

std::string_view strip_percent(std::string_view s) {
    while (s.ends_with('%')) s.remove_suffix(1);
    return s;
}

}  // namespace

bool is_set(const Element& e) {
    const auto v = e.attr("w:val");
    // An element without w:val is on, as is usual for OOXML on/off properties; just these four
    // spellings turn it off.
    return !v || !(*v == "0" || *v == "off" || *v == "none" || *v == "false");
}

bool not_none(const Element& e) {
    const auto v = e.attr("w:val");
    return !v || *v != "none";
}

bool non_zero(const Element& e) {
    const auto v = e.attr("w:val");
    return !v || not_zero_number(trim_white_space(*v));
}

bool non_zero_width(const Element& e) {
    const auto v = e.attr("w:w");
    // The second trim is for a space before the percent sign: "0 %" becomes "0 ", then "0", and is
    // zero.
    return !v || not_zero_number(trim_white_space(strip_percent(trim_white_space(*v))));
}

bool any_non_zero_width(const Element& e) {
    for (const Element& child : e.elements())
        if (non_zero_width(child)) return true;
    return false;
}

bool not_100(const Element& e) {
    const auto v = e.attr("w:val");
    return v && strip_percent(trim_white_space(*v)) != "100";
}

bool not_top(const Element& e) {
    const auto v = e.attr("w:val");
    return v && *v != "top";
}

bool not_start(const Element& e) {
    const auto v = e.attr("w:val");
    return v && *v != "start" && *v != "left";
}

bool not_horizontal(const Element& e) {
    const auto v = e.attr("w:val");
    return v && *v != "lrTb" && *v != "tb";
}

bool visible_border(const Element& e) {
    const auto v = e.attr("w:val");
    return v && *v != "none" && *v != "nil";
}

bool any_visible_border(const Element& e) {
    for (const Element& child : e.elements())
        if (visible_border(child)) return true;
    return false;
}

bool visible_shading(const Element& e) {
    const std::string fill = ascii_lower(e.attr("w:fill").value_or("auto"));
    // A fill other than auto or white is enough by itself. Otherwise a pattern needs a colour of
    // its own: pct25 with FF0000 counts, pct25 with auto does not.
    if (!fill.empty() && fill != "auto" && fill != "ffffff") return true;
    const std::string_view pattern = e.attr("w:val").value_or("clear");
    const std::string colour = ascii_lower(e.attr("w:color").value_or("auto"));
    return pattern != "clear" && pattern != "nil" && pattern != "none" && colour != "auto";
}

bool coloured_background(const Element& e) {
    const auto v = e.attr("w:color");
    if (!v) return false;
    const std::string colour = ascii_lower(*v);
    return colour.empty() || (colour != "ffffff" && colour != "auto");
}

bool fixed_layout(const Element& e) {
    return e.attr("w:type") == "fixed";
}

bool percent_width(const Element& e) {
    // non_zero_width accepts a missing w:w, so the pct type alone is enough.
    return e.attr("w:type") == "pct" && non_zero_width(e);
}

bool is_column_break(const Element& e) {
    return e.attr("w:type") == "column";
}

bool is_multi_column(const Element& e) {
    auto v = e.attr("w:num");
    if (!v) return false;
    std::string_view text = *v;
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return false;
    uint64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + static_cast<uint64_t>(c - '0');
        // Checking after each digit keeps n small enough that the multiplication can't overflow. A
        // number above the 32-bit limit is treated like unreadable text, as not multi-column.
        if (n > UINT32_MAX) return false;
    }
    return n > 1;
}

bool heading_level(const Element& e) {
    const auto v = e.attr("w:val");
    return v && trim_white_space(*v) != "9";
}

bool is_compat_mode(const Element& e) {
    return e.attr("w:name") == "compatibilityMode";
}

bool is_user_bookmark(const Element& e) {
    // A missing w:name differs from the literal, so it passes here, whereas in the equality tests
    // above a missing attribute fails.
    return e.attr("w:name") != "_GoBack";
}

// Walk::visit uses this to decide whether to enter a note, so a change here affects the counts of
// everything inside notes.
bool is_real_note(const Element& e) {
    const auto v = e.attr("w:type");
    return !v || !(*v == "separator" || *v == "continuationSeparator" || *v == "continuationNotice");
}

bool has_children(const Element& e) {
    return !e.elements().empty();
}

bool is_static_instr(const Element& e) {
    return static_field_instr(e.text());
}

bool is_static_simple(const Element& e) {
    const auto v = e.attr("w:instr");
    return v && static_field_instr(*v);
}

bool static_field_instr(std::string_view instruction) {
    using tavrinel_unicode::props::is_white_space;
    using tavrinel_unicode::utf::next_utf8;
    // The first piece between white space.
    std::size_t pos = 0, begin = std::string_view::npos, end = instruction.size();
    // next_utf8 moves pos past a whole character, so at keeps where it began. " PAGE \*
    // MERGEFORMAT" gives begin 1, end 5 and the word PAGE; with no space after the word, end stays
    // at the text's length.
    while (pos < instruction.size()) {
        const std::size_t at = pos;
        const bool space = is_white_space(next_utf8(instruction, pos));
        if (begin == std::string_view::npos) {
            if (!space) begin = at;
        } else if (space) {
            end = at;
            break;
        }
    }
    if (begin == std::string_view::npos) return false;
    const std::string_view word = instruction.substr(begin, end - begin);
    if (word.size() < 2) return false;
    for (char c : word)
        if (c < 'A' || c > 'Z') return false;
    return word != "PAGE" && word != "NUMPAGES" && word != "SECTIONPAGES";
}

// With a default header, a first header and an even footer the result is 1, or 2 when the title
// page is on. A reference with no w:type counts.
uint64_t shown_header_refs(const Element& section) {
    const Element* title = section.child("w:titlePg");
    // An absent w:titlePg means no title page, but one present without w:val means there is one.
    const bool title_page = title && is_set(*title);
    uint64_t count = 0;
    for (const Element& child : section.elements()) {
        if (child.name != "w:headerReference" && child.name != "w:footerReference") continue;
        const auto type = child.attr("w:type");
        if (type == "even") continue;
        if (type == "first" && !title_page) continue;
        ++count;
    }
    return count;
}

}  // namespace codec_ooxml::compat
