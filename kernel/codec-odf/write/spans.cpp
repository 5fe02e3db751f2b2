// Character formatting as automatic text styles, and the spans that use them.
#include "codec-odf/write/properties.h"
#include "codec-odf/write/writer.h"

namespace codec_odf::write {

using namespace std::string_view_literals;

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
    const bool reduced = !props.style && props.size && span_context && *props.size == *span_context;
    // The runs as they come, so that a run like the last ones needs no copy;
    // the last one found is asked first.
    const std::size_t slots = span_style_memo_.size();
    for (std::size_t k = 0; k < slots; ++k) {
        const auto& memo = span_style_memo_[(span_style_memo_last_ + k) % slots];
        if (memo && memo->reduced == reduced && memo->props == props) {
            span_style_memo_last_ = (span_style_memo_last_ + k) % slots;
            return memo->name;
        }
    }
    std::string name;
    if (reduced) {
        tavrinel_text_model::CharProps copy = props;
        copy.size.reset();
        name = text_style(copy);
    } else {
        name = text_style(props);
    }
    span_style_memo_last_ = span_style_memo_next_;
    span_style_memo_[span_style_memo_next_] = SpanStyleMemo{props, reduced, name};
    span_style_memo_next_ = (span_style_memo_next_ + 1) % slots;
    return name;
}

void Writer::span(std::string& out, const tavrinel_text_model::CharProps& props, std::string_view inline_xml) {
    std::string name = span_style(props);
    if (name.empty()) {
        out += inline_xml;
        return;
    }
    out.append("<text:span text:style-name=\""sv)
        .append(name)
        .append("\">"sv)
        .append(inline_xml)
        .append("</text:span>"sv);
}

}  // namespace codec_odf::write
