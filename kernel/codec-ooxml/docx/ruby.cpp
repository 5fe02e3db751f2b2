/*
 * Recognises the two kept inlines around a ruby base, builds the closing one, and cuts a guide's
 * XML where the base goes back in. All of it works on the XML text held in the inline, so nothing
 * is shared between calls.
 */
#include "codec-ooxml/docx/ruby.h"

#include "codec-ooxml/xml/xml.h"

namespace codec_ooxml::docx::ruby {

using namespace tavrinel_text_model;

namespace {

constexpr std::string_view END_XML =
    "<w:rubyBase xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"/>";

// The start tag's name as written, without parsing the rest.
std::string_view root_name(std::string_view xml) {
    if (!xml.starts_with('<')) return {};
    const size_t end = xml.find_first_of(" \t\r\n/>", 1);
    return end == std::string_view::npos ? std::string_view{} : xml.substr(1, end - 1);
}

std::string_view local(std::string_view name) {
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

}  // namespace

Mark mark_of(const Foreign& kept) {
    // Both marks are plain inlines without size or anchor; anything else is ruled out before its
    // XML is looked at.
    if (kept.kind != ForeignKind::Other || kept.width.emu != 0 || kept.height.emu != 0 || kept.anchor)
        return Mark::None;
    const std::string_view name = local(root_name(kept.xml));
    // This cheap look at the name spares every other kept inline a full parse.
    if (name != "ruby" && name != "rubyBase") return Mark::None;
    // The name as written may use any prefix: the parse says what it means.
    const auto root = xml::parse(kept.xml);
    if (!root) return Mark::None;
    if (root->name == "w:ruby") return Mark::Guide;
    // Only an empty "w:rubyBase" is the end mark; one with children is not.
    if (root->name == "w:rubyBase" && root->children.empty()) return Mark::End;
    return Mark::None;
}

Foreign end_mark() {
    Foreign f;
    f.xml = std::string(END_XML);
    return f;
}

Split split_guide(std::string_view xml) {
    // An element closed in its own start tag has to be opened up: "<w:ruby/>" gives the head
    // "<w:ruby>" and the tail "</w:ruby>".
    if (xml.ends_with("/>"))
        return {std::string(xml.substr(0, xml.size() - 2)) + ">", "</" + std::string(root_name(xml)) + ">"};
    // The last "</" in the text belongs to the root element's own end tag.
    const size_t close = xml.rfind("</");
    return {std::string(xml.substr(0, close)), std::string(xml.substr(close))};
}

}  // namespace codec_ooxml::docx::ruby
