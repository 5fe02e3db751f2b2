/*
 * Builds the two marks that bracket a ruby base and recognises them again in kept inlines. The
 * guide's XML is assembled as a string, with only the guide text escaped, so reading it back means
 * parsing: the reader takes the joined w:t text under w:rt. The end mark is one constant string.
 * Both recognisers first check kind, size, anchor and opening tag, and parse only what passes.
 */
#include "codec-odf/ruby_marks.h"

#include "tavrinel-xml/escape.h"
#include "tavrinel-xml/parser.h"

#include <algorithm>

namespace codec_odf::ruby {

using namespace tavrinel_text_model;

namespace {

constexpr std::string_view W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr std::string_view END_XML =
    "<w:rubyBase xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"/>";

std::optional<std::string_view> word_prefix(std::string_view uri) {
    return uri == W ? std::optional<std::string_view>("w") : std::nullopt;
}

bool mark_shaped(const Foreign& kept) {
    return kept.kind == ForeignKind::Other && kept.width.emu == 0 && kept.height.emu == 0 && !kept.anchor;
}

// Every text under the element, in order.
void texts(const tavrinel_xml::Element& e, std::string& out) {
    // Only text directly inside a w:t counts, so whitespace between elements is left out; runs
    // holding "a" and "b" give "ab".
    for (const auto& n : e.children) {
        if (const auto* t = n.text()) {
            if (e.name == std::string_view("w:t")) out += *t;
        } else if (const auto* c = n.element()) {
            texts(*c, out);
        }
    }
}

}  // namespace

Foreign guide_mark(std::string_view text, std::optional<Length> base_size, const CharProps& props) {
    // Half-points, as WordprocessingML sizes the guide: half the base's size,
    // raised by the base's size less a point.
    const int64_t base = std::clamp<int64_t>((base_size ? base_size->emu : 152400) / 6350, 2, 3276);
    // With no base size, 152400 / 6350 gives 24 half-points, so the guide is 12 and the raise 22.
    // At the lower clamp of 2 the raise would be 0, hence the floor of 1.
    const std::string hps = std::to_string(std::max<int64_t>(base / 2, 1));
    Foreign f;
    f.props = props;
    f.xml = "<w:ruby xmlns:w=\"" + std::string(W) + "\"><w:rubyPr><w:rubyAlign w:val=\"center\"/><w:hps w:val=\"" +
            hps + "\"/><w:hpsRaise w:val=\"" + std::to_string(std::max<int64_t>(base - 2, 1)) +
            "\"/><w:hpsBaseText w:val=\"" + std::to_string(base) +
            "\"/><w:lid w:val=\"ja-JP\"/></w:rubyPr><w:rt><w:r><w:rPr><w:sz w:val=\"" + hps +
            "\"/></w:rPr><w:t xml:space=\"preserve\">";
    tavrinel_xml::escape::append(f.xml, text, tavrinel_xml::escape::Options{});
    f.xml += "</w:t></w:r></w:rt></w:ruby>";
    return f;
}

Foreign end_mark() {
    Foreign f;
    f.xml = std::string(END_XML);
    return f;
}

std::optional<std::string> guide_of(const Foreign& kept) {
    // "<w:rubyBase" also begins with "<w:ruby", so the end mark has to be ruled out separately.
    if (!mark_shaped(kept) || !kept.xml.starts_with("<w:ruby") || kept.xml.starts_with("<w:rubyBase"))
        return std::nullopt;
    // Kept XML carries the canonical prefixes, so the names read as here.
    const auto root = tavrinel_xml::parse(kept.xml, word_prefix);
    if (!root || root->name != std::string_view("w:ruby")) return std::nullopt;
    const auto* rt = root->child("w:rt");
    if (!rt) return std::nullopt;
    std::string out;
    texts(*rt, out);
    return out;
}

bool is_end(const Foreign& kept) {
    return mark_shaped(kept) && kept.xml.starts_with("<w:rubyBase") && kept.xml.ends_with("/>") &&
           tavrinel_xml::parse(kept.xml, word_prefix).has_value();
}

}  // namespace codec_odf::ruby
