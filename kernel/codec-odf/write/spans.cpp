// Character formatting as automatic text styles, and the spans that use them.
#include "codec-odf/write/properties.h"
#include "codec-odf/write/writer.h"

namespace codec_odf::write {

std::string Writer::text_style(const tavrinel_text_model::CharProps& props) {
    // Most runs carry no formatting of their own.
    static const tavrinel_text_model::CharProps NONE;
    if (props == NONE) return {};
    for (const auto& memo : text_style_memo_) {
        if (memo && memo->first == props) return memo->second;
    }
    std::string attrs = text_attrs(props, doc.styles.theme_fonts);
    std::optional<std::string> parent;
    if (props.style) parent = names.style(*props.style);
    std::string name;
    if (attrs.empty()) {
        name = parent.value_or(std::string());
    } else {
        std::string style_attrs = parent ? " style:parent-style-name=\"" + *parent + "\"" : std::string();
        name = autos.get("text", "T", style_attrs, "<style:text-properties" + attrs + "/>");
    }
    text_style_memo_[text_style_memo_next_] = std::pair(props, name);
    text_style_memo_next_ = (text_style_memo_next_ + 1) % text_style_memo_.size();
    return name;
}

std::string Writer::span_style(const tavrinel_text_model::CharProps& props) {
    // A run does not repeat the size its paragraph already gives it.
    if (!props.style && props.size && span_context && *props.size == *span_context) {
        tavrinel_text_model::CharProps reduced = props;
        reduced.size.reset();
        return text_style(reduced);
    }
    return text_style(props);
}

void Writer::span(std::string& out, const tavrinel_text_model::CharProps& props, std::string_view inline_xml) {
    std::string name = span_style(props);
    if (name.empty()) {
        out += inline_xml;
        return;
    }
    out.append("<text:span text:style-name=\"").append(name).append("\">").append(inline_xml).append("</text:span>");
}

}  // namespace codec_odf::write
